/*
 * A navigation-bar segmented control drawn from plain views, plus two table-row kinds.
 * CustomSegmentedControl builds its track, sliding selector and one button per title in
 * configure(), which layout reruns whenever the size changes. Badge counts live per index in
 * m_badges and are copied to the buttons, except the selected one, which shows none.
 * SegmentedControlAdapterDelegate binds a platform SegmentedControl row, and
 * LargeSegmentedControlAdapterDelegate binds a row of two SelectableButtons; both pass taps to
 * their delegate's listener along with the row's ids.
 */
#include "ui/SegmentedControls.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/SegmentedControl.h"
#include "ui/SelectableButtons.h"

#include <algorithm>

using namespace platform::kit;

// Segment button -------------------------------------------------------------------------------------------

CustomSegmentedControl::SegmentedControlButton::SegmentedControlButton() = default;

// The badge label is created once on the first call: hidden, transparent and shrunk to minScale,
// so its first show grows from small.
void CustomSegmentedControl::SegmentedControlButton::setBadgeValue(std::optional<int> value)
{
    if (!m_badgeLabel) {
        auto label = std::make_unique<Label>();
        label->setBackgroundColor(ColorScheme::mainAccent());
        label->setTextColor(ColorScheme::mainWhite());
        label->setCornerRadius(badgeSize / 2);
        label->setClipsToBounds(true);
        label->setFont(Fonts::mediumSmallText());
        label->setAlpha(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setTransform(Transform::scale(minScale));
        label->setHidden(true);
        m_badgeLabel = addSubview(std::move(label));
    }
    // Null, zero or negative hides the badge, animating out only if one was showing.
    if (!value || *value < 1) {
        if (badgeValue) {
            animateBadge(false);
            badgeValue.reset();
        }
        return;
    }
    // The first positive value fades the badge in, and the same value again returns early.
    // nullopt→3 animates in, 3→3 does nothing, 3→5 only changes the text.
    if (!badgeValue)
        animateBadge(true);
    else if (*badgeValue == *value)
        return;
    badgeValue = value;
    m_badgeLabel->setText(std::to_string(*value));
    setNeedsLayout();
}

void CustomSegmentedControl::SegmentedControlButton::animateBadge(bool visible)
{
    // Unhidden before the animation so the fade-in can be seen; hiding waits for the completion.
    if (visible)
        m_badgeLabel->setHidden(false);
    AnimationOptions options;
    options.duration = 0.3;
    options.allowUserInteraction = true;
    Label* label = m_badgeLabel;
    animate(options, [label, visible] {
        label->setAlpha(visible ? 1 : 0);
        label->setTransform(visible ? Transform::identity() : Transform::scale(minScale));
    }, [label, visible, alive = weakPtr()](bool) {
        // A hidden badge is hidden for good once faded out (unless shown again meanwhile).
        if (alive && !visible && label->alpha() == 0)
            label->setHidden(true);
    });
    // Relayout sizes the badge to its new text.
    setNeedsLayout();
}

void CustomSegmentedControl::SegmentedControlButton::layoutSubviews()
{
    Button::layoutSubviews();
    // A badge never created or currently hidden needs no frame.
    if (!m_badgeLabel || m_badgeLabel->isHidden())
        return;
    Size text = m_badgeLabel->sizeThatFits({});
    // The badge is at least badgeSize wide, otherwise the text width plus 6 on each side.
    double width = std::max(text.width + 12, badgeSize);
    // The frame is set with an identity transform and the scale is put back afterwards. A badge
    // caught mid-animation thus gets its true size and keeps its current scale.
    Transform t = m_badgeLabel->transform();
    m_badgeLabel->setTransform(Transform::identity());
    // Pinned to the button's top-right corner.
    m_badgeLabel->setFrame({ bounds().width() - width, 0, width, badgeSize });
    m_badgeLabel->setTransform(t);
}

// Control ----------------------------------------------------------------------------------------------------

CustomSegmentedControl::CustomSegmentedControl(Rect navigationBarFrame, std::vector<std::string> buttonTitles, int selectedIndex)
    : View(Rect { 0, 0, navigationBarFrame.width(), navigationBarFrame.height() })
    , m_buttonTitles(std::move(buttonTitles))
    , m_selectedIndex(selectedIndex)
    , m_navigationBarFrame(navigationBarFrame)
{
    // Default colours; the fields are public and are read when configure runs.
    textColor = ColorScheme::textNormal();
    selectorViewColor = ColorScheme::segmentedControlSelected();
    selectorTextColor = ColorScheme::segmentedControlSelectedText();
    // One badge slot per title, all empty at start.
    m_badges.assign(m_buttonTitles.size(), std::nullopt);
}

double CustomSegmentedControl::rightMarginDelta()
{
    // Without a superview, the cached value is returned unchanged.
    if (superview()) {
        Rect inWindow = superview()->convertTo(frame(), nullptr);
        // How far the control's right edge plus a 16 pt margin reaches past the bar's width. A bar
        // of 375 with a right edge at 350 in the window gives −9. The value is stored only when it
        // fits (d ≤ 0); otherwise the last fitting value is reused.
        double d = inWindow.maxX() + 16 - m_navigationBarFrame.width();
        if (d <= 0)
            m_lastRightMarginDelta = d;
    }
    return m_lastRightMarginDelta;
}

double CustomSegmentedControl::segmentWidth()
{
    if (m_buttonTitles.empty())
        return 0;
    // A negative delta widens the segments: bounds 300, delta −9 and 3 titles give 103 each. With
    // no titles the early return avoids dividing by zero.
    return (bounds().width() - rightMarginDelta()) / double(m_buttonTitles.size());
}

void CustomSegmentedControl::configure()
{
    // The button list is emptied along with the subviews, so no pointer outlives its view; the
    // whole control is rebuilt on every call.
    m_buttons.clear();
    removeAllSubviews();
    double w = segmentWidth();
    // The track rings the selector by 3 pt on every side.
    auto track = std::make_unique<View>(Rect { -3, 1, w * double(m_buttonTitles.size()) + 6, bounds().height() - 2 });
    track->setBackgroundColor(ColorScheme::segmentedControlBackground());
    track->setCornerRadius(19);
    track->setClipsToBounds(true);
    track->setUserInteractionEnabled(false);
    m_trackView = addSubview(std::move(track));
    // Added after the track and before the buttons, so it draws above the track and below the
    // titles. It starts under the selected segment.
    auto selector = std::make_unique<View>(Rect { w * m_selectedIndex, 4, w, bounds().height() - 8 });
    selector->setBackgroundColor(selectorViewColor);
    selector->setCornerRadius(16);
    selector->setClipsToBounds(true);
    selector->setUserInteractionEnabled(false);
    m_selectorView = addSubview(std::move(selector));
    for (size_t i = 0; i < m_buttonTitles.size(); ++i) {
        auto button = std::make_unique<SegmentedControlButton>();
        button->setTitle(m_buttonTitles[i]);
        button->setFont(Fonts::mediumSmallText());
        button->setTitleColor(int(i) == m_selectedIndex ? selectorTextColor : textColor);
        // Each button covers its whole segment at full height.
        button->setFrame({ w * double(i), 0, w, bounds().height() });
        // The control owns its buttons, so the handler may hold the control.
        button->onTap([this, raw = button.get()] { buttonAction(*raw); });
        m_buttons.push_back(addSubview(std::move(button)));
    }
    // Badges are reapplied after the rebuild, and the selected index gets none.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setBadgeValue(int(i) == m_selectedIndex ? std::nullopt : m_badges[i]);
    m_configured = true;
    // The size is recorded so layoutSubviews rebuilds only when it changes.
    m_configuredSize = bounds().size;
}

void CustomSegmentedControl::layoutSubviews()
{
    if (!m_configured || m_configuredSize != bounds().size)
        configure();
}

void CustomSegmentedControl::setSelectedIndex(int index)
{
    // Recolours every title and refreshes badges: the new selection hides its badge, the others
    // show the stored ones.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        bool chosen = int(i) == index;
        m_buttons[i]->setTitleColor(chosen ? selectorTextColor : textColor);
        m_buttons[i]->setBadgeValue(chosen ? std::nullopt : m_badges[i]);
    }
    m_selectedIndex = index;
    // The delegate is told on every call, including taps and repeats of the current index.
    if (delegate)
        delegate->onSegmentSelected(index);
    // Before the first configure there is no selector; configure later places it from the stored
    // index.
    if (m_selectorView) {
        double w = segmentWidth();
        View* selector = m_selectorView;
        // Only x moves. w is read now, so it follows the current width.
        animate(0.2, [selector, w, index] {
            Rect f = selector->frame();
            selector->setFrame({ w * index, f.y(), f.width(), f.height() });
        });
    }
}

void CustomSegmentedControl::buttonAction(Control& sender)
{
    // A sender that is not one of the buttons is ignored.
    auto it = std::find(m_buttons.begin(), m_buttons.end(), &sender);
    if (it != m_buttons.end())
        setSelectedIndex(int(it - m_buttons.begin()));
}

void CustomSegmentedControl::setBadge(int index, std::optional<int> value)
{
    // An out-of-range index is ignored.
    if (index < 0 || size_t(index) >= m_badges.size())
        return;
    m_badges[size_t(index)] = value;
    // Stored for the selected index but not shown; setSelectedIndex shows it once another segment
    // is chosen.
    if (index == m_selectedIndex)
        return;
    // Before configure there are no buttons, and the value waits in m_badges.
    if (size_t(index) < m_buttons.size())
        m_buttons[size_t(index)]->setBadgeValue(value);
}

// Segmented row --------------------------------------------------------------------------------------------

SegmentedControlAdapterDelegateCell::SegmentedControlAdapterDelegateCell()
{
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    segmentedControl = contentView().addSubview(std::make_unique<SegmentedControl>());
    segmentedControl->setBackgroundColor(ColorScheme::segmentedControlBackground());
    segmentedControl->setTintColor(ColorScheme::mainAccent());
    // The cell owns the control, so the handler may hold the cell.
    segmentedControl->addHandler(ControlEvent::ValueChanged, [this](Control&) { selectedIndexChanged(); });
}

void SegmentedControlAdapterDelegateCell::selectedIndexChanged()
{
    // With no listener the change is ignored.
    if (!listener)
        return;
    int index = segmentedControl->selectedSegmentIndex();
    // A copy, so the call finishes even if a rebind replaces the listener while it runs.
    auto call = listener;
    // No selection is reported as index 0.
    call(index == SegmentedControl::kNoSegment ? 0 : index);
}

void SegmentedControlAdapterDelegateCell::userInterfaceStyleDidChange()
{
    segmentedControl->setBackgroundColor(ColorScheme::segmentedControlBackground());
}

void SegmentedControlAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // 32 tall, vertically centred, inset 16 on each side.
    segmentedControl->setFrame({ 16, (b.height() - 32) / 2, b.width() - 32, 32 });
}

SegmentedControlAdapterDelegate::Item::Item(std::string id, std::vector<std::string> titles, int selectedIndex)
    : ListItem(std::move(id))
    , titles(std::move(titles))
    , selectedIndex(selectedIndex)
{
}

bool SegmentedControlAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // sameItemClass gives null for another item class, so that case compares as different.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && titles == o->titles && selectedIndex == o->selectedIndex;
}

void SegmentedControlAdapterDelegate::bindItem(SegmentedControlAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.segmentedControl->setTitles(item.titles);
    cell.segmentedControl->setSelectedSegmentIndex(item.selectedIndex);
    // A copy of the id, so the closure does not refer to the item.
    std::string rowId = item.id;
    // The guard makes the closure a no-op once the delegate is gone. The delegate's listener is
    // read at tap time, so a listener set after binding still receives the tap.
    cell.listener = platform::guard(*this, [this, rowId](int index) {
        if (listener)
            listener->onSegmentSelected(rowId, index);
    });
}

// Large segmented row --------------------------------------------------------------------------------------

LargeSegmentedControlAdapterDelegateCell::LargeSegmentedControlAdapterDelegateCell()
{
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    leftButton = contentView().addSubview(std::make_unique<SelectableButton>());
    rightButton = contentView().addSubview(std::make_unique<SelectableButton>());
    // The cell owns both buttons, so the listeners may hold the cell; ids are read at tap time.
    leftButton->listener = [this] { notifySelected(leftId); };
    rightButton->listener = [this] { notifySelected(rightId); };
}

void LargeSegmentedControlAdapterDelegateCell::notifySelected(const std::string& id)
{
    // With no listener a tap does nothing.
    if (listener)
        listener->onSegmentSelected(id);
}

void LargeSegmentedControlAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // Two equal buttons with 16 margins and a 12 gap; width 375 gives (375 − 32 − 12) / 2 = 165.5
    // each.
    double width = (b.width() - 16 * 2 - 12) / 2;
    // Leaves 8 above and 8 below.
    double height = b.height() - 16;
    leftButton->setFrame({ 16, 8, width, height });
    rightButton->setFrame({ 16 + width + 12, 8, width, height });
}

Size LargeSegmentedControlAdapterDelegateCell::sizeThatFits(Size size) const
{
    double width = (size.width - 16 * 2 - 12) / 2;
    double left = leftButton->sizeThatFits({ width, 0 }).height;
    double right = rightButton->sizeThatFits({ width, 0 }).height;
    // The taller button, at least 48, plus 16 for the margins. Buttons of 40 and 52 give 68.
    return { size.width, std::max({ left, right, 48.0 }) + 16 };
}

LargeSegmentedControlAdapterDelegate::Item::Item(std::string id, std::string leftId, std::string leftTitle, std::string rightId,
    std::string rightTitle, std::string selectedId)
    : ListItem(std::move(id))
    , leftId(std::move(leftId))
    , leftTitle(std::move(leftTitle))
    , rightId(std::move(rightId))
    , rightTitle(std::move(rightTitle))
    , selectedId(std::move(selectedId))
{
}

bool LargeSegmentedControlAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && leftId == o->leftId && leftTitle == o->leftTitle && rightId == o->rightId
        && rightTitle == o->rightTitle && selectedId == o->selectedId;
}

void LargeSegmentedControlAdapterDelegate::bindItem(LargeSegmentedControlAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.leftButton->titleView().setText(item.leftTitle);
    // Ids are kept on the cell because the button listeners look them up at tap time.
    cell.leftId = item.leftId;
    cell.rightButton->titleView().setText(item.rightTitle);
    cell.rightId = item.rightId;
    // A selectedId matching neither leaves both unselected; equal left and right ids select both.
    bool leftSelected = item.selectedId == item.leftId;
    bool rightSelected = item.selectedId == item.rightId;
    // Colours are refreshed only when the selection state changes.
    if (cell.leftButton->selected != leftSelected) {
        cell.leftButton->selected = leftSelected;
        cell.leftButton->updateColors();
    }
    if (cell.rightButton->selected != rightSelected) {
        cell.rightButton->selected = rightSelected;
        cell.rightButton->updateColors();
    }
    // The delegate's listener as of bind time.
    cell.listener = listener;
    // Relayout for the new titles.
    cell.setNeedsLayout();
}
