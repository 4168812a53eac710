#pragma once

#include "ui/RowDelegate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class Button;
class Label;
class Slider;
class StackView;
class TimePicker;
}

// Rows that pick a value inside a list: a stepper (title, number, minus and plus), a slider over
// named stops and a time-of-day picker. They are controlled: the cell reports the user's input to
// the delegate's listener and the owner binds a new item. Cells are owned by the table, delegates
// by the adapter; listeners are the list owners, which outlive the delegates. Main thread.

class NumberStepperAdapterDelegate;
class NumberStepperAdapterDelegateCell;

class NumberStepperAdapterDelegate : public RowDelegate<NumberStepperAdapterDelegate, NumberStepperAdapterDelegateCell> {
public:
    // The row's fixed upper bound.
    static constexpr int64_t kMaxValue = 999;

    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, int64_t value, int64_t minValue, int64_t maxValue = kMaxValue);
        std::string title;
        int64_t value;
        int64_t minValue;
        int64_t maxValue; // as the owner sees it; not compared, the row uses kMaxValue
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onMinusClicked(const Item& item) = 0;
        virtual void onPlusClicked(const Item& item) = 0;
    };

    NumberStepperAdapterDelegate(bool dialogMode, Listener* listener) : dialogMode(dialogMode), listener(listener) { }
    const bool dialogMode;
    Listener* const listener;

    std::string identifier() const override { return "NumberStepperAdapterDelegate"; }
    void bindItem(NumberStepperAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
using NumberStepperAdapterDelegateListener = NumberStepperAdapterDelegate::Listener;

class NumberStepperAdapterDelegateCell : public CustomizedTableViewCell {
public:
    NumberStepperAdapterDelegateCell();
    const char* className() const override { return "NumberStepperAdapterDelegateCell"; }
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::Button* btnPlus = nullptr;
    platform::kit::Button* btnMinus = nullptr;
    platform::kit::Label* valueLabel = nullptr;
    NumberStepperAdapterDelegateListener* listener = nullptr;
    std::shared_ptr<const NumberStepperAdapterDelegate::Item> item; // the last bound item
    void btnMinusClicked();
    void btnPlusClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class SliderAdapterDelegateCell;

class SliderAdapterDelegate : public RowDelegate<SliderAdapterDelegate, SliderAdapterDelegateCell> {
public:
    struct Value {
        std::string name;
        float value = 0;
        bool operator==(const Value&) const = default;
    };

    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, int initialValueIndex, std::vector<Value> values, bool selectable = false,
            bool sliderVisible = true);
        std::string title;
        int initialValueIndex;
        std::vector<Value> values;
        bool selectable;
        bool sliderVisible;
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onSliderValueChanged(const Item& item, const Value& value) = 0;
    };

    explicit SliderAdapterDelegate(Listener* listener) : listener(listener) { }
    Listener* const listener;

    // The stop a slider position in 0…1 stands for: the nearest of `count` evenly spread stops
    // (ties go to the higher one). A list of one stop always gives that stop; none gives nothing.
    static std::optional<size_t> stopIndexFor(float sliderValue, size_t count);
    // Where the thumb sits for a stop: index / (count − 1); 0 for a single stop.
    static float sliderPositionFor(int index, size_t count);

    std::string identifier() const override { return "SliderAdapterDelegate"; }
    void bindItem(SliderAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
using SliderAdapterDelegateListener = SliderAdapterDelegate::Listener;

class SliderAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SliderAdapterDelegateCell();
    const char* className() const override { return "SliderAdapterDelegateCell"; }
    std::shared_ptr<const SliderAdapterDelegate::Item> item;
    SliderAdapterDelegateListener* listener = nullptr;
    platform::kit::Label* titleView = nullptr;
    platform::kit::Slider* sliderView = nullptr;
    platform::kit::Label* valueView = nullptr;
    // Every change while dragging; `ended` when the finger lifted with this change.
    void onSliderValChanged(bool ended);
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class TimePickerAdapterDelegateCell;

class TimePickerAdapterDelegate : public RowDelegate<TimePickerAdapterDelegate, TimePickerAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, std::string time, bool enabled = true);
        std::string title;
        std::string time; // "HH:mm"
        bool enabled;
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onTimeChanged(const Item& item, const std::string& time) = 0;
    };

    TimePickerAdapterDelegate(Listener* listener, bool dialogMode) : listener(listener), dialogMode(dialogMode) { }
    Listener* const listener;
    const bool dialogMode;

    // "HH:mm" (hour 00…23, minute 00…59) as hour and minute; nothing when the text is not such a time.
    static std::optional<std::pair<int, int>> parseTime(const std::string& text);
    static std::string formatTime(int hour, int minute);

    std::string identifier() const override { return "TimePickerAdapterDelegate"; }
    void bindItem(TimePickerAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
using TimePickerAdapterDelegateListener = TimePickerAdapterDelegate::Listener;

class TimePickerAdapterDelegateCell : public CustomizedTableViewCell {
public:
    TimePickerAdapterDelegateCell();
    const char* className() const override { return "TimePickerAdapterDelegateCell"; }
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::TimePicker* timePicker = nullptr;
    TimePickerAdapterDelegateListener* listener = nullptr;
    std::shared_ptr<const TimePickerAdapterDelegate::Item> item; // the last bound item
    void onTimeChanged();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
