#pragma once

#include "account/ui/AccountRows.h"
#include "account/ui/SignInViewControllerDelegate.h"
#include "shell/MainViewController.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/ListItem.h"
#include "ui/MvpController.h"
#include "ui/Presenter.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace platform::kit {
class TableView;
}

class MenuView {
public:
    virtual ~MenuView() = default;
    virtual void showSections(std::vector<SectionItem> sections, bool animated) = 0;
    virtual void confirmResetAllProgress() = 0;
    virtual void openSupport() = 0;
    virtual void openEntry(const std::string& rowId) = 0;
    virtual void showProgress() = 0;
    virtual void flashSuccess() = 0;
    virtual void hideProgress() = 0;
    virtual void showError(const std::string& text) = 0;
    // The account rows' answers; a view without account rows ignores them.
    virtual void openSignIn() { }
    virtual void showAccountActions() { }
    virtual void confirmAccountDeletion() { }
};

// The account rows of the menu: shown when remote configuration lists sign-in or a sign-in is
// stored; the user's e-mail once a user is signed in.
struct MenuAccountRows {
    bool isVisible = false;
    std::optional<std::string> userEmail;
};

// Decides the menu's rows and carries out what they stand for. Main thread.
class MenuPresenter final : public Presenter<MenuView> {
public:
    void attach(MenuView& view) override;
    void reload();
    void onItemClick(const ListItem& item);
    void resetAllProgress();
    void signOut();
    void deleteAccount();
    // What the account rows show now: the stored token, remote configuration and the stored user.
    static MenuAccountRows accountRows();
    // `backupWarning`: the red line under "backup" while a backup is due.
    static std::vector<SectionItem> buildSections(const std::optional<std::string>& backupWarning, bool isRated, const MenuAccountRows& account = {});
};

class MenuViewController final : public MvpController<MenuView, MenuPresenter>,
                                 public MenuView,
                                 public DiffAdapterListener,
                                 public MainScrollableTab,
                                 public SignInAdapterDelegateListener,
                                 public UserAdapterDelegateListener,
                                 public SignInViewControllerDelegate {
public:
    MenuViewController();
    ~MenuViewController() override;

    MenuPresenter presenter;
    MenuViewControllerListener* listener = nullptr;
    platform::kit::TableView* tableView() const { return m_table; }
    DiffAdapter& adapter() { return *m_adapter; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void scrollToTop() override;
    void onItemClick(const ListItemPtr& item) override;

    void showSections(std::vector<SectionItem> sections, bool animated) override;
    void confirmResetAllProgress() override;
    void openSupport() override;
    void openEntry(const std::string& rowId) override;
    void showProgress() override;
    void flashSuccess() override;
    void hideProgress() override;
    void showError(const std::string& text) override;
    void openSignIn() override;
    void showAccountActions() override;
    void confirmAccountDeletion() override;

    void onSignInClicked(const std::string& itemId) override;
    void onUserClicked(const std::string& itemId) override;
    void onSignedIn() override;

private:
    std::unique_ptr<DiffAdapter> m_adapter;
    platform::kit::TableView* m_table = nullptr;
};
