/*
 * Builds the mistake-report screen: a table whose rows come from the presenter's sections through
 * a lazily made DiffAdapter, and a navigation bar with Cancel and Send. Row edits, taps, chip and
 * switch events go to the presenter, which answers through the ReportWordMistakeView methods here.
 * A chip opens an action sheet whose edit action opens the word editor, and a saved word re-runs
 * the presenter's lookup of other meanings.
 */
#include "words/ReportWordMistakeViewController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/TableView.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/AlertFactory.h"
#include "ui/ButtonRows.h"
#include "ui/CustomNavigationController.h"
#include "ui/PanModalPresentable.h"
#include "ui/ProgressHud.h"
#include "ui/UiUtils.h"

using namespace platform::kit;

ReportWordMistakeViewController::ReportWordMistakeViewController(std::unique_ptr<ReportWordMistakePresenter> presenter)
    : m_presenter(std::move(presenter))
{
}

ReportWordMistakeViewController::~ReportWordMistakeViewController()
{
    // The presenter is detached before the adapter is released; updateSections goes through
    // adapter(), which would create a new one if called afterwards.
    detachPresenter();
    m_adapter.reset();
}

std::unique_ptr<ViewController> ReportWordMistakeViewController::create(const std::string& word, const std::string& translation,
                                                                       std::unique_ptr<ReportWordMistakePresenter> presenter)
{
    auto screen = std::make_unique<ReportWordMistakeViewController>(std::move(presenter));
    // Set before the view loads, so presenter() can use them when no presenter was given.
    screen->word = word;
    screen->translation = translation;
    auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    return navigation;
}

ReportWordMistakePresenter& ReportWordMistakeViewController::presenter()
{
    // Created on first use from word and translation, which must already be set; viewDidLoad calls
    // it.
    if (!m_presenter)
        m_presenter = std::make_unique<ReportWordMistakePresenter>(word, translation);
    return *m_presenter;
}

DiffAdapter& ReportWordMistakeViewController::adapter()
{
    if (!m_adapter) {
        // One delegate per row kind that buildSections produces, editable text, chips and the
        // switch, each reporting to this screen.
        m_adapter = std::make_unique<DiffAdapter>(std::vector<DiffAdapterDelegatePtr> { std::make_shared<TextViewEditableAdapterDelegate>(this),
            std::make_shared<ChipsAdapterDelegate>(this), std::make_shared<SwitchAdapterDelegate>(false, this) });
    }
    return *m_adapter;
}

void ReportWordMistakeViewController::viewDidLoad()
{
    MvpController::viewDidLoad();
    auto table = std::make_unique<TableView>(TableViewStyle::InsetGrouped);
    table->setFrame(view().bounds());
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    table->setBackgroundColor(ColorScheme::mainBackground());
    table->separatorColor = ColorScheme::divider();
    table->keyboardDismissMode = KeyboardDismissMode::OnDrag;
    table->setAccessibilityIdentifier("report_mistake_table");
    m_tableView = view().addSubview(std::move(table));
    setTitle(localized("mistake_report_title"));
    updateBarButtons();
    // Attached before the presenter, so the sections sent on attach find a data source;
    // updateSections drops them otherwise.
    adapter().attach(*m_tableView, this);
    attachPresenter(presenter());
}

void ReportWordMistakeViewController::updateBarButtons()
{
    // Both items are rebuilt on every call; between calls only the Send item's enabled state
    // differs.
    auto cancel = UiUtils::makeCancelBarButton(std::nullopt, platform::guard(*this, [this] { dismiss(true); }));
    cancel.item.accessibilityIdentifier = "report_mistake_cancel";
    navigationItem().setLeftItems({ cancel.item });
    auto send = UiUtils::makeCancelBarButton(localized("report_mistake_send"), platform::guard(*this, [this] { presenter().send(); }));
    send.item.accessibilityIdentifier = "report_mistake_send";
    send.item.isEnabled = m_sendEnabled;
    navigationItem().setRightItems({ send.item });
}

void ReportWordMistakeViewController::updateSections(std::vector<SectionItem> sections)
{
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), true);
}

void ReportWordMistakeViewController::setSendEnabled(bool enabled)
{
    // Skips the rebuild when nothing changed, but only once the Send item exists, so a first call
    // with the default false still builds it.
    if (enabled == m_sendEnabled && !navigationItem().rightItems().empty())
        return;
    m_sendEnabled = enabled;
    updateBarButtons();
}

void ReportWordMistakeViewController::showProgress() { statusDialogController().showProgress(); }

void ReportWordMistakeViewController::hideProgress()
{
    statusDialogController().hideProgress();
    // Clears the shared HUD as well as the status dialog's spinner.
    ProgressHud::shared().hide(true);
}

void ReportWordMistakeViewController::onReportSent()
{
    statusDialogController().hideProgress();
    ProgressHud::shared().flash(true, 0.3);
    dismiss(true);
}

void ReportWordMistakeViewController::showError(const std::string& description)
{
    present(AlertFactory::errorAlert(*this, view(), description, {}), true);
}

void ReportWordMistakeViewController::showWordActions(const Word& other, const std::vector<Category>& categories)
{
    std::vector<ListItemPtr> rows { makeItem<ActionSheetButtonAdapterDelegate::Item>("edit", localized("word_dialog_action_edit"),
        ColorScheme::textNormal(), "ic_edit", ContentMode::Center, ColorScheme::mainAccent(), std::string("word_action_edit")) };
    // The editor opens in the word's first category, or with none when it has no categories.
    const std::optional<std::string> firstCategory = categories.empty() ? std::nullopt : categories.front().id;
    auto sheet = ActionSheetDialogController::create(std::move(rows),
        platform::guard(*this, [this, other, firstCategory](const ListItemPtr& row, ActionSheetDialogController& dialog) {
            if (row->id != "edit")
                return;
            // The editor opens only after the sheet has gone; this screen is its delegate, so a
            // save reaches onWordSaved.
            dialog.dismissWithAction(platform::guard(*this, [this, other, firstCategory] {
                EditWordViewController::show(*this, { .categoryId = firstCategory, .word = other, .delegate = this });
            }), true);
        }),
        {});
    presentPanModal(*this, std::move(sheet));
}

void ReportWordMistakeViewController::onItemClick(const ListItemPtr& item) { presenter().onItemClick(*item); }

void ReportWordMistakeViewController::onTextChanged(const std::string& itemId, const std::string& text)
{
    presenter().onTextChanged(itemId, text);
}

void ReportWordMistakeViewController::onChipClicked(const ChipsAdapterDelegate::Item&, const ChipsAdapterDelegate::Chip& chip)
{
    presenter().onChipClicked(chip.payload);
}

void ReportWordMistakeViewController::onSwitchToggled(const SwitchAdapterDelegate::Item&, bool isOn)
{
    presenter().onOtherWordsSwitchChanged(isOn);
}

// A saved edit can change the other meanings, so the presenter repeats its lookup and rebuilds the
// list.
void ReportWordMistakeViewController::onWordSaved(const Word&) { presenter().refreshSubject.onNext(true); }
