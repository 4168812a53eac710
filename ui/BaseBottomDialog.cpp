/*
 * Runs a list dialog on a bottom sheet. BaseBottomDialog lazily creates a
 * BaseBottomDialogDelegate, which holds the table and handle until setup moves them into the root
 * view and builds the DiffAdapter. Each layout pass sizes the table to the view less the keyboard
 * room and places the handle. Keyboard events change that room and send the sheet back to its
 * short form, sized from the table's content. Dismissal with an action runs from a posted closure
 * that holds the dialog weakly.
 */
#include "ui/BaseBottomDialog.h"

#include "core/ColorScheme.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Window.h"
#include "ui/DiffAdapterListener.h"
#include "ui/PanModalPresentationController.h"
#include "ui/RowDelegate.h"

#include <cmath>

using namespace platform::kit;

namespace {

// The handle's spacer: an empty row in the first section whose header and footer spacing leaves
// room for the handle above the dialog's own rows.
struct IndicatorSpaceItem : ListItem {
    using ListItem::ListItem;
    bool isContentTheSame(const ListItem& other) const override { return sameItemClass<IndicatorSpaceItem>(other) && other.id == id; }
};

struct IndicatorSpaceCell : CustomizedTableViewCell {
    IndicatorSpaceCell() : CustomizedTableViewCell("IndicatorSpaceAdapterDelegate")
    {
        hasDividers = false;
        selectionStyle = CellSelectionStyle::None;
    }
    Size sizeThatFits(Size size) const override { return { size.width, 0 }; }
};

class IndicatorSpaceAdapterDelegate final : public RowDelegate<IndicatorSpaceAdapterDelegate, IndicatorSpaceCell> {
public:
    using Item = IndicatorSpaceItem;
    std::string identifier() const override { return "IndicatorSpaceAdapterDelegate"; }
    void bindItem(IndicatorSpaceCell& cell, const Item&, bool) { cell.setBackgroundColor(ColorScheme::clear()); }
};

SectionItem indicatorSection()
{
    return SectionItem({ makeItem<IndicatorSpaceItem>(BaseBottomDialogDelegate::kIndicatorSpaceId) },
        BaseBottomDialogDelegate::kIndicatorSpaceId);
}

} // namespace

// Delegate ---------------------------------------------------------------------------------------------

BaseBottomDialogDelegate::BaseBottomDialogDelegate(ViewController& dialog, PanModalPresentable& presentable, std::unique_ptr<TableView> table)
    : m_dialog(dialog)
    , m_presentable(presentable)
    , m_ownedTable(std::move(table))
    , m_table(m_ownedTable.get())
    , m_ownedIndicator(std::make_unique<View>())
    , m_indicator(m_ownedIndicator.get())
{
}

BaseBottomDialogDelegate::~BaseBottomDialogDelegate()
{
    // The keyboard handlers capture this, so observation stops before any member goes; the adapter
    // is then released ahead of m_keyboard and the other members.
    m_keyboard.stop();
    m_adapter.reset();
}

void BaseBottomDialogDelegate::setup(std::vector<DiffAdapterDelegatePtr> delegates, DiffAdapterListener* listener)
{
    View& root = view();
    // On the first call the owned table and handle move into the root view, which owns them from
    // then on. m_table and m_indicator stay valid, and a later call finds nothing left to add.
    if (m_ownedTable)
        root.addSubview(std::move(m_ownedTable));
    if (m_ownedIndicator)
        root.addSubview(std::move(m_ownedIndicator));
    m_indicator->setBackgroundColor(ColorScheme::mainBackgroundDark());
    m_indicator->setCornerRadius(2);
    m_indicator->setAccessibilityIdentifier("dialog.handle");

    // Colours resolve against the appearance when drawn; the pair is chosen by the table's style.
    bool insetGrouped = m_table->style() == TableViewStyle::InsetGrouped;
    // Worked case: an inset-grouped table gets mainBackground's light variant and mainForeground's
    // dark one; any other style gets mainForeground's light variant and mainForeForeground's dark
    // one.
    Color light = insetGrouped ? ColorScheme::mainBackground() : ColorScheme::mainForeground();
    Color dark = insetGrouped ? ColorScheme::mainForeground() : ColorScheme::mainForeForeground();
    m_table->setBackgroundColor(Color(light.light(), dark.dark()));

    std::vector<DiffAdapterDelegatePtr> all { std::make_shared<IndicatorSpaceAdapterDelegate>() };
    all.insert(all.end(), delegates.begin(), delegates.end());
    m_adapter = std::make_unique<DiffAdapter>(std::move(all));
    m_adapter->attach(*m_table, listener);
}

void BaseBottomDialogDelegate::layout()
{
    View& root = view();
    double oldHeight = m_table->frame().height();
    Size size = root.bounds().size;
    // The table is shortened by the keyboard's room, and the min keeps a negative padding from
    // making it taller than the view. E.g. a 700-point view with 300 of padding gives a 400-point
    // table.
    double height = std::min(size.height - m_keyboardPadding, size.height);
    m_table->setFrame({ 0, 0, size.width, height });
    // The handle is centred on half the width rounded down: a 375-point width gives 187 - 20 = 167
    // for its x.
    m_indicator->setFrame({ double(int(size.width) / 2) - kHandleWidth / 2, kHandleTop, kHandleWidth, kHandleHeight });
    // Runs only once a keyboard change has armed the flag. A first layout (old height 0), an
    // unchanged height or a leaving dialog skip the relayout and leave the flag armed.
    if (m_needUpdatePanModalOnNextLayout && oldHeight != 0 && oldHeight != height && !isDialogGoingAway()) {
        m_needUpdatePanModalOnNextLayout = false;
        relayoutSheet();
    }
}

bool BaseBottomDialogDelegate::isDialogGoingAway() const
{
    return m_dialog.isBeingDismissed() || m_dialog.isMovingFromParent();
}

void BaseBottomDialogDelegate::relayoutSheet()
{
    // The presentable remeasures, then moves to its short form; for these dialogs that height is
    // sheetHeight.
    m_presentable.setNeedsLayoutUpdate();
    m_presentable.transition(PresentationState::shortForm);
}

void BaseBottomDialogDelegate::keyboardWillShow(Rect endFrame)
{
    if (endFrame.size.isEmpty())
        return;
    // The window's bottom inset: the dialog's view reaches below the screen while the card is low.
    m_keyboardPadding = endFrame.height() - m_presentable.bottomSafeInset();
    // The sheet is relaid now, and once more on the next layout in which the table's height has
    // actually changed, so it also follows the new frame.
    relayoutSheet();
    m_needUpdatePanModalOnNextLayout = true;
    view().setNeedsLayout();
}

void BaseBottomDialogDelegate::keyboardWillHide()
{
    m_keyboardPadding = 0;
    relayoutSheet();
}

void BaseBottomDialogDelegate::observeKeyboard()
{
    // Stopping first keeps repeated appearances from stacking subscriptions. Before the view is in
    // a window, the key window is observed instead.
    m_keyboard.stop();
    m_keyboard.observe(view().window() ? view().window() : Window::keyWindow(),
        keyboardHandler([this](Rect endFrame) { keyboardWillShow(endFrame); }, [this] { keyboardWillHide(); }));
    view().layoutIfNeeded();
}

void BaseBottomDialogDelegate::stopObservingKeyboard() { m_keyboard.stop(); }

PanModalHeight BaseBottomDialogDelegate::sheetHeight() const
{
    // The table is laid out first so that contentSize covers the current rows; e.g. 300 points of
    // content with 250 of keyboard padding ask for 550.
    m_table->layoutIfNeeded();
    return PanModalHeight::contentHeight(m_table->contentSize().height + m_keyboardPadding);
}

void BaseBottomDialogDelegate::setSections(std::vector<SectionItem> sections, bool skipRelayout)
{
    if (!m_adapter || !m_adapter->dataSource())
        diffAdapterProgrammingError("A dialog's sections were set before its list was set up");
    // No relayout is scheduled for the very first fill (no sections yet) or when the caller passes
    // skipRelayout.
    bool wasEmpty = m_adapter->dataSource()->sections().empty();
    // The spacer section is always first, so callers pass only their own sections.
    std::vector<SectionItem> all { indicatorSection() };
    all.insert(all.end(), std::make_move_iterator(sections.begin()), std::make_move_iterator(sections.end()));
    m_adapter->dataSource()->update(std::move(all), true);
    if (wasEmpty || skipRelayout)
        return;
    // The dialog owns this delegate: while the dialog lives, so does `this`.
    platform::RunLoop::main().postAfter(platform::seconds(kRelayoutDelay), platform::guard(m_dialog, [this] {
        // Checked when the 0.3-second delay ends, not when it was scheduled, so a dialog that
        // began leaving meanwhile is not relaid.
        if (!m_dialog.isBeingDismissed())
            relayoutSheet();
    }));
}

void BaseBottomDialogDelegate::dismissWithAction(std::function<void()> action, DismissalOptions options)
{
    dismissDialogWithAction(m_dialog, std::move(action), options.runAfterDismissal,
        options.delayed ? std::optional<double>(kDismissDelay) : std::nullopt);
}

void dismissDialogWithAction(ViewController& dialog, std::function<void()> action, bool runAfterDismissal,
    std::optional<double> delay)
{
    // Touches stop at once, so a second tap during the wait cannot start another dismissal.
    dialog.view().setUserInteractionEnabled(false);
    // The dialog is held weakly, so a pending run neither keeps it alive nor touches it after it
    // has gone.
    auto run = [dialog = dialog.weakPtr(), action = std::move(action), runAfterDismissal]() mutable {
        // The dialog may have gone during the wait (its presenter dismissed it).
        if (!dialog)
            return;
        if (runAfterDismissal) {
            dialog->dismiss(true, std::move(action));
        } else {
            if (action)
                action();
            if (dialog) // the action may have closed it
                dialog->dismiss(true);
        }
    };
    if (delay)
        platform::RunLoop::main().postAfter(platform::seconds(*delay), std::move(run));
    else
        platform::RunLoop::main().post(std::move(run));
}

// Dialog -----------------------------------------------------------------------------------------------

BaseBottomDialog::BaseBottomDialog() = default;

BaseBottomDialog::~BaseBottomDialog()
{
    m_dialogDelegate.reset();
}

void BaseBottomDialog::loadView()
{
    auto root = std::make_unique<DialogRootView>();
    // The root view belongs to this dialog, so the hook may call back into it.
    root->onLayout = [this] { viewWillLayoutSubviews(); };
    setView(std::move(root));
}

BaseBottomDialogDelegate& BaseBottomDialog::dialogDelegate()
{
    // Built on first use rather than in the constructor, so createTableView dispatches to a
    // subclass's override. The dialog serves as both the view controller and the presentable.
    if (!m_dialogDelegate)
        m_dialogDelegate = std::make_unique<BaseBottomDialogDelegate>(*this, *this, createTableView());
    return *m_dialogDelegate;
}

std::unique_ptr<TableView> BaseBottomDialog::createTableView()
{
    auto table = std::make_unique<TableView>(TableViewStyle::InsetGrouped);
    table->setBackgroundColor(ColorScheme::mainBackground());
    return table;
}

void BaseBottomDialog::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The listener is this dialog only when it also derives from DiffAdapterListener; otherwise
    // the cast yields null.
    dialogDelegate().setup(delegates(), dynamic_cast<DiffAdapterListener*>(this));
}

void BaseBottomDialog::viewWillLayoutSubviews()
{
    dialogDelegate().layout();
}

void BaseBottomDialog::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    dialogDelegate().observeKeyboard();
}

void BaseBottomDialog::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    dialogDelegate().stopObservingKeyboard();
}
