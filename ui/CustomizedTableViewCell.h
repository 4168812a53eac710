#pragma once

#include "platform/kit/TableViewCell.h"
#include "ui/ListItem.h"

// The base of every row cell. Cells are built in code and registered under their delegate's
// identifier; the table owns them. Main thread.
class CustomizedTableViewCell : public platform::kit::TableViewCell {
public:
    explicit CustomizedTableViewCell(std::string reuseIdentifier = {});
    const char* className() const override { return "CustomizedTableViewCell"; }

    // The item most recently bound into this cell; set by the data source after every bind and
    // kept across reuse until the next bind.
    ListItemPtr lastBoundItem;
    // False pushes the separator line out of sight (on every layout, so it stays hidden at any width).
    bool hasDividers = true;
    // Whether the cell takes rounded corners under the newest design.
    bool supportsRoundedCorners = true;

    static constexpr double kRoundedCornerRadius = 24;

    void layoutSubviews() override;
};
