#include "words/PictureViewSize.h"

#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Window.h"

namespace {

platform::kit::Size computeOnce()
{
    // Kept for the life of the process: later rotations or window changes do not resize boxes.
    static const platform::kit::Size size = [] {
        const auto* window = platform::kit::Window::keyWindow();
        const auto profile = window ? window->profile() : platform::kit::DeviceProfile::defaultProfile();
        return PictureViewSize::forLongerSide(profile.longerSide());
    }();
    return size;
}

} // namespace

platform::kit::Size PictureViewSize::forLongerSide(double longerSide)
{
    if (longerSide <= 568)
        return { 156, 96 };
    return { 188, 116 };
}

double PictureViewSize::width() { return computeOnce().width; }

double PictureViewSize::height() { return computeOnce().height; }
