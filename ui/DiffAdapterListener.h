#pragma once

#include "ui/ListItem.h"

// The owner of a list (a screen or a dialog). Every operation has an empty default, so an owner
// implements only what it needs. Main thread.
class DiffAdapterListener {
public:
    virtual ~DiffAdapterListener() = default;
    // A row was tapped; it has already been deselected with animation.
    virtual void onItemClick(const ListItemPtr& /*item*/) { }
    // A row was pressed for a second (called when the press is recognised).
    virtual void onItemLongClick(const ListItemPtr& /*item*/) { }
    // The list scrolled (every change of the scroll position).
    virtual void onScroll() { }
    // The list's adjusted content inset changed.
    virtual void onAdjustedContentInsetChanged() { }
};
