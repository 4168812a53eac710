#pragma once

#include "platform/base/WeakPtr.h"
#include "transfer/ApkgImportPresenter.h"
#include "transfer/ImportCategoryView.h"
#include "ui/MvpTableController.h"
#include "ui/ToggleRows.h"

#include <memory>
#include <optional>
#include <string>

class ActionFab;
class CircularProgressView;

// The package screen: reads one package with a ring, lists its note types with their field
// mapping, and on its button prepares the words and pushes the import category screen. Pushed by
// the import menu or the root of its own page sheet for an opened package. Owns its presenter; the
// delegate is not owned. Main thread.
class ApkgImportViewController final : public MvpTableController<ApkgImportView, ApkgImportPresenter>,
                                       public ApkgImportView,
                                       public SwitchAdapterDelegate::Listener {
public:
    ApkgImportViewController(ApkgReader& reader, CategoryToImportProvider& provider);
    ~ApkgImportViewController() override;

    static std::unique_ptr<ApkgImportViewController> create(const std::string& fileUrl, std::optional<std::string> categoryId,
        ImportCategoryViewControllerDelegate* delegate);

private:
    std::unique_ptr<ApkgImportPresenter> m_presenter; // the one owner; `presenter` names it

public:
    ApkgImportPresenter& presenter;
    ImportCategoryViewControllerDelegate* delegate = nullptr;
    std::string fileUrl;
    std::optional<std::string> categoryId;
    bool rootViewController = false;
    ActionFab* importButton = nullptr;
    CircularProgressView* loadingIndicator = nullptr;
    CircularProgressView* wordsPreparingProgressView = nullptr;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    DiffAdapter& adapter() override { return MvpTableController::adapter(); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onItemClick(const ListItem& item) override;
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override { presenter.onSwitchToggled(item, isOn); }
    void onCancelClicked();

    // ApkgImportView
    void showSections(const std::vector<SectionItem>& sections) override;
    void setLoadingProgress(double fraction) override;
    void setImportWordsCount(int64_t count) override;
    void showError(const rx::Error& error, bool close) override;
    void showLoading() override;
    void setReading(bool reading) override;
    void showWordsPreparingProgress() override;
    void setWordsPreparingProgress(double fraction) override;
    void hideWordsPreparingProgress() override;
    void openImportCategory() override;
    void showFieldPicker(const std::string& title, const std::vector<std::string>& titles, const std::vector<std::string>& subtitles,
        const std::vector<std::string>& values, const std::string& selected) override;

    platform::WeakPtr<ApkgImportViewController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    CategoryToImportProvider& m_provider;
    platform::WeakPtrFactory<ApkgImportViewController> m_weakFactory { this }; // last member
};
