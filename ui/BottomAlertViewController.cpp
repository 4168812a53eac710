/*
 * Builds the sheet alert's single section from its public fields once the view loads, and routes
 * button taps by row id. Taps reach onButtonClick, which runs the matching callback or dismisses
 * the alert. Both the sheet's dismissal hook and viewDidDisappear call notifyDismissed, whose flag
 * lets onDismissed fire once.
 */
#include "ui/BottomAlertViewController.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TableView.h"
#include "ui/ActionFabRows.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"

using namespace platform::kit;

BottomAlertViewController::BottomAlertViewController() = default;

BottomAlertViewController::~BottomAlertViewController() = default;

std::vector<DiffAdapterDelegatePtr> BottomAlertViewController::delegates()
{
    auto onClick = platform::guard(*this, [this](const ActionFabAdapterDelegate::Item& item) {
        onButtonClick(item.id);
    });
    return { std::make_shared<ImageAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(),
        std::make_shared<ActionFabAdapterDelegate>(onClick), std::make_shared<TitleAdapterDelegate>(),
        std::make_shared<SpaceAdapterDelegate>(true) };
}

std::unique_ptr<TableView> BottomAlertViewController::createTableView()
{
    auto table = std::make_unique<TableView>(TableViewStyle::Plain);
    table->separatorStyle = SeparatorStyle::None;
    // Its rows are read, not chosen: only the buttons take a press (and Tab).
    table->allowsSelection = false;
    return table;
}

std::vector<SectionItem> BottomAlertViewController::sections() const
{
    using Space = SpaceAdapterDelegate;
    auto space = [](std::string id, double height) {
        return makeItem<Space::Item>(std::move(id), height, Space::BackgroundStyle::BACKGROUND, false);
    };
    std::vector<ListItemPtr> rows;
    // Without an icon the image row still appears, holding an empty Image.
    rows.push_back(makeItem<ImageAdapterDelegate::Item>("image", icon.value_or(Image()), std::nullopt, 100, 75, 15,
        ContentMode::ScaleAspectFit, ColorScheme::clear()));
    rows.push_back(space("space1", 8));
    rows.push_back(makeItem<TextAdapterDelegate::Item>("title", Fonts::title(), titleString.value_or(""), std::nullopt,
        ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(), TextAlignment::Center, 16, 16, false));
    // Row ids are unique across the list, so the two spacers around the title differ.
    rows.push_back(space("space1_text", 8));
    rows.push_back(makeItem<TextAdapterDelegate::Item>("text", Fonts::mediumText(), std::nullopt, text, std::nullopt,
        TextAdapterDelegate::CellBackground::clear(), TextAlignment::Center, 16, 16, false));
    rows.push_back(space("space2", 32));
    rows.push_back(makeItem<ActionFabAdapterDelegate::Item>("primary_button", primaryButtonTitle, ActionFab::Appearance::Accent, 0, 0,
        ColorScheme::clear()));
    // The secondary button and its spacer appear only when a secondary title is set; otherwise the
    // primary button is followed directly by the final 16-point spacer.
    if (secondaryButtonTitle) {
        rows.push_back(space("space_secondary", 8));
        rows.push_back(makeItem<ActionFabAdapterDelegate::Item>("secondary_button", *secondaryButtonTitle,
            ActionFab::Appearance::ClearAccent, 0, 0, ColorScheme::clear()));
    }
    rows.push_back(space("space3", 16));
    return { SectionItem(std::move(rows), "section") };
}

void BottomAlertViewController::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    // Sections are set right after the base load has set up the list, since setSections before
    // setup is a programming error.
    dialogDelegate().setSections(sections());
}

void BottomAlertViewController::onButtonClick(const std::string& itemId)
{
    std::function<void(BottomAlertViewController&)>* action = nullptr;
    // Ids other than the two button rows are ignored.
    if (itemId == "primary_button")
        action = &onPrimaryButtonClicked;
    else if (itemId == "secondary_button")
        action = &onSecondaryButtonClicked;
    else
        return;
    // A set action takes over entirely and must close the alert itself; an unset one just
    // dismisses the alert, animated.
    if (*action)
        (*action)(*this);
    else
        dismiss(true);
}

void BottomAlertViewController::notifyDismissed()
{
    // The first caller wins, and a later call from the other path does nothing.
    if (m_dismissNotified)
        return;
    m_dismissNotified = true;
    if (onDismissed)
        onDismissed();
}

void BottomAlertViewController::sheetDidDismiss()
{
    notifyDismissed();
}

void BottomAlertViewController::viewDidDisappear(bool animated)
{
    BaseBottomDialog::viewDidDisappear(animated);
    // Covers dismissals that do not go through the sheet presentation.
    if (isBeingDismissed())
        notifyDismissed();
}
