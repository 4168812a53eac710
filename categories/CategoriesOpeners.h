#pragma once

#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Word;

namespace platform::kit {
class View;
class ViewController;
}

// The actions the category screen offers for one word; an empty entry is not offered. Each runs
// once the sheet has closed.
struct CategoryWordActions {
    std::function<void()> edit;
    std::vector<Category> copyTargets;
    std::function<void(const std::string& categoryId)> copy;
    std::function<void()> learn;
    std::function<void()> markAlreadyKnown;
    std::function<void()> reset;
    std::function<void()> reportMistake;
    std::function<void()> remove;
};

// The screens of folders above this one that the category lists and the category screen open;
// app/ fills them at start. An empty entry opens nothing. Each opener that reports back returns a
// handle the calling screen keeps while the opened screen may still report (the caller outlives
// what it presents). Main thread.
struct CategoriesOpeners {
    using From = platform::kit::ViewController&;
    using Handle = std::shared_ptr<void>;

    // Runs after the word form saved: with the id of the category an existing word of the same
    // spelling was added to, or with nothing when a word was inserted or edited.
    using WordChanged = std::function<void(const std::optional<std::string>& addedToCategoryId)>;
    // The word form over `from`: a new word (no word) or an edit.
    std::function<Handle(From, std::optional<std::string> categoryId, std::optional<Word> word, WordChanged onChanged)> wordEditor;
    // The import menu over `from`, into the category given or a new one; `onImported` after an import.
    std::function<Handle(From, std::optional<std::string> categoryId, std::function<void()> onImported)> importMenu;
    // Writes the category file of `categoryId` and hands it to the share sheet.
    std::function<void(From, const std::string& categoryId)> exportCategory;
    // The word search over the vocabulary tab; `onClosed` when the search ends.
    std::function<Handle(From, std::function<void()> onClosed)> wordSearch;
    // The results screen of the vocabulary tab's search bar, made for `from` (which shows what the
    // results open); it also follows the typed text as a platform::kit::SearchResultsUpdating.
    // Empty: the tab offers `wordSearch` from a button instead.
    std::function<std::unique_ptr<platform::kit::ViewController>(From)> searchResults;
    // Speaks a word: its recordings, else the voice.
    std::function<void(From, const Word& word)> speakWord;
    // The mistake report for a word of a standard category.
    std::function<void(From, const std::string& word, const std::string& translation)> reportMistake;
    // The shared word action sheet over `from` with the given actions, category names in `language`.
    // Empty: the screen shows a plain action sheet with the same actions.
    std::function<void(From, platform::kit::View& source, NativeLanguage language, CategoryWordActions actions)> wordActions;
};

CategoriesOpeners& categoriesOpeners();
