#pragma once

#include "categories/ChooseCategoryView.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Keyboard.h"
#include "transfer/ImportCategoryPresenter.h"
#include "ui/ActionFab.h"
#include "ui/MvpTableController.h"
#include "ui/SegmentedControls.h"
#include "ui/TextEntryRows.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::kit {
class Window;
}

// The screen every import ends on: the target (a new category or one to merge into), the words the
// import adds and those already there, and the import button floating over the list. Pushed by the
// import menu or the package screen, or the root of its own page sheet for an opened file. Owns its
// presenter; the delegate is not owned. Main thread.
class ImportCategoryViewController final : public MvpTableController<ImportCategoryView, ImportCategoryPresenter>,
                                           public ImportCategoryView,
                                           public TextViewEditableAdapterDelegateListener,
                                           public LargeSegmentedControlAdapterDelegateListener,
                                           public ChooseCategoryViewControllerDelegate {
public:
    ImportCategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings, CategoryToImportProvider& provider);
    ~ImportCategoryViewController() override;

    // A screen over the shared services; the creator pushes it (or makes it a sheet's root).
    static std::unique_ptr<ImportCategoryViewController> create(ImportCategoryViewControllerDelegate* delegate,
        std::optional<std::string> targetCategoryId);

private:
    std::unique_ptr<ImportCategoryPresenter> m_presenter; // the one owner; `presenter` names it

public:
    ImportCategoryPresenter& presenter;
    ImportCategoryViewControllerDelegate* delegate = nullptr;
    std::optional<std::string> targetCategoryId;
    bool rootViewController = false;
    ActionFab* importButton = nullptr;
    double importButtonBottomMargin = 16;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    DiffAdapter& adapter() override { return MvpTableController::adapter(); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void onItemClick(const ListItem& item) override;
    void onCancelClicked();
    void keyboardWillShow(std::optional<platform::kit::Rect> endFrame);
    void keyboardWillHide();

    // ImportCategoryView
    void showSections(const std::vector<SectionItem>& sections) override;
    void setReading(bool reading) override;
    void setImportEnabled(bool enabled) override;
    void showError(const rx::Error& error) override;
    void showWrongFlavorError(const std::string& flavor);
    void showImportError(const std::string& message) override;
    void focusItem(const std::string& itemId) override;
    void shakeItem(const std::string& itemId) override;
    void onImportFinished() override;
    void openCategoryChooser(const std::string& currentCategoryId) override;
    CircularProgressView* dataLoadingIndicator() override { return m_loadingIndicator; }
    CircularProgressView* progressDialogIndicator() override { return m_progressDialogIndicator; }
    void showImportProgress() override;
    void hideImportProgress(bool success, std::function<void()> completion) override;

    void onTextChanged(const std::string& itemId, const std::string& text) override;
    void onSegmentSelected(const std::string& optionId) override;
    void onCategoryChosen(const std::string& categoryId) override;

    platform::WeakPtr<ImportCategoryViewController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    void closeSheet();
    // After the alert of a file that could not be read.
    void leaveAfterReadingError();
    void placeImportButton();

    CircularProgressView* m_loadingIndicator = nullptr;
    CircularProgressView* m_progressDialogIndicator = nullptr;
    ActionFab::BottomConstraint* m_importBottom = nullptr;
    std::shared_ptr<TextViewEditableAdapterDelegate> m_textEditAdapter;
    platform::kit::KeyboardSubscription m_keyboard;
    platform::WeakPtrFactory<ImportCategoryViewController> m_weakFactory { this }; // last member
};
