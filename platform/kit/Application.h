#pragma once

namespace platform::kit {

// The process-wide toolkit state that text and images need (the font system). Created once, on
// the main thread, before the first text is measured; lives until the process exits.
class Application {
public:
    // Creates it if needed, with the process's arguments when known.
    static void ensure(int argc = 0, char** argv = nullptr);
    static bool exists();
};

} // namespace platform::kit
