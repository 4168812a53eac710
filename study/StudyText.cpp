/*
 * Turns rule keys and counts into localised text. A review delay picks a days, hours or minutes
 * key. A message with no key falls back to that delay. A small formatter fills "%@" and "%N$@"
 * placeholders from a list of texts.
 */
#include "study/StudyText.h"

#include "core/Localization.h"

#include <algorithm>

namespace StudyText {

std::string wordsWillShowUpText(std::int64_t seconds)
{
    // Negative delays count as zero. Examples: 86400 → 1 day; 7200 → 2 hours; 61 → 2 minutes,
    // because minutes round up; 0 → 1 minute.
    seconds = std::max<std::int64_t>(seconds, 0);
    if (seconds >= 86400)
        return localizedFormat("category_word_status_review_in_days", seconds / 86400);
    if (seconds >= 3600)
        return localizedFormat("category_word_status_review_in_hours", seconds / 3600);
    return localizedFormat("category_word_status_review_in_minutes", std::max<std::int64_t>(1, (seconds + 59) / 60));
}

std::string messageText(const WordCardStateHelper::Message& message)
{
    // An empty key means a review delay; a missing delay becomes 0, which shows as one minute.
    if (message.key.empty())
        return wordsWillShowUpText(message.secondsUntilReview.value_or(0));
    const std::string key(message.key);
    return message.count ? localizedFormat(key, *message.count) : localized(key);
}

std::string formatWithTexts(std::string_view format, const std::vector<std::string>& texts)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // An ordinary character, or a lone '%' at the very end, is copied as it is.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (format[i + 1] == '@') {
            // A "%@" beyond the last text adds nothing but still uses up a slot.
            if (next < texts.size())
                out += texts[next];
            ++next;
            ++i;
            continue;
        }
        // A positional "%N$@".
        std::size_t j = i + 1;
        std::size_t index = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            index = index * 10 + std::size_t(format[j++] - '0');
        // For example, "%2$@" with texts {a, b} gives "b". "%0$@" or an index past the end adds
        // nothing. Text that is not a full "%N$@", such as "%5x", copies only the '%' and carries
        // on from the next character.
        if (j + 1 < format.size() && j > i + 1 && format[j] == '$' && format[j + 1] == '@') {
            if (index >= 1 && index <= texts.size())
                out += texts[index - 1];
            i = j + 1;
            continue;
        }
        out += format[i];
    }
    return out;
}

} // namespace StudyText
