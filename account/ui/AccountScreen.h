#pragma once

#include "account/ui/AccountScreenLayout.h"
#include "account/ui/SignInViewControllerDelegate.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/KeyboardScrollHelper.h"
#include "ui/MvpController.h"
#include "ui/TableViewWithoutProgrammaticalScrolling.h"
#include "ui/TextEntryRows.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ActionFab;

// What the account screens share: the form as a list over the whole screen, the buttons in a column
// at its bottom or after the form's last row (AccountScreenLayout), the progress overlay, the
// "Unknown error" alert, the delayed focus of a text row and the close of the whole flow after a
// sign-in.
//
// The screen lives on a navigation stack of the modal account flow; the stack owns it. `delegate`
// is the flow's, which outlives the flow (the menu that presented it). Main thread.
class AccountScreenBase : public BaseController, public DiffAdapterListener, public TextFieldAdapterDelegateListener {
public:
    AccountScreenBase();
    ~AccountScreenBase() override;

    SignInViewControllerDelegate* delegate = nullptr;
    KeyboardScrollHelper keyboardScrollHelper;
    // An Apple or Google authorisation of this screen runs, from the tap until the provider has
    // answered; providerAuthorization sets and clears it and ignores taps meanwhile.
    bool providerAuthorizationRunning = false;

    TableViewWithoutProgrammaticalScrolling& tableView() const { return *m_table; }
    DiffAdapter& adapter();
    AccountScreenLayout& layout() const { return *m_layout; }
    StatusDialogController& statusDialogController() { return m_statusDialogController; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Back from a page pushed over the form (by its back button or Escape), the keyboard goes to
    // the form's first empty field, not to the sheet's close button, which one more Return would
    // press, throwing away what was typed; a page the ring opened gives the ring back to its stop.
    void viewDidAppear(bool animated) override;

    // The progress overlay's spinner, at once.
    void showOverlay();
    void hideOverlay();
    // Ends the screen's waiting, flashes the success mark for 0.3 s, then closes the whole flow
    // and tells the delegate.
    void completeSignIn();
    // Dismisses the flow's navigation stack with whatever it presented, then tells the delegate
    // (when there is one).
    void closeFlow();
    // The error alert for `text` ("Unknown error" for a reply the flow cannot use). When it ends a
    // request sent by Return, closing it gives that field the keyboard back.
    void showErrorAlert(const std::string& text);
    // 0.5 s later, makes the text field of row `rowId` the first responder when its cell shows.
    void focusItem(const std::string& rowId);
    // The form's first empty field (its last field when every one is filled) gets the keyboard, as
    // the field of a Return does once its request has ended (giveFocusBack).
    void focusFirstEmptyField();
    // Return in the form's field `rowId`: `button` acts as when it is pressed, while it shows and is
    // enabled (true); otherwise Return is the field's own (false). The typing pauses while the
    // button's request runs; when the screen is still showing afterwards (a failure in the error
    // row, a check that stopped the request), the field has the keyboard again, so the learner
    // corrects and presses Return once more.
    bool pressOnReturn(const std::string& rowId, ActionFab* button);

    void onEditingEnded(const std::string& itemId) override { keyboardScrollHelper.lastFocusedTextItemId = itemId; }

    static constexpr double kFocusDelay = 0.5;
    static constexpr double kSuccessFlash = 0.3;

protected:
    // The delegates of the form's rows, asked once.
    virtual std::vector<DiffAdapterDelegatePtr> delegates() = 0;
    // Table colours and insets, the title, the adapter and the keyboard helper.
    void setupForm(const std::string& title);
    ActionFab& addButton(const std::string& title, std::function<void()> action);
    // Rows' sections into the list; the first fill is not animated. Rows that make the form longer
    // while the whole column of buttons shows scroll it up as far, so the buttons stay in view.
    void updateSections(std::vector<SectionItem> sections);

private:
    // The text field of row `rowId` becomes the first responder, when its cell shows.
    void focusRow(const std::string& rowId);
    // On the next turn, the field Return was pressed in gets the keyboard back, unless the screen
    // has gone on (another screen on top, an alert, the success mark) or a field has it already.
    // An error alert gives it back once it closes (showErrorAlert).
    void giveFocusBackLater();
    void giveFocusBack();

    // A page of the flow was pushed over this screen while no ring stood on it.
    bool m_coveredByPage = false;
    AccountScreenLayout* m_layout = nullptr;
    TableViewWithoutProgrammaticalScrolling* m_table = nullptr;
    std::unique_ptr<DiffAdapter> m_adapter;
    StatusDialogController m_statusDialogController;
    // The progress view this screen put in the shared overlay; the screen takes the overlay with it
    // when it goes while the view shows.
    platform::WeakPtr<platform::kit::View> m_overlayContent;
    // The field Return was last pressed in, while its request runs.
    std::optional<std::string> m_returnFocusRowId;
};

// The screen pattern over the base: implements `ViewT` and owns its presenter `P`, which it detaches
// when it leaves its parent, when it goes away, and before it is destroyed.
template <class ViewT, class P>
class AccountScreen : public AccountScreenBase, public Detachable {
public:
    template <class... Args>
    explicit AccountScreen(Args&&... args)
        : m_presenter(std::make_unique<P>(std::forward<Args>(args)...))
    {
    }

    P& presenter() const { return *m_presenter; }

    void attachPresenter()
    {
        if (auto* view = dynamic_cast<ViewT*>(this))
            m_presenter->attach(*view);
    }
    void detach() override { m_presenter->detach(); }
    void didMoveToParent(platform::kit::ViewController* parent) override
    {
        if (!parent)
            m_presenter->detach();
        AccountScreenBase::didMoveToParent(parent);
    }
    void viewDidDisappear(bool animated) override
    {
        if (isGoingAway())
            m_presenter->detach();
        AccountScreenBase::viewDidDisappear(animated);
    }
    ~AccountScreen() override { m_presenter->detach(); }

private:
    std::unique_ptr<P> m_presenter;
};
