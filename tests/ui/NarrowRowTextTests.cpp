/*
 * Each test makes a row cell from an adapter delegate and binds an item with long text. It lays
 * the cell out at a fixed narrow width and checks that no label is cut off and that neighbouring
 * views do not overlap.
 */
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextView.h"
#include "platform/kit/TimePicker.h"
#include "platform/kit/Window.h"
#include "ui/ButtonRows.h"
#include "ui/SelectableButtons.h"
#include "ui/ValueRows.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

// Rows at the narrowest width they get on the small phone (inside an inset card of a sheet), with the
// longest texts of the interface languages.
class NarrowRowTextTest : public ::testing::Test {
protected:
    // The row width every test uses, except the select row test, which uses 288.
    static constexpr double kWidth = 240;
    NarrowRowTextTest()
    {
        Application::ensure();
        window.makeKey();
    }
    // Adds a fresh cell from the delegate to the window, so it can lay out, at width kWidth.
    // static_cast assumes the delegate's makeCell yields a CellT.
    template <class CellT>
    CellT* cellOf(DiffAdapterDelegate& delegate)
    {
        auto* cell = static_cast<CellT*>(window.addSubview(delegate.makeCell()));
        cell->setFrame({ 0, 120, kWidth, 80 });
        return cell;
    }
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-small") };
    TestDriver driver { window };
};

class NoTaps : public SecondaryButtonAdapterDelegateListener {
public:
    void onSecondaryButtonTap(const std::string&) override { }
};

TEST_F(NarrowRowTextTest, ALinkButtonRowShowsItsWholeTitle)
{
    NoTaps taps;
    SecondaryButtonAdapterDelegate delegate(&taps);
    for (const char* title : { "Forgot your password?", "Passwort vergessen?", "Забыли пароль?", "Şifrenizi mi unuttunuz?" }) {
        SCOPED_TRACE(title);
        auto* cell = cellOf<SecondaryButtonAdapterDelegateCell>(delegate);
        delegate.bind(*cell, SecondaryButtonAdapterDelegate::Item("forgot_password", title), false);
        cell->layoutIfNeeded();
        // The 0.5 allows for rounding between the laid-out width and the fitting width; the button
        // must also end inside the row.
        EXPECT_GE(cell->buttonView->frame().width() + 0.5, cell->buttonView->sizeThatFits({}).width);
        EXPECT_LE(cell->buttonView->frame().maxX(), kWidth);
        // Each title gets its own cell, which is removed before the next one is made.
        cell->removeFromSuperview();
    }
}

TEST_F(NarrowRowTextTest, AnImportOptionTitleWrapsRatherThanLosingItsEnd)
{
    BigButtonAdapterDelegate delegate;
    auto* cell = cellOf<BigButtonAdapterDelegateCell>(delegate);
    delegate.bind(*cell, BigButtonAdapterDelegate::Item("lexafy_title", "Файл категории Lexafy", Image(), AttributedText("Описание")), false);
    // Height is measured at the narrow width first so a wrapped title has room. The checks then
    // put the title above the text view and the text view inside that height.
    const double height = cell->sizeThatFits({ kWidth, 0 }).height;
    cell->setFrame({ 0, 120, kWidth, height });
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->titleLabel->isTruncated());
    EXPECT_LE(cell->titleLabel->frame().maxY(), cell->textView->frame().minY());
    EXPECT_LE(cell->textView->frame().maxY(), height);
}

TEST_F(NarrowRowTextTest, ATimeRowKeepsItsTitleBesideThePicker)
{
    TimePickerAdapterDelegate delegate(nullptr, true);
    auto* cell = cellOf<TimePickerAdapterDelegateCell>(delegate);
    for (const char* title : { "До", "From", "Bitiş" }) {
        SCOPED_TRACE(title);
        delegate.bind(*cell, TimePickerAdapterDelegate::Item("time_end", title, "08:00"), false);
        // One cell is rebound with each title, so layout is marked stale to make layoutIfNeeded
        // lay out the new text.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        EXPECT_FALSE(cell->titleLabel->isTruncated());
        // The title's full fitting width, measured from its left edge, must end before the picker
        // starts.
        EXPECT_LE(cell->titleLabel->frame().minX() + cell->titleLabel->sizeThatFits({}).width, cell->timePicker->frame().minX());
    }
}

} // namespace

// A short title leaves the value more than half the row: the value takes it whole.
TEST_F(NarrowRowTextTest, ASelectRowValueTakesTheRoomTheTitleLeaves)
{
    SelectAdapterDelegate delegate;
    const struct {
        const char* title;
        const char* value;
    } cases[] = { { "Kelimeler", "Öğrenilmekte, Öğrenilmiş" }, { "Слова", "Новые, Изучаемые, Выученные" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto* cell = cellOf<SelectAdapterDelegateCell>(delegate);
        delegate.bind(*cell, SelectAdapterDelegate::Item("show_words", c.title, c.value), false);
        // Width 288 replaces kWidth here, with the height the cell asks for at that width.
        cell->setFrame({ 0, 120, 288, cell->sizeThatFits({ 288, 0 }).height });
        cell->layoutIfNeeded();
        // If the value fit within half of 288, the case would pass without testing the split, so
        // the test stops here instead.
        ASSERT_GT(cell->valueLabel->sizeThatFits({}).width, 288.0 / 2) << "the value must be wider than half the row here";
        EXPECT_FALSE(cell->valueLabel->isTruncated());
        EXPECT_FALSE(cell->titleLabel->isTruncated());
        // Title and value sit side by side, and the title ends before the value begins.
        EXPECT_LE(cell->titleLabel->frame().maxX(), cell->valueLabel->frame().minX());
        cell->removeFromSuperview();
    }
}
