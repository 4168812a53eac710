/*
 * Declares the screen container and its two status-bar enums; the container asks for light
 * status-bar content only when currentStatusBarLight holds true, and for a fade on every
 * status-bar change.
 */
#pragma once

#include "platform/kit/NavigationController.h"

#include <optional>

enum class StatusBarStyle { Default, LightContent };
enum class StatusBarAnimation { None, Fade };

// The navigation container screens are pushed and presented in. Main thread.
class CustomNavigationController : public platform::kit::NavigationController {
public:
    using NavigationController::NavigationController;

    // Unset counts as false, so the default style is used until a screen sets it.
    std::optional<bool> currentStatusBarLight;

    StatusBarStyle preferredStatusBarStyle() const
    {
        return currentStatusBarLight.value_or(false) ? StatusBarStyle::LightContent : StatusBarStyle::Default;
    }
    StatusBarAnimation preferredStatusBarUpdateAnimation() const { return StatusBarAnimation::Fade; }
};
