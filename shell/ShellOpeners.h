#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::kit {
class ViewController;
}

// The screens of other parts of the application that the shell opens. app/ fills in each one as
// its screen exists; an empty entry opens nothing (the shell logs the step and goes on). Main thread.
struct ShellOpeners {
    using Screen = std::unique_ptr<platform::kit::ViewController>;
    using From = platform::kit::ViewController&;

    // The vocabulary tab's screen.
    std::function<Screen()> vocabularyTab;
    // The add-word screen of the quick action "create_word".
    std::function<Screen()> addWord;
    // Import screens for an opened file: kind "apkg", "lexafy" or "csv".
    std::function<Screen(const std::string& kind, const std::string& path)> importScreen;
    // The backup and restore sheets over the menu tab.
    std::function<void(From, bool restore)> backupRestoreSheet;
    // Start tab entries.
    std::function<void(From)> categorySelection;
    std::function<void(From, bool review)> learnOrReview;
    std::function<void(From)> smartMode;
    std::function<void(From, bool handsFree)> browseFlashcards;
    // Menu entries.
    std::function<void(From)> settings;
    std::function<void(From)> courses;
    std::function<void(From)> about;
    // The learner closed the message of a failed start-up.
    std::function<void()> startupFailureAcknowledged;
};

ShellOpeners& shellOpeners();
