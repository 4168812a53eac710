#pragma once

#include <cstdint>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Language;

// One reading of a prefix of the typed text, ending in one automaton state. (The rest of the expected
// text that a hint reveals is collected apart, so a reading stays a small plain value.)
struct ExecState {
    int state = 0;
    bool isFull = false;
    enum class MatchType : int { Strict = 0, NonStrict = 1, None = 2 } matchType = MatchType::Strict;
    int wrongPrefixLength = 0;
    int matchLength = 0;
    int wrongSuffixLength = 0;

    // How many typed characters this reading has consumed.
    int position() const { return wrongPrefixLength + matchLength + wrongSuffixLength; }

    bool operator==(const ExecState&) const = default;
};

// One step of the automaton: consumes typed characters (or nothing, for the epsilon kinds).
struct Transition {
    enum class TransitionType { WrongPrefix, WrongSuffix, EpsArticle, EpsParens, EpsPlaceholder, String };

    TransitionType type = TransitionType::String;
    int stateFrom = 0;
    int stateTo = 0;
    // For String transitions: the expected text lower-cased in the language's locale.
    std::optional<std::string> payload;
    // The expected text as written (for a folded character the character as written, for a letter
    // alternative the alternative).
    std::optional<std::string> originalPayload;
    // A reading through this transition is non-strict (folded character, letter alternative).
    bool isNormalized = false;
    // A letter alternative: matched only as typed, never by folding the typed characters, so that an
    // exact "äe" is not read as the alternative "ae" and a longer, wrong reading.
    bool isLetterAlternative = false;
    std::string locale;
    // Cached at creation for the runs: characters in the payload, the payload packed for quick
    // comparison, and its group of interchangeable punctuation (-1 for none).
    int payloadLength = 0;
    std::uint64_t payloadKey = 0;
    int punctuationGroup = -1;

    bool isEpsilon() const
    {
        return type == TransitionType::EpsArticle || type == TransitionType::EpsParens ||
            type == TransitionType::EpsPlaceholder;
    }
};

// Compares a typed text with one expected answer part ("der Hund", "groß") through a small automaton
// whose states are the positions between the expected characters. It tolerates a wrong prefix and
// suffix, leaving out optional parts (article, bracket groups, the Japanese placeholder), letter case,
// equivalent punctuation, and (as non-strict readings) missing diacritics and letter alternatives.
//
// Owned by the typed-answer checker's cache; used on the main thread only.
class Matcher {
public:
    using MatchType = ExecState::MatchType;

    enum class OptionalPartType { Article, Parens, Placeholder };
    struct OptionalPart {
        int from = 0; // first character, inclusive
        int to = 0;   // last character, inclusive
        OptionalPartType type = OptionalPartType::Article;
        bool operator==(const OptionalPart&) const = default;
    };

    struct Hint {
        std::string text;
        int removedCharsLeft = 0;
        int removedCharsRight = 0;
        int addedChars = 0;
        bool hasMoreChars = false;
        bool operator==(const Hint&) const = default;
    };

    // A language code that no rules exist for (the empty code among them) gives neutral rules: no
    // optional article or placeholder, no letter alternatives, the root locale.
    Matcher(std::string word, std::string langCode);
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // The best reading of the typed text. With `strictOnly` only bracket groups may be skipped and every
    // step must be exact. The result is cached per text and mode; the reference stays valid as long as
    // the matcher lives.
    const ExecState& match(std::string_view text, bool strictOnly);
    // The typing hint for `text`, given the strict result of `match` for it.
    Hint hint(const ExecState& state, std::string_view text) const;
    // The optional parts of `word`, in the order article, bracket groups, placeholder.
    std::vector<OptionalPart> findOptionalParts() const;

    const std::string& word() const { return m_word; }
    const std::string& langCode() const { return m_langCode; }
    int stateCounter() const { return m_stateCounter; }
    int startState() const { return m_startState; }
    int finalState() const { return m_finalState; }
    // Every transition, in the order it was added.
    const std::vector<Transition>& transitions() const { return m_transitions; }
    // The transitions that leave a state, in the order they were added.
    std::vector<const Transition*> transitionsFrom(int state) const;

    // One typed text prepared for the run: its characters lower-cased and folded once.
    struct TypedText;

private:
    using BestMap = std::vector<std::optional<ExecState>>;

    int newState() { return m_stateCounter++; }
    std::span<const Transition* const> leaving(int state) const;
    void addTransition(Transition transition);
    Transition makeTransition(Transition::TransitionType type, int from, int to) const;
    Transition makeString(int from, int to, const std::string& payload, const std::string& original,
                          bool isNormalized) const;
    void followEpsilonTransitions(std::vector<int>& workList, BestMap& best, bool strictOnly) const;
    void finishBuilding();
    std::vector<OptionalPart> findOptionalParts(const std::vector<std::string>& chars) const;
    ExecState run(const TypedText& typed, bool strictOnly) const;
    std::string continuation(const ExecState& from) const;

    std::string m_word;
    std::string m_langCode;
    int m_stateCounter = 0;
    int m_startState = 0;
    int m_finalState = 0;
    std::vector<Transition> m_transitions;
    // Transitions grouped by the state they leave: those of state s are
    // m_byState[m_firstTransition[s] .. m_firstTransition[s + 1]).
    std::vector<const Transition*> m_byState;
    std::vector<size_t> m_firstTransition;
    // States that an epsilon transition leaves.
    std::vector<bool> m_hasEpsilon;
    std::unordered_map<std::string, ExecState> m_matchesCache;

    const Language* m_language = nullptr;
    std::string m_locale;

    // Scratch space of the runs, kept to spare allocations (a matcher is used on one thread).
    mutable BestMap m_best;
    mutable BestMap m_wave;
    mutable std::vector<int> m_workList;
    mutable std::vector<int> m_waveStates;
    mutable std::vector<int> m_stack;
};
