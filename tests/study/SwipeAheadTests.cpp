// A swipe shows the next state prepared while its card was shown: the same card the rules give
// after the stored answer, and nothing shown as done before the answer is committed to the file.

#include "StudyFixture.h"

#include "learning/rules/WordStatus.h"
#include "persistence/Category.h"
#include "persistence/Schema.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "platform/rx/Scheduler.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Window.h"
#include "study/WordPresenter.h"
#include "ui/ShowcaseView.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

using Mode = WordCardsAppearanceMode;

namespace {

// A view that runs a check whenever the presenter shows an answer as done.
class CheckingWordView : public FakeWordView {
public:
    std::function<void()> onProgress;
    void updateProgress(const StateWord& state) override
    {
        FakeWordView::updateProgress(state);
        if (onProgress)
            onProgress();
    }
};

// The database in a file, read back through a second connection as a restarted process would find
// it; background work queued on the virtual main loop, so a test sees the screen between the swipe
// and the answer's commit.
class SwipeAheadTest : public StudyTest {
protected:
    SwipeAheadTest()
    {
        path = std::filesystem::path(::testing::TempDir()) / ("swipe_ahead_" + std::to_string(getpid()) + ".db");
        std::filesystem::remove(path);
        auto& db = SQLiteBase::shared();
        db.close();
        EXPECT_TRUE(db.open(path.string()));
        EXPECT_TRUE(Schema::create(db));
        for (const auto& [id, selected] : { std::pair { "top100", 1 }, std::pair { "other", 0 } }) {
            Category category;
            category.id = id;
            category.nameRus = id;
            category.nameEng = id;
            category.isSelected = selected;
            EXPECT_NE(category.insert(), 0);
        }
        rx::schedulers::setBackground(rx::schedulers::main());
        random = std::make_unique<platform::ScriptedRandom>(std::vector<int64_t>(4096, 0));
        platform::setRandomSource(random.get());
    }
    ~SwipeAheadTest() override
    {
        presenter.detach();
        SQLiteBase::shared().close();
        std::filesystem::remove(path);
    }

    // A new word in the category "other", which is not selected until `selectOther`.
    Word addOtherWord(const std::string& text)
    {
        Word w;
        w.setWord(text);
        w.rus = "перевод";
        EXPECT_NE(w.insert(), 0);
        SQLiteBase::shared().execute("INSERT INTO word_category (word_id, category_id) VALUES (?, 'other')", SQLParams { *w.id });
        return w;
    }
    void selectOther() { SQLiteBase::shared().execute("UPDATE category SET is_selected = 1 WHERE id = 'other'"); }
    // Both directions in the review queue, due at `due`.
    Word addReviewWord(const std::string& text, int64_t due)
    {
        Word w = addWord(text, "перевод", 2, 2);
        SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, t_rep = ?, i_rec = 1000, i_rep = 1000 WHERE id = ?",
            SQLParams { due - 1000, due - 1000, *w.id });
        return w;
    }

    // The learning queue of one direction of a word as the file holds it.
    int64_t storedQueue(int64_t wordId)
    {
        sqlite3* reader = nullptr;
        int64_t queue = -1;
        if (sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(reader, "SELECT q_rec FROM word WHERE id = ?", -1, &statement, nullptr);
            sqlite3_bind_int64(statement, 1, wordId);
            if (sqlite3_step(statement) == SQLITE_ROW)
                queue = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(reader);
        return queue;
    }

    void start(Mode mode)
    {
        presenter.attach(view);
        presenter.loadState(mode, presenter.freshState(mode));
        runUntilIdle();
    }
    std::optional<int64_t> shownId() const
    {
        auto* word = dynamic_cast<StateWord*>(presenter.lastShownState.get());
        if (!word || !word->wordData || !word->wordData->word)
            return std::nullopt;
        return word->wordData->word->id;
    }

    std::filesystem::path path;
    CheckingWordView view;
    WordPresenter presenter;
};

// Learning new words with a goal of two and one word in learning: starting to learn the shown word
// fills the goal's room, so a word in learning comes next; knowing it leaves room for a new word.
// Prepared or computed after the stored answer, the next card is the same.
TEST_F(SwipeAheadTest, ThePreparedNextCardIsTheOneTheRulesGiveAfterTheAnswer)
{
    struct Case {
        const char* name;
        bool left; // the positive side
        const char* next;
    };
    const Case cases[] = {
        { "already known: a new word", true, "das Neue" },
        { "start learning: the word in learning", false, "das Lernen" },
    };
    for (const auto& c : cases) {
        for (const bool prepared : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (prepared ? ", prepared" : ", computed after the answer"));
            SQLiteBase::shared().execute("DELETE FROM word_category");
            SQLiteBase::shared().execute("DELETE FROM word");
            SQLiteBase::shared().execute("DELETE FROM log");
            SQLiteBase::shared().execute("DELETE FROM daily_goal");
            SQLiteBase::shared().execute("UPDATE category SET is_selected = 0 WHERE id = 'other'");
            setSetting("daily_goal", "2");
            const Word shown = addWord("das Gezeigte");
            auto learning = addWord("das Lernen", "перевод", 1, 1);
            SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, t_rep = ?, i_rec = 60, i_rep = 60 WHERE id = ?",
                SQLParams { kNow - 600, kNow - 600, *learning.id });
            addOtherWord("das Neue");
            start(Mode::NewOnly);
            ASSERT_EQ(shownId(), shown.id);
            selectOther();
            // Prepared anew for the database as it now is; without, the preparation no longer holds.
            if (prepared)
                presenter.refreshPreparedAnswers(Mode::NewOnly);
            runUntilIdle();
            if (prepared) {
                EXPECT_EQ(presenter.preparedAnswerCount(), 2u);
            }
            const size_t before = view.states.size();
            presenter.onSwipe(c.left, Mode::NewOnly);
            // The prepared card is there at once; the other waits for the answer and the query.
            EXPECT_EQ(view.states.size(), before + (prepared ? 1 : 0));
            runUntilIdle();
            ASSERT_TRUE(shownId());
            EXPECT_EQ(word(*shownId())->word(), c.next);
            presenter.detach();
        }
    }
}

// A prepared card no longer holds once the time passes a word's due time or the database changes:
// the word that fell due comes next, as the rules say.
TEST_F(SwipeAheadTest, APreparedCardIsDroppedWhenAWordFallsDueOrTheDataChanges)
{
    struct Case {
        const char* name;
        std::function<void(int64_t reviewId)> change;
    };
    const Case cases[] = {
        { "due time passed", [this](int64_t) { time.advanceSeconds(400); } },
        { "database changed",
            [](int64_t reviewId) {
                SQLiteBase::shared().execute("UPDATE word SET t_rec = t_rec - 400, t_rep = t_rep - 400 WHERE id = ?", SQLParams { reviewId });
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SQLiteBase::shared().execute("DELETE FROM word_category");
        SQLiteBase::shared().execute("DELETE FROM word");
        SQLiteBase::shared().execute("UPDATE category SET is_selected = 0 WHERE id = 'other'");
        setSetting("daily_goal", "none");
        const int64_t now = time.clock().unixSeconds();
        const Word shown = addWord("das Gezeigte");
        const Word review = addReviewWord("die Wiederholung", now + 300);
        addOtherWord("das Neue");
        start(Mode::Smart);
        ASSERT_EQ(shownId(), shown.id);
        selectOther();
        presenter.refreshPreparedAnswers(Mode::Smart);
        runUntilIdle();
        ASSERT_EQ(presenter.preparedAnswerCount(), 2u);
        c.change(*review.id);
        presenter.onSwipe(true, Mode::Smart); // already known
        runUntilIdle();
        EXPECT_EQ(shownId(), review.id);
        presenter.detach();
    }
}

// The next card shows before the answer is stored; the progress and the undo of the answer only
// once the file holds it, and no other answer or undo starts in between.
TEST_F(SwipeAheadTest, WhatTheScreenShowsAsDoneIsCommittedToTheFile)
{
    setSetting("daily_goal", "2");
    const Word shown = addWord("das Gezeigte");
    addOtherWord("das Neue");
    start(Mode::NewOnly);
    ASSERT_EQ(shownId(), shown.id);
    selectOther();
    presenter.refreshPreparedAnswers(Mode::NewOnly);
    runUntilIdle();
    ASSERT_EQ(presenter.preparedAnswerCount(), 2u);
    const auto* before = dynamic_cast<StateWord*>(presenter.lastShownState.get());
    const auto learnedBefore = before->wordsLearned;

    presenter.onSwipe(true, Mode::NewOnly); // already known
    ASSERT_NE(shownId(), shown.id);
    EXPECT_EQ(storedQueue(*shown.id), 0); // not stored yet
    auto* next = dynamic_cast<StateWord*>(presenter.lastShownState.get());
    EXPECT_FALSE(next->undoEnabled);
    EXPECT_EQ(next->wordsLearned, learnedBefore);
    EXPECT_EQ(view.progressUpdates, 0);
    const auto history = presenter.swipeHistoryItems.size();
    presenter.undo(Mode::NewOnly);
    presenter.onSwipe(true, Mode::NewOnly);
    EXPECT_EQ(presenter.swipeHistoryItems.size(), history);

    int storedWhenShown = -1;
    view.onProgress = [&] { storedWhenShown = int(storedQueue(*shown.id)); };
    runUntilIdle();
    EXPECT_EQ(view.progressUpdates, 1);
    EXPECT_EQ(storedWhenShown, rawValue(WordStatus::ALREADY_KNOWN));
    EXPECT_TRUE(next->undoEnabled);
    EXPECT_EQ(shownId(), next->wordData->word->id); // the second swipe above was refused
    // The answer's rows travel with its history entry, so undo takes them back.
    presenter.undo(Mode::NewOnly);
    runUntilIdle();
    EXPECT_EQ(shownId(), shown.id);
    EXPECT_EQ(storedQueue(*shown.id), 0);
}

// A swipe while the next answers are still being prepared drops the preparation, which stops at its
// next step: the answer is stored without waiting for work it made useless (the units the
// preparation would have run and rolled back), and its next card comes as the rules give it.
TEST_F(SwipeAheadTest, ASwipeDuringThePreparationStopsItBeforeTheAnswerIsStored)
{
    setSetting("daily_goal", "2");
    const Word shown = addWord("das Gezeigte");
    addOtherWord("das Neue");
    start(Mode::NewOnly);
    selectOther();
    presenter.refreshPreparedAnswers(Mode::NewOnly); // queued behind nothing, not run yet
    ASSERT_TRUE(presenter.isPreparingAnswers());
    ASSERT_EQ(presenter.preparedAnswerCount(), 0u);
    // The ends of the transactions on the connection, in their order.
    std::vector<std::string> ends;
    sqlite3_trace_v2(
        SQLiteBase::shared().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* text) {
            const std::string sql = text ? static_cast<const char*>(text) : "";
            if (sql.rfind("COMMIT", 0) == 0 || sql.rfind("ROLLBACK", 0) == 0)
                static_cast<std::vector<std::string>*>(context)->push_back(sql.substr(0, sql.find(' ')));
            return 0;
        },
        &ends);
    presenter.onSwipe(true, Mode::NewOnly); // already known
    runUntilIdle();
    sqlite3_trace_v2(SQLiteBase::shared().handle(), 0, nullptr, nullptr);
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.front(), "COMMIT") << "the answer is the first unit to end";
    EXPECT_EQ(storedQueue(*shown.id), rawValue(WordStatus::ALREADY_KNOWN));
    ASSERT_TRUE(shownId());
    EXPECT_EQ(word(*shownId())->word(), "das Neue");
}

// An answer that cannot be stored after its next card was shown: the alert, and the next state
// computed anew from what the file holds.
TEST_F(SwipeAheadTest, AnAnswerThatFailsAfterItsNextCardShowedAlertsAndLoadsAnew)
{
    setSetting("daily_goal", "2");
    const Word shown = addWord("das Gezeigte");
    addOtherWord("das Neue");
    start(Mode::NewOnly);
    selectOther();
    presenter.refreshPreparedAnswers(Mode::NewOnly);
    runUntilIdle();
    ASSERT_EQ(presenter.preparedAnswerCount(), 2u);
    SQLiteBase::shared().execute("CREATE TRIGGER fail_log BEFORE INSERT ON log BEGIN SELECT RAISE(ABORT, 'no'); END");
    presenter.onSwipe(true, Mode::NewOnly); // already known: writes log rows
    runUntilIdle();
    EXPECT_EQ(view.alerts.size(), 1u);
    EXPECT_EQ(storedQueue(*shown.id), 0);
    EXPECT_EQ(view.progressUpdates, 0);
    EXPECT_FALSE(presenter.isFetchingNow);
    EXPECT_TRUE(shownId());
}

// A coach mark over the learning screen draws its frosted backdrop when what lies under it changes;
// a frame where nothing changed redraws nothing (the mark once set its blur's mask on every draw,
// which redrew the whole window, blur included, on every frame).
TEST_F(SwipeAheadTest, ACoachMarkUpRedrawsNothingWhileNothingChanges)
{
    using namespace platform::kit;
    Window window(*DeviceProfile::named("phone-small"));
    auto* target = window.addSubview(std::make_unique<View>(Rect { 40, 100, 240, 200 }));
    target->setBackgroundColor(Color::hex(0x2266DD));
    auto mark = ShowcaseView::create(window, "Swipe left", "when you know the word");
    mark->setupForView(*target, {}, 8);
    ASSERT_NE(ShowcaseView::show(std::move(mark)), nullptr);
    time.advanceSeconds(1); // the fade-in runs out
    ImagePainter image(window.bounds().size, 2);
    window.renderFrame(image.painter(), 2, true);
    EXPECT_TRUE(window.renderFrame(image.painter(), 2, false).isEmpty());
    EXPECT_TRUE(window.renderFrame(image.painter(), 2, false).isEmpty());
    // What lies under it changes: that part is drawn again.
    target->setBackgroundColor(Color::hex(0x22AA44));
    EXPECT_FALSE(window.renderFrame(image.painter(), 2, false).isEmpty());
    EXPECT_TRUE(window.renderFrame(image.painter(), 2, false).isEmpty());
}

} // namespace
