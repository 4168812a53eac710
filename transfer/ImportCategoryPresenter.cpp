/*
 * Drives the import category screen. It reads the chosen source through the provider and has the
 * repository prepare the import, which splits the file's words into fresh ones and ones already
 * stored. From that and the user's choices it builds the list sections, and on confirmation it
 * runs the repository's single-transaction import with a media step and a progress dialog. Once
 * load has run attached, each change to a choice subject calls rebuild, which recomputes the
 * sections and the import button's state. Word rows are cached in m_wordRows by index, and the
 * callbacks check view() because the view may be gone.
 */
#include "transfer/ImportCategoryPresenter.h"

#include "categories/AllAssets.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Shutdown.h"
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
    // These are atomic because the repository's word callback and the media step write them from a
    // background thread while update reads all three.
    std::atomic<double> wordsProgress { 0 };
    std::atomic<double> picturesProgress { 0 };
    std::atomic<double> audioProgress { 0 };
    std::function<void(double)> show;

    double figure() const
    {
        // With media present the weights are 0.2 for words and 0.8 split by count. For example,
        // with weights 0.2/0.8/0, all words done and half the pictures give 0.2 + 0.8 × 0.5 = 0.6.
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

ImportCategoryPresenter::ImportWeights ImportCategoryPresenter::importWeights(const ImportWordList& words)
{
    // Passes every index from 0 to n-1 in ascending order, which keeps the binary search in the
    // other overload valid.
    std::vector<uint32_t> all(words.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = uint32_t(i);
    return importWeights(words, all);
}

ImportCategoryPresenter::ImportWeights ImportCategoryPresenter::importWeights(const ImportWordList& words, const std::vector<uint32_t>& indexes)
{
    size_t pictures = 0;
    size_t audio = 0;
    words.forEachMedia([&](size_t index, const std::optional<Picture>& picture, const std::vector<Audio>& recordings) {
        // indexes must be sorted ascending for binary_search to find them.
        if (!std::binary_search(indexes.begin(), indexes.end(), uint32_t(index)))
            return;
        pictures += picture ? 1 : 0;
        audio += recordings.size();
    });
    // Without any picture or recording, the weights stay at ImportWeights' defaults.
    if (pictures + audio == 0)
        return {};
    ImportWeights weights { .words = 0.2 };
    // The media share 0.8 in proportion to their counts: 3 pictures and 1 recording give pictures
    // 0.6 and audio 0.2.
    weights.pictures = 0.8 * double(pictures) / double(pictures + audio);
    // Audio takes the remainder so that the three weights add up to 1.
    weights.audio = 0.8 - weights.pictures;
    return weights;
}

void ImportCategoryPresenter::detach()
{
    Presenter::detach();
    // Clearing m_importing lets importCategory run again once the presenter is attached anew.
    m_importing = false;
}

void ImportCategoryPresenter::load(std::optional<std::string> targetCategoryId, bool fixedTarget)
{
    // A given target is selected even when the presenter is detached. Without one, the default is
    // picked from the first non-empty category list, and that needs the presenter attached.
    selectInitialTarget(targetCategoryId);
    fixedTargetCategoryId = fixedTarget;
    // A fixed target with an id always merges into that category; a fixed target without an id
    // leaves the merge choice as it is.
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
    // Progress goes to the loading ring from the offset. With a file source the offset is 0.5, so
    // a repository fraction of 0.4 shows 0.5 + 0.4 × 0.5 = 0.7.
    DataRepository::Progress progress = onMainLoop([this, offset](double fraction) {
        if (view())
            if (auto* indicator = view()->dataLoadingIndicator())
                indicator->applyProgress(offset + fraction * (1 - offset));
    });
    using Result = std::pair<std::shared_ptr<const CategoryToImportData>, std::shared_ptr<const DataRepository::PreparedImport>>;
    DataRepository* repository = &m_dataRepository;
    auto chain = m_provider.readCategory().flatMap([repository, progress](const std::shared_ptr<const CategoryToImportData>& data) {
        // The words stay in the file's data; the repository shares them.
        std::shared_ptr<const ImportWordList> words(data, &data->words);
        return repository->prepareImport(words, progress).map([data](const std::shared_ptr<const DataRepository::PreparedImport>& prepared) {
            return Result(data, prepared);
        });
    });
    view()->setReading(true);
    run(
        chain,
        [this](const Result& result) {
            if (view())
                view()->setReading(false);
            // onPrepared runs even when the view is gone, so the data and the prepared import are
            // kept for a later rebuild.
            onPrepared(result.first, result.second);
        },
        [this](const rx::Error& error) {
            if (!view())
                return;
            view()->setReading(false);
            // Given up because the program is ending: no alert.
            if (!platform::isShuttingDown())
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
        // The order of preference is the last used category if it is still in the list, then the
        // first custom category, then the first category.
        const std::string lastUsed = NewWordDefaults().lastUsedCategoryId();
        auto find = [&](auto predicate) { return std::find_if(list.begin(), list.end(), predicate); };
        auto it = lastUsed.empty() ? list.end() : find([&](const Category& c) { return c.id == lastUsed; });
        if (it == list.end())
            it = find([](const Category& c) { return c.isCustom != 0; });
        if (it == list.end())
            it = list.begin();
        // A category without an id, or with an empty one, is never selected, and the target stays
        // unset.
        if (it->id && !it->id->empty())
            selectedTargetCategoryIdSubject.onNext(it->id);
    });
}

void ImportCategoryPresenter::onTargetSelected(const std::string& optionId)
{
    // Any other option id is ignored.
    if (optionId == kNewCategoryOption)
        selectedMergeWithCategorySubject.onNext(false);
    else if (optionId == kMergeOption)
        selectedMergeWithCategorySubject.onNext(true);
}

void ImportCategoryPresenter::onItemClick(const ListItem& item)
{
    // The chooser opens only for the name row, and only while merging into a target the user may
    // change.
    if (item.id != kNameItemId || fixedTargetCategoryId || !view() || !isMerging())
        return;
    if (auto id = selectedTargetCategoryIdSubject.value())
        view()->openCategoryChooser(*id);
}

std::vector<uint32_t> ImportCategoryPresenter::chosenStored() const
{
    if (!m_prepared)
        return {};
    std::optional<std::string> targetId;
    // The target's id is passed only when merging, so the prepared import chooses the stored words
    // relative to that category.
    if (isMerging())
        targetId = targetCategory()->id;
    return m_prepared->chosenStored(targetId);
}

std::optional<Category> ImportCategoryPresenter::targetCategory() const
{
    const auto id = selectedTargetCategoryIdSubject.value();
    if (!id)
        return std::nullopt;
    // Searches the latest category list by id; an id that is no longer in the list gives nothing.
    for (const auto& category : allCategoriesSubject.value())
        if (category.id == id)
            return category;
    return std::nullopt;
}

ListItemPtr ImportCategoryPresenter::makeWordItem(const Word& word, size_t index) const
{
    return makeWordItem(word.word(), word.translation(m_lang), index);
}

ListItemPtr ImportCategoryPresenter::makeWordItem(std::string_view word, std::string translation, size_t index) const
{
    return makeItem<WordAdapterDelegate::Item>("word_" + std::to_string(index), std::nullopt,
        platform::kit::AttributedText(std::string(word), { .color = ColorScheme::textNormal() }), std::move(translation));
}

ListItemPtr ImportCategoryPresenter::wordRow(size_t index) const
{
    // Rows are built lazily and cached by index. Indexes below fresh.size() are fresh file words,
    // and the rest are stored entries offset by fresh.size(); for example, with 5 fresh words,
    // index 7 is stored entry 2.
    auto& row = m_wordRows[index];
    if (!row) {
        const auto& fresh = m_prepared->fresh;
        if (index < fresh.size()) {
            row = makeWordItem(m_data->words.wordAt(fresh[index]), index);
        } else {
            const auto& stored = m_prepared->stored;
            const size_t at = index - fresh.size();
            row = makeWordItem(stored.word(at), std::string(stored.translation(at)), index);
        }
    }
    return row;
}

std::optional<std::vector<SectionItem>> ImportCategoryPresenter::buildSections() const
{
    if (!m_prepared)
        return std::nullopt;
    const auto target = targetCategory();
    const bool merging = isMerging();
    const std::string name = newCategoryNameSubject.value();
    const std::string trimmedName = StringHelper::trimmed(name);
    // The icon subject holds a bare name; for example "star" becomes "cat_ic_star".
    const std::string icon = "cat_ic_" + newCategoryIconSubject.value();

    std::vector<ListItemPtr> top;
    if (fixedTargetCategoryId) {
        // The words go into the category the import was started from: its name, not the file's.
        top.push_back(makeItem<TextViewEditableAdapterDelegate::Item>(kNameItemId, merging ? target->localizedName(m_lang) : name, "",
            merging ? AllAssets::categoryIconName(*target) : icon, false, false, false, false));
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
        // The warning shows when the trimmed new name equals any category's localized name in the
        // current language; for example " Food " matches "Food".
        if (!merging && std::any_of(categories.begin(), categories.end(), [&](const Category& c) { return c.localizedName(m_lang) == trimmedName; })) {
            top.push_back(spacer("existing_category_name_space1", SpaceAdapterDelegate::BackgroundStyle::FOREGROUND));
            top.push_back(makeItem<TextAdapterDelegate::Item>("existing_category_name", Fonts::mediumSmallText(),
                localized("edit_category_title_exists_message"), std::nullopt, ColorScheme::textLight(),
                TextAdapterDelegate::CellBackground { .kind = TextAdapterDelegate::CellBackground::Kind::Foreground },
                platform::kit::TextAlignment::Left, 16, 16, false));
            top.push_back(spacer("existing_category_name_space2", SpaceAdapterDelegate::BackgroundStyle::FOREGROUND));
        }
    }

    // The rows of the words to add and of those in the target, each list cut at maxListedWords
    // rows with a last row that counts the rest.
    struct WordSection {
        std::vector<ListItemPtr> rows;
        size_t count = 0;
    };
    WordSection toAdd;
    WordSection inTarget;
    // The old cache is moved aside, and rows are carried over only for indexes listed again. Rows
    // past maxListedWords, or no longer chosen, are dropped.
    auto previousRows = std::move(m_wordRows);
    m_wordRows.clear();
    auto list = [&](WordSection& section, size_t index) {
        // Every word is counted, but only the first maxListedWords get rows; with a limit of 100
        // and 130 words, the last row reports 30 more.
        if (++section.count > maxListedWords)
            return;
        if (auto it = previousRows.find(index); it != previousRows.end())
            m_wordRows.emplace(index, it->second);
        section.rows.push_back(wordRow(index));
    };
    const size_t newCount = m_prepared->fresh.size();
    const auto& stored = m_prepared->stored;
    for (size_t i = 0; i < newCount; ++i)
        list(toAdd, i);
    // One row per file word that is stored already: the stored word the import stands for.
    for (uint32_t entry : chosenStored())
        list(merging && stored.isInCategory(entry, *target->id) ? inTarget : toAdd, newCount + entry);
    auto finish = [&](WordSection& section, const char* moreId) {
        if (section.count > maxListedWords)
            section.rows.push_back(makeItem<TextAdapterDelegate::Item>(moreId, Fonts::mediumSmallText(),
                localizedFormat("import_more_words", int64_t(section.count - maxListedWords)), std::nullopt, ColorScheme::textLight(),
                TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Center, 16, 16, false));
        return std::move(section.rows);
    };

    std::vector<SectionItem> sections { SectionItem(std::move(top), "top") };
    if (toAdd.count > 0)
        sections.emplace_back(finish(toAdd, "more_new_words"), "new_words", localized("import_new_words"));
    if (inTarget.count > 0)
        sections.emplace_back(finish(inTarget, "more_existing_words"), "existing_words", localized("import_existing_words"));
    // A lone top section means there are no words at all, so the no-words message is shown.
    if (sections.size() == 1)
        sections.emplace_back(std::vector<ListItemPtr> { spacer("no_words_space1", SpaceAdapterDelegate::BackgroundStyle::BACKGROUND),
                                  makeItem<TextAdapterDelegate::Item>("no_words", Fonts::mediumText(), localized("import_words_error_title"),
                                      std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(),
                                      platform::kit::TextAlignment::Center, 16, 16, false),
                                  spacer("no_words_space2", SpaceAdapterDelegate::BackgroundStyle::BACKGROUND) },
            "no_words");
    return sections;
}

void ImportCategoryPresenter::onPrepared(std::shared_ptr<const CategoryToImportData> data,
    std::shared_ptr<const DataRepository::PreparedImport> prepared)
{
    m_data = std::move(data);
    // The row cache is cleared before the new prepared import is set, because the cached rows
    // index the old fresh and stored lists.
    m_wordRows.clear();
    m_prepared = std::move(prepared);
    // The file's category gives the initial name and, when it has a custom icon, the initial icon.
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
    // The warning flag is kept for importCategory's error path, which focuses the name row when
    // the warning was shown.
    existingCategoryNameWarning = std::any_of(sections->front().items.begin(), sections->front().items.end(),
        [](const ListItemPtr& item) { return item->id == "existing_category_name"; });
    const bool hasNewWords = std::any_of(sections->begin(), sections->end(), [](const SectionItem& s) { return s.id == "new_words"; });
    // An import never makes a category without a name (spaces alone are none).
    const bool nameMissing = !isMerging() && StringHelper::trimmed(newCategoryNameSubject.value()).empty();
    view()->showSections(*sections);
    // Import needs at least one word in the new-words section and, for a new category, a name.
    // Words that are only in the target's section do not enable it.
    view()->setImportEnabled(hasNewWords && !nameMissing);
}

void ImportCategoryPresenter::logOutcome(bool success, bool isCustom) const
{
    const auto count = int64_t(newWordsCount() + existingWordsCount());
    // Each source type logs to its own pair of analytics events, with the same count and custom
    // flag.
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

void ImportCategoryPresenter::importMedia(const CategoryToImportData& data, const std::vector<uint32_t>& fresh, const std::vector<int64_t>& ids,
    const std::function<void(double, double)>& progress)
{
    // Only words with media take part: the others are never unpacked again.
    struct WithMedia {
        size_t position; // among the new words
        const std::optional<Picture>* picture;
        const std::vector<Audio>* audio;
    };
    std::vector<WithMedia> words;
    size_t pictureCount = 0;
    size_t audioCount = 0;
    data.words.forEachMedia([&](size_t index, const std::optional<Picture>& picture, const std::vector<Audio>& audio) {
        // fresh must be sorted. lower_bound gives the word's position among the new words, which
        // is also its index into ids; for example, fresh {2, 5, 9} puts file word 5 at position 1.
        auto it = std::lower_bound(fresh.begin(), fresh.end(), uint32_t(index));
        if (it == fresh.end() || *it != uint32_t(index))
            return;
        words.push_back({ size_t(it - fresh.begin()), &picture, &audio });
        pictureCount += picture ? 1 : 0;
        audioCount += audio.size();
    });
    size_t picturesDone = 0;
    size_t groupsDone = 0;
    for (const auto& source : words) {
        // The check runs for each word, so a program shutdown stops the media step by exception
        // and the whole import is given up.
        platform::throwIfShuttingDown();
        if (source.position >= ids.size() || ids[source.position] == 0)
            continue; // its insertion failed
        const int64_t wordId = ids[source.position];
        if (pictureCount > 0 && *source.picture) {
            const auto& picture = **source.picture;
            // The word as inserted, with its id, for the update of its row.
            Word word = data.words.wordAt(fresh[source.position]).makeCopy(true);
            word.id = wordId;
            // Any failure other than a SQLite one is logged and skipped, so one bad picture does
            // not lose the import.
            try {
                DataRepository::setWordPicture(word, picture.source, picture.sourceId, data.media.pictureContent(picture), picture.isCustom != 0);
            } catch (const SQLiteError&) {
                throw; // the database ended the transaction: nothing more can go in
            } catch (...) {
                platform::log("Error insert-or-replacing record!");
            }
            // Picture progress counts each picture attempted, whether it failed or not, so it
            // reaches 1 after the last picture.
            progress(double(++picturesDone) / double(pictureCount), -1);
        }
        // One group per pronunciation variant, in the order of the records.
        std::vector<std::pair<std::optional<int64_t>, std::vector<Audio>>> groups;
        for (const auto& audio : *source.audio) {
            // Recordings without an id are skipped, because they have no key for shared content.
            if (!audio.id)
                continue;
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == audio.pronunciationVariant; });
            // Groups keep the order in which variants are first seen, and an absent variant forms
            // its own group.
            if (group == groups.end())
                group = groups.insert(groups.end(), { audio.pronunciationVariant, {} });
            try {
                group->second.push_back(
                    DataRepository::saveAudio(*audio.id, data.media.audioContent(audio), audio.isCustom == int64_t(1), audio.pronunciationVariant));
            } catch (const SQLiteError&) {
                throw;
            } catch (...) {
                platform::log("Error insert-or-replacing record!");
            }
        }
        for (const auto& [variant, audios] : groups) {
            try {
                DataRepository::setWordAudios(wordId, variant, audios);
            } catch (const SQLiteError&) {
                throw;
            } catch (...) {
                platform::log("Error updating record!");
            }
            progress(-1, double(++groupsDone) / double(std::max<size_t>(audioCount, 1)));
        }
    }
}

void ImportCategoryPresenter::importCategory()
{
    // A second import is blocked while one runs, and nothing happens before a prepared import
    // exists.
    if (m_importing || !view() || !m_prepared)
        return;
    const auto target = targetCategory();
    const bool merging = isMerging();
    const std::string name = StringHelper::trimmed(newCategoryNameSubject.value());
    if (!merging && name.empty()) {
        // As the new-category form does: the name field shakes, nothing is stored.
        view()->shakeItem(kNameItemId);
        return;
    }
    // A new category is always custom; when merging, the target's flag is used, and it is logged
    // with the outcome.
    const bool isCustom = merging ? target->isCustom > 0 : true;
    m_importing = true;
    view()->showImportProgress();

    // The tracker is shared by the progress callbacks, so it outlives this call for as long as the
    // chain holds them.
    auto tracker = std::make_shared<ImportProgressTracker>();
    tracker->weights = importWeights(m_data->words, m_prepared->fresh);
    tracker->show = onMainLoop([this](double figure) {
        if (view())
            if (auto* indicator = view()->progressDialogIndicator())
                indicator->applyProgress(figure);
    });
    // The words and their media bytes live once, in the file's data.
    std::shared_ptr<const CategoryToImportData> data = m_data;
    std::shared_ptr<const DataRepository::PreparedImport> prepared = m_prepared;
    DataRepository* repository = &m_dataRepository;
    // The chain captures copies of the shared pointers, so the data it imports stays alive even if
    // the presenter's members are replaced.
    CategoryToImportProvider* provider = &m_provider;

    // The category (when it is a new one), the words, their links and their media go in as one
    // transaction: an import that fails, is given up at the program's end or is killed leaves
    // nothing behind.
    DataRepository::ImportTarget importTarget;
    if (merging)
        importTarget.categoryId = *target->id;
    importTarget.newName = name;
    importTarget.newIcon = newCategoryIconSubject.value();
    DataRepository::Progress wordsProgress = [tracker](double fraction) {
        tracker->wordsProgress = fraction;
        tracker->update();
    };
    // The media step receives the new word ids, in the order of fresh, from the repository, and
    // runs inside its transaction.
    DataRepository::ImportMediaStep media = [tracker, prepared, data](const std::vector<int64_t>& ids) {
        importMedia(*data, prepared->fresh, ids, [tracker](double pictures, double audio) {
            // A negative value means that phase is unchanged, so pictures and audio can report
            // separately.
            if (pictures >= 0)
                tracker->picturesProgress = pictures;
            if (audio >= 0)
                tracker->audioProgress = audio;
            tracker->update();
        });
    };
    auto chain = repository
                     ->importIntoCategory(std::shared_ptr<const ImportWordList>(data, &data->words), prepared, std::move(importTarget),
                         std::move(wordsProgress), std::move(media))
                     .flatMapCompletable([provider](const std::shared_ptr<const DataRepository::ImportOutcome>&) { return provider->clearTemporaryFolders(); });
    run(
        chain,
        [this, isCustom] {
            // m_importing is reset first, even when the view is gone, so that another import can
            // start later.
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
            // Given up because the program is ending: rolled back, and nobody to tell.
            const bool ending = platform::isShuttingDown();
            if (!ending)
                logOutcome(false, isCustom);
            if (!view())
                return;
            view()->hideImportProgress(false, {});
            if (ending)
                return;
            platform::log("Import failed: " + error.message());
            // A failure with a text of its own (a name taken by another category) says what to
            // change; any other one says that nothing was saved.
            view()->showImportError(localized(error.hasTextKey() ? error.textKey() : "import_error_words_not_saved"));
            // When the name warning was showing, focus moves to the name row so the user can
            // change the name.
            if (existingCategoryNameWarning)
                view()->focusItem(kNameItemId);
        });
}
