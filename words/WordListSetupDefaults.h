#pragma once

#include "core/BaseDefaults.h"
#include "learning/rules/WordStatus.h"
#include "words/WordListOrder.h"
#include "words/WordListTranslationMode.h"

#include <string>
#include <vector>

// The four choices of the word list setup, kept as texts in the standard preference store (not in
// the database's settings table). Reads never fail: junk reads as the defaults. One shared
// instance; main thread.
class WordListSetupDefaults : public BaseDefaults {
public:
    static WordListSetupDefaults& shared();

    // Stored as the ids joined with ","; empty pieces are dropped on reading.
    std::vector<std::string> selectedCategoriesIds() const;
    void setSelectedCategoriesIds(const std::vector<std::string>& ids) const;

    // Stored as the status numbers joined with ","; pieces that are not a number of a status (0 to
    // 4) are skipped, and an empty result reads as [LEARNED].
    std::vector<WordStatus> selectedWordStatuses() const;
    void setSelectedWordStatuses(const std::vector<WordStatus>& statuses) const;

    WordListTranslationMode showTranslationMode() const;
    void setShowTranslationMode(WordListTranslationMode mode) const;

    WordListOrder order() const;
    void setOrder(WordListOrder order) const;
};
