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

// The usual shape of a row kind: its own item and cell classes. A cell or item of another class in
// bind is a programming error and stops the program.
template <class ItemT, class CellT>
class TypedAdapterDelegate : public DiffAdapterDelegate {
public:
    using Item = ItemT;
    using Cell = CellT;

    bool isForItem(const ListItem& item) const override { return dynamic_cast<const ItemT*>(&item) != nullptr; }
    std::unique_ptr<CustomizedTableViewCell> makeCell() const override
    {
        auto cell = std::make_unique<CellT>();
        return cell;
    }
    void bind(platform::kit::TableViewCell& cell, const ListItem& item, bool isUpdate) override
    {
        auto* typedCell = dynamic_cast<CellT*>(&cell);
        auto* typedItem = dynamic_cast<const ItemT*>(&item);
        if (!typedCell || !typedItem)
            diffAdapterProgrammingError(identifier() + " was asked to bind a cell or item of another row kind");
        bindItem(*typedCell, *typedItem, isUpdate);
    }

protected:
    virtual void bindItem(CellT& cell, const ItemT& item, bool isUpdate) = 0;
};
