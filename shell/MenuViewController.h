#pragma once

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
};

// Decides the menu's rows and carries out what they stand for. Main thread.
class MenuPresenter final : public Presenter<MenuView> {
public:
    void attach(MenuView& view) override;
    void reload();
    void onItemClick(const ListItem& item);
    void resetAllProgress();
    // `backupWarning`: the red line under "backup" while a backup is due.
    static std::vector<SectionItem> buildSections(const std::optional<std::string>& backupWarning, bool isRated);
};

class MenuViewController final : public MvpController<MenuView, MenuPresenter>,
                                 public MenuView,
                                 public DiffAdapterListener,
                                 public MainScrollableTab {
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

private:
    std::unique_ptr<DiffAdapter> m_adapter;
    platform::kit::TableView* m_table = nullptr;
};
