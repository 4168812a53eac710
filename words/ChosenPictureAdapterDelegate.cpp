/*
 * Binds the chosen-picture row of the word form and lays out its cell, which holds a picture view
 * with a delete button to its right. The delegate fills the cell from one picture source, chosen
 * in order of precedence, or clears it. It keeps a weak reference to the cell it bound last, so
 * the form can read the image on show. The cell sends taps on the picture and on the button to the
 * listener it received at bind time, and widens or narrows the picture when its image view reports
 * a laid-out size.
 */
#include "words/ChosenPictureAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "persistence/repository/DataRepository.h"
#include "platform/kit/Button.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ImageView.h"
#include "words/PictureViewSize.h"
#include "words/WordPictureView.h"
#include "persistence/repository/DownscaleImage.h"

using namespace platform::kit;

ChosenPictureAdapterDelegate::Item::Item(std::string id, std::optional<Word> word, std::optional<AnyPicture> apiPicture,
    std::optional<Image> galleryPicture, bool transparentBackground)
    : ListItem(std::move(id))
    , word(std::move(word))
    , apiPicture(std::move(apiPicture))
    , galleryPicture(std::move(galleryPicture))
    , transparentBackground(transparentBackground)
{
}

bool ChosenPictureAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // A row of another item class never has the same content.
    auto* o = sameItemClass<Item>(other);
    if (!o || o->id != id || o->transparentBackground != transparentBackground)
        return false;
    // Words are compared by id only, so edits to other fields of the same stored word do not count
    // as a change. An absent word and a word without an id both give nullopt and therefore compare
    // equal.
    auto wordId = [](const std::optional<Word>& w) { return w ? w->id : std::nullopt; };
    if (wordId(word) != wordId(o->word) || apiPicture != o->apiPicture)
        return false;
    if (galleryPicture.has_value() != o->galleryPicture.has_value())
        return false;
    // Two gallery images count as equal only when they share the same underlying image object;
    // their pixels are not compared.
    return !galleryPicture || galleryPicture->impl() == o->galleryPicture->impl();
}

ChosenPictureAdapterDelegateCell* ChosenPictureAdapterDelegate::cachedCell() const
{
    return static_cast<ChosenPictureAdapterDelegateCell*>(m_cachedCell.get());
}

std::optional<Image> ChosenPictureAdapterDelegate::shownImage() const
{
    auto* cell = cachedCell();
    if (!cell)
        return std::nullopt;
    Image image = cell->pictureView->imageView().image();
    // A null image means the picture view shows nothing yet.
    if (image.isNull())
        return std::nullopt;
    return image;
}

void ChosenPictureAdapterDelegate::bindItem(ChosenPictureAdapterDelegateCell& cell, const Item& item, bool)
{
    // The listener is set again on every bind, so a reused cell reports to this delegate's
    // listener. A null listener also hides the delete button in the branches below.
    cell.listener = listener;
    WordPictureView& picture = *cell.pictureView;
    // The sources are checked in order: a stored word wins over a server picture, which wins over
    // a gallery image. With none, the view is cleared and the delete button hidden.
    if (item.word) {
        picture.loadWordPicture(*item.word);
        cell.deleteButton->setHidden(!listener);
    } else if (item.apiPicture) {
        picture.loadApiPicture(*item.apiPicture);
        cell.deleteButton->setHidden(!listener);
    } else if (item.galleryPicture) {
        // Gallery images are downscaled before they are shown. Any server picture recorded as
        // loaded in the view is reset, and the content state is set by hand because no loader runs
        // for this image.
        const Image reduced = downscaleImage(*item.galleryPicture);
        picture.currentLoadedApiPicture.reset();
        picture.showImage(reduced);
        picture.imageView().setImage(reduced);
        picture.setState(WordPictureView::State::CONTENT);
        cell.deleteButton->setHidden(!listener);
    } else {
        picture.clear();
        cell.deleteButton->setHidden(true);
    }
    // A transparent row draws the picture flush with the cell; otherwise the picture sits 16 in
    // from the top, left and bottom, on the foreground colour.
    const double margin = item.transparentBackground ? 0 : 16;
    cell.pictureMarginTop = margin;
    cell.pictureMarginLeft = margin;
    cell.pictureMarginBottom = margin;
    cell.setBackgroundColor(item.transparentBackground ? ColorScheme::clear() : ColorScheme::mainForeground());
    cell.setNeedsLayout();
    // The reference is weak because the table owns the cell; cachedCell returns null once the cell
    // is gone.
    m_cachedCell = cell.weakPtr();
}

// The picture starts at the standard size; only its width later follows the laid-out image.
ChosenPictureAdapterDelegateCell::ChosenPictureAdapterDelegateCell()
    : pictureWidth(PictureViewSize::width())
    , pictureHeight(PictureViewSize::height())
{
    selectionStyle = CellSelectionStyle::None;
    hasDividers = false;
    auto view = std::make_unique<WordPictureView>();
    view->editMode = true;
    view->setHideOverlayVisible(false, false);
    view->setAccessibilityIdentifier("chosen_picture");
    view->setUserInteractionEnabled(true);
    // The cell owns the picture view and through it these callbacks.
    view->addGestureRecognizer(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer&) { pictureClicked(); }));
    // The width falls back to the standard one when no image is shown or the reported width is not
    // positive. A new layout is requested only when the width actually changes, so repeated
    // reports of the same width cause no extra layout.
    view->imageLayoutListener = [this](Size size) {
        const double width = pictureView && !pictureView->imageView().image().isNull() && size.width > 0 ? size.width : PictureViewSize::width();
        if (width != pictureWidth) {
            pictureWidth = width;
            setNeedsLayout();
        }
    };
    // Ownership of each subview moves to the content view; the cell keeps only raw pointers to
    // them.
    pictureView = contentView().addSubview(std::move(view));
    deleteButton = contentView().addSubview(std::make_unique<Button>());
    deleteButton->setImage(Image::named("ic_minus_rounded", 24));
    deleteButton->setTintColor(ColorScheme::mainAccent());
    deleteButton->setAccessibilityIdentifier("picture_delete");
    deleteButton->onTap([this] { deleteClicked(); });
}

void ChosenPictureAdapterDelegateCell::pictureClicked()
{
    if (listener)
        listener->onPictureClicked();
}

void ChosenPictureAdapterDelegateCell::deleteClicked()
{
    if (listener)
        listener->onPictureDeleted();
}

void ChosenPictureAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    pictureView->setFrame({ pictureMarginLeft, pictureMarginTop, pictureWidth, pictureHeight });
    // The 44 by 44 button sits 4 to the right of the picture and is aligned with its top. For
    // example, a margin of 16 and a width of 100 place it at x = 120.
    deleteButton->setFrame({ pictureMarginLeft + pictureWidth + 4, pictureMarginTop, 44, 44 });
}

Size ChosenPictureAdapterDelegateCell::sizeThatFits(Size size) const
{
    // The width is whatever the table offers; the height comes from the margins and the picture
    // alone. With margins of 16 and a picture height H the row is H + 32 tall, while a transparent
    // row is exactly H.
    return { size.width, pictureMarginTop + pictureHeight + pictureMarginBottom };
}
