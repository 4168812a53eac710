#pragma once

#include "core/BaseDefaults.h"
#include "learning/rules/CardModes.h"
#include "learning/rules/WordStatus.h"
#include "study/BrowseFlashcardsMode.h"

#include <string>
#include <vector>

// The browse setup kept per mode (card direction, statuses, categories) and the values both modes
// share (the two manual switches and the two hands-free delays). Stateless; any thread.
class BrowseFlashcardsSetupDefaults : public BaseDefaults {
public:
    static constexpr int64_t kDefaultDelayMillis = 2000;

    WordCardMode wordCardMode(BrowseFlashcardsMode mode) const;
    void setWordCardMode(WordCardMode cardMode, BrowseFlashcardsMode mode) const;
    // Unreadable items and numbers outside the five statuses are skipped; nothing left gives LEARNED.
    std::vector<WordStatus> selectedWordStatuses(BrowseFlashcardsMode mode) const;
    void setSelectedWordStatuses(const std::vector<WordStatus>& statuses, BrowseFlashcardsMode mode) const;
    std::vector<std::string> selectedCategories(BrowseFlashcardsMode mode) const;
    void setSelectedCategories(const std::vector<std::string>& ids, BrowseFlashcardsMode mode) const;

    bool showTranslationAtOnce() const;
    void setShowTranslationAtOnce(bool value) const;
    bool autoTts() const;
    void setAutoTts(bool value) const;
    int64_t translationDelayMillis() const;
    void setTranslationDelayMillis(int64_t value) const;
    int64_t swipeDelayMillis() const;
    void setSwipeDelayMillis(int64_t value) const;
};
