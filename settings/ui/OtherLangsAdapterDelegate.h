#pragma once

#include "platform/kit/Image.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/ListItem.h"
#include "ui/RowDelegate.h"

#include <any>
#include <optional>
#include <string>

namespace platform::kit {
class ImageView;
class Label;
}

// A course row: flag, name and whether it is installed. Main thread.
class OtherLangsAdapterDelegateCell : public CustomizedTableViewCell {
public:
    OtherLangsAdapterDelegateCell();
    const char* className() const override { return "OtherLangsAdapterDelegateCell"; }
    platform::kit::ImageView* flagImage = nullptr;
    platform::kit::Label* languageTitle = nullptr;
    platform::kit::Label* languageSubtitle = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class OtherLangsAdapterDelegate : public RowDelegate<OtherLangsAdapterDelegate, OtherLangsAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title, std::string subtitle, std::optional<platform::kit::Image> flag, std::string flagName,
            std::any payload);
        std::string title;
        std::string subtitle;
        std::optional<platform::kit::Image> flag;
        // The image name the flag was loaded by; equal names are equal images.
        std::string flagName;
        std::any payload; // carried for the owner; not compared
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "OtherLangsAdapterDelegate"; }
    void bindItem(OtherLangsAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
