#pragma once

#include "persistence/Word.h"
#include "platform/base/WeakPtr.h"
#include "transfer/PrintWordsPresenter.h"
#include "transfer/PrintWordsView.h"
#include "ui/MvpTableController.h"
#include "ui/ToggleRows.h"

#include <memory>
#include <optional>
#include <vector>

class ActionFab;
class CircularProgressView;

// The print options of a word list with a floating print button; printing stores the options,
// makes the PDF file and offers it through the share sheet. Pushed by the word list with its words
// set before the view loads. Owned by its navigation controller; owns its presenter. Main thread.
class PrintWordsController final : public MvpTableController<PrintWordsView, PrintWordsPresenter>,
                                   public PrintWordsView,
                                   public SwitchAdapterDelegateListener {
public:
    // Over the shared PDF maker and the stored print options.
    PrintWordsController();
    explicit PrintWordsController(std::unique_ptr<PrintWordsPresenter> presenter);
    ~PrintWordsController() override;

    // A screen for `words`, ready to be pushed.
    static std::unique_ptr<PrintWordsController> create(std::vector<Word> words);

    std::optional<std::vector<Word>> words;
    ActionFab* btnStart = nullptr;
    PrintWordsPresenter& presenter() { return *m_presenter; }
    // The progress view of the running print; none otherwise.
    CircularProgressView* progressView = nullptr;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void onItemClick(const ListItem& item) override;
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override;

    // PrintWordsView
    void showSections(std::vector<SectionItem> sections) override;
    void showExamplesCountDialog(int64_t currentCount) override;
    void showTextSizePicker(const std::vector<std::string>& titles, const std::vector<PrintWordsTextSize>& values,
        PrintWordsTextSize currentSize) override;
    void showPrintProgress() override;
    void setPrintProgress(double fraction) override;
    void hidePrintProgress(bool success) override;
    void shareFile(const std::string& path) override;

    platform::WeakPtr<PrintWordsController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    std::unique_ptr<PrintWordsPresenter> m_presenter;
    platform::WeakPtrFactory<PrintWordsController> m_weakFactory { this }; // last member
};
