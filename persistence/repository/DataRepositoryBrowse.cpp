#include "persistence/repository/DataRepository.h"

#include "core/Localization.h"
#include "learning/rules/Language.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <map>
#include <variant>

namespace {

int statusRank(WordStatus status)
{
    switch (status) {
    case WordStatus::NEW_IN_PROGRESS: return 0;
    case WordStatus::LEARNED: return 1;
    case WordStatus::COMPLETELY_LEARNED: return 2;
    case WordStatus::NEW: return 3;
    case WordStatus::ALREADY_KNOWN: return 4;
    }
    return 5;
}

} // namespace

bool DataRepository::alphabeticallyBefore(Word& a, Word& b)
{
    auto foldedA = platform::text::foldDiacritics(wordWithoutArticles(a));
    auto foldedB = platform::text::foldDiacritics(wordWithoutArticles(b));
    return platform::text::compareCaseInsensitive(foldedA, foldedB) < 0;
}

bool DataRepository::statusBefore(Word& a, Word& b, int64_t now)
{
    int ra = statusRank(WordStatusHelper::wordStatus(a));
    int rb = statusRank(WordStatusHelper::wordStatus(b));
    if (ra != rb)
        return ra < rb;
    auto complete = [](const Word& w) {
        return w.tsLastRecognition && w.intervalRecognition && w.tsLastReproduction && w.intervalReproduction;
    };
    if (complete(a) && complete(b)) {
        auto due = [now](const Word& w) {
            auto d = std::min(*w.tsLastRecognition + *w.intervalRecognition, *w.tsLastReproduction + *w.intervalReproduction) - now;
            return std::max<int64_t>(d, 0);
        };
        auto da = due(a);
        auto db = due(b);
        if (da != db)
            return da < db;
    }
    auto sa = std::min(a.stepRecognition, a.stepReproduction);
    auto sb = std::min(b.stepRecognition, b.stepReproduction);
    if (sa != sb)
        return sa < sb;
    return alphabeticallyBefore(a, b);
}

rx::Single<bool> DataRepository::hasWordsWithTranscription() const
{
    return rx::Single<bool>::fromCallable([this] {
        // Without a native language no word has a translation to show (and there is no column).
        const auto language = nativeLanguage();
        if (language == NativeLanguage::None)
            return false;
        auto L = translationColumn(language);
        return SQLTable::countWithFilter<Word>(L + " IS NOT NULL AND ((TRANSCRIPTION IS NOT NULL AND TRANSCRIPTION != ''))") > 0;
    });
}

rx::Single<int64_t> DataRepository::countWordsWithStatuses(std::vector<WordStatus> statuses) const
{
    if (statuses.empty())
        return rx::Single<int64_t>::just(0);
    return rx::Single<int64_t>::fromCallable([this, statuses] {
        auto language = nativeLanguage();
        if (language == NativeLanguage::None)
            return int64_t(0);
        return queryCount("SELECT COUNT(DISTINCT W.ID) FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID"
                          " INNER JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE " + wordStatusFilter(statuses, "W.")
                          + " AND C." + categoryNameColumn(language) + " IS NOT NULL AND W." + translationColumn(language) + " IS NOT NULL");
    });
}

rx::Single<std::vector<SearchWord>> DataRepository::searchWords(std::string query) const
{
    return rx::Single<std::vector<SearchWord>>::fromCallable([this, query] {
        auto language = nativeLanguage();
        if (language == NativeLanguage::None)
            return std::vector<SearchWord> {};
        const auto L = translationColumn(language);
        const auto* german = Language::findForCode("deu");
        const auto* native = Language::findForCode(code(language));
        std::vector<std::string> lowered {platform::text::lowercase(query, german ? german->locale() : std::string("de"))};
        auto nativeLowered = platform::text::lowercase(query, native ? native->locale() : std::string());
        if (nativeLowered != lowered.front())
            lowered.push_back(nativeLowered);

        // The typed text is bound; in the LIKE patterns "%" and "_" are literal (ESCAPE '\').
        // CROSS JOIN keeps the word table outermost: the text filter runs once per word during one
        // pass over the table, instead of once per link after a look-up by id. LIKE lower-cases both
        // of its sides itself, so the column goes to it as it is.
        std::string exact;
        std::string match;
        SQLParams exactParams;
        SQLParams matchParams;
        for (const auto& column : {std::string("WORD"), L}) {
            for (const auto& text : lowered) {
                exact += (exact.empty() ? "" : " OR ") + std::string("LOWER(") + column + ") = ?";
                exactParams.emplace_back(text);
                match += (match.empty() ? "" : " OR ") + column + " LIKE ? ESCAPE '\\'";
                matchParams.emplace_back(likeContains(text));
            }
        }
        // The words that hold the text's trigrams, when it has any and the file has their table: the
        // rows LIKE then reads.
        const auto trigrams = Schema::isKept(SQLiteBase::shared(), Schema::Kept::WordSearch) ? trigramMatch(lowered, {"WORD", L})
                                                                                               : std::nullopt;
        const std::string narrowing = trigrams ? " AND W.ID IN (SELECT rowid FROM word_search WHERE word_search MATCH ?)" : "";
        // Only the shown columns are read: whole word rows made the sort and the row maps several
        // times as costly for the short queries, which match most of the table.
        std::string sql = "SELECT W.ID AS ID, W.WORD AS WORD, W.TRANSCRIPTION AS TRANSCRIPTION, W." + L
            + " AS TRANSLATION, C.ID AS CATEGORY_ID, C." + categoryNameColumn(language) + " AS CATEGORY_NAME, CASE WHEN " + exact
            + " THEN 1 ELSE 0 END AS EXACT FROM WORD W CROSS JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID"
              " CROSS JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE CATEGORY_NAME IS NOT NULL AND " + L + " IS NOT NULL"
            + narrowing + " AND (" + match + ") ORDER BY EXACT DESC, WORD, CATEGORY_NAME";
        SQLParams params = exactParams;
        if (trigrams)
            params.emplace_back(*trigrams);
        params.insert(params.end(), matchParams.begin(), matchParams.end());
        auto rows = SQLiteBase::shared().query(sql, params);
        std::vector<SearchWord> result;
        result.reserve(rows.size());
        // A row is read as a word would read it: the id an integer, the word a text, the transcription
        // and the translation texts when present; any other row is skipped.
        enum class Cell { Absent, Text, Other };
        auto text = [](Row& row, const char* key, std::string* out) {
            auto it = row.find(key);
            if (it == row.end())
                return Cell::Absent;
            auto* value = std::get_if<std::string>(&it->second);
            if (!value)
                return Cell::Other;
            *out = std::move(*value);
            return Cell::Text;
        };
        for (auto& row : rows) {
            SearchWord hit;
            const auto id = rowInt(row, "ID");
            if ((!id && row.contains("ID")) || text(row, "WORD", &hit.word) != Cell::Text
                || text(row, "TRANSCRIPTION", &hit.transcription) == Cell::Other
                || text(row, "TRANSLATION", &hit.translation) == Cell::Other)
                continue;
            hit.id = id.value_or(0);
            hit.transcription = platform::text::trim(hit.transcription);
            text(row, "CATEGORY_ID", &hit.categoryId);
            text(row, "CATEGORY_NAME", &hit.categoryName);
            result.push_back(std::move(hit));
        }
        return result;
    });
}

std::vector<Word> DataRepository::selectCategoryWords(const std::string& categoryId, CategoryWordOrder order) const
{
    auto language = nativeLanguage();
    if (language == NativeLanguage::None)
        return {};
    std::string sql = "SELECT DISTINCT W.* FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID WHERE WC.CATEGORY_ID = ?"
                      " AND W." + translationColumn(language) + " IS NOT NULL";
    SQLParams params {categoryId};
    switch (order) {
    case CategoryWordOrder::Default:
        return selectRows<Word>(sql + " ORDER BY WC.ID", params);
    case CategoryWordOrder::NewestFirst:
        return selectRows<Word>(sql + " ORDER BY WC.ID DESC", params);
    case CategoryWordOrder::Alphabetical: {
        auto words = selectRows<Word>(sql, params);
        stableMergeSort(words, [](Word& a, Word& b) { return alphabeticallyBefore(a, b); });
        return words;
    }
    case CategoryWordOrder::ByStatus: {
        auto words = selectRows<Word>(sql, params);
        auto now = platform::currentClock().unixSeconds();
        // The status comparison is not a strict weak ordering (the due-time key applies to some
        // pairs only), so only a merge sort, which is defined for any comparator, may use it.
        stableMergeSort(words, [now](Word& a, Word& b) { return statusBefore(a, b, now); });
        return words;
    }
    }
    return {};
}

std::vector<Word> DataRepository::selectBrowseWords(NativeLanguage language, const std::optional<std::vector<int64_t>>& wordIds,
                                                    const std::optional<std::vector<WordStatus>>& statuses,
                                                    const std::vector<std::string>& categoryIds, BrowseWordsOrder order) const
{
    if (language == NativeLanguage::None)
        return {};
    const auto L = translationColumn(language);
    std::string sub = " SELECT DISTINCT W.id FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.id"
                      " INNER JOIN CATEGORY C ON C.id = WC.CATEGORY_ID AND C." + categoryNameColumn(language) + " IS NOT NULL WHERE 1";
    SQLParams params;
    if (!categoryIds.empty()) {
        sub += " AND C.ID IN (SELECT value FROM json_each(?))";
        params.emplace_back(jsonTextList(categoryIds));
    }
    if (wordIds && !wordIds->empty())
        sub += " AND W.ID IN (" + joinIds(*wordIds, 0) + ")";
    if (statuses && !statuses->empty())
        sub += " AND " + wordStatusFilter(*statuses, "W.");
    sub += " UNION ALL SELECT 0";
    std::string sql = "SELECT WORD.* FROM WORD WHERE id IN (" + sub + ") AND " + L + " IS NOT NULL";
    if (order == BrowseWordsOrder::Random)
        sql += " ORDER BY RANDOM()";
    auto words = selectRows<Word>(sql, params);
    if (order == BrowseWordsOrder::Alphabetical)
        stableMergeSort(words, [](Word& a, Word& b) { return alphabeticallyBefore(a, b); });
    return words;
}

rx::Single<std::vector<WordCardDataPtr>> DataRepository::getBrowseWords(std::optional<std::vector<int64_t>> wordIds,
                                                                        std::optional<std::vector<WordStatus>> statuses,
                                                                        std::vector<std::string> categoryIds, BrowseWordsOrder order,
                                                                        bool withVariants, WordCardMode cardMode,
                                                                        std::optional<std::vector<std::string>> cardCategoryIds) const
{
    return rx::Single<std::vector<WordCardDataPtr>>::fromCallable([=, this] {
        auto language = nativeLanguage();
        // Not "no words": the stored session stays for when the language can be read again.
        if (language == NativeLanguage::None)
            throw rx::Error(localized("browse_no_native_language"));
        auto words = selectBrowseWords(language, wordIds, statuses, categoryIds, order);
        const auto& namedIds = cardCategoryIds ? *cardCategoryIds : categoryIds;
        std::vector<WordCardDataPtr> cards;
        if (words.empty())
            return cards;
        // Every card shares one copy of each category and of each guessing-game candidate.
        std::map<std::string, SharedList<Category>::Item> byId;
        std::vector<Category> visible;
        for (auto& category : selectPage<Category>("")) {
            if (!category.id)
                continue;
            bool requested = std::find(namedIds.begin(), namedIds.end(), *category.id) != namedIds.end();
            if (!category.localizedName(language).empty() && (category.isSelected >= 1 || requested))
                visible.push_back(category);
            auto id = *category.id;
            byId.emplace(std::move(id), std::make_shared<const Category>(std::move(category)));
        }
        std::map<int64_t, std::vector<SharedList<Category>::Item>> wordCategories;
        for (const auto& chunk : splitIntoChunks(words, 500)) {
            auto rows = SQLiteBase::shared().query("SELECT DISTINCT WC.WORD_ID, GROUP_CONCAT(WC.CATEGORY_ID, ',') AS CATEGORIES_IDS"
                                                   " FROM WORD_CATEGORY WC INNER JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE WORD_ID IN ("
                                                   + joinWordIds(chunk) + ") GROUP BY WORD_ID");
            for (auto& row : rows) {
                lowercaseRowKeys(row); // the id column comes back named as the table declares it
                auto wordId = rowInt(row, "word_id");
                const auto* ids = rowText(row, "categories_ids");
                if (!wordId || !ids)
                    continue;
                auto& list = wordCategories[*wordId];
                for (const auto& id : WordWithCategoriesIds::splitIds(*ids)) {
                    if (auto it = byId.find(id); it != byId.end())
                        list.push_back(it->second);
                }
            }
        }

        // Guessing-game candidates, filed by part-of-speech key and spelling length.
        std::map<int64_t, std::map<size_t, std::vector<SharedList<Word>::Item>>> filed;
        size_t maxLength = 0;
        if (withVariants) {
            std::map<int64_t, int64_t> counters;
            for (const auto& word : words) {
                int64_t pos = word.partsOfSpeech.value_or(0);
                if (pos == 0) {
                    counters[0]++;
                } else {
                    for (int bit = 0; bit < 25; ++bit) {
                        if (pos & (int64_t(1) << bit))
                            counters[int64_t(1) << bit]++;
                    }
                }
            }
            for (const auto& [key, n] : counters) {
                std::string posCondition = key == 0 ? " AND (W.POS IS NULL OR W.POS = 0)" : " AND W.POS & " + std::to_string(key);
                auto limit = std::min<int64_t>(10 * n, 64);
                auto candidates = selectRows<Word>(
                    "SELECT T.* FROM WORD T WHERE ID IN (SELECT TMP.ID FROM (SELECT W.ID AS ID, W.WORD AS WORD,"
                    " CASE WHEN C.ID IN (" + joinCategoryIds(visible) + ") THEN 1 ELSE 0 END AS IS_SELECTED,"
                    " CASE WHEN " + wordStatusFilter({WordStatus::NEW, WordStatus::ALREADY_KNOWN}, "W.") + " THEN 1 ELSE 0 END AS IS_NEW_OR_KNOWN"
                    " FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID INNER JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE 1"
                    " AND C." + categoryNameColumn(language) + " IS NOT NULL AND W." + translationColumn(language) + " IS NOT NULL"
                    + posCondition + ") TMP GROUP BY TMP.ID ORDER BY MAX(TMP.IS_SELECTED) DESC, MIN(TMP.IS_NEW_OR_KNOWN) ASC, RANDOM()"
                    " LIMIT " + std::to_string(limit) + ")");
                for (auto& candidate : candidates) {
                    auto length = platform::text::codePointCount(candidate.word());
                    maxLength = std::max(maxLength, length);
                    filed[key][length].push_back(std::make_shared<const Word>(std::move(candidate)));
                }
            }
        }

        for (auto& word : words) {
            std::vector<SharedList<Category>::Item> all;
            if (word.id) {
                if (auto it = wordCategories.find(*word.id); it != wordCategories.end())
                    all = it->second;
            }
            std::vector<SharedList<Category>::Item> shown;
            for (const auto& category : all) {
                if (!category->localizedName(language).empty()
                    && std::find(namedIds.begin(), namedIds.end(), *category->id) != namedIds.end())
                    shown.push_back(category);
            }
            std::vector<SharedList<Word>::Item> variants;
            if (withVariants) {
                int64_t key = word.partsOfSpeech.value_or(0);
                auto keyIt = filed.find(key);
                if (keyIt != filed.end()) {
                    auto length = static_cast<int64_t>(platform::text::codePointCount(word.word()));
                    std::vector<SharedList<Word>::Item> chosen {std::make_shared<const Word>(word)};
                    std::vector<int64_t> order {length};
                    auto reach = std::abs(static_cast<int64_t>(maxLength) - length);
                    for (int64_t d = 1; d <= reach; ++d) {
                        order.push_back(length + d);
                        order.push_back(length - d);
                    }
                    for (auto len : order) {
                        if (chosen.size() >= 4)
                            break;
                        if (len <= 0)
                            continue;
                        auto poolIt = keyIt->second.find(static_cast<size_t>(len));
                        if (poolIt == keyIt->second.end())
                            continue;
                        auto pool = poolIt->second; // draws remove from a copy
                        while (chosen.size() < 4 && !pool.empty()) {
                            size_t index = drawIndex(pool.size());
                            auto candidate = std::move(pool[index]);
                            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
                            bool taken = candidate->id == word.id
                                || std::any_of(chosen.begin(), chosen.end(), [&](const auto& w) { return w->id == candidate->id; });
                            if (!taken)
                                chosen.push_back(std::move(candidate));
                        }
                    }
                    if (chosen.size() == 4) {
                        platform::randomSource().shuffle(chosen);
                        variants = std::move(chosen);
                    }
                }
            }
            cards.push_back(std::make_shared<WordCardData>(word, cardMode, SharedList<Category>(std::move(shown)),
                SharedList<Category>(std::move(all)), SharedList<Word>(std::move(variants))));
        }
        return cards;
    });
}
