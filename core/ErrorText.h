#pragma once

#include "platform/rx/Error.h"

#include <string>

// What a learner reads for a failure that reaches a screen. An error that names an interface text
// shows that text in the interface language, and its technical detail (statements, paths, library
// words) goes to the log instead. An error without a key carries words already meant for the
// learner (a server's own message, given in the interface language it was asked in) and is shown
// as it came. Any thread.
std::string errorText(const rx::Error& error);
