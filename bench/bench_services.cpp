// Platform sheet speed goals (Release, 390×844 points at scale 2, offscreen):
//   the file picker lists a folder of 10,000 files and draws its first frame   < 100 ms

#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/services/DesktopFilePicker.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform;

namespace {

// The folder is named with the process id, so concurrent runs do not share files.
struct TenThousandFiles {
    std::filesystem::path folder;
    TenThousandFiles()
    {
        folder = std::filesystem::temp_directory_path() / ("lexafy-bench-picker-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 10000; ++i) {
            char name[64];
            // 7919 shares no factor with 10000, so (i * 7919) % 10000 visits each number from 0 to
            // 9999 exactly once, in scrambled order, and every name is distinct. For example, i =
            // 0 gives "kategorie 00000.lexafy" and i = 1 gives "Wortliste 07919.csv".
            std::snprintf(name, sizeof name, "%s %05d.%s", i % 3 ? "Wortliste" : "kategorie", (i * 7919) % 10000, i % 4 ? "csv" : "lexafy");
            std::ofstream(folder / name) << "x";
        }
        // Twenty subfolders are added, so the listing holds folders as well as files.
        for (int i = 0; i < 20; ++i)
            std::filesystem::create_directories(folder / ("Ordner " + std::to_string(i)));
    }
    // The destructor deletes the whole folder, files and subfolders included.
    ~TenThousandFiles() { std::filesystem::remove_all(folder); }
};

void BM_PickerDrawsTenThousandFiles(benchmark::State& state)
{
    // Static, so the 10,000 files are written once per process and not on every repetition.
    static TenThousandFiles files;
    kit::Application::ensure();
    VirtualTime time;
    kit::Window window(*kit::DeviceProfile::named("phone-notch"));
    kit::setRootViewController(window, std::make_unique<kit::ViewController>());
    DesktopFilePicker picker({ files.folder, files.folder, files.folder / "inbox" });
    for (auto _ : state) {
        picker.pickDocument(*kit::rootViewController(window), { .contentTypes = { "public.item" } }, [](DocumentPickResult) { });
        // Presented without waiting for the slide-in: the first frame with the list.
        window.layoutIfNeeded();
        benchmark::DoNotOptimize(window.snapshot(2));
        // Dismissing the sheet and advancing virtual time by a second happen with the timer
        // paused, so only presenting and drawing are measured.
        state.PauseTiming();
        kit::rootViewController(window)->dismiss(false);
        time.advanceSeconds(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickerDrawsTenThousandFiles)->Unit(benchmark::kMillisecond);

} // namespace
