#pragma once

#include "persistence/NativeLanguage.h"
#include "persistence/RepositoryRecords.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/Presenter.h"
#include "words/ReportWordMistakeView.h"

#include <any>
#include <map>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;
class WordService;

// The mistake report: the word and its translation (editable) and a comment; the other meanings
// of the same spelling, which the learner must confirm having seen; sending posts the report. Send
// is possible only when the report says something. Owned by its screen; main thread, the lookup
// and the request run in the background.
class ReportWordMistakePresenter : public Presenter<ReportWordMistakeView> {
public:
    ReportWordMistakePresenter(std::string word, std::string translation, const DataRepository& dataRepository,
                               WordService& wordService, const SettingsDefaults& settings);
    ReportWordMistakePresenter(std::string word, std::string translation);

    void attach(ReportWordMistakeView& view) override;
    void onItemClick(const ListItem& item);
    std::vector<SectionItem> buildSections(const std::vector<WordWithCategories>& otherWords, bool accepted) const;
    void onTextChanged(const std::string& id, const std::string& text);
    void onOtherWordsSwitchChanged(bool value);
    void onChipClicked(const std::any& payload);
    void send();
    bool canSend() const;
    // The request's parameters for the form as it is now.
    std::map<std::string, std::string> parameters() const;

    rx::BehaviorSubject<bool> refreshSubject { true };
    rx::BehaviorSubject<bool> otherWordsAccepted { false };
    bool otherWordsExist() const { return m_otherWordsExist; }

private:
    void refreshSendButton();

    const DataRepository& m_dataRepository;
    WordService& m_wordService;
    const SettingsDefaults& m_settings;
    NativeLanguage m_lang;
    bool m_otherWordsExist = false;
    const std::string m_oldWord;
    std::string m_newWord;
    const std::string m_oldTranslation;
    std::string m_newTranslation;
    std::string m_comment;
};
