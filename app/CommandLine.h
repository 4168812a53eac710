#pragma once

#include <set>
#include <string>

namespace app {

// Every option of the program that takes a value ("--data-dir DIR", "--google-base URL" …), so that
// no value is taken for an option or for a file to open.
const std::set<std::string>& valueOptions();

// Reads where the outside services are, once: the server ("--api-base URL", else LEXAFY_API_BASE),
// Google ("--google-base URL", else LEXAFY_GOOGLE_BASE) and Sign in with Apple ("--apple-base URL",
// else LEXAFY_APPLE_BASE) and the cloud folder ("--cloud-dir DIR", else LEXAFY_CLOUD_DIR), and
// hands each to everything that talks to it: the account and configuration services, the Google
// sign-in and Drive clients, the Apple client, the cloud container. Main thread, before any of them
// is used.
void configureEndpoints(int argc, const char* const* argv);

} // namespace app
