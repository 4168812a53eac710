#pragma once

#include "learning/rules/WordStatus.h"
#include "platform/base/WeakPtr.h"
#include "ui/MvpTableController.h"
#include "words/WordListOrder.h"
#include "words/WordListSetupPresenter.h"
#include "words/WordListSetupView.h"
#include "words/WordListTranslationMode.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ActionFab;
class WordListController;

// The word list setup: which statuses and categories to list, how translations show and the word
// order, each stored at once, with a full-width button that opens the word list with the choices
// last shown. Owned by its navigation controller; main thread.
class WordListSetupController : public MvpTableController<WordListSetupView, WordListSetupPresenter>, public WordListSetupView {
public:
    explicit WordListSetupController(std::unique_ptr<WordListSetupPresenter> presenter = nullptr);
    ~WordListSetupController() override;

    static constexpr double kButtonFadeDuration = 0.3;

    // What the start button hands to the word list: the state last shown.
    std::optional<std::vector<WordStatus>> wordStatuses;
    std::optional<std::vector<std::string>> selectedCategoriesIds;
    std::optional<WordListTranslationMode> showTranslationMode;
    std::optional<WordListOrder> order;

    WordListSetupPresenter& presenter() { return *m_presenter; }
    ActionFab& btnStart() const { return *m_btnStart; }

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onItemClick(const ListItem& item) override;
    using MvpTableController::onItemClick;

    // WordListSetupView
    void showSections(std::vector<SectionItem> sections) override;
    void showState(const std::vector<WordStatus>& wordStatuses, const std::vector<std::string>& selectedCategoriesIds,
        WordListTranslationMode showTranslationMode, WordListOrder order, bool visible, bool enabled) override;
    void showTranslationModePicker(const std::vector<std::string>& titles, const std::vector<WordListTranslationMode>& options,
        WordListTranslationMode current) override;
    void showOrderPicker(const std::vector<std::string>& titles, const std::vector<WordListOrder>& options, WordListOrder current) override;
    void showWordStatusSelection(const std::set<WordStatus>& selected, bool hasCompletelyLearned) override;

    void onStatusesSelected(const std::set<WordStatus>& statuses);
    void onTranslationModeSelected(WordListTranslationMode mode);
    void onOrderSelected(WordListOrder order);
    // The start button: pushes the word list with the fields above.
    void openWordList();

    // Makes the word list the start button pushes; tests hand in one over their own repository.
    std::function<std::unique_ptr<WordListController>()> makeWordList;

private:
    std::unique_ptr<WordListSetupPresenter> m_presenter;
    ActionFab* m_btnStart = nullptr;
    platform::WeakPtrFactory<WordListSetupController> m_weakFactory { this }; // last member
};
