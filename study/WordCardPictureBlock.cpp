/*
 * Lays out the word picture in the card's picture block. A word without a picture hides the view
 * and collapses the block to zero height. Otherwise the block takes the fixed picture height, and
 * a WordPictureView is created once and reused by later loads. Revealing the picture from the view
 * uncovers the block and calls onRevealed. Covering is passed on to the view's overlay.
 */
#include "study/WordCardPictureBlock.h"

#include "persistence/Word.h"
#include "words/PictureViewSize.h"
#include "words/WordPictureView.h"

void WordCardPictureBlock::loadPicture(const Word& word, double maxImageWidth)
{
    if (!word.pictureId) {
        if (m_pictureView)
            m_pictureView->setHidden(true);
        // Position and width are kept; only the height drops to zero.
        setFrame({ frame().x(), frame().y(), frame().width(), 0 });
        return;
    }
    const double height = PictureViewSize::height();
    setFrame({ frame().x(), frame().y(), frame().width(), height });
    // The view is created only on the first load with a picture; later loads reframe and reload
    // it.
    if (!m_pictureView) {
        auto view = std::make_unique<WordPictureView>(platform::kit::Rect { 0, 0, frame().width(), height });
        view->setAutoresizingMask(platform::kit::FlexibleWidth);
        // The picture view belongs to this block: the listener may use `this`.
        view->pictureRevealListener = [this] {
            // This calls the base version directly, because the picture view has already revealed
            // itself and its overlay need not be told again.
            CardPictureBlock::setCovered(false, true);
            if (onRevealed)
                onRevealed();
        };
        m_pictureView = addSubview(std::move(view));
    }
    m_pictureView->setHidden(false);
    m_pictureView->setFrame({ 0, 0, frame().width(), height });
    // The picture is kept at the fixed height rather than sized to the image.
    m_pictureView->constantHeight = true;
    m_pictureView->maxImageWidth = maxImageWidth;
    m_pictureView->loadWordPicture(word);
}

void WordCardPictureBlock::setCovered(bool covered, bool animated)
{
    CardPictureBlock::setCovered(covered, animated);
    if (m_pictureView)
        m_pictureView->setHideOverlayVisible(covered, animated);
}
