#include "ShellFixture.h"

#include "categories/CategoriesVocabularyController.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "core/UiCacheDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Bundle.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ScrollView.h"
#include "platform/services/FakeRemoteConfigClient.h"
#include "platform/services/RemoteConfigClient.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/SettingsController.h"
#include "settings/ui/SettingsPresenter.h"
#include "shell/MainViewController.h"
#include "shell/MenuViewController.h"
#include "shell/ShellOpeners.h"
#include "shell/StartMenuController.h"
#include "stats/StreakProgressView.h"
#include "tests/stats/RecordingPainter.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

using namespace platform::kit;

namespace {

// Every text an interface-language table can put on a screen without a placeholder of its own:
// plain texts, array items, and counted texts for the counts 0 … 40.
std::set<std::string> tableTexts(const std::string& folder)
{
    std::ifstream in(platform::Bundle::main().root() / "strings" / folder / "Localizable.json");
    const auto table = nlohmann::json::parse(in);
    std::set<std::string> texts;
    for (const auto& [key, value] : table.items()) {
        if (value.is_string() && !key.ends_with("_count")) {
            texts.insert(value.get<std::string>());
        } else if (value.is_object()) {
            for (const auto& [form, format] : value.items())
                for (int64_t n = 0; n <= 40; ++n)
                    texts.insert(formatWithInteger(format.get<std::string>(), n));
        }
    }
    return texts;
}

// The views under `root`, itself included, that are shown and `wanted`.
void collectVisible(View& root, std::vector<View*>& found, bool (*wanted)(View&))
{
    if (root.isHidden() || root.alpha() <= 0)
        return;
    if (wanted(root))
        found.push_back(&root);
    for (const auto& child : root.subviews())
        collectVisible(*child, found, wanted);
}

// The texts drawn in the window as it is, then with each visible scroll view of `screen` scrolled
// through from top to bottom, where it stays.
std::set<std::string> drawnTexts(Window& window, View& screen)
{
    std::set<std::string> texts;
    auto draw = [&] {
        window.layoutIfNeeded();
        RecordingPainter painter;
        window.renderFrame(painter, 1, true);
        for (const auto& text : painter.texts)
            texts.insert(text.text);
    };
    draw();
    std::vector<View*> scrollViews;
    collectVisible(screen, scrollViews, [](View& v) { return dynamic_cast<ScrollView*>(&v) != nullptr; });
    for (View* view : scrollViews) {
        auto& scroll = static_cast<ScrollView&>(*view);
        const double top = -scroll.adjustedContentInset().top;
        const double bottom = std::max(top, scroll.contentSize().height + scroll.adjustedContentInset().bottom - scroll.bounds().height());
        const double page = std::max(40.0, scroll.bounds().height() / 2);
        for (double y = top;; y = std::min(bottom, y + page)) {
            scroll.setContentOffset({ 0, y }, false);
            draw();
            if (y >= bottom)
                break;
        }
    }
    return texts;
}

class InterfaceLanguageTest : public ShellTest {
protected:
    InterfaceLanguageTest()
    {
        remote.setValue("ios_sign_in_visible", "true");
        platform::setRemoteConfigClient(&remote);
        shellOpeners().vocabularyTab = [] {
            return std::make_unique<CategoriesVocabularyController>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(),
                UiCacheDefaults::shared());
        };
        shellOpeners().settings = [](ViewController& from) {
            auto presenter = std::make_unique<SettingsPresenter>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults());
            from.navigationController()->pushViewController(std::make_unique<SettingsController>(std::move(presenter)), false);
        };
    }
    ~InterfaceLanguageTest() override { platform::setRemoteConfigClient(nullptr); }

    platform::FakeRemoteConfigClient remote;
};

} // namespace

// Each tab opened once in English and left at its bottom; then the language changes in the
// settings, and no tab, as it was left or scrolled through, shows a text of the English table that
// the Russian one lacks.
TEST_F(InterfaceLanguageTest, ANewLanguageLeavesNoTextOfTheOldOneOnAnyTab)
{
    // A chosen category with two words, so the rows that count show their counts.
    auto& db = SQLiteBase::shared();
    db.execute("INSERT INTO category (id, is_selected, name_eng) VALUES ('animals', 1, 'Animals')");
    for (const char* word : { "der Hund", "die Katze" }) {
        const int64_t id = db.execute("INSERT INTO word (word, eng) VALUES (?, 'x')", SQLParams { std::string(word) });
        db.execute("INSERT INTO word_category (word_id, category_id) VALUES (?, 'animals')", SQLParams { id });
    }
    auto profile = *DeviceProfile::named("phone-notch-max");
    Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
    Window window(profile);
    auto& main = showMainScreen(window);
    TestDriver driver(window);
    const size_t tabs = main.contentViewControllers.size();
    ASSERT_EQ(tabs, 3u);
    std::vector<std::set<std::string>> english;
    for (size_t tab = 0; tab < tabs; ++tab) {
        main.selectTab(int(tab));
        driver.advance(1);
        english.push_back(drawnTexts(window, main.contentViewControllers[tab]->view()));
    }
    ASSERT_TRUE(english[0].contains(localized("stats_current_streak")));
    ASSERT_TRUE(english[0].contains(localized("stats_learned_today")));
    ASSERT_TRUE(english[1].contains(localizedFormat("n_words", 2)));
    ASSERT_TRUE(english[2].contains(localized("account_btn_sign_in")));

    main.selectTab(2); // once more: the menu goes back to its top
    driver.advance(1);
    View* settingsRow = driver.find("menu_btn_settings");
    ASSERT_NE(settingsRow, nullptr);
    ASSERT_TRUE(driver.tap(*settingsRow));
    driver.advance(1);
    auto* settings = dynamic_cast<SettingsController*>(main.menuViewController->navigationController()->topViewController());
    ASSERT_NE(settings, nullptr);
    settings->presenter().onUiLanguageChanged(UiLanguage::RU);
    driver.advance(1);
    main.menuViewController->navigationController()->popViewController(false);
    driver.advance(1);

    std::set<std::string> oldTexts;
    const auto russianTable = tableTexts("ru.lproj");
    for (const auto& text : tableTexts("en.lproj"))
        if (!russianTable.contains(text))
            oldTexts.insert(text);
    for (size_t step = 0; step < tabs; ++step) {
        const size_t tab = (tabs - 1 + step) % tabs; // the menu tab first, as the learner comes back to it
        main.selectTab(int(tab));
        driver.advance(1);
        const auto shown = drawnTexts(window, main.contentViewControllers[tab]->view());
        for (const auto& text : shown)
            EXPECT_FALSE(oldTexts.contains(text)) << "tab " << tab << " still shows \"" << text << "\"";
        EXPECT_NE(shown, english[tab]) << tab;
    }
}

// The window stays open on the start tab past midnight: today's mark on the week moves to the new
// day without any tap.
TEST_F(InterfaceLanguageTest, TheWeekMarksTheNewDayAfterMidnightOnItsOwn)
{
    auto calendar = platform::Calendar::current();
    time.clock().setWall(double(*calendar->date(2026, 5, 5, 23, 59, 50))); // a Tuesday
    Window window(*DeviceProfile::named("tablet"));
    auto& main = showMainScreen(window);
    TestDriver driver(window);
    driver.advance(1);
    auto todayOnTheWeek = [&]() -> int {
        std::vector<View*> found;
        collectVisible(window, found, [](View& v) { return dynamic_cast<StreakProgressView*>(&v) != nullptr; });
        if (found.size() != 1)
            return -1;
        for (const auto& day : static_cast<StreakProgressView*>(found[0])->days())
            if (day.type == StreakProgressView::DayType::Today)
                return day.dayNum;
        return -1;
    };
    ASSERT_EQ(main.selectedIndex(), 0);
    EXPECT_EQ(todayOnTheWeek(), 1);
    // Within a tick of the review countdown after midnight.
    driver.advance(2 * double(StartMenuPresenter::kCountdownInterval.count()));
    EXPECT_EQ(todayOnTheWeek(), 2);
}
