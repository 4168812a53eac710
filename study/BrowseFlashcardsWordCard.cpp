/*
 * Puts a new card view into a pager cell, removing any previous card first.
 */
#include "study/BrowseFlashcardsWordCard.h"

#include "study/WordCardView.h"

WordCardView* BrowseFlashcardsWordCard::setCard(std::unique_ptr<WordCardView> newCard)
{
    if (card)
        card->removeFromSuperview();
    card = contentView().addSubview(std::move(newCard));
    return card;
}
