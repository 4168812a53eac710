#pragma once

#include "ui/DiffAdapterDelegate.h"
#include "ui/DiffDataSource.h"

#include <memory>
#include <string>
#include <vector>

class DiffAdapterListener;

namespace platform::kit {
class TableView;
class TableViewCell;
}

// Ties a list's row delegates, its table and its listener together. Owned by the screen or dialog
// that shows the list; the table must outlive the adapter's data source (owners keep the adapter
// as a member, so it goes before their view). Main thread.
class DiffAdapter {
public:
    explicit DiffAdapter(std::vector<DiffAdapterDelegatePtr> delegates);
    ~DiffAdapter();

    // Binds the adapter to a table: header and footer heights, a new data source (replacing any
    // earlier one, with an empty list), the table's data source and delegate, and a cell factory
    // per row delegate under its identifier.
    void attach(platform::kit::TableView& tableView, DiffAdapterListener* listener);

    DiffDataSource* dataSource() const { return m_dataSource.get(); }
    const std::vector<DiffAdapterDelegatePtr>& delegates() const { return m_delegates; }
    platform::kit::TableView* tableView() const { return m_tableView; }

    // The visible cell of the row with that id; null when not attached, unknown or off screen.
    platform::kit::TableViewCell* cellForItem(const std::string& itemId) const;

private:
    std::vector<DiffAdapterDelegatePtr> m_delegates;
    std::unique_ptr<DiffDataSource> m_dataSource;
    platform::kit::TableView* m_tableView = nullptr;
};
