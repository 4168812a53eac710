#pragma once

#include "learning/rules/CardModes.h"
#include "learning/rules/WordStatus.h"

#include <set>
#include <string>
#include <vector>

class SectionItem;

// What the browse setup presenter asks of its screen. Main thread.
class BrowseFlashcardsSetupView {
public:
    virtual ~BrowseFlashcardsSetupView() = default;
    virtual void updateSections(std::vector<SectionItem> sections) = 0;
    // The start button: hidden while nothing matches, disabled while no listed category is selected.
    virtual void setStartState(bool hidden, bool enabled) = 0;
    virtual void showWordCardModePicker(const std::vector<std::string>& titles, const std::vector<WordCardMode>& values, WordCardMode selected) = 0;
    virtual void showWordStatusDialog(const std::set<WordStatus>& selected, bool hasCompletelyLearned) = 0;
};
