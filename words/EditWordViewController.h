#pragma once

#include "categories/ChooseCategoryView.h"
#include "persistence/Word.h"
#include "ui/ChipsRow.h"
#include "ui/KeyboardScrollHelper.h"
#include "ui/MvpTableController.h"
#include "ui/TextEntryRows.h"
#include "ui/ToggleRows.h"
#include "words/AudioAdapterDelegate.h"
#include "words/ChosenPictureAdapterDelegate.h"
#include "words/EditWordPresenter.h"
#include "words/EditWordView.h"
#include "words/PicturePickerViewController.h"
#include "words/WordExampleAdapterDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ButtonAdapterDelegate;
class PoweredByAdapterDelegate;

// Told by the word form about what it saved. Implemented by the screens that open the form.
class EditWordViewControllerDelegate {
public:
    virtual ~EditWordViewControllerDelegate() = default;
    virtual void onWordSaved(const Word& word) = 0;
    virtual void onExistingWordCopied(const Word& word, const std::string& categoryId) = 0;
};

// The screens of folders below this one that the word form opens; app/ fills them at start. An
// empty entry opens nothing.

// The add/edit-word form. A thin screen: the presenter builds every row and does the loading and
// saving; the screen creates the row kinds, passes every action on and tells its opener about
// saves. Opened modally in its own navigation controller (show()), it closes itself after a save.
// Owns its presenter; main thread.
class EditWordViewController : public MvpTableController<EditWordView, EditWordPresenter>,
                               public ChooseCategoryViewControllerDelegate,
                               public EditWordView,
                               public TextViewEditableAdapterDelegateListener,
                               public ChipsAdapterDelegateListener,
                               public ChosenPictureAdapterDelegateListener,
                               public WordExampleAdapterDelegateListener,
                               public AudioAdapterDelegateListener,
                               public SwitchAdapterDelegateListener,
                               public CheckBoxAdapterDelegateListener,
                               public PicturePickerViewControllerDelegate {
public:
    explicit EditWordViewController(std::unique_ptr<EditWordPresenter> presenter = nullptr);
    ~EditWordViewController() override;

    // Set by the opener before the screen loads. The delegate is the opener, which outlives the form
    // it presents (null: nobody is told).
    EditWordViewControllerDelegate* delegate = nullptr;
    std::optional<std::string> categoryId;
    std::optional<Word> word;
    std::optional<std::string> initialWordStr;

    struct Options {
        std::optional<std::string> categoryId;
        std::optional<Word> word;
        std::optional<std::string> initialWordStr;
        EditWordViewControllerDelegate* delegate = nullptr;
    };
    // The form in its own navigation controller, as a page sheet, ready to present.
    static std::unique_ptr<platform::kit::ViewController> makeModal(Options options, std::unique_ptr<EditWordPresenter> presenter = nullptr);
    // Presents the form over `from`, animated; logs "word_add_open" for a new word.
    static EditWordViewController* show(platform::kit::ViewController& from, Options options);

    EditWordPresenter& presenter() { return *m_presenter; }
    KeyboardScrollHelper& keyboardScrollHelper() { return m_keyboardScrollHelper; }
    ChosenPictureAdapterDelegate& chosenPictureDelegate();
    bool isSaveEnabled() const { return m_saveEnabled; }

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void onItemClick(const ListItem& item) override;
    void onCancelClicked();
    void onSaveClicked();
    void save();

    // EditWordView
    void updateSections(std::vector<SectionItem> sections) override;
    void focusField(const std::string& id) override;
    void scrollToBottom() override;
    void focusExample(const std::string& id) override;
    void shakeFields(const std::vector<std::string>& ids) override;
    void onWordSaved(const Word& word) override;
    void onExistingWordCopied(const Word& word, const std::string& categoryId) override;
    void onSaveFailed() override;
    void setSaveEnabled(bool enabled) override;
    void showExistingWordActions(const std::optional<Category>& category, const Word& word,
                                 const std::vector<Category>& wordCategories) override;
    void openCategoryChooser(const std::string& currentCategoryId) override;
    void onCategoryChosen(const std::string& categoryId) override;
    void openPicturePicker(const std::string& query) override;
    void openUrl(const std::string& url) override;
    void close() override;
    std::optional<std::string> lastPicturePickerQuery() const override { return m_lastPicturePickerQuery; }
    void setLastPicturePickerQuery(std::optional<std::string> query) override { m_lastPicturePickerQuery = std::move(query); }

    // Row listeners
    void onTextChanged(const std::string& itemId, const std::string& text) override;
    void onEditingStarted(const std::string& itemId) override;
    void onChipClicked(const ChipsAdapterDelegate::Item& item, const ChipsAdapterDelegate::Chip& chip) override;
    void onPictureClicked() override;
    void onPictureDeleted() override;
    void onExampleChanged(const std::string& id, const std::string& text, const std::string& translation) override;
    void onExampleDeleted(const std::string& id) override;
    void onExampleFocused(const std::string& id) override;
    void onAudioDeleted(const std::string& id) override;
    void onAudioPlayed(const std::string& id) override;
    void onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn) override;
    void onInfoButtonClicked(const SwitchAdapterDelegate::Item& item) override;
    void onCheckBoxChanged(const CheckBoxAdapterDelegate::Item& item, bool checked) override;
    void pictureChosen(const PickedPicture& picture, const std::string& query) override;

    // A second form (a same-spelling word edited from this one) reports here: the same-spelling
    // rows are looked up again and the news goes on to this form's own delegate.
    EditWordViewControllerDelegate& secondFormDelegate();

private:
    void holdTyping();
    class SecondFormDelegate;
    void updateBarButtons();

    std::unique_ptr<EditWordPresenter> m_presenter;
    std::optional<std::string> m_lastPicturePickerQuery;
    std::shared_ptr<TextViewEditableAdapterDelegate> m_textFieldEditableDelegate;
    std::shared_ptr<ChipsAdapterDelegate> m_chipsDelegate;
    std::shared_ptr<PoweredByAdapterDelegate> m_poweredByDelegate;
    std::shared_ptr<ChosenPictureAdapterDelegate> m_chosenPictureDelegate;
    std::shared_ptr<WordExampleAdapterDelegate> m_examplesDelegate;
    std::shared_ptr<ButtonAdapterDelegate> m_addExampleButtonDelegate;
    std::shared_ptr<AudioAdapterDelegate> m_audioAdapterDelegate;
    std::shared_ptr<SwitchAdapterDelegate> m_switchDelegate;
    std::shared_ptr<CheckBoxAdapterDelegate> m_checkBoxDelegate;
    std::unique_ptr<SecondFormDelegate> m_secondFormDelegate;
    KeyboardScrollHelper m_keyboardScrollHelper;
    bool m_saveEnabled = true;
};
