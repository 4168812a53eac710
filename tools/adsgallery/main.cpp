// The advertising gallery: each page stages the banner panel or the consent and tracking prompts
// over a stand-in learning screen, in a desktop window or photographed offscreen. Preferences live
// in memory only; remote values are the page's own.
//
//   adsgallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/ColorScheme.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/services/DesktopAds.h"
#include "platform/services/FakeRemoteConfigClient.h"
#include "platform/services/RemoteConfigClient.h"
#include "platform/services/TrackingAuthorization.h"
#include "shell/BannerAdsHost.h"
#include "shell/MenuViewController.h"
#include "ui/CustomNavigationController.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

// Stands in for the learning screen: a card on the screen's background.
class StandInScreen final : public ViewController {
public:
    // The card is added here, but it gets its frame in viewWillAppear from the view's bounds,
    // inset by 120, 24, 160 and 24. The autoresizing mask then keeps it following size changes.
    void viewDidLoad() override
    {
        view().setBackgroundColor(ColorScheme::mainBackground());
        auto card = std::make_unique<View>();
        card->setBackgroundColor(ColorScheme::mainForeground());
        card->setCornerRadius(16);
        card->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        m_card = view().addSubview(std::move(card));
    }
    void viewWillAppear(bool) override { m_card->setFrame(view().bounds().inset({ 120, 24, 160, 24 })); }

    // Set by a page's stage function. Holding it here keeps the banner host alive for as long as
    // the screen lives.
    std::unique_ptr<BannerAdsHost> ads;

private:
    View* m_card = nullptr;
};

struct Page {
    std::string name;
    std::string title;
    // Stages the page on the screen; `settle` seconds pass before the picture.
    std::function<void(StandInScreen&, Window&)> stage;
    // Defaults to 1.5 seconds. The countdown page uses 2.5 and the close-control page uses 6.
    double settle = 1.5;
};

// main sets each of these preference keys to true before any page is staged.
constexpr const char* kCoachKeys[] { "word_swipe_left", "word_swipe_right", "word_input_button", "word_selection_button" };

// Three banner checks a tenth of a second apart: stamp and consent, load, show.
void showAd(StandInScreen& screen)
{
    // Creates the host, then posts checks at 0, 0.1 and 0.2 seconds. Each check is wrapped by
    // platform::guard with the screen and calls showAdIfDue.
    screen.ads = std::make_unique<BannerAdsHost>(screen);
    for (int i = 0; i < 3; ++i)
        platform::mainLoop().postAfter(platform::seconds(0.1 * i), platform::guard(screen, [&screen] { screen.ads->showAdIfDue(); }));
}

const std::vector<Page>& pages()
{
    static const std::vector<Page> list {
        { "panel-counting", "Panel: the house creative, counting down", [](StandInScreen& screen, Window&) { showAd(screen); }, 2.5 },
        { "panel-close", "Panel: the close control after five seconds", [](StandInScreen& screen, Window&) { showAd(screen); }, 6 },
        { "panel-empty", "Panel: an empty wrapper (nothing filled)",
            [](StandInScreen& screen, Window&) {
                // Nothing fills; the third check finds the banner marked ready and shows the empty wrapper.
                platform::setDesktopAdServing(platform::AdServing::NoFill);
                screen.ads = std::make_unique<BannerAdsHost>(screen);
                for (int i = 0; i < 3; ++i)
                    platform::mainLoop().postAfter(platform::seconds(0.1 * i), platform::guard(screen, [&screen, i] {
                        // Only the third check (i == 2, posted at 0.2 seconds) sets the banner
                        // view's status to Success before it calls showAdIfDue.
                        if (i == 2)
                            screen.ads->bannerAdView()->admobAdStatus = AdInitStatus::Success;
                        screen.ads->showAdIfDue();
                    }));
            },
            1.5 },
        { "consent-form", "Consent: the house form before the first ad",
            [](StandInScreen& screen, Window&) {
                // Removes the consent value that main stores, so this page begins with no consent
                // recorded.
                platform::PreferenceStore::standard().remove("platform_house_ads_consent");
                showAd(screen);
            } },
        { "tracking-alert", "Tracking: the question of an early request",
            [](StandInScreen&, Window&) { platform::trackingAuthorization().request([](platform::TrackingStatus) { }); } },
        { "menu-ads-row", "Menu: the ads row once consent is obtained",
            [](StandInScreen&, Window& window) {
                // The window's root is replaced with the menu inside a navigation controller. The
                // screen passed to stage is no longer the root.
                auto navigation = std::make_unique<CustomNavigationController>(std::make_unique<MenuViewController>());
                setRootViewController(window, std::move(navigation));
            } },
    };
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    std::string uiLanguage = "en";
    // --ui-language with a value returns 2, so two arguments are consumed. Any other flag returns
    // 0.
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag == "--ui-language" && value) {
            uiLanguage = value;
            return 2;
        }
        return 0;
    };
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: adsgallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]", options,
            pages(), page, own))
        return *status;

    // Preferences are in memory and set after parsing but before the window and screen exist, so
    // every page starts from these values.
    platform::ScopedMemoryPreferences preferences;
    preferences.standard().setString("ui_language", uiLanguage);
    for (const char* key : kCoachKeys)
        preferences.standard().setBool(key, true);
    preferences.standard().setString("platform_house_ads_consent", "consent");
    platform::FakeRemoteConfigClient remote;
    // Both ad interval values are set to 0 through the fake remote client.
    remote.setValue("ios_ads_interval_seconds", "0");
    remote.setValue("ios_ads_interval_swipes", "0");
    // Registered by address, so remote must outlive its use. main unregisters it only after the
    // window block has closed.
    platform::setRemoteConfigClient(&remote);
    // Serving defaults to House. The panel-empty page switches it to NoFill.
    platform::setDesktopAdServing(platform::AdServing::House);

    int status = 0;
    {
        gallery::GalleryWindow galleryWindow(argc, argv, options);
        Window& window = galleryWindow.window();
        window.makeKey();
        auto screen = std::make_unique<StandInScreen>();
        // The reference is kept before ownership moves into the window, so stage can still reach
        // the screen.
        StandInScreen& stage = *screen;
        setRootViewController(window, std::move(screen));
        TestDriver driver(window);
        // In virtual time the page is staged at once and settle seconds pass. Setting
        // ADSGALLERY_TREE to any value prints the view tree to stderr. The window is then written
        // as a picture.
        if (galleryWindow.virtualTime()) {
            window.layoutIfNeeded();
            page->stage(stage, window);
            driver.advance(page->settle);
            if (std::getenv("ADSGALLERY_TREE"))
                std::fprintf(stderr, "%s\n", driver.printTree().c_str());
            status = gallery::writeGalleryScreenshot(window, options.screenshot, options.scale);
        } else {
            WindowHost host(window, "Lexafy Ads Gallery");
            host.show();
            // With a real window, staging is posted to the main loop so it runs once exec has
            // started the event loop.
            platform::mainLoop().post([&] { page->stage(stage, window); });
            status = host.exec();
        }
    }
    platform::setRemoteConfigClient(nullptr);
    return status;
}
