/*
 * Builds the page shown after the last word card: a tinted check icon, a centered multi-line title
 * and two browse buttons. Each view is created, styled, handed to the content view, and the
 * pointer that comes back is kept in the cell's fields. layoutSubviews then places all four around
 * the vertical middle of the content view.
 */
#include "study/BrowseFlashcardsFinishCell.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "study/BrowseFlashcardsButton.h"

#include <algorithm>

using namespace platform::kit;

BrowseFlashcardsFinishCell::BrowseFlashcardsFinishCell()
{
    auto icon = std::make_unique<ImageView>(Image::named("ic_check", 64));
    icon->setTintColor(ColorScheme::mainAccent());
    iconView = contentView().addSubview(std::move(icon));
    auto title = std::make_unique<Label>();
    title->setFont(Fonts::title());
    title->setTextColor(ColorScheme::textNormal());
    title->setTextAlignment(TextAlignment::Center);
    title->setNumberOfLines(0);
    titleView = contentView().addSubview(std::move(title));
    auto restart = std::make_unique<BrowseFlashcardsButton>();
    restart->restyle();
    restart->setAccessibilityIdentifier("browseRestartButton");
    restartButton = contentView().addSubview(std::move(restart));
    auto finish = std::make_unique<BrowseFlashcardsButton>();
    finish->restyle();
    finish->setAccessibilityIdentifier("browseFinishButton");
    finishButton = contentView().addSubview(std::move(finish));
}

void BrowseFlashcardsFinishCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    const Rect area = contentView().bounds();
    // The title and both buttons span the width less 16 points on each side. The width is clamped
    // at zero so a cell narrower than 32 never gets a negative width.
    const double width = std::max(0.0, area.width() - 32);
    const double middle = area.height() / 2;
    // The stack hangs off the middle: the icon sits at −150 to −86, the title at −70 to −10,
    // restart at +10 to +62 and finish at +74 to +126. For example, a 600-high cell puts the icon
    // top at 150 and the finish bottom at 426.
    iconView->setFrame({ area.width() / 2 - 32, middle - 150, 64, 64 });
    titleView->setFrame({ 16, middle - 70, width, 60 });
    restartButton->setFrame({ 16, middle + 10, width, 52 });
    finishButton->setFrame({ 16, middle + 74, width, 52 });
}
