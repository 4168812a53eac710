#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

// One row of a list, the base of every row model. Items are immutable once built and shared
// between the presenter, the data source and the cells; a changed row is a new item with the
// same id. Any thread may build them; lists are shown on the main thread.
class ListItem {
public:
    explicit ListItem(std::string id);
    virtual ~ListItem();

    // Identity of the row within the whole list (all sections together).
    const std::string id;

    // Whether `other` shows the same content. The base compares ids; every row kind's item
    // overrides it: false for another class, else ids and every shown field.
    virtual bool isContentTheSame(const ListItem& other) const;

    bool operator==(const ListItem& other) const { return isContentTheSame(other); }
};

using ListItemPtr = std::shared_ptr<const ListItem>;

// `other` as an item of exactly class T, or null (for isContentTheSame overrides).
template <class T>
const T* sameItemClass(const ListItem& other)
{
    return typeid(other) == typeid(T) ? static_cast<const T*>(&other) : nullptr;
}

// Builds a shared item: makeItem<SelectAdapterDelegate::Item>(args...).
template <class T, class... Args>
std::shared_ptr<const T> makeItem(Args&&... args)
{
    return std::make_shared<const T>(std::forward<Args>(args)...);
}

// One section of a list: its rows in display order, its id and its optional header text
// (absent or empty: no header text). Equality and hashing look at id and title only.
class SectionItem {
public:
    SectionItem(std::vector<ListItemPtr> items, std::string id, std::optional<std::string> title = std::nullopt);

    std::vector<ListItemPtr> items;
    std::string id;
    std::optional<std::string> title;

    bool hasTitle() const { return title && !title->empty(); }
    bool operator==(const SectionItem& other) const { return id == other.id && title == other.title; }
};

template <>
struct std::hash<SectionItem> {
    size_t operator()(const SectionItem& s) const noexcept { return std::hash<std::string>()(s.id); }
};
