#pragma once

#include "learning/CardModes.h"
#include "persistence/Category.h"
#include "persistence/Word.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What one study card shows: the word, the direction it asks in, its categories and, for the
// guessing game, the offered answers. Shared by reference between the repository and the screens.
class WordCardData {
public:
    // The empty card: no word, no direction, no categories, both flags false.
    WordCardData() = default;
    WordCardData(std::optional<Word> word, std::optional<WordCardMode> cardMode,
                 std::vector<Category> categoriesToShowOnCard, std::vector<Category> allWordCategories,
                 std::vector<Word> selectionVariants);

    // Ids of `allWordCategories` in their order, skipping categories without an id.
    std::vector<std::string> allCategoriesIds() const;

    std::optional<Word> word;
    const std::optional<WordCardMode> cardMode;
    const std::vector<Category> categoriesToShowOnCard;
    const std::vector<Category> allWordCategories;
    const std::vector<Word> selectionVariants;
    bool hasStandardCategories { false };
    bool hasCustomCategories { false };
};
using WordCardDataPtr = std::shared_ptr<WordCardData>;

// One hit of the word search: one word in one of its categories.
struct SearchWord {
    int64_t id { 0 };
    std::string word;
    std::string transcription;
    std::string translation;
    std::string categoryId;
    std::string categoryName;
};

struct WordWithCategories {
    Word word;
    std::vector<Category> categories;
};

struct WordWithCategoriesIds {
    Word word;
    std::vector<std::string> categoriesIds;
};

// A word as changed by an answer, with the ids of the log rows the answer inserted.
struct WordWithLogsIds {
    Word word;
    std::vector<int64_t> logsIds;
};

// The signed-in account.
struct User {
    std::string email;
    std::string uuid;
    bool operator==(const User&) const = default;
};

// Held by the repository and the word editor's field provider; carries no behaviour of its own.
class ExtraWordFieldsFiller {
public:
    ExtraWordFieldsFiller() = default;
};
