#pragma once

#include "platform/kit/TableView.h"

// The table of list screens. While programmaticalScrollDisabled is true, scroll requests made in
// code (an offset set with an animated argument, scrolling to a row, to the selected row or to a
// rectangle, including the automatic scroll to a focused field) do nothing; the learner's own
// scrolling (drags, the wheel, Tab to a field out of sight) is untouched. Code that scrolls on
// purpose clears the flag around its call.
class TableViewWithoutProgrammaticalScrolling : public platform::kit::TableView {
public:
    using TableView::TableView;
    const char* className() const override { return "TableViewWithoutProgrammaticalScrolling"; }

    bool programmaticalScrollDisabled = true;

    void setContentOffset(platform::kit::Point offset, bool animated);
    void scrollToRow(platform::kit::IndexPath p, platform::kit::ScrollPosition position, bool animated);
    void scrollToNearestSelectedRow(platform::kit::ScrollPosition position, bool animated);
    void scrollRectToVisible(const platform::kit::Rect& rect, bool animated) override;
};
