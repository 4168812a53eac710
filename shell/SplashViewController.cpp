#include "shell/SplashViewController.h"

#include "categories/ChooseLanguageViewController.h"
#include "core/Analytics.h"
#include "core/BaseDefaults.h"
#include "core/ColorScheme.h"
#include "core/DI.h"
#include "core/AggregatedRemoteConfigStorage.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "persistence/DatabaseManager.h"
#include "persistence/NativeLanguage.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Settings.h"
#include "persistence/repository/CategoryLanguages.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Window.h"
#include "platform/rx/Rx.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/TextFormat.h"
#include "shell/MainViewController.h"
#include "shell/SceneDelegate.h"
#include "shell/ShellOpeners.h"
#include "ui/AlertFactory.h"
#include "ui/CustomNavigationController.h"

#include <atomic>
#include <filesystem>
#include <chrono>
#include <mutex>

using namespace platform::kit;
using namespace std::chrono_literals;

namespace {

// The splash's view: the two hint lines and the spinner in the lower half, laid out on every pass.
class SplashLayoutView final : public platform::kit::View {
public:
    SplashViewController* owner = nullptr;
    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (!owner || !owner->loadingLabel1)
            return;
        const Rect area = bounds();
        const double width = area.width() - 48;
        const double top = area.height() * 0.62;
        const double line1 = owner->loadingLabel1->sizeThatFits({ width, 1000 }).height;
        const double line2 = owner->loadingLabel2->sizeThatFits({ width, 1000 }).height;
        owner->loadingIndicator->setFrame({ area.width() / 2 - 12, top - 40, 24, 24 });
        owner->loadingLabel1->setFrame({ 24, top, width, line1 });
        owner->loadingLabel2->setFrame({ 24, top + line1 + 8, width, line2 });
    }
};

bool isKnownLanguageText(const std::optional<std::string>& text)
{
    return text && nativeLanguageFromRawValue(*text).has_value();
}

// The language the settings table holds. A damaged file raises SQLiteDamagedError when
// `raiseDamage`; any other failure reads as none.
std::optional<std::string> settingsTableLanguage(bool raiseDamage = false)
{
    if (!SQLiteBase::shared().isOpen())
        return std::nullopt;
    try {
        auto row = SQLTable::findByKey<Settings>(SQLValue(std::string(PreferenceKeys::nativeLanguage)));
        if (!row)
            return std::nullopt;
        return row->value.value_or("");
    } catch (const SQLiteDamagedError&) {
        if (raiseDamage)
            throw;
        platform::log("the stored native language could not be read: the database is damaged");
        return std::nullopt;
    } catch (const std::exception& e) {
        platform::log(std::string("the stored native language could not be read: ") + e.what());
        return std::nullopt;
    }
}

} // namespace

bool SplashPresenter::isNativeLanguageStored()
{
    const auto preference = BaseDefaults().getString(PreferenceKeys::nativeLanguage);
    if (preference)
        return isKnownLanguageText(preference) || isKnownLanguageText(settingsTableLanguage());
    return isKnownLanguageText(settingsTableLanguage());
}

void SplashPresenter::ensureDatabaseManager()
{
    // Two start-ups may overlap (a quick action while the splash still prepares): one creates it.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!DatabaseManager::shared())
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
}

namespace {

std::atomic<int> g_failureStatus { 0 };

std::filesystem::path databaseFolder() { return DatabaseManager::environment().applicationSupportFolder; }

// Ends the start-up with `status`: the splash shows the interface text `textKey` (its "%@" the
// database's folder) and `detail` goes to the log.
rx::Error refuseStart(int status, const char* textKey, const std::string& detail)
{
    g_failureStatus = status;
    platform::log("Lexafy: " + detail);
    return rx::Error::withTextKey(textKey, detail);
}

rx::Error damagedStart(const std::string& detail)
{
    SQLiteBase::shared().close(); // nothing more is read from or written to a damaged file
    return refuseStart(2, "splash_database_damaged", detail + ". Nothing was changed.");
}

} // namespace

int SplashPresenter::startupFailureStatus() { return g_failureStatus.load(); }

void SplashPresenter::prepareSharedDatabase()
{
    ensureDatabaseManager();
    const std::string path = (databaseFolder() / DatabaseManager::kFileName).string();
    if (const auto& failure = DatabaseManager::shared()->failure()) {
        // A file that cannot be used is left as it is.
        switch (failure->kind()) {
        case DatabaseError::Kind::InUse:
            throw refuseStart(3, "splash_database_in_use", "the database " + path + " is in use by another program; it was not touched.");
        case DatabaseError::Kind::Damaged:
            throw damagedStart(failure->what());
        case DatabaseError::Kind::Unwritable:
            throw refuseStart(4, "splash_database_unwritable", std::string(failure->what()) + ". Nothing was changed.");
        case DatabaseError::Kind::Newer:
            SQLiteBase::shared().close();
            throw refuseStart(5, "splash_database_newer", std::string(failure->what()) + ". Nothing was changed.");
        case DatabaseError::Kind::Failed:
            break;
        }
    }
    if (SQLiteBase::shared().isOpen()) {
        // A file whose header looks right can still be damaged inside: the first read tells.
        auto probe = SQLiteBase::shared().checkedQuery("SELECT COUNT(*) AS n FROM word");
        if (probe.failure == SQLiteBase::Failure::Damaged)
            throw damagedStart("the database " + path + " is damaged (" + probe.message + ")");
    }
    if (!SQLiteBase::shared().isOpen()) {
        // Any other failure, a failed upgrade among them, closed the connection: nothing may run
        // on a file that is not at the application's layout.
        const auto& failure = DatabaseManager::shared()->failure();
        throw refuseStart(1, "splash_database_not_opened",
            "the database " + path + " could not be opened" + (failure ? std::string(" (") + failure->what() + ")" : std::string()));
    }
}

void SplashPresenter::stopHints() { m_hintsStopped.onNext(rx::Unit {}); }

std::vector<NativeLanguage> SplashPresenter::readStart(const std::function<void()>& prepare)
{
    g_failureStatus = 0;
    try {
        prepare();
        // Every read of the start-up, the stored language among them, before anything is shown:
        // damage met by any of them is a damaged file.
        auto languages = nativeLanguagesWithCategories();
        settingsTableLanguage(true);
        // A file from an older build gets the objects that keep its figures beside the running
        // application, once the start-up has read it without fault.
        if (auto& manager = DatabaseManager::shared())
            manager->buildOwnObjectsInBackground();
        return languages;
    } catch (const SQLiteDamagedError& error) {
        throw damagedStart("the database " + (databaseFolder() / DatabaseManager::kFileName).string() + " is damaged (" + error.what() + ")");
    }
}

std::string SplashPresenter::startupErrorText(const rx::Error& error)
{
    // Only the start-up's own refusals carry a text; anything else is told as a file that could not
    // be opened, its own words kept for the log.
    if (!error.hasTextKey())
        return localized("splash_database_not_opened");
    return settings_ui::formatWithTexts(localized(error.textKey()), { databaseFolder().string() });
}

void SplashPresenter::start(const std::optional<std::string>& shortcutId)
{
    DI::remoteConfigStorage().fetch();
    // The database first, then the languages it offers; a failure of either ends the start-up.
    auto chain = rx::Single<std::vector<NativeLanguage>>::fromCallable([prepare = prepareDatabase] { return readStart(prepare); });
    // The preparation and the hints' timers are bound to the attachment (or, without a view, to
    // this presenter): a splash replaced while it prepares shows nothing later.
    run(
        chain, [this, shortcutId](const std::vector<NativeLanguage>& languages) { route(languages, shortcutId); },
        [this](const rx::Error& error) {
            platform::log("start-up failed: " + error.message());
            if (g_failureStatus == 0)
                g_failureStatus = 1;
            stopHints();
            if (view())
                view()->showStartupError(startupErrorText(error));
        });
    const auto stopped = m_hintsStopped.asObservable();
    observe(rx::timer(3s).takeUntil(stopped), [this](int64_t) {
        if (view())
            view()->showPleaseWait();
    });
    observe(rx::timer(8s).takeUntil(stopped), [this](int64_t) {
        if (view())
            view()->showUpdating();
    });
}

void SplashPresenter::route(const std::vector<NativeLanguage>& available, const std::optional<std::string>& shortcutId)
{
    stopHints();
    auto& settings = SettingsDI::settingsDefaults();
    const bool stored = isNativeLanguageStored();
    if (!stored && available.size() == 1)
        settings.setNativeLanguage(available.front());
    const auto language = nativeLanguageFromRawValue(BaseDefaults().getString(PreferenceKeys::nativeLanguage, "").value_or(""))
                              .value_or(NativeLanguage::None);
    if (language != NativeLanguage::None)
        Analytics::setUserProperty("native_language", rawValue(language));
    if (!view())
        return;
    if (stored) {
        view()->showMainScreen(shortcutId);
        return;
    }
    view()->showFirstStart(language == NativeLanguage::None);
}

std::unique_ptr<SplashViewController> SplashViewController::create(std::optional<std::string> shortcutId, std::optional<std::string> filePath)
{
    auto screen = std::make_unique<SplashViewController>();
    screen->shortcutId = std::move(shortcutId);
    screen->fileUrlToHandle = std::move(filePath);
    return screen;
}

void SplashViewController::loadView()
{
    auto root = std::make_unique<SplashLayoutView>();
    root->owner = this;
    setView(std::move(root));
}

void SplashViewController::viewDidLoad()
{
    MvpController::viewDidLoad();
    view().setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark);
    view().setBackgroundColor(ColorScheme::mainBackgroundDark());
    loadingLabel1 = view().addSubview(std::make_unique<Label>());
    loadingLabel2 = view().addSubview(std::make_unique<Label>());
    loadingIndicator = view().addSubview(std::make_unique<ActivityIndicator>(24));
    for (auto* label : { loadingLabel1, loadingLabel2 }) {
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setFont(Fonts::mediumText());
    }
    loadingLabel1->setTextColor(ColorScheme::textNormal());
    loadingLabel2->setTextColor(ColorScheme::textLight());
    loadingIndicator->color = ColorScheme::textNormal();
    loadingIndicator->setAlpha(0);
    attachPresenter(*m_presenter);
    m_presenter->start(shortcutId);
}

void SplashViewController::showMainScreen(const std::optional<std::string>& shortcut)
{
    auto main = MainViewController::create(shortcut, fileUrlToHandle);
    auto navigation = std::make_unique<CustomNavigationController>(std::move(main));
    navigation->setNavigationBarHidden(true);
    auto* scene = SceneDelegate::current();
    if (!scene || !scene->window())
        return;
    setRootViewController(*scene->window(), std::move(navigation), true);
}

void SplashViewController::showFirstStart(bool chooseLanguage)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    auto flow = std::make_unique<ChooseLanguageViewController>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults());
    flow->shouldChooseLanguage = chooseLanguage;
    flow->makeMainScreen = [] { return MainViewController::create(std::nullopt, std::nullopt); };
    std::vector<std::unique_ptr<ViewController>> stack;
    stack.push_back(std::move(flow));
    navigation->setViewControllers(std::move(stack), true);
}

void SplashViewController::showPleaseWait()
{
    loadingLabel1->setText(localized("splash_please_wait"));
    view().setNeedsLayout();
    loadingLabel1->setAlpha(0);
    animate(0.5, [this] { loadingLabel1->setAlpha(1); });
}

void SplashViewController::showUpdating()
{
    loadingLabel1->setText(localized("splash_dont_close"));
    loadingLabel2->setText(localized("splash_we_are_updating"));
    view().setNeedsLayout();
    loadingLabel2->setAlpha(0);
    loadingIndicator->setAlpha(0);
    animate(0.5, [this] {
        loadingLabel2->setAlpha(1);
        loadingIndicator->setAlpha(1);
    });
    loadingIndicator->startAnimating();
}

void SplashViewController::showStartupError(const std::string& text)
{
    // Nothing is deleted: the learner sees why, and the hints give way to the message.
    loadingLabel1->setText("");
    loadingLabel2->setText("");
    loadingIndicator->stopAnimating();
    loadingIndicator->setAlpha(0);
    present(AlertFactory::errorAlert(*this, view(), text, [] {
        if (auto& acknowledged = shellOpeners().startupFailureAcknowledged)
            acknowledged();
    }),
        true);
}
