/*
 * Keeps a list's row delegates and, once attached, one data source for one table. attach sets
 * header and footer heights, swaps in a new data source as the table's source and delegate, and
 * registers a cell factory per row delegate; cellForItem finds a row's position in the source's
 * sections and asks the table for that cell.
 */
#include "ui/DiffAdapter.h"

#include "platform/kit/TableView.h"

using namespace platform::kit;

DiffAdapter::DiffAdapter(std::vector<DiffAdapterDelegatePtr> delegates)
    : m_delegates(std::move(delegates))
{
}

DiffAdapter::~DiffAdapter() = default;

void DiffAdapter::attach(TableView& table, DiffAdapterListener* listener)
{
    table.sectionFooterHeight = 0;
    // Plain tables get no headers; other styles let the table size them.
    table.sectionHeaderHeight = table.style() == TableViewStyle::Plain ? 0 : TableView::kAutomaticDimension;
    // The old source is destroyed first, so its destructor removes its gesture recogniser and
    // table links before the new one is built.
    m_dataSource.reset();
    m_dataSource = std::make_unique<DiffDataSource>(m_delegates, table);
    m_dataSource->listener = listener;
    table.setDataSource(m_dataSource.get());
    table.setTableDelegate(m_dataSource.get());
    m_tableView = &table;
    for (const auto& delegate : m_delegates) {
        // The factory holds only a weak reference, so the table does not keep a row delegate
        // alive; a factory called after its delegate is gone stops with a fatal error.
        std::weak_ptr<DiffAdapterDelegate> weak = delegate;
        table.registerCell(delegate->identifier(), [weak]() -> std::unique_ptr<TableViewCell> {
            auto d = weak.lock();
            if (!d)
                diffAdapterProgrammingError("A row delegate went before its table");
            return d->makeCell();
        });
    }
}

TableViewCell* DiffAdapter::cellForItem(const std::string& itemId) const
{
    // Before attach there is neither a source nor a table, so no cell is found.
    if (!m_dataSource || !m_tableView)
        return nullptr;
    auto p = DiffDataSource::indexPath(itemId, m_dataSource->sections());
    return p ? m_tableView->cellForRow(*p) : nullptr;
}
