#pragma once

#include "ui/BaseBottomDialog.h"
#include "ui/DiffAdapterListener.h"

#include <functional>
#include <optional>
#include <vector>

// A bottom sheet of caller-built sections; every tapped row goes to the listener, which closes
// the sheet when it wants to. `items` and `delegates` are set before the sheet loads. Main thread.
class BottomSheetMenuDialogController : public BaseBottomDialog, public DiffAdapterListener {
public:
    std::function<void(const ListItemPtr&, BottomSheetMenuDialogController&)> itemSelectionListener;
    std::optional<std::vector<SectionItem>> items;
    std::optional<std::vector<DiffAdapterDelegatePtr>> rowDelegates;

    std::vector<DiffAdapterDelegatePtr> delegates() override { return rowDelegates.value_or(std::vector<DiffAdapterDelegatePtr> {}); }
    void viewDidLoad() override
    {
        BaseBottomDialog::viewDidLoad();
        dialogDelegate().setSections(items.value_or(std::vector<SectionItem> {}));
    }
    void onItemClick(const ListItemPtr& item) override
    {
        if (itemSelectionListener)
            itemSelectionListener(item, *this);
    }
};
