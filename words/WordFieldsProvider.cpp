/*
 * Keeps the word, transcription and translation in behavior subjects, plus a fourth subject
 * holding the text that suggestions look up. `onFieldChanged`, `fill` and `applySuggestion` push
 * into them; `fieldSections` rebuilds the one section from the latest three texts, and
 * `wordToAutocompleteChanges` emits the lookup text trimmed and without repeats.
 * `emptyRequiredFieldIds` reads the current values directly.
 */
#include "words/WordFieldsProvider.h"

#include "core/Localization.h"
#include "persistence/Word.h"
#include "platform/rx/Combine.h"
#include "settings/SettingsDefaults.h"
#include "ui/TextEntryRows.h"
#include "words/AutocompleteSuggestions.h"
#include "words/TextTrim.h"

WordFieldsProvider::WordFieldsProvider(const SettingsDefaults& settings, const ExtraWordFieldsFiller* extraWordFieldsFiller)
    : m_settings(settings)
    , m_extraWordFieldsFiller(extraWordFieldsFiller)
{
}

std::vector<SectionItem> WordFieldsProvider::buildFieldSections(const std::string& word, const std::string& transcription,
                                                                const std::string& translation)
{
    auto row = [](const char* id, const std::string& text, const char* hint) -> ListItemPtr {
        // The row ids match the ids `onFieldChanged` dispatches on.
        return makeItem<TextViewEditableAdapterDelegate::Item>(id, text, localized(hint), std::nullopt, true, false, false, true);
    };
    std::vector<ListItemPtr> rows {
        row("word", word, "edit_word_label_word"),
        row("transcription", transcription, "edit_word_label_transcription"),
        row("translation", translation, "edit_word_label_translation"),
    };
    std::vector<SectionItem> sections;
    sections.emplace_back(std::move(rows), "word");
    return sections;
}

rx::Observable<std::vector<SectionItem>> WordFieldsProvider::fieldSections() const
{
    // Each subject already holds a value, so the list comes at subscription and again after every
    // push to any of the three.
    return rx::combineLatest(m_wordSubject.asObservable(), m_transcriptionSubject.asObservable(), m_translationSubject.asObservable(),
        [](const std::string& word, const std::string& transcription, const std::string& translation) {
            return buildFieldSections(word, transcription, translation);
        });
}

rx::Observable<std::string> WordFieldsProvider::wordToAutocompleteChanges() const
{
    // Trimming before `distinctUntilChanged` means "Haus" and "Haus " emit once.
    return m_wordToAutocomplete.asObservable().map([](const std::string& text) { return words::trimmed(text); }).distinctUntilChanged();
}

rx::Observable<std::map<std::string, std::string>> WordFieldsProvider::extraFields() const
{
    // Always one empty map; the extra fields filler is never consulted.
    return rx::Observable<std::map<std::string, std::string>>::just({});
}

void WordFieldsProvider::onFieldChanged(const std::string& id, const std::string& text)
{
    if (id == "word") {
        m_wordSubject.onNext(text);
        const std::string trimmedText = words::trimmed(text);
        // Nothing is pushed while the trimmed word equals the last lookup text. Otherwise "" goes
        // first, then the new text if it is not empty: e.g. "Haus" edited to "Hau" emits "" then
        // "Hau", and clearing the field emits only "".
        if (trimmedText != m_wordToAutocomplete.value()) {
            m_wordToAutocomplete.onNext(std::string());
            if (!trimmedText.empty())
                m_wordToAutocomplete.onNext(trimmedText);
        }
    } else if (id == "translation") {
        m_translationSubject.onNext(text);
    } else if (id == "transcription") {
        m_transcriptionSubject.onNext(text);
    }
}

std::vector<std::string> WordFieldsProvider::emptyRequiredFieldIds() const
{
    std::vector<std::string> ids;
    // Whitespace alone counts as empty.
    if (words::trimmed(m_wordSubject.value()).empty())
        ids.push_back("word");
    if (words::trimmed(m_translationSubject.value()).empty())
        ids.push_back("translation");
    return ids;
}

void WordFieldsProvider::fill(const std::optional<Word>& word, const std::optional<std::string>& initialText)
{
    if (word) {
        m_wordSubject.onNext(word->word());
        // The transcription is trimmed; the word and translation go in as stored.
        m_transcriptionSubject.onNext(word->transcription ? words::trimmed(*word->transcription) : std::string());
        m_translationSubject.onNext(word->translation(m_settings.nativeLanguage()));
        // An existing word wins: `initialText` is then ignored.
        return;
    }
    if (initialText) {
        // The lookup text is set before the word, untrimmed; the lookup stream trims it.
        m_wordToAutocomplete.onNext(*initialText);
        m_wordSubject.onNext(*initialText);
    }
}

void WordFieldsProvider::applySuggestion(const AutocompletePlainItem& item)
{
    const std::string current = m_translationSubject.value();
    // A suggestion adds to the translation: "house" plus "home" gives "house, home".
    m_translationSubject.onNext(current.empty() ? item.translation : current + ", " + item.translation);
    // A transcription already there, even whitespace alone, is kept.
    if (m_transcriptionSubject.value().empty())
        m_transcriptionSubject.onNext(item.transcription);
}
