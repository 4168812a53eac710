/*
 * Binds one recording row. The delegate copies the item's title and id, plus its own listener,
 * into a reused cell, and the cell's play and delete buttons send that id back to the listener.
 * The cell builds its label and two buttons once, in its constructor, and places them again at
 * each layout pass.
 */
#include "words/AudioAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

AudioAdapterDelegate::Item::Item(std::string id, std::string title)
    : ListItem(std::move(id))
    , title(std::move(title))
{
}

bool AudioAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // The rows match only when the other item is of this class and has the same id and title. A
    // null from sameItemClass makes them differ.
    auto* o = sameItemClass<Item>(other);
    return o && o->id == id && o->title == title;
}

void AudioAdapterDelegate::bindItem(AudioAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    // Each bind overwrites the id and listener of a reused cell, so a tap always reports the item
    // bound last.
    cell.itemId = item.id;
    cell.listener = listener;
}

AudioAdapterDelegateCell::AudioAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    setBackgroundColor(ColorScheme::mainForeground());
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    playButton = contentView().addSubview(std::make_unique<Button>());
    playButton->setImage(Image::named("ic_play_small", 24));
    playButton->setTintColor(ColorScheme::mainAccent());
    playButton->setAccessibilityIdentifier("audio_play");
    playButton->onTap([this] { playButtonClicked(); });
    deleteButton = contentView().addSubview(std::make_unique<Button>());
    deleteButton->setImage(Image::named("ic_minus_rounded", 24));
    deleteButton->setTintColor(ColorScheme::mainAccent());
    deleteButton->setAccessibilityIdentifier("audio_delete");
    deleteButton->onTap([this] { deleteButtonClicked(); });
}

void AudioAdapterDelegateCell::deleteButtonClicked()
{
    // A tap before the first bind does nothing, because the listener is still null and itemId is
    // empty.
    if (listener && itemId)
        listener->onAudioDeleted(*itemId);
}

void AudioAdapterDelegateCell::playButtonClicked()
{
    if (listener && itemId)
        listener->onAudioPlayed(*itemId);
}

void AudioAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // Both buttons are 44×44 and centred vertically: play at x 4, delete ending 4 points short of
    // the right edge. The title spans from x 52 to width − 52, so a 320-wide row gives it 216; a
    // very narrow row clamps it to 0.
    playButton->setFrame({ 4, b.midY() - 22, 44, 44 });
    deleteButton->setFrame({ b.width() - 48, b.midY() - 22, 44, 44 });
    titleLabel->setFrame({ 52, 0, std::max(0.0, b.width() - 104), b.height() });
}
