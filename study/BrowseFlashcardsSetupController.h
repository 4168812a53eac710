#pragma once

#include "study/BrowseFlashcardsMode.h"
#include "study/BrowseFlashcardsSetupPresenter.h"
#include "study/BrowseFlashcardsSetupView.h"
#include "ui/MvpTableController.h"
#include "ui/ToggleRows.h"
#include "ui/ValueRows.h"

#include <memory>
#include <optional>

class ActionFab;

// The browse setup: statuses, card direction, categories and, per mode, the two switches or the two
// delays, with a floating start button that opens the browse screen. Owned by its navigation
// controller; main thread.
class BrowseFlashcardsSetupController : public MvpTableController<BrowseFlashcardsSetupView, BrowseFlashcardsSetupPresenter>,
                                        public BrowseFlashcardsSetupView,
                                        public SwitchAdapterDelegateListener,
                                        public SliderAdapterDelegateListener {
public:
    explicit BrowseFlashcardsSetupController(std::unique_ptr<BrowseFlashcardsSetupPresenter> presenter = nullptr);
    ~BrowseFlashcardsSetupController() override;

    // Set by the opener before the view loads.
    std::optional<BrowseFlashcardsMode> mode;

    BrowseFlashcardsSetupPresenter& presenter() { return *m_presenter; }
    ActionFab& btnStart() const { return *m_btnStart; }

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;

    void onItemClick(const ListItem& item) override;
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override;
    void onSliderValueChanged(const SliderAdapterDelegate::Item& item, const SliderAdapterDelegate::Value& value) override;

    void updateSections(std::vector<SectionItem> sections) override;
    void setStartState(bool hidden, bool enabled) override;
    void showWordCardModePicker(const std::vector<std::string>& titles, const std::vector<WordCardMode>& values, WordCardMode selected) override;
    void showWordStatusDialog(const std::set<WordStatus>& selected, bool hasCompletelyLearned) override;
    void onWordStatusesSelected(const std::set<WordStatus>& statuses);
    void onWordCardModeSelected(WordCardMode cardMode);
    void start();

private:
    std::unique_ptr<BrowseFlashcardsSetupPresenter> m_presenter;
    ActionFab* m_btnStart = nullptr;
    platform::WeakPtrFactory<BrowseFlashcardsSetupController> m_weakFactory { this }; // last member
};
