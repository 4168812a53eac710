/*
 * Declares two kinds of segmented controls and the list rows that host them.
 * CustomSegmentedControl is a view built from SegmentedControlButton segments, a track view and a
 * selector view, with one optional badge number per segment; it reports selections to a delegate
 * that it does not own. SegmentedControlAdapterDelegate binds an Item of titles and a selected
 * index onto a cell that wraps a platform segmented control, and its listener hears the row id
 * together with the index. LargeSegmentedControlAdapterDelegate binds two titled options, each
 * with its own id, onto a cell of two SelectableButtons, and its listener hears the chosen
 * option's id.
 */
#pragma once

#include "platform/kit/Button.h"
#include "platform/kit/Color.h"
#include "ui/RowDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class Label;
class SegmentedControl;
}

class SelectableButton;

// Told of every selection of a CustomSegmentedControl.
class CustomSegmentedControlDelegate {
public:
    virtual ~CustomSegmentedControlDelegate() = default;
    virtual void onSegmentSelected(int index) = 0;
};

// A segmented control for a navigation bar: equal segments on a rounded track, a rounded selector
// that slides under the chosen one (it stands out from the track in both appearances) and a numeric badge per segment, shown only on segments that are not selected.
// Owned by its superview; the delegate is not owned. Main thread.
class CustomSegmentedControl : public platform::kit::View {
public:
    // One segment: a button with an optional badge pill in its top right corner.
    class SegmentedControlButton : public platform::kit::Button {
    public:
        static constexpr double minScale = 0.2;
        static constexpr double badgeSize = 22;
        SegmentedControlButton();
        const char* className() const override { return "SegmentedControlButton"; }
        // Public beside setBadgeValue: assigning it directly changes only the field and none of
        // the work setBadgeValue does.
        std::optional<int> badgeValue;
        platform::kit::Label* badgeLabel() const { return m_badgeLabel; }
        void setBadgeValue(std::optional<int> value);
        void animateBadge(bool visible);
        void layoutSubviews() override;

    private:
        platform::kit::Label* m_badgeLabel = nullptr;
    };

    CustomSegmentedControl(platform::kit::Rect navigationBarFrame, std::vector<std::string> buttonTitles, int selectedIndex);
    const char* className() const override { return "CustomSegmentedControl"; }

    void setSelectedIndex(int index);
    // Public and taking the sending control, so it has the shape of an action handler for the
    // segment buttons.
    void buttonAction(platform::kit::Control& sender);
    // An empty optional is a valid value, distinct from any number including zero.
    void setBadge(int index, std::optional<int> value);
    // How far segments and selector reach beyond the control's right edge (negative: further right)
    // so that they end 16 pt before the bar's right end.
    double rightMarginDelta();

    const std::vector<std::string>& buttonTitles() const { return m_buttonTitles; }
    int selectedIndex() const { return m_selectedIndex; }
    // Raw pointers to the segments, in the same order as buttonTitles.
    const std::vector<SegmentedControlButton*>& buttons() const { return m_buttons; }
    platform::kit::View* selectorView() const { return m_selectorView; }
    platform::kit::View* trackView() const { return m_trackView; }
    // One optional per call site of setBadge to read back; an empty entry carries no number.
    const std::vector<std::optional<int>>& badges() const { return m_badges; }
    // Plain public colours, read by whatever later draws or lays out the segments; assigning one
    // does not itself redraw.
    platform::kit::Color textColor;
    platform::kit::Color selectorViewColor;
    platform::kit::Color selectorTextColor;
    CustomSegmentedControlDelegate* delegate = nullptr;

    void layoutSubviews() override;

private:
    void configure();
    // Private and non-const, like rightMarginDelta, so it may read or update the control's private
    // layout state.
    double segmentWidth();

    std::vector<std::string> m_buttonTitles;
    int m_selectedIndex = 0;
    std::vector<SegmentedControlButton*> m_buttons;
    platform::kit::View* m_trackView = nullptr;
    platform::kit::View* m_selectorView = nullptr;
    std::vector<std::optional<int>> m_badges;
    platform::kit::Rect m_navigationBarFrame;
    // Private layout state kept between passes: the last margin delta and whether, and at what
    // size, configure last ran.
    double m_lastRightMarginDelta = 0;
    bool m_configured = false;
    platform::kit::Size m_configuredSize;
};

class SegmentedControlAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SegmentedControlAdapterDelegateCell();
    const char* className() const override { return "SegmentedControlAdapterDelegateCell"; }
    platform::kit::SegmentedControl* segmentedControl = nullptr;
    // Empty by default; the cell holds a callable rather than a pointer to a listener object, so
    // the owner decides what an index change does.
    std::function<void(int)> listener;
    void selectedIndexChanged();
    void userInterfaceStyleDidChange() override;
    void layoutSubviews() override;
    // A fixed 52 pt tall row at any width; the offered width is returned unchanged.
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override { return { size.width, 52 }; }
};

class SegmentedControlAdapterDelegateListener {
public:
    virtual ~SegmentedControlAdapterDelegateListener() = default;
    // The row id comes with the index, so one listener can tell several such rows apart.
    virtual void onSegmentSelected(const std::string& rowId, int index) = 0;
};

class SegmentedControlAdapterDelegate : public RowDelegate<SegmentedControlAdapterDelegate, SegmentedControlAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::vector<std::string> titles, int selectedIndex);
        std::vector<std::string> titles;
        int selectedIndex;
        bool isContentTheSame(const ListItem& other) const override;
    };
    explicit SegmentedControlAdapterDelegate(SegmentedControlAdapterDelegateListener* listener) : listener(listener) { }
    // Fixed at construction and never reseated; the constructor accepts any pointer, null
    // included.
    SegmentedControlAdapterDelegateListener* const listener;
    std::string identifier() const override { return "SegmentedControlAdapterDelegate"; }
    void bindItem(SegmentedControlAdapterDelegateCell& cell, const Item& item, bool isUpdate);
    // Its row is as tall for every choice: a new selection redraws the row alone.
    bool needsRelayout(const ListItem&, const ListItem&) const override { return false; }
};

class LargeSegmentedControlAdapterDelegateListener {
public:
    virtual ~LargeSegmentedControlAdapterDelegateListener() = default;
    virtual void onSegmentSelected(const std::string& optionId) = 0;
};

class LargeSegmentedControlAdapterDelegateCell : public CustomizedTableViewCell {
public:
    LargeSegmentedControlAdapterDelegateCell();
    const char* className() const override { return "LargeSegmentedControlAdapterDelegateCell"; }
    SelectableButton* leftButton = nullptr;
    SelectableButton* rightButton = nullptr;
    // Null by default; the delegate's own listener is a separate pointer.
    LargeSegmentedControlAdapterDelegateListener* listener = nullptr;
    // Option ids kept on the cell beside its two buttons; notifySelected takes an id of this kind.
    std::string leftId;
    std::string rightId;
    void notifySelected(const std::string& id);
    void layoutSubviews() override;
    // Unlike the smaller cell above, its height is not fixed in this header.
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class LargeSegmentedControlAdapterDelegate
    : public RowDelegate<LargeSegmentedControlAdapterDelegate, LargeSegmentedControlAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string leftId, std::string leftTitle, std::string rightId, std::string rightTitle,
            std::string selectedId);
        std::string leftId;
        std::string leftTitle;
        std::string rightId;
        std::string rightTitle;
        // Names the chosen option by id, so it is compared against leftId and rightId rather than
        // by position.
        std::string selectedId;
        bool isContentTheSame(const ListItem& other) const override;
    };
    explicit LargeSegmentedControlAdapterDelegate(LargeSegmentedControlAdapterDelegateListener* listener) : listener(listener) { }
    LargeSegmentedControlAdapterDelegateListener* const listener;
    std::string identifier() const override { return "LargeSegmentedControlAdapterDelegate"; }
    void bindItem(LargeSegmentedControlAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
