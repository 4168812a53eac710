#include "core/ColorScheme.h"
#include "study/WordCardView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using platform::kit::Rgba;
using platform::kit::UserInterfaceStyle;

namespace {

double channel(float c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgba c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }

double contrast(Rgba a, Rgba b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(AnswerContrast, EveryScoredAnswerIsReadableInBothAppearances)
{
    struct Case {
        int score;
        const char* name;
    };
    for (const Case c : { Case { 2, "right" }, Case { 1, "nearly right" }, Case { 0, "wrong" } }) {
        const auto colors = WordCardView::inputResultColors(c.score);
        for (auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
            SCOPED_TRACE(std::string(c.name) + (style == UserInterfaceStyle::Dark ? " dark" : " light"));
            EXPECT_GE(contrast(colors.background.resolved(style), colors.text.resolved(style)), 4.5);
        }
    }
}
