#pragma once

#include "learning/rules/WordStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Word;
class Category;

// Builders of the SQL fragments the repository shares. Only numbers and texts written by the code
// itself are spliced into statements; texts from outside are bound (see jsonTextList, likeContains).

// "3,8,15"; an empty list gives the fallback in decimal (callers pass 0, so IN (0) matches nothing).
std::string joinIds(const std::vector<int64_t>& ids, int64_t fallback);
// "'top100','it''s'"; an empty list gives the fallback text unchanged (callers pass "''").
std::string joinQuotedIds(const std::vector<std::string>& ids, const std::string& fallback);
// joinIds of the words' ids (fallback 0). Every word must carry an id.
std::string joinWordIds(const std::vector<Word>& words);
// joinQuotedIds of the categories' ids (fallback ''). Every category must carry an id.
std::string joinCategoryIds(const std::vector<Category>& categories);

// A condition on the two queue columns: NEW, ALREADY_KNOWN and COMPLETELY_LEARNED hold in both
// directions, NEW_IN_PROGRESS and LEARNED in either. No status gives "0".
std::string wordStatusFilter(const std::vector<WordStatus>& statuses, const std::string& prefix);
// A word whose `own` direction ("rec" or "rep") is in review and whose `other` one is in review or
// completely learned; with `dueBy` (an SQL expression), also due by then. "0" when not offered.
std::string reviewDirectionCondition(const std::string& own, const std::string& other, bool offered,
                                     const std::optional<std::string>& dueBy);
// A condition on the log's queue and nqueue columns. No pair gives "0".
std::string statusTransitionFilter(const std::vector<std::pair<WordStatus, WordStatus>>& pairs, const std::string& prefix);

// The text as an SQL literal: wrapped in single quotes, every quote doubled.
std::string sqlQuoted(std::string_view text);
// A JSON array of the texts, to bind for "IN (SELECT value FROM json_each(?))".
std::string jsonTextList(const std::vector<std::string>& texts);
// A JSON array of text pairs ([["a","b"],...]), to bind for a join with json_each.
std::string jsonTextPairs(const std::vector<std::pair<std::string, std::string>>& pairs);
// A LIKE pattern that matches the text anywhere, with "%", "_" and "\" taken literally under
// ESCAPE '\'.
std::string likeContains(std::string_view text);

// A full-text query of the trigram table word_search for the words whose column of `columns` holds
// every trigram of one of `texts` after lower-casing (as LIKE lower-cases): a superset of the words
// that likeContains(text) matches in those columns. None when a text is shorter than three
// characters, as trigrams cannot narrow it.
std::optional<std::string> trigramMatch(const std::vector<std::string>& texts, const std::vector<std::string>& columns);

// Consecutive pieces of n elements, the last one shorter; empty for an empty list.
template <class T>
std::vector<std::vector<T>> splitIntoChunks(const std::vector<T>& items, size_t n)
{
    std::vector<std::vector<T>> chunks;
    for (size_t i = 0; i < items.size(); i += n)
        chunks.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(i),
                            items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), i + n)));
    return chunks;
}

// Stable merge sort that is well defined for any comparator, also one that is not a strict weak
// ordering: it always terminates and yields a permutation of the input.
template <class T, class Less>
void stableMergeSort(std::vector<T>& items, Less less)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> buffer;
    buffer.reserve(n);
    for (size_t width = 1; width < n; width *= 2) {
        buffer.clear();
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n);
            size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            while (i < mid && j < hi) {
                // Take from the right run only when it strictly comes first: keeps equal items in order.
                if (less(items[j], items[i]))
                    buffer.push_back(std::move(items[j++]));
                else
                    buffer.push_back(std::move(items[i++]));
            }
            while (i < mid)
                buffer.push_back(std::move(items[i++]));
            while (j < hi)
                buffer.push_back(std::move(items[j++]));
        }
        for (size_t k = 0; k < n; ++k)
            items[k] = std::move(buffer[k]);
    }
}
