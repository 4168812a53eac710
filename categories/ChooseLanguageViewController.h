#pragma once

#include "categories/ChooseLanguagePresenter.h"
#include "categories/ChooseLanguageView.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/TableView.h"
#include "ui/MvpController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/ActionFab.h"
class DataRepository;
class SettingsDefaults;

namespace platform::kit {
class View;
}

// The first-start screen: one table whose rows grow step by step (native language, region when
// offered, categories, daily goal). A finished step collapses into the row of its choice; tapping
// that row goes back. The screen stores the chosen language and region itself; the presenter loads
// the lists and stores the categories and the goal. Every change of rows is one batch update; a list
// that arrives while one runs is applied once it ends (the newest one wins).
//
// Created by the splash screen, which sets `shouldChooseLanguage` and `makeMainScreen`; lives in
// its navigation controller until the window's root is replaced by the main screen. Owns its
// presenter. Main thread.
class ChooseLanguageViewController final : public MvpController<ChooseLanguageView, ChooseLanguagePresenter>,
                                           public ChooseLanguageView,
                                           public platform::kit::TableViewDataSource,
                                           public platform::kit::TableViewDelegate {
public:
    class CategoryListAbstractItem {
    public:
        virtual ~CategoryListAbstractItem() = default;
    };
    class CategoryItem final : public CategoryListAbstractItem {
    public:
        explicit CategoryItem(std::shared_ptr<const Category> category) : category(std::move(category)) { }
        std::shared_ptr<const Category> category;
    };
    using CategoryPtr = std::shared_ptr<const Category>;

    // What the table shows; each row kind of a step follows from it.
    enum class Step { Start, Languages, Regions, Categories, Goal };
    enum class RowKind { Title, Language, ChosenLanguage, Region, ChosenRegion, Category, EmptyHint, ChosenCategories, Goal };
    struct Row {
        RowKind kind;
        int index = 0; // in `languages`, `regions` or `categoryItems`
        std::string key; // stable while the row stays through a step change
    };

    ChooseLanguageViewController(DataRepository& dataRepository, SettingsDefaults& settings);
    ~ChooseLanguageViewController() override;

private:
    std::unique_ptr<ChooseLanguagePresenter> m_presenter; // the one owner; `presenter` names it

public:
    ChooseLanguagePresenter& presenter;
    platform::kit::TableView* tableView = nullptr;
    std::vector<NativeLanguage> languages;
    std::optional<NativeLanguage> selectedLanguage;
    std::vector<Region> regions;
    std::optional<Region> selectedRegion;
    std::vector<CategoryPtr> categories;
    std::vector<std::unique_ptr<CategoryListAbstractItem>> categoryItems;
    bool goalShown = false;
    std::optional<int64_t> initialGoalValue;
    // The ticked categories, by identity within the loaded list.
    std::set<CategoryPtr> selectedCategories;
    bool shouldChooseLanguage = true;
    bool isUpdatingTable = false;
    // Distance of the Next button above the bottom of the safe area.
    double finishButtonBottomMargin = kFinishButtonMargin;
    double topOverlayHeight = 0;
    platform::kit::View* topOverlay = nullptr;
    ActionFab* finishButton = nullptr;
    // The screen that follows the flow; set by the creator.
    std::function<std::unique_ptr<platform::kit::ViewController>()> makeMainScreen;

    static constexpr double kFinishButtonMargin = 16;
    static constexpr double kBottomInset = 100;

    Step step() const { return m_step; }
    // The rows as the table shows them now.
    const std::vector<Row>& rows() const { return m_rows; }

    // ChooseLanguageView
    void showLanguages(const std::vector<NativeLanguage>& languages) override;
    void showRegions(const std::vector<Region>& regions) override;
    void showCategories(const std::vector<Category>& categories) override;
    void showDailyGoal(std::optional<int64_t> goal) override;
    void showCategoriesNotSaved(const std::string& message) override;
    void openMainScreen() override;

    void onFinishClicked();
    void setFinishButtonVisible(bool visible);
    void setCategorySelected(const CategoryPtr& category, bool selected);
    void updateTopOverlay();

    // Back to the step `target` (before the current one) when the learner taps the row of the choice
    // made there.
    void backTo(Step target);

    void keyboardWillShow(platform::kit::Rect endFrame);
    void keyboardWillHide();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void layoutContent();

    // Table callbacks.
    int numberOfRows(platform::kit::TableView&, int section) override;
    platform::kit::TableViewCell& cellForRow(platform::kit::TableView&, platform::kit::IndexPath path) override;
    void didSelectRow(platform::kit::TableView&, platform::kit::IndexPath path) override;

    platform::WeakPtr<ChooseLanguageViewController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    std::vector<Row> computeRows() const;
    // Runs `change` (which alters the state) as one batch update: rows that leave fade out, rows
    // that come fade in, the title row is reloaded. Ignored while another batch runs.
    void runBatch(const std::function<void()>& change);
    // Holds a list that came during a batch; the newest replaces an older one.
    bool deferWhileUpdating(std::function<void()> apply);
    // Gives the row of the current choice its 16-point margin back before its list returns.
    void releaseChosenRow(RowKind kind);
    void chooseLanguage(int index);
    void chooseRegion(int index);
    void toggleCategory(platform::kit::IndexPath path, const CategoryPtr& category);
    void forgetNativeLanguage();
    NativeLanguage storedLanguage() const;
    void placeFinishButton();
    void observeKeyboard();

    SettingsDefaults& m_settings;
    Step m_step = Step::Start;
    std::vector<Row> m_rows;
    std::function<void()> m_pending;
    ActionFab::BottomConstraint* m_finishBottom = nullptr; // owned by the button
    platform::kit::KeyboardSubscription m_keyboard;
    platform::WeakPtrFactory<ChooseLanguageViewController> m_weakFactory { this }; // last member
};
