#include "platform/kit/Application.h"

#include <QFont>
#include <QGuiApplication>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The font configuration and desktop bus libraries keep their caches for the life of the process;
// they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\n";
}
#endif

namespace platform::kit {

namespace {
int g_argc = 1;
char g_arg0[] = "lexafy";
char* g_argv[] = { g_arg0, nullptr };
QGuiApplication* g_app = nullptr;
} // namespace

void Application::ensure(int argc, char** argv)
{
    if (g_app || QGuiApplication::instance())
        return;
    if (argc > 0 && argv) {
        // Qt keeps references to argc and argv for the life of the application.
        static int s_argc = argc;
        g_app = new QGuiApplication(s_argc, argv);
    } else {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        g_app = new QGuiApplication(g_argc, g_argv);
    }
    QFont base("Inter");
    base.setFamilies({ "Inter", "Noto Sans", "Noto Color Emoji" });
    base.setPointSizeF(17);
    QGuiApplication::setFont(base);
}

bool Application::exists()
{
    return QGuiApplication::instance() != nullptr;
}

} // namespace platform::kit
