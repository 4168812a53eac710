#include "study/CardPictureBlock.h"

#include "study/WordCardPictureBlock.h"

void CardPictureBlock::loadPicture(const Word&, double) { }

void CardPictureBlock::setCovered(bool covered, bool) { m_covered = covered; }

std::function<std::unique_ptr<CardPictureBlock>()>& CardPictureBlock::factory()
{
    static std::function<std::unique_ptr<CardPictureBlock>()> make = []() -> std::unique_ptr<CardPictureBlock> {
        return std::make_unique<WordCardPictureBlock>();
    };
    return make;
}
