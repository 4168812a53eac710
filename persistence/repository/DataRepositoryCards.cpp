/*
 * Gathers what one word card shows: the categories to name on it and, for the guessing game, four
 * words to choose from in shuffled order. makeWordCardData reads the word's categories and picks
 * which to show. It then either loads variant words by the ids it is given, keeping their order,
 * or asks getSelectionVariants to pick them. getSelectionVariants tries the card word's own
 * selected categories first and falls back to ranking words of every named category.
 */
#include "persistence/repository/DataRepository.h"

#include "core/PreferenceKeys.h"
#include "learning/rules/Language.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"

WordCardDataPtr DataRepository::makeWordCardData(const std::optional<Word>& word, std::optional<WordCardMode> cardMode,
                                                  const std::optional<std::vector<int64_t>>& variantIds) const
{
    if (!word || !cardMode || !word->id)
        return std::make_shared<WordCardData>();
    auto language = nativeLanguage();
    std::vector<Word> one {*word};
    // shown holds only named, selected categories; all holds every category linked to the word,
    // and getSelectionVariants takes the own categories from it.
    auto shown = getCategoriesOfWords(one, {.onlyNamed = true, .onlySelected = true});
    auto all = selectRows<Category>("SELECT DISTINCT C.* FROM CATEGORY C  INNER JOIN WORD_CATEGORY WC ON WC.CATEGORY_ID = C.id"
                                    " INNER JOIN WORD W ON W.id = WC.WORD_ID WHERE 1 AND W.id IN ( " + joinWordIds(one) + " )");
    const int64_t queue = *cardMode == WordCardMode::Recognition ? word->queueRecognition : word->queueReproduction;
    // A learned word with no selected named category would show none, so every category of it
    // named in the native language is shown instead.
    if (shown.empty() && queue == rawValue(WordStatus::LEARNED)) {
        for (const auto& category : all) {
            if (!category.localizedName(language).empty())
                shown.push_back(category);
        }
    }
    std::vector<Word> variants;
    // Given ids, even an empty list, replace the choice made here: an empty list gives no
    // variants.
    if (variantIds) {
        if (!variantIds->empty()) {
            // The CASE maps each id to its place in the list so rows come back in the given order:
            // ids 7, 3 give CASE ID WHEN 7 THEN 0 WHEN 3 THEN 1 END.
            std::string order = "CASE ID";
            for (size_t i = 0; i < variantIds->size(); ++i)
                order += " WHEN " + std::to_string((*variantIds)[i]) + " THEN " + std::to_string(i);
            order += " END";
            variants = selectPage<Word>("ID IN (" + joinIds(*variantIds, 0) + ") ORDER BY " + order);
        }
    } else if (queue != rawValue(WordStatus::NEW)) {
        // New words get no game; otherwise the setting, read as foreign when unset, decides: both
        // plays in either mode, foreign only on reproduction cards.
        auto game = setting(PreferenceKeys::enableGuessingGame, "foreign");
        bool wanted = game == "both" || (game == "foreign" && *cardMode == WordCardMode::Reproduction);
        if (wanted)
            variants = getSelectionVariants(*word, all);
    }
    return std::make_shared<WordCardData>(word, cardMode, std::move(shown), std::move(all), std::move(variants));
}

std::vector<Word> DataRepository::getSelectionVariants(const Word& word, const std::vector<Category>& categories) const
{
    if (categories.empty() || !word.id)
        return {};
    auto language = nativeLanguage();
    std::vector<std::string> ownIds;
    for (const auto& category : categories) {
        if (category.isSelected > 0 && category.id && !category.localizedName(language).empty())
            ownIds.push_back(*category.id);
    }
    // A candidate whose part-of-speech mask shares a bit with pos ranks first; with pos 0 the AND
    // is 0 for every candidate and this criterion orders nothing.
    const int64_t pos = word.partsOfSpeech.value_or(0);
    // Candidates rank by distance from this count: for a five-letter word a seven-letter candidate
    // scores 2, a four-letter one 1.
    const auto length = static_cast<int64_t>(platform::text::codePointCount(word.word()));
    const auto* german = Language::findForCode("deu");
    // Lower-cased with German rules, or the plain de locale when that language is not found, and
    // bound as ?3.
    std::string key = platform::text::lowercase(word.word(), german ? german->locale() : std::string("de"));

    // The ranking puts words of the card word's own categories first. When those categories hold
    // three candidates, the three come from them alone, so a statement over them alone gives the
    // same choice without ranking every word of the database. Over them alone every candidate is of
    // an own category, and each word is read once from its links.
    const std::string isNewOrKnown = "CASE WHEN " + wordStatusFilter({WordStatus::NEW, WordStatus::ALREADY_KNOWN}, "W.") + " THEN 1 ELSE 0 END";
    // Words spelt as the card word, whatever their case, are no choice: the kept lower-cased texts
    // name them without lower-casing every candidate; without them (an older file while they are
    // being made) each candidate is lower-cased.
    const std::string otherSpelling = Schema::isKept(SQLiteBase::shared(), Schema::Kept::WordLower)
        ? "W.ID NOT IN (SELECT word_id FROM word_lower WHERE text = ?3 AND col = 0)"
        : "LOWER(W.WORD) != ?3";
    auto ownCandidates = [&] {
        std::string sql = "SELECT T.* FROM WORD T WHERE ID IN (SELECT W.ID FROM WORD W WHERE W.ID IN (SELECT WC.WORD_ID FROM WORD_CATEGORY WC"
                          " WHERE WC.CATEGORY_ID IN (SELECT C.ID FROM CATEGORY C WHERE C.ID IN (SELECT value FROM json_each(?1)) AND C."
            + categoryNameColumn(language) + " IS NOT NULL)) AND W.ID != ?2 AND W." + translationColumn(language) + " IS NOT NULL"
            " AND " + otherSpelling + " ORDER BY CASE WHEN (CASE WHEN W.POS IS NULL THEN 0 ELSE W.POS END) & " + std::to_string(pos)
            + " THEN 1 ELSE 0 END DESC, " + isNewOrKnown + " ASC, ABS(LENGTH(W.WORD) - " + std::to_string(length) + ") ASC, RANDOM() LIMIT 3)";
        return selectRows<Word>(sql, SQLParams {jsonTextList(ownIds), *word.id, key});
    };
    // The join yields one row per word and category, so GROUP BY merges them and MAX(IS_SELECTED)
    // makes a word own when any of its categories is in ownIds.
    auto allCandidates = [&] {
        std::string sql =
            "SELECT T.* FROM WORD T WHERE ID IN (SELECT TMP.ID FROM (SELECT W.ID AS ID, W.WORD AS WORD,"
            " CASE WHEN POS IS NULL THEN 0 ELSE POS END AS POS_NORM,"
            " CASE WHEN C.ID IN (SELECT value FROM json_each(?1)) THEN 1 ELSE 0 END AS IS_SELECTED,"
            " " + isNewOrKnown + " AS IS_NEW_OR_KNOWN"
            " FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID INNER JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID"
            " WHERE W.ID != ?2 AND C." + categoryNameColumn(language) + " IS NOT NULL AND W." + translationColumn(language) + " IS NOT NULL"
            " AND " + otherSpelling + ") TMP GROUP BY TMP.ID"
            " ORDER BY MAX(TMP.IS_SELECTED) DESC, CASE WHEN TMP.POS_NORM & " + std::to_string(pos) + " THEN 1 ELSE 0 END DESC,"
            " MIN(TMP.IS_NEW_OR_KNOWN) ASC, ABS(LENGTH(TMP.WORD) - " + std::to_string(length) + ") ASC, RANDOM() LIMIT 3)";
        return selectRows<Word>(sql, SQLParams {jsonTextList(ownIds), *word.id, key});
    };
    auto others = ownIds.empty() ? std::vector<Word> {} : ownCandidates();
    if (others.size() < 3)
        others = allCandidates();
    // Fewer than three candidates in the whole database means no game for this card.
    if (others.size() != 3)
        return {};
    // The card word joins the three others; the shuffle hides its place among the four.
    std::vector<Word> result {word};
    for (auto& other : others)
        result.push_back(std::move(other));
    platform::randomSource().shuffle(result);
    return result;
}
