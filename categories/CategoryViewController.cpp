/*
 * The table screen of one category: it owns its CategoryPresenter, attaches it in viewDidLoad and
 * implements CategoryView for it. Row taps and long presses go to the presenter, and the presenter
 * calls back to set sections, switch the multi-select buttons, show dialogs and open other screens
 * through categoriesOpeners. Callbacks that may run later are wrapped in platform::guard on this
 * controller. While visible it adds a scroll-to-top tap to the shared navigation bar; it shows a
 * spinner only when a read lasts past a delay, and it scrolls to and flashes a requested word
 * once, on the first setSections.
 */
#include "categories/CategoryViewController.h"

#include "categories/AllAssets.h"
#include "categories/EditCategoryViewController.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "learning/rules/WordStatus.h"
#include "platform/base/RunLoop.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Control.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Image.h"
#include "platform/kit/NavigationController.h"
#include "ui/ButtonRows.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffDataSource.h"
#include "ui/LayoutRows.h"
#include "ui/PanModalPresentable.h"
#include "ui/PickerDialogController.h"
#include "ui/ProgressHud.h"
#include "ui/TextRows.h"

#include <chrono>

using namespace platform::kit;

// The presenter reference is bound to the object m_presenter owns, so both name the same presenter
// for the controller's whole life.
CategoryViewController::CategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings, UiCacheDefaults& uiCache,
    Category category)
    : m_presenter(std::make_unique<CategoryPresenter>(std::move(category), dataRepository, settings, uiCache))
    , presenter(*m_presenter)
    , m_dataRepository(dataRepository)
    , m_settings(settings)
{
}

// Detaching first stops the presenter from calling into this view while its members are being
// destroyed.
CategoryViewController::~CategoryViewController() { detachPresenter(); }

std::unique_ptr<CategoryViewController> CategoryViewController::create(DataRepository& dataRepository, SettingsDefaults& settings,
    UiCacheDefaults& uiCache, Category category, std::optional<int64_t> jumpToWordId, CategoryViewControllerResultListener* listener)
{
    // The jump target and the listener are set after construction; the jump takes effect on the
    // first setSections.
    auto screen = std::make_unique<CategoryViewController>(dataRepository, settings, uiCache, std::move(category));
    screen->jumpToWordId = jumpToWordId;
    screen->listener = listener;
    return screen;
}

std::vector<DiffAdapterDelegatePtr> CategoryViewController::delegates()
{
    // One delegate per row kind the presenter builds; the word delegate is given this controller.
    return { std::make_shared<ButtonAdapterDelegate>(false), std::make_shared<SelectAdapterDelegate>(),
        std::make_shared<CategoryWordAdapterDelegate>(this), std::make_shared<TextAdapterDelegate>(),
        std::make_shared<SpaceAdapterDelegate>() };
}

void CategoryViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    tableView().setAccessibilityIdentifier("category_table_view");
    navigationItem().setTitle(presenter.category.localizedName(presenter.lang));
    // Attaching after the table is configured; the subject's initial value starts the first load
    // right away.
    attachPresenter(presenter);
    Analytics::logCategoryOpen(presenter.category.isCustom == 1);
}

void CategoryViewController::viewWillAppear(bool animated)
{
    MvpTableController::viewWillAppear(animated);
    // The stack's bar is shared with the screens above and below: the tap that scrolls this list
    // up is on it only while this screen shows.
    auto* navigation = navigationController();
    // m_navBarTap is set only while the tap is installed, so a repeated appearance adds no second
    // recognizer.
    if (!navigation || m_navBarTap)
        return;
    NavigationBar& bar = navigation->navigationBar();
    auto tap = std::make_unique<TapGestureRecognizer>(platform::guard(*this, [this](GestureRecognizer&) { navBarClicked(); }));
    // The bar's own buttons (back, remove, copy) keep their taps.
    tap->shouldBegin = [](GestureRecognizer& recognizer) {
        platform::kit::View* bar = recognizer.view();
        if (!bar)
            return false;
        for (platform::kit::View* v = bar->hitTest(recognizer.location(bar)); v && v != bar; v = v->superview())
            if (dynamic_cast<Control*>(v))
                return false;
        return true;
    };
    // The handle and a weak bar pointer are kept so viewWillDisappear can remove exactly this
    // recognizer, even if the bar has gone.
    m_navBarTap = bar.addGestureRecognizer(std::move(tap));
    m_navBar = bar.weakPtr();
}

void CategoryViewController::viewWillDisappear(bool animated)
{
    if (auto* bar = m_navBar.get(); bar && m_navBarTap)
        bar->removeGestureRecognizer(m_navBarTap);
    m_navBarTap = nullptr;
    m_navBar = nullptr;
    MvpTableController::viewWillDisappear(animated);
    // This runs on every disappearance, so the listener is also told when another screen is pushed
    // over this one.
    if (listener)
        listener->onCategoryScreenClosed(presenter.category.id.value_or(""));
}

void CategoryViewController::navBarClicked()
{
    // The list refuses scrolls made in code unless asked on purpose.
    auto& table = tableView();
    // The negative safe-area top puts the first row just below the bar; the flag is restored right
    // after.
    table.programmaticalScrollDisabled = false;
    table.setContentOffset({ 0, -view().safeAreaInsets().top }, true);
    table.programmaticalScrollDisabled = true;
}

void CategoryViewController::onItemClick(const ListItem& item) { presenter.onItemClick(item); }

void CategoryViewController::onItemLongClick(const ListItemPtr& item)
{
    // A long press toggles the word's selection, which enters multi-select mode on the first
    // selected word.
    auto* row = dynamic_cast<const CategoryWordAdapterDelegate::Item*>(item.get());
    const Word* word = row ? row->wordPayload() : nullptr;
    if (word && word->id)
        presenter.toggleWordSelection(*word->id);
}

void CategoryViewController::setSections(std::vector<SectionItem> sections, bool hasCopyTargets, bool hasWords, bool firstTime)
{
    // The data source diffs the new sections against those shown.
    if (auto* source = adapter().dataSource())
        source->update(sections, firstTime ? false : false);
    // The buttons are rebuilt on every build, since having words or copy targets can change
    // between builds.
    navBarMultiButtons.clear();
    if (hasWords)
        navBarMultiButtons.push_back(BarButtonItem { .image = Image::named("ic_delete"),
            .action = platform::guard(*this, [this] { multiRemoveClicked(); }),
            .accessibilityIdentifier = "multi_remove" });
    if (hasCopyTargets)
        navBarMultiButtons.push_back(BarButtonItem { .image = Image::named("ic_copy"),
            .action = platform::guard(*this, [this] { multiCopyClicked(); }),
            .accessibilityIdentifier = "multi_copy" });
    // Applied here only when already in multi-select mode; otherwise setMultiSelectMode shows them
    // when the mode starts.
    if (presenter.isMultiSelectMode)
        navigationItem().setRightItems(navBarMultiButtons);

    if (!jumpToWordId)
        return;
    const int64_t wordId = *jumpToWordId;
    // Cleared before the lookup, so the jump is tried once; if this build lacks the word, it is
    // dropped.
    jumpToWordId.reset();
    // Same id format as the presenter's word rows.
    const std::string itemId = "wrd_" + std::to_string(wordId);
    auto path = DiffDataSource::indexPath(itemId, sections);
    if (!path)
        return;
    // Without animation: rows measured on the way would move the word away from a target fixed at
    // the start of an animated scroll.
    auto& table = tableView();
    table.programmaticalScrollDisabled = false;
    // Laying out first gives the rows their positions before scrolling to one.
    table.layoutIfNeeded();
    table.scrollToRow(*path, ScrollPosition::Middle, false);
    table.programmaticalScrollDisabled = true;
    // After 600 ms the cell is looked up again by id; if it is no longer visible, nothing flashes.
    platform::mainLoop().postAfter(std::chrono::milliseconds(600), platform::guard(*this, [this, itemId] {
        if (auto* cell = dynamic_cast<CategoryWordAdapterDelegateCell*>(adapter().cellForItem(itemId)))
            cell->flashBackground();
    }));
}

void CategoryViewController::setMultiSelectMode(bool on)
{
    navigationItem().setRightItems(on ? navBarMultiButtons : std::vector<BarButtonItem> {});
}

void CategoryViewController::setLoading(bool loading)
{
    // Cancelling the pending show keeps a spinner from appearing after a load has already
    // finished.
    m_showLoading.cancel();
    if (!loading) {
        if (m_loadingIndicator)
            m_loadingIndicator->stopAnimating();
        return;
    }
    // A quick read shows no spinner at all.
    m_showLoading = platform::mainLoop().postAfter(platform::seconds(kLoadingIndicatorDelay), platform::guard(*this, [this] {
        // The indicator is created on its first show and reused after.
        if (!m_loadingIndicator) {
            m_loadingIndicator = view().addSubview(std::make_unique<ActivityIndicator>(32));
            m_loadingIndicator->setAccessibilityIdentifier("category_loading");
            m_loadingIndicator->color = ColorScheme::textLight();
            m_loadingIndicator->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
        }
        // Centred again on each show, as the view's bounds may have changed; the flexible margins
        // keep it centred on resize.
        const Rect bounds = view().bounds();
        m_loadingIndicator->setCenter({ bounds.midX(), bounds.midY() });
        m_loadingIndicator->startAnimating();
    }));
}

void CategoryViewController::updateWordRow(ListItemPtr item)
{
    // Only the row with the item's id in the "words" section is replaced.
    if (auto* source = adapter().dataSource())
        source->updateItem("words", std::move(item));
}

void CategoryViewController::multiCopyClicked() { presenter.showCopyToCategorySheet(); }

void CategoryViewController::multiRemoveClicked()
{
    confirm("word_dialog_action_remove", "words_remove_confirmation", platform::guard(*this, [this] {
        // The ids are taken from the selection when the removal is confirmed, in ascending order.
        presenter.removeWords(std::vector<int64_t>(presenter.selectedWordsIds.begin(), presenter.selectedWordsIds.end()));
    }));
}

void CategoryViewController::confirm(const std::string& actionTitle, const std::string& message, std::function<void()> action)
{
    // The alert has no title; both the message and the action title are localisation keys.
    auto alert = std::make_unique<AlertController>("", localized(message), AlertControllerStyle::Alert);
    alert->addAction(AlertAction { .title = localized(actionTitle), .style = AlertActionStyle::Destructive, .handler = std::move(action) });
    alert->addAction(AlertAction { .title = localized("common_cancel"), .style = AlertActionStyle::Cancel });
    present(std::move(alert), true);
}

void CategoryViewController::showWordOrderPicker(std::vector<CategoryWordOrder> orders, CategoryWordOrder selected)
{
    auto picker = std::make_unique<PickerDialogController<CategoryWordOrder>>();
    picker->dialogTitle = localized("category_word_order");
    for (auto order : orders)
        picker->titles.push_back(presenter.orderTitle(order));
    // titles and values are filled from the same orders, so index i of each belongs to the same
    // order.
    picker->values = std::move(orders);
    picker->selectedValue = selected;
    // Picking the order already in force does nothing, as setWordOrder returns early.
    picker->callback = platform::guard(*this, [this](const CategoryWordOrder& order) { presenter.setWordOrder(order); });
    presentPanModal(*this, std::move(picker));
}

void CategoryViewController::openAddWord()
{
    // Without a wordEditor opener, nothing opens; the returned screen is kept in m_openedScreen.
    if (auto& open = categoriesOpeners().wordEditor)
        m_openedScreen = open(*this, presenter.category.id, std::nullopt, reloadAfterWordForm());
}

CategoriesOpeners::WordChanged CategoryViewController::reloadAfterWordForm()
{
    return platform::guard(*this, [this](const std::optional<std::string>& addedToCategoryId) {
        // Reload when no category is reported or the word went to this one; a word saved elsewhere
        // leaves this list as it is.
        if (!addedToCategoryId || *addedToCategoryId == presenter.category.id.value_or(""))
            presenter.reloadSkipCacheSubject.onNext(true);
    });
}

void CategoryViewController::openEditCategory()
{
    // This controller is passed along, and onCategorySaved updates the title after a save.
    present(EditCategoryViewController::create(m_dataRepository, m_settings, presenter.category, this), true);
}

void CategoryViewController::openImport()
{
    if (auto& open = categoriesOpeners().importMenu)
        m_openedScreen = open(*this, presenter.category.id,
            platform::guard(*this, [this] { presenter.reloadSkipCacheSubject.onNext(true); }));
}

void CategoryViewController::openExport()
{
    // Without an exportCategory opener nothing happens; the export screen is not kept.
    if (auto& open = categoriesOpeners().exportCategory)
        open(*this, presenter.category.id.value_or(""));
}

void CategoryViewController::showWordActions(const Word& word)
{
    // An external word actions screen is used when one is registered; otherwise the action sheet
    // below is built.
    if (auto& open = categoriesOpeners().wordActions) {
        open(*this, view(), presenter.lang, wordActionsFor(word));
        return;
    }
    auto sheet = std::make_unique<AlertController>("", word.word(), AlertControllerStyle::ActionSheet);
    sheet->addAction(AlertAction { .title = localized("word_dialog_action_edit"), .handler = platform::guard(*this, [this, word] {
        if (auto& open = categoriesOpeners().wordEditor)
            m_openedScreen = open(*this, presenter.category.id, word, reloadAfterWordForm());
    }) });
    // Copy is offered only when targets are loaded and non-empty and the word has an id; choosing
    // it makes this word the whole selection, which the copy sheet then copies.
    if (presenter.categoriesToCopyTo && !presenter.categoriesToCopyTo->empty() && word.id)
        sheet->addAction(AlertAction { .title = localized("word_dialog_action_copy_to_my_words"),
            .handler = platform::guard(*this, [this, id = *word.id] {
                presenter.selectedWordsIds = { id };
                showCopyToCategorySheet(*presenter.categoriesToCopyTo);
            }) });
    // New words can be learned or marked known; words in any other status can be reset.
    if (WordStatusHelper::wordStatus(word) == WordStatus::NEW) {
        sheet->addAction(AlertAction { .title = localized("word_dialog_action_learn"),
            .handler = platform::guard(*this, [this, word] { presenter.resetWord(word, true); }) });
        sheet->addAction(AlertAction { .title = localized("word_dialog_action_mark_already_known"),
            .handler = platform::guard(*this, [this, word] { presenter.markWordKnown(word); }) });
    } else {
        sheet->addAction(AlertAction { .title = localized("word_dialog_action_reset_status"),
            .handler = platform::guard(*this, [this, word] { presenter.resetWord(word, false); }) });
    }
    // Mistakes can be reported only for standard categories, and only if a reporter is registered.
    if (!presenter.isCustom() && categoriesOpeners().reportMistake)
        sheet->addAction(AlertAction { .title = localized("word_dialog_action_report_mistake"),
            .handler = platform::guard(*this, [this, word] {
                categoriesOpeners().reportMistake(*this, word.word(), word.translation(presenter.lang));
            }) });
    // Removal needs the word's id and asks again before running.
    if (word.id)
        sheet->addAction(AlertAction { .title = localized("word_dialog_action_remove"), .style = AlertActionStyle::Destructive,
            .handler = platform::guard(*this, [this, id = *word.id] {
                confirm("btn_yes", "word_dialog_action_remove_confirmation",
                    platform::guard(*this, [this, id] { presenter.removeWords({ id }); }));
            }) });
    sheet->addAction(AlertAction { .title = localized("common_cancel"), .style = AlertActionStyle::Cancel });
    present(std::move(sheet), true);
}

CategoryWordActions CategoryViewController::wordActionsFor(const Word& word)
{
    CategoryWordActions actions;
    actions.edit = platform::guard(*this, [this, word] {
        if (auto& open = categoriesOpeners().wordEditor)
            m_openedScreen = open(*this, presenter.category.id, word, reloadAfterWordForm());
    });
    // Here copy needs loaded targets and an id; the word's id is passed directly, and the
    // selection is set to it as well.
    if (presenter.categoriesToCopyTo && word.id) {
        actions.copyTargets = *presenter.categoriesToCopyTo;
        actions.copy = platform::guard(*this, [this, id = *word.id](const std::string& targetId) {
            presenter.selectedWordsIds = { id };
            presenter.copyWords({ id }, targetId);
        });
    }
    if (WordStatusHelper::wordStatus(word) == WordStatus::NEW) {
        actions.learn = platform::guard(*this, [this, word] { presenter.resetWord(word, true); });
        actions.markAlreadyKnown = platform::guard(*this, [this, word] { presenter.markWordKnown(word); });
    } else {
        actions.reset = platform::guard(*this, [this, word] { presenter.resetWord(word, false); });
    }
    if (!presenter.isCustom() && categoriesOpeners().reportMistake)
        actions.reportMistake = platform::guard(*this, [this, word] {
            categoriesOpeners().reportMistake(*this, word.word(), word.translation(presenter.lang));
        });
    if (word.id)
        actions.remove = platform::guard(*this, [this, id = *word.id] {
            confirm("btn_yes", "word_dialog_action_remove_confirmation", platform::guard(*this, [this, id] { presenter.removeWords({ id }); }));
        });
    return actions;
}

void CategoryViewController::showCopyToCategorySheet(const std::vector<Category>& targets)
{
    auto sheet = std::make_unique<AlertController>("", localized("word_dialog_action_copy_to_my_words"), AlertControllerStyle::ActionSheet);
    for (const auto& target : targets) {
        // Targets without an id cannot be copied to and are left out.
        if (!target.id)
            continue;
        sheet->addAction(AlertAction { .title = target.localizedName(presenter.lang),
            .handler = platform::guard(*this, [this, id = *target.id] {
                // Copies the selection as it stands when the target is chosen.
                presenter.copyWords(std::vector<int64_t>(presenter.selectedWordsIds.begin(), presenter.selectedWordsIds.end()), id);
            }) });
    }
    sheet->addAction(AlertAction { .title = localized("common_cancel"), .style = AlertActionStyle::Cancel });
    present(std::move(sheet), true);
}

void CategoryViewController::flashSuccess(std::function<void()> then)
{
    // then runs after the mark, and only while this controller still exists.
    ProgressHud::shared().flash(true, 0.3, platform::guard(*this, [then = std::move(then)] {
        if (then)
            then();
    }));
}

void CategoryViewController::showError(const std::string& message)
{
    auto alert = std::make_unique<AlertController>(localized("error"), message, AlertControllerStyle::Alert);
    alert->addAction(AlertAction { .title = localized("common_ok") });
    present(std::move(alert), true);
}

void CategoryViewController::close()
{
    // Only this screen, and only once: a second delete during the mark must not pop the screen below.
    if (m_closed)
        return;
    m_closed = true;
    auto* navigation = navigationController();
    // Pops only when this screen is on top, so another screen is never popped in its place.
    if (navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
}

void CategoryViewController::onTtsClicked(const ListItem& item)
{
    auto* row = dynamic_cast<const CategoryWordAdapterDelegate::Item*>(&item);
    // Rows without a word payload have nothing to speak.
    if (!row || !row->wordPayload())
        return;
    if (auto& speak = categoriesOpeners().speakWord)
        speak(*this, *row->wordPayload());
}

void CategoryViewController::onCategorySaved(const Category& category)
{
    // The new name is shown at once, with the success mark, without reloading the words.
    navigationItem().setTitle(category.localizedName(presenter.lang));
    ProgressHud::shared().flash(true, 0.3);
}
