#pragma once

#include "core/BaseDefaults.h"
#include "transfer/PrintWordsOptions.h"

#include <string_view>

// The print options last printed with, in the standard preference store only (never in the
// settings table, so a backup does not carry them). Reads never fail: a missing key reads as its
// default, a count outside 1…999 is clamped into it and an unknown text size reads as medium. One
// shared instance; any thread (the store is thread-safe).
class PrintWordsSetupDefaults : public BaseDefaults {
public:
    static constexpr std::string_view kShowTranslation = "print_words_show_translation";
    static constexpr std::string_view kShowTranscription = "print_words_show_transcription";
    static constexpr std::string_view kShowPictures = "print_words_show_pictures";
    static constexpr std::string_view kShowExamples = "print_words_show_examples";
    static constexpr std::string_view kShowExamplesTranslation = "print_words_show_examples_translation";
    static constexpr std::string_view kExamplesMaxCount = "print_words_examples_max_count";
    static constexpr std::string_view kTextSize = "print_words_text_size";

    static PrintWordsSetupDefaults& shared();

    PrintWordsTextSize textSize() const;
    void setTextSize(PrintWordsTextSize size) const;
    int64_t examplesMaxCount() const;

    // Every option as stored.
    PrintWordsOptions options() const;
    // Stores every option: the five flags, the count, then the text size.
    void store(const PrintWordsOptions& options) const;
};
