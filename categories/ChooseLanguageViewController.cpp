/*
 * Builds the first-start screen as one hand-made table that walks through the steps Start,
 * Languages, Regions, Categories and Goal. `computeRows` derives the rows from `m_step` and the
 * loaded lists, and each row gets a key. `runBatch` compares the old and new keys to fade rows out
 * and in, and reloads the title row. A show call that arrives during a batch is held by
 * `deferWhileUpdating` and run when the batch ends. Taps on list rows make a choice and call the
 * presenter. Taps on the rows for an earlier choice step back through `backTo`. Keyboard handlers
 * move the Next button and the table inset while the goal row is shown.
 */
#include "categories/ChooseLanguageViewController.h"

#include "categories/AllAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "categories/ChosenCategoriesCell.h"
#include "categories/DailyGoalCell.h"
#include "categories/LanguageCell.h"
#include "core/Analytics.h"
#include "core/BaseDefaults.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDefaults.h"
#include "ui/AlertFactory.h"
#include "ui/CustomNavigationController.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <map>

using namespace platform::kit;

namespace {

// Reuse id of the one-line hint that stands in for an empty category list.
constexpr const char* kEmptyHintCell = "EmptyHintCell";

// The screen's root view: the table fills it, the overlay covers the status bar, the Next button
// keeps its place above the bottom edge.
class ChooseLanguageRootView final : public platform::kit::View {
public:
    // Set in loadView. Each layout pass then lets the controller place the table, the overlay and
    // the button from the current bounds and safe area.
    ChooseLanguageViewController* owner = nullptr;
    void layoutSubviews() override
    {
        platform::kit::View::layoutSubviews();
        if (owner)
            owner->layoutContent();
    }
};

// Ends typing in the custom-goal cell, which takes the keyboard down.
void endEditing(platform::kit::View& view)
{
    if (Window* window = view.window())
        if (platform::kit::View* responder = window->firstResponder())
            responder->resignFirstResponder();
}

// A category row's key is the address of its shared Category. A row keeps its key across batches
// only while the same object stays loaded. A newly loaded list gets new objects, so its rows fade
// out and in. A null item gives the key "0".
std::string keyOf(const void* object)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(object));
}

} // namespace

ChooseLanguageViewController::ChooseLanguageViewController(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_presenter(std::make_unique<ChooseLanguagePresenter>(dataRepository, settings))
    , presenter(*m_presenter)
    , m_settings(settings)
{
}

ChooseLanguageViewController::~ChooseLanguageViewController()
{
    // Observation stops before teardown, so no keyboard handler runs on a half-destroyed screen.
    m_keyboard.stop();
    detachPresenter();
}

void ChooseLanguageViewController::loadView()
{
    auto root = std::make_unique<ChooseLanguageRootView>();
    root->owner = this;
    setView(std::move(root));
}

void ChooseLanguageViewController::viewDidLoad()
{
    MvpController::viewDidLoad();
    view().setBackgroundColor(ColorScheme::mainForeground());
    // The table is a subview of the custom root view, and layoutContent sizes it to the bounds.
    tableView = view().addSubview(std::make_unique<TableView>());
    tableView->registerCell("LanguageCell", [] { return std::make_unique<LanguageCell>(); });
    tableView->registerCell("CategoryAdapterDelegate", [] { return std::make_unique<CategoryAdapterDelegateCell>(); });
    tableView->registerCell("TitleCell", [] { return std::make_unique<TitleCell>(); });
    tableView->registerCell("DailyGoalCell", [] { return std::make_unique<DailyGoalCell>(); });
    tableView->registerCell("ChosenCategoriesCell", [] { return std::make_unique<ChosenCategoriesCell>(); });
    // The hint row cannot be selected, and didSelectRow ignores it as well.
    tableView->registerCell(kEmptyHintCell, [] {
        auto cell = std::make_unique<CustomizedTableViewCell>(kEmptyHintCell);
        cell->selectionStyle = CellSelectionStyle::None;
        cell->setBackgroundColor(ColorScheme::mainForeground());
        cell->textLabel().setFont(Fonts::mediumText());
        cell->textLabel().setTextColor(ColorScheme::textLight());
        cell->textLabel().setNumberOfLines(1);
        return cell;
    });
    tableView->setDataSource(this);
    tableView->setTableDelegate(this);
    tableView->setTableFooterView(std::make_unique<platform::kit::View>());
    // kBottomInset is the resting bottom inset. keyboardWillShow replaces it, and keyboardWillHide
    // puts it back.
    tableView->setContentInset({ 0, 0, kBottomInset, 0 });
    tableView->setBackgroundColor(ColorScheme::mainForeground());
    tableView->separatorColor = ColorScheme::divider();

    topOverlay = view().addSubview(std::make_unique<platform::kit::View>());
    // The overlay ignores touches, so rows scrolled under it stay tappable.
    topOverlay->setUserInteractionEnabled(false);

    finishButton = view().addSubview(std::make_unique<ActionFab>());
    finishButton->setTitle(localized("btn_next"));
    // Hidden and transparent until some category is ticked; setFinishButtonVisible fades it in and
    // out.
    finishButton->setHidden(true);
    finishButton->setAlpha(0);
    finishButton->listener = platform::guard(*this, [this] { onFinishClicked(); });
    // The bottom constraint is kept, so placeFinishButton can move the button with the keyboard.
    m_finishBottom = finishButton->attach(view(), ActionFab::Layout::Centered);
    placeFinishButton();

    // Before the presenter starts, the step is Start, so the table holds only the title row.
    m_rows = computeRows();
    updateTopOverlay();
    attachPresenter(presenter);
    // `shouldChooseLanguage` must be set before the view loads: it picks the first step and the
    // row layout.
    presenter.start(shouldChooseLanguage);
}

void ChooseLanguageViewController::viewWillAppear(bool animated)
{
    MvpController::viewWillAppear(animated);
    // Observed again in viewDidAppear, because the window may still be missing here.
    observeKeyboard();
}

void ChooseLanguageViewController::viewDidAppear(bool animated)
{
    MvpController::viewDidAppear(animated);
    // A screen pushed in a transition may reach its window only now.
    observeKeyboard();
}

void ChooseLanguageViewController::observeKeyboard()
{
    // Removed when the screen disappears or goes.
    m_keyboard.observe(view().window(),
        keyboardHandler([this](Rect endFrame) { keyboardWillShow(endFrame); }, [this] { keyboardWillHide(); }));
}

void ChooseLanguageViewController::viewDidDisappear(bool animated)
{
    // Stops before the base class handles the disappearance; viewWillAppear starts observing
    // again.
    m_keyboard.stop();
    MvpController::viewDidDisappear(animated);
}

void ChooseLanguageViewController::layoutContent()
{
    const Rect b = view().bounds();
    tableView->setFrame(b);
    // The overlay is the top safe inset plus 10, e.g. an inset of 47 gives 57. The gradient is
    // rebuilt only when this height changes, not on every layout pass.
    const double overlay = view().safeAreaInsets().top + 10;
    if (overlay != topOverlayHeight)
        updateTopOverlay();
    topOverlay->setFrame({ 0, 0, b.width(), topOverlayHeight });
    // The safe area is known once the screen is in its window: the button counts from it.
    placeFinishButton();
}

void ChooseLanguageViewController::updateTopOverlay()
{
    // Layout can come before viewDidLoad has made the overlay.
    if (!topOverlay)
        return;
    topOverlayHeight = view().safeAreaInsets().top + 10;
    topOverlay->setFrame({ 0, 0, view().bounds().width(), topOverlayHeight });
    // The gradient is built for the current height, which is why a new height calls this again.
    addGradientToTransparency(*topOverlay, ColorScheme::mainForeground(), false, 0.7, 1.0);
}

void ChooseLanguageViewController::placeFinishButton()
{
    // The constant is negative, so the margin lifts the button above the bottom edge. The
    // constraint is missing until viewDidLoad attaches the button.
    if (m_finishBottom)
        m_finishBottom->setConstant(-finishButtonBottomMargin);
}

NativeLanguage ChooseLanguageViewController::storedLanguage() const
{
    // A stored text that is no raw value counts as none.
    return nativeLanguageFromRawValue(BaseDefaults().getString(PreferenceKeys::nativeLanguage, "").value_or("")).value_or(NativeLanguage::None);
}

// ---- Rows ---------------------------------------------------------------------------------------

std::vector<ChooseLanguageViewController::Row> ChooseLanguageViewController::computeRows() const
{
    // The title is always row 0 with a fixed key, so runBatch's reload of row 0 always hits it.
    std::vector<Row> rows { { RowKind::Title, 0, "title" } };
    // The chosen-language row exists only when the language step is part of the flow and has been
    // passed.
    const bool chosenLanguageShown = shouldChooseLanguage && m_step != Step::Start && m_step != Step::Languages;
    if (m_step == Step::Languages) {
        // Keys come from the languages' raw values. The chosen-language row reuses its language's
        // key, so on moving on, that row stays in place while the others fade.
        for (int i = 0; i < int(languages.size()); ++i)
            rows.push_back({ RowKind::Language, i, "language:" + rawValue(languages[size_t(i)]) });
        return rows;
    }
    if (chosenLanguageShown)
        rows.push_back({ RowKind::ChosenLanguage, 0, "language:" + rawValue(storedLanguage()) });
    if (m_step == Step::Regions) {
        // Region rows are keyed by position. The chosen-region row reuses the key of its index, so
        // it stays put when the step moves on.
        for (int i = 0; i < int(regions.size()); ++i)
            rows.push_back({ RowKind::Region, i, "region:" + std::to_string(i) });
        return rows;
    }
    // At Start the list holds only the title.
    if (m_step == Step::Start)
        return rows;
    // If the chosen region is not in `regions`, the iterator is at the end and the index equals
    // `regions.size()`.
    if (!regions.empty() && selectedRegion) {
        const auto it = std::find(regions.begin(), regions.end(), *selectedRegion);
        rows.push_back({ RowKind::ChosenRegion, int(it - regions.begin()), "region:" + std::to_string(it - regions.begin()) });
    }
    if (m_step == Step::Categories) {
        // An empty category list shows one hint row in its place.
        if (categoryItems.empty())
            rows.push_back({ RowKind::EmptyHint, 0, "empty" });
        for (int i = 0; i < int(categoryItems.size()); ++i) {
            auto* item = dynamic_cast<const CategoryItem*>(categoryItems[size_t(i)].get());
            rows.push_back({ RowKind::Category, i, "category:" + keyOf(item ? item->category.get() : nullptr) });
        }
        return rows;
    }
    // Only the Goal step gets here: a summary of the ticked categories, then the goal row.
    rows.push_back({ RowKind::ChosenCategories, 0, "chosen_categories" });
    rows.push_back({ RowKind::Goal, 0, "goal" });
    return rows;
}

int ChooseLanguageViewController::numberOfRows(TableView&, int) { return int(m_rows.size()); }

TableViewCell& ChooseLanguageViewController::cellForRow(TableView& table, IndexPath path)
{
    // at() checks the range of the row index.
    const Row& row = m_rows.at(size_t(path.row));
    switch (row.kind) {
    case RowKind::Title: {
        auto& cell = static_cast<TitleCell&>(table.dequeueReusableCell("TitleCell", path));
        std::string title;
        std::optional<std::string> subtitle;
        if (m_step == Step::Goal) {
            title = localized("onboarding_goal_title");
        } else if (m_step == Step::Categories) {
            title = localized("choose_categories_title");
            subtitle = localized("choose_categories_subtitle");
        } else if (m_step == Step::Regions) {
            // The regions step shows an empty title.
            title = "";
        } else {
            title = localized("choose_language_title");
        }
        cell.titleView->setText(title);
        cell.setSubtitle(subtitle);
        cell.selectionStyle = CellSelectionStyle::None;
        return cell;
    }
    case RowKind::Language:
    case RowKind::ChosenLanguage: {
        auto& cell = static_cast<LanguageCell&>(table.dequeueReusableCell("LanguageCell", path));
        // The chosen-language row shows the stored language, not `selectedLanguage`.
        const NativeLanguage language = row.kind == RowKind::Language ? languages[size_t(row.index)] : storedLanguage();
        cell.iconView->setImage(Image::named("ic_flag_" + code(language), 32));
        const std::string nameKey = "choose_language_" + code(language);
        cell.textView->setText(localized(nameKey));
        // A list row shows the chosen margin when it holds the selected language, e.g. while its
        // categories load.
        const bool chosen = row.kind == RowKind::ChosenLanguage || selectedLanguage == language;
        cell.setIconMargin(chosen ? LanguageCell::kChosenMargin : LanguageCell::kChoiceMargin, false);
        return cell;
    }
    case RowKind::Region:
    case RowKind::ChosenRegion: {
        // The regions of this build have neither a picture nor a name.
        auto& cell = static_cast<LanguageCell&>(table.dequeueReusableCell("LanguageCell", path));
        // Region cells clear any flag and name left by a reused language cell.
        cell.iconView->setImage(Image());
        cell.textView->setText("");
        const bool chosen = row.kind == RowKind::ChosenRegion || (selectedRegion && regions[size_t(row.index)] == *selectedRegion);
        cell.setIconMargin(chosen ? LanguageCell::kChosenMargin : LanguageCell::kChoiceMargin, false);
        return cell;
    }
    case RowKind::Category: {
        auto& cell = static_cast<CategoryAdapterDelegateCell&>(table.dequeueReusableCell("CategoryAdapterDelegate", path));
        // showCategories builds `categoryItems` and `categories` in the same order, so row.index
        // picks the same category in both.
        const auto& category = static_cast<const CategoryItem&>(*categoryItems[size_t(row.index)]).category;
        cell.category = category.get();
        const std::string icon = AllAssets::categoryIconName(*category);
        CategoryAdapterDelegate::showIcon(cell, icon);
        cell.titleView->setText(category->localizedName(storedLanguage()));
        CategoryAdapterDelegate::showWordsCount(cell, CategoryAdapterDelegate::wordsCountText(category->wordsCount));
        cell.rightText->setText("");
        cell.rightTextToEdgePadding = CategoryAdapterDelegate::kCheckBoxEdgePadding;
        cell.checkBox->setHidden(false);
        // The tick shows membership in `selectedCategories`. Taps change it in place through
        // toggleCategory, without a batch.
        cell.checkBox->setState(selectedCategories.contains(category) ? CheckState::On : CheckState::Off, false);
        cell.nestedIndicator->setHidden(true);
        cell.setAccessory(CellAccessory::None);
        cell.selectionStyle = CellSelectionStyle::Default;
        return cell;
    }
    case RowKind::EmptyHint: {
        auto& cell = static_cast<CustomizedTableViewCell&>(table.dequeueReusableCell(kEmptyHintCell, path));
        cell.textLabel().setText(localized("choose_categories_empty"));
        return cell;
    }
    case RowKind::ChosenCategories: {
        auto& cell = static_cast<ChosenCategoriesCell&>(table.dequeueReusableCell("ChosenCategoriesCell", path));
        // The count is the number of ticked categories, which at this step is what was saved.
        const int64_t count = int64_t(selectedCategories.size());
        cell.countView->setText(std::to_string(count));
        cell.labelView->setText(localizedFormat("onboarding_selected_categories", count));
        cell.setNeedsLayout();
        return cell;
    }
    case RowKind::Goal: {
        auto& cell = static_cast<DailyGoalCell&>(table.dequeueReusableCell("DailyGoalCell", path));
        // The goal from showDailyGoal, which the presenter sends as kInitialGoal.
        cell.goalSelectionView->setValue(initialGoalValue);
        cell.updateHint();
        cell.updateHeight(table);
        return cell;
    }
    }
    // Reached only for a kind not listed in the switch.
    return table.dequeueReusableCell("TitleCell", path);
}

// ---- Batches --------------------------------------------------------------------------------------

bool ChooseLanguageViewController::deferWhileUpdating(std::function<void()> apply)
{
    // Only one call is held: a second call during the same batch replaces the first, and only the
    // latest runs.
    if (!isUpdatingTable)
        return false;
    m_pending = std::move(apply);
    return true;
}

void ChooseLanguageViewController::runBatch(const std::function<void()>& change)
{
    // A change requested during a batch is dropped. Show calls go through deferWhileUpdating
    // first, and taps are ignored while `isUpdatingTable` is set.
    if (isUpdatingTable)
        return;
    isUpdatingTable = true;
    // The old rows are copied before `change` alters the data.
    const std::vector<Row> oldRows = m_rows;
    tableView->performBatchUpdates(
        [&] {
            // The data change, the row recompute and the row edits run in one update block, so the
            // row count and the edits agree.
            change();
            m_rows = computeRows();
            // Old [title, language:a, language:b] and new [title, language:a, region:0, region:1]
            // delete old row 2 and insert new rows 2 and 3. Rows whose key survives are neither
            // moved nor reloaded. A key seen twice keeps its last index.
            std::map<std::string, int> oldIndex, newIndex;
            for (int i = 0; i < int(oldRows.size()); ++i)
                oldIndex[oldRows[size_t(i)].key] = i;
            for (int i = 0; i < int(m_rows.size()); ++i)
                newIndex[m_rows[size_t(i)].key] = i;
            std::vector<IndexPath> deleted, inserted;
            for (const auto& [key, i] : oldIndex)
                if (!newIndex.contains(key))
                    deleted.push_back({ 0, i });
            for (const auto& [key, i] : newIndex)
                if (!oldIndex.contains(key))
                    inserted.push_back({ 0, i });
            tableView->deleteRows(deleted, RowAnimation::Fade);
            tableView->insertRows(inserted, RowAnimation::Fade);
            // Row 0 is reloaded so the title follows the new step.
            tableView->reloadRows({ { 0, 0 } }, RowAnimation::Fade);
        },
        platform::guard(*this, [this](bool) {
            isUpdatingTable = false;
            // The flag is cleared first, and `m_pending` is emptied before the held call runs, so
            // that call starts its own batch.
            if (auto pending = std::exchange(m_pending, nullptr))
                pending();
        }));
}

void ChooseLanguageViewController::releaseChosenRow(RowKind kind)
{
    // Animates the chosen row's icon back to the choice margin before the rows change around it.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)].kind != kind)
            continue;
        if (auto* cell = dynamic_cast<LanguageCell*>(tableView->cellForRow({ 0, i })))
            cell->setIconMargin(LanguageCell::kChoiceMargin, true);
    }
}

// ---- ChooseLanguageView --------------------------------------------------------------------------

void ChooseLanguageViewController::showLanguages(const std::vector<NativeLanguage>& list)
{
    // The language list replaces the whole table without a batch, and is not deferred.
    languages = list;
    m_step = Step::Languages;
    m_rows = computeRows();
    tableView->reloadData();
}

void ChooseLanguageViewController::showRegions(const std::vector<Region>& list)
{
    // The region list waits for a running batch, then comes back through this method.
    if (deferWhileUpdating([this, list] { showRegions(list); }))
        return;
    runBatch([&] {
        regions = list;
        m_step = Step::Regions;
    });
}

void ChooseLanguageViewController::showCategories(const std::vector<Category>& list)
{
    if (deferWhileUpdating([this, list] { showCategories(list); }))
        return;
    // Each load makes new shared objects, so category rows get new keys.
    std::vector<CategoryPtr> loaded;
    loaded.reserve(list.size());
    for (const auto& category : list)
        loaded.push_back(std::make_shared<const Category>(category));
    selectedCategories.clear();
    // Categories the repository marks as selected (isSelected above zero) start ticked.
    for (const auto& category : loaded)
        if (category->isSelected > 0)
            selectedCategories.insert(category);
    // The button follows the preselection before the rows change.
    setFinishButtonVisible(!selectedCategories.empty());
    runBatch([&] {
        categories = std::move(loaded);
        categoryItems.clear();
        for (const auto& category : categories)
            categoryItems.push_back(std::make_unique<CategoryItem>(category));
        // Going back to categories drops the goal row, so keyboard handling stops.
        goalShown = false;
        m_step = Step::Categories;
    });
}

void ChooseLanguageViewController::showDailyGoal(std::optional<int64_t> goal)
{
    if (deferWhileUpdating([this, goal] { showDailyGoal(goal); }))
        return;
    // Only the category step moves on to the goal.
    if (m_step != Step::Categories)
        return;
    // Stored before the batch, so the goal cell made in the batch opens with this value.
    initialGoalValue = goal;
    goalShown = true;
    runBatch([&] { m_step = Step::Goal; });
}

void ChooseLanguageViewController::showCategoriesNotSaved(const std::string& message)
{
    // The alert's handler does nothing: the category step and its ticks stay, so Next can retry.
    present(AlertFactory::errorAlert(*this, view(), message, [] { }), true);
}

void ChooseLanguageViewController::openMainScreen()
{
    Window* window = view().window();
    // Without a window or a factory for the main screen, nothing opens.
    if (!window || !makeMainScreen)
        return;
    auto navigation = std::make_unique<CustomNavigationController>(makeMainScreen());
    navigation->setNavigationBarHidden(true);
    // The new navigation controller becomes the window's root, which replaces this screen.
    setRootViewController(*window, std::move(navigation), true);
}

// ---- Taps -------------------------------------------------------------------------------------------

void ChooseLanguageViewController::didSelectRow(TableView& table, IndexPath path)
{
    table.deselectRow(path, true);
    // Taps during a batch or a presenter load are ignored, and so is a row outside the current
    // rows.
    if (isUpdatingTable || presenter.busy() || path.row < 0 || path.row >= int(m_rows.size()))
        return;
    // Copied, because the handlers may rebuild `m_rows`.
    const Row row = m_rows[size_t(path.row)];
    switch (row.kind) {
    case RowKind::Language:
        chooseLanguage(row.index);
        break;
    case RowKind::Region:
        chooseRegion(row.index);
        break;
    case RowKind::Category: {
        const auto& category = static_cast<const CategoryItem&>(*categoryItems[size_t(row.index)]).category;
        toggleCategory(path, category);
        break;
    }
    case RowKind::ChosenLanguage:
        // The chosen-language row steps back only from a later step.
        if (m_step == Step::Regions || m_step == Step::Categories || m_step == Step::Goal)
            backTo(Step::Languages);
        break;
    case RowKind::ChosenRegion:
        if (m_step == Step::Categories || m_step == Step::Goal)
            backTo(Step::Regions);
        break;
    case RowKind::ChosenCategories:
        if (m_step == Step::Goal)
            backTo(Step::Categories);
        break;
    case RowKind::Title:
    case RowKind::EmptyHint:
    case RowKind::Goal:
        break;
    }
}

void ChooseLanguageViewController::chooseLanguage(int index)
{
    // A second tap while the first language's list is on its way changes nothing.
    if (selectedLanguage || index < 0 || index >= int(languages.size()))
        return;
    // In the Languages step, row 0 is the title, so language i is row i + 1: index 2 is row 3.
    if (auto* cell = dynamic_cast<LanguageCell*>(tableView->cellForRow({ 0, index + 1 })))
        cell->setIconMargin(LanguageCell::kChosenMargin, true);
    // `selectedLanguage` stays set until backTo resets it, which blocks further picks.
    selectedLanguage = languages[size_t(index)];
    // Stored at once, so the flow reads this language further on.
    m_settings.setNativeLanguage(*selectedLanguage);
    presenter.continueAfterLanguage();
}

// Like chooseLanguage: one pick until backTo resets it, then categories load directly.
void ChooseLanguageViewController::chooseRegion(int index)
{
    if (selectedRegion || index < 0 || index >= int(regions.size()))
        return;
    // Region rows follow the title and, if the language step is part of the flow, the
    // chosen-language row. With that row shown, index 0 is row 2.
    const int firstRegionRow = 1 + (shouldChooseLanguage ? 1 : 0);
    if (auto* cell = dynamic_cast<LanguageCell*>(tableView->cellForRow({ 0, firstRegionRow + index })))
        cell->setIconMargin(LanguageCell::kChosenMargin, true);
    selectedRegion = regions[size_t(index)];
    m_settings.setRegion(*selectedRegion);
    Analytics::logOnboardingChooseRegion(std::string(rawValue(*selectedRegion)));
    presenter.loadCategories();
}

void ChooseLanguageViewController::toggleCategory(IndexPath path, const CategoryPtr& category)
{
    // The tap flips whether this category is ticked.
    const bool ticked = !selectedCategories.contains(category);
    if (auto* cell = dynamic_cast<CategoryAdapterDelegateCell*>(tableView->cellForRow(path)))
        cell->checkBox->setState(ticked ? CheckState::On : CheckState::Off, true);
    setCategorySelected(category, ticked);
}

void ChooseLanguageViewController::setCategorySelected(const CategoryPtr& category, bool selected)
{
    if (selected)
        selectedCategories.insert(category);
    else
        selectedCategories.erase(category);
    setFinishButtonVisible(!selectedCategories.empty());
}

// Showing unhides the button, then fades it in. Hiding fades it out and hides it only if it is
// still transparent at the end.
void ChooseLanguageViewController::setFinishButtonVisible(bool visible)
{
    if (!finishButton)
        return;
    if (visible) {
        finishButton->setHidden(false);
        animate(0.5, [this] { finishButton->setAlpha(1); });
        return;
    }
    animate(0.5, [this] { finishButton->setAlpha(0); }, platform::guard(*this, [this](bool) {
        // A fade in that started meanwhile keeps the button.
        if (finishButton->alpha() == 0)
            finishButton->setHidden(true);
    }));
}

void ChooseLanguageViewController::onFinishClicked()
{
    // Ignored during a batch or a presenter load, or after the flow ended.
    if (isUpdatingTable || presenter.busy() || presenter.isFinished())
        return;
    if (m_step == Step::Goal) {
        std::optional<int64_t> goal;
        // The goal is read from the goal cell if it is on screen. Without that cell, no goal is
        // passed.
        for (int i = 0; i < int(m_rows.size()); ++i)
            if (m_rows[size_t(i)].kind == RowKind::Goal)
                if (auto* cell = dynamic_cast<DailyGoalCell*>(tableView->cellForRow({ 0, i })))
                    goal = cell->chosenGoal();
        // Typing ends before the goal is passed on.
        endEditing(view());
        presenter.finish(goal);
        return;
    }
    // Saved in the order of the loaded list. With nothing ticked, Next does nothing.
    if (m_step == Step::Categories && !selectedCategories.empty()) {
        std::vector<Category> chosen;
        for (const auto& category : categories)
            if (selectedCategories.contains(category))
                chosen.push_back(*category);
        presenter.saveCategories(chosen);
    }
}

// ---- Back-steps -----------------------------------------------------------------------------------

void ChooseLanguageViewController::forgetNativeLanguage() { m_settings.setNativeLanguage(std::nullopt); }

void ChooseLanguageViewController::backTo(Step target)
{
    const Step from = m_step;
    // What the steps after `target` chose is dropped; the row of the choice made at `target` opens
    // its list again.
    const bool leavesCategories = from >= Step::Categories && target < Step::Categories;
    // The custom-goal field may hold the keyboard, so leaving the goal step takes it down.
    if (from == Step::Goal)
        endEditing(view());
    if (leavesCategories)
        selectedCategories.clear();
    // On going back to languages, only the region is reset when coming from regions; otherwise the
    // stored native language is forgotten.
    if (target == Step::Languages) {
        if (from == Step::Regions)
            m_settings.setRegion(Region::None);
        else
            forgetNativeLanguage();
    }
    if (leavesCategories)
        setFinishButtonVisible(false);
    // The chosen row is released before the batch, so its icon animates on the existing cell.
    if (target == Step::Languages)
        releaseChosenRow(RowKind::ChosenLanguage);
    else if (target == Step::Regions)
        releaseChosenRow(RowKind::ChosenRegion);
    // The lists and choices are cleared inside the batch, so the rows built from them disappear
    // with it.
    runBatch([&] {
        if (leavesCategories) {
            categories.clear();
            categoryItems.clear();
        }
        if (from == Step::Goal)
            goalShown = false;
        if (target == Step::Languages) {
            regions.clear();
            selectedLanguage.reset();
        }
        // Any step back to regions or earlier clears the chosen region, so the region list can be
        // tapped again.
        if (target <= Step::Regions)
            selectedRegion.reset();
        m_step = target;
    });
}

// ---- Keyboard ---------------------------------------------------------------------------------------

void ChooseLanguageViewController::keyboardWillShow(Rect endFrame)
{
    // The keyboard matters only while the goal row is shown.
    if (!goalShown)
        return;
    const double h = endFrame.height();
    // The bottom inset is the keyboard height plus the button height plus 32, e.g. 300 + 56 + 32 =
    // 388.
    tableView->setContentInset({ 0, 0, h + finishButton->bounds().height() + 32, 0 });
    // The scroll waits 0.1 s, after the new inset.
    platform::RunLoop::main().postAfter(platform::seconds(0.1), platform::guard(*this, [this] {
        for (int i = 0; i < int(m_rows.size()); ++i)
            if (m_rows[size_t(i)].kind == RowKind::Goal)
                tableView->scrollToRow({ 0, i }, ScrollPosition::Bottom, true);
    }));
    // The button's place counts from the safe area, which the keyboard covers.
    finishButtonBottomMargin = h + kFinishButtonMargin - view().safeAreaInsets().bottom;
    // With a 300 keyboard and a bottom safe inset of 34, the button sits 266 + kFinishButtonMargin
    // above the bottom edge.
    animate(0.5, [this] {
        placeFinishButton();
        view().layoutIfNeeded();
    });
}

void ChooseLanguageViewController::keyboardWillHide()
{
    // The margin and the inset return to their resting values, animated like the show.
    finishButtonBottomMargin = kFinishButtonMargin;
    animate(0.5, [this] {
        placeFinishButton();
        tableView->setContentInset({ 0, 0, kBottomInset, 0 });
        view().layoutIfNeeded();
    });
}
