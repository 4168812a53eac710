/*
 * Holds the card data for one word and derives, from the word's categories, whether any are custom
 * or standard and the list of their ids.
 */
#include "persistence/repository/RepositoryRecords.h"

WordCardData::WordCardData(std::optional<Word> word_, std::optional<WordCardMode> cardMode_,
                           std::vector<Category> categoriesToShowOnCard_, std::vector<Category> allWordCategories_,
                           std::vector<Word> selectionVariants_)
    : word(std::move(word_))
    , cardMode(cardMode_)
    , categoriesToShowOnCard(std::move(categoriesToShowOnCard_))
    , allWordCategories(std::move(allWordCategories_))
    , selectionVariants(std::move(selectionVariants_))
{
    for (const auto& category : allWordCategories) {
        // Any nonzero isCustom counts as custom; an empty category list leaves both flags as they
        // were.
        if (category.isCustom != 0)
            hasCustomCategories = true;
        else
            hasStandardCategories = true;
    }
}

std::vector<std::string> WordCardData::allCategoriesIds() const
{
    std::vector<std::string> ids;
    for (const auto& category : allWordCategories) {
        // Categories without an id are skipped, so the list can be shorter than allWordCategories.
        if (category.id)
            ids.push_back(*category.id);
    }
    return ids;
}
