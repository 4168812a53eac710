#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/TableView.h"
#include "ui/DiffAdapterDelegate.h"
#include "ui/ListItem.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class DiffAdapterListener;

// Data source and delegate of every list table. Holds the sections the table shows, builds cells
// through the row delegates, reports taps, long presses and scrolling to the list's listener,
// sizes section headers and footers, and turns each new section list into the smallest table
// animation it can: rows and sections are matched by id, visible rows whose content changed are
// re-bound in place, and inserts and deletes fade. Owned by its DiffAdapter; serves one table,
// which must outlive it. Main thread.
class DiffDataSource final : public platform::kit::TableViewDataSource, public platform::kit::TableViewDelegate {
public:
    // Deferred callbacks are wrapped in guard(*this, ...): they do nothing once this has gone.
    platform::WeakPtr<DiffDataSource> weakPtr() { return m_weakFactory.weakPtr(); }
    enum class Change { ADD, REMOVE, UPDATE, ADD_SECTION, REMOVE_SECTION };

    struct DiffItem {
        Change change;
        std::vector<std::string> itemIds; // section ids for ADD_SECTION and REMOVE_SECTION
        bool operator==(const DiffItem&) const = default;
    };

    // The changes from `oldSections` to `newSections`: REMOVE_SECTION, ADD_SECTION, REMOVE, ADD,
    // UPDATE, each only when non-empty. Rows are matched by id across all kept sections.
    static std::vector<DiffItem> diff(const std::vector<SectionItem>& oldSections, const std::vector<SectionItem>& newSections);
    // Whether rows or sections kept by both lists changed their order or their section. A diff
    // cannot express that, so such updates reload with a cross-dissolve.
    static bool hasMoves(const std::vector<SectionItem>& oldSections, const std::vector<SectionItem>& newSections);

    static std::optional<platform::kit::IndexPath> indexPath(const std::string& itemId, const std::vector<SectionItem>& sections);
    // Every id must be present.
    static std::vector<platform::kit::IndexPath> indexPaths(const std::vector<std::string>& itemIds, const std::vector<SectionItem>& sections);
    static std::vector<int> indexSet(const std::vector<std::string>& sectionIds, const std::vector<SectionItem>& sections);

    static constexpr double kCrossDissolveDuration = 0.35;
    static constexpr double kLongPressDuration = 1.0;
    static constexpr double kUntitledHeaderHeight = 16;
    static constexpr double kEstimatedTitledHeaderHeight = 33;
    static constexpr double kSectionGap = 16;
    static constexpr double kNoFooterHeight = 0.0001;

    DiffDataSource(std::vector<DiffAdapterDelegatePtr> delegates, platform::kit::TableView& tableView);
    ~DiffDataSource() override;

    DiffAdapterListener* listener = nullptr; // not owned; the owner normally owns the adapter

    const std::vector<SectionItem>& sections() const { return m_sections; }
    const std::vector<DiffAdapterDelegatePtr>& delegates() const { return m_delegates; }
    platform::kit::TableView& attachedTableView() const { return m_table; }
    const std::map<std::string, double>& estimatedHeaderHeightCache() const { return m_headerHeights; }

    // Replaces the content, animating the difference when `animated`.
    void update(std::vector<SectionItem> sections, bool animated);
    // Replaces one row (found by section id and item id) and refreshes it; unknown ids and an
    // unchanged item are ignored.
    void updateItem(const std::string& sectionId, ListItemPtr item);
    // Issues the table's insert and delete calls for a diff; inside a batch update only.
    void applyDiff(const std::vector<SectionItem>& oldSections, const std::vector<SectionItem>& newSections,
        const std::vector<DiffItem>& diff);

    // The delegate that builds rows for `item`; an item no delegate claims is a programming error.
    DiffAdapterDelegate& delegateFor(const ListItem& item) const;
    const ListItemPtr& itemAt(platform::kit::IndexPath p) const;

    // Table callbacks.
    int numberOfSections(platform::kit::TableView&) override;
    int numberOfRows(platform::kit::TableView&, int section) override;
    platform::kit::TableViewCell& cellForRow(platform::kit::TableView&, platform::kit::IndexPath p) override;
    // Rows are told apart by their items' ids.
    std::optional<platform::kit::IndexPath> indexPathForItem(platform::kit::TableView&, const std::string& itemId) override;
    // The height a row had before the table was reloaded, found by its id; the table's estimate
    // for a row it had not shown.
    double estimatedHeightForRow(platform::kit::TableView&, platform::kit::IndexPath p) override;
    double heightForHeader(platform::kit::TableView&, int section) override;
    double heightForFooter(platform::kit::TableView&, int section) override;
    double estimatedHeaderHeight(int section) const;
    platform::kit::TableViewHeaderFooterView* viewForHeader(platform::kit::TableView&, int section) override;
    void didSelectRow(platform::kit::TableView&, platform::kit::IndexPath p) override;
    void scrollViewDidScroll(platform::kit::ScrollView&) override;
    void scrollViewDidChangeAdjustedContentInset(platform::kit::ScrollView&) override;

private:
    void reloadAll();
    // Keeps the heights the table gave the current rows, by row id, for the next reload.
    void keepRowHeights();
    void crossDissolveReload(std::vector<SectionItem> sections);
    // Re-binds the visible rows of an UPDATE change; returns whether a row's height may change.
    bool refresh(const DiffItem& change, const std::vector<SectionItem>& newSections,
        const std::vector<SectionItem>& oldSections);
    void handleLongPress(platform::kit::GestureRecognizer& recognizer);

    std::vector<DiffAdapterDelegatePtr> m_delegates;
    platform::kit::TableView& m_table;
    std::vector<SectionItem> m_sections;
    std::map<std::string, double> m_headerHeights;
    // The rows' heights before a reload: a reload measures only the rows it shows, and estimates
    // of the rest that differ from their heights would move the rows on screen away from where the
    // learner left them (a list read again after an edit or a removal).
    std::unordered_map<std::string, double> m_keptRowHeights;
    platform::kit::GestureRecognizer* m_longPress = nullptr; // owned by the table
    platform::WeakPtrFactory<DiffDataSource> m_weakFactory { this }; // last member
};
