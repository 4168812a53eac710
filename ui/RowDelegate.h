#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/Color.h"
#include "platform/kit/TableViewCell.h"
#include "ui/DiffAdapterDelegate.h"

#include <memory>
#include <string>

// The shape shared by the row kinds: a delegate `Derived` with a nested `Derived::Item` and a cell
// class `CellT`. `Derived` supplies identifier() and
// `void bindItem(CellT&, const Item&, bool isUpdate)`. A cell or item of another class is a
// programming error. Main thread.
template <class Derived, class CellT>
class RowDelegate : public DiffAdapterDelegate {
public:
    using Cell = CellT;

    bool isForItem(const ListItem& item) const override
    {
        return dynamic_cast<const typename Derived::Item*>(&item) != nullptr;
    }
    std::unique_ptr<CustomizedTableViewCell> makeCell() const override { return std::make_unique<CellT>(); }
    void bind(platform::kit::TableViewCell& cell, const ListItem& item, bool isUpdate) override
    {
        auto* typedCell = dynamic_cast<CellT*>(&cell);
        auto* typedItem = dynamic_cast<const typename Derived::Item*>(&item);
        if (!typedCell || !typedItem)
            diffAdapterProgrammingError(identifier() + " was asked to bind a cell or item of another row kind");
        static_cast<Derived*>(this)->bindItem(*typedCell, *typedItem, isUpdate);
    }

    // Closures that bind hands to cells are wrapped in guard(*this, ...): they do nothing once the
    // delegate is gone.
    platform::WeakPtr<RowDelegate> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    platform::WeakPtrFactory<RowDelegate> m_weakFactory { this }; // last member
};

// Whether the key window shows the dark style now. Rows that pick their colours at bind time ask it;
// without a key window the light colours apply.
bool isKeyWindowDark();

// The sheet-aware row colours: "mainForeForeground" under the dark style, else "mainForeground";
// the pressed colours likewise.
platform::kit::Color dialogForegroundColor();
platform::kit::Color dialogPressedColor();
