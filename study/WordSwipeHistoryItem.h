#pragma once

#include "learning/rules/CardModes.h"
#include "learning/rules/SRS.h"
#include "persistence/repository/DataRepository.h"

#include <cstdint>
#include <vector>

// What one word card looked like before the learner answered it, so that the answer can be undone:
// the word's learning fields as they were, how the card was shown, and the log rows the answer wrote
// (and, for "learn again", the rows it deleted). Shared by reference between the history and an undo
// in flight; read and changed on the main thread only.
class WordSwipeHistoryItem {
public:
    WordSwipeHistoryItem(std::int64_t wordId, SRS::WordFields srsFields, std::vector<std::int64_t> selectionVariantsIds,
        WordCardMode cardMode, std::vector<std::int64_t> createdLogsIds)
        : wordId(wordId)
        , srsFields(srsFields)
        , selectionVariantsIds(std::move(selectionVariantsIds))
        , cardMode(cardMode)
        , createdLogsIds(std::move(createdLogsIds))
    {
    }

    const std::int64_t wordId;
    SRS::WordFields srsFields;
    const std::vector<std::int64_t> selectionVariantsIds;
    const WordCardMode cardMode;
    std::vector<std::int64_t> createdLogsIds;
    // The log rows a "learn again" answer deleted; undo puts them back.
    std::vector<DataRepository::DeletedLog> deletedLogs;
};
