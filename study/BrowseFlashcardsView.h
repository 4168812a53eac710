#pragma once

#include <memory>
#include <string>
#include <vector>

class Category;
class StatusDialogController;
class Word;
class WordCardData;

// What the browse presenter asks of the browse screen. Main thread.
class BrowseFlashcardsView {
public:
    virtual ~BrowseFlashcardsView() = default;
    // The session's cards and the word page to open (already within the cards).
    virtual void showCards(const std::vector<std::shared_ptr<WordCardData>>& cards, int position) = 0;
    virtual void showNoCards() = 0;
    // The session could not be loaded: the error alert with the failure's text; the stored session stays.
    virtual void showLoadError(const std::string& message) = 0;
    // A word action failed: the stock error alert; the session stays.
    virtual void showErrorAlert(const std::string& message) = 0;
    virtual void showCardActions(const std::shared_ptr<WordCardData>& card, const std::vector<Category>& categories) = 0;
    virtual void removeCard(const Word& word) = 0;
    virtual void updateCard(const std::shared_ptr<WordCardData>& card) = 0;
    virtual void showNextCard() = 0;
    virtual void revealCard() = 0;
    virtual StatusDialogController* statusDialog() = 0;
};
