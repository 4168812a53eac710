/*
 * Keeps the browse buttons in the accent-on-foreground colours of the colour scheme: set once by
 * restyle and again whenever the interface appearance changes.
 */
#include "study/BrowseFlashcardsButton.h"

#include "core/ColorScheme.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

void BrowseFlashcardsButton::restyle()
{
    setAppearance(Appearance::ForegroundSecondary, false);
    applyColors();
}

void BrowseFlashcardsButton::userInterfaceStyleDidChange()
{
    ActionFab::userInterfaceStyleDidChange();
    applyColors();
}

void BrowseFlashcardsButton::applyColors()
{
    normalBackgroundColor = ColorScheme::mainForeground();
    pressedBackgroundColor = ColorScheme::mainForegroundPressed();
    normalTintColor = ColorScheme::mainAccent();
    pressedTintColor = ColorScheme::mainAccentPressed();
    // A pressed or disabled button keeps its current background; title and icon are tinted at
    // once.
    if (enabled() && !pressed())
        setBackgroundColor(*normalBackgroundColor);
    titleView()->setTextColor(*normalTintColor);
    iconView()->setTintColor(*normalTintColor);
}
