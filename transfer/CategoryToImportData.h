#pragma once

#include "persistence/Category.h"
#include "persistence/repository/DataRepository.h"

#include <vector>

// What every import reader produces: a new custom category that is not stored yet and its words in
// the order of the source, each with its picture and audio, all without database ids. Readers hand
// it on through a shared pointer to a const value, so the screens that pass it along share one copy.
struct CategoryToImportData {
    Category category;
    std::vector<WordToImport> words;
};
