#pragma once

#include <string_view>

// The two ways of browsing cards. The raw value suffixes every per-mode browse key of the
// preference store, so the two modes never share a stored value.
enum class BrowseFlashcardsMode {
    HandsFree,
    Manual,
};

constexpr std::string_view rawValue(BrowseFlashcardsMode mode)
{
    return mode == BrowseFlashcardsMode::HandsFree ? "hands_free" : "manual";
}
