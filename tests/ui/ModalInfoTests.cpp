/*
 * Checks which sections and rows ModalInfoViewController::sections builds from the title, body
 * text and accept button that are set. It also checks how the inset grouped flag changes the
 * title's margin and background and the bottom spacer's background.
 */
#include "ui/LayoutRows.h"
#include "ui/ModalInfoViewController.h"
#include "ui/TextRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Flattens the sections into one list of ids, each section id in brackets before its items, so a
// whole layout compares in one check.
std::vector<std::string> layout(const std::vector<SectionItem>& sections)
{
    std::vector<std::string> ids;
    for (const auto& section : sections) {
        ids.push_back("[" + section.id + "]");
        for (const auto& item : section.items)
            ids.push_back(item->id);
    }
    return ids;
}

} // namespace

TEST(ModalInfoTest, SectionsFollowTheFieldsThatAreSet)
{
    struct Case {
        const char* name;
        bool hasTitle;
        bool hasText;
        bool hasButton;
        bool insetGrouped;
        std::vector<std::string> expected;
    };
    // The text section and its space3 always appear, even with nothing set. space2 comes only with
    // text, top_space only with a title outside inset grouped, and the bottom section only with a
    // button.
    const Case cases[] {
        { "only text", false, true, false, true, { "[text]", "space2", "text", "space3" } },
        { "nothing", false, false, false, true, { "[text]", "space3" } },
        { "release notes", true, true, true, false,
            { "[title]", "top_space", "title", "[text]", "space2", "text", "space3", "[bottom_space]", "bottom_button", "bottom_space" } },
        { "inset grouped with title", true, false, true, true, { "[title]", "title", "[text]", "space3", "[bottom_space]", "bottom_button", "bottom_space" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModalInfoViewController sheet;
        if (c.hasTitle)
            sheet.titleString = "Title";
        if (c.hasText)
            sheet.text = platform::kit::AttributedText("Body");
        if (c.hasButton)
            sheet.acceptButtonTitle = "Got it";
        sheet.insetGrouped = c.insetGrouped;
        const auto sections = sheet.sections();
        EXPECT_EQ(layout(sections), c.expected);
        if (c.hasTitle) {
            // The title row is the last item of the first section. Inset grouped puts it at margin
            // 0 on a clear background; otherwise it sits at 16 on the dialog foreground.
            auto* title = dynamic_cast<const TextAdapterDelegate::Item*>(sections[0].items.back().get());
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->marginLeft, c.insetGrouped ? 0 : 16);
            EXPECT_EQ(title->background.kind,
                c.insetGrouped ? TextAdapterDelegate::CellBackground::Kind::Clear : TextAdapterDelegate::CellBackground::Kind::DialogForeground);
        }
        if (c.hasButton) {
            auto* spacer = dynamic_cast<const SpaceAdapterDelegate::Item*>(sections.back().items.back().get());
            ASSERT_NE(spacer, nullptr);
            EXPECT_EQ(spacer->backgroundStyle,
                c.insetGrouped ? SpaceAdapterDelegate::BackgroundStyle::BACKGROUND : SpaceAdapterDelegate::BackgroundStyle::FOREGROUND);
        }
    }
}
