#pragma once

#include "persistence/NativeLanguage.h"

#include <vector>

// The native languages some category has a name in (Russian, English, Turkish), in the order the
// categories first name them, read on the calling thread; a damaged file raises SQLiteDamagedError.
// DataRepository::getNativeLanguagesWithCategories delivers the same as a stream.
std::vector<NativeLanguage> nativeLanguagesWithCategories();
