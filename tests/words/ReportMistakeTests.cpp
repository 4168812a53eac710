/*
 * Tests for the form that reports a mistake in a word. They cover when sending is allowed, how the
 * presenter waits for other meanings of the same word, which parameters go out, and how the
 * service's answer decides between success and error. Each test opens the presenter on an original
 * word and translation, attaches a fake view and runs the scheduler until idle.
 */
#include "WordsFixture.h"

#include "ui/ChipsRow.h"
#include "ui/ToggleRows.h"
#include "words/ReportWordMistakePresenter.h"

namespace {

// Counts progress, hide and sent calls and keeps every section update, send-button state and
// error, so tests can see both the latest state and how often each call happened.
class FakeReportView : public ReportWordMistakeView {
public:
    std::vector<std::vector<SectionItem>> shown;
    std::vector<bool> sendEnabled;
    int progress = 0;
    int hidden = 0;
    int sent = 0;
    std::vector<std::string> errors;
    std::vector<Word> actions;
    void updateSections(std::vector<SectionItem> sections) override { shown.push_back(std::move(sections)); }
    void setSendEnabled(bool enabled) override { sendEnabled.push_back(enabled); }
    void showProgress() override { ++progress; }
    void hideProgress() override { ++hidden; }
    void onReportSent() override { ++sent; }
    void showError(const std::string& description) override { errors.push_back(description); }
    void showWordActions(const Word& word, const std::vector<Category>&) override { actions.push_back(word); }
};

class ReportMistakeTest : public WordsTest {
protected:
    // Runs the scheduler after attaching, so the presenter's start-up work has completed before
    // the caller edits anything.
    std::unique_ptr<ReportWordMistakePresenter> open(const std::string& word, const std::string& translation)
    {
        auto presenter = std::make_unique<ReportWordMistakePresenter>(word, translation, repository, wordService, settings);
        presenter->attach(view);
        scheduler.runUntilIdle();
        return presenter;
    }
    FakeReportView view;
};

} // namespace

TEST_F(ReportMistakeTest, SendNeedsSomethingToSay)
{
    struct Step {
        const char* id;
        const char* text;
        bool canSend;
    };
    auto presenter = open("Haus", "дом");
    EXPECT_EQ(view.sendEnabled.back(), false);
    // Sending needs a real change. A blank comment does not count, a word or translation edited
    // back to its original cancels the change, and clearing the translation is not a change
    // either. Each step is checked both on canSend and on the view's last button state.
    for (const Step& s : std::vector<Step> { { "comment", "   ", false }, { "word", "Häuser", true }, { "word", "Haus", false },
             { "translation", "", false }, { "translation", "здание", true }, { "translation", "дом", false }, { "comment", "typo", true } }) {
        presenter->onTextChanged(s.id, s.text);
        EXPECT_EQ(presenter->canSend(), s.canSend) << s.id << "=" << s.text;
        EXPECT_EQ(view.sendEnabled.back(), s.canSend) << s.id << "=" << s.text;
    }
    // When the original translation is empty, a comment alone does not allow sending.
    auto empty = open("Haus", "");
    empty->onTextChanged("comment", "typo");
    EXPECT_FALSE(empty->canSend());
}

TEST_F(ReportMistakeTest, OtherMeaningsMustBeConfirmedEvenWhenTheyArriveLate)
{
    addCategory("animals", "Животные");
    addWord("Haus", { "animals" }, "здание");
    addWord("Haus", { "animals" }, "дом");
    // The presenter is opened by hand, without running the scheduler, so the comment below is
    // typed while the lookup of other meanings is still pending.
    auto presenter = std::make_unique<ReportWordMistakePresenter>("Haus", "дом", repository, wordService, settings);
    presenter->attach(view);
    // Typed before the lookup answered.
    presenter->onTextChanged("comment", "typo");
    EXPECT_TRUE(view.sendEnabled.back());
    scheduler.runUntilIdle();
    EXPECT_TRUE(presenter->otherWordsExist());
    EXPECT_FALSE(view.sendEnabled.back()); // refreshed when the other meanings arrived
    presenter->send();
    scheduler.runUntilIdle();
    EXPECT_TRUE(wordService.reports.empty());
    EXPECT_EQ(view.sent, 0); // nothing sent is no success either
    presenter->onOtherWordsSwitchChanged(true);
    EXPECT_TRUE(view.sendEnabled.back());
    ASSERT_FALSE(view.shown.empty());
    const auto& last = view.shown.back();
    ASSERT_EQ(last.size(), 3u);
    // The chips in the third section list only the other meaning, not the translation being
    // reported.
    auto* chips = dynamic_cast<const ChipsAdapterDelegate::Item*>(last[2].items[1].get());
    ASSERT_TRUE(chips);
    ASSERT_EQ(chips->chips.size(), 1u);
    EXPECT_EQ(chips->chips[0]->title, "здание");
}

TEST_F(ReportMistakeTest, ParametersCarryOldAndNewTextsAndTheResultDecides)
{
    auto presenter = open("Haus", "дом");
    presenter->onTextChanged("comment", "typo");
    EXPECT_EQ(presenter->parameters(), (std::map<std::string, std::string> { { "lang", "deu" }, { "wrd", "Haus" }, { "rus", "дом" },
                                           { "wrd_new", "Haus" }, { "rus_new", "дом" }, { "comment", "typo" } }));
    // Clearing the translation removes rus_new entirely rather than sending an empty value.
    presenter->onTextChanged("translation", "");
    EXPECT_EQ(presenter->parameters().count("rus_new"), 0u);

    wordService.reportReply = [](const auto&) { return false; };
    presenter->send();
    scheduler.runUntilIdle();
    EXPECT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.sent, 0);
    EXPECT_EQ(view.hidden, 1);

    wordService.reportReply = [](const auto&) { return true; };
    presenter->send();
    scheduler.runUntilIdle();
    EXPECT_EQ(view.sent, 1);
    // The fake records a report even when it answers false, so both sends are counted.
    EXPECT_EQ(wordService.reports.size(), 2u);
}

TEST_F(ReportMistakeTest, LongCommentIsSentAsTyped)
{
    auto presenter = open("Haus", "дом");
    const std::string comment(50000, 'x');
    presenter->onTextChanged("comment", comment);
    presenter->send();
    scheduler.runUntilIdle();
    ASSERT_EQ(wordService.reports.size(), 1u);
    EXPECT_EQ(wordService.reports[0].at("comment"), comment);
}
