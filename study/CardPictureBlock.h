#pragma once

#include "platform/kit/View.h"

#include <functional>
#include <memory>

class Word;

// Where the word card shows the word's picture. Until the word picture view is connected here
// (`factory`), the block is a plain container of no height: the card lays out as without a
// picture. The connected view derives from this class, loads the picture and shows or hides its
// cover. Owned by its card; main thread.
class CardPictureBlock : public platform::kit::View {
public:
    const char* className() const override { return "CardPictureBlock"; }

    // Called when the learner uncovers a hidden picture.
    std::function<void()> onRevealed;
    // Loads the word's picture into a block at most `maxImageWidth` wide (its height follows).
    virtual void loadPicture(const Word& word, double maxImageWidth);
    // Covers or uncovers the picture.
    virtual void setCovered(bool covered, bool animated);
    bool isCovered() const { return m_covered; }

    // Makes the block of a new card; a plain container unless the picture view is connected.
    static std::function<std::unique_ptr<CardPictureBlock>()>& factory();

private:
    bool m_covered = false;
};
