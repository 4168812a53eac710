/*
 * Tests category icon lookups and how category rows are compared and bound. The first two tests
 * check the fixed icon name list and the id-to-icon map. They then trace a table of categories
 * through the display and export icon lookups. The row tests compare items field by field, then
 * bind items into one cell through the delegate and read back its check box, accessory, padding,
 * labels, icon, selection style and nested indicator. Within a test the same cell is bound again
 * and again, so each check also shows that a later bind overwrites what an earlier one set.
 */
#include "CategoriesFixture.h"

#include "categories/AllAssets.h"
#include "categories/CategoriesAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "core/Localization.h"
#include "persistence/Category.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <set>

using namespace platform::kit;

namespace {

// Builds a Category with only id and customIcon set, so the lookups under test see just these two
// inputs and defaults for the rest.
Category category(std::optional<std::string> id, std::optional<std::string> customIcon)
{
    Category c;
    c.id = std::move(id);
    c.customIcon = std::move(customIcon);
    return c;
}

} // namespace

TEST(CategoryIcons, ListAndMapHoldTheirNames)
{
    const auto& names = AllAssets::categoryIconNames();
    EXPECT_EQ(names.size(), 122u);
    // Copying the names into a set and finding the same count of 122 shows that no name repeats.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 122u);
    EXPECT_EQ(names.front(), "cat_ic_custom");
    EXPECT_EQ(names.back(), "cat_ic_csv");
    for (const auto& name : names)
        EXPECT_TRUE(name.starts_with("cat_ic_")) << name;
    // The id map holds 78 entries against 122 names, and both family ids resolve to cat_ic_family,
    // so the map is not one-to-one.
    EXPECT_EQ(CategoriesAssets::icons().size(), 78u);
    EXPECT_EQ(CategoriesAssets::iconName("family_basic"), "cat_ic_family");
    EXPECT_EQ(CategoriesAssets::iconName("family_advanced"), "cat_ic_family");
    EXPECT_EQ(CategoriesAssets::iconName("no_such_id"), std::nullopt);
}

TEST(CategoryIcons, DisplayAndExportLookups)
{
    struct Case {
        const char* name;
        Category category;
        std::string display;
        std::string exported;
    };
    // Traced rules: a short custom icon gets the prefix for display ("csv" gives "cat_ic_csv"),
    // and export drops it ("cat_ic_anki" gives "anki"). An unlisted custom icon such as "rocket"
    // has no display name of its own. Display then falls back to the id map, giving cat_ic_top100
    // for top100 and "" for a1b2, while export still keeps "rocket". An empty custom icon yields
    // "" for both.
    const Case cases[] = {
        { "short custom icon is completed", category("a1b2", "csv"), "cat_ic_csv", "csv" },
        { "full custom icon is kept", category("a1b2", "cat_ic_anki"), "cat_ic_anki", "anki" },
        { "full custom icon, export drops the prefix", category("a1b2", "cat_ic_music"), "cat_ic_music", "music" },
        { "short name of a listed icon", category("a1b2", "music"), "cat_ic_music", "music" },
        { "shipped category without custom icon", category("top100", std::nullopt), "cat_ic_top100", "top100" },
        { "unlisted custom icon falls back to the id map", category("top100", "rocket"), "cat_ic_top100", "rocket" },
        { "unlisted custom icon of a custom category", category("a1b2", "rocket"), "", "rocket" },
        { "shipped icon outside the list", category("numbers_ordinals", std::nullopt), "cat_ic_numbers_ordinals", "numbers_ordinals" },
        { "neither icon nor known id", category("a1b2", std::nullopt), "", "" },
        { "no id at all", category(std::nullopt, std::nullopt), "", "" },
        { "empty custom icon", category("a1b2", ""), "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllAssets::categoryIconName(c.category), c.display) << c.name;
        EXPECT_EQ(AllAssets::categoryExportIconName(c.category), c.exported) << c.name;
    }
}

namespace {

// Wraps the fields in an Item under the default id "category1", so only the cases that test the id
// need to name one.
CategoryAdapterDelegate::Item item(CategoryAdapterDelegate::Item::Fields fields, std::string id = "category1")
{
    return CategoryAdapterDelegate::Item(std::move(id), std::move(fields));
}

} // namespace

TEST(CategoryRow, ContentComparisonIgnoresOnlyThePayload)
{
    using F = CategoryAdapterDelegate::Item::Fields;
    using S = CategoryAdapterDelegate::SelectionType;
    // Every field holds a non-default value, so each case below differs from this reference in
    // exactly one field.
    const F base { .title = "Animals", .wordsCount = 3, .iconName = "cat_ic_animals", .selectionType = S::MULTI, .selected = true,
        .rightText = "50%", .clickable = true, .nested = false, .payload = std::string("a") };
    const auto reference = item(base);
    struct Case {
        const char* name;
        F fields;
        std::string id;
        bool same;
    };
    // Copies base and applies one mutation, which keeps every case a single-field change.
    auto with = [&](auto change) {
        F f = base;
        change(f);
        return f;
    };
    // Only a differing payload still counts as the same content. A different id, any display
    // field, or resetting an optional such as title or icon to empty makes it differ, and so does
    // "" against "50%".
    const Case cases[] = {
        { "payload differs", with([](F& f) { f.payload = 42; }), "category1", true },
        { "id", base, "category2", false },
        { "title", with([](F& f) { f.title = "Birds"; }), "category1", false },
        { "no title", with([](F& f) { f.title.reset(); }), "category1", false },
        { "words count", with([](F& f) { f.wordsCount = 4; }), "category1", false },
        { "icon", with([](F& f) { f.iconName.reset(); }), "category1", false },
        { "selection type", with([](F& f) { f.selectionType = S::SINGLE; }), "category1", false },
        { "selected", with([](F& f) { f.selected = false; }), "category1", false },
        { "right text", with([](F& f) { f.rightText = ""; }), "category1", false },
        { "clickable", with([](F& f) { f.clickable = false; }), "category1", false },
        { "nested", with([](F& f) { f.nested = true; }), "category1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(reference.isContentTheSame(item(c.fields, c.id)), c.same) << c.name;
    // A plain ListItem with the same id is not the same content, so the comparison depends on more
    // than the id.
    EXPECT_FALSE(reference.isContentTheSame(ListItem("category1")));
}

class CategoryRowBinding : public CategoriesTest {
protected:
    CategoryAdapterDelegateCell cell;
    CategoryAdapterDelegate delegate;
};

TEST_F(CategoryRowBinding, SelectionTypesSetBoxAccessoryAndSpace)
{
    using S = CategoryAdapterDelegate::SelectionType;
    struct Case {
        const char* name;
        S type;
        bool selected;
        bool boxShown;
        CellAccessory accessory;
        double padding;
    };
    // NONE and ARROW pad the right text by 16, while MULTI and SINGLE reserve 52 whether or not
    // the box shows. An unchosen single row therefore keeps its right text in the same place as a
    // chosen one.
    const Case cases[] = {
        { "none", S::NONE, true, false, CellAccessory::None, 16 },
        { "multi, ticked", S::MULTI, true, true, CellAccessory::None, 52 },
        { "multi, unticked", S::MULTI, false, true, CellAccessory::None, 52 },
        { "single, chosen", S::SINGLE, true, true, CellAccessory::None, 52 },
        { "single, not chosen keeps the space", S::SINGLE, false, false, CellAccessory::None, 52 },
        { "arrow", S::ARROW, false, false, CellAccessory::DisclosureIndicator, 16 },
    };
    // All cases bind into one cell, so the arrow case after the single ones also checks that the
    // accessory and box are reset on each bind.
    for (const auto& c : cases) {
        delegate.bindItem(cell, item({ .title = "Animals", .selectionType = c.type, .selected = c.selected }), false);
        EXPECT_EQ(!cell.checkBox->isHidden(), c.boxShown) << c.name;
        EXPECT_EQ(cell.accessory(), c.accessory) << c.name;
        EXPECT_EQ(cell.rightTextToEdgePadding, c.padding) << c.name;
        // The state of a hidden box is left unchecked.
        if (c.boxShown) {
            EXPECT_EQ(cell.checkBox->state(), c.selected ? CheckState::On : CheckState::Off) << c.name;
        }
    }
}

TEST_F(CategoryRowBinding, CountIconTitleAndFlags)
{
    // Zero words hides the count and a missing icon name hides the icon view. A non-clickable row
    // gets no selection style, and nested shows the indicator.
    delegate.bindItem(cell, item({ .title = "Animals", .wordsCount = 0, .iconName = std::nullopt, .rightText = "40%", .clickable = false, .nested = true }), false);
    EXPECT_TRUE(cell.wordsCountView->isHidden());
    EXPECT_TRUE(cell.iconView->isHidden());
    EXPECT_EQ(cell.titleView->text(), "Animals");
    EXPECT_EQ(cell.rightText->text(), "40%");
    EXPECT_EQ(cell.selectionStyle, CellSelectionStyle::None);
    EXPECT_FALSE(cell.nestedIndicator->isHidden());

    // Binding into the same cell flips each view set above, and a missing title clears the label
    // instead of leaving "Animals". With clickable and nested left at their defaults, the row gets
    // Default style and a hidden indicator.
    delegate.bindItem(cell, item({ .title = std::nullopt, .wordsCount = 5, .iconName = "cat_ic_animals" }), false);
    EXPECT_FALSE(cell.wordsCountView->isHidden());
    EXPECT_EQ(cell.wordsCountView->text(), localizedFormat("n_words", 5));
    EXPECT_FALSE(cell.iconView->isHidden());
    EXPECT_FALSE(cell.iconView->image().isNull());
    EXPECT_EQ(cell.titleView->text(), "");
    EXPECT_EQ(cell.selectionStyle, CellSelectionStyle::Default);
    EXPECT_TRUE(cell.nestedIndicator->isHidden());

    // An empty or unknown name keeps an empty icon area.
    for (const char* name : { "", "cat_ic_no_such_icon" }) {
        // Unlike the missing name above, which hides the view, a present name that is empty or
        // unknown leaves the view shown with a null image.
        delegate.bindItem(cell, item({ .iconName = name }), false);
        EXPECT_FALSE(cell.iconView->isHidden()) << name;
        EXPECT_TRUE(cell.iconView->image().isNull()) << name;
    }
}

TEST_F(CategoryRowBinding, OnlyARebindInPlaceAnimatesTheBox)
{
    using S = CategoryAdapterDelegate::SelectionType;
    // The first two binds pass false, so even a real change from unticked to ticked adds no
    // "check" animation. Only the third bind, passing true, adds one.
    delegate.bindItem(cell, item({ .selectionType = S::MULTI, .selected = false }), false);
    delegate.bindItem(cell, item({ .selectionType = S::MULTI, .selected = true }), false);
    EXPECT_FALSE(cell.checkBox->hasAnimation("check"));
    delegate.bindItem(cell, item({ .selectionType = S::MULTI, .selected = false }), true);
    EXPECT_TRUE(cell.checkBox->hasAnimation("check"));
}

TEST_F(CategoryRowBinding, LongAndUnusualNamesStayOnOneLine)
{
    // The names cover a 3000-character run, quotes with a percent sign and emoji, right-to-left
    // text, and whitespace only.
    const std::string names[] = { std::string(3000, 'x'), "\"quoted\" 100% 🐶", "קטגוריה", "   " };
    cell.setFrame({ 0, 0, 320, 64 });
    for (const auto& name : names) {
        delegate.bindItem(cell, item({ .title = name, .wordsCount = 2 }), false);
        // Layout must run after the bind so the title frame reflects the new text before its right
        // edge is checked against the 320 width.
        cell.layoutIfNeeded();
        EXPECT_EQ(cell.titleView->text(), name);
        EXPECT_EQ(cell.titleView->numberOfLines(), 1);
        EXPECT_LE(cell.titleView->frame().maxX(), 320);
    }
}
