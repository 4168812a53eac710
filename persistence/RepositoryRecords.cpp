/*
 * Builds the records the repositories hand to the screens: a word card that sorts its word's
 * categories into custom and standard ones, and the splitting of comma-joined category ids from a
 * query column.
 */
#include "persistence/RepositoryRecords.h"
#include "persistence/WordCardData.h"

WordCardData::WordCardData(std::optional<Word> word, std::optional<WordCardMode> cardMode, SharedList<Category> categoriesToShowOnCard,
    SharedList<Category> allWordCategories, SharedList<Word> selectionVariants)
    : word(std::move(word))
    , cardMode(cardMode)
    , categoriesToShowOnCard(std::move(categoriesToShowOnCard))
    , allWordCategories(std::move(allWordCategories))
    , selectionVariants(std::move(selectionVariants))
{
    // Sets the two flags from the categories' isCustom values; with an empty list the loop sets
    // neither.
    for (const auto& category : this->allWordCategories) {
        if (category.isCustom != 0)
            hasCustomCategories = true;
        else
            hasStandardCategories = true;
    }
}

std::vector<std::string> WordCardData::allCategoriesIds() const
{
    std::vector<std::string> ids;
    // Categories without an id are skipped, so the result can be shorter than allWordCategories.
    for (const auto& category : allWordCategories)
        if (category.id)
            ids.push_back(*category.id);
    return ids;
}

std::vector<std::string> WordWithCategoriesIds::splitIds(const std::string& joined)
{
    std::vector<std::string> ids;
    if (joined.empty())
        return ids;
    size_t start = 0;
    // Each comma closes one id, so "a,,b" gives "a", "", "b" and "a," gives "a", "".
    while (true) {
        size_t comma = joined.find(',', start);
        ids.push_back(joined.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return ids;
}
