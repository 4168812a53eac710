/*
 * Checks that for scores 2, 1 and 0 the answer-result text reaches a contrast of at least 4.5 on
 * its background, in both the light and dark styles.
 */
#include "Contrast.h"

#include "core/ColorScheme.h"
#include "study/WordCardView.h"

#include <gtest/gtest.h>

using platform::kit::UserInterfaceStyle;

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
            EXPECT_GE(contrastRatio(colors.background.resolved(style), colors.text.resolved(style)), 4.5);
        }
    }
}
