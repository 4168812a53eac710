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
#include <cmath>
#include <iterator>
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

namespace {

// What a search matches: the query lower-cased for German and for the native language (one text when
// both agree), in the spelling and in the native translation.
struct SearchTerms {
    std::string translation; // the translation column
    std::string categoryName; // the category name column
    int translationColumnIndex { 0 }; // of the translation in the kept lower-cased texts
    std::vector<std::string> lowered;
    // "LOWER(WORD) = ? OR ...": the row's word is named exactly.
    std::string exact;
    SQLParams exactParams;
    // "WORD LIKE ? ESCAPE '\' OR ...": the row's word holds the query.
    std::string match;
    SQLParams matchParams;
    // The words holding the query's trigrams, when it has any (a full-text query of word_search).
    std::optional<std::string> trigrams;
};

SearchTerms searchTerms(NativeLanguage language, const std::string& query)
{
    SearchTerms t;
    t.translation = translationColumn(language);
    t.categoryName = categoryNameColumn(language);
    t.translationColumnIndex = language == NativeLanguage::Russian ? 1 : language == NativeLanguage::English ? 2 : 3;
    const auto* german = Language::findForCode("deu");
    const auto* native = Language::findForCode(code(language));
    t.lowered.push_back(platform::text::lowercase(query, german ? german->locale() : std::string("de")));
    auto nativeLowered = platform::text::lowercase(query, native ? native->locale() : std::string());
    if (nativeLowered != t.lowered.front())
        t.lowered.push_back(std::move(nativeLowered));
    // The typed text is bound; in the LIKE patterns "%" and "_" are literal (ESCAPE '\'). LIKE
    // lower-cases both of its sides itself, so the column goes to it as it is.
    for (const auto& column : {std::string("WORD"), t.translation}) {
        for (const auto& text : t.lowered) {
            t.exact += (t.exact.empty() ? "" : " OR ") + std::string("LOWER(W.") + column + ") = ?";
            t.exactParams.emplace_back(text);
            t.match += (t.match.empty() ? "" : " OR ") + std::string("W.") + column + " LIKE ? ESCAPE '\\'";
            t.matchParams.emplace_back(likeContains(text));
        }
    }
    // Without the trigram table (an older file while it is being made) every word is read.
    if (Schema::isKept(SQLiteBase::shared(), Schema::Kept::WordSearch))
        t.trigrams = trigramMatch(t.lowered, {"WORD", t.translation});
    return t;
}

// The shown columns of a search row and the rows a search may list: words with a translation in
// categories with a name. CROSS JOIN keeps the word table outermost: the text filter runs once per
// word, instead of once per link after a look-up by id.
std::string searchSelect(const SearchTerms& t, const char* exact, const char* wordTable)
{
    return "SELECT W.ID AS ID, W.WORD AS WORD, W.TRANSCRIPTION AS TRANSCRIPTION, W." + t.translation + " AS TRANSLATION, C.ID AS CATEGORY_ID, C."
        + t.categoryName + " AS CATEGORY_NAME, " + exact + " AS EXACT FROM " + wordTable + " CROSS JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID"
        + " CROSS JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE C." + t.categoryName + " IS NOT NULL AND W." + t.translation + " IS NOT NULL";
}

std::string searchOrder(const SearchTerms& t)
{
    return " ORDER BY W.WORD, C." + t.categoryName + ", W.ID, C.ID";
}

// The condition for the rows after `key` in searchOrder, with its parameters. Read along the spelling
// index, the index starts at the key's word; else the key only filters the words read by id.
std::string afterKey(const SearchTerms& t, const DataRepository::SearchCursor::Key& key, bool alongSpelling, SQLParams& params)
{
    if (alongSpelling)
        params.emplace_back(key.word);
    params.insert(params.end(), {key.word, key.categoryName, key.id, key.categoryId});
    return std::string(alongSpelling ? " AND W.WORD >= ? AND (W.WORD" : " AND (+W.WORD") + ", C." + t.categoryName + ", W.ID, C.ID) > (?, ?, ?, ?)";
}

std::string withLimit(int limit)
{
    return limit > 0 ? " LIMIT " + std::to_string(limit) : std::string();
}

// The words the query names exactly, as the lower-cased texts kept beside the words tell (read again
// from the words, so a text kept from before a change of lower-casing cannot name a word wrongly);
// without them (an older file while they are being made), from every word.
std::vector<int64_t> exactWordIds(const SearchTerms& t)
{
    auto& db = SQLiteBase::shared();
    const bool kept = Schema::isKept(db, Schema::Kept::WordLower);
    std::string sql = "SELECT W.ID AS ID FROM WORD W WHERE ";
    SQLParams params;
    if (kept) {
        std::string texts;
        for (const auto& text : t.lowered) {
            texts += texts.empty() ? "?" : ", ?";
            params.emplace_back(text);
        }
        sql += "W.ID IN (SELECT word_id FROM word_lower WHERE text IN (" + texts + ") AND col IN (0, " + std::to_string(t.translationColumnIndex)
            + ")) AND ";
    }
    sql += "(" + t.exact + ")";
    params.insert(params.end(), t.exactParams.begin(), t.exactParams.end());
    std::vector<int64_t> ids;
    for (const auto& row : db.query(sql, params))
        if (auto id = rowInt(row, "ID"))
            ids.push_back(*id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// How many of the words the trigrams name a search reads itself and sorts; with more, reading along
// the spelling index finds a page sooner. Reading a candidate costs about what passing a word of the
// index does, and a page of `limit` rows passes limit × words / candidates of them.
int64_t narrowingBound(int limit, int64_t words)
{
    return std::max<int64_t>(256, static_cast<int64_t>(std::sqrt(double(std::max(limit, 1)) * double(std::max<int64_t>(words, 1)))));
}

// Reads the rows of a search statement as SearchWords. A row is read as a word would read it: the id
// an integer, the word a text, the transcription and the translation texts when present; any other
// row is skipped. `last` gets the order key of the last row read, skipped or not.
std::vector<SearchWord> searchRows(const std::string& sql, const SQLParams& params, std::optional<DataRepository::SearchCursor::Key>& last,
                                   size_t* read)
{
    auto rows = SQLiteBase::shared().query(sql, params);
    *read = rows.size();
    std::vector<SearchWord> result;
    result.reserve(rows.size());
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
        DataRepository::SearchCursor::Key key;
        key.id = id.value_or(0);
        if (const auto* word = rowText(row, "WORD"))
            key.word = *word;
        if (const auto* name = rowText(row, "CATEGORY_NAME"))
            key.categoryName = *name;
        if (const auto* category = rowText(row, "CATEGORY_ID"))
            key.categoryId = *category;
        last = std::move(key);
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
}

} // namespace

rx::Single<std::vector<SearchWord>> DataRepository::searchWords(std::string query) const
{
    return searchWordsPage(SearchCursor::start(std::move(query)), 0).map([](const SearchPage& page) { return page.words; });
}

rx::Single<DataRepository::SearchPage> DataRepository::searchWordsPage(SearchCursor from, int limit) const
{
    return rx::Single<SearchPage>::fromCallable([this, from = std::move(from), limit] {
        SearchPage page;
        auto language = nativeLanguage();
        if (language == NativeLanguage::None)
            return page;
        const auto t = searchTerms(language, from.query);
        SearchCursor cursor = from;
        if (!cursor.started) {
            cursor.started = true;
            cursor.exactIds = exactWordIds(t);
            cursor.pastExact = cursor.exactIds.empty();
            // A page of a query that many words hold is found sooner along the spelling index than by
            // sorting them all; all rows, or a query that few words hold, come from the words its
            // trigrams name (every word for a query too short for trigrams).
            if (limit > 0) {
                cursor.alongSpelling = !t.trigrams;
                if (t.trigrams) {
                    const int64_t words = queryCount("SELECT MAX(ID) FROM WORD");
                    const int64_t bound = narrowingBound(limit, words);
                    cursor.alongSpelling = queryCount("SELECT COUNT(*) FROM (SELECT 1 FROM word_search WHERE word_search MATCH ? LIMIT "
                                                          + std::to_string(bound + 1) + ")",
                                                      SQLParams {*t.trigrams})
                        > bound;
                }
            }
        }
        size_t read = 0;
        if (!cursor.pastExact) {
            SQLParams params = t.matchParams;
            std::string sql = searchSelect(t, "1", "WORD W") + " AND W.ID IN (" + joinIds(cursor.exactIds, 0) + ") AND (" + t.match + ")";
            if (cursor.after)
                sql += afterKey(t, *cursor.after, false, params);
            page.words = searchRows(sql + searchOrder(t) + withLimit(limit), params, cursor.after, &read);
            if (limit > 0 && read >= size_t(limit)) {
                page.next = cursor;
                return page;
            }
            cursor.pastExact = true;
            cursor.after.reset();
        }
        const int rest = limit > 0 ? limit - int(read) : 0;
        SQLParams params;
        std::string sql = searchSelect(t, "0", cursor.alongSpelling ? "WORD W INDEXED BY word_word" : "WORD W");
        if (!cursor.alongSpelling && t.trigrams) {
            sql += " AND W.ID IN (SELECT rowid FROM word_search WHERE word_search MATCH ?)";
            params.emplace_back(*t.trigrams);
        }
        sql += " AND (" + t.match + ")";
        params.insert(params.end(), t.matchParams.begin(), t.matchParams.end());
        if (!cursor.exactIds.empty())
            sql += " AND W.ID NOT IN (" + joinIds(cursor.exactIds, 0) + ")";
        if (cursor.after)
            sql += afterKey(t, *cursor.after, cursor.alongSpelling, params);
        auto others = searchRows(sql + searchOrder(t) + withLimit(rest), params, cursor.after, &read);
        page.words.insert(page.words.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
        if (rest > 0 && read >= size_t(rest))
            page.next = cursor;
        return page;
    });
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
