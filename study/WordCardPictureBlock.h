#pragma once

#include "study/CardPictureBlock.h"

class WordPictureView;

// The word card's picture block with the word picture view inside: no height for a word without a
// picture, else the picture view's fixed height with the eye overlay while covered. Owned by its
// card; main thread.
class WordCardPictureBlock final : public CardPictureBlock {
public:
    const char* className() const override { return "WordCardPictureBlock"; }

    void loadPicture(const Word& word, double maxImageWidth) override;
    void setCovered(bool covered, bool animated) override;
    WordPictureView* pictureView() const { return m_pictureView; }

private:
    WordPictureView* m_pictureView = nullptr;
};
