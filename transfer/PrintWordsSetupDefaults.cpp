/*
 * Turns the stored print options into usable values through BaseDefaults and writes them back. A
 * missing flag reads as on, the count is clamped and the text size is parsed from its raw string.
 * options gathers every getter into one PrintWordsOptions, and store writes each field back under
 * its own key.
 */
#include "transfer/PrintWordsSetupDefaults.h"

#include <algorithm>
#include <string>

PrintWordsSetupDefaults& PrintWordsSetupDefaults::shared()
{
    // The function-local static is made on the first call, and its initialisation is thread-safe.
    static PrintWordsSetupDefaults instance;
    return instance;
}

PrintWordsTextSize PrintWordsSetupDefaults::textSize() const
{
    // The stored raw string is parsed, so a value such as "huge" gives no case and falls back to
    // Medium, just as a missing key does.
    const auto raw = getString(kTextSize, std::string(rawValue(PrintWordsTextSize::Medium)));
    return printWordsTextSizeFromRaw(raw.value_or("")).value_or(PrintWordsTextSize::Medium);
}

void PrintWordsSetupDefaults::setTextSize(PrintWordsTextSize size) const
{
    writeString(kTextSize, rawValue(size));
}

// A stored 0 reads as 1, and a stored 5000 reads as 999.
int64_t PrintWordsSetupDefaults::examplesMaxCount() const
{
    // The count sheet only offers 1…999; anything else was not written by it.
    return std::clamp(getInt(kExamplesMaxCount, 3), PrintWordsOptions::kMinExamplesCount, PrintWordsOptions::kMaxExamplesCount);
}

PrintWordsOptions PrintWordsSetupDefaults::options() const
{
    PrintWordsOptions options;
    options.textSize = textSize();
    options.showTranslation = getBool(kShowTranslation, true);
    options.showTranscription = getBool(kShowTranscription, true);
    options.showPictures = getBool(kShowPictures, true);
    options.showExamples = getBool(kShowExamples, true);
    options.showExamplesTranslation = getBool(kShowExamplesTranslation, true);
    options.examplesMaxCount = examplesMaxCount();
    return options;
}

// The keys are written one at a time, so a reader on another thread may see some new values and
// some old ones until the last write lands.
void PrintWordsSetupDefaults::store(const PrintWordsOptions& options) const
{
    writeBool(kShowTranslation, options.showTranslation);
    writeBool(kShowTranscription, options.showTranscription);
    writeBool(kShowExamples, options.showExamples);
    writeBool(kShowExamplesTranslation, options.showExamplesTranslation);
    writeBool(kShowPictures, options.showPictures);
    writeInt64(kExamplesMaxCount, options.examplesMaxCount);
    setTextSize(options.textSize);
}
