#include "account/AccountDI.h"
#include "account/ServerAccountService.h"
#include "account/ui/SignInViewController.h"
#include "core/AccountDefaults.h"
#include "core/BaseService.h"
#include "platform/kit/Application.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDefaults.h"
#include "shell/MenuViewController.h"
#include "tests/account/AccountFixture.h"
#include "tests/support/fakeserver/AccountRoutes.h"
#include "tests/support/fakeserver/MainLoopPump.h"
#include "ui/ActionFab.h"
#include "ui/TextRows.h"

using namespace platform::kit;

namespace {

struct RecordingDelegate final : SignInViewControllerDelegate {
    void onSignedIn() override { ++calls; }
    int calls = 0;
};

// The sign-in flow in a window against the fake server: the real service, repository and screens.
class AccountFlowTest : public AccountTest {
protected:
    AccountFlowTest()
    {
        Application::ensure();
        BaseService::setApiBase(server.baseUrl() + "/api");
        service = std::make_unique<ServerAccountService>(AccountDefaults::shared(), settings);
        repository = std::make_unique<AccountRepository>(*service, AccountDefaults::shared());
        AccountDI::override(service.get(), repository.get());
        window = std::make_unique<Window>(*DeviceProfile::named("phone-notch"));
        window->makeKey();
        auto root = std::make_unique<ViewController>();
        rootScreen = root.get();
        setRootViewController(*window, std::move(root));
        window->layoutIfNeeded();
    }
    ~AccountFlowTest() override
    {
        rootScreen->dismiss(false);
        time.advanceSeconds(2);
        window.reset();
        AccountDI::override(nullptr, nullptr);
    }

    fakes::FakeServer server;
    fakes::AccountRoutes routes { server };
    SettingsDefaults settings;
    std::unique_ptr<ServerAccountService> service;
    std::unique_ptr<AccountRepository> repository;
    RecordingDelegate delegate;
    std::unique_ptr<Window> window;
    ViewController* rootScreen = nullptr;
};

} // namespace

TEST_F(AccountFlowTest, SignInOverTheWireShowsErrorsThenSignsIn)
{
    auto flow = SignInViewController::create(&delegate, "", SignInFlow::SIGN_IN_FIRST);
    auto* screen = dynamic_cast<SignInViewController*>(dynamic_cast<NavigationController&>(*flow).topViewController());
    rootScreen->present(std::move(flow), false);
    time.runUntilIdle();
    TestDriver driver(*window);
    screen->onTextChanged("email", "a+b@example.org");
    screen->onTextChanged("password", "pw");
    driver.advance(0.5);

    routes.reply("sign_in", R"({"success":false,"error":"Wrong password"})", 401);
    ASSERT_TRUE(driver.tap(*screen->signInButton));
    auto errorRow = [&] {
        for (const auto& section : screen->adapter().dataSource()->sections())
            for (const auto& item : section.items)
                if (auto* text = dynamic_cast<const TextAdapterDelegate::Item*>(item.get()); text && item->id == "error")
                    return text->text.value_or("");
        return std::string();
    };
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return errorRow() == "Wrong password"; }));

    routes.reply("sign_in", R"({"success":true,"data":{"access_token":")" + token(R"({"user_uuid":"u-9"})") + R"("}})");
    ASSERT_TRUE(driver.tap(*screen->signInButton));
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return AccountDefaults::shared().accessToken().has_value(); }));
    driver.advance(2);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
    EXPECT_EQ(AccountDefaults::shared().getString("user_email"), "a+b@example.org");
    EXPECT_EQ(fakes::AccountRoutes::parseForm(routes.requests("sign_in").at(1).body).at("email"), "a+b@example.org");
}

TEST_F(AccountFlowTest, MenuShowsTheAccountRowsForAStoredSignIn)
{
    auto ids = [](const std::vector<SectionItem>& sections) {
        std::vector<std::string> result;
        for (const auto& section : sections)
            for (const auto& item : section.items)
                if (section.id == "sign_in_section" || section.id == "sign_out_section")
                    result.push_back(item->id);
        return result;
    };
    EXPECT_EQ(ids(MenuPresenter::buildSections(std::nullopt, true, MenuPresenter::accountRows())), std::vector<std::string> {});
    AccountDefaults::shared().setAccessToken("");
    EXPECT_EQ(ids(MenuPresenter::buildSections(std::nullopt, true, MenuPresenter::accountRows())), (std::vector<std::string> { "sign_in" }));
    ASSERT_TRUE(repository->storeSignIn(token(R"({"user_uuid":"u"})"), "me@example.org"));
    auto rows = MenuPresenter::accountRows();
    EXPECT_EQ(rows.userEmail, "me@example.org");
    EXPECT_EQ(ids(MenuPresenter::buildSections(std::nullopt, true, rows)), (std::vector<std::string> { "user", "sign_out", "delete_account" }));
}

namespace {

struct RecordingMenuView final : MenuView {
    void showSections(std::vector<SectionItem> s, bool) override { sections = std::move(s); }
    void confirmResetAllProgress() override { }
    void openSupport() override { }
    void openEntry(const std::string&) override { }
    void showProgress() override { steps.push_back("progress"); }
    void flashSuccess() override { steps.push_back("success"); }
    void hideProgress() override { steps.push_back("hide"); }
    void showError(const std::string& text) override { steps.push_back("error:" + text); }
    void confirmAccountDeletion() override { steps.push_back("confirm"); }
    void showMessage(std::optional<std::string>, std::string, std::function<void()>) override { }
    void showRestoreSucceeded(const std::string&) override { }
    void showBackupFailed(const rx::Error&) override { }
    void showRestoreFailed(const rx::Error&) override { }
    void updateBadges() override { }
    std::vector<SectionItem> sections;
    std::vector<std::string> steps;
};

bool hasSection(const std::vector<SectionItem>& sections, const std::string& id)
{
    for (const auto& section : sections)
        if (section.id == id)
            return true;
    return false;
}

} // namespace

TEST_F(AccountFlowTest, MenuSignsOutAndDeletesTheAccount)
{
    ASSERT_TRUE(repository->storeSignIn(token(R"({"user_uuid":"u"})"), "me@example.org"));
    RecordingMenuView view;
    MenuPresenter presenter;
    presenter.attach(view);
    EXPECT_TRUE(hasSection(view.sections, "sign_out_section"));

    // A failed deletion keeps the sign-in and shows the server's text.
    routes.reply("delete", R"({"success":false,"error":"Try later"})");
    presenter.deleteAccount();
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return view.steps.size() >= 3; }));
    EXPECT_EQ(view.steps, (std::vector<std::string> { "progress", "hide", "error:Try later" }));
    EXPECT_TRUE(AccountDefaults::shared().accessToken());
    EXPECT_EQ(routes.requests("delete").at(0).header("authorization"), "Bearer " + *AccountDefaults::shared().accessToken());

    view.steps.clear();
    routes.reply("delete", R"({"success":true})");
    presenter.deleteAccount();
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return view.steps.size() >= 2; }));
    EXPECT_EQ(view.steps, (std::vector<std::string> { "progress", "success" }));
    EXPECT_FALSE(AccountDefaults::shared().accessToken());
    EXPECT_FALSE(hasSection(view.sections, "sign_in_section"));

    // Sign-out from a stored sign-in brings the sign-in row back while the rows stay visible.
    ASSERT_TRUE(repository->storeSignIn(token(R"({"user_uuid":"u"})"), "me@example.org"));
    presenter.reload();
    EXPECT_TRUE(hasSection(view.sections, "sign_out_section"));
    presenter.onItemClick(ListItem("delete_account"));
    EXPECT_EQ(view.steps.back(), "confirm");
    presenter.onItemClick(ListItem("sign_out"));
    EXPECT_FALSE(AccountDefaults::shared().accessToken());
    EXPECT_FALSE(hasSection(view.sections, "sign_out_section"));
    presenter.detach();
}
