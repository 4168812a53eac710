#pragma once

#include "platform/kit/Keyboard.h"
#include "platform/kit/TableView.h"
#include "platform/kit/ViewController.h"
#include "ui/DiffAdapter.h"
#include "ui/BottomDialogPresentable.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BaseBottomDialog;

// A dialog's root view: tells its dialog before every layout pass.
class DialogRootView final : public platform::kit::View {
public:
    std::function<void()> onLayout;
    void layoutSubviews() override
    {
        if (onLayout)
            onLayout();
    }
};

// Stops touches on the dialog's view, then runs `action` and dismisses the dialog: the action after
// the dismissal when runAfterDismissal, else before it. That happens `delay` seconds later, or on
// the main loop's next turn without a delay; nothing happens once the dialog has gone.
void dismissDialogWithAction(platform::kit::ViewController& dialog, std::function<void()> action, bool runAfterDismissal,
    std::optional<double> delay);

// How a bottom dialog leaves with an action.
struct DismissalOptions {
    // Runs the action once the dialog has gone, instead of before it goes.
    bool runAfterDismissal = false;
    // Waits a moment first, so a tapped row's state shows before the dialog leaves.
    bool delayed = false;
};

// Builds and runs a dialog's list: the table, the handle at the top of the card, the adapter with
// the handle's spacer row, the sheet height that follows the table's content and the keyboard,
// and the delayed relayout and dismissal. Owned by its dialog, which outlives it. Main thread.
class BaseBottomDialogDelegate {
public:
    static constexpr const char* kIndicatorSpaceId = "indicator_space";
    static constexpr double kHandleWidth = 40;
    static constexpr double kHandleHeight = 4;
    static constexpr double kHandleTop = 16;
    static constexpr double kRelayoutDelay = 0.3;
    static constexpr double kDismissDelay = 0.2;

    BaseBottomDialogDelegate(platform::kit::ViewController& dialog, PanModalPresentable& presentable,
        std::unique_ptr<platform::kit::TableView> table);
    virtual ~BaseBottomDialogDelegate();

    platform::kit::TableView& tableView() const { return *m_table; }
    platform::kit::View& indicatorView() const { return *m_indicator; }
    DiffAdapter* adapter() const { return m_adapter.get(); }
    double keyboardPadding() const { return m_keyboardPadding; }
    // The sheet's height: the table's laid-out content and the room kept for the keyboard.
    PanModalHeight sheetHeight() const;

    virtual void setup(std::vector<DiffAdapterDelegatePtr> delegates, DiffAdapterListener* listener);
    virtual void layout();
    virtual void keyboardWillShow(platform::kit::Rect endFrame);
    virtual void keyboardWillHide();
    void observeKeyboard();
    void stopObservingKeyboard();
    virtual void setSections(std::vector<SectionItem> sections, bool skipRelayout = false);
    virtual void dismissWithAction(std::function<void()> action, DismissalOptions options = {});

private:
    platform::kit::View& view() const { return m_dialog.view(); }
    bool isDialogGoingAway() const;
    void relayoutSheet();

    platform::kit::ViewController& m_dialog;
    PanModalPresentable& m_presentable;
    std::unique_ptr<platform::kit::TableView> m_ownedTable; // until setup puts it in the view
    platform::kit::TableView* m_table;
    std::unique_ptr<platform::kit::View> m_ownedIndicator;
    platform::kit::View* m_indicator;
    std::unique_ptr<DiffAdapter> m_adapter;
    double m_keyboardPadding = 0;
    bool m_needUpdatePanModalOnNextLayout = false;
    platform::kit::KeyboardSubscription m_keyboard;
};

// The base of every list dialog in a bottom sheet: a table on a card with rounded top corners and
// a handle, exactly as tall as its content, lifted above the keyboard. Shown with presentPanModal.
// Main thread.
class BaseBottomDialog : public platform::kit::ViewController, public BottomDialogPresentable {
public:
    BaseBottomDialog();
    ~BaseBottomDialog() override;

    BaseBottomDialogDelegate& dialogDelegate() override;

    // The dialog's own row kinds.
    virtual std::vector<DiffAdapterDelegatePtr> delegates() { return {}; }
    virtual std::unique_ptr<platform::kit::TableView> createTableView();

    platform::kit::ViewController& asViewController() override { return *this; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews();

private:
    void loadView() override;
    std::unique_ptr<BaseBottomDialogDelegate> m_dialogDelegate;
};
