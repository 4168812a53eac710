#pragma once

#include "learning/rules/WordStatus.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Category;
class Word;

namespace platform::kit {
class View;
class ViewController;
} // namespace platform::kit

// What the word list and its setup open in folders above this one; app/ fills it at start. An empty
// entry falls back as noted at each entry. Main thread.
struct WordListOpeners {
    using From = platform::kit::ViewController&;

    // The word-status sheet over `from`, as a bottom sheet; `onSelected` gets the ticked set when the
    // learner saves (never an empty one). Empty: the status row opens nothing.
    std::function<void(From, const std::set<WordStatus>& selected, bool hasCompletelyLearned,
        std::function<void(const std::set<WordStatus>&)> onSelected)>
        wordStatusSelection;

    // The PDF export screen for `words`, to be pushed. Empty, or no screen: nothing opens.
    std::function<std::unique_ptr<platform::kit::ViewController>(const std::vector<Word>& words)> printWords;
};

WordListOpeners& wordListOpeners();
