/*
 * Checks a typed answer against one expected word by building a small automaton from the word and
 * searching it. The constructor chains states through the word's characters and adds several kinds
 * of transition: exact, diacritic-free and letter-alternative ones; epsilon jumps over optional
 * parts; and self-loops at both ends that absorb wrong extra characters. finishBuilding then
 * indexes the transitions by source state. match prepares the typed text, runs a wave-by-wave
 * search that keeps the best reading per state, and caches the result per typed text and mode.
 * hint and continuation read such a result to decide what to reveal.
 */
#include "learning/rules/Matcher.h"

#include "learning/rules/Characters.h"
#include "learning/rules/Language.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <unordered_map>

namespace text = platform::text;
using Characters::characterCount;
using Characters::characters;
using Characters::folded;
using Characters::lowercased;
using TransitionType = Transition::TransitionType;
using MatchType = ExecState::MatchType;

namespace {

// A single-byte character is checked against the six ASCII white-space bytes. A longer one counts
// as white space when trimming leaves nothing of it.
bool isWhiteSpace(const std::string& character)
{
    if (character.size() == 1)
        return character == " " || character == "\t" || character == "\n" || character == "\v" ||
            character == "\f" || character == "\r";
    return text::trim(character).empty();
}

bool isOpeningBracket(const std::string& c)
{
    return c == "(" || c == "\uFF08";
}

bool isClosingBracket(const std::string& c)
{
    return c == ")" || c == "\uFF09";
}

// A letter, a number or a round bracket: where a revealed piece of the expected text may end.
bool endsRevealedPiece(const std::string& c)
{
    // For single bytes: ASCII letters and digits, or a round bracket. For longer characters: the
    // other bracket forms, or anything that begins with a Unicode letter or number.
    if (c.size() == 1) {
        const auto b = static_cast<unsigned char>(c[0]);
        return std::isalnum(b) || b == '(' || b == ')';
    }
    if (isOpeningBracket(c) || isClosingBracket(c))
        return true;
    static const text::Regex letterOrNumber(R"(^[\p{L}\p{N}])", text::Regex::CaseInsensitive);
    return letterOrNumber.find(c);
}

// Matches a text that is one bracket group from its first to its last character, such as "(Hund)".
const text::Regex& wholeBracketGroup()
{
    static const text::Regex pattern(R"(^\(.+\)$)", text::Regex::CaseInsensitive);
    return pattern;
}

// Interchangeable punctuation: character → group number.
const std::unordered_map<std::string, int>& punctuationGroups()
{
    static const auto groups = [] {
        const std::vector<std::vector<const char*>> table = {
            {",", "\uFF0C", "\u3001", ";"},
            {"'", "\u2019", "\u2018", "\"", "\u300C", "\u300D", "\u300E", "\u300F", "\u00AB", "\u00BB"},
            {"~", "\u301C", "\uFF5E"},
            {"!", "\u00A1", "\uFF01"},
            {"?", "\uFF1F", "\u00BF"},
            {".", "\u3002", "\u2026", "\u2025"},
            {":", "\uFF1A"},
            {"\uFF5B", "\uFF08", "\uFF3B", "\u3010", "(", "[", "{"},
            {"\uFF5D", "\uFF09", "\uFF3D", "\u3011", ")", "]", "}"},
            {"-", "\u2010", "\u2212", "\u2013", "\u2014"},
        };
        std::unordered_map<std::string, int> map;
        for (int group = 0; group < static_cast<int>(table.size()); ++group) {
            for (const char* member : table[group])
                map.emplace(member, group);
        }
        return map;
    }();
    return groups;
}

// The group of interchangeable punctuation a character belongs to, or -1.
int punctuationGroup(const std::string& c)
{
    // ASCII letters and digits never belong to a group, so they skip the map lookup.
    if (c.size() == 1 && std::isalnum(static_cast<unsigned char>(c[0])))
        return -1;
    const auto& groups = punctuationGroups();
    const auto it = groups.find(c);
    return it == groups.end() ? -1 : it->second;
}

// A character of up to seven bytes packed into one number (with its length in the top byte) for quick
// comparison; 0 for longer ones, which are compared as texts.
std::uint64_t packed(std::string_view c)
{
    if (c.empty() || c.size() > 7)
        return 0;
    std::uint64_t value = static_cast<std::uint64_t>(c.size()) << 56;
    for (size_t i = 0; i < c.size(); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(c[i])) << (8 * i);
    return value;
}

// The numbers are compared only when both sides were packed; otherwise the texts decide.
bool sameCharacter(std::uint64_t keyA, const std::string& a, std::uint64_t keyB, const std::string& b)
{
    if (keyA != 0 && keyB != 0)
        return keyA == keyB;
    return a == b;
}

// Grapheme index of a byte offset (the first character starting at or after it).
int characterIndex(const std::vector<std::string>& chars, size_t byteOffset)
{
    size_t offset = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (offset >= byteOffset)
            return static_cast<int>(i);
        offset += chars[i].size();
    }
    return static_cast<int>(chars.size());
}

// Whether reading a beats b. In the lenient mode, reaching the final state counts first; then the
// longer match, then a strict match over a non-strict one. Only the strict mode breaks a full tie,
// by the lower state number; otherwise equal readings are not better than each other.
bool better(const ExecState& a, const ExecState& b, bool strictOnly)
{
    if (!strictOnly && a.isFull != b.isFull)
        return a.isFull;
    if (a.matchLength != b.matchLength)
        return a.matchLength > b.matchLength;
    if (a.matchType != b.matchType)
        return a.matchType == MatchType::Strict;
    return strictOnly && a.state < b.state;
}

// Joins up to count characters starting at from, stopping early at the end of the list.
std::string join(const std::vector<std::string>& chars, int from, int count)
{
    std::string result;
    for (int i = from; i < from + count && i < static_cast<int>(chars.size()); ++i)
        result += chars[i];
    return result;
}

} // namespace

// The typed text split into characters, with its lower-cased and diacritic-free forms, their
// packed keys and their punctuation groups. All lists are indexed alike, so position i means the
// same character in each.
struct Matcher::TypedText {
    std::vector<std::string> original;
    std::vector<std::string> lower;
    std::vector<std::string> fold;
    std::vector<std::uint64_t> lowerKey;
    std::vector<std::uint64_t> foldKey;
    std::vector<int> punctuation;

    TypedText(std::string_view s, const std::string& locale)
    {
        original = characters(s);
        if (Characters::isAscii(s) && Characters::hasPlainAsciiCase(locale)) {
            // Plain ASCII in a locale with the plain case rules: no ICU needed, nothing to fold.
            lower = original;
            for (auto& c : lower) {
                if (c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z')
                    c[0] = static_cast<char>(c[0] - 'A' + 'a');
            }
            fold = lower;
        } else {
            lower = characters(lowercased(s, locale));
            // Lower-casing the whole text can change the number of characters. In that case each
            // character is lower-cased on its own, so the list stays aligned with the original.
            if (lower.size() != original.size()) {
                lower.clear();
                for (const auto& c : original)
                    lower.push_back(lowercased(c, locale));
            }
            std::string joined;
            for (const auto& c : lower)
                joined += c;
            fold = characters(folded(joined));
            // The same fallback for folding: each character is folded on its own when folding the
            // whole text changes the count.
            if (fold.size() != lower.size()) {
                fold.clear();
                for (const auto& c : lower)
                    fold.push_back(folded(c));
            }
        }
        lowerKey.reserve(lower.size());
        foldKey.reserve(lower.size());
        punctuation.reserve(lower.size());
        // Keys and groups come from the lower-cased form, because that is what transition payloads
        // hold.
        for (size_t i = 0; i < lower.size(); ++i) {
            lowerKey.push_back(packed(lower[i]));
            foldKey.push_back(packed(fold[i]));
            punctuation.push_back(punctuationGroup(lower[i]));
        }
    }

    int count() const { return static_cast<int>(original.size()); }
};

namespace {

// How well a transition fits the typed characters at `position`.
MatchType fit(const Transition& t, const Matcher::TypedText& typed, int position)
{
    if (t.isEpsilon())
        return MatchType::None;
    const int needed = t.type == TransitionType::String ? t.payloadLength : 1;
    if (typed.count() < position + needed)
        return MatchType::None;
    if (t.type != TransitionType::String)
        return MatchType::Strict;

    const auto& payload = *t.payload;
    if (needed == 1) {
        const auto p = static_cast<size_t>(position);
        if (sameCharacter(typed.lowerKey[p], typed.lower[p], t.payloadKey, payload))
            return t.isNormalized ? MatchType::NonStrict : MatchType::Strict;
        if (t.punctuationGroup >= 0 && typed.punctuation[p] == t.punctuationGroup)
            return MatchType::Strict;
        if (!t.isLetterAlternative && sameCharacter(typed.foldKey[p], typed.fold[p], t.payloadKey, payload))
            return MatchType::NonStrict;
        return MatchType::None;
    }
    // A multi-character payload, such as the letter alternative "ae", is compared with the same
    // number of typed characters joined together.
    if (join(typed.lower, position, needed) == payload)
        return t.isNormalized ? MatchType::NonStrict : MatchType::Strict;
    if (!t.isLetterAlternative && join(typed.fold, position, needed) == payload)
        return MatchType::NonStrict;
    return MatchType::None;
}

} // namespace

// Builds the automaton. For an unknown language code the locale is empty, and the word gets no
// optional parts and no letter alternatives.
Matcher::Matcher(std::string word, std::string langCode)
    : m_word(std::move(word))
    , m_langCode(std::move(langCode))
    , m_language(Language::findForCode(m_langCode))
{
    m_locale = m_language ? m_language->locale() : std::string();
    m_startState = m_finalState = newState();
    // An empty word leaves a single state that is both start and final, with no transitions at
    // all.
    if (m_word.empty()) {
        finishBuilding();
        return;
    }

    m_transitions.reserve(m_word.size() * 2 + 4);
    // Absorbs typed characters before the word; each one raises wrongPrefixLength instead of
    // matchLength.
    addTransition(makeTransition(TransitionType::WrongPrefix, m_startState, m_startState));
    const auto chars = characters(m_word);
    auto parts = findOptionalParts(chars);
    size_t nextPart = 0;
    // The state where the optional part now being built begins; the part's skip transition leaves
    // from here.
    int before = m_startState;

    // Plain ASCII has no diacritics to fold.
    auto foldedChars = Characters::isAscii(m_word) ? chars : characters(folded(m_word));
    // When folding changes the character count, the folded forms are dropped, so the word gets no
    // diacritic-free transitions.
    if (foldedChars.size() != chars.size())
        foldedChars = chars;
    // Lower-cased once for the whole word; per character only where that changes the count.
    auto lowerChars = characters(lowercased(m_word, m_locale));
    if (lowerChars.size() != chars.size()) {
        lowerChars.clear();
        for (const auto& c : chars)
            lowerChars.push_back(lowercased(c, m_locale));
    }
    static const Language::LetterAlternatives kNoAlternatives;
    const auto& alternatives = m_language ? m_language->sharedLetterAlternatives() : kNoAlternatives;
    const int last = static_cast<int>(chars.size()) - 1;

    for (int i = 0; i <= last; ++i) {
        const int cur = m_finalState;
        if (nextPart < parts.size() && parts[nextPart].from == i)
            before = cur;
        const int e = newState();
        const auto& c = chars[static_cast<size_t>(i)];
        const auto& lower = lowerChars[static_cast<size_t>(i)];
        // The exact transition. Its lower-cased payload is compared with the typed text; the
        // original character is what continuation shows.
        addTransition(makeString(cur, e, lower, c, false));
        // For "Café", the "é" also gets a normalized "e" transition between the same two states,
        // so typing "Cafe" matches non-strictly.
        if (c != foldedChars[static_cast<size_t>(i)])
            addTransition(makeString(cur, e, lowercased(foldedChars[static_cast<size_t>(i)], m_locale), c, true));

        if (!alternatives.empty()) {
            // Keyed by single lower-case letters: look up the first character of the lower-cased one.
            auto it = alternatives.find(lower);
            if (it == alternatives.end() && !Characters::isAscii(lower)) {
                const auto pieces = characters(lower);
                if (pieces.size() > 1)
                    it = alternatives.find(pieces.front());
            }
            if (it != alternatives.end()) {
                int from = cur;
                // An entry's alternatives are chained one after another through new states, and
                // the last one ends at e. The tables in Language.cpp give one alternative per
                // letter, so "ä" → "ae" becomes a single transition.
                for (size_t k = 0; k < it->second.size(); ++k) {
                    const int to = k + 1 == it->second.size() ? e : newState();
                    auto t = makeString(from, to, lowercased(it->second[k], m_locale), it->second[k], true);
                    t.isLetterAlternative = true;
                    addTransition(std::move(t));
                    from = to;
                }
            }
        }
        m_finalState = e;

        // When the current optional part ends at this character, an epsilon transition of the
        // part's kind jumps from the state before the part to the state after it.
        if (nextPart < parts.size() && parts[nextPart].to == i) {
            const auto& part = parts[nextPart];
            const auto type = part.type == OptionalPartType::Article ? TransitionType::EpsArticle
                : part.type == OptionalPartType::Parens              ? TransitionType::EpsParens
                                                                     : TransitionType::EpsPlaceholder;
            // For "a (b) c" the part spans " (b) " (characters 1 to 5). This jump lets "ac" reach
            // the end, and the space transition below lets "a c" reach it too.
            addTransition(makeTransition(type, before, e));
            // Leaving out a part between two words still needs one space between them.
            if (part.from >= 1 && part.to < last)
                addTransition(makeString(before, e, " ", " ", false));
            ++nextPart;
        }
    }
    // Absorbs typed characters after the whole word; each one raises wrongSuffixLength.
    addTransition(makeTransition(TransitionType::WrongSuffix, m_finalState, m_finalState));

    finishBuilding();
}

// Indexes the transitions by source state with a counting sort: m_firstTransition[s] up to
// m_firstTransition[s + 1] is state s's range in m_byState. For transitions from states 0, 0 and
// 1, the counts 0, 2, 1 sum to 0, 2, 3. The pointers point into m_transitions, which gets no more
// entries after this.
void Matcher::finishBuilding()
{
    m_firstTransition.assign(static_cast<size_t>(m_stateCounter) + 1, 0);
    for (const auto& t : m_transitions)
        ++m_firstTransition[static_cast<size_t>(t.stateFrom) + 1];
    for (size_t i = 1; i < m_firstTransition.size(); ++i)
        m_firstTransition[i] += m_firstTransition[i - 1];
    // Lets the epsilon closure skip states that have nothing to follow.
    m_hasEpsilon.assign(static_cast<size_t>(m_stateCounter), false);
    for (const auto& t : m_transitions) {
        if (t.isEpsilon())
            m_hasEpsilon[static_cast<size_t>(t.stateFrom)] = true;
    }
    m_byState.assign(m_transitions.size(), nullptr);
    auto next = m_firstTransition;
    for (const auto& t : m_transitions)
        m_byState[next[static_cast<size_t>(t.stateFrom)]++] = &t;
}

// Returns a view of the index without copying it; transitionsFrom copies the same list into a
// vector.
std::span<const Transition* const> Matcher::leaving(int state) const
{
    const auto s = static_cast<size_t>(state);
    return std::span<const Transition* const>(m_byState).subspan(m_firstTransition[s],
                                                                 m_firstTransition[s + 1] - m_firstTransition[s]);
}

std::vector<const Transition*> Matcher::transitionsFrom(int state) const
{
    const auto list = leaving(state);
    return {list.begin(), list.end()};
}

Transition Matcher::makeTransition(Transition::TransitionType type, int from, int to) const
{
    Transition t;
    t.type = type;
    t.stateFrom = from;
    t.stateTo = to;
    // Every transition carries the matcher's locale.
    t.locale = m_locale;
    return t;
}

Transition Matcher::makeString(int from, int to, const std::string& payload, const std::string& original,
                               bool isNormalized) const
{
    auto t = makeTransition(TransitionType::String, from, to);
    t.payload = payload;
    t.originalPayload = original;
    t.isNormalized = isNormalized;
    // The length in characters. This is what matchLength adds, and how many typed characters fit
    // compares.
    t.payloadLength = characterCount(payload);
    t.payloadKey = packed(payload);
    t.punctuationGroup = punctuationGroup(payload);
    return t;
}

void Matcher::addTransition(Transition transition)
{
    m_transitions.push_back(std::move(transition));
}

std::vector<Matcher::OptionalPart> Matcher::findOptionalParts() const
{
    return findOptionalParts(characters(m_word));
}

// Finds the optional parts as character ranges in three passes: the leading article, the top-level
// bracket groups, then a placeholder. The parts are pushed in order of position, which the
// constructor relies on when it walks them with a single index. An unbalanced bracket anywhere
// drops every part, the article included.
std::vector<Matcher::OptionalPart> Matcher::findOptionalParts(const std::vector<std::string>& chars) const
{
    std::vector<OptionalPart> parts;
    const int count = static_cast<int>(chars.size());

    int scanStart = 0;
    if (const auto* article = m_language ? m_language->articleRegex() : nullptr) {
        if (auto match = article->firstMatch(m_word)) {
            const auto end = match->range.start + match->range.length;
            const auto rest = std::string_view(m_word).substr(end);
            // "der (Hund)": the article is what is left around the bracket group, so it must be typed.
            if (!wholeBracketGroup().find(rest)) {
                // For "der Hund" the match "der " ends at byte 4, so the part covers characters 0
                // to 3 and the bracket scan starts at 4.
                const int to = characterIndex(chars, end);
                parts.push_back({characterIndex(chars, match->range.start), to - 1, OptionalPartType::Article});
                scanStart = to;
            }
        }
    }

    int depth = 0;
    int groupStart = 0;
    for (int i = scanStart; i < count; ++i) {
        const auto& c = chars[static_cast<size_t>(i)];
        if (isOpeningBracket(c)) {
            // Opening a top-level group moves its start back over the white space before it, but
            // never into the previous part.
            if (depth == 0) {
                const int previousEnd = parts.empty() ? -1 : parts.back().to;
                groupStart = i;
                while (groupStart - 1 > previousEnd && groupStart - 1 >= 0 &&
                       isWhiteSpace(chars[static_cast<size_t>(groupStart - 1)]))
                    --groupStart;
            }
            ++depth;
        } else if (isClosingBracket(c)) {
            if (depth == 0)
                return {};
            // Closing a top-level group also takes the white space after it, and the scan resumes
            // past that. Nested groups only change the depth, so an inner group never becomes a
            // part of its own.
            if (depth == 1) {
                int end = i;
                while (end + 1 < count && isWhiteSpace(chars[static_cast<size_t>(end + 1)]))
                    ++end;
                parts.push_back({groupStart, end, OptionalPartType::Parens});
                i = end;
            }
            --depth;
        }
    }
    if (depth > 0)
        return {};

    if (const auto* placeholder = m_language ? m_language->placeholderRegex() : nullptr) {
        if (auto match = placeholder->firstMatch(m_word)) {
            const auto end = match->range.start + match->range.length;
            parts.push_back(
                {characterIndex(chars, match->range.start), characterIndex(chars, end) - 1, OptionalPartType::Placeholder});
        }
    }
    return parts;
}

// Spreads readings along epsilon transitions without consuming typed text. In strict mode only
// bracket-group skips are taken, so articles and placeholders must be typed. A target's reading is
// replaced unless the stored one matched more, or matched as much and strictly while the new one
// is non-strict. Every state that gets a new reading joins the work list, and also the stack if it
// has epsilon transitions of its own.
void Matcher::followEpsilonTransitions(std::vector<int>& workList, BestMap& best, bool strictOnly) const
{
    auto& stack = m_stack;
    stack.clear();
    for (const int s : workList) {
        if (m_hasEpsilon[static_cast<size_t>(s)])
            stack.push_back(s);
    }
    while (!stack.empty()) {
        const int s = stack.back();
        stack.pop_back();
        for (const auto* t : leaving(s)) {
            if (!t->isEpsilon())
                continue;
            if (strictOnly && t->type != TransitionType::EpsParens)
                continue;
            ExecState copy = *best[static_cast<size_t>(s)];
            copy.state = t->stateTo;
            copy.isFull = t->stateTo == m_finalState;
            auto& slot = best[static_cast<size_t>(t->stateTo)];
            if (slot) {
                const auto& o = *slot;
                if (o.matchLength > copy.matchLength)
                    continue;
                if (o.matchLength == copy.matchLength && o.matchType == MatchType::Strict &&
                    copy.matchType == MatchType::NonStrict)
                    continue;
            }
            slot = std::move(copy);
            if (std::find(workList.begin(), workList.end(), t->stateTo) == workList.end())
                workList.push_back(t->stateTo);
            if (m_hasEpsilon[static_cast<size_t>(t->stateTo)])
                stack.push_back(t->stateTo);
        }
    }
}

// Searches in waves. Each wave moves every state in the work list across one consuming transition,
// keeps the best candidate per target in m_wave, and then merges those into best. Only targets
// whose reading was new or not beaten go on to the next wave, followed by their epsilon closure.
// blocked keeps the best reading at which some transition failed to fit. The scratch vectors are
// members reused across calls.
ExecState Matcher::run(const TypedText& typed, bool strictOnly) const
{
    auto& best = m_best;
    best.assign(static_cast<size_t>(m_stateCounter), std::nullopt);
    ExecState initial;
    initial.state = m_startState;
    initial.isFull = m_startState == m_finalState;
    best[static_cast<size_t>(m_startState)] = initial;
    auto& workList = m_workList;
    workList.assign(1, m_startState);
    std::optional<ExecState> blocked;

    followEpsilonTransitions(workList, best, strictOnly);
    // Every wave leaves the wave map empty again.
    auto& wave = m_wave;
    wave.resize(static_cast<size_t>(m_stateCounter));
    auto& waveStates = m_waveStates;
    while (!workList.empty()) {
        waveStates.clear();
        while (!workList.empty()) {
            const int s = workList.back();
            workList.pop_back();
            // Only the wave map changes while a state is expanded, so the stored reading can be read in place.
            const ExecState& r = *best[static_cast<size_t>(s)];
            const int position = r.position();
            for (const auto* t : leaving(s)) {
                const auto quality = fit(*t, typed, position);
                // A failed transition, or a non-strict one in strict mode, marks where matching
                // stopped. The best such reading is kept as the fallback result.
                if (quality == MatchType::None || (quality == MatchType::NonStrict && strictOnly)) {
                    if (!blocked || better(r, *blocked, strictOnly))
                        blocked = r;
                    continue;
                }
                ExecState next = r;
                next.state = t->stateTo;
                next.isFull = t->stateTo == m_finalState;
                // Once a reading has become non-strict, it stays non-strict.
                next.matchType = r.matchType == MatchType::NonStrict ? MatchType::NonStrict : quality;
                if (t->type == TransitionType::WrongPrefix)
                    ++next.wrongPrefixLength;
                else if (t->type == TransitionType::WrongSuffix)
                    ++next.wrongSuffixLength;
                else
                    next.matchLength += t->payloadLength;
                auto& slot = wave[static_cast<size_t>(next.state)];
                // The first candidate for a state in this wave is recorded for the merge. A later
                // candidate replaces it unless the earlier one is better.
                if (!slot)
                    waveStates.push_back(next.state);
                else if (better(*slot, next, strictOnly))
                    continue;
                slot = std::move(next);
            }
        }
        // Sorting makes the merge, and the next wave's order, depend only on state numbers, not on
        // the order in which transitions were tried.
        std::sort(waveStates.begin(), waveStates.end());
        for (const int s : waveStates) {
            auto& entry = wave[static_cast<size_t>(s)];
            auto& stored = best[static_cast<size_t>(s)];
            // Ties go to the newer reading.
            if (!stored || !better(*stored, *entry, strictOnly)) {
                stored = std::move(entry);
                workList.push_back(s);
            }
            entry.reset();
        }
        followEpsilonTransitions(workList, best, strictOnly);
    }

    // In the lenient mode the result is the reading that reached the final state, else the best
    // blocked one, else the start state's reading.
    if (!strictOnly) {
        if (const auto& full = best[static_cast<size_t>(m_finalState)])
            return *full;
        if (blocked)
            return *blocked;
        return *best[static_cast<size_t>(m_startState)];
    }
    // In strict mode the result is the reading with the longest match over all states. Strict wins
    // over non-strict at equal length, and on a full tie the lowest state is kept. The start state
    // always has a reading, so one is always found.
    const ExecState* result = nullptr;
    for (const auto& candidate : best) {
        if (!candidate)
            continue;
        if (!result || candidate->matchLength > result->matchLength ||
            (candidate->matchLength == result->matchLength && candidate->matchType == MatchType::Strict &&
             result->matchType == MatchType::NonStrict))
            result = &*candidate;
    }
    return *result;
}

// Results are cached per typed text and mode, with the mode marked by a trailing "#0" for strict
// or "#1" for lenient. A cached result is returned without running the search again.
const ExecState& Matcher::match(std::string_view typedText, bool strictOnly)
{
    std::string key;
    key.reserve(typedText.size() + 2);
    key.append(typedText).append(strictOnly ? "#0" : "#1");
    if (auto it = m_matchesCache.find(key); it != m_matchesCache.end())
        return it->second;
    // The checker runs every matcher of an answer on one typed part in a row, so the prepared text of
    // the last call is usually the one needed again.
    thread_local std::optional<std::pair<std::string, std::string>> lastKey;
    thread_local std::optional<TypedText> lastTyped;
    // The prepared text is reused only when both the typed text and the locale match this thread's
    // last call.
    if (!lastKey || lastKey->first != typedText || lastKey->second != m_locale) {
        lastTyped.emplace(typedText, m_locale);
        lastKey.emplace(std::string(typedText), m_locale);
    }
    return m_matchesCache.emplace(std::move(key), run(*lastTyped, strictOnly)).first->second;
}

std::string Matcher::continuation(const ExecState& from) const
{
    // Follows the exact characters (and the space that stands for a left-out middle part) from the
    // reached state to the end, collecting the expected text as written; a later arrival always
    // replaces an earlier one, so the path through a bracket group wins over the jump across it and the
    // whole rest is collected.
    using Collected = std::vector<std::optional<std::string>>;
    Collected best(static_cast<size_t>(m_stateCounter));
    best[static_cast<size_t>(from.state)] = std::string();
    std::vector<int> workList{from.state};

    // Follows only bracket-group skips, carrying the collected text over unchanged. Article and
    // placeholder skips are not taken, so those parts are collected as written.
    const auto followParens = [&] {
        auto stack = workList;
        while (!stack.empty()) {
            const int s = stack.back();
            stack.pop_back();
            for (const auto* t : leaving(s)) {
                if (t->type != TransitionType::EpsParens)
                    continue;
                best[static_cast<size_t>(t->stateTo)] = best[static_cast<size_t>(s)];
                if (std::find(workList.begin(), workList.end(), t->stateTo) == workList.end())
                    workList.push_back(t->stateTo);
                stack.push_back(t->stateTo);
            }
        }
    };

    followParens();
    Collected wave(static_cast<size_t>(m_stateCounter));
    std::vector<int> waveStates;
    while (!workList.empty()) {
        waveStates.clear();
        while (!workList.empty()) {
            const int s = workList.back();
            workList.pop_back();
            const std::string collected = *best[static_cast<size_t>(s)];
            for (const auto* t : leaving(s)) {
                // Only exact String transitions are followed; normalized and letter-alternative
                // ones are skipped, so the text is the word as written. The wrong-suffix loop is
                // not a String transition, so it is skipped as well.
                if (t->type != TransitionType::String || t->isNormalized)
                    continue;
                auto& slot = wave[static_cast<size_t>(t->stateTo)];
                if (!slot)
                    waveStates.push_back(t->stateTo);
                slot = collected + *t->originalPayload;
            }
        }
        std::sort(waveStates.begin(), waveStates.end());
        for (const int s : waveStates) {
            best[static_cast<size_t>(s)] = std::move(wave[static_cast<size_t>(s)]);
            wave[static_cast<size_t>(s)].reset();
            workList.push_back(s);
        }
        followParens();
    }
    // Empty when the final state cannot be reached this way.
    const auto& reached = best[static_cast<size_t>(m_finalState)];
    return reached ? *reached : std::string();
}

// Handles two cases. For a correct beginning, such as "der Hund" with typed "der", the rest "
// Hund" is revealed up to its first letter, giving "der H" with addedChars 2 and hasMoreChars
// true. Otherwise the hint is the matched part without the wrong characters: typed "xHund" against
// "Hund" gives "Hund" with removedCharsLeft 1 and removedCharsRight 0.
Matcher::Hint Matcher::hint(const ExecState& state, std::string_view typedText) const
{
    const auto typed = characters(typedText);
    const int count = static_cast<int>(typed.size());
    Hint result;
    if (state.wrongPrefixLength == 0 && state.wrongSuffixLength == 0 && state.matchLength >= count) {
        // The typed text is a correct beginning: reveal up to the next letter of the rest.
        result.text = state.matchLength >= 1 ? join(typed, 0, state.matchLength) : std::string();
        const auto rest = characters(continuation(state));
        if (!rest.empty()) {
            int shown = static_cast<int>(rest.size());
            for (int i = 0; i < static_cast<int>(rest.size()); ++i) {
                if (endsRevealedPiece(rest[static_cast<size_t>(i)])) {
                    shown = i + 1;
                    break;
                }
            }
            result.text += join(rest, 0, shown);
            result.addedChars = shown;
            result.hasMoreChars = shown < static_cast<int>(rest.size());
        }
        return result;
    }
    result.text = join(typed, state.wrongPrefixLength, state.matchLength);
    result.removedCharsLeft = state.wrongPrefixLength;
    // Everything after the matched part, wrong-suffix characters included, counts as removed on
    // the right.
    result.removedCharsRight = count - state.wrongPrefixLength - state.matchLength;
    result.hasMoreChars = !state.isFull;
    return result;
}
