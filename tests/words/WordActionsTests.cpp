/*
 * Tests the action sheet that WordActionsDialogBuilder presents over a blank root controller in an
 * offscreen phone window driven on virtual time. builder() creates a builder for a given native
 * language that presents on the fixture screen, and sheet() finds the presented
 * ActionSheetDialogController. rows() and rowIds() read the button items from the sheet's data
 * source. tapRow goes through a visible table cell and the driver's tap, while click calls
 * onItemClick directly and so also reaches rows scrolled out of view. The tests check the fixed
 * row order and colours, that actions run only after the sheet closes, single and multiple copy
 * targets, empty targets and a missing language, and scrolling with many targets.
 */
#include "WordsFixture.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/Application.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/ButtonRows.h"
#include "ui/DiffDataSource.h"
#include "words/WordActionsDialogBuilder.h"

#include <any>

using namespace platform::kit;

namespace {

class WordActionsTest : public WordsTest {
protected:
    WordActionsTest()
    {
        Application::ensure();
        window.makeKey();
        auto root = std::make_unique<ViewController>();
        screen = root.get();
        setRootViewController(window, std::move(root));
        driver.advance(0.5);
    }
    ~WordActionsTest() override
    {
        if (screen->presentedViewController())
            screen->dismiss(false);
        driver.advance(1);
    }

    // The builder takes the language for category names, the controller that presents the sheet
    // and the view it belongs to.
    WordActionsDialogBuilder builder(NativeLanguage lang = NativeLanguage::Russian) { return { lang, *screen, screen->view() }; }
    // Returns null when nothing is presented or the presented controller is not an action sheet,
    // which tests use to check that the sheet has closed.
    ActionSheetDialogController* sheet() { return dynamic_cast<ActionSheetDialogController*>(screen->presentedViewController()); }
    std::vector<const ActionSheetButtonAdapterDelegate::Item*> rows()
    {
        std::vector<const ActionSheetButtonAdapterDelegate::Item*> out;
        for (const auto& section : sheet()->adapter()->dataSource()->sections())
            for (const auto& item : section.items)
                if (auto* row = dynamic_cast<const ActionSheetButtonAdapterDelegate::Item*>(item.get()))
                    out.push_back(row);
        return out;
    }
    std::vector<std::string> rowIds()
    {
        std::vector<std::string> ids;
        for (auto* row : rows())
            ids.push_back(row->id);
        return ids;
    }
    // Taps the row's cell as the learner would.
    void tapRow(const std::string& id)
    {
        // Maps each visible cell back to its index path and compares the id of the item at that
        // position, so only rows currently on screen can be tapped.
        TableView& table = sheet()->tableView();
        for (auto* cell : table.visibleCells()) {
            auto path = table.indexPathForCell(*cell);
            // A cell with no index path is skipped rather than treated as a match.
            if (!path)
                continue;
            const auto& sections = sheet()->adapter()->dataSource()->sections();
            if (sections[size_t(path->section)].items[size_t(path->row)]->id == id) {
                ASSERT_TRUE(driver.tap(*cell));
                return;
            }
        }
        ADD_FAILURE() << "no visible row " << id;
    }
    void click(const std::string& id)
    {
        for (const auto& section : sheet()->adapter()->dataSource()->sections())
            for (const auto& item : section.items)
                if (item->id == id) {
                    // Bypasses the table and its cells entirely, so rows far down a long list can
                    // be selected without scrolling.
                    sheet()->onItemClick(item);
                    return;
                }
        ADD_FAILURE() << "no row " << id;
    }
    Category category(const std::string& id, const std::string& rus)
    {
        Category c;
        c.id = id;
        c.nameRus = rus;
        // The English name differs from the Russian one, so tests can tell which language the
        // sheet displays.
        c.nameEng = rus + " (en)";
        return c;
    }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    ViewController* screen = nullptr;
};

} // namespace

TEST_F(WordActionsTest, RowsComeInTheFixedOrderWhateverTheOrderOfAdding)
{
    std::vector<std::string> ran;
    builder()
        .addRemove([&] { ran.push_back("remove"); })
        .addReportMistake([&] { ran.push_back("report"); })
        .addEdit([&] { ran.push_back("edit"); })
        .addReset([&] { ran.push_back("reset"); })
        .addJumpToCategory([&] { ran.push_back("jump"); })
        .addUndoLastSwipe([&] { ran.push_back("undo"); })
        .addMarkAlreadyKnown([&] { ran.push_back("known"); })
        .addPostpone([&] { ran.push_back("postpone"); })
        .addLearn([&] { ran.push_back("learn"); })
        .addCopy({ category("c1", "Мои слова") }, [&](const std::string&) { ran.push_back("copy"); })
        .show();
    driver.advance(0.5);
    ASSERT_NE(sheet(), nullptr);
    // The rows follow kindOrder whatever order the adds came in, and building and showing the
    // sheet runs none of the actions.
    EXPECT_EQ(rowIds(), WordActionsDialogBuilder::kindOrder());
    for (auto* row : rows()) {
        // Only the remove row uses the bright red for its title and icon. Every other row uses the
        // normal text colour.
        const Color expected = row->id == "BuilderItemRemove" ? ColorScheme::mainRedBright() : ColorScheme::textNormal();
        EXPECT_EQ(row->titleColor, expected) << row->id;
        EXPECT_EQ(row->iconTint, expected) << row->id;
        EXPECT_EQ(row->iconContentMode, ContentMode::Center);
    }
    EXPECT_EQ(rows().front()->iconName, "ic_undo");
    EXPECT_EQ(rows().back()->iconName, "ic_delete");
    EXPECT_TRUE(ran.empty());
}

TEST_F(WordActionsTest, AnActionRunsOnlyOnceTheSheetHasClosed)
{
    int edits = 0;
    int removals = 0;
    builder().addEdit([&] { ++edits; }).addRemove([&] { ++removals; }).show();
    driver.advance(0.5);
    click("BuilderItemEdit");
    // At 0.1 s the sheet is still closing, so the edit must not have run yet. It runs once, after
    // the sheet is gone.
    driver.advance(0.1);
    EXPECT_EQ(edits, 0);
    EXPECT_NE(sheet(), nullptr);
    driver.advance(1);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(removals, 0);
}

TEST_F(WordActionsTest, OneCopyTargetIsNamedAndClosesAtOnce)
{
    std::vector<std::string> copied;
    builder().addCopy({ category("c1", "Мои слова") }, [&](const std::string& id) { copied.push_back(id); }).show();
    driver.advance(0.5);
    ASSERT_EQ(rows().size(), 1u);
    // With a single target, the copy row names that category, and a click copies into it after the
    // sheet closes, with no second list.
    EXPECT_NE(rows()[0]->title.find("Мои слова"), std::string::npos);
    click("BuilderItemCopy");
    EXPECT_TRUE(copied.empty());
    driver.advance(1);
    EXPECT_EQ(copied, std::vector<std::string> { "c1" });
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(WordActionsTest, SeveralCopyTargetsFirstListTheCategories)
{
    std::vector<std::string> copied;
    builder(NativeLanguage::English)
        .addCopy({ category("c1", "Один"), category("c2", "Два"), category("c3", "Три") }, [&](const std::string& id) { copied.push_back(id); })
        .addEdit([] { })
        .show();
    driver.advance(0.5);
    // Index 1 is the copy row, so edit precedes copy in the fixed order. With several targets it
    // shows the generic localized title.
    EXPECT_EQ(rows()[1]->title, localized("word_dialog_action_copy_to_my_words"));
    tapRow("BuilderItemCopy");
    driver.advance(1);
    ASSERT_NE(sheet(), nullptr);
    // Tapping copy replaces the rows with one per category. Their ids are the category ids, and
    // their titles are the English names, since the builder uses English.
    EXPECT_EQ(rowIds(), (std::vector<std::string> { "c1", "c2", "c3" }));
    EXPECT_EQ(rows()[1]->title, "Два (en)");
    // Category rows scale their icon to fill, carry no tint, and hold the Category as payload.
    EXPECT_EQ(rows()[1]->iconContentMode, ContentMode::ScaleToFill);
    EXPECT_FALSE(rows()[1]->iconTint.has_value());
    EXPECT_NE(std::any_cast<Category>(&rows()[1]->payload), nullptr);
    EXPECT_TRUE(copied.empty());
    tapRow("c2");
    driver.advance(1);
    EXPECT_EQ(copied, std::vector<std::string> { "c2" });
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(WordActionsTest, NoCopyTargetsNoCopyRowAndNoLanguageNoNames)
{
    auto empty = builder();
    // With no targets, addCopy adds no item at all.
    empty.addCopy({}, [](const std::string&) { });
    EXPECT_TRUE(empty.items().empty());
    // With no native language, the title equals the one built for an unnamed category, so the
    // category name is not used.
    EXPECT_EQ(WordActionsDialogBuilder::copyTitle({ category("c1", "Один") }, NativeLanguage::None),
        WordActionsDialogBuilder::copyTitle({ Category() }, NativeLanguage::Russian));
    BuilderItemCopy copy("", { category("c1", "Один") }, {}, NativeLanguage::None);
    // Under NativeLanguage::None, a category row gets an empty title.
    EXPECT_EQ(dynamic_cast<const ActionSheetButtonAdapterDelegate::Item&>(*copy.categoryRows()[0]).title, "");
}

TEST_F(WordActionsTest, AHundredCopyTargetsScrollInTheSheet)
{
    std::vector<Category> targets;
    for (int i = 0; i < 100; ++i)
        targets.push_back(category("c" + std::to_string(i), "Категория " + std::to_string(i)));
    std::string copied;
    builder().addCopy(targets, [&](const std::string& id) { copied = id; }).show();
    driver.advance(0.5);
    click("BuilderItemCopy");
    // The longer wait lets the sheet finish replacing its rows with the 100 category rows.
    driver.advance(1.5);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(rows().size(), 100u);
    // The sheet is capped at the window's height, and the table's content is taller than the
    // table, so the list scrolls.
    EXPECT_LE(sheet()->sheetHeight(), window.bounds().height());
    EXPECT_GT(sheet()->tableView().contentSize().height, sheet()->tableView().bounds().height());
    // Selected with click because the last row is not on screen.
    click("c99");
    driver.advance(1);
    EXPECT_EQ(copied, "c99");
}
