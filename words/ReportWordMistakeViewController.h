/*
 * Declares the controller that shows the report form and carries out what its presenter asks,
 * while listening to list-row events and to the word editor. Its list adapter is always made on
 * first use, and so is its presenter unless one is passed in, which is why word and translation
 * must be set before the view loads.
 */
#pragma once

#include "ui/ChipsRow.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/MvpController.h"
#include "ui/TextEntryRows.h"
#include "ui/ToggleRows.h"
#include "words/EditWordViewController.h"
#include "words/ReportWordMistakePresenter.h"
#include "words/ReportWordMistakeView.h"

#include <memory>
#include <string>

namespace platform::kit {
class TableView;
}

// The mistake-report screen: a small list form with a send button in the navigation bar. Opened
// modally (create()) by the word sheets of the learning, browse and category screens. Owns its
// presenter and its list; main thread.
class ReportWordMistakeViewController : public MvpController<ReportWordMistakeView, ReportWordMistakePresenter>,
                                        public ReportWordMistakeView,
                                        public DiffAdapterListener,
                                        public TextViewEditableAdapterDelegateListener,
                                        public ChipsAdapterDelegateListener,
                                        public SwitchAdapterDelegateListener,
                                        public EditWordViewControllerDelegate {
public:
    explicit ReportWordMistakeViewController(std::unique_ptr<ReportWordMistakePresenter> presenter = nullptr);
    ~ReportWordMistakeViewController() override;

    // Read only when no presenter was injected, by the first presenter() call.
    std::string word;
    std::string translation;

    // The screen in its own navigation controller, as a page sheet; the caller presents it.
    static std::unique_ptr<platform::kit::ViewController> create(const std::string& word, const std::string& translation,
                                                                 std::unique_ptr<ReportWordMistakePresenter> presenter = nullptr);

    ReportWordMistakePresenter& presenter();
    // Valid only after viewDidLoad; before that the pointer is null.
    platform::kit::TableView& tableView() const { return *m_tableView; }
    DiffAdapter& adapter();
    // Mirrors the Send item's last enabled state; false until the presenter says otherwise.
    bool isSendEnabled() const { return m_sendEnabled; }

    void viewDidLoad() override;

    void updateSections(std::vector<SectionItem> sections) override;
    void setSendEnabled(bool enabled) override;
    void showProgress() override;
    void hideProgress() override;
    void onReportSent() override;
    void showError(const std::string& description) override;
    void showWordActions(const Word& word, const std::vector<Category>& categories) override;

    void onItemClick(const ListItemPtr& item) override;
    void onTextChanged(const std::string& itemId, const std::string& text) override;
    void onChipClicked(const ChipsAdapterDelegate::Item& item, const ChipsAdapterDelegate::Chip& chip) override;
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override;
    void onWordSaved(const Word& word) override;
    // Ignored; only onWordSaved re-runs the lookup.
    void onExistingWordCopied(const Word&, const std::string&) override { }

private:
    void updateBarButtons();

    // Null until presenter() creates one, unless one was passed to the constructor.
    std::unique_ptr<ReportWordMistakePresenter> m_presenter;
    // Created by adapter() on first use and released in the destructor after the presenter is
    // detached.
    std::unique_ptr<DiffAdapter> m_adapter;
    // Not owning: the view took the table in addSubview.
    platform::kit::TableView* m_tableView = nullptr;
    bool m_sendEnabled = false;
};
