#pragma once

#include "learning/rules/WordStatus.h"
#include "persistence/NativeLanguage.h"
#include "platform/base/WeakPtr.h"
#include "ui/MvpTableController.h"
#include "words/EditWordViewController.h"
#include "words/WordListOrder.h"
#include "words/WordListPresenter.h"
#include "words/WordListTranslationMode.h"
#include "words/WordListView.h"
#include "words/WordReviewAdapterDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioPlayer;

// The chosen words as a plain list: the PDF export row, then one row per word with its status
// strip, its translation (or the eye that reveals it) and a speech button. A row opens the word's
// action sheet; the screen carries out the choice through its presenter, asks before removing, and
// opens the word form and the export. Pushed by the word list setup, which sets the four choices
// before the view loads. Owned by its navigation controller; main thread.
class WordListController : public MvpTableController<WordListView, WordListPresenter>,
                           public WordListView,
                           public WordReviewAdapterDelegateListener,
                           public EditWordViewControllerDelegate {
public:
    explicit WordListController(std::unique_ptr<WordListPresenter> presenter = nullptr, AudioPlayer* audioPlayer = nullptr);
    ~WordListController() override;

    std::optional<std::vector<WordStatus>> wordStatuses;
    std::optional<std::vector<std::string>> selectedCategoriesIds;
    std::optional<WordListTranslationMode> showTranslationMode;
    std::optional<WordListOrder> order;

    WordListPresenter& presenter() { return *m_presenter; }

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void onItemClick(const ListItem& item) override;
    using MvpTableController::onItemClick;

    // WordListView
    void showSections(std::vector<SectionItem> sections) override;
    void showActionSucceeded() override;
    void showWordActions(const Word& word, const std::vector<Category>& copyTargets) override;
    void openPrint(const std::vector<Word>& words) override;

    // WordReviewAdapterDelegateListener
    void onShowTranslationClick(const ListItem& item) override;
    void onSpeakClick(const ListItem& item) override;

    // EditWordViewControllerDelegate
    void onWordSaved(const Word& word) override;
    void onExistingWordCopied(const Word&, const std::string&) override { }

    void speakWord(const ListItem& item);
    void openEditWord(const Word& word);
    void showConfirmation(std::function<void()> confirm, const std::string& confirmTitle, const std::string& message);

private:
    std::unique_ptr<WordListPresenter> m_presenter;
    NativeLanguage m_nativeLang;
    AudioPlayer* m_audioPlayer;
    platform::WeakPtrFactory<WordListController> m_weakFactory { this }; // last member
};
