/*
 * Edits notification quiet hours in a bottom sheet. viewDidLoad copies the opener's value, or an
 * enabled default, into three working fields. Each edit writes one of those fields and calls
 * render, which rebuilds both sections from them and hands the list to the dialog delegate. Save
 * reports the working fields through callback and closes the sheet; Cancel closes it without
 * calling callback.
 */
#include "settings/ui/NotificationsSleepModePicker.h"

#include "core/Localization.h"

std::vector<DiffAdapterDelegatePtr> NotificationsSleepModePicker::delegates()
{
    // One delegate for each row kind that render builds: the switch, the two time rows and the
    // button pair.
    return { std::make_shared<SwitchAdapterDelegate>(true, this), std::make_shared<TimePickerAdapterDelegate>(this, true),
        std::make_shared<TwinActionButtonsAdapterDelegate>(this) };
}

void NotificationsSleepModePicker::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    // With no value from the opener, the sheet starts switched on at the default hours. Save
    // without edits then hands back that default, not an empty mode.
    const NotificationsSleepMode shown = value.value_or(
        NotificationsSleepMode(true, NotificationsSleepMode::kDefaultStart, NotificationsSleepMode::kDefaultEnd));
    sleepModeEnabled = shown.enabled;
    startTime = shown.start;
    endTime = shown.end;
    render();
}

void NotificationsSleepModePicker::render()
{
    // The working fields are unset only before viewDidLoad fills them. Falling back to off and
    // empty times lets render run even then.
    const bool enabled = sleepModeEnabled.value_or(false);
    std::vector<ListItemPtr> main {
        makeItem<SwitchAdapterDelegate::Item>("sleep_mode", localized("settings_notifications_sleep_mode"), enabled, std::nullopt, false,
            true),
        makeItem<TimePickerAdapterDelegate::Item>("time_start", localized("settings_notifications_sleep_mode_start"),
            startTime.value_or(""), enabled),
        makeItem<TimePickerAdapterDelegate::Item>("time_end", localized("settings_notifications_sleep_mode_end"), endTime.value_or(""),
            enabled),
    };
    std::vector<ListItemPtr> buttons { makeItem<TwinActionButtonsAdapterDelegate::Item>("buttons", localized("common_cancel"),
        localized("common_save"), ActionFab::Appearance::ClearAccent, ActionFab::Appearance::Accent, true) };
    // The whole list is replaced on every render, so sections() always reports what was last
    // handed to the delegate.
    m_sections.clear();
    m_sections.emplace_back(std::move(main), "main");
    // Both sections carry the id "main"; the second goes by its own id so the diffing tells them apart.
    m_sections.emplace_back(std::move(buttons), "main_buttons");
    dialogDelegate().setSections(m_sections, false);
}

void NotificationsSleepModePicker::onItemClick(const ListItemPtr& item)
{
    // A tap on the switch row flips the same state as the switch itself. Taps on rows with any
    // other id are ignored.
    if (item && item->id == "sleep_mode") {
        sleepModeEnabled = !sleepModeEnabled.value_or(false);
        render();
    }
}

void NotificationsSleepModePicker::onSwitchToggled(const SwitchAdapterDelegate::Item&, bool isOn)
{
    sleepModeEnabled = isOn;
    render();
}

void NotificationsSleepModePicker::onTimeChanged(const TimePickerAdapterDelegate::Item& item, const std::string& time)
{
    // Picker changes go through onTimeSelected, keyed by the row id, so both routes update the
    // fields the same way.
    onTimeSelected(item.id, time);
}

void NotificationsSleepModePicker::onTimeSelected(const std::string& itemId, const std::string& time)
{
    // Unknown ids return before render, so the sheet stays unchanged. Times are stored as given,
    // with no format check here.
    if (itemId == "time_start")
        startTime = time;
    else if (itemId == "time_end")
        endTime = time;
    else
        return;
    render();
}

// Cancel never calls callback, so the opener's quiet hours stay as they were.
void NotificationsSleepModePicker::onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item&) { dismiss(true); }

void NotificationsSleepModePicker::onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    // An empty callback still lets the sheet close. Unset fields are reported as off with empty
    // times.
    if (callback)
        callback(NotificationsSleepMode(sleepModeEnabled.value_or(false), startTime.value_or(""), endTime.value_or("")));
    dismiss(true);
}
