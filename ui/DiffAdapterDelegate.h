#pragma once

#include "ui/CustomizedTableViewCell.h"
#include "ui/ListItem.h"

#include <memory>
#include <string>

namespace platform::kit {
class TableViewCell;
}

[[noreturn]] void diffAdapterProgrammingError(const std::string& message);

// A row kind: turns items of its kind into cells. A list's delegates are tried in order; the first
// whose isForItem accepts an item builds its row. Owned (shared) by the adapter and its data
// source. Main thread.
class DiffAdapterDelegate {
public:
    virtual ~DiffAdapterDelegate() = default;

    // True when the item belongs to this row kind (a class test for its item class).
    virtual bool isForItem(const ListItem& item) const = 0;
    // The delegate's type name ("SelectAdapterDelegate"): the cells' reuse identifier.
    virtual std::string identifier() const = 0;
    // A new cell of this row kind (registered with the table under identifier()).
    virtual std::unique_ptr<CustomizedTableViewCell> makeCell() const = 0;
    // Fills the cell from the item. isUpdate: a visible cell refreshed in place with a changed item
    // (controls may animate), false for a freshly dequeued cell.
    virtual void bind(platform::kit::TableViewCell& cell, const ListItem& item, bool isUpdate) = 0;
    // Whether refreshing a visible cell from `old` to `now` may change the row's height.
    virtual bool needsRelayout(const ListItem& /*old*/, const ListItem& /*now*/) const { return true; }
};

using DiffAdapterDelegatePtr = std::shared_ptr<DiffAdapterDelegate>;
