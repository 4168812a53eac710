/*
 * Constructors for rows and sections, and the base content check, under which any two items with
 * equal ids count as the same.
 */
#include "ui/ListItem.h"

ListItem::ListItem(std::string id)
    : id(std::move(id))
{
}

ListItem::~ListItem() = default;

bool ListItem::isContentTheSame(const ListItem& other) const
{
    return id == other.id;
}

SectionItem::SectionItem(std::vector<ListItemPtr> items, std::string id, std::optional<std::string> title)
    : items(std::move(items))
    , id(std::move(id))
    , title(std::move(title))
{
}
