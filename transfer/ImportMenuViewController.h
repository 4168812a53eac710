#pragma once

#include "platform/base/WeakPtr.h"
#include "transfer/ImportCategoryView.h"
#include "transfer/ImportMenuPresenter.h"
#include "ui/CustomNavigationController.h"
#include "ui/MvpTableController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CategoryToImportProvider;

// The entry to every import started inside the application: three options, each opening the
// document picker for its kind of file, then the package screen or the import category screen
// pushed on the same stack. The root of its own page sheet. Owns its presenter; the import delegate
// is not owned unless the menu was made with a callback. Main thread.
class ImportMenuViewController final : public MvpTableController<ImportMenuView, ImportMenuPresenter>, public ImportMenuView {
public:
    explicit ImportMenuViewController(CategoryToImportProvider& provider);
    ~ImportMenuViewController() override;

    // The menu as the only screen of a new page-sheet navigation controller; the caller presents it.
    static std::unique_ptr<CustomNavigationController> create(ImportCategoryViewControllerDelegate* delegate,
        std::optional<std::string> categoryId);
    // The one entry for screens below the import folder: presents the menu over `from`, animated;
    // `onCategoryImported` runs after a successful import.
    static void present(platform::kit::ViewController& from, std::optional<std::string> categoryId,
        std::function<void()> onCategoryImported);

    CategoryToImportProvider& categoryToImportProvider;
private:
    std::unique_ptr<ImportMenuPresenter> m_presenter; // the one owner; `presenter` names it

public:
    ImportMenuPresenter& presenter;
    ImportCategoryViewControllerDelegate* importControllerDelegate = nullptr;
    std::optional<std::string> categoryId;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    DiffAdapter& adapter() override { return MvpTableController::adapter(); }
    void viewDidLoad() override;
    void onItemClick(const ListItem& item) override { presenter.onItemClick(item); }
    void onCancelClicked();

    // ImportMenuView
    void showSections(const std::vector<SectionItem>& sections) override;
    void openLexafyPicker() override;
    void openApkgPicker() override;
    void openCsvPicker() override;

    // The picked file of each option.
    void lexafyFilePicked(const std::string& path);
    void apkgFilePicked(const std::string& path);
    void csvFilePicked(const std::string& path);

    platform::WeakPtr<ImportMenuViewController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    void pushImportCategory();
    std::unique_ptr<ImportCategoryViewControllerDelegate> m_ownedDelegate;
    platform::WeakPtrFactory<ImportMenuViewController> m_weakFactory { this }; // last member
};
