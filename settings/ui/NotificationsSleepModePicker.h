#pragma once

#include "settings/NotificationsSleepMode.h"
#include "ui/ActionFabRows.h"
#include "ui/BaseBottomDialog.h"
#include "ui/DiffAdapterListener.h"
#include "ui/ToggleRows.h"
#include "ui/ValueRows.h"

#include <functional>
#include <optional>
#include <string>

// The bottom sheet in which the learner edits the reminders' quiet hours: a switch and the start
// and end times. Hands the edited quiet hours to `callback` on Save, nothing otherwise; stores
// nothing itself. Owned by its presentation. Main thread.
class NotificationsSleepModePicker : public BaseBottomDialog,
                                     public DiffAdapterListener,
                                     public SwitchAdapterDelegateListener,
                                     public TimePickerAdapterDelegateListener,
                                     public TwinActionButtonsAdapterDelegateListener {
public:
    // Set by the opener before the view loads.
    std::optional<NotificationsSleepMode> value;
    std::function<void(const NotificationsSleepMode&)> callback;
    std::optional<bool> sleepModeEnabled;
    std::optional<std::string> startTime;
    std::optional<std::string> endTime;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void render();
    // The sections built last.
    const std::vector<SectionItem>& sections() const { return m_sections; }

    void onItemClick(const ListItemPtr& item) override;
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override;
    void onTimeChanged(const TimePickerAdapterDelegate::Item& item, const std::string& time) override;
    void onTimeSelected(const std::string& itemId, const std::string& time);
    void onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;
    void onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;

private:
    std::vector<SectionItem> m_sections;
};
