#include "transfer/ImportCategoryPresenter.h"

#include "categories/AllAssets.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/rx/Rx.h"
#include "settings/SettingsDefaults.h"
#include "transfer/CategoryToImportProvider.h"
#include "ui/LayoutRows.h"
#include "ui/ProgressViews.h"
#include "ui/SegmentedControls.h"
#include "ui/TextEntryRows.h"
#include "ui/TextRows.h"
#include "words/NewWordDefaults.h"
#include "words/WordAdapterDelegate.h"

#include <algorithm>
#include <atomic>

namespace {

// Phase fractions of a running import, written by the repository's and the media step's
// callbacks on a background thread; each change reports the whole figure through `show`.
struct ImportProgressTracker {
    ImportCategoryPresenter::ImportWeights weights;
    std::atomic<double> wordsProgress { 0 };
    std::atomic<double> picturesProgress { 0 };
    std::atomic<double> audioProgress { 0 };
    std::function<void(double)> show;

    double figure() const
    {
        return weights.words * wordsProgress + weights.pictures * picturesProgress + weights.audio * audioProgress;
    }
    void update() const { show(figure()); }
};

ListItemPtr spacer(const char* id, SpaceAdapterDelegate::BackgroundStyle style)
{
    return makeItem<SpaceAdapterDelegate::Item>(id, 12, style, false);
}

} // namespace

ImportCategoryPresenter::ImportCategoryPresenter(DataRepository& dataRepository, SettingsDefaults& settings, CategoryToImportProvider& provider)
    : m_dataRepository(dataRepository)
    , m_settings(settings)
    , m_provider(provider)
    , m_lang(settings.nativeLanguage())
{
}

ImportCategoryPresenter::~ImportCategoryPresenter() = default;

ImportCategoryPresenter::ImportWeights ImportCategoryPresenter::importWeights(const std::vector<WordToImport>& words)
{
    size_t pictures = 0;
    size_t audio = 0;
    for (const auto& word : words) {
        pictures += word.picture ? 1 : 0;
        audio += word.audio.size();
    }
    if (pictures + audio == 0)
        return {};
    ImportWeights weights { .words = 0.2 };
    weights.pictures = 0.8 * double(pictures) / double(pictures + audio);
    weights.audio = 0.8 - weights.pictures;
    return weights;
}

void ImportCategoryPresenter::detach()
{
    Presenter::detach();
    m_importing = false;
}

void ImportCategoryPresenter::load(std::optional<std::string> targetCategoryId, bool fixedTarget)
{
    selectInitialTarget(targetCategoryId);
    fixedTargetCategoryId = fixedTarget;
    if (targetCategoryId && fixedTarget)
        selectedMergeWithCategorySubject.onNext(true);
    if (!isAttached())
        return;

    // Every change of a choice rebuilds the list.
    observe(selectedTargetCategoryIdSubject.asObservable(), [this] { rebuild(); });
    observe(selectedMergeWithCategorySubject.asObservable(), [this] { rebuild(); });
    observe(newCategoryNameSubject.asObservable(), [this] { rebuild(); });
    observe(newCategoryIconSubject.asObservable(), [this] { rebuild(); });
    observe(allCategoriesSubject.asObservable(), [this] { rebuild(); });

    run(
        m_dataRepository.getCategories({}), [this](const std::vector<Category>& list) { allCategoriesSubject.onNext(list); },
        [this](const rx::Error& error) {
            if (view())
                view()->showError(error);
        });

    // Reading the file counts as the first half of the ring; a package was read by its own screen.
    const double offset = m_provider.type == CategoryToImportProvider::ImportType::Data ? 0.0 : 0.5;
    DataRepository::Progress progress = onMainLoop([this, offset](double fraction) {
        if (view())
            if (auto* indicator = view()->dataLoadingIndicator())
                indicator->applyProgress(offset + fraction * (1 - offset));
    });
    using Result = std::pair<std::shared_ptr<const CategoryToImportData>, std::shared_ptr<DataRepository::PreparedImport>>;
    DataRepository* repository = &m_dataRepository;
    auto chain = m_provider.readCategory().flatMap([repository, progress](const std::shared_ptr<const CategoryToImportData>& data) {
        return repository->prepareImport(data->words, progress).map([data](const std::shared_ptr<DataRepository::PreparedImport>& prepared) {
            return Result(data, prepared);
        });
    });
    run(
        chain, [this](const Result& result) { onPrepared(result.first, result.second); },
        [this](const rx::Error& error) {
            if (view())
                view()->showError(error);
        });
}

void ImportCategoryPresenter::selectInitialTarget(std::optional<std::string> categoryId)
{
    if (categoryId) {
        selectedTargetCategoryIdSubject.onNext(categoryId);
        return;
    }
    if (!isAttached())
        return;
    // The first non-empty list gives the default.
    auto picked = std::make_shared<bool>(false);
    observe(allCategoriesSubject.asObservable(), [this, picked](const std::vector<Category>& list) {
        if (*picked || list.empty())
            return;
        *picked = true;
        const std::string lastUsed = NewWordDefaults().lastUsedCategoryId();
        auto find = [&](auto predicate) { return std::find_if(list.begin(), list.end(), predicate); };
        auto it = lastUsed.empty() ? list.end() : find([&](const Category& c) { return c.id == lastUsed; });
        if (it == list.end())
            it = find([](const Category& c) { return c.isCustom != 0; });
        if (it == list.end())
            it = list.begin();
        if (it->id && !it->id->empty())
            selectedTargetCategoryIdSubject.onNext(it->id);
    });
}

void ImportCategoryPresenter::onTargetSelected(const std::string& optionId)
{
    if (optionId == kNewCategoryOption)
        selectedMergeWithCategorySubject.onNext(false);
    else if (optionId == kMergeOption)
        selectedMergeWithCategorySubject.onNext(true);
}

void ImportCategoryPresenter::onItemClick(const ListItem& item)
{
    if (item.id != kNameItemId || fixedTargetCategoryId || !view() || !isMerging())
        return;
    if (auto id = selectedTargetCategoryIdSubject.value())
        view()->openCategoryChooser(*id);
}

std::optional<Category> ImportCategoryPresenter::targetCategory() const
{
    const auto id = selectedTargetCategoryIdSubject.value();
    if (!id)
        return std::nullopt;
    for (const auto& category : allCategoriesSubject.value())
        if (category.id == id)
            return category;
    return std::nullopt;
}

ListItemPtr ImportCategoryPresenter::makeWordItem(const Word& word, size_t index) const
{
    return makeItem<WordAdapterDelegate::Item>("word_" + std::to_string(index), std::nullopt,
        platform::kit::AttributedText(word.word(), { .color = ColorScheme::textNormal() }), word.translation(m_lang));
}

std::optional<std::vector<SectionItem>> ImportCategoryPresenter::buildSections() const
{
    if (!m_prepared)
        return std::nullopt;
    const auto target = targetCategory();
    const bool merging = isMerging();
    const std::string name = newCategoryNameSubject.value();
    const std::string icon = "cat_ic_" + newCategoryIconSubject.value();

    std::vector<ListItemPtr> top;
    if (fixedTargetCategoryId) {
        top.push_back(makeItem<TextViewEditableAdapterDelegate::Item>(kNameItemId, name, "", icon, false, false, false, false));
    } else {
        // Merging is offered once there is a category to merge into.
        if (target)
            top.push_back(makeItem<LargeSegmentedControlAdapterDelegate::Item>(kSelectionItemId, kNewCategoryOption,
                localized("import_add_as_new_category"), kMergeOption, localized("import_merge_with_category"),
                merging ? kMergeOption : kNewCategoryOption));
        if (merging)
            top.push_back(makeItem<TextViewEditableAdapterDelegate::Item>(kNameItemId, target->localizedName(m_lang),
                localized("add_category_label_title"), AllAssets::categoryIconName(*target), false, true, true, false));
        else
            top.push_back(makeItem<TextViewEditableAdapterDelegate::Item>(kNameItemId, name, localized("add_category_label_title"),
                icon, true, false, false, false));
        const auto categories = allCategoriesSubject.value();
        if (!merging && std::any_of(categories.begin(), categories.end(), [&](const Category& c) { return c.localizedName(m_lang) == name; })) {
            top.push_back(spacer("existing_category_name_space1", SpaceAdapterDelegate::BackgroundStyle::FOREGROUND));
            top.push_back(makeItem<TextAdapterDelegate::Item>("existing_category_name", Fonts::mediumSmallText(),
                localized("edit_category_title_exists_message"), std::nullopt, ColorScheme::textLight(),
                TextAdapterDelegate::CellBackground { .kind = TextAdapterDelegate::CellBackground::Kind::Foreground },
                platform::kit::TextAlignment::Left, 16, 16, false));
            top.push_back(spacer("existing_category_name_space2", SpaceAdapterDelegate::BackgroundStyle::FOREGROUND));
        }
    }

    std::vector<ListItemPtr> toAdd;
    std::vector<ListItemPtr> inTarget;
    const auto& newOnes = m_prepared->first;
    const auto& stored = m_prepared->second;
    for (size_t i = 0; i < newOnes.size(); ++i)
        toAdd.push_back(m_wordItems[i]);
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto& ids = stored[i].categoriesIds;
        const bool isInTarget = merging && std::find(ids.begin(), ids.end(), *target->id) != ids.end();
        (isInTarget ? inTarget : toAdd).push_back(m_wordItems[newOnes.size() + i]);
    }

    std::vector<SectionItem> sections { SectionItem(std::move(top), "top") };
    if (!toAdd.empty())
        sections.emplace_back(std::move(toAdd), "new_words", localized("import_new_words"));
    if (!inTarget.empty())
        sections.emplace_back(std::move(inTarget), "existing_words", localized("import_existing_words"));
    if (sections.size() == 1)
        sections.emplace_back(std::vector<ListItemPtr> { spacer("no_words_space1", SpaceAdapterDelegate::BackgroundStyle::BACKGROUND),
                                  makeItem<TextAdapterDelegate::Item>("no_words", Fonts::mediumText(), localized("import_words_error_title"),
                                      std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(),
                                      platform::kit::TextAlignment::Center, 16, 16, false),
                                  spacer("no_words_space2", SpaceAdapterDelegate::BackgroundStyle::BACKGROUND) },
            "no_words");
    return sections;
}

void ImportCategoryPresenter::onPrepared(std::shared_ptr<const CategoryToImportData> data, std::shared_ptr<DataRepository::PreparedImport> prepared)
{
    m_data = std::move(data);
    m_wordItems.clear();
    size_t index = 0;
    for (const auto& word : prepared->first)
        m_wordItems.push_back(makeWordItem(word.word, index++));
    for (const auto& word : prepared->second)
        m_wordItems.push_back(makeWordItem(word.word, index++));
    newWords = prepared->first;
    existingWords = prepared->second;
    m_prepared = std::move(prepared);
    newCategoryNameSubject.onNext(m_data->category.localizedName(m_lang));
    if (m_data->category.customIcon)
        newCategoryIconSubject.onNext(*m_data->category.customIcon);
    rebuild();
}

void ImportCategoryPresenter::rebuild()
{
    if (!m_prepared || !view())
        return;
    auto sections = buildSections();
    existingCategoryNameWarning = std::any_of(sections->front().items.begin(), sections->front().items.end(),
        [](const ListItemPtr& item) { return item->id == "existing_category_name"; });
    const bool hasNewWords = std::any_of(sections->begin(), sections->end(), [](const SectionItem& s) { return s.id == "new_words"; });
    // An import never makes a category without a name.
    const bool nameMissing = !isMerging() && newCategoryNameSubject.value().empty();
    view()->showSections(*sections);
    view()->setImportEnabled(hasNewWords && !nameMissing);
}

void ImportCategoryPresenter::logOutcome(bool success, bool isCustom) const
{
    const auto count = int64_t(newWords.size() + existingWords.size());
    switch (m_provider.type) {
    case CategoryToImportProvider::ImportType::Lexafy:
        success ? Analytics::logImportCategoryFileSuccess(count, isCustom) : Analytics::logImportCategoryFileError(count, isCustom);
        break;
    case CategoryToImportProvider::ImportType::Csv:
        success ? Analytics::logImportCsvSuccess(count, isCustom) : Analytics::logImportCsvError(count, isCustom);
        break;
    case CategoryToImportProvider::ImportType::Data:
        success ? Analytics::logImportApkgSuccess(count, isCustom) : Analytics::logImportApkgError(count, isCustom);
        break;
    }
}

void ImportCategoryPresenter::importMedia(const std::vector<WordToImport>& words, const ImportMedia& media, const std::vector<Word>& inserted,
    const std::function<void(double, double)>& progress)
{
    size_t pictureCount = 0;
    size_t audioCount = 0;
    for (const auto& word : words) {
        pictureCount += word.picture ? 1 : 0;
        audioCount += word.audio.size();
    }
    size_t picturesDone = 0;
    size_t groupsDone = 0;
    for (size_t i = 0; i < words.size() && i < inserted.size(); ++i) {
        Word word = inserted[i];
        if (!word.id)
            continue; // its insertion failed
        const auto& source = words[i];
        if (pictureCount > 0 && source.picture) {
            try {
                DataRepository::setWordPicture(word, source.picture->source, source.picture->sourceId, media.pictureContent(*source.picture),
                    source.picture->isCustom != 0);
            } catch (...) {
                platform::log("Error insert-or-replacing record!");
            }
            progress(double(++picturesDone) / double(pictureCount), -1);
        }
        // One group per pronunciation variant, in the order of the records.
        std::vector<std::pair<std::optional<int64_t>, std::vector<Audio>>> groups;
        for (const auto& audio : source.audio) {
            if (!audio.id)
                continue;
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == audio.pronunciationVariant; });
            if (group == groups.end())
                group = groups.insert(groups.end(), { audio.pronunciationVariant, {} });
            try {
                group->second.push_back(
                    DataRepository::saveAudio(*audio.id, media.audioContent(audio), audio.isCustom == int64_t(1), audio.pronunciationVariant));
            } catch (...) {
                platform::log("Error insert-or-replacing record!");
            }
        }
        for (const auto& [variant, audios] : groups) {
            try {
                DataRepository::setWordAudios(*word.id, variant, audios);
            } catch (...) {
                platform::log("Error updating record!");
            }
            progress(-1, double(++groupsDone) / double(std::max<size_t>(audioCount, 1)));
        }
    }
}

void ImportCategoryPresenter::importCategory()
{
    if (m_importing || !view() || !m_prepared)
        return;
    const auto target = targetCategory();
    const bool merging = isMerging();
    const std::string name = newCategoryNameSubject.value();
    if (!merging && name.empty())
        return;
    const bool isCustom = merging ? target->isCustom > 0 : true;
    m_importing = true;
    view()->showImportProgress();

    auto tracker = std::make_shared<ImportProgressTracker>();
    tracker->weights = importWeights(newWords);
    tracker->show = onMainLoop([this](double figure) {
        if (view())
            if (auto* indicator = view()->progressDialogIndicator())
                indicator->applyProgress(figure);
    });
    auto words = std::make_shared<std::vector<Word>>();
    for (const auto& word : newWords)
        words->push_back(word.word);
    auto sources = std::make_shared<const std::vector<WordToImport>>(newWords);
    // The words' media bytes live once, in the file's data.
    std::shared_ptr<const CategoryToImportData> data = m_data;
    auto created = std::make_shared<std::optional<std::string>>();
    DataRepository* repository = &m_dataRepository;
    CategoryToImportProvider* provider = &m_provider;

    rx::Single<std::string> targetId = merging
        ? rx::Single<std::string>::just(*target->id)
        : repository->createCategory(name, newCategoryIconSubject.value()).map([created](const Category& category) {
              *created = category.id;
              return category.id.value_or("");
          });
    auto chain = targetId
                     .flatMapCompletable([=, existing = existingWords](const std::string& id) {
                         DataRepository::Progress wordsProgress = [tracker](double fraction) {
                             tracker->wordsProgress = fraction;
                             tracker->update();
                         };
                         auto media = rx::Completable::fromAction([tracker, sources, words, data] {
                             importMedia(*sources, data->media, *words, [tracker](double pictures, double audio) {
                                 if (pictures >= 0)
                                     tracker->picturesProgress = pictures;
                                 if (audio >= 0)
                                     tracker->audioProgress = audio;
                                 tracker->update();
                             });
                         });
                         return repository->importWords(words, existing, id, wordsProgress).andThen(media).andThen(provider->clearTemporaryFolders());
                     })
                     // A category made by this tap holds no words after a failed insert: it goes
                     // again, so a retry with the same name is not refused.
                     .catchError([repository, created](const rx::Error& error) {
                         if (!*created)
                             return rx::Completable::error(error);
                         return repository->deleteCategory(**created).onErrorComplete().andThen(rx::Completable::error(error));
                     });
    run(
        chain,
        [this, isCustom] {
            m_importing = false;
            logOutcome(true, isCustom);
            if (view())
                view()->hideImportProgress(true, onMainLoop([this] {
                    if (view())
                        view()->onImportFinished();
                }));
        },
        [this, isCustom](const rx::Error& error) {
            m_importing = false;
            logOutcome(false, isCustom);
            if (!view())
                return;
            view()->hideImportProgress(false, {});
            platform::log("Import failed: " + error.message());
            view()->showImportError(localized("import_error_words_not_saved"));
            if (existingCategoryNameWarning)
                view()->focusItem(kNameItemId);
        });
}
