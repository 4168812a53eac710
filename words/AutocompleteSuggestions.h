#pragma once

#include "persistence/repository/WordService.h"

#include <cstdint>
#include <string>
#include <vector>

// One server translation of a typed word, flattened for a suggestion chip.
struct AutocompletePlainItem {
    std::string word;
    std::string transcription;
    std::string translation; // as the server wrote it
    int64_t partOfSpeech { 0 };
    std::vector<AutocompleteExample> examples;
    bool operator==(const AutocompletePlainItem&) const = default;
};

// The suggestions the form shows: at most ten chips and the attributions of every answered item.
struct AutoCompleteResult {
    std::vector<AutocompletePlainItem> list;
    std::vector<PoweredByItem> poweredBy;
    bool operator==(const AutoCompleteResult&) const = default;
};

// Every translation of every item, in the server's order, except those whose trimmed text is one of
// the comma-separated parts of `currentTranslation` (the learner has it already, compared with case
// kept); the first `limit` of them; and the attributions of all items, duplicates kept.
AutoCompleteResult flattenAutocompleteItems(const std::vector<AutocompleteItem>& items, const std::string& currentTranslation,
                                            size_t limit);
