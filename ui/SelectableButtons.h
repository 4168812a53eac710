#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Color.h"
#include "platform/kit/Image.h"
#include "platform/kit/View.h"
#include "ui/RowDelegate.h"

#include <functional>
#include <string>

namespace platform::kit {
class ImageView;
class Label;
class TextView;
}

// An outlined option button with a centred multi-line title that shows whether it is the chosen
// option and shrinks slightly while pressed. It handles touches itself. The owner sets `selected`
// and then calls updateColors. Owned by its superview. Main thread.
class SelectableButton : public platform::kit::View {
public:
    SelectableButton();
    explicit SelectableButton(const platform::kit::Rect& frame);
    const char* className() const override { return "SelectableButton"; }

    platform::kit::Label& titleView() const { return *m_titleView; }
    std::function<void()> listener;
    bool pressed() const { return m_pressed; }
    bool selected = false;
    platform::kit::Color selectedBackgroundColor;
    platform::kit::Color normalBackgroundColor;
    platform::kit::Color normalTextColor;
    platform::kit::Color selectedTextColor;
    bool enabled = true;
    double textPadding = 8;

    // Animates background and title colour to the `selected` look over 0.3 s; the outline changes
    // at once.
    void updateColors();

    void layoutSubviews() override;
    platform::kit::Size intrinsicContentSize() const override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    bool acceptsKeyboardPress() const override { return enabled; }
    void touchesCancelled(const platform::kit::Touch& t) override;
    std::string accessibilityText() const override;

private:
    void setUp();
    void release();
    platform::kit::Label* m_titleView = nullptr;
    bool m_pressed = false;
};

class BigButtonAdapterDelegateCell : public CustomizedTableViewCell {
public:
    BigButtonAdapterDelegateCell();
    const char* className() const override { return "BigButtonAdapterDelegateCell"; }
    platform::kit::ImageView* iconView = nullptr;
    platform::kit::TextView* textView = nullptr;
    platform::kit::Label* titleLabel = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

// A list row shown as one big button: icon, title and a description that may hold links. A tap on
// the row is an item click of the list.
class BigButtonAdapterDelegate : public RowDelegate<BigButtonAdapterDelegate, BigButtonAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, platform::kit::Image icon, platform::kit::AttributedText text);
        std::string title;
        platform::kit::Image icon;
        platform::kit::AttributedText text;
        bool isContentTheSame(const ListItem& other) const override;
    };
    std::string identifier() const override { return "BigButtonAdapterDelegate"; }
    void bindItem(BigButtonAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
