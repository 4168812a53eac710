#pragma once

#include "platform/kit/SearchController.h"
#include "platform/kit/ViewController.h"
#include "words/SearchListener.h"
#include "words/SearchViewController.h"

#include <functional>
#include <memory>

// A screen that carries the word-search bar with word search as its results: the results show while
// the search is active, and what search opens is pushed on this screen's navigation stack.
// `onClosed` runs once when the screen goes.
class WordSearchScreen : public platform::kit::ViewController, public SearchListener, public platform::kit::SearchControllerDelegate {
public:
    explicit WordSearchScreen(std::function<void()> onClosed = {});
    ~WordSearchScreen() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void willPresentSearchController(platform::kit::SearchController& controller) override;
    void didDismissSearchController(platform::kit::SearchController& controller) override;
    void push(std::unique_ptr<platform::kit::ViewController> screen) override;

    platform::kit::SearchController& search() { return *m_search; }
    SearchViewController& results() { return *m_results; }

private:
    std::function<void()> m_onClosed;
    SearchViewController* m_results = nullptr;
    std::unique_ptr<platform::kit::SearchController> m_search;
};
