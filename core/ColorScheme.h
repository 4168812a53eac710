#pragma once

#include "platform/kit/Color.h"

#include <string_view>
#include <vector>

// Every named theme colour, in one list so the table, the accessors and the test cannot drift.
#define LEXAFY_THEME_COLORS(X)                                                                        \
    X(mainBackground) X(mainBackgroundDark) X(mainForeground) X(mainForeForeground)                  \
    X(mainForegroundPressed) X(mainForeForegroundPressed) X(mainForegroundInner)                     \
    X(mainForegroundInnerPressed) X(dialogDim) X(progressTranslucentBackground)                      \
    X(segmentedControlBackground) X(segmentedControlSelected) X(segmentedControlSelectedText)          \
    X(mainAccent) X(mainAccentDisabled) X(mainAccentPressed) X(mainAccentPressedLight)               \
    X(mainAccentSelection) X(mainAccentNotSelected)                                                   \
    X(mainWhite) X(mainBlack) X(mainBlackPressed) X(mainGreen) X(mainRed) X(mainRedBright)           \
    X(mainBlue) X(mainPink) X(mainYellow) X(highlightInputYellow)                                     \
    X(divider) X(dividerForeForeground)                                                               \
    X(textNormal) X(textLight) X(textLighter) X(pdfTextPrimary) X(pdfTextSecondary)                  \
    X(chartCategoryWordNew) X(chartCategoryWordNewInProgress) X(chartCategoryWordLearned)            \
    X(chartCategoryWordCompletelyLearned) X(chartCategoryWordAlreadyKnown) X(chartLabel) X(chartGrid)

// The application's named colours. Screens never write colour values: they ask for a theme colour
// by name. Each colour carries its light and dark value (from "colors/colors.json" in the bundle),
// so a view keeps showing the right one when the window's style changes.
//
// Each accessor looks its colour up once, on first use, from any thread (a once-only initialisation
// per colour), and returns the same object for the rest of the process. A name the table lacks is a
// packaging fault: the first read stops the program.
class ColorScheme {
public:
    using Color = platform::kit::Color;

#define LEXAFY_DECLARE_THEME_COLOR(name) static const Color& name();
    LEXAFY_THEME_COLORS(LEXAFY_DECLARE_THEME_COLOR)
#undef LEXAFY_DECLARE_THEME_COLOR

    // The fully transparent colour.
    static const Color& clear();
    // Hint, secondary and placeholder texts: the very object of textLight().
    static const Color& textHint();
    // Pressed buttons on the learning card: the very object of mainForegroundPressed().
    static const Color& mainHighlight();

    // Every name the accessors above look up.
    static const std::vector<std::string_view>& names();
    // The colour of a name from the table; stops the program when the table lacks it.
    static Color lookup(std::string_view name);
};
