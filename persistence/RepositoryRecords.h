#pragma once

#include "persistence/Category.h"
#include "persistence/Word.h"

#include <cstdint>
#include <string>
#include <vector>

// Records the repositories hand to the screens besides the row objects. None is stored as such.

// One hit of the word search: a word in one of its categories (a word in two categories gives two).
class SearchWord {
public:
    int64_t id { 0 };
    std::string word;
    std::string transcription; // trimmed; empty when the word has none
    std::string translation; // in the native language; empty when there is none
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

    // Splits a query column that joins the ids with "," (an empty text gives no ids).
    static std::vector<std::string> splitIds(const std::string& joined);
};

// A word as changed by an answer, with the ids of the log rows that answer inserted.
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

// Held by the repository and the word editor's field provider; has nothing to do yet.
class ExtraWordFieldsFiller {
public:
    ExtraWordFieldsFiller() = default;
};
