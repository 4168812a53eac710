#pragma once

#include "platform/kit/AttributedText.h"
#include "ui/BaseBottomDialog.h"

#include <optional>
#include <string>
#include <vector>

// A bottom sheet with a title, a formatted text and one button that closes it: release notes,
// hints and notices. The caller fills the fields before presenting it with presentPanModal; the
// rows are built once, when the view loads. Owned by its presentation. Main thread.
class ModalInfoViewController : public BaseBottomDialog {
public:
    std::optional<std::string> titleString;
    std::optional<platform::kit::AttributedText> text;
    std::optional<std::string> acceptButtonTitle;
    // Inset-grouped table with a clear title, else a plain table on the dialog's foreground.
    bool insetGrouped = true;

    std::unique_ptr<platform::kit::TableView> createTableView() override;
    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    // The sections the sheet shows (before the handle's own section).
    std::vector<SectionItem> sections() const;
};
