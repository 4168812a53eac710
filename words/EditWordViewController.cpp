/*
 * The word form's screen: a table of diffable rows whose adapter delegates report typing, taps,
 * chips, examples, recordings, switches and pictures to the presenter, which answers through the
 * EditWordView methods by replacing rows, focusing fields, shaking empty ones and reporting saves.
 * viewDidLoad hands the presenter the word, initial text and category the opener set, then
 * attaches it; the destructor detaches it. Saving passes on the picture the picture row currently
 * shows and picks edit or insert by whether a word was given. A second form opened for a
 * same-spelling word reports back through SecondFormDelegate, which refreshes this form's rows and
 * forwards the report to this form's own delegate.
 */
#include "words/EditWordViewController.h"

#include "core/Analytics.h"
#include "core/AnimationUtils.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "persistence/NativeLanguage.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDI.h"
#include "categories/ChooseCategoryViewController.h"
#include "persistence/repository/RepositoryDI.h"
#include "settings/SettingsDefaults.h"
#include "platform/services/SystemActions.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/ButtonRows.h"
#include "ui/CustomNavigationController.h"
#include "ui/LayoutRows.h"
#include "ui/ModalInfoViewController.h"
#include "ui/PanModalPresentable.h"
#include "ui/ProgressHud.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"
#include "categories/AllAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "words/WordFieldsProvider.h"
#include "words/WordActionsDialogBuilder.h"

#include <algorithm>

using namespace platform::kit;

// Receives the reports of a second form opened from this one. Owned by the form; main thread.
class EditWordViewController::SecondFormDelegate final : public EditWordViewControllerDelegate {
public:
    // Holds the form by reference; the form owns this delegate through m_secondFormDelegate, so
    // the reference lives as long as the delegate does.
    explicit SecondFormDelegate(EditWordViewController& owner) : m_owner(owner) { }
    void onWordSaved(const Word& word) override
    {
        // The word may have changed in the second form, so the same-spelling rows are looked up
        // again before the report goes on to this form's opener.
        m_owner.presenter().refresh();
        if (m_owner.delegate)
            m_owner.delegate->onWordSaved(word);
    }
    // A copy is only forwarded; this form's rows are not refreshed for it.
    void onExistingWordCopied(const Word& word, const std::string& categoryId) override
    {
        if (m_owner.delegate)
            m_owner.delegate->onExistingWordCopied(word, categoryId);
    }

private:
    EditWordViewController& m_owner;
};

// With no presenter given, one is built with the shared dependencies. The second-form delegate
// takes *this, so it needs no other setup before viewDidLoad.
EditWordViewController::EditWordViewController(std::unique_ptr<EditWordPresenter> presenter)
    : m_presenter(presenter ? std::move(presenter) : std::make_unique<EditWordPresenter>())
    , m_secondFormDelegate(std::make_unique<SecondFormDelegate>(*this))
{
}

// Detaching here ends the work the presenter started while attached, before the presenter itself
// is destroyed with the form.
EditWordViewController::~EditWordViewController() { detachPresenter(); }

EditWordViewControllerDelegate& EditWordViewController::secondFormDelegate() { return *m_secondFormDelegate; }

// Copies the options onto the form's public fields, which viewDidLoad reads later, and wraps the
// form in a navigation controller presented as a page sheet.
std::unique_ptr<ViewController> EditWordViewController::makeModal(Options options, std::unique_ptr<EditWordPresenter> presenter)
{
    auto form = std::make_unique<EditWordViewController>(std::move(presenter));
    form->delegate = options.delegate;
    form->categoryId = options.categoryId;
    form->word = options.word;
    form->initialWordStr = options.initialWordStr;
    auto navigation = std::make_unique<CustomNavigationController>(std::move(form));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    return navigation;
}

// Only a new word logs word_add_open. The form is read from the navigation controller before that
// controller's unique_ptr is moved into present.
EditWordViewController* EditWordViewController::show(ViewController& from, Options options)
{
    if (!options.word)
        Analytics::logEvent("word_add_open");
    auto modal = makeModal(std::move(options));
    auto* form = static_cast<EditWordViewController*>(static_cast<NavigationController&>(*modal).topViewController());
    from.present(std::move(modal), true);
    return form;
}

// Created on first use and then reused, so delegates() registers the same instance that save()
// later asks for the shown image.
ChosenPictureAdapterDelegate& EditWordViewController::chosenPictureDelegate()
{
    if (!m_chosenPictureDelegate)
        m_chosenPictureDelegate = std::make_shared<ChosenPictureAdapterDelegate>(this);
    return *m_chosenPictureDelegate;
}

// Each call builds new delegates, except the picture one, which keeps its instance and with it the
// image it has shown.
std::vector<DiffAdapterDelegatePtr> EditWordViewController::delegates()
{
    m_textFieldEditableDelegate = std::make_shared<TextViewEditableAdapterDelegate>(this);
    m_chipsDelegate = std::make_shared<ChipsAdapterDelegate>(this);
    m_poweredByDelegate = std::make_shared<PoweredByAdapterDelegate>();
    chosenPictureDelegate();
    m_examplesDelegate = std::make_shared<WordExampleAdapterDelegate>(this);
    m_addExampleButtonDelegate = std::make_shared<ButtonAdapterDelegate>(false);
    m_audioAdapterDelegate = std::make_shared<AudioAdapterDelegate>(this);
    m_switchDelegate = std::make_shared<SwitchAdapterDelegate>(false, this);
    m_checkBoxDelegate = std::make_shared<CheckBoxAdapterDelegate>(this);
    return { m_textFieldEditableDelegate, m_chipsDelegate, m_poweredByDelegate, m_chosenPictureDelegate, m_examplesDelegate,
        m_addExampleButtonDelegate, m_audioAdapterDelegate, m_switchDelegate, m_checkBoxDelegate,
        std::make_shared<TextHtmlAdapterDelegate>(), std::make_shared<CategoryAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(),
        std::make_shared<SpaceAdapterDelegate>(false) };
}

// The presenter is started before it is attached, so the word, initial text and category are known
// when it first talks to the view. The keyboard helper needs a window; the key window stands in
// when the view has none yet.
void EditWordViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    tableView().setAccessibilityIdentifier("edit_word_table_view");
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    view().setBackgroundColor(ColorScheme::mainForeground());
    setTitle(localized(word ? "edit_word_activity_title" : "add_word_activity_title"));
    updateBarButtons();
    m_presenter->start(word, initialWordStr, categoryId);
    attachPresenter(*m_presenter);
    if (auto* window = view().window())
        m_keyboardScrollHelper.attach(tableView(), adapter(), *window);
    else if (auto* key = UiUtils::keyWindow())
        m_keyboardScrollHelper.attach(tableView(), adapter(), *key);
}

// Both buttons are rebuilt on each call; setSaveEnabled calls this so the save button follows
// m_saveEnabled.
void EditWordViewController::updateBarButtons()
{
    auto cancel = UiUtils::makeCancelBarButton(std::nullopt, platform::guard(*this, [this] { onCancelClicked(); }));
    cancel.item.accessibilityIdentifier = "edit_word_btn_cancel";
    navigationItem().setLeftItems({ cancel.item });
    auto saveButton = UiUtils::makeCancelBarButton(localized("common_save"), platform::guard(*this, [this] { onSaveClicked(); }));
    saveButton.item.accessibilityIdentifier = "edit_word_btn_save";
    saveButton.item.isEnabled = m_saveEnabled;
    navigationItem().setRightItems({ saveButton.item });
}

void EditWordViewController::onItemClick(const ListItem& item) { m_presenter->onItemClick(item); }

void EditWordViewController::onCancelClicked() { dismiss(true); }

void EditWordViewController::onSaveClicked() { save(); }

void EditWordViewController::save()
{
    if (auto* window = view().window())
        if (auto* responder = window->firstResponder())
            responder->resignFirstResponder();
    // Only an image the picture row has displayed is passed; nullopt makes savePicture store no
    // new picture.
    const std::optional<Image> image = chosenPictureDelegate().shownImage();
    // A given word means editing that row; without one a new word is inserted.
    if (word)
        m_presenter->saveEditedWord(image);
    else
        m_presenter->insertWord(image);
}

// ---- EditWordView -------------------------------------------------------------------------------------

void EditWordViewController::updateSections(std::vector<SectionItem> sections)
{
    // Animated diff; nothing happens when the adapter has no data source.
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), true);
}

void EditWordViewController::focusField(const std::string& id)
{
    // After the delay the row may be off screen, in which case there is no cell and no field is
    // focused.
    platform::RunLoop::main().postAfter(platform::seconds(0.5), platform::guard(*this, [this, id] {
        if (auto* cell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(adapter().cellForItem(id)))
            cell->textView->becomeFirstResponder();
    }));
}

void EditWordViewController::scrollToBottom()
{
    platform::RunLoop::main().postAfter(platform::seconds(0.1), platform::guard(*this, [this] {
        auto& table = tableView();
        // With 3 sections whose last holds 4 rows, the scroll goes to row {2, 3}; an empty table
        // or empty last section is left alone.
        const int sections = table.numberOfSections();
        if (sections == 0 || table.numberOfRows(sections - 1) == 0)
            return;
        // Programmatic scrolling is allowed only for this call and blocked again right after.
        table.programmaticalScrollDisabled = false;
        table.scrollToRow({ sections - 1, table.numberOfRows(sections - 1) - 1 }, ScrollPosition::Bottom, true);
        table.programmaticalScrollDisabled = true;
    }));
}

void EditWordViewController::focusExample(const std::string& id)
{
    // The example row is found by id in the current sections; a row removed in the meantime gives
    // no path and nothing happens.
    platform::RunLoop::main().postAfter(platform::seconds(0.5), platform::guard(*this, [this, id] {
        auto* source = adapter().dataSource();
        const auto path = source ? DiffDataSource::indexPath(id, source->sections()) : std::nullopt;
        if (!path)
            return;
        auto& table = tableView();
        table.layoutIfNeeded();
        // An unlaid-out row has no cell, so it is scrolled to without animation and laid out again
        // before the cell is fetched.
        if (!table.cellForRow(*path)) {
            table.programmaticalScrollDisabled = false;
            table.scrollToRow(*path, ScrollPosition::Bottom, false);
            table.programmaticalScrollDisabled = true;
            table.layoutIfNeeded();
        }
        if (auto* cell = dynamic_cast<WordExampleAdapterDelegateCell*>(table.cellForRow(*path)))
            cell->exampleTextView->becomeFirstResponder();
    }));
}

void EditWordViewController::shakeFields(const std::vector<std::string>& ids)
{
    // Rows off screen have no cell and are skipped, so only visible fields shake.
    for (const auto& id : ids)
        if (auto* cell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(adapter().cellForItem(id)))
            AnimationUtils::shake(*cell->textView);
}

void EditWordViewController::onWordSaved(const Word& saved)
{
    // The opener hears of the save before the progress is hidden, a success mark flashes for 0.3 s
    // and the form closes.
    if (delegate)
        delegate->onWordSaved(saved);
    statusDialogController().hideProgress();
    ProgressHud::shared().flash(true, 0.3);
    dismiss(true);
}

void EditWordViewController::onExistingWordCopied(const Word& copied, const std::string& copiedCategoryId)
{
    statusDialogController().hideProgress();
    ProgressHud::shared().flash(true, 0.3);
    if (delegate)
        delegate->onExistingWordCopied(copied, copiedCategoryId);
    dismiss(true);
}

// The form stays open with its input; the presenter turns the save button back on.
void EditWordViewController::onSaveFailed()
{
    statusDialogController().hideProgress();
    ProgressHud::shared().flash(false, 0.3);
}

void EditWordViewController::setSaveEnabled(bool enabled)
{
    m_saveEnabled = enabled;
    updateBarButtons();
}

void EditWordViewController::showExistingWordActions(const std::optional<Category>& category, const Word& existing,
                                                     const std::vector<Category>& wordCategories)
{
    // The id of the word's first category, or nullopt when it has none; the second form opens in
    // that category.
    const std::optional<std::string> firstCategory = wordCategories.empty() ? std::nullopt : wordCategories.front().id;
    WordActionsDialogBuilder builder(SettingsDI::settingsDefaults().nativeLanguage(), *this, tableView());
    builder.addEdit(platform::guard(*this, [this, existing, firstCategory] {
        Analytics::logEvent("word_edit_existing_edit_action");
        // The second form reports through m_secondFormDelegate, so this form refreshes when it
        // saves.
        EditWordViewController::show(*this, { .categoryId = firstCategory, .word = existing, .delegate = m_secondFormDelegate.get() });
    }));
    // The copy action is offered only for a category with an id that the word is not in yet: with
    // this form on category 7 and the word in 3 and 7, no copy is offered.
    const bool alreadyInCategory = category && std::any_of(wordCategories.begin(), wordCategories.end(),
        [&](const Category& c) { return c.id == category->id; });
    if (category && category->id && !alreadyInCategory) {
        builder.addCopy({ *category }, platform::guard(*this, [this, existing](const std::string& categoryId) {
            Analytics::logEvent("word_edit_existing_copy_action");
            m_presenter->copyExistingWord(existing, categoryId);
        }));
    }
    builder.show();
}

void EditWordViewController::openCategoryChooser(const std::string& currentCategoryId)
{
    // Without a navigation controller no chooser opens.
    if (!navigationController())
        return;
    // The chooser lies on this form's navigation stack, so the form outlives it.
    ChooseCategoryViewController::push(*navigationController(), RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(),
        currentCategoryId, this);
}

// The presenter's form pipeline picks up the new id from the subject and rebuilds the rows.
void EditWordViewController::onCategoryChosen(const std::string& categoryId) { m_presenter->categoryIdSubject.onNext(categoryId); }

void EditWordViewController::openPicturePicker(const std::string& query)
{
    auto picker = std::make_unique<PicturePickerViewController>();
    picker->query = query;
    picker->delegate = this;
    auto navigation = std::make_unique<CustomNavigationController>(std::move(picker));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    present(std::move(navigation), true);
}

void EditWordViewController::openUrl(const std::string& url) { platform::systemActions().openUrl(url); }

void EditWordViewController::close() { dismiss(true); }

// ---- Row listeners ------------------------------------------------------------------------------------

void EditWordViewController::onTextChanged(const std::string& itemId, const std::string& text)
{
    // The sheet is held before the change reaches the fields provider.
    holdTyping();
    m_presenter->wordFieldsProvider().onFieldChanged(itemId, text);
}

void EditWordViewController::holdTyping()
{
    // Once something is typed only Cancel or Save ends the form: Escape and a swipe down leave it
    // up, so no key throws the typing away.
    ViewController* sheet = navigationController() ? static_cast<ViewController*>(navigationController()) : this;
    // makeModal wraps the form in a navigation controller, which is what was presented, so the
    // flag is set there when it exists.
    sheet->isModalInPresentation = true;
}

// The keyboard helper keeps the last focused text row so it can keep it in view.
void EditWordViewController::onEditingStarted(const std::string& itemId) { m_keyboardScrollHelper.lastFocusedTextItemId = itemId; }

void EditWordViewController::onChipClicked(const ChipsAdapterDelegate::Item&, const ChipsAdapterDelegate::Chip& chip)
{
    m_presenter->onChipClick(chip.payload);
}

void EditWordViewController::onPictureClicked() { m_presenter->openPicturePicker(); }

void EditWordViewController::onPictureDeleted() { m_presenter->onPictureDeleted(); }

void EditWordViewController::onExampleChanged(const std::string& id, const std::string& text, const std::string& translation)
{
    holdTyping();
    m_presenter->updateExample(id, text, translation);
}

void EditWordViewController::onExampleDeleted(const std::string& id) { m_presenter->removeExample(id); }

void EditWordViewController::onExampleFocused(const std::string& id) { m_keyboardScrollHelper.lastFocusedTextItemId = id; }

void EditWordViewController::onAudioDeleted(const std::string& id) { m_presenter->removeAudio(id); }

void EditWordViewController::onAudioPlayed(const std::string& id) { m_presenter->playAudio(id); }

void EditWordViewController::onSwitchToggled(const SwitchAdapterDelegate::Item& item, bool isOn)
{
    // Only the learn switch feeds the presenter; any other switch id is ignored.
    if (item.id == "learn_switch")
        m_presenter->learnSwitchSubject.onNext(isOn);
}

void EditWordViewController::onInfoButtonClicked(const SwitchAdapterDelegate::Item&)
{
    auto info = std::make_unique<ModalInfoViewController>();
    info->titleString = localized("add_word_start_learning_this_word");
    info->text = AttributedText(localized("add_word_start_learning_this_word_hint"));
    info->insetGrouped = true;
    presentPanModal(*this, std::move(info));
}

void EditWordViewController::onCheckBoxChanged(const CheckBoxAdapterDelegate::Item& item, bool checked)
{
    // Only the learn-category check box feeds the presenter; other ids are ignored.
    if (item.id == "learn_category_switch")
        m_presenter->learnCategorySwitchSubject.onNext(checked);
}

void EditWordViewController::pictureChosen(const PickedPicture& picture, const std::string& query)
{
    // Stored before the picture is forwarded, so lastPicturePickerQuery can return the query
    // behind the chosen picture.
    m_lastPicturePickerQuery = query;
    // A search result goes to the AnyPicture overload, an image to the Image overload; any other
    // alternative is dropped.
    if (auto* api = std::get_if<AnyPicture>(&picture))
        m_presenter->onPictureChosen(*api);
    else if (auto* image = std::get_if<Image>(&picture))
        m_presenter->onPictureChosen(*image);
}
