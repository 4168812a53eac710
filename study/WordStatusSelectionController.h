#pragma once

#include "learning/rules/WordStatus.h"
#include "study/WordStatusSelectionAdapterDelegate.h"
#include "ui/ActionFabRows.h"
#include "ui/BaseBottomDialog.h"
#include "ui/DiffAdapterListener.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

// The bottom sheet in which the learner ticks the word statuses to include. Save hands the ticked
// set to the listener and is off while nothing is ticked; Cancel reports nothing. Owned by its
// presentation; main thread.
class WordStatusSelectionController : public BaseBottomDialog,
                                      public DiffAdapterListener,
                                      public TwinActionButtonsAdapterDelegateListener {
public:
    using Listener = std::function<void(const std::set<WordStatus>&)>;

    // COMPLETELY_LEARNED is offered (and kept pre-selected) only when `hasCompletelyLearned`.
    static std::unique_ptr<WordStatusSelectionController> create(const std::set<WordStatus>& selected, bool hasCompletelyLearned, Listener listener);

    std::set<WordStatus> selectedStatuses;
    bool hasCompletelyLearned = false;
    Listener listener;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    std::vector<SectionItem> buildSections() const;
    void reload();

    void onItemClick(const ListItemPtr& item) override;
    void onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;
    void onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;
};
