/*
 * Supplies the block's default behaviour: loading a picture does nothing, covering only records
 * the flag, and the factory makes a plain block until it is replaced.
 */
#include "study/CardPictureBlock.h"

void CardPictureBlock::loadPicture(const Word&, double) { }

void CardPictureBlock::setCovered(bool covered, bool) { m_covered = covered; }

std::function<std::unique_ptr<CardPictureBlock>()>& CardPictureBlock::factory()
{
    static std::function<std::unique_ptr<CardPictureBlock>()> make = [] { return std::make_unique<CardPictureBlock>(); };
    return make;
}
