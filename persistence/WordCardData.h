#pragma once

#include "learning/rules/CardModes.h"
#include "persistence/Category.h"
#include "persistence/SharedList.h"
#include "persistence/Word.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What one study card shows: the word, the direction it asks in, the categories named on the card
// and all categories of the word, and the answers of the guessing game. Shared by reference between
// the screen and its presenter (hold it in a std::shared_ptr); built on the thread of the query that
// made it and handed to the main thread. The category and answer lists share their items with the
// other cards of one query.
class WordCardData {
public:
    // The empty card: no word, no direction, no categories.
    WordCardData() = default;
    WordCardData(std::optional<Word> word, std::optional<WordCardMode> cardMode, SharedList<Category> categoriesToShowOnCard,
        SharedList<Category> allWordCategories, SharedList<Word> selectionVariants);

    // Ids of `allWordCategories` in their order, skipping categories without an id.
    std::vector<std::string> allCategoriesIds() const;

    std::optional<Word> word;
    const std::optional<WordCardMode> cardMode;
    const SharedList<Category> categoriesToShowOnCard;
    const SharedList<Category> allWordCategories;
    const SharedList<Word> selectionVariants;
    bool hasStandardCategories { false };
    bool hasCustomCategories { false };
};
