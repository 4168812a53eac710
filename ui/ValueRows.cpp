/*
 * Builds three value rows: a number stepper, a slider that snaps to named stops, and a time
 * picker. Each delegate's bindItem stores its listener and a shared copy of the item in the cell.
 * The cell's control handlers read that copy and report the user's action to the listener, and the
 * owner is expected to store the new value and bind a fresh item. stopIndexFor and
 * sliderPositionFor convert between a stop index and a slider position in 0…1, and formatTime and
 * parseTime convert between the "HH:mm" text and the picker's hour and minute.
 */
#include "ui/ValueRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TimePicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace platform::kit;

namespace {

void applySheetBackground(CustomizedTableViewCell& cell)
{
    // Used by the stepper and time-picker binds whatever mode the delegate is in, so those rows
    // always take the dialog foreground.
    cell.setBackgroundColor(dialogForegroundColor());
}

} // namespace

// Stepper -------------------------------------------------------------------------------------------------

NumberStepperAdapterDelegateCell::NumberStepperAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    setBackgroundColor(ColorScheme::mainForeground());
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setNumberOfLines(0);
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    valueLabel = contentView().addSubview(std::make_unique<Label>());
    valueLabel->setFont(Fonts::mediumText());
    valueLabel->setTextColor(ColorScheme::textNormal());
    valueLabel->setTextAlignment(TextAlignment::Center);
    btnMinus = contentView().addSubview(std::make_unique<Button>());
    btnMinus->setImage(Image::named("ic_minus_rounded", 28));
    btnMinus->setTintColor(ColorScheme::mainAccent());
    btnMinus->setAccessibilityIdentifier("stepper_minus");
    btnPlus = contentView().addSubview(std::make_unique<Button>());
    btnPlus->setImage(Image::named("ic_add", 28));
    btnPlus->setTintColor(ColorScheme::mainAccent());
    btnPlus->setAccessibilityIdentifier("stepper_plus");
    // The cell owns its buttons, so their handlers may hold the cell.
    btnMinus->onTap([this] { btnMinusClicked(); });
    // The cell owns its buttons, so a handler holding the raw cell pointer cannot outlive it.
    btnPlus->onTap([this] { btnPlusClicked(); });
}

void NumberStepperAdapterDelegateCell::btnMinusClicked()
{
    if (listener && item) {
        // The shared pointer is copied so the item stays alive even if the listener rebinds this
        // cell during the call.
        auto bound = item;
        listener->onMinusClicked(*bound);
    }
}

void NumberStepperAdapterDelegateCell::btnPlusClicked()
{
    if (listener && item) {
        // The copy keeps the item alive if the listener rebinds the cell and replaces item.
        auto bound = item;
        listener->onPlusClicked(*bound);
    }
}

void NumberStepperAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    constexpr double button = 44;
    // Example, with a 375 pt content view and a value label no wider than 40 pt: the value gets 48
    // pt, plus sits at 323, the value at 275, minus at 231, and the title gets 231 − 24 = 207 pt.
    double valueWidth = std::max(48.0, valueLabel->sizeThatFits({}).width + 8);
    double plusX = b.width() - 8 - button;
    double valueX = plusX - valueWidth;
    double minusX = valueX - button;
    btnPlus->setFrame({ plusX, b.midY() - button / 2, button, button });
    valueLabel->setFrame({ valueX, 0, valueWidth, b.height() });
    btnMinus->setFrame({ minusX, b.midY() - button / 2, button, button });
    titleLabel->setFrame({ 16, 0, std::max(0.0, minusX - 24), b.height() });
}

Size NumberStepperAdapterDelegateCell::sizeThatFits(Size size) const
{
    // 375 − 16 − 8 − 88 − 48 − 8 = 207, the same title width layoutSubviews gives when the value
    // fits in 48 pt. Rows are at least 60 pt tall.
    double width = std::max(1.0, size.width - 16 - 8 - 2 * 44 - 48 - 8);
    return { size.width, std::max(60.0, titleLabel->sizeThatFits({ width, 0 }).height + 24) };
}

NumberStepperAdapterDelegate::Item::Item(std::string id, std::string title, int64_t value, int64_t minValue, int64_t maxValue)
    : ListItem(std::move(id))
    , title(std::move(title))
    , value(value)
    , minValue(minValue)
    , maxValue(maxValue)
{
}

bool NumberStepperAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // maxValue is not among the compared fields.
    return o && id == o->id && title == o->title && value == o->value && minValue == o->minValue;
}

void NumberStepperAdapterDelegate::bindItem(NumberStepperAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    cell.valueLabel->setText(std::to_string(item.value));
    // Minus is enabled only while the value is above minValue, so it is disabled at the minimum.
    cell.btnMinus->setEnabled(item.minValue < item.value);
    cell.btnPlus->setEnabled(item.value < kMaxValue);
    // Listener and item are set on every bind, so a reused cell reports the item it now shows.
    cell.listener = listener;
    cell.item = std::make_shared<const Item>(item);
    applySheetBackground(cell);
    cell.setNeedsLayout();
}

// Slider --------------------------------------------------------------------------------------------------

std::optional<size_t> SliderAdapterDelegate::stopIndexFor(float v, size_t count)
{
    // No stops means no index, and the caller then leaves the label unchanged.
    if (count == 0)
        return std::nullopt;
    // One stop: the whole track stands for it (no step to divide by).
    if (count == 1)
        return 0;
    // Written as !(v > 0) so that negative values and NaN both give stop 0.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return count - 1;
    // Example with 5 stops: step is 0.25. For v = 0.6, r = 0.1 is under half a step, so it snaps
    // to 0.5 and index 2. For v = 0.2, r = 0.2 rounds up to 0.25 and index 1.
    float step = 1.0f / float(count - 1);
    float r = std::fmod(v, step);
    float snapped = r < step / 2 ? v - r : v + (step - r);
    // The small tolerance keeps a snapped value of 0.999… steps from truncating one stop short.
    auto index = size_t(snapped / step + 1e-4f);
    // Clamped so rounding can never give an index past the last stop.
    return std::min(index, count - 1);
}

float SliderAdapterDelegate::sliderPositionFor(int index, size_t count)
{
    if (count <= 1)
        return 0;
    // Example: index 2 of 5 stops gives 2 / 4 = 0.5, which stopIndexFor turns back into 2.
    return float(index) / float(count - 1);
}

SliderAdapterDelegateCell::SliderAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setFont(Fonts::mediumText());
    titleView->setTextColor(ColorScheme::textNormal());
    valueView = contentView().addSubview(std::make_unique<Label>());
    valueView->setFont(Fonts::mediumText());
    valueView->setTextColor(ColorScheme::mainAccent());
    valueView->setTextAlignment(TextAlignment::Right);
    sliderView = contentView().addSubview(std::make_unique<Slider>());
    sliderView->minimumTrackTintColor = ColorScheme::mainAccent();
    sliderView->setTintColor(ColorScheme::mainAccent());
    sliderView->isContinuous = true;
    // The cell owns the slider, so its handlers may hold the cell.
    sliderView->addHandler(ControlEvent::ValueChanged, [this](Control&) { onSliderValChanged(false); });
    // ValueChanged only updates the label while the slider is dragged; releasing inside or outside
    // the slider reports the final stop.
    sliderView->addHandler(ControlEvent::TouchUpInside, [this](Control&) { onSliderValChanged(true); });
    sliderView->addHandler(ControlEvent::TouchUpOutside, [this](Control&) { onSliderValChanged(true); });
}

void SliderAdapterDelegateCell::onSliderValChanged(bool ended)
{
    if (!item)
        return;
    // The slider is continuous, so this runs on each move and snaps each position to the nearest
    // stop.
    std::optional<size_t> index = SliderAdapterDelegate::stopIndexFor(float(sliderView->value()), item->values.size());
    if (!index)
        return;
    const SliderAdapterDelegate::Value& chosen = item->values[*index];
    valueView->setText(chosen.name);
    if (!ended)
        return;
    // A release on the stop the item was bound with reports nothing. The index is checked first so
    // a bad index is never used.
    if (item->initialValueIndex >= 0 && size_t(item->initialValueIndex) < item->values.size()
        && chosen == item->values[size_t(item->initialValueIndex)])
        return;
    if (listener) {
        // The copy keeps the item alive if the listener rebinds this cell during the call.
        auto bound = item;
        listener->onSliderValueChanged(*bound, chosen);
    }
}

void SliderAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // The title line is at least 24 pt tall. The value label is right-aligned 16 pt from the edge,
    // and the title gets what remains less 40 pt.
    double lineHeight = std::max(titleView->sizeThatFits({}).height, 24.0);
    Size value = valueView->sizeThatFits({});
    valueView->setFrame({ b.width() - 16 - value.width, 12, value.width, lineHeight });
    titleView->setFrame({ 16, 12, std::max(0.0, b.width() - 40 - value.width), lineHeight });
    // The custom spacing of 4 pt after the title.
    sliderView->setFrame({ 16, 12 + lineHeight + 4, b.width() - 32, 31 });
}

Size SliderAdapterDelegateCell::sizeThatFits(Size size) const
{
    double lineHeight = std::max(titleView->sizeThatFits({}).height, 24.0);
    // With a 24 pt line the row is 12 + 24 + 35 + 12 = 83 pt, or 48 pt when the slider is hidden.
    return { size.width, 12 + lineHeight + (sliderView->isHidden() ? 0 : 4 + 31) + 12 };
}

SliderAdapterDelegate::Item::Item(std::string id, std::string title, int initialValueIndex, std::vector<Value> values,
    bool selectable, bool sliderVisible)
    : ListItem(std::move(id))
    , title(std::move(title))
    , initialValueIndex(initialValueIndex)
    , values(std::move(values))
    , selectable(selectable)
    , sliderVisible(sliderVisible)
{
}

bool SliderAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && values == o->values && initialValueIndex == o->initialValueIndex
        && selectable == o->selectable && sliderVisible == o->sliderVisible;
}

void SliderAdapterDelegate::bindItem(SliderAdapterDelegateCell& cell, const Item& item, bool isUpdate)
{
    // Reported as a programming error, since the index is then used directly as a stop.
    if (item.initialValueIndex < 0 || size_t(item.initialValueIndex) >= item.values.size())
        diffAdapterProgrammingError("SliderAdapterDelegate: the current stop is outside the stops");
    cell.titleView->setText(item.title);
    // The track always spans 0…1, and stops are placed evenly along it by sliderPositionFor.
    cell.sliderView->minimumValue = 0;
    cell.sliderView->maximumValue = 1;
    // An arrow key moves the slider on to the next stop.
    cell.sliderView->keyboardStep = item.values.size() > 1 ? 1.0 / double(item.values.size() - 1) : 0;
    const Value& current = item.values[size_t(item.initialValueIndex)];
    // The position is set only on a first bind. An update leaves the thumb where the user released
    // it, which is on or near the stop just reported.
    if (!isUpdate)
        cell.sliderView->setValue(sliderPositionFor(item.initialValueIndex, item.values.size()));
    cell.valueView->setText(current.name);
    bool visible = item.sliderVisible;
    // Hidden and alpha change together so that the animated update fades the slider, and the
    // hidden slider is then also dropped from sizeThatFits.
    auto apply = [&cell, visible] {
        cell.sliderView->setHidden(!visible);
        cell.sliderView->setAlpha(visible ? 1 : 0);
    };
    if (isUpdate)
        animate(0.3, apply);
    else
        apply();
    // A tappable row only gets the default selection look when the item says it is selectable.
    cell.selectionStyle = item.selectable ? CellSelectionStyle::Default : CellSelectionStyle::None;
    cell.listener = listener;
    cell.item = std::make_shared<const Item>(item);
    cell.setNeedsLayout();
}

// Time picker ---------------------------------------------------------------------------------------------

TimePickerAdapterDelegateCell::TimePickerAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    setBackgroundColor(ColorScheme::mainForeground());
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    timePicker = contentView().addSubview(std::make_unique<TimePicker>());
    // The cell owns the picker, so its handler may hold the cell.
    timePicker->addHandler(ControlEvent::ValueChanged, [this](Control&) { onTimeChanged(); });
}

void TimePickerAdapterDelegateCell::onTimeChanged()
{
    if (!listener || !item)
        return;
    // The time is formatted as "HH:mm", for example 7 and 5 → "07:05", the same form formatTime
    // gives and item->time is compared against.
    std::string time = TimePickerAdapterDelegate::formatTime(timePicker->hour(), timePicker->minute());
    // A wheel settling on the bound time (after a bind) is no change of the user's.
    if (time == item->time)
        return;
    // The copy keeps the item alive if the listener rebinds this cell during the call.
    auto bound = item;
    listener->onTimeChanged(*bound, time);
}

void TimePickerAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    Size picker = timePicker->sizeThatFits({});
    // The title keeps its words; the picker gives up width for it on a narrow screen.
    const double title = std::ceil(titleLabel->sizeThatFits({}).width);
    // The picker shrinks when the title needs room. In a 320 pt row with a 100 pt title, the
    // picker may be at most 320 − 16 − 100 − 12 − 16 = 176 pt wide, and never less than 0.
    picker.width = std::max(0.0, std::min(picker.width, b.width() - 16 - title - 12 - 16));
    timePicker->setFrame({ b.width() - 16 - picker.width, b.midY() - picker.height / 2, picker.width, picker.height });
    // The title gets what the picker leaves, less 40 pt of margins (16 on each side plus the 12
    // between them, rounded).
    titleLabel->setFrame({ 16, 0, std::max(0.0, b.width() - picker.width - 40), b.height() });
}

Size TimePickerAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Row height is the picker's fitting height plus 8 pt above and below.
    return { size.width, timePicker->sizeThatFits({}).height + 16 };
}

TimePickerAdapterDelegate::Item::Item(std::string id, std::string title, std::string time, bool enabled)
    : ListItem(std::move(id))
    , title(std::move(title))
    , time(std::move(time))
    , enabled(enabled)
{
}

bool TimePickerAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && time == o->time && enabled == o->enabled;
}

std::optional<std::pair<int, int>> TimePickerAdapterDelegate::parseTime(const std::string& text)
{
    // Parsing is done by the current calendar, so the accepted forms depend on the user's locale
    // settings.
    auto parsed = platform::Calendar::current()->parseTime(text);
    if (!parsed)
        return std::nullopt;
    return std::make_pair(parsed->hour, parsed->minute);
}

std::string TimePickerAdapterDelegate::formatTime(int hour, int minute)
{
    char buffer[8];
    // Hour and minute are reduced modulo 24 and 60, so 24:00 prints as "00:00". Eight bytes hold
    // "HH:MM" and the terminating nul for two-digit values.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", hour % 24, minute % 60);
    return buffer;
}

void TimePickerAdapterDelegate::bindItem(TimePickerAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    auto time = parseTime(item.time);
    if (!time) {
        // A time that does not parse shows the current time instead.
        auto calendar = platform::Calendar::current();
        // The fallback takes hour and minute from the current calendar's breakdown of the clock's
        // Unix time.
        auto now = calendar->parts(platform::currentClock().unixSeconds());
        time = std::make_pair(now.hour, now.minute);
    }
    // The picker animates on every bind. When it settles on the bound time, onTimeChanged sees
    // item->time and reports nothing.
    cell.timePicker->setTime(time->first, time->second, true);
    cell.listener = listener;
    cell.item = std::make_shared<const Item>(item);
    // The enabled flag dims both the picker and its title.
    cell.timePicker->setEnabled(item.enabled);
    cell.titleLabel->setEnabled(item.enabled);
    applySheetBackground(cell);
    cell.setNeedsLayout();
}
