/*
 * Draws the browse screen's navigation title: a centered label above a sectioned progress bar,
 * both inside one root view. update sets both from the page index and counts the finish page as
 * one more section. layoutSubviews stacks the label over the bar.
 */
#include "study/BrowseFlashcardsHeaderView.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/Label.h"
#include "ui/ProgressViews.h"

#include <algorithm>

using namespace platform::kit;

BrowseFlashcardsHeaderView::BrowseFlashcardsHeaderView(const Rect& frame)
{
    setFrame(frame);
    rootView = addSubview(std::make_unique<View>());
    auto title = std::make_unique<Label>();
    title->setFont(Fonts::mediumSmallText());
    title->setText("");
    title->setTextAlignment(TextAlignment::Center);
    title->setTextColor(ColorScheme::textNormal());
    title->setAccessibilityIdentifier("browseHeaderTitle");
    titleView = rootView->addSubview(std::move(title));
    auto progress = std::make_unique<AnimatedProgressView>();
    progress->sectionColor = ColorScheme::divider();
    progress->highlightedSectionColor = ColorScheme::mainAccent();
    progress->setNeedsDisplay();
    progressView = rootView->addSubview(std::move(progress));
}

void BrowseFlashcardsHeaderView::update(int position, int wordCount)
{
    // There is one section per word page plus one for the finish page. The value is clamped so a
    // position past the finish page never overfills the bar. With 10 words maxValue is 11,
    // position 3 shows 4 and position 10 (the finish page) shows 11.
    progressView->maxValue = wordCount + 1;
    progressView->value = std::min(wordCount + 1, position + 1);
    progressView->setNeedsDisplay();
    if (position >= wordCount) {
        titleView->setText(localized("browse_flashcards_finish_title"));
    } else {
        // The page number (position + 1) goes into the format before the word count.
        auto format = localized("word_n_of_m");
        titleView->setText(formatWithInteger(formatWithInteger(format, position + 1), wordCount));
    }
}

void BrowseFlashcardsHeaderView::layoutSubviews()
{
    rootView->setFrame(bounds());
    const double width = bounds().width();
    titleView->setFrame({ 0, 2, width, 20 });
    // The bar is inset 8 points on each side, and its width is clamped at zero for views narrower
    // than 16.
    progressView->setFrame({ 8, 28, std::max(0.0, width - 16), AnimatedProgressView::sectionHeight });
}
