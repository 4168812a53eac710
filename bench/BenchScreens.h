#pragma once

// The start of a benchmark program that draws screens: Qt without a display (unless the caller
// chose a platform), the application object and the bundle's texts, and the learner most of them
// measure. Include it from a program built with LEXAFY_BENCH_BUNDLE.

#include "core/Localization.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Application.h"

#include <cstdlib>

namespace bench {

inline void startScreens()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::kit::Application::ensure();
    Localization::setBundleDirectory(LEXAFY_BENCH_BUNDLE);
}

// Russian as native language, English interface texts.
inline void useRussianLearner(platform::PreferenceStore& store)
{
    store.setString("native_language", "RUS");
    store.setString("ui_language", "en");
}

} // namespace bench
