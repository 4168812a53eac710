#pragma once

#include "platform/kit/CollectionView.h"

class WordCardView;

// The pager cell of one word page; the browse screen puts a new card into it at every
// configuration. Owned by the pager; main thread.
class BrowseFlashcardsWordCard : public platform::kit::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "BrowseFlashcardsWordCard";
    const char* className() const override { return "BrowseFlashcardsWordCard"; }

    WordCardView* card = nullptr;
    // Replaces the cell's card (the previous one leaves the cell).
    WordCardView* setCard(std::unique_ptr<WordCardView> newCard);
};
