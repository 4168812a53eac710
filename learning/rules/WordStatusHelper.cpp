/*
 * Maps a word status to its colour name and label keys, works out a learnt word's category line
 * from when it next comes due, and formats the review ordinal for the learning label. The
 * key-building functions take time and language as arguments. The ...Text functions read them from
 * the clock, the preference store and the device locale, then look the key up and fill in its one
 * number or text argument.
 */
#include "learning/rules/WordStatus.h"

#include "core/DeviceLocale.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "core/UiLanguage.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"

#include <algorithm>
#include <cmath>

std::string_view WordStatusHelper::statusColorName(WordStatus status)
{
    switch (status) {
    case WordStatus::NEW:
        return "chartCategoryWordNew";
    case WordStatus::NEW_IN_PROGRESS:
        return "chartCategoryWordNewInProgress";
    case WordStatus::LEARNED:
        return "chartCategoryWordLearned";
    case WordStatus::ALREADY_KNOWN:
        return "chartCategoryWordAlreadyKnown";
    case WordStatus::COMPLETELY_LEARNED:
        return "chartCategoryWordCompletelyLearned";
    }
    // Reached only for a value outside the enumeration, e.g. one cast from an unchecked number.
    return "chartCategoryWordLearned";
}

std::string_view WordStatusHelper::browseStatusKey(WordStatus status)
{
    switch (status) {
    case WordStatus::NEW:
        return "browse_flashcards_word_status_new";
    case WordStatus::NEW_IN_PROGRESS:
        return "browse_flashcards_word_status_learning";
    case WordStatus::LEARNED:
        return "browse_flashcards_word_status_learned";
    case WordStatus::ALREADY_KNOWN:
        return "browse_flashcards_word_status_already_known";
    case WordStatus::COMPLETELY_LEARNED:
        return "browse_flashcards_word_status_completely_learned";
    }
    return "browse_flashcards_word_status_learned";
}

namespace {

std::optional<std::int64_t> dueTime(const WordStatusHelper::DirectionSchedule& d)
{
    // A direction missing either its last time or its interval has no due time.
    if (!d.tsLast || !d.interval)
        return std::nullopt;
    return *d.tsLast + *d.interval;
}

} // namespace

WordStatusHelper::StatusText WordStatusHelper::categoryStatus(WordStatus status, const DirectionSchedule& recognition,
                                                              const DirectionSchedule& reproduction,
                                                              LearningWordCardMode reviewMode, std::int64_t now)
{
    switch (status) {
    case WordStatus::NEW:
        return {"category_word_status_new"};
    case WordStatus::NEW_IN_PROGRESS:
        return {"category_word_status_learning"};
    case WordStatus::ALREADY_KNOWN:
        return {"category_word_status_already_known"};
    case WordStatus::COMPLETELY_LEARNED:
        return {"category_word_status_completely_learned"};
    case WordStatus::LEARNED:
        break;
    }

    // Both mixed modes take the earlier of the two due times, or the one that exists; e.g.
    // recognition due at 1000 and reproduction at 800 gives 800.
    std::optional<std::int64_t> due;
    switch (reviewMode) {
    case LearningWordCardMode::Recognition:
        due = dueTime(recognition);
        break;
    case LearningWordCardMode::Reproduction:
        due = dueTime(reproduction);
        break;
    case LearningWordCardMode::RecognitionOrReproduction:
    case LearningWordCardMode::Random: {
        const auto r = dueTime(recognition);
        const auto p = dueTime(reproduction);
        if (r && p)
            due = std::min(*r, *p);
        else
            due = r ? r : p;
        break;
    }
    }
    // A learnt word with no due time in the chosen direction is labelled as new.
    if (!due)
        return {"category_word_status_new"};

    // d is seconds until due. Whole days are floored first, then whole hours, and under an hour
    // minutes round up: 90000 gives 1 day, 7300 gives 2 hours, 61 gives 2 minutes and 1 gives 1
    // minute.
    const std::int64_t d = *due - now;
    if (d < 1)
        return {"category_word_status_review_now"};
    const double hours = static_cast<double>(d) / 3600.0;
    const auto days = static_cast<std::int64_t>(std::floor(hours / 24.0));
    if (days > 0)
        return {"category_word_status_review_in_days", days};
    const auto wholeHours = static_cast<std::int64_t>(std::floor(hours));
    if (wholeHours > 0)
        return {"category_word_status_review_in_hours", wholeHours};
    const auto minutes = static_cast<std::int64_t>(std::ceil(static_cast<double>(d) / 60.0));
    return {"category_word_status_review_in_minutes", std::max<std::int64_t>(minutes, 1)};
}

WordStatusHelper::StatusText WordStatusHelper::learningStatus(WordStatus status, std::int64_t step,
                                                              std::string_view uiLanguage,
                                                              std::string_view preferredLocalization)
{
    if (status == WordStatus::NEW)
        return {"learning_word_status_new"};
    if (status == WordStatus::NEW_IN_PROGRESS)
        return {"learning_word_status_learning"};
    // Every learnt status shows the step as an ordinal, passed as the text argument rather than as
    // a number.
    return {"learning_word_status_nth_review", std::nullopt, ordinal(step, uiLanguage, preferredLocalization)};
}

std::string WordStatusHelper::englishOrdinal(std::int64_t n)
{
    const auto number = std::to_string(n);
    // Absolute remainders give negative steps the same suffixes. Endings 11 to 13 take "th";
    // otherwise a last digit of 1, 2 or 3 takes "st", "nd" or "rd" and the rest "th". E.g. 112
    // gives "112th" and 22 gives "22nd".
    const auto lastTwo = std::abs(n % 100);
    const auto last = std::abs(n % 10);
    if ((lastTwo >= 11 && lastTwo <= 13) || last < 1 || last > 3)
        return number + "th";
    return number + (last == 1 ? "st" : last == 2 ? "nd" : "rd");
}

std::string WordStatusHelper::ukrainianOrdinal(std::int64_t n)
{
    // The suffix depends only on the last digit: 3 takes one ending, every other digit the other.
    return std::to_string(n) + (std::abs(n % 10) == 3 ? "-\u0454" : "-\u0435");
}

namespace {

std::string frenchOrdinal(std::int64_t n)
{
    return n == 1 ? "1re" : std::to_string(n) + "e";
}

bool isOrStartsWith(std::string_view code, std::string_view language)
{
    // The bare language or the language followed by "-": "en" and "en-GB" match "en", "eng" does
    // not.
    return code == language || (code.size() > language.size() && code.starts_with(language) && code[language.size()] == '-');
}

} // namespace

std::string WordStatusHelper::ordinal(std::int64_t n, std::string_view uiLanguage, std::string_view preferredLocalization)
{
    const auto number = std::to_string(n);
    const auto& u = uiLanguage;
    // Interface codes are compared exactly; any other code, including an empty one, falls through
    // to the preferred localisation.
    if (u == "de" || u == "tr")
        return number + ".";
    if (u == "en")
        return englishOrdinal(n);
    if (u == "es-419" || u == "es-ES" || u == "es-MX" || u == "es" || u == "it")
        return number + "\u00BA";
    if (u == "fr")
        return frenchOrdinal(n);
    if (u == "ja" || u == "ko")
        return number;
    if (u == "ru")
        return number + "-\u0435";
    if (u == "uk")
        return ukrainianOrdinal(n);
    if (u == "zh-Hans")
        return "\u7B2C" + number;

    // No interface language of our own: the application's first preferred localisation decides.
    const auto& p = preferredLocalization;
    // Here "de", "en", "es", "fr" and "ru" also match regional forms such as "es-MX", while "it",
    // "tr", "uk", "zh", "ja" and "ko" match only the bare code. Anything unmatched gets the plain
    // number.
    if (isOrStartsWith(p, "de"))
        return number + ".";
    if (isOrStartsWith(p, "en"))
        return englishOrdinal(n);
    if (isOrStartsWith(p, "es"))
        return number + "\u00BA";
    if (isOrStartsWith(p, "fr"))
        return frenchOrdinal(n);
    if (p == "it")
        return number + "\u00BA";
    if (p == "ja" || p == "ko")
        return number;
    if (isOrStartsWith(p, "ru"))
        return number + "-\u0435";
    if (p == "tr")
        return number + ".";
    if (p == "uk")
        return ukrainianOrdinal(n);
    if (p == "zh")
        return "\u7B2C" + number;
    return number;
}

namespace {

// The interface language's code as the learner set it; empty for the device's language (also when the
// stored code names no language we offer).
std::string uiLanguage()
{
    return std::string(rawValue(uiLanguageOrSystem(platform::PreferenceStore::standard().getString(PreferenceKeys::uiLanguage))));
}

// The application's first preferred localisation: the table folder it picks for the device.
std::string preferredLocalization()
{
    std::string folder = Localization::folderForDeviceLocale(deviceLocale());
    constexpr std::string_view suffix = ".lproj";
    // Strips the folder suffix so the rest compares as a language code, e.g. "pt-BR.lproj" becomes
    // "pt-BR".
    if (folder.ends_with(suffix))
        folder.resize(folder.size() - suffix.size());
    return folder;
}

// Puts `argument` in place of the first text placeholder ("%@" or "%1$@").
std::string substituteText(std::string format, std::string_view argument)
{
    // The positional form is tried first, and only the first placeholder found is replaced; a
    // format with neither comes back unchanged.
    for (std::string_view placeholder : {std::string_view("%1$@"), std::string_view("%@")}) {
        if (const auto at = format.find(placeholder); at != std::string::npos) {
            format.replace(at, placeholder.size(), argument);
            return format;
        }
    }
    return format;
}

} // namespace

std::string WordStatusHelper::localizedText(const StatusText& text)
{
    const std::string key(text.key);
    // A number takes precedence over a text argument; a key with neither is looked up as it is.
    if (text.number)
        return localizedFormat(key, *text.number);
    if (text.argument)
        return substituteText(localized(key), *text.argument);
    return localized(key);
}

std::string WordStatusHelper::categoryStatusText(WordStatus status, const DirectionSchedule& recognition,
                                                 const DirectionSchedule& reproduction,
                                                 LearningWordCardMode reviewMode)
{
    // Reads the clock at each call, so the same word can show a different line later.
    return localizedText(
        categoryStatus(status, recognition, reproduction, reviewMode, platform::currentClock().unixSeconds()));
}

std::string WordStatusHelper::learningStatusText(WordStatus status, std::int64_t step)
{
    // The interface language and preferred localisation are fetched anew on every call.
    return localizedText(learningStatus(status, step, uiLanguage(), preferredLocalization()));
}

std::string WordStatusHelper::browseStatusText(WordStatus status)
{
    return localizedText({browseStatusKey(status)});
}
