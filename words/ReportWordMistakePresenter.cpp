/*
 * Holds a mistake report's state: the old word and translation, their edited values, a comment and
 * whether the learner accepted the other meanings. attach looks up words of the same spelling and
 * rebuilds the list whenever that lookup or the accept switch changes. The screen forwards every
 * edit, tap and toggle here, and each one recomputes whether Send is enabled; send posts
 * parameters() through the word service and reports progress, success or failure back to the view.
 */
#include "words/ReportWordMistakePresenter.h"

#include "core/Localization.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "persistence/repository/WordService.h"
#include "platform/kit/Image.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/ChipsRow.h"
#include "ui/TextEntryRows.h"
#include "ui/ToggleRows.h"
#include "categories/AllAssets.h"
#include "words/TextTrim.h"

// Members initialize in declaration order, m_oldWord before m_newWord and m_oldTranslation before
// m_newTranslation, so each copy is taken before the move empties the argument; old and new start
// equal. The native language is fixed here for the presenter's lifetime.
ReportWordMistakePresenter::ReportWordMistakePresenter(std::string word, std::string translation, const DataRepository& dataRepository,
                                                       WordService& wordService, const SettingsDefaults& settings)
    : m_dataRepository(dataRepository)
    , m_wordService(wordService)
    , m_settings(settings)
    , m_lang(settings.nativeLanguage())
    , m_oldWord(word)
    , m_newWord(std::move(word))
    , m_oldTranslation(translation)
    , m_newTranslation(std::move(translation))
{
}

ReportWordMistakePresenter::ReportWordMistakePresenter(std::string word, std::string translation)
    : ReportWordMistakePresenter(std::move(word), std::move(translation), RepositoryDI::dataRepository(), RepositoryDI::wordService(),
        SettingsDI::settingsDefaults())
{
}

void ReportWordMistakePresenter::attach(ReportWordMistakeView& view)
{
    Presenter::attach(view);
    const DataRepository& repository = m_dataRepository;
    const std::string oldWord = m_oldWord;
    const std::string oldTranslation = m_oldTranslation;
    const NativeLanguage lang = m_lang;
    auto accepted = otherWordsAccepted.asObservable();
    // refreshSubject starts at true, so the lookup runs at once; each later true re-runs it, and
    // flatMapLatest drops a lookup still in flight.
    auto others = refreshSubject.asObservable().flatMapLatest([&repository, oldWord, oldTranslation, lang, accepted](bool) {
        auto found = repository.findSameWords(oldWord)
                         .map([oldTranslation, lang](const std::vector<WordWithCategories>& words) {
                             std::vector<WordWithCategories> result;
                             // Drops the meaning being reported: for "Bank" reported as "bench",
                             // same-spelling entries translated "bench" go and one translated
                             // "bank" stays.
                             for (auto w : words)
                                 if (w.word.translation(lang) != oldTranslation)
                                     result.push_back(w);
                             return result;
                         })
                         .asObservable();
        // Also re-emits when the accept switch changes, so the sections are rebuilt with its new
        // state.
        return rx::combineLatest(found, accepted, [](const std::vector<WordWithCategories>& words, bool isAccepted) {
            return std::make_pair(words, isAccepted);
        });
    });
    // A failed look-up is logged and leaves the form without other meanings.
    run(
        others,
        [this](const std::pair<std::vector<WordWithCategories>, bool>& value) {
            // Set before refreshSendButton, because canSend reads it.
            m_otherWordsExist = !value.first.empty();
            if (auto* v = this->view())
                v->updateSections(buildSections(value.first, value.second));
            // Other meanings that arrive after typing must lock Send again.
            refreshSendButton();
        },
        [](const rx::Error& error) { platform::log("report mistake: looking up other meanings failed: " + error.message()); });
    // Starts disabled; with nothing edited yet, canSend would also say no.
    view.setSendEnabled(false);
}

std::vector<SectionItem> ReportWordMistakePresenter::buildSections(const std::vector<WordWithCategories>& otherWords, bool accepted) const
{
    // These rows always show the old text; their ids are the ones onTextChanged matches.
    auto editable = [](const char* id, const std::string& text, const char* hint) -> ListItemPtr {
        return makeItem<TextViewEditableAdapterDelegate::Item>(id, text, localized(hint), std::nullopt, true, false, false, true);
    };
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { editable("word", m_oldWord, "edit_word_label_word"),
                              editable("translation", m_oldTranslation, "edit_word_label_translation") },
        "fields", localized("report_mistake_hint"));
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TextViewEditableAdapterDelegate::Item>("comment", m_comment,
                              localized("report_mistake_comment"), std::nullopt, true, false, false, true,
                              TextViewEditableAdapterDelegate::Item::Lines::many) },
        "comment");
    // The accept switch and chips appear only when other meanings exist, and m_otherWordsExist,
    // set from the same list, then makes the switch a condition of Send.
    if (!otherWords.empty()) {
        std::vector<ChipsAdapterDelegate::ChipPtr> chips;
        for (const auto& other : otherWords) {
            std::vector<platform::kit::Image> icons;
            for (const auto& c : other.categories)
                if (auto icon = platform::kit::Image::named(AllAssets::categoryIconName(c), ChipsAdapterCell::HighlightLabel::iconSize))
                    icons.push_back(icon);
            Word w = other.word;
            // The whole WordWithCategories is the chip's payload, which onChipClicked casts back;
            // payloads of any other type are ignored there.
            chips.push_back(std::make_shared<const ChipsAdapterDelegate::Chip>(w.translation(m_lang), icons, false, other));
        }
        sections.emplace_back(std::vector<ListItemPtr> { makeItem<SwitchAdapterDelegate::Item>("other_words_checkbox",
                                                             localized("report_mistake_other_meanings_warning"), accepted, std::nullopt, false, true),
                                  makeItem<ChipsAdapterDelegate::Item>("other_words_chips", std::move(chips)) },
            "other_words");
    }
    return sections;
}

void ReportWordMistakePresenter::onTextChanged(const std::string& id, const std::string& text)
{
    // Trimmed, so text of only spaces counts as empty for canSend and parameters.
    const std::string value = words::trimmed(text);
    if (id == "word")
        m_newWord = value;
    else if (id == "translation")
        m_newTranslation = value;
    else if (id == "comment")
        m_comment = value;
    refreshSendButton();
}

void ReportWordMistakePresenter::onItemClick(const ListItem& item)
{
    if (item.id != "other_words_checkbox")
        return;
    auto* row = dynamic_cast<const SwitchAdapterDelegate::Item*>(&item);
    // The row still holds the state from before the tap, so its negation is the new state; without
    // that row the subject's own value is flipped.
    otherWordsAccepted.onNext(row ? !row->selected : !otherWordsAccepted.value());
    refreshSendButton();
}

void ReportWordMistakePresenter::onOtherWordsSwitchChanged(bool value)
{
    otherWordsAccepted.onNext(value);
    refreshSendButton();
}

void ReportWordMistakePresenter::onChipClicked(const std::any& payload)
{
    if (auto* other = std::any_cast<WordWithCategories>(&payload))
        if (auto* v = view())
            v->showWordActions(other->word, other->categories);
}

bool ReportWordMistakePresenter::canSend() const
{
    if (m_oldWord.empty() || m_oldTranslation.empty())
        return false;
    if (m_otherWordsExist && !otherWordsAccepted.value())
        return false;
    // Something must change: a comment, or a field that is non-empty and differs. Clearing the
    // word field leaves an empty new word, which counts as no change.
    return !m_comment.empty() || (!m_newWord.empty() && m_newWord != m_oldWord)
        || (!m_newTranslation.empty() && m_newTranslation != m_oldTranslation);
}

void ReportWordMistakePresenter::refreshSendButton()
{
    if (auto* v = view())
        v->setSendEnabled(canSend());
}

std::map<std::string, std::string> ReportWordMistakePresenter::parameters() const
{
    const std::string langCode = code(m_lang);
    // The translation's key is the native language's code, and its edit goes under that code plus
    // "_new".
    std::map<std::string, std::string> p { { "lang", "deu" }, { "wrd", m_oldWord }, { langCode, m_oldTranslation } };
    // New values start equal to the old ones, so wrd_new and the translation's _new key are sent
    // even when unchanged, unless the field was cleared.
    if (!m_newWord.empty())
        p["wrd_new"] = m_newWord;
    if (!m_newTranslation.empty())
        p[langCode + "_new"] = m_newTranslation;
    if (!m_comment.empty())
        p["comment"] = m_comment;
    return p;
}

void ReportWordMistakePresenter::send()
{
    // Nothing to report sends nothing (and claims no success).
    if (!canSend() || !view())
        return;
    // Shown before the request starts; both outcomes below hide it.
    view()->showProgress();
    run(
        m_wordService.reportMistake(parameters()),
        [this](bool success) {
            auto* v = view();
            if (!v)
                return;
            v->hideProgress();
            // A false answer is a failure too, shown with the localized message rather than a
            // server one.
            if (success)
                v->onReportSent();
            else
                v->showError(localized("report_mistake_error"));
        },
        [this](const rx::Error& error) {
            // The screen may have closed while the request ran; then nothing is shown.
            if (auto* v = view()) {
                v->hideProgress();
                v->showError(error.message());
            }
        });
}
