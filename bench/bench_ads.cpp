// The advertising panel offscreen on a 390 × 844 window at scale 2, with the desktop's house
// serving: the banner check when no ad is due (once per card; goal under 2 µs), the show of a loaded
// house banner to the panel's first drawn frame (goal under 16 ms), and the heap a hidden panel
// holds (goal under 200 KB).

#include "bench/BenchScreens.h"
#include "core/Localization.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/services/DesktopAds.h"
#include "platform/services/FakeRemoteConfigClient.h"
#include "platform/services/RemoteConfigClient.h"
#include "shell/BannerAdsHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace platform::kit;

namespace {

struct Fixture {
    Fixture()
    {
        bench::startScreens();
        prefs.standard().setString("ui_language", "en");
        for (const char* key : { "word_swipe_left", "word_swipe_right", "word_input_button", "word_selection_button" })
            prefs.standard().setBool(key, true);
        prefs.standard().setString("platform_house_ads_consent", "consent");
        platform::setRemoteConfigClient(&remote);
        platform::setDesktopAdServing(platform::AdServing::House);
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
        window.layoutIfNeeded();
    }
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time;
    platform::FakeRemoteConfigClient remote;
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };

    ViewController& screen() { return *rootViewController(window); }
    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ShowAdIfDueWhenNotDue(benchmark::State& state)
{
    auto& f = fixture();
    f.remote.setValue("ios_ads_interval_seconds", "");
    f.remote.setValue("ios_ads_interval_swipes", "");
    BannerAdsHost host(f.screen());
    host.showAdIfDue(); // stamps: every later check within the minute is not due
    for (auto _ : state)
        host.showAdIfDue();
}

void BM_ShowToFirstFrame(benchmark::State& state)
{
    auto& f = fixture();
    f.remote.setValue("ios_ads_interval_seconds", "0");
    f.remote.setValue("ios_ads_interval_swipes", "0");
    for (auto _ : state) {
        state.PauseTiming();
        BannerAdsHost host(f.screen());
        host.showAdIfDue();
        f.time.runUntilIdle();
        host.showAdIfDue();
        f.time.runUntilIdle(); // the house banner is loaded
        f.frame();
        state.ResumeTiming();
        host.showAdIfDue();
        f.frame();
        state.PauseTiming();
        if (!host.isBannerVisible())
            state.SkipWithError("the panel was not shown");
        state.ResumeTiming();
    }
}

void BM_HiddenPanelHeap(benchmark::State& state)
{
    auto& f = fixture();
    constexpr int kPanels = 50;
    double perPanel = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::vector<std::unique_ptr<BannerAdsHost>> hosts;
        for (int i = 0; i < kPanels; ++i)
            hosts.push_back(std::make_unique<BannerAdsHost>(f.screen()));
        perPanel = double(mallinfo2().uordblks - before) / kPanels;
    }
    state.counters["hidden_panel_KB"] = perPanel / 1024;
}

} // namespace

BENCHMARK(BM_ShowAdIfDueWhenNotDue)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ShowToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenPanelHeap)->Iterations(3);
BENCHMARK_MAIN();
