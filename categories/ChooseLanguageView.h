#pragma once

#include "learning/rules/CardModes.h"
#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The first-start screen as its presenter sees it. Called on the main thread.
class ChooseLanguageView {
public:
    virtual ~ChooseLanguageView() = default;
    // The offered native languages, sorted.
    virtual void showLanguages(const std::vector<NativeLanguage>& languages) = 0;
    virtual void showRegions(const std::vector<Region>& regions) = 0;
    virtual void showCategories(const std::vector<Category>& categories) = 0;
    virtual void showDailyGoal(std::optional<int64_t> goal) = 0;
    // The chosen categories could not be stored: the category step stays as it is.
    virtual void showCategoriesNotSaved(const std::string& message) = 0;
    virtual void openMainScreen() = 0;
};
