#pragma once

#include "platform/services/AppLifecycle.h"

#include <vector>

// The two quick actions offered to the desktop: back up, add a word.
class ShortcutFactory {
public:
    static std::vector<platform::QuickActionItem> makeShortcutItems();
};
