#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Image.h"
#include "ui/BaseBottomDialog.h"

#include <functional>
#include <optional>
#include <string>

// The sheet-style alert: a picture, a title, a styled text and one or two large buttons. A button
// without an action closes the alert; one with an action leaves closing to it. onDismissed runs
// exactly once, whichever way the alert goes (button, drag, tap outside, its presenter).
// Main thread.
class BottomAlertViewController : public BaseBottomDialog {
public:
    std::optional<std::string> titleString;
    std::optional<platform::kit::AttributedText> text;
    std::optional<platform::kit::Image> icon;
    std::string primaryButtonTitle;
    std::optional<std::string> secondaryButtonTitle;
    std::function<void(BottomAlertViewController&)> onPrimaryButtonClicked;
    std::function<void(BottomAlertViewController&)> onSecondaryButtonClicked;
    std::function<void()> onDismissed;

    BottomAlertViewController();
    ~BottomAlertViewController() override;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    std::unique_ptr<platform::kit::TableView> createTableView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void sheetDidDismiss() override;
    void onButtonClick(const std::string& itemId);
    std::vector<SectionItem> sections() const;

private:
    void notifyDismissed();
    bool m_dismissNotified = false;
};
