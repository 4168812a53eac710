#pragma once

#include "ui/RowDelegate.h"

#include <string>

namespace platform::kit {
class Label;
}

// The row of one word field in the package import: the field's label, the chosen note field's name
// under a small title, and the value the preview note has in it (in "textLight" while no field is
// chosen). Cells are owned by the table, the delegate by the adapter. Main thread.
class ApkgFieldPickerAdapterDelegateCell : public CustomizedTableViewCell {
public:
    ApkgFieldPickerAdapterDelegateCell();
    const char* className() const override { return "ApkgFieldPickerAdapterDelegateCell"; }
    platform::kit::Label* wordFieldNameLabel = nullptr;
    platform::kit::Label* fieldValueLabel = nullptr;
    platform::kit::Label* apkgFieldTitleLabel = nullptr;
    platform::kit::Label* apkgFieldNameLabel = nullptr;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

class ApkgFieldPickerAdapterDelegate : public RowDelegate<ApkgFieldPickerAdapterDelegate, ApkgFieldPickerAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string fieldValue, std::string apkgFieldName, std::string wordFieldName, bool isOptional);
        std::string fieldValue;
        std::string apkgFieldName; // empty: no field chosen
        std::string wordFieldName;
        bool isOptional;
        // The heading over a chosen field, in the interface language of the item's making.
        std::string apkgFieldTitle;
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "ApkgFieldPickerAdapterDelegate"; }
    void bindItem(ApkgFieldPickerAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
