#pragma once

#include "transfer/PrintWordsTextSize.h"

#include <cstdint>

// What a printed word list shows besides each word, and how large. A value.
struct PrintWordsOptions {
    static constexpr int64_t kMinExamplesCount = 1;
    static constexpr int64_t kMaxExamplesCount = 999;

    PrintWordsTextSize textSize = PrintWordsTextSize::Medium;
    bool showTranslation = true;
    bool showTranscription = true;
    bool showPictures = true;
    bool showExamples = true;
    bool showExamplesTranslation = true;
    int64_t examplesMaxCount = 3;

    bool operator==(const PrintWordsOptions&) const = default;
};
