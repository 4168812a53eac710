/*
 * Drives the form that adds or edits a word. start seeds reactive subjects either from the edited
 * word or from the new-word defaults. attach combines those subjects into one snapshot, which
 * buildSections turns into table sections, and taps and edits change the subjects so the form is
 * rebuilt. The word and translation text come from a WordFieldsProvider; changes to the word feed
 * two debounced lookups, one for stored words with the same spelling and one for server
 * translation suggestions. combineLatest emits only after every source has a value, so the form
 * appears only once a category has been read; failed lookups are logged and mostly replaced by
 * empty results.
 */
#include "words/EditWordPresenter.h"

#include "categories/AllAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/kit/AttributedText.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Mp3Player.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/ButtonRows.h"
#include "ui/ChipsRow.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"
#include "ui/ToggleRows.h"
#include "words/AudioAdapterDelegate.h"
#include "words/ChosenPictureAdapterDelegate.h"
#include "words/TextTrim.h"
#include "words/WordExampleAdapterDelegate.h"
#include "words/WordFieldsProvider.h"

#include <algorithm>

using platform::kit::Image;

EditWordDependencies EditWordDependencies::shared()
{
    return { RepositoryDI::dataRepository(), RepositoryDI::wordService(), SettingsDI::settingsDefaults() };
}

// Returns a single process-wide hooks object, built on first use; playAudio reads its silencing
// callback.
EditWordHooks& editWordHooks()
{
    static EditWordHooks hooks;
    return hooks;
}

namespace {

using Text = TextAdapterDelegate::Item;
using Space = SpaceAdapterDelegate::Item;

ListItemPtr spaceRow(const char* id, double height)
{
    return makeItem<Space>(id, height, SpaceAdapterDelegate::BackgroundStyle::FOREGROUND, false);
}

ListItemPtr textRow(const char* id, std::string text, platform::kit::Color colour)
{
    return makeItem<Text>(id, Fonts::mediumSmallText(), std::move(text), std::nullopt, colour, TextAdapterDelegate::CellBackground::foreground());
}

// The hint under the examples: light text with every "#" in the accent colour.
platform::kit::AttributedText examplesHint()
{
    const std::string text = localized("edit_word_add_example_hint");
    platform::kit::TextAttributes light;
    light.color = ColorScheme::textLight();
    light.font = Fonts::mediumSmallText();
    platform::kit::TextAttributes accent = light;
    accent.color = ColorScheme::mainAccent();
    platform::kit::AttributedText result;
    size_t start = 0;
    // The loop runs one step past the end so the text after the last "#" is flushed. For example,
    // "a#b" gives a light "a", an accent "#" and a light "b", while "##" gives two accent marks
    // and no empty light runs.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '#') {
            if (i > start)
                result.append(text.substr(start, i - start), light);
            if (i < text.size())
                result.append("#", accent);
            start = i + 1;
        }
    }
    return result;
}

bool isWebAddress(const std::string& url)
{
    auto startsWith = [&url](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    if (!startsWith("https://") && !startsWith("http://"))
        return false;
    const size_t hostStart = url.find("://") + 3;
    if (hostStart >= url.size() || url[hostStart] == '/')
        return false;
    // A space, control character or DEL anywhere refuses the whole address; bytes above 0x7F pass.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

} // namespace

EditWordPresenter::EditWordPresenter(EditWordDependencies dependencies)
    : m_dataRepository(dependencies.dataRepository)
    , m_wordService(dependencies.wordService)
    , m_settings(dependencies.settings)
    , m_wordFieldsProvider(std::make_unique<WordFieldsProvider>(dependencies.settings, &RepositoryDI::extraWordFieldsFiller()))
{
}

EditWordPresenter::~EditWordPresenter()
{
    // Ends the picture hint stream and stops any recording being played, so neither keeps running
    // after the presenter is gone.
    stopPictureHints();
    if (m_mp3player)
        m_mp3player->stop();
}

bool EditWordPresenter::picturesAvailable() const
{
    // The strategy is read from settings once and then cached, so later changes to it do not
    // affect this presenter.
    if (!m_picturesAvailable)
        m_picturesAvailable = m_settings.pictureDisplayStrategy() != PictureDisplayStrategy::Disable;
    return *m_picturesAvailable;
}

std::string EditWordPresenter::nativeLanguageCode() const { return code(m_settings.nativeLanguage()); }

// The counter only grows, so ids stay unique within one presenter and the id of a removed example
// is never handed out again.
std::string EditWordPresenter::nextExampleId() { return "example_" + std::to_string(++m_exampleIdCounter); }

// ---- Start ------------------------------------------------------------------------------------------

void EditWordPresenter::start(const std::optional<Word>& word, const std::optional<std::string>& initialWord,
                              const std::optional<std::string>& categoryId)
{
    // The category can be changed only for a new word opened without a fixed category.
    m_categoryCanBeChanged = !word && !categoryId;
    if (word) {
        m_editedWord = word;
        m_wordFieldsProvider->fill(word, std::nullopt);
        Word copy = *word;
        std::vector<ExampleWithId> examples;
        for (const auto& example : copy.examples(m_settings.nativeLanguage()))
            examples.push_back({ nextExampleId(), example });
        examplesSubject.onNext(examples);
        partOfSpeechSubject.onNext(word->partsOfSpeech);
        if (picturesAvailable())
            pictureSubject.onNext(word->pictureId ? ChosenPicture { .word = word } : ChosenPicture {});
        else
            pictureSubject.onNext(ChosenPicture { .hidden = true });
        loadAudios();
        loadCategory(categoryId);
        return;
    }
    // New words start from the remembered switch states, have no pronunciation variant and may be
    // seeded with initialWord; only new words get picture hints.
    learnSwitchSubject.onNext(m_newWordDefaults.learnAddedWordChecked());
    learnCategorySwitchSubject.onNext(m_newWordDefaults.learnCategoryWhenLearnAddedWordChecked());
    m_audioPronunciationVariant.reset();
    m_wordFieldsProvider->fill(std::nullopt, initialWord);
    loadCategory(categoryId);
    if (picturesAvailable())
        startPictureHints();
}

void EditWordPresenter::logFailure(const char* action, const rx::Error& error)
{
    platform::log(std::string("edit word: ") + action + " failed: " + error.message());
}

void EditWordPresenter::loadAudios()
{
    // A word that was never saved has no stored recordings to read.
    if (!m_editedWord || !m_editedWord->id)
        return;
    run(
        m_dataRepository.getWordAudiosSingle(*m_editedWord->id, {}),
        [this](const std::vector<Audio>& audios) {
            m_recordingsRead = true;
            m_initialAudios = audios;
            // The first recording's pronunciation variant becomes the word's variant; with no
            // recordings the variant is cleared.
            m_audioPronunciationVariant = audios.empty() ? std::nullopt : audios.front().pronunciationVariant;
            std::vector<AudioRow> rows;
            for (size_t i = 0; i < audios.size(); ++i) {
                // A separator keeps "1" + "23" apart from "12" + "3".
                rows.push_back({ std::to_string(i) + "_" + audios[i].id.value_or(""), audios[i], int64_t(i) + 1 });
            }
            audioSubject.onNext(rows);
        },
        [](const rx::Error& error) { logFailure("loading the recordings", error); });
}

void EditWordPresenter::loadCategory(const std::optional<std::string>& categoryId)
{
    // An explicit category id wins and is emitted as given, without checking that the category
    // exists.
    if (categoryId) {
        categoryIdSubject.onNext(*categoryId);
        return;
    }
    if (m_editedWord) {
        // An edited word without an id has no stored category, so nothing is emitted and the form
        // waits for a category.
        if (!m_editedWord->id)
            return;
        run(
            m_dataRepository.getWordWithCategories(*m_editedWord->id),
            [this](const WordWithCategories& found) {
                // The word's first category is the one shown; a word with no categories leaves the
                // category unset.
                if (!found.categories.empty() && found.categories.front().id)
                    categoryIdSubject.onNext(*found.categories.front().id);
            },
            [](const rx::Error& error) { logFailure("loading the word's category", error); });
        return;
    }
    const std::string remembered = m_newWordDefaults.lastUsedCategoryId();
    // For a new word the choice is the remembered category if it still exists, else the first
    // custom category, else the first category. For example, if the remembered "x" was deleted and
    // the categories are [standard A, custom B], B is chosen.
    auto chosen = m_dataRepository.getCategories({}).map([remembered](const std::vector<Category>& categories) -> std::string {
        auto has = [&](const Category& c) { return c.id && *c.id == remembered; };
        if (!remembered.empty() && std::any_of(categories.begin(), categories.end(), has))
            return remembered;
        for (const auto& c : categories)
            if (c.isCustom != 0 && c.id)
                return *c.id;
        if (!categories.empty() && categories.front().id)
            return *categories.front().id;
        return "";
    });
    run(
        chosen,
        [this](const std::string& id) {
            // An empty id means there is no category to add the word to, so the form closes.
            if (!id.empty())
                categoryIdSubject.onNext(id);
            else if (auto* v = view())
                v->close();
        },
        [](const rx::Error& error) { logFailure("choosing the category", error); });
}

// ---- The form pipeline ------------------------------------------------------------------------------

void EditWordPresenter::attach(EditWordView& view)
{
    Presenter::attach(view);
    // Focus goes to the word field only when the current translation is empty.
    if (m_wordFieldsProvider->currentTranslation().empty())
        view.focusField("word");

    // Empty ids are skipped, and a newer id cancels the read of an older one.
    auto category = categoryIdSubject.asObservable()
                        .filter([](const std::string& id) { return !id.empty(); })
                        .flatMapLatest([this](const std::string& id) {
                            // A failed read is logged and keeps the category shown last.
                            return m_dataRepository.getCategory(id, false).asObservable().catchError([](const rx::Error& error) {
                                logFailure("reading the category", error);
                                return rx::Observable<Category>::empty();
                            });
                        });
    auto learn = rx::combineLatest(learnSwitchSubject.asObservable(), learnCategorySwitchSubject.asObservable(),
        [](const std::optional<bool>& learnSwitch, bool learnCategory) { return LearnSwitches { learnSwitch, learnCategory }; });

    // Each value on refreshSubject rebuilds the whole combination with fresh lookups; the int it
    // carries is not used.
    auto form = refreshSubject.asObservable().flatMapLatest([this, category, learn](int) {
        return rx::combineLatest(m_wordFieldsProvider->fieldSections(), existingWords(), autocomplete(), pictureSubject.asObservable(),
            examplesSubject.asObservable(), category, audioSubject.asObservable(), learn,
            [](const std::vector<SectionItem>& fields, const std::vector<WordWithCategories>& existing, const AutoCompleteResult& suggestions,
                const ChosenPicture& picture, const std::vector<ExampleWithId>& examples, const Category& category,
                const std::vector<AudioRow>& audios, const LearnSwitches& switches) {
                // The snapshot is immutable and shared, so the debounce and the build step pass a
                // pointer instead of copying it.
                return std::make_shared<const SectionsInput>(SectionsInput { fields, existing, suggestions, picture, examples, category, audios, switches });
            });
    });
    // Row items hold kit images (icons), which are made on the main thread, so the rows are built
    // there; the combination and its short debounce run in the background.
    run(
        form.debounce(platform::milliseconds(1), rx::schedulers::background()),
        [this](const std::shared_ptr<const SectionsInput>& input) {
            // The category is remembered here because onChipClick passes it to the existing-word
            // actions.
            m_selectedCategory = input->category;
            if (auto* v = this->view())
                v->updateSections(buildSections(*input));
        },
        [](const rx::Error& error) { logFailure("building the form", error); });

    auto typed = m_wordFieldsProvider->wordSubject()
                     .asObservable()
                     .map([](const std::string& text) { return words::trimmed(text); })
                     .distinctUntilChanged()
                     .skip(1); // the text on show when the form opened is no change
    typed = toMainLoop(typed);
    // Any real change of the trimmed word clears the picture picker's last query, so the picker
    // next opens with the new word.
    observe(typed, [this](const std::string&) {
        if (auto* v = this->view())
            v->setLastPicturePickerQuery(std::nullopt);
    });
}

void EditWordPresenter::detach()
{
    Presenter::detach();
    // Hints started before the view came are bound to the presenter: they end with the form.
    stopPictureHints();
}

rx::Observable<std::vector<WordWithCategories>> EditWordPresenter::existingWords()
{
    // The edited word is left out of its own same-spelling list by id, and found words without an
    // id are dropped as well.
    const std::optional<int64_t> editedId = m_editedWord ? m_editedWord->id : std::nullopt;
    // Each lookup waits for a pause in typing, and a newer text cancels the older lookup.
    // startWith gives the combination an empty list at once, so the form does not wait for the
    // first lookup.
    return m_wordFieldsProvider->wordToAutocompleteChanges()
        .debounce(platform::milliseconds(kExistingWordsDebounceMs), rx::schedulers::main())
        .flatMapLatest([this, editedId](const std::string& text) {
            return m_dataRepository.findSameWords(text)
                .map([editedId](const std::vector<WordWithCategories>& found) {
                    std::vector<WordWithCategories> others;
                    for (const auto& w : found)
                        if (w.word.id && w.word.id != editedId)
                            others.push_back(w);
                    return others;
                })
                .asObservable()
                // A failed lookup is logged and counts as no same-spelling words; the form goes on.
                .catchError([](const rx::Error& error) {
                    logFailure("looking up the same spelling", error);
                    return rx::Observable<std::vector<WordWithCategories>>::just({});
                });
        })
        .startWith({});
}

rx::Observable<AutoCompleteResult> EditWordPresenter::autocomplete()
{
    auto translations = m_wordFieldsProvider->translationSubject().asObservable();
    return m_wordFieldsProvider->wordToAutocompleteChanges()
        .debounce(platform::milliseconds(kAutocompleteDebounceMs), rx::schedulers::main())
        .flatMapLatest([this, translations](const std::string& text) -> rx::Observable<AutoCompleteResult> {
            // Empty text clears the suggestions without a server call.
            if (text.empty())
                return rx::Observable<AutoCompleteResult>::just({});
            return inBackground(m_wordService.autocomplete(text)
                .asObservable()
                .flatMapLatest([translations](const std::vector<AutocompleteItem>& items) {
                    // After the server answers, its items are filtered again on every translation
                    // change. A translation the learner types therefore drops out of the chips
                    // without a new request.
                    return translations.map([items](const std::string& translation) {
                        return flattenAutocompleteItems(items, translation, kMaxSuggestions);
                    });
                })
                .catchError([](const rx::Error& error) {
                    logFailure("loading the suggestions", error);
                    return rx::Observable<AutoCompleteResult>::just({});
                }));
        })
        .startWith({});
}

void EditWordPresenter::startPictureHints()
{
    // Any earlier hint stream is stopped first, so only one runs at a time.
    stopPictureHints();
    WordService& service = m_wordService;
    const std::string nativeLang = nativeLanguageCode();
    // Each look-up runs on the background queue; a failed one is logged and counts as no hint.
    auto hints = m_wordFieldsProvider->wordSubject()
                     .asObservable()
                     .map([](const std::string& text) { return words::trimmed(text); })
                     .distinctUntilChanged()
                     .throttle(platform::milliseconds(kPictureHintsThrottleMs), rx::schedulers::background())
                     .flatMap([&service, nativeLang](const std::string& text) -> rx::Observable<SuggestPicturesResult> {
                         if (text.empty())
                             return rx::Observable<SuggestPicturesResult>::just({});
                         return inBackground(service.suggestPictures("deu", nativeLang, text, 1, 80)
                                                 .asObservable()
                                                 .catchError([](const rx::Error& error) {
                                                     logFailure("loading the picture hints", error);
                                                     return rx::Observable<SuggestPicturesResult>::just({});
                                                 }));
                     });
    // Delivery moves to the main loop, and the stream ends at the first value on
    // m_pictureHintsStopped.
    hints = toMainLoop(hints).takeUntil(m_pictureHintsStopped.asObservable());
    m_pictureHintsRunning = true;
    observe(hints, [this](const SuggestPicturesResult& result) {
        // An empty answer, including one from a failed look-up, resets the picture to an empty
        // box; otherwise the first suggestion is shown.
        if (result.pictures.empty())
            pictureSubject.onNext(ChosenPicture {});
        else
            pictureSubject.onNext(ChosenPicture { .apiPicture = result.pictures.front() });
    });
}

void EditWordPresenter::stopPictureHints()
{
    // The stop signal is sent only while hints are running, so repeated calls from the destructor,
    // from detach and from picture choices do nothing.
    if (!m_pictureHintsRunning)
        return;
    m_pictureHintsRunning = false;
    m_pictureHintsStopped.onNext(true);
}

// ---- Rows -------------------------------------------------------------------------------------------

std::vector<SectionItem> EditWordPresenter::buildSections(const SectionsInput& input) const
{
    const NativeLanguage language = m_settings.nativeLanguage();
    std::vector<SectionItem> sections;
    const Category& category = input.category;

    // The category row always comes first. Its arrow and tap are offered only when the category
    // can be changed, and its word count is left at 0.
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<CategoryAdapterDelegate::Item>("category",
                              CategoryAdapterDelegate::Item::Fields { .title = category.localizedName(language), .wordsCount = 0,
                                  .iconName = AllAssets::categoryIconName(category),
                                  .selectionType = m_categoryCanBeChanged ? CategoryAdapterDelegate::SelectionType::ARROW
                                                                          : CategoryAdapterDelegate::SelectionType::NONE,
                                  .selected = false, .rightText = "", .clickable = m_categoryCanBeChanged, .nested = false }) },
        "category");

    for (const auto& section : input.fieldSections)
        sections.push_back(section);

    std::vector<ListItemPtr> suggestionRows;
    if (!input.existingWords.empty()) {
        suggestionRows.push_back(spaceRow("existing_space", 16));
        suggestionRows.push_back(textRow("existing", localized("add_word_existing_word_label"), ColorScheme::textNormal()));
        std::vector<ChipsAdapterDelegate::ChipPtr> chips;
        for (const auto& existing : input.existingWords) {
            std::vector<Image> icons;
            for (const auto& c : existing.categories)
                if (Image icon = Image::named(AllAssets::categoryIconName(c), ChipsAdapterCell::HighlightLabel::iconSize))
                    icons.push_back(icon);
            Word word = existing.word;
            // Existing-word chips show the stored translation and carry the whole word with its
            // categories as payload for onChipClick.
            chips.push_back(std::make_shared<const ChipsAdapterDelegate::Chip>(word.translation(language), icons, false, existing));
        }
        suggestionRows.push_back(makeItem<ChipsAdapterDelegate::Item>("existing_words_chips", std::move(chips)));
    }
    if (!input.suggestions.list.empty()) {
        suggestionRows.push_back(spaceRow("autocomplete_space", 16));
        suggestionRows.push_back(textRow("autocomplete", localized("add_word_autocomplete_label"), ColorScheme::textNormal()));
        std::vector<ChipsAdapterDelegate::ChipPtr> chips;
        for (const auto& suggestion : input.suggestions.list)
            chips.push_back(std::make_shared<const ChipsAdapterDelegate::Chip>(suggestion.translation, std::vector<Image> {}, true, suggestion));
        suggestionRows.push_back(makeItem<ChipsAdapterDelegate::Item>("autocomplete_chips", std::move(chips)));
        // Only the first attribution is shown, even when several items answered.
        if (!input.suggestions.poweredBy.empty()) {
            const auto& first = input.suggestions.poweredBy.front();
            suggestionRows.push_back(makeItem<PoweredByAdapterDelegate::Item>("powered_by", first.txt, first.url));
        }
    }
    if (!suggestionRows.empty())
        sections.emplace_back(std::move(suggestionRows), "2");

    if (!input.picture.hidden) {
        // The picture row is always built with a transparent background, so the picture sits flush
        // in its cell.
        sections.emplace_back(std::vector<ListItemPtr> { makeItem<ChosenPictureAdapterDelegate::Item>("picture", input.picture.word,
                                  input.picture.apiPicture, input.picture.galleryPicture, true) },
            "picture");
    }

    if (!input.audios.empty()) {
        std::vector<ListItemPtr> rows;
        for (const auto& row : input.audios)
            rows.push_back(makeItem<AudioAdapterDelegate::Item>(row.id, localizedFormat("edit_word_label_pronunciation_n", row.number)));
        sections.emplace_back(std::move(rows), "audio");
    }

    for (const auto& example : input.examples) {
        // Each example becomes its own section, keyed by the example's id.
        sections.emplace_back(std::vector<ListItemPtr> { makeItem<WordExampleAdapterDelegate::Item>(example.id, example.example.o, example.example.t) },
            example.id);
    }
    // The hint appears only when there is at least one example.
    if (!input.examples.empty()) {
        sections.emplace_back(std::vector<ListItemPtr> { makeItem<Text>("examples_hint", Fonts::mediumSmallText(), std::nullopt, examplesHint(),
                                  std::nullopt, TextAdapterDelegate::CellBackground::clear()) },
            "examples_hint_section");
    }

    sections.emplace_back(std::vector<ListItemPtr> { makeItem<ButtonAdapterDelegate::Item>("add_example", localized("edit_word_add_example"),
                              ButtonRowOptions { .imageName = "ic_add", .accessibilityIdentifier = "edit_word_add_example" }) },
        "add_example_section");

    const auto& [learnSwitch, learnCategory] = input.learnSwitches;
    // The learn row appears only when the switch has a value, and start sets one only for new
    // words. The note and the category checkbox appear only when learning is on and the category
    // is not selected.
    if (learnSwitch) {
        std::vector<ListItemPtr> rows;
        rows.push_back(makeItem<SwitchAdapterDelegate::Item>("learn_switch", localized("add_word_start_learning_this_word"), *learnSwitch,
            std::string("learn_switch"), true, true));
        if (*learnSwitch && category.isSelected == 0) {
            rows.push_back(spaceRow("learn_new_word_note_space_1", 8));
            std::string note = localized("add_word_start_learning_this_word_category_not_selected");
            // The first "%@" is replaced by the category name; a text without it is shown as it
            // is.
            if (auto at = note.find("%@"); at != std::string::npos)
                note.replace(at, 2, category.localizedName(language));
            rows.push_back(textRow("learn_new_word_note", std::move(note), ColorScheme::textLight()));
            rows.push_back(makeItem<CheckBoxAdapterDelegate::Item>("learn_category_switch", localized("add_word_start_learning_this_word_select_category"),
                learnCategory));
        }
        sections.emplace_back(std::move(rows), "learn_switch_section");
    }
    return sections;
}

// ---- Taps and edits ---------------------------------------------------------------------------------

void EditWordPresenter::onItemClick(const ListItem& item)
{
    if (item.id == "add_example") {
        auto examples = examplesSubject.value();
        const std::string id = nextExampleId();
        // A blank example is appended; the view then scrolls down and focuses the new example by
        // its id.
        examples.push_back({ id, Example() });
        examplesSubject.onNext(examples);
        if (auto* v = view()) {
            v->scrollToBottom();
            v->focusExample(id);
        }
    } else if (item.id == "category") {
        if (m_categoryCanBeChanged)
            if (auto* v = view())
                v->openCategoryChooser(categoryIdSubject.value());
    } else if (item.id == "powered_by") {
        auto* row = dynamic_cast<const PoweredByAdapterDelegate::Item*>(&item);
        // The address travels in the row's payload; a payload of another type gives null, and
        // nothing opens.
        const std::string* url = row ? std::any_cast<std::string>(&row->payload) : nullptr;
        // Only web addresses leave the application.
        if (url && isWebAddress(*url))
            if (auto* v = view())
                v->openUrl(*url);
    } else if (item.id == "learn_switch") {
        const auto current = learnSwitchSubject.value();
        // An unset switch counts as off, so the first tap turns it on.
        learnSwitchSubject.onNext(!current.value_or(false));
    } else if (item.id == "learn_category_switch") {
        learnCategorySwitchSubject.onNext(!learnCategorySwitchSubject.value());
    }
}

void EditWordPresenter::updateExample(const std::string& id, const std::string& text, const std::string& translation)
{
    auto examples = examplesSubject.value();
    auto it = std::find_if(examples.begin(), examples.end(), [&](const ExampleWithId& e) { return e.id == id; });
    // Unknown ids are ignored; otherwise the whole list is emitted again so the form rebuilds.
    if (it == examples.end())
        return;
    it->example = Example(text, translation);
    examplesSubject.onNext(examples);
}

void EditWordPresenter::removeExample(const std::string& id)
{
    auto examples = examplesSubject.value();
    auto it = std::find_if(examples.begin(), examples.end(), [&](const ExampleWithId& e) { return e.id == id; });
    if (it == examples.end())
        return;
    examples.erase(it);
    examplesSubject.onNext(examples);
}

void EditWordPresenter::removeAudio(const std::string& id)
{
    auto rows = audioSubject.value();
    // Every row with this id is removed, and the list is emitted again even when nothing matched.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const AudioRow& r) { return r.id == id; }), rows.end());
    audioSubject.onNext(rows);
}

void EditWordPresenter::playAudio(const std::string& id)
{
    const auto rows = audioSubject.value();
    auto it = std::find_if(rows.begin(), rows.end(), [&](const AudioRow& r) { return r.id == id; });
    // Rows without a stored recording id cannot be read and are skipped.
    if (it == rows.end() || !it->audio.id)
        return;
    run(
        m_dataRepository.getAudio(*it->audio.id, true),
        [this](const Audio& audio) {
            // A recording without content plays nothing.
            if (!audio.content)
                return;
            // One sound at a time: the shared word-audio player goes quiet first.
            if (auto& silence = editWordHooks().silenceSharedAudioPlayer)
                silence();
            if (m_mp3player)
                m_mp3player->stop();
            auto& session = platform::media::audioSession();
            // A truthy result from either audio session call ends the attempt without playing.
            if (session.setCategory(platform::media::AudioSessionCategory::Playback, platform::media::AudioSessionMode::Default,
                    { .mixWithOthers = true }))
                return;
            if (session.setActive(true))
                return;
            // The previous player was stopped above and is replaced here; playback starts only if
            // preparation succeeds.
            m_mp3player = platform::media::mp3PlayerFactory().makePlayer(*audio.content, nullptr);
            if (m_mp3player && m_mp3player->prepareToPlay())
                m_mp3player->play();
        },
        [](const rx::Error& error) { logFailure("playing a recording", error); });
}

void EditWordPresenter::onChipClick(const std::any& payload)
{
    // A suggestion chip sets the part of speech and fills the fields. It then appends only those
    // of its examples whose text and translation are not already present: two examples on the form
    // plus a suggestion with one duplicate and one new example give three.
    if (auto* suggestion = std::any_cast<AutocompletePlainItem>(&payload)) {
        partOfSpeechSubject.onNext(suggestion->partOfSpeech);
        m_wordFieldsProvider->applySuggestion(*suggestion);
        if (!suggestion->examples.empty()) {
            auto examples = examplesSubject.value();
            for (const auto& e : suggestion->examples) {
                // An id is taken for every example, including a skipped one; ids only need to be
                // unique.
                const std::string id = nextExampleId();
                const bool known = std::any_of(examples.begin(), examples.end(),
                    [&](const ExampleWithId& x) { return x.example.o == e.o && x.example.t == e.t; });
                if (!known)
                    examples.push_back({ id, Example(e.o, e.t) });
            }
            examplesSubject.onNext(examples);
        }
        return;
    }
    // An existing-word chip opens the actions for that word within the category shown last.
    if (auto* existing = std::any_cast<WordWithCategories>(&payload)) {
        Analytics::logEvent("word_edit_existing_clicked");
        if (auto* v = view())
            v->showExistingWordActions(m_selectedCategory, existing->word, existing->categories);
    }
}

void EditWordPresenter::onPictureChosen(const AnyPicture& picture)
{
    // The learner's own choice ends the hints, so a late hint cannot replace it.
    stopPictureHints();
    pictureSubject.onNext(ChosenPicture { .apiPicture = picture });
}

void EditWordPresenter::onPictureChosen(const Image& image)
{
    stopPictureHints();
    pictureSubject.onNext(ChosenPicture { .galleryPicture = image });
}

void EditWordPresenter::onPictureDeleted()
{
    stopPictureHints();
    // An empty choice shows the empty box that lets the learner pick again.
    pictureSubject.onNext(ChosenPicture {});
}

void EditWordPresenter::openPicturePicker()
{
    auto* v = view();
    if (!v)
        return;
    const auto remembered = v->lastPicturePickerQuery();
    // The picker reopens with the last query when one is remembered, and otherwise with the
    // trimmed word.
    v->openPicturePicker(remembered ? *remembered : words::trimmed(m_wordFieldsProvider->currentWord()));
}

void EditWordPresenter::copyExistingWord(const Word& word, const std::string& categoryId)
{
    // A word without an id, or a form whose view has gone, skips the copy.
    if (!word.id || !isAttached())
        return;
    run(
        m_dataRepository.copyWordsToCategory({ *word.id }, categoryId),
        [this, word, categoryId] {
            if (auto* v = view())
                v->onExistingWordCopied(word, categoryId);
        },
        [](const rx::Error& error) { platform::log("copy of an existing word failed: " + error.message()); });
}
