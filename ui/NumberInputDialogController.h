#pragma once

#include "ui/ActionFabRows.h"
#include "ui/BaseBottomDialog.h"
#include "ui/TextEntryRows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Asks for one whole number between minValue and maxValue in a bottom sheet and reports it, just
// before closing, only when it is valid and differs from initialValue. Invalid input shakes the
// field. Cancel, dragging and tapping away report nothing. Main thread.
class NumberInputDialogController : public BaseBottomDialog,
                                    public TextFieldAdapterDelegateListener,
                                    public TwinActionButtonsAdapterDelegateListener {
public:
    static constexpr double kFocusDelay = 0.1;

    std::optional<std::string> dialogTitle;
    std::optional<int64_t> initialValue;
    std::optional<int64_t> currentValue;
    std::optional<std::string> placeholder;
    std::optional<int64_t> minValue;
    std::optional<int64_t> maxValue;
    std::optional<std::string> templateStringId;
    std::optional<std::string> note;
    std::function<void(int64_t)> onNumberSelectedListener;

    NumberInputDialogController();
    ~NumberInputDialogController() override;

    TextFieldAdapterDelegate& textFieldDelegate();
    // Characters the field accepts: enough for maxValue (and minValue), at least one.
    int maxLength() const;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void render();
    void save();

    void onTextChanged(const std::string& itemId, const std::string& text) override;
    void onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;
    void onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;

private:
    std::shared_ptr<TextFieldAdapterDelegate> m_textFieldDelegate;
};
