/*
 * Scores a typed answer against a word's accepted answers and builds a typing hint, comparing
 * comma-separated parts through cached Matcher objects. Scoring marks which typed part completely
 * fits which expected part, finds the best one-to-one pairing, and maps it to 0, 1 or 2, keeping
 * the best over all accepted answers. The hint pairs parts by longest partial reading, then
 * rebuilds the text with the first unfinished part completed by its matcher. Matchers come from
 * one process-wide map that is emptied whole when it reaches its limit.
 */
#include "learning/rules/WordInputChecker.h"

#include "learning/rules/AnswerParts.h"
#include "learning/rules/Characters.h"
#include "learning/rules/Matcher.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

using CacheKey = std::pair<std::string, std::string>;

// Keyed by language and text: the same text is read by different rules in different languages.
std::map<CacheKey, std::shared_ptr<Matcher>, std::less<>>& matcherCache()
{
    // Created on first use and shared by every call in the process; nothing locks it.
    static std::map<CacheKey, std::shared_ptr<Matcher>, std::less<>> cache;
    return cache;
}

bool isComplete(const ExecState& r)
{
    // A reading counts only when the whole typed part was read, with nothing wrong before or after
    // it.
    return r.isFull && r.wrongPrefixLength == 0 && r.wrongSuffixLength == 0;
}

int length(std::string_view text)
{
    return Characters::characterCount(text);
}

// How typed parts pair with expected parts: each expected part takes at most one typed part, each
// typed part fits at most one expected part. Maximises the number of pairs, then the strict ones.
struct Pairing {
    int strict = 0;
    int nonStrict = 0;
};

// fits[k][j]: 0 no complete reading, 1 non-strict, 2 strict.
Pairing bestPairing(const std::vector<std::vector<int>>& fits, size_t expectedCount)
{
    const size_t typedCount = fits.size();
    auto better = [](const Pairing& a, const Pairing& b) {
        const int ta = a.strict + a.nonStrict;
        const int tb = b.strict + b.nonStrict;
        // More pairs win first, then more strict pairs; e.g. {strict 1, nonStrict 2} beats {strict
        // 2, nonStrict 0} because 3 pairs beat 2.
        return ta != tb ? ta > tb : a.strict > b.strict;
    };
    // With up to 12 expected parts, one best pairing is kept per subset of taken expected parts
    // (4096 subsets at most) after each typed part. Beyond that a greedy pass is used, which may
    // pair fewer parts.
    if (expectedCount <= 12) {
        // Exact search over which expected parts are taken, one typed part after the other.
        const size_t masks = size_t{1} << expectedCount;
        std::vector<Pairing> current(masks), next(masks);
        std::vector<bool> reachable(masks, false), nextReachable(masks, false);
        reachable[0] = true;
        for (size_t k = 0; k < typedCount; ++k) {
            // Copying first lets a typed part stay unpaired: every state reachable before it stays
            // reachable after it.
            next = current;
            nextReachable = reachable;
            for (size_t mask = 0; mask < masks; ++mask) {
                if (!reachable[mask])
                    continue;
                for (size_t j = 0; j < expectedCount; ++j) {
                    if (fits[k][j] == 0 || (mask & (size_t{1} << j)))
                        continue;
                    Pairing p = current[mask];
                    (fits[k][j] == 2 ? p.strict : p.nonStrict) += 1;
                    const size_t m = mask | (size_t{1} << j);
                    // For the same set of taken parts only the better pairing survives; e.g. mask
                    // 0b011 reached as strict+strict replaces strict+nonStrict.
                    if (!nextReachable[m] || better(p, next[m])) {
                        next[m] = p;
                        nextReachable[m] = true;
                    }
                }
            }
            std::swap(current, next);
            std::swap(reachable, nextReachable);
        }
        Pairing best;
        for (size_t mask = 0; mask < masks; ++mask) {
            if (reachable[mask] && better(current[mask], best))
                best = current[mask];
        }
        return best;
    }
    // Many parts: first free expected part that fits, in order.
    Pairing result;
    std::vector<bool> taken(expectedCount, false);
    // Each typed part takes the first free expected part it fits, whatever the strictness, so an
    // earlier non-strict fit can block a later strict one.
    for (size_t k = 0; k < typedCount; ++k) {
        for (size_t j = 0; j < expectedCount; ++j) {
            if (fits[k][j] != 0 && !taken[j]) {
                taken[j] = true;
                (fits[k][j] == 2 ? result.strict : result.nonStrict) += 1;
                break;
            }
        }
    }
    return result;
}

} // namespace

std::shared_ptr<Matcher> WordInputChecker::matcher(std::string_view part, std::string_view langCode)
{
    auto& cache = matcherCache();
    const CacheKey key{std::string(langCode), std::string(part)};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // When full, the whole cache is dropped rather than one entry; matchers already handed out
    // stay alive through their shared pointers.
    if (cache.size() >= kMatcherCacheLimit)
        cache.clear();
    auto made = std::make_shared<Matcher>(key.second, key.first);
    cache.emplace(key, made);
    return made;
}

size_t WordInputChecker::matcherCacheSize()
{
    return matcherCache().size();
}

void WordInputChecker::clearMatcherCache()
{
    matcherCache().clear();
}

namespace {

std::vector<std::string> scoringParts(std::string_view text)
{
    return AnswerParts::splitByCommas(AnswerParts::normalizeForScoring(text), {});
}

int scoreParts(const std::vector<std::string>& typedParts, std::string_view variant, std::string_view langCode);

} // namespace

int WordInputChecker::scoreVariant(std::string_view typed, std::string_view variant, std::string_view langCode)
{
    return scoreParts(scoringParts(typed), variant, langCode);
}

namespace {

int scoreParts(const std::vector<std::string>& typedParts, std::string_view variant, std::string_view langCode)
{
    const auto expectedParts = AnswerParts::splitByCommas(AnswerParts::normalizeForScoring(variant), {});
    // Shared ownership keeps every matcher alive even if the cache is emptied while they are fetched.
    std::vector<std::shared_ptr<Matcher>> matchers;
    matchers.reserve(expectedParts.size());
    for (const auto& part : expectedParts)
        matchers.push_back(WordInputChecker::matcher(part, langCode));

    std::vector<std::vector<int>> fits(typedParts.size(), std::vector<int>(expectedParts.size(), 0));
    for (size_t k = 0; k < typedParts.size(); ++k) {
        for (size_t j = 0; j < matchers.size(); ++j) {
            const auto& r = matchers[j]->match(typedParts[k], false);
            if (isComplete(r))
                fits[k][j] = r.matchType == ExecState::MatchType::NonStrict ? 1 : 2;
        }
    }
    const auto pairing = bestPairing(fits, expectedParts.size());
    const auto expectedCount = static_cast<int>(expectedParts.size());
    // All expected parts paired: with exactly as many typed parts, 2 if every pair is strict and
    // otherwise 1; with extra typed parts, 1 if any pair is strict. E.g. expected "groß, hoch" and
    // typed "hoch, groß" gives 2, typed "groß, hoch, xyz" gives 1, and typed "hoch" alone falls
    // through to 1.
    if (pairing.strict + pairing.nonStrict == expectedCount) {
        if (typedParts.size() == expectedParts.size())
            return pairing.nonStrict == 0 ? 2 : 1;
        return pairing.strict > 0 ? 1 : 0;
    }
    return pairing.strict > 0 ? 1 : 0;
}

} // namespace

int WordInputChecker::score(std::string_view typed, const WordInputOptions& options)
{
    // The typed text is tidied and split once for all accepted answers.
    const auto typedParts = scoringParts(typed);
    int best = 0;
    for (const auto& option : options.options)
        best = std::max(best, scoreParts(typedParts, option, options.langCode));
    return best;
}

WordInputChecker::Hint WordInputChecker::hintForVariant(std::string_view typed, std::string_view variant,
                                                        std::string_view langCode)
{
    // Unlike scoring, neither text goes through normalizeForScoring, and typed parts are trimmed
    // only at the start, so the hint is built from the text as typed.
    const auto typedParts = AnswerParts::splitByCommas(AnswerParts::dropTrailingComma(typed), {.trimStart = true, .trimEnd = false});
    const auto expectedParts = AnswerParts::splitByCommas(variant, {});
    std::vector<std::shared_ptr<Matcher>> matchers;
    matchers.reserve(expectedParts.size());
    for (const auto& part : expectedParts)
        matchers.push_back(matcher(part, langCode));

    const size_t typedCount = typedParts.size();
    const size_t expectedCount = expectedParts.size();
    // runs[j][k] points at expected part j's hint-mode reading of typed part k. preferences[j]
    // holds the typed parts j reads at least one character of, longest reading first; the stable
    // sort keeps ties in typing order.
    std::vector<std::vector<const ExecState*>> runs(expectedCount, std::vector<const ExecState*>(typedCount));
    std::vector<std::deque<size_t>> preferences(expectedCount);
    for (size_t j = 0; j < expectedCount; ++j) {
        for (size_t k = 0; k < typedCount; ++k) {
            runs[j][k] = &matchers[j]->match(typedParts[k], true);
            if (runs[j][k]->matchLength > 0)
                preferences[j].push_back(k);
        }
        std::stable_sort(preferences[j].begin(), preferences[j].end(),
                         [&](size_t a, size_t b) { return runs[j][a]->matchLength > runs[j][b]->matchLength; });
    }

    // Expected parts propose to the typed parts they fit best; a typed part keeps the expected part that
    // reads more of it.
    std::deque<size_t> free;
    std::vector<size_t> unpaired;
    for (size_t j = 0; j < expectedCount; ++j) {
        if (!preferences[j].empty())
            free.push_back(j);
        unpaired.push_back(j);
    }
    const auto leaveUnpaired = [&](size_t j) { unpaired.erase(std::remove(unpaired.begin(), unpaired.end(), j), unpaired.end()); };
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> holder(typedCount, kNone);
    // A proposal either takes a free typed part, displaces a holder that reads less of it, or is
    // refused; a displaced or refused part moves on to its next preference, if it has one. Ties
    // keep the earlier holder.
    while (!free.empty()) {
        const size_t j = free.front();
        free.pop_front();
        const size_t k = preferences[j].front();
        if (holder[k] == kNone) {
            holder[k] = j;
            leaveUnpaired(j);
            continue;
        }
        const size_t g = holder[k];
        // Only a strictly longer reading wins; e.g. holder reads 3 characters and challenger 5, so
        // the challenger takes k and the holder returns to the front of the queue and to the
        // unpaired list.
        if (runs[g][k]->matchLength < runs[j][k]->matchLength) {
            holder[k] = j;
            preferences[g].pop_front();
            if (!preferences[g].empty())
                free.push_front(g);
            leaveUnpaired(j);
            unpaired.push_back(g);
        } else {
            preferences[j].pop_front();
            if (!preferences[j].empty())
                free.push_front(j);
        }
    }

    std::string text;
    // Both stay -1 until some piece adds characters; only the first such piece is marked.
    int addedStart = -1;
    int addedEnd = -1;
    bool partlyTypedSeen = false;
    const auto append = [&](const std::string& piece) {
        if (!text.empty())
            text += ", ";
        text += piece;
    };
    const auto markAdded = [&](int addedChars) {
        // The added characters are taken as the last addedChars of the text just appended; e.g.
        // text length 10 with 3 added gives positions 7 to 9.
        if (addedStart == -1 && addedChars >= 1) {
            const int textLength = length(text);
            addedStart = textLength - addedChars;
            addedEnd = textLength - 1;
        }
    };
    // Rebuilt in typing order. Typed parts that no expected part holds are left out of the hint,
    // and completely read parts are kept as typed.
    for (size_t k = 0; k < typedCount; ++k) {
        const size_t j = holder[k];
        if (j == kNone)
            continue;
        const auto& r = *runs[j][k];
        if (isComplete(r)) {
            append(typedParts[k]);
            continue;
        }
        const auto h = matchers[j]->hint(r, typedParts[k]);
        // Only the first partly typed part gets letters revealed.
        if (partlyTypedSeen && h.addedChars != 0) {
            append(typedParts[k]);
        } else {
            append(h.text);
            markAdded(h.addedChars);
        }
        // Set after any held, incomplete part, even one whose hint added nothing, so no later part
        // reveals letters.
        partlyTypedSeen = true;
    }
    // When every held part was complete, or nothing was typed, the first unpaired expected part is
    // hinted from empty input and appended after ", ".
    if (!partlyTypedSeen && !unpaired.empty()) {
        auto& m = *matchers[unpaired.front()];
        const auto h = m.hint(m.match("", true), "");
        append(h.text);
        markAdded(h.addedChars);
    }

    Hint result;
    result.text = text;
    result.addedCharsStart = addedStart;
    result.addedCharsEnd = addedEnd;
    // Text length minus the span of added characters; e.g. 10 characters with positions 7 to 9
    // added give 7.
    result.matchedLength = length(text) - (addedEnd - addedStart + 1);
    return result;
}

WordInputChecker::Hint WordInputChecker::hint(std::string_view typed, const WordInputOptions& options)
{
    // Only a strictly longer match replaces the best, so the first accepted answer wins ties; an
    // empty list gives a default Hint.
    Hint best;
    bool hasBest = false;
    for (const auto& option : options.options) {
        auto candidate = hintForVariant(typed, option, options.langCode);
        if (!hasBest || candidate.matchedLength > best.matchedLength) {
            best = std::move(candidate);
            hasBest = true;
        }
    }
    return best;
}
