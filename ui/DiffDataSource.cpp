/*
 * Holds a list's sections and serves them to the table as its data source and delegate. update
 * compares the new sections with the shown ones: an unanimated change or the first fill reloads,
 * moved rows or a full replacement cross-dissolve, and otherwise diff yields section and row
 * removals, additions and in-place updates, which refresh rebinds into visible cells and applyDiff
 * turns into batch edits. Row heights kept by item id seed estimates during reloads, and header
 * heights are cached by section id. Taps, long presses and scrolling are passed to the listener.
 */
#include "ui/DiffDataSource.h"

#include "platform/kit/Animation.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Label.h"
#include "ui/DiffAdapterListener.h"
#include "ui/TableHeaderCell.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

using namespace platform::kit;

namespace {

// Flattens the rows of sections found on both sides, in section order, so diff compares them as
// one sequence.
std::vector<const ListItem*> keptItems(const std::vector<SectionItem>& sections, const std::unordered_set<std::string>& keptSectionIds)
{
    std::vector<const ListItem*> items;
    for (const auto& section : sections) {
        if (!keptSectionIds.count(section.id))
            continue;
        for (const auto& item : section.items)
            items.push_back(item.get());
    }
    return items;
}

// Where each row sits, by id (the first row with an id, as indexPath finds it).
std::unordered_map<std::string, IndexPath> rowPositions(const std::vector<SectionItem>& sections)
{
    std::unordered_map<std::string, IndexPath> positions;
    for (size_t s = 0; s < sections.size(); ++s) {
        const auto& items = sections[s].items;
        for (size_t r = 0; r < items.size(); ++r)
            positions.emplace(items[r]->id, IndexPath { int(s), int(r) });
    }
    return positions;
}

// A diff naming a row the sections lack is treated as a programming error and stops the app.
[[noreturn]] void noRowWithId(const std::string& id)
{
    diffAdapterProgrammingError("The list has no row with id \"" + id + "\"");
}

std::unordered_set<std::string> sectionIds(const std::vector<SectionItem>& sections)
{
    std::unordered_set<std::string> ids;
    for (const auto& s : sections)
        ids.insert(s.id);
    return ids;
}

} // namespace

// Sections are matched by id only; their rows are compared only when the section exists on both
// sides.
std::vector<DiffDataSource::DiffItem> DiffDataSource::diff(const std::vector<SectionItem>& oldSections, const std::vector<SectionItem>& newSections)
{
    auto oldIds = sectionIds(oldSections);
    auto newIds = sectionIds(newSections);
    std::vector<std::string> removedSections, addedSections;
    std::unordered_set<std::string> kept;
    for (const auto& s : oldSections) {
        if (newIds.count(s.id))
            kept.insert(s.id);
        else
            removedSections.push_back(s.id);
    }
    for (const auto& s : newSections)
        if (!oldIds.count(s.id))
            addedSections.push_back(s.id);

    auto oldItems = keptItems(oldSections, kept);
    auto newItems = keptItems(newSections, kept);
    std::vector<std::string> removed, added, updated;

    // One ordered pass covers rows that disappear or change in place.
    bool passed = false;
    // Fast path when the list does not grow: old rows are matched to new rows in order, and each
    // old row that is not the next new row is removed. Old [a, b, c] to new [a, c] removes b and
    // passes; new [c, a] removes a and b, matches c, leaves a unmatched and fails.
    if (newItems.size() <= oldItems.size()) {
        size_t j = 0;
        for (const ListItem* item : oldItems) {
            if (j >= newItems.size() || item->id != newItems[j]->id) {
                removed.push_back(item->id);
                continue;
            }
            if (!item->isContentTheSame(*newItems[j]))
                updated.push_back(item->id);
            ++j;
        }
        passed = j == newItems.size();
    }
    // Fallback by id, ignoring order (hasMoves screens out reorders before update diffs):
    // additions and updates in new order, removals in old order. Only this path ever adds rows.
    if (!passed) {
        removed.clear();
        updated.clear();
        std::unordered_map<std::string, const ListItem*> oldById, newById;
        for (const ListItem* item : oldItems)
            oldById.emplace(item->id, item);
        for (const ListItem* item : newItems)
            newById.emplace(item->id, item);
        for (const ListItem* item : newItems) {
            auto old = oldById.find(item->id);
            if (old == oldById.end())
                added.push_back(item->id);
            else if (!item->isContentTheSame(*old->second))
                updated.push_back(item->id);
        }
        for (const ListItem* item : oldItems)
            if (!newById.count(item->id))
                removed.push_back(item->id);
    }

    std::vector<DiffItem> result;
    // Empty groups are dropped; the order is section removals, section additions, row removals,
    // row additions, updates.
    auto put = [&](Change change, std::vector<std::string>& ids) {
        if (!ids.empty())
            result.push_back({ change, std::move(ids) });
    };
    put(Change::REMOVE_SECTION, removedSections);
    put(Change::ADD_SECTION, addedSections);
    put(Change::REMOVE, removed);
    put(Change::ADD, added);
    put(Change::UPDATE, updated);
    return result;
}

// Reports a move when the shared sections change order, or when any row present on both sides
// changes section or order within it. Old S1 [a, b] to new S1 [b, a] is a move; so is a moving
// from S1 to S2. Rows in added or removed sections are not compared.
bool DiffDataSource::hasMoves(const std::vector<SectionItem>& oldSections, const std::vector<SectionItem>& newSections)
{
    auto oldIds = sectionIds(oldSections);
    auto newIds = sectionIds(newSections);
    // Kept sections in the same order on both sides?
    std::vector<std::string> oldKept, newKept;
    for (const auto& s : oldSections)
        if (newIds.count(s.id))
            oldKept.push_back(s.id);
    for (const auto& s : newSections)
        if (oldIds.count(s.id))
            newKept.push_back(s.id);
    if (oldKept != newKept)
        return true;

    // Rows on both sides: same section, same relative order?
    std::unordered_set<std::string> kept(oldKept.begin(), oldKept.end());
    std::unordered_set<std::string> oldItemIds, newItemIds;
    for (const ListItem* item : keptItems(oldSections, kept))
        oldItemIds.insert(item->id);
    for (const ListItem* item : keptItems(newSections, kept))
        newItemIds.insert(item->id);
    auto stayingRows = [&](const std::vector<SectionItem>& sections, const std::unordered_set<std::string>& other) {
        std::vector<std::pair<std::string, std::string>> rows; // section id, item id
        for (const auto& section : sections) {
            if (!kept.count(section.id))
                continue;
            for (const auto& item : section.items)
                if (other.count(item->id))
                    rows.emplace_back(section.id, item->id);
        }
        return rows;
    };
    return stayingRows(oldSections, newItemIds) != stayingRows(newSections, oldItemIds);
}

// Linear scan; the first row with the id wins.
std::optional<IndexPath> DiffDataSource::indexPath(const std::string& itemId, const std::vector<SectionItem>& sections)
{
    for (size_t s = 0; s < sections.size(); ++s) {
        const auto& items = sections[s].items;
        for (size_t r = 0; r < items.size(); ++r)
            if (items[r]->id == itemId)
                return IndexPath { int(s), int(r) };
    }
    return std::nullopt;
}

// Any unknown id stops the app, since the table edits would be wrong.
std::vector<IndexPath> DiffDataSource::indexPaths(const std::vector<std::string>& itemIds, const std::vector<SectionItem>& sections)
{
    auto positions = rowPositions(sections);
    std::vector<IndexPath> paths;
    paths.reserve(itemIds.size());
    for (const auto& id : itemIds) {
        auto p = positions.find(id);
        if (p == positions.end())
            noRowWithId(id);
        paths.push_back(p->second);
    }
    return paths;
}

// Positions come out in section order, not in the order of ids; unknown ids are skipped.
std::vector<int> DiffDataSource::indexSet(const std::vector<std::string>& ids, const std::vector<SectionItem>& sections)
{
    std::unordered_set<std::string> wanted(ids.begin(), ids.end());
    std::vector<int> positions;
    for (size_t s = 0; s < sections.size(); ++s)
        if (wanted.count(sections[s].id))
            positions.push_back(int(s));
    return positions;
}

DiffDataSource::DiffDataSource(std::vector<DiffAdapterDelegatePtr> delegates, TableView& tableView)
    : m_delegates(std::move(delegates))
    , m_table(tableView)
{
    // The one header view kind, built on demand for titled sections.
    m_table.registerHeaderFooter(TableHeaderCell::kReuseIdentifier, [] { return std::make_unique<TableHeaderCell>(); });
    auto press = std::make_unique<LongPressGestureRecognizer>();
    press->minimumDuration = kLongPressDuration;
    // The recogniser belongs to the table; the weak guard keeps it from reaching a data source
    // that was replaced.
    press->setAction(platform::guard(*this, [this](GestureRecognizer& g) {
        handleLongPress(g);
    }));
    // The returned handle lets the destructor remove this recogniser again.
    m_longPress = m_table.addGestureRecognizer(std::move(press));
}

DiffDataSource::~DiffDataSource()
{
    // Only links that still point at this source are cleared, so a source that already replaced
    // this one keeps its place.
    if (m_longPress)
        m_table.removeGestureRecognizer(m_longPress);
    if (m_table.dataSource() == this)
        m_table.setDataSource(nullptr);
    if (m_table.tableDelegate() == this)
        m_table.setTableDelegate(nullptr);
}

// The first delegate in list order that accepts the item builds it; none stops the app.
DiffAdapterDelegate& DiffDataSource::delegateFor(const ListItem& item) const
{
    for (const auto& d : m_delegates)
        if (d->isForItem(item))
            return *d;
    diffAdapterProgrammingError("No row delegate builds the item \"" + item.id + "\"");
}

// at() throws std::out_of_range for a position outside the current sections.
const ListItemPtr& DiffDataSource::itemAt(IndexPath p) const
{
    return m_sections.at(size_t(p.section)).items.at(size_t(p.row));
}

void DiffDataSource::reloadAll()
{
    m_table.reloadData();
    // Kept heights are dropped once reloadData returns; later estimates use the table's default.
    m_keptRowHeights.clear();
}

// Records each row's current height under its item id, before the sections are replaced, so a row
// can keep its height after a reload even if it moved.
void DiffDataSource::keepRowHeights()
{
    m_keptRowHeights.clear();
    // Only while the table shows these sections: its rows are then theirs.
    if (m_table.numberOfSections() != int(m_sections.size()))
        return;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const auto& items = m_sections[s].items;
        // A row-count mismatch stops the walk, leaving heights from earlier sections only.
        if (m_table.numberOfRows(int(s)) != int(items.size()))
            return;
        for (size_t r = 0; r < items.size(); ++r) {
            const Rect row = m_table.rectForRow({ int(s), int(r) });
            // Rows with no height yet are left out rather than kept as 0.
            if (row.height() > 0)
                m_keptRowHeights.emplace(items[r]->id, row.height());
        }
    }
}

double DiffDataSource::estimatedHeightForRow(TableView& table, IndexPath p)
{
    // The bounds check keeps itemAt from throwing if the table asks about a path beyond the
    // current sections.
    if (!m_keptRowHeights.empty() && size_t(p.section) < m_sections.size() && size_t(p.row) < m_sections[size_t(p.section)].items.size()) {
        auto kept = m_keptRowHeights.find(itemAt(p)->id);
        if (kept != m_keptRowHeights.end())
            return kept->second;
    }
    return TableViewDelegate::estimatedHeightForRow(table, p);
}

void DiffDataSource::crossDissolveReload(std::vector<SectionItem> sections)
{
    // Heights are taken from the old rows before the swap; the swap happens now and the reload
    // inside the transition, guarded so a destroyed source is never reached.
    keepRowHeights();
    m_headerHeights.clear();
    m_sections = std::move(sections);
    transitionCrossDissolve(m_table, kCrossDissolveDuration, platform::guard(*this, [this] {
        reloadAll();
    }));
}

void DiffDataSource::update(std::vector<SectionItem> sections, bool animated)
{
    // An unanimated change or the first fill of an empty list reloads without animation.
    if (!animated || (m_sections.empty() && !sections.empty())) {
        keepRowHeights();
        m_sections = std::move(sections);
        m_headerHeights.clear();
        reloadAll();
        return;
    }
    auto newIds = sectionIds(sections);
    bool anyKept = false;
    for (const auto& s : m_sections)
        anyKept = anyKept || newIds.count(s.id);
    // An emptied list, a list sharing no section, or moved rows cannot be expressed as inserts and
    // deletes, so the table cross-dissolves to the new list.
    if (sections.empty() || !anyKept || hasMoves(m_sections, sections)) {
        crossDissolveReload(std::move(sections));
        return;
    }

    auto changes = diff(m_sections, sections);
    // From here m_sections is empty until the new list is moved in; each branch below refills it.
    std::vector<SectionItem> old = std::move(m_sections);
    if (changes.empty()) {
        // Nothing to animate, but section titles and row payloads outside the compared fields
        // may differ: later binds must see the new list.
        m_sections = std::move(sections);
        return;
    }
    if (changes.size() == 1 && changes.front().change == Change::UPDATE) {
        // Updates only: visible cells are rebound in place (found at their old positions) first;
        // if no row may change height, the list is swapped without any table batch.
        bool relayout = refresh(changes.front(), sections, old);
        if (!relayout) {
            m_sections = std::move(sections);
            return;
        }
        // The batch carries no inserts or deletes, since applyDiff skips UPDATE.
        m_table.performBatchUpdates([&] {
            m_sections = std::move(sections);
            applyDiff(old, m_sections, changes);
        });
        return;
    }
    // Removals are applied at old positions and insertions at new ones; updated visible cells are
    // rebound inside the same batch.
    m_table.performBatchUpdates([&] {
        m_sections = std::move(sections);
        for (const auto& change : changes)
            refresh(change, m_sections, old);
        applyDiff(old, m_sections, changes);
    });
}

// Replaces one row by id inside the named section; an unknown section or id, or unchanged content,
// does nothing.
void DiffDataSource::updateItem(const std::string& sectionId, ListItemPtr item)
{
    auto section = std::find_if(m_sections.begin(), m_sections.end(), [&](const SectionItem& s) { return s.id == sectionId; });
    if (section == m_sections.end())
        return;
    auto& items = section->items;
    auto existing = std::find_if(items.begin(), items.end(), [&](const ListItemPtr& i) { return i->id == item->id; });
    if (existing == items.end() || (*existing)->isContentTheSame(*item))
        return;
    // A copy is edited so old and new lists both exist for refresh and applyDiff.
    std::vector<SectionItem> next = m_sections;
    auto& replaced = next[size_t(section - m_sections.begin())];
    replaced.items[size_t(existing - items.begin())] = item;
    std::vector<DiffItem> changes { { Change::UPDATE, { item->id } } };
    std::vector<SectionItem> old = std::move(m_sections);
    m_table.performBatchUpdates([&] {
        m_sections = std::move(next);
        refresh(changes.front(), m_sections, old);
        applyDiff(old, m_sections, changes);
    });
}

// Rebinds the visible cells of updated rows with their new items and reports whether any row may
// change height. Cells are looked up at old positions because the table still shows the old
// layout; items come from the new list.
bool DiffDataSource::refresh(const DiffItem& change, const std::vector<SectionItem>& newSections, const std::vector<SectionItem>& oldSections)
{
    // Other kinds of change have no cells to rebind.
    if (change.change != Change::UPDATE)
        return false;
    bool relayout = false;
    auto newPositions = rowPositions(newSections);
    auto oldPositions = rowPositions(oldSections);
    for (const auto& id : change.itemIds) {
        auto newPath = newPositions.find(id);
        auto oldPath = oldPositions.find(id);
        if (newPath == newPositions.end() || oldPath == oldPositions.end())
            noRowWithId(id);
        TableViewCell* cell = m_table.cellForRow(oldPath->second);
        // Rows off screen are skipped; they are bound when next dequeued.
        if (!cell)
            continue;
        const ListItemPtr& item = newSections[size_t(newPath->second.section)].items[size_t(newPath->second.row)];
        DiffAdapterDelegate& delegate = delegateFor(*item);
        auto* customized = dynamic_cast<CustomizedTableViewCell*>(cell);
        // A cell with no recorded item always counts as needing relayout.
        if (customized && customized->lastBoundItem)
            relayout = relayout || delegate.needsRelayout(*customized->lastBoundItem, *item);
        else
            relayout = true;
        delegate.bind(*cell, *item, true);
        if (customized)
            customized->lastBoundItem = item;
    }
    return relayout;
}

// Sections are removed and rows deleted at their positions in the old list; sections and rows are
// inserted at their positions in the new list.
void DiffDataSource::applyDiff(const std::vector<SectionItem>& oldSections, const std::vector<SectionItem>& newSections,
    const std::vector<DiffItem>& changes)
{
    for (const auto& change : changes) {
        switch (change.change) {
        case Change::REMOVE_SECTION:
            m_table.deleteSections(indexSet(change.itemIds, oldSections), RowAnimation::Fade);
            break;
        case Change::ADD_SECTION:
            m_table.insertSections(indexSet(change.itemIds, newSections), RowAnimation::Fade);
            break;
        case Change::REMOVE:
            m_table.deleteRows(indexPaths(change.itemIds, oldSections), RowAnimation::Fade);
            break;
        case Change::ADD:
            m_table.insertRows(indexPaths(change.itemIds, newSections), RowAnimation::Fade);
            break;
        case Change::UPDATE:
            break;
        }
    }
}

int DiffDataSource::numberOfSections(TableView&)
{
    return int(m_sections.size());
}

int DiffDataSource::numberOfRows(TableView&, int section)
{
    // A section index outside the list counts as empty.
    if (section < 0 || size_t(section) >= m_sections.size())
        return 0;
    return int(m_sections[size_t(section)].items.size());
}

TableViewCell& DiffDataSource::cellForRow(TableView& table, IndexPath p)
{
    ListItemPtr item = itemAt(p);
    DiffAdapterDelegate& delegate = delegateFor(*item);
    TableViewCell& cell = table.dequeueReusableCell(delegate.identifier(), p);
    delegate.bind(cell, *item, false);
    // Each bind records the item, so a later refresh can compare old and new items.
    cell.itemKey = item->id;
    if (auto* customized = dynamic_cast<CustomizedTableViewCell*>(&cell))
        customized->lastBoundItem = item;
    return cell;
}

std::optional<IndexPath> DiffDataSource::indexPathForItem(TableView&, const std::string& itemId)
{
    return indexPath(itemId, m_sections);
}

// Titled headers size themselves; untitled ones take a fixed height.
double DiffDataSource::heightForHeader(TableView& table, int section)
{
    if (table.style() == TableViewStyle::Plain)
        return 0;
    if (size_t(section) < m_sections.size() && m_sections[size_t(section)].hasTitle())
        return TableView::kAutomaticDimension;
    return kUntitledHeaderHeight;
}

// Uses the height measured when the header was last built, else a fixed estimate until it is first
// built.
double DiffDataSource::estimatedHeaderHeight(int section) const
{
    if (m_table.style() == TableViewStyle::Plain)
        return 0;
    if (size_t(section) < m_sections.size() && m_sections[size_t(section)].hasTitle()) {
        auto cached = m_headerHeights.find(m_sections[size_t(section)].id);
        return cached == m_headerHeights.end() ? kEstimatedTitledHeaderHeight : cached->second;
    }
    return kUntitledHeaderHeight;
}

double DiffDataSource::heightForFooter(TableView& table, int section)
{
    if (table.style() == TableViewStyle::Plain)
        return 0;
    // The gap follows the last section and precedes titled ones. For sections [A titled, B
    // untitled, C titled]: footer 0 gets kNoFooterHeight, footers 1 and 2 get kSectionGap.
    size_t next = size_t(section) + 1;
    if (next >= m_sections.size())
        return kSectionGap;
    return m_sections[next].hasTitle() ? kSectionGap : kNoFooterHeight;
}

TableViewHeaderFooterView* DiffDataSource::viewForHeader(TableView& table, int section)
{
    if (table.style() == TableViewStyle::Plain || size_t(section) >= m_sections.size())
        return nullptr;
    const SectionItem& s = m_sections[size_t(section)];
    if (!s.hasTitle())
        return nullptr;
    // A dequeued view of another class gives no header.
    auto* header = dynamic_cast<TableHeaderCell*>(&table.dequeueReusableHeaderFooter(TableHeaderCell::kReuseIdentifier));
    if (!header)
        return nullptr;
    header->headerTitleLabel->setText(*s.title);
    // Stored under the section id so estimates survive changes of section order.
    m_headerHeights[s.id] = header->frame().size.height;
    return header;
}

void DiffDataSource::didSelectRow(TableView& table, IndexPath p)
{
    // The row is deselected before the listener hears of the tap.
    table.deselectRow(p, true);
    if (listener)
        listener->onItemClick(itemAt(p));
}

void DiffDataSource::scrollViewDidScroll(ScrollView&)
{
    if (listener)
        listener->onScroll();
}

void DiffDataSource::scrollViewDidChangeAdjustedContentInset(ScrollView&)
{
    if (listener)
        listener->onAdjustedContentInsetChanged();
}

void DiffDataSource::handleLongPress(GestureRecognizer& recognizer)
{
    // Only the start of a press counts, so each press reports once.
    if (recognizer.state() != GestureState::Began || !listener)
        return;
    auto p = m_table.indexPathForRow(recognizer.location(&m_table));
    // A press outside every row is ignored.
    if (!p)
        return;
    listener->onItemLongClick(itemAt(*p));
}
