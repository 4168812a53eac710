/*
 * Tests the search screen controller inside an offscreen phone window whose clock only moves when
 * the test driver advances it. The fixture builds a SearchViewController over a presenter on the
 * fixture repository, wraps it in a CustomNavigationController as the window's root, and sends its
 * push requests to a recording host. Each test sets the text through updateSearchText, advances
 * virtual time, and then checks the view's fade, the add-word button and its keyboard margin, the
 * edit form opened by the button, and the re-read after a save or after returning from a category
 * screen. The destructor clears the shared openers and any presented screen, so the next test
 * starts without them.
 */
#include "WordsFixture.h"

#include "core/Localization.h"
#include "platform/kit/Application.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/NavigationController.h"
#include "ui/DiffDataSource.h"
#include "platform/kit/Window.h"
#include "ui/CustomNavigationController.h"
#include "words/EditWordViewController.h"
#include "words/SearchListener.h"
#include "words/SearchViewController.h"
#include "words/WordSearchScreen.h"
#include "words/WordAdapterDelegate.h"

#include <any>
#include <map>

using namespace platform::kit;

namespace {

// Stands in for the screen that receives pushes: it keeps each pushed controller alive in push
// order, so tests can count them.
class Host : public SearchListener {
public:
    std::vector<std::unique_ptr<ViewController>> pushed;
    void push(std::unique_ptr<ViewController> screen) override { pushed.push_back(std::move(screen)); }
};

// The search screen alone in an offscreen phone window, on virtual time.
class SearchScreenTest : public WordsTest {
protected:
    SearchScreenTest()
    {
        Application::ensure();
        addCategory("home", "Дом");
        addWord("das Haus", { "home" }, "дом");
        window.makeKey();
        // The presenter reads the fixture repository, which at this point holds one category and
        // the single word "das Haus".
        auto screen = std::make_unique<SearchViewController>(std::make_unique<SearchPresenter>(repository));
        search = screen.get();
        search->listener = &host;
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(screen)));
        // One virtual second lets the first layout and the initial render finish before any test
        // looks at the screen.
        driver.advance(1);
    }
    ~SearchScreenTest() override
    {
        // searchOpeners() returns shared state, so a categoryScreen opener set by one test would
        // otherwise still be installed for the next one.
        searchOpeners() = {};
        if (search->presentedViewController())
            search->dismiss(false);
        driver.advance(1);
    }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Host host;
    SearchViewController* search = nullptr;
};

} // namespace

TEST_F(SearchScreenTest, TextFadesResultsInAndOutAndTheButtonFollows)
{
    ASSERT_NE(search->addWordFab(), nullptr);
    EXPECT_TRUE(search->addWordFab()->isHidden());
    search->updateSearchText("  haus ");
    // The controller keeps the text exactly as given, with its blanks, even though the search
    // itself runs on trimmed text.
    EXPECT_EQ(search->lastSearchQuery(), "  haus ");
    // At 0.39 s the 400 ms quiet period has not ended, so no search has run and the button is
    // still hidden.
    driver.advance(0.39);
    EXPECT_TRUE(search->addWordFab()->isHidden()) << "no search before 400 ms";
    driver.advance(1);
    EXPECT_DOUBLE_EQ(search->view().alpha(), 1);
    EXPECT_FALSE(search->addWordFab()->isHidden());
    EXPECT_DOUBLE_EQ(search->addWordFab()->alpha(), 1);

    // Blanks only: the initial state, while the view itself stays visible.
    search->updateSearchText("   ");
    driver.advance(1);
    EXPECT_DOUBLE_EQ(search->view().alpha(), 1);
    EXPECT_TRUE(search->addWordFab()->isHidden());

    search->updateSearchText("");
    driver.advance(1);
    EXPECT_DOUBLE_EQ(search->view().alpha(), 0);
    EXPECT_TRUE(search->addWordFab()->isHidden());
}

// A field focused with no keyboard height configured gives an empty keyboard frame, so the margin
// stays at kFabMargin and the button's bottom edge does not move.
TEST_F(SearchScreenTest, TypingLeavesTheButtonWhereItIsForNoKeyboardIsDrawn)
{
    search->updateSearchText("haus");
    driver.advance(1);
    ASSERT_FALSE(search->addWordFab()->isHidden());
    const double bottom = search->addWordFab()->frame().maxY();
    // The search bar lives on the vocabulary tab: any field focused in the window stands for it.
    auto* field = window.addSubview(std::make_unique<TextField>());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(window.keyboardFrame().isEmpty());
    driver.advance(1);
    EXPECT_DOUBLE_EQ(search->addWordFabBottomMargin(), SearchViewController::kFabMargin);
    EXPECT_DOUBLE_EQ(search->addWordFab()->frame().maxY(), bottom);
    field->resignFirstResponder();
    field->removeFromSuperview();
}

TEST_F(SearchScreenTest, TheButtonRidesAboveAnOnScreenKeyboard)
{
    // Gives the window an on-screen keyboard 260 points high, so focusing a field reports a real
    // keyboard frame.
    setKeyboardHeight(window, 260);
    search->updateSearchText("haus");
    driver.advance(1);
    auto* field = window.addSubview(std::make_unique<TextField>());
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.advance(1);
    const double keyboard = window.keyboardFrame().height();
    // The margin lifts the button above the keyboard, minus the part already covered by the safe
    // area. For example, a 260-point keyboard with a 34-point bottom inset gives a margin of 226
    // plus kFabMargin.
    EXPECT_DOUBLE_EQ(search->addWordFabBottomMargin(), keyboard + SearchViewController::kFabMargin - search->view().safeAreaInsets().bottom);
    field->resignFirstResponder();
    driver.advance(1);
    // Once the field resigns, the keyboard frame is gone and the margin falls back to kFabMargin.
    EXPECT_DOUBLE_EQ(search->addWordFabBottomMargin(), SearchViewController::kFabMargin);
    field->removeFromSuperview();
}

TEST_F(SearchScreenTest, AddWordOpensTheFormWithTheUntrimmedTextAndASaveSearchesAgainAtOnce)
{
    search->updateSearchText(" Apfel ");
    driver.advance(1);
    search->onAddWordClicked();
    driver.advance(1);
    auto* navigation = dynamic_cast<NavigationController*>(search->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* form = dynamic_cast<EditWordViewController*>(navigation->topViewController());
    ASSERT_NE(form, nullptr);
    // The form receives the text as typed, blanks included, and reports back to the search
    // controller through its delegate.
    EXPECT_EQ(form->initialWordStr, std::optional<std::string>(" Apfel "));
    EXPECT_EQ(form->delegate, search);

    addWord("der Apfel", { "home" }, "яблоко");
    // The saved word is only a signal: the word was already written to the repository, and the
    // test checks only that the list is read again.
    search->onWordSaved(Word());
    driver.advance(0.05);
    const auto& sections = search->adapter().dataSource()->sections();
    ASSERT_EQ(sections.size(), 1u);
    // The section id carries the trimmed query, and 0.05 s is well under the 400 ms wait, so this
    // render can only come from the immediate refresh.
    EXPECT_EQ(sections.front().id, "result_Apfel") << "the refresh needs no 400 ms wait";
}

TEST_F(SearchScreenTest, OpenInCategoryPushesTheScreenTheOpenerMakes)
{
    std::string openedCategory;
    int64_t openedWord = 0;
    searchOpeners().categoryScreen = [&](const std::string& categoryId, int64_t wordId) {
        openedCategory = categoryId;
        openedWord = wordId;
        return std::make_unique<ViewController>();
    };
    // openCategory hands the category id and word id to the registered opener and passes the
    // screen it returns to the listener.
    search->openCategory("home", 7);
    EXPECT_EQ(openedCategory, "home");
    EXPECT_EQ(openedWord, 7);
    EXPECT_EQ(host.pushed.size(), 1u);
}

// The category screen opened from a row may edit or delete its words: coming back shows them as
// they are now, and a row tapped before the list was read again says its word has gone. The results
// sit under a search bar, as on the vocabulary tab, and the category screen covers the bar's screen.
TEST_F(SearchScreenTest, ComingBackShowsTheWordsAsTheyAreNowAndAGoneWordSaysSo)
{
    // This second word also matches "haus", so the search returns two rows.
    addWord("das Hausboot", { "home" }, "плавучий дом");
    auto bar = std::make_unique<WordSearchScreen>();
    WordSearchScreen* host = bar.get();
    setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(bar)));
    // From here on, the fixture pointer refers to the results controller inside the bar screen,
    // which now holds the window's root.
    search = &host->results();
    driver.advance(1);
    // Maps each word row of the first section from its translation to its SearchWord payload and
    // skips rows of any other kind, so the checks do not depend on row order.
    auto shown = [this] {
        std::map<std::string, SearchWord> words;
        for (const auto& item : search->adapter().dataSource()->sections().front().items) {
            if (auto* row = dynamic_cast<const WordAdapterDelegate::Item*>(item.get()))
                words[row->translation] = std::any_cast<SearchWord>(row->payload);
        }
        return words;
    };
    search->updateSearchText("haus");
    driver.advance(1);
    const auto before = shown();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_TRUE(before.count("дом") && before.count("плавучий дом"));
    const SearchWord haus = before.at("дом");
    const SearchWord boot = before.at("плавучий дом");

    searchOpeners().categoryScreen = [](const std::string&, int64_t) { return std::make_unique<ViewController>(); };
    search->openCategory(haus.categoryId, haus.id);
    driver.advance(1);
    auto* navigation = host->navigationController();
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(navigation->topViewController(), host);
    // The edit changes only the translation. The returned subscriptions are kept alive while the
    // driver advances.
    auto edit = repository.updateWord(haus.id, haus.word, "", std::nullopt, {}, "жилище").subscribe([](const Word&) { });
    // Removing the word from every category (nullopt) deletes it, as the loadWord check that
    // follows confirms.
    auto removal = repository.removeWordsFromCategories({ boot.id }, std::nullopt).subscribe();
    driver.advance(1);
    ASSERT_FALSE(loadWord(boot.id).has_value());

    // Popping back to the bar screen must trigger an immediate re-read, so 0.05 s is enough.
    navigation->popViewController(false);
    driver.advance(0.05);
    const auto after = shown();
    ASSERT_EQ(after.size(), 1u) << "read again, with no 400 ms wait";
    EXPECT_EQ(after.begin()->first, "жилище");
    EXPECT_EQ(after.begin()->second.id, haus.id);

    // The row for the deleted word was captured before the re-read, which is how a stale row looks
    // to the presenter. Tapping it must show the localized notice that the word is gone.
    search->presenter().onWordClicked(boot);
    driver.advance(1);
    EXPECT_NE(driver.findText(localized("search_word_gone")), nullptr);
}
