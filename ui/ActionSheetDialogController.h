/*
 * Declares the action sheet controller: its fixed sizes and delays, and the state shared by
 * create, updateTableHeight, layout and the pan-modal hooks.
 */
#pragma once

#include "platform/kit/TableView.h"
#include "platform/kit/ViewController.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/PanModalPresentable.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A list of actions over a separate cancel row, in a bottom sheet sized to its content (at most
// three quarters of its view, then the actions scroll). Tapped rows go to the listener; the cancel
// row just closes. Main thread.
class ActionSheetDialogController : public platform::kit::ViewController, public PanModalPresentable, public DiffAdapterListener {
public:
    static constexpr const char* kCancelId = "ActionSheetDialogController.cancel";
    // 52 pt cancel table plus 8 pt above it and 8 pt below it.
    static constexpr double kCancelAreaHeight = 52 + 16;
    // Seconds setItems waits before re-measuring after an update that is not the first.
    static constexpr double kRelayoutDelay = 0.3;
    // Seconds passed to dismissDialogWithAction.
    static constexpr double kDismissDelay = 0.2;

    using Listener = std::function<void(const ListItemPtr&, ActionSheetDialogController&)>;
    static std::unique_ptr<ActionSheetDialogController> create(std::vector<ListItemPtr> items, Listener listener,
        std::vector<DiffAdapterDelegatePtr> extraDelegates);
    ~ActionSheetDialogController() override;

    // Receives every tapped row except cancel, along with the sheet, so it can dismiss or update
    // it.
    Listener listener;
    // Read in viewDidLoad; when absent, the section is empty.
    std::optional<std::vector<ListItemPtr>> initialItems;
    // Appended after the built-in button delegate.
    std::optional<std::vector<DiffAdapterDelegatePtr>> extraDelegates;
    // Set by updateTableHeight when the content is taller than the cap.
    bool scrollableContent = false;
    // 75% of the view's height, recomputed on each updateTableHeight.
    double maxNonScrollableContentHeight = 0;
    double sheetCornerRadius = 0;
    bool sheetShowsDragIndicator = false;

    platform::kit::TableView& tableView() const { return *m_table; }
    platform::kit::TableView& bottomTableView() const { return *m_bottomTable; }
    DiffAdapter* adapter() const { return m_adapter.get(); }
    double tableHeight() const { return m_tableHeight; }

    void setItems(std::vector<SectionItem> sections);
    void dismissWithAction(std::function<void()> action, bool runAfterDismissal);
    void updateTableHeight();
    double sheetHeight() const;

    void onItemClick(const ListItemPtr& item) override;

    platform::kit::ViewController& asViewController() override { return *this; }
    platform::kit::ScrollView* sheetScrollView() const override;
    PanModalHeight shortFormHeight() const override { return PanModalHeight::contentHeight(sheetHeight()); }
    PanModalHeight longFormHeight() const override { return PanModalHeight::contentHeight(sheetHeight()); }
    double cornerRadius() const override { return sheetCornerRadius; }
    platform::kit::Color panModalBackgroundColor() const override;
    bool showDragIndicator() const override { return sheetShowsDragIndicator; }
    bool anchorModalToLongForm() const override { return false; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    ActionSheetDialogController();
    void layoutTables();

    platform::kit::TableView* m_table = nullptr; // owned by the view
    platform::kit::TableView* m_bottomTable = nullptr;
    std::unique_ptr<DiffAdapter> m_adapter;
    std::unique_ptr<DiffAdapter> m_bottomAdapter;
    // Height layoutTables gives the actions table, clamped between 0 and
    // maxNonScrollableContentHeight.
    double m_tableHeight = 0;
};
