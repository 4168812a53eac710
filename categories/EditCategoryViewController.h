#pragma once

#include "categories/EditCategoryPresenter.h"
#include "categories/IconSelectionAdapterDelegate.h"
#include "platform/base/WeakPtr.h"
#include "ui/CustomNavigationController.h"
#include "ui/MvpTableController.h"
#include "ui/TextEntryRows.h"

#include <memory>
#include <optional>

// The screen that creates a custom category or edits one: the name row and the icon grid, cancel on
// the left and save on the right. Presented as a page sheet in its own navigation controller, which
// the caller presents; closes itself on success or cancel and stays open with the typed values on a
// failure. Owns its presenter; the delegate is not owned. Main thread.
class EditCategoryViewController final : public MvpTableController<EditCategoryView, EditCategoryPresenter>,
                                         public EditCategoryView,
                                         public TextViewEditableAdapterDelegateListener,
                                         public IconSelectionAdapterDelegateListener {
public:
    EditCategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings);
    ~EditCategoryViewController() override;

    // The screen in a new page-sheet navigation controller; none for create mode.
    static std::unique_ptr<CustomNavigationController> create(DataRepository& dataRepository, SettingsDefaults& settings,
        std::optional<Category> category, EditCategoryViewControllerDelegate* delegate);

private:
    std::unique_ptr<EditCategoryPresenter> m_presenter; // the one owner; `presenter` names it

public:
    EditCategoryPresenter& presenter;
    std::optional<Category> category;
    EditCategoryViewControllerDelegate* delegate = nullptr;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    DiffAdapter& adapter() override { return MvpTableController::adapter(); }
    void viewDidLoad() override;

    void onCancelClicked();
    void onSaveClicked();

    // EditCategoryView
    void focusItem(const std::string& itemId) override;
    void categorySaved(const Category& category) override;
    void showError(const std::string& message) override;
    void close() override;

    void onTextChanged(const std::string& itemId, const std::string& text) override;
    void onIconSelected(const std::string& iconName) override;

    platform::WeakPtr<EditCategoryViewController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    std::shared_ptr<TextViewEditableAdapterDelegate> m_textViewEditableDelegate;
    std::shared_ptr<IconSelectionAdapterDelegate> m_iconSelectionDelegate;
    platform::WeakPtrFactory<EditCategoryViewController> m_weakFactory { this }; // last member
};
