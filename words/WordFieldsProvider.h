#pragma once

#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Observable.h"
#include "ui/ListItem.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class ExtraWordFieldsFiller;
class SettingsDefaults;
class Word;
struct AutocompletePlainItem;

// The three free-text fields at the top of the word form: the word, its transcription and its
// translation into the native language. Keeps their texts, builds their rows, takes the learner's
// edits and derives the text that the suggestions look up.
class WordFieldsProviderProtocol {
public:
    virtual ~WordFieldsProviderProtocol() = default;

    // The one section "word" with the rows "word", "transcription" and "translation"; a new list at
    // once and after every change of any of the three texts.
    virtual rx::Observable<std::vector<SectionItem>> fieldSections() const = 0;
    // The text to look up, trimmed, changes only.
    virtual rx::Observable<std::string> wordToAutocompleteChanges() const = 0;
    virtual std::string currentWord() const = 0;
    virtual std::string currentTranslation() const = 0;
    virtual std::string currentTranscription() const = 0;
    // One empty map, then completion.
    virtual rx::Observable<std::map<std::string, std::string>> extraFields() const = 0;
    virtual void onFieldChanged(const std::string& id, const std::string& text) = 0;
    // Of "word" and "translation", in this order, those empty after trimming.
    virtual std::vector<std::string> emptyRequiredFieldIds() const = 0;
    virtual void fill(const std::optional<Word>& word, const std::optional<std::string>& initialText) = 0;
    virtual void applySuggestion(const AutocompletePlainItem& item) = 0;

    virtual rx::BehaviorSubject<std::string>& wordSubject() = 0;
    virtual rx::BehaviorSubject<std::string>& translationSubject() = 0;
    virtual rx::BehaviorSubject<std::string>& transcriptionSubject() = 0;
};

// The one implementation. Owned by the form's presenter; edits come on the main thread, the streams
// may be subscribed on any.
class WordFieldsProvider final : public WordFieldsProviderProtocol {
public:
    WordFieldsProvider(const SettingsDefaults& settings, const ExtraWordFieldsFiller* extraWordFieldsFiller);

    rx::Observable<std::vector<SectionItem>> fieldSections() const override;
    rx::Observable<std::string> wordToAutocompleteChanges() const override;
    std::string currentWord() const override { return m_wordSubject.value(); }
    std::string currentTranslation() const override { return m_translationSubject.value(); }
    std::string currentTranscription() const override { return m_transcriptionSubject.value(); }
    rx::Observable<std::map<std::string, std::string>> extraFields() const override;
    void onFieldChanged(const std::string& id, const std::string& text) override;
    std::vector<std::string> emptyRequiredFieldIds() const override;
    void fill(const std::optional<Word>& word, const std::optional<std::string>& initialText) override;
    void applySuggestion(const AutocompletePlainItem& item) override;

    rx::BehaviorSubject<std::string>& wordSubject() override { return m_wordSubject; }
    rx::BehaviorSubject<std::string>& translationSubject() override { return m_translationSubject; }
    rx::BehaviorSubject<std::string>& transcriptionSubject() override { return m_transcriptionSubject; }
    rx::BehaviorSubject<std::string>& wordToAutocomplete() { return m_wordToAutocomplete; }

    static std::vector<SectionItem> buildFieldSections(const std::string& word, const std::string& transcription,
                                                       const std::string& translation);

private:
    const SettingsDefaults& m_settings;
    const ExtraWordFieldsFiller* m_extraWordFieldsFiller; // kept, not consulted
    rx::BehaviorSubject<std::string> m_wordSubject { std::string() };
    rx::BehaviorSubject<std::string> m_transcriptionSubject { std::string() };
    rx::BehaviorSubject<std::string> m_translationSubject { std::string() };
    rx::BehaviorSubject<std::string> m_wordToAutocomplete { std::string() };
};
