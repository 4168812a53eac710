/*
 * Each override forwards to TableView only while programmaticalScrollDisabled is false, and
 * otherwise returns without scrolling.
 */
#include "ui/TableViewWithoutProgrammaticalScrolling.h"

using namespace platform::kit;

void TableViewWithoutProgrammaticalScrolling::setContentOffset(Point offset, bool animated)
{
    if (!programmaticalScrollDisabled)
        TableView::setContentOffset(offset, animated);
}

void TableViewWithoutProgrammaticalScrolling::scrollToRow(IndexPath p, ScrollPosition position, bool animated)
{
    if (!programmaticalScrollDisabled)
        TableView::scrollToRow(p, position, animated);
}

void TableViewWithoutProgrammaticalScrolling::scrollToNearestSelectedRow(ScrollPosition position, bool animated)
{
    // Checked first, so no selected-row lookup happens while blocked.
    if (programmaticalScrollDisabled)
        return;
    // With no selected row, nothing scrolls; the base scrollToRow is called directly, skipping
    // this class's own check a second time.
    if (auto selected = indexPathForSelectedRow())
        TableView::scrollToRow(*selected, position, animated);
}

void TableViewWithoutProgrammaticalScrolling::scrollRectToVisible(const Rect& rect, bool animated)
{
    if (!programmaticalScrollDisabled)
        TableView::scrollRectToVisible(rect, animated);
}
