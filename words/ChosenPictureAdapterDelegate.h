#pragma once

#include "persistence/Word.h"
#include "persistence/repository/WordService.h"
#include "platform/kit/Image.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/RowDelegate.h"

#include <optional>
#include <string>

namespace platform::kit {
class Button;
} // namespace platform::kit

class WordPictureView;

// The picture the word form will save: the word's stored picture, a server suggestion, a photo from
// the library, or an empty box to pick one; tapping the picture opens the picker, the delete
// button drops the choice. Cells are owned by the table; the delegate keeps the cell it bound last
// (the form reads the shown image through it); the listener is the form. Main thread.
class ChosenPictureAdapterDelegateListener {
public:
    virtual ~ChosenPictureAdapterDelegateListener() = default;
    virtual void onPictureClicked() = 0;
    virtual void onPictureDeleted() = 0;
};

class ChosenPictureAdapterDelegateCell;

class ChosenPictureAdapterDelegate : public RowDelegate<ChosenPictureAdapterDelegate, ChosenPictureAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::optional<Word> word, std::optional<AnyPicture> apiPicture,
            std::optional<platform::kit::Image> galleryPicture, bool transparentBackground);
        std::optional<Word> word;
        std::optional<AnyPicture> apiPicture;
        std::optional<platform::kit::Image> galleryPicture;
        bool transparentBackground;
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit ChosenPictureAdapterDelegate(ChosenPictureAdapterDelegateListener* listener) : listener(listener) { }
    ChosenPictureAdapterDelegateListener* const listener;
    // The cell bound last; null before any bind or once the table let it go.
    ChosenPictureAdapterDelegateCell* cachedCell() const;

    std::string identifier() const override { return "ChosenPictureAdapterDelegate"; }
    void bindItem(ChosenPictureAdapterDelegateCell& cell, const Item& item, bool isUpdate);
    // The image the row shows now, absent when nothing is shown.
    std::optional<platform::kit::Image> shownImage() const;

private:
    platform::WeakPtr<platform::kit::View> m_cachedCell;
};

class ChosenPictureAdapterDelegateCell : public CustomizedTableViewCell {
public:
    ChosenPictureAdapterDelegateCell();
    const char* className() const override { return "ChosenPictureAdapterDelegateCell"; }

    ChosenPictureAdapterDelegateListener* listener = nullptr;
    WordPictureView* pictureView = nullptr;
    platform::kit::Button* deleteButton = nullptr;
    double pictureWidth;
    double pictureHeight;
    double pictureMarginTop = 16;
    double pictureMarginBottom = 16;
    double pictureMarginLeft = 16;

    void pictureClicked();
    void deleteClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
