#pragma once

#include "core/BaseDefaults.h"
#include "study/BrowseFlashcardsMode.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the learner stands in a browse session, kept per mode in the preference store: the word
// ids loaded for the session in page order, the word of the last settled page and that page's
// index. Every value is written at once. Stateless; any thread.
class BrowseFlashcardsStateDefaults : public BaseDefaults {
public:
    std::optional<int64_t> currentWordId(BrowseFlashcardsMode mode) const;
    void setCurrentWordId(int64_t id, BrowseFlashcardsMode mode) const;
    std::optional<int64_t> currentWordPos(BrowseFlashcardsMode mode) const;
    void setCurrentWordPos(int64_t position, BrowseFlashcardsMode mode) const;
    // One element per comma-separated part: the part as a decimal number, or 0 when it is empty or
    // not a number that fits 64 bits. An empty text gives an empty list.
    std::vector<int64_t> loadedWordIds(BrowseFlashcardsMode mode) const;
    void setLoadedWordIds(const std::vector<int64_t>& ids, BrowseFlashcardsMode mode) const;
    // Removes the mode's three keys.
    void clear(BrowseFlashcardsMode mode) const;

    static std::vector<int64_t> parseIds(std::string_view text);
};
