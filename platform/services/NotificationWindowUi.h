#pragma once

#include "platform/services/DesktopLocalNotifications.h"

#include <string>

namespace platform {

// The window parts of the desktop notification centre. Main thread.

// Asks for permission with an alert over the key window's top controller; with no window the
// answer is no.
DesktopLocalNotifications::PermissionPrompt makeAlertPermissionPrompt();
// Shows a banner at the top of the key window for five seconds: a tap opens it (Default), its
// close mark dismisses it (Dismiss); one that just goes away reports nothing.
DesktopLocalNotifications::BannerPresenter makeWindowBannerPresenter();

// The permission question's texts come from the desktop's language, as a system prompt's would:
// the interface table of that language in the bundle, else the English one.
std::string systemPromptText(const std::string& key);

} // namespace platform
