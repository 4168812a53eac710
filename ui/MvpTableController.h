#pragma once

#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/MvpController.h"
#include "ui/TableViewWithoutProgrammaticalScrolling.h"

#include <memory>
#include <vector>

// A full-screen list screen: an inset-grouped table filling the view, its adapter built from the
// screen's row delegates, and row taps routed to onItemClick. Subclasses that override viewDidLoad
// call this one first, then attach their presenter. Main thread.
template <class ViewT, class P = Presenter<ViewT>>
class MvpTableController : public MvpController<ViewT, P>, public DiffAdapterListener {
public:
    MvpTableController()
        : m_ownedTable(std::make_unique<TableViewWithoutProgrammaticalScrolling>(platform::kit::TableViewStyle::InsetGrouped))
        , m_tableView(m_ownedTable.get())
    {
    }
    ~MvpTableController() override
    {
        // The adapter's data source serves the table; it goes first.
        m_adapter.reset();
    }

    TableViewWithoutProgrammaticalScrolling& tableView() const { return *m_tableView; }

    // Built on first use from delegates().
    virtual DiffAdapter& adapter()
    {
        if (!m_adapter)
            m_adapter = std::make_unique<DiffAdapter>(delegates());
        return *m_adapter;
    }
    virtual std::vector<DiffAdapterDelegatePtr> delegates() { return {}; }
    virtual void onItemClick(const ListItem& /*item*/) { }

    void viewDidLoad() override
    {
        MvpController<ViewT, P>::viewDidLoad();
        setupTableView();
    }

    virtual void setupTableView()
    {
        using namespace platform::kit;
        if (!m_ownedTable)
            return; // already set up
        View& root = this->view();
        m_ownedTable->setFrame(root.bounds());
        m_ownedTable->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        m_ownedTable->keyboardDismissMode = KeyboardDismissMode::OnDrag;
        root.addSubview(std::move(m_ownedTable));
        adapter().attach(*m_tableView, this);
    }

    void onItemClick(const ListItemPtr& item) override { onItemClick(*item); }

private:
    std::unique_ptr<TableViewWithoutProgrammaticalScrolling> m_ownedTable; // until it joins the view
    TableViewWithoutProgrammaticalScrolling* m_tableView;
    std::unique_ptr<DiffAdapter> m_adapter;
};
