/*
 * Builds the rows of an informational bottom sheet from its optional title, text and button title,
 * and hands them to the dialog delegate once, when the view loads. delegates() registers a row
 * delegate for each kind of row that sections() creates. A tap on the button closes the sheet. The
 * table style, margins and row backgrounds all follow insetGrouped.
 */
#include "ui/ModalInfoViewController.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "ui/ActionFabRows.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"

using namespace platform::kit;

std::unique_ptr<TableView> ModalInfoViewController::createTableView()
{
    // insetGrouped is read only here, so changing it after the table exists leaves the style as it
    // was.
    return std::make_unique<TableView>(insetGrouped ? TableViewStyle::InsetGrouped : TableViewStyle::Plain);
}

std::vector<DiffAdapterDelegatePtr> ModalInfoViewController::delegates()
{
    // Any tap on the accept button dismisses the sheet with animation; which item was tapped is
    // ignored.
    auto onClick = platform::guard(*this, [this](const ActionFabAdapterDelegate::Item&) { dismiss(true); });
    // Each row type made in sections() (space, plain text, HTML text, action button) needs its
    // delegate in this list.
    return { std::make_shared<TextAdapterDelegate>(), std::make_shared<TextHtmlAdapterDelegate>(),
        std::make_shared<ActionFabAdapterDelegate>(onClick), std::make_shared<SpaceAdapterDelegate>(true) };
}

std::vector<SectionItem> ModalInfoViewController::sections() const
{
    using Space = SpaceAdapterDelegate;
    std::vector<SectionItem> sections;
    // Without a title the whole title section is left out, not just its text row.
    if (titleString) {
        std::vector<ListItemPtr> rows;
        // The plain style gets a 32-point space above the title and 16-point side margins; the
        // inset-grouped style gets neither.
        if (!insetGrouped)
            rows.push_back(makeItem<Space::Item>("top_space", 32, Space::BackgroundStyle::FOREGROUND, false));
        const double margin = insetGrouped ? 0 : 16;
        rows.push_back(makeItem<TextAdapterDelegate::Item>("title", Fonts::title(), *titleString, std::nullopt, ColorScheme::textNormal(),
            insetGrouped ? TextAdapterDelegate::CellBackground::clear() : TextAdapterDelegate::CellBackground::dialogForeground(),
            TextAlignment::Left, margin, margin, false));
        sections.emplace_back(std::move(rows), "title");
    }
    std::vector<ListItemPtr> textRows;
    if (text) {
        textRows.push_back(makeItem<Space::Item>("space2", 16, Space::BackgroundStyle::FOREGROUND, false));
        const Window* window = UiUtils::keyWindow();
        // With no key window, dark is false and the light-mode foreground colour is used.
        const bool dark = window && window->effectiveUserInterfaceStyle() == UserInterfaceStyle::Dark;
        textRows.push_back(makeItem<TextHtmlAdapterDelegate::Item>("text", *text,
            dark ? ColorScheme::mainForeForeground() : ColorScheme::mainForeground(), Fonts::mediumText(), true, ColorScheme::textNormal()));
    }
    // The text section always exists and always ends with a 16-point space, even when there is no
    // text.
    textRows.push_back(makeItem<Space::Item>("space3", 16, Space::BackgroundStyle::FOREGROUND, false));
    sections.emplace_back(std::move(textRows), "text");
    if (acceptButtonTitle) {
        std::vector<ListItemPtr> rows;
        rows.push_back(makeItem<ActionFabAdapterDelegate::Item>("bottom_button", *acceptButtonTitle, ActionFab::Appearance::Accent, 0, 0,
            ColorScheme::clear()));
        // The bottom space takes the table's background in the inset-grouped style and the
        // foreground otherwise.
        rows.push_back(makeItem<Space::Item>("bottom_space", 16,
            insetGrouped ? Space::BackgroundStyle::BACKGROUND : Space::BackgroundStyle::FOREGROUND, false));
        sections.emplace_back(std::move(rows), "bottom_space");
    }
    return sections;
}

void ModalInfoViewController::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    // Sections are built only once here, so fields changed after the view loads are not shown.
    dialogDelegate().setSections(sections());
}
