/*
 * Declares four row kinds, each a delegate pairing an Item with a cell through RowDelegate.
 * bindItem copies an item's values onto a cell, and the cell's sizeThatFits turns them into the
 * row's height. Each Item's isContentTheSame compares class, id and its shown fields, so a row
 * whose content is unchanged can be left alone. The promotion delegate also hands its hide handler
 * to each cell it binds, and the cell calls it with the item it shows.
 */
#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "ui/RowDelegate.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::kit {
class ActivityIndicator;
class Button;
class Label;
}

// Rows with little or no text: vertical space, a loading spinner, one picture at a fixed size and
// the promotion row. Cells are owned by the table, delegates by the adapter. Main thread.

class SpaceAdapterDelegateCell : public CustomizedTableViewCell {
public:
    SpaceAdapterDelegateCell();
    const char* className() const override { return "SpaceAdapterDelegateCell"; }
    // bindItem sets this from the item, and sizeThatFits returns it, so the row is exactly the
    // item's height at any width.
    double height = 0;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override { return { size.width, height }; }
};

class SpaceAdapterDelegate : public RowDelegate<SpaceAdapterDelegate, SpaceAdapterDelegateCell> {
public:
    explicit SpaceAdapterDelegate(bool dialogMode = false) : dialogMode(dialogMode) { }
    // Picks the dialog foreground instead of the main one for FOREGROUND spacers.
    const bool dialogMode;

    // BACKGROUND spacers are transparent with square corners; FOREGROUND ones are filled and allow
    // rounded corners.
    enum class BackgroundStyle { BACKGROUND, FOREGROUND };

    class Item : public ListItem {
    public:
        Item(std::string id, double height, BackgroundStyle backgroundStyle, bool hasDividers);
        double height;
        BackgroundStyle backgroundStyle;
        bool hasDividers;
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "SpaceAdapterDelegate"; }
    void bindItem(SpaceAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class LoadingAdapterDelegateCell : public CustomizedTableViewCell {
public:
    LoadingAdapterDelegateCell();
    const char* className() const override { return "LoadingAdapterDelegateCell"; }
    platform::kit::ActivityIndicator* progressView = nullptr;
    void layoutSubviews() override;
    // A fixed 60-high row whatever the width.
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override { return { size.width, 60 }; }
};

class LoadingAdapterDelegate : public RowDelegate<LoadingAdapterDelegate, LoadingAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        // Defaults to the id "loading". Ids identify rows across the whole list, so a second
        // loading row in the same list needs its own id.
        explicit Item(std::string id = "loading") : ListItem(std::move(id)) { }
        bool isContentTheSame(const ListItem& other) const override;
    };
    std::string identifier() const override { return "LoadingAdapterDelegate"; }
    // Nothing to bind: the cell's spinner starts in its constructor.
    void bindItem(LoadingAdapterDelegateCell&, const Item&, bool) { }
};

class ImageAdapterDelegateCell : public CustomizedTableViewCell {
public:
    ImageAdapterDelegateCell();
    const char* className() const override { return "ImageAdapterDelegateCell"; }
    platform::kit::ImageView* customImageView = nullptr;
    // bindItem copies these from the item. layoutSubviews centres an image of widthConstraint by
    // heightConstraint horizontally, at paddingTopConstraint from the top.
    double heightConstraint = 0;
    double widthConstraint = 0;
    double paddingTopConstraint = 0;
    std::optional<platform::kit::Color> itemTintColor;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class ImageAdapterDelegate : public RowDelegate<ImageAdapterDelegate, ImageAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, platform::kit::Image image, std::optional<platform::kit::Color> tintColor, double width,
            double height, double topPadding, platform::kit::ContentMode contentMode, platform::kit::Color backgroundColor);
        platform::kit::Image image;
        std::optional<platform::kit::Color> tintColor;
        double width;
        double height;
        double topPadding;
        platform::kit::ContentMode contentMode;
        platform::kit::Color backgroundColor;
        double cornerRadius = 0; // always 0; not compared
        bool isContentTheSame(const ListItem& other) const override;
    };
    std::string identifier() const override { return "ImageAdapterDelegate"; }
    void bindItem(ImageAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

// Declared ahead because the delegate names its cell type before the cell is defined, and the cell
// in turn needs the delegate's Item and HideClickListener.
class AppPromoAdapterDelegateCell;

class AppPromoAdapterDelegate : public RowDelegate<AppPromoAdapterDelegate, AppPromoAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, std::string subtitle, std::string iconName, bool hasHideButton);
        std::string title;
        std::string subtitle;
        std::string iconName;
        bool hasHideButton;
        bool isContentTheSame(const ListItem& other) const override;
    };
    using HideClickListener = std::function<void(const Item&)>;

    // With the default empty handler, a tap on the hide button does nothing.
    explicit AppPromoAdapterDelegate(HideClickListener hideClickListener = {}) : hideClickListener(std::move(hideClickListener)) { }
    HideClickListener hideClickListener;

    std::string identifier() const override { return "AppPromoAdapterDelegate"; }
    void bindItem(AppPromoAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class AppPromoAdapterDelegateCell : public CustomizedTableViewCell {
public:
    AppPromoAdapterDelegateCell();
    const char* className() const override { return "AppPromoAdapterDelegateCell"; }
    platform::kit::Label* titleView = nullptr;
    platform::kit::Label* subtitleView = nullptr;
    platform::kit::Button* hideButton = nullptr;
    platform::kit::ImageView* iconView = nullptr;
    // A copy of the last bound item, passed to the hide handler so it receives the row the cell
    // shows now.
    std::shared_ptr<const AppPromoAdapterDelegate::Item> item;
    AppPromoAdapterDelegate::HideClickListener hideClickListener;
    void onHideButtonClick();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
