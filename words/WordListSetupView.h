#pragma once

#include "learning/rules/WordStatus.h"
#include "words/WordListOrder.h"
#include "words/WordListTranslationMode.h"

#include <set>
#include <string>
#include <vector>

class SectionItem;

// The word list setup screen as its presenter sees it. Main thread.
class WordListSetupView {
public:
    virtual ~WordListSetupView() = default;
    // Hands the sections to the list's data source, animated.
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    // The choices the start button hands on, and the button: faded in while `visible`, and on
    // while `enabled`.
    virtual void showState(const std::vector<WordStatus>& wordStatuses, const std::vector<std::string>& selectedCategoriesIds,
        WordListTranslationMode showTranslationMode, WordListOrder order, bool visible, bool enabled) = 0;
    virtual void showTranslationModePicker(const std::vector<std::string>& titles, const std::vector<WordListTranslationMode>& options,
        WordListTranslationMode current) = 0;
    virtual void showOrderPicker(const std::vector<std::string>& titles, const std::vector<WordListOrder>& options, WordListOrder current) = 0;
    virtual void showWordStatusSelection(const std::set<WordStatus>& selected, bool hasCompletelyLearned) = 0;
};
