#pragma once

#include "platform/kit/TableViewCell.h"

namespace platform::kit {
class Label;
}

// The section header of every list: one title label in the small medium font. The data source
// sets its text. Owned by the table. Main thread.
class TableHeaderCell : public platform::kit::TableViewHeaderFooterView {
public:
    static constexpr const char* kReuseIdentifier = "TableHeaderCell";

    TableHeaderCell();
    const char* className() const override { return "TableHeaderCell"; }

    platform::kit::Label* headerTitleLabel = nullptr; // owned by the content view

    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
    void layoutSubviews() override;

    static constexpr double kHorizontalInset = 20;
    static constexpr double kTopInset = 16;
    static constexpr double kBottomInset = 8;
};
