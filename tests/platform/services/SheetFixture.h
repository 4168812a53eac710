#pragma once

#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "tests/platform/base/TempFolder.h"
#include "tests/support/fakeserver/MainLoopPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

// A phone window on virtual time with a plain root screen to present the platform sheets from,
// memory-only preferences and a scratch folder.
class SheetFixture : public ::testing::Test {
protected:
    SheetFixture()
    {
        platform::kit::Application::ensure();
        platform::kit::setRootViewController(window, std::make_unique<platform::kit::ViewController>());
    }

    platform::kit::ViewController& root() { return *platform::kit::rootViewController(window); }

    // Lets the open sheet's animations finish.
    void settle() { driver.advance(1.0); }

    // Runs the main loop (and the sheets' animations on virtual time) until `done` holds, waiting
    // for tasks that network and worker threads post; false after a few seconds of real time.
    bool pumpUntil(const std::function<bool()>& done)
    {
        for (int round = 0; round < 200; ++round) {
            if (fakes::runMainLoopUntil(done, std::chrono::milliseconds(25)))
                return true;
            driver.advance(0.05);
        }
        return done();
    }

    bool tapId(const std::string& id)
    {
        auto* view = driver.find(id);
        return view && driver.tap(*view);
    }
    bool tapText(const std::string& text)
    {
        auto* view = driver.findText(text);
        return view && driver.tap(*view);
    }

public:
    static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    static std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

protected:

    platform::VirtualTime time;
    platform::ScopedMemoryPreferences preferences;
    platform::kit::Window window { *platform::kit::DeviceProfile::named("phone-notch") };
    platform::kit::TestDriver driver { window };
    TempFolder folder;
};
