/*
 * Reads, saves, edits and removes vocabulary words and their links to categories in the shared
 * SQLite database. Each public query is wrapped in an rx Single, Maybe or Completable whose
 * callable does the database work. Saves and removals run inside one transaction, and the helpers
 * they call (linkWordsToCategories, unlinkWords, deleteOrphanAudios, deleteOrphanPictures) depend
 * on that enclosing transaction. Category word lists stop reading early once the program starts
 * shutting down. Removing a word's last category link deletes the word together with its log rows,
 * audio links, and any audio or pictures no other word uses.
 */
#include "persistence/repository/DataRepository.h"

#include "learning/rules/Language.h"
#include "persistence/Log.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordAudio.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"
#include "platform/base/Text.h"

#include <set>

namespace {

// Returns copies of the examples with both texts (o and t) trimmed; every other field is copied
// unchanged.
std::vector<Example> trimmedExamples(const std::vector<Example>& examples)
{
    std::vector<Example> out;
    for (const auto& example : examples) {
        Example e = example;
        e.o = platform::text::trim(example.o);
        e.t = platform::text::trim(example.t);
        out.push_back(std::move(e));
    }
    return out;
}

// Turns rows that carry a comma-separated CATEGORIES_IDS column into words with their categories,
// keeping only the ids present in the given map. For example, "3,7" with only "7" in the map
// yields the single category 7. A row that cannot be read as a Word is logged and skipped.
std::vector<WordWithCategories> wordsWithCategories(std::vector<Row> rows, const std::map<std::string, Category>& categories)
{
    std::vector<WordWithCategories> out;
    for (auto& row : rows) {
        // The id list is read before lowercaseRowKeys renames the row's keys, while it is still
        // found under its upper-case name.
        std::string ids;
        if (const auto* text = rowText(row, "CATEGORIES_IDS"))
            ids = *text;
        lowercaseRowKeys(row);
        try {
            WordWithCategories item {Word(row), {}};
            size_t start = 0;
            // An empty list skips the loop, so the word gets no categories. Otherwise each piece
            // runs up to the next comma, and the last piece runs to the end of the string.
            while (start <= ids.size() && !ids.empty()) {
                size_t comma = ids.find(',', start);
                auto id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (auto it = categories.find(id); it != categories.end())
                    item.categories.push_back(it->second);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            out.push_back(std::move(item));
        } catch (const RowFormatError& error) {
            platform::log(std::string("Unreadable word row: ") + error.what());
        }
    }
    return out;
}

} // namespace

rx::Maybe<Word> DataRepository::getWordOptional(int64_t id) const
{
    // Finding no word is not an error here, unlike getWord.
    return rx::Maybe<Word>::fromCallable([id] { return SQLTable::findByKey<Word>(id); });
}

rx::Single<Word> DataRepository::getWord(int64_t id) const
{
    // A missing id fails the Single with "word not found".
    return rx::Single<Word>::fromCallable([id] {
        auto word = SQLTable::findByKey<Word>(id);
        if (!word)
            throw rx::Error("word not found");
        return *word;
    });
}

rx::Single<WordWithCategories> DataRepository::getWordWithCategories(int64_t id) const
{
    return rx::Single<WordWithCategories>::fromCallable([this, id] {
        auto word = SQLTable::findByKey<Word>(id);
        if (!word)
            throw rx::Error("word not found");
        // Only categories that have a name in the current native language are attached, whether or
        // not they are selected.
        auto categories = getCategoriesOfWords(std::vector<Word> {*word}, {.onlyNamed = true, .onlySelected = false});
        return WordWithCategories {*word, std::move(categories)};
    });
}

// Returns the distinct categories linked to any of the given words. A null or empty list returns
// nothing without querying.
std::vector<Category> DataRepository::getCategoriesOfWords(const std::optional<std::vector<Word>>& words,
                                                           CategoriesOfWordsOptions options) const
{
    const auto [onlyNamed, onlySelected] = options;
    if (!words || words->empty())
        return {};
    // "WHERE 1" lets each optional filter below be appended with AND. DISTINCT removes a category
    // that is reached through several of the words.
    std::string sql = "SELECT DISTINCT C.* FROM CATEGORY C  INNER JOIN WORD_CATEGORY WC ON WC.CATEGORY_ID = C.id"
                      " INNER JOIN WORD W ON W.id = WC.WORD_ID WHERE 1 AND W.id IN ( " + joinWordIds(*words) + " )";
    if (onlyNamed)
        sql += " AND C." + categoryNameColumn(nativeLanguage()) + " IS NOT NULL";
    if (onlySelected)
        sql += " AND C.IS_SELECTED > 0";
    return selectRows<Category>(sql);
}

namespace {

// Rows read between two looks at the end of the program: a look costs an atomic read, and even the
// debug build reads this many rows in well under a tenth of a second.
constexpr size_t kRowsBetweenShutdownChecks = 256;

// The words of a statement, as selectRows reads them, giving up between rows once the program is
// ending (platform::ShutdownCancelled): a category may hold hundreds of thousands of words.
std::vector<Word> selectWordsUnlessEnding(const std::string& sql, const SQLParams& params)
{
    std::vector<Word> words;
    auto cursor = SQLiteBase::shared().cursor(sql, params);
    size_t read = 0;
    while (auto row = cursor->next()) {
        if (++read % kRowsBetweenShutdownChecks == 0)
            platform::throwIfShuttingDown();
        lowercaseRowKeys(*row);
        try {
            words.emplace_back(*row);
        } catch (const RowFormatError& error) {
            platform::log(std::string("Unreadable ") + Word::tableName() + " row: " + error.what());
        }
    }
    // The statement may have done its whole work in its first step (a sort): the end may have
    // begun meanwhile without a check between rows seeing it.
    platform::throwIfShuttingDown();
    return words;
}

} // namespace

// Lists the words linked to a category that have a translation in the native language. With no
// native language set, the list is empty without a query.
std::vector<Word> DataRepository::selectCategoryWords(const std::string& categoryId, CategoryWordOrder order) const
{
    auto language = nativeLanguage();
    if (language == NativeLanguage::None)
        return {};
    std::string sql = "SELECT DISTINCT W.* FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID WHERE WC.CATEGORY_ID = ?"
                      " AND W." + translationColumn(language) + " IS NOT NULL";
    SQLParams params {categoryId};
    switch (order) {
    // Link-row ids follow the order in which words were linked, so Default is oldest link first
    // and NewestFirst is the reverse.
    case CategoryWordOrder::Default:
        return selectWordsUnlessEnding(sql + " ORDER BY WC.ID", params);
    case CategoryWordOrder::NewestFirst:
        return selectWordsUnlessEnding(sql + " ORDER BY WC.ID DESC", params);
    // The alphabetical order is computed in memory, so the statement has no ORDER BY, and shutdown
    // is checked again after the sort.
    case CategoryWordOrder::Alphabetical: {
        auto words = selectWordsUnlessEnding(sql, params);
        stableMergeSort(words, [](Word& a, Word& b) { return alphabeticallyBefore(a, b); });
        platform::throwIfShuttingDown();
        return words;
    }
    case CategoryWordOrder::ByStatus: {
        auto words = selectWordsUnlessEnding(sql, params);
        auto now = platform::currentClock().unixSeconds();
        // The status comparison is not a strict weak ordering (the due-time key applies to some
        // pairs only), so only a merge sort, which is defined for any comparator, may use it.
        stableMergeSort(words, [now](Word& a, Word& b) { return statusBefore(a, b, now); });
        platform::throwIfShuttingDown();
        return words;
    }
    }
    // Reached only for a value outside the enumerators handled above.
    return {};
}

rx::Single<std::vector<Word>> DataRepository::getCategoryWords(std::string categoryId, CategoryWordOrder order) const
{
    // categoryId is captured by value, so the string outlives this call until the callable runs.
    return rx::Single<std::vector<Word>>::fromCallable([this, categoryId, order] { return selectCategoryWords(categoryId, order); });
}

// Finds words whose spelling equals the input, with or without a German article in front, along
// with their named categories. The text is trimmed, its article removed by the German article
// regex, and lowercased when German is not case-sensitive. Blank input gives an empty list without
// touching the database.
rx::Single<std::vector<WordWithCategories>> DataRepository::findSameWords(const std::string& input) const
{
    auto text = platform::text::trim(input);
    if (text.empty())
        return rx::Single<std::vector<WordWithCategories>>::just({});
    const auto& german = Language::forCode("deu");
    const auto* article = german.articleRegex();
    if (article)
        text = article->replaceAll(text, "");
    const bool caseSensitive = german.isCaseSensitive();
    if (!caseSensitive)
        text = platform::text::lowercase(text, german.locale());
    // When German is not case-sensitive, the column is lowercased too, so both sides of the
    // comparison match.
    const std::string expression = caseSensitive ? "WORD" : "LOWER(WORD)";
    // The ids of the matching words, each part on the word index where it can be.
    std::string matches = "SELECT ID FROM WORD WHERE " + expression + " = ?";
    SQLParams params {text};
    if (article) {
        // Every German article begins with "d" or "D": only the words of those two stretches of the
        // word index need the pattern, instead of every word of the table.
        const std::string pattern = article->pattern() + (caseSensitive ? "(?:" : "(?i:") + platform::text::Regex::escape(text) + ")$";
        // These are plain comparisons on the stored spelling, so the two ranges cover words
        // starting with an upper-case or a lower-case "D".
        for (const char* range : {"WORD >= 'D' AND WORD < 'E'", "WORD >= 'd' AND WORD < 'e'"}) {
            matches += std::string(" UNION ALL SELECT ID FROM WORD WHERE ") + range + " AND " + expression + " REGEXP ?";
            params.emplace_back(pattern);
        }
    }
    // UNION ALL may list one id twice, but IN ignores the repeat.
    const std::string conditions = "W.ID IN (" + matches + ")";
    return rx::Single<std::vector<WordWithCategories>>::fromCallable([this, conditions, params] {
        auto language = nativeLanguage();
        std::map<std::string, Category> categories;
        // The map holds only categories named in the native language and keyed by id. A category
        // id outside it is dropped from a word's list.
        for (auto& category : selectPage<Category>(categoryNameColumn(language) + " IS NOT NULL")) {
            if (category.id)
                categories.emplace(*category.id, category);
        }
        // The inner join returns only words that belong to at least one category. GROUP BY
        // collapses each word's links into one CATEGORIES_IDS list.
        auto rows = SQLiteBase::shared().query("SELECT W.*, GROUP_CONCAT(WC.CATEGORY_ID, ',') AS CATEGORIES_IDS FROM WORD W"
                                               " INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID WHERE (" + conditions + ")"
                                               " AND W." + translationColumn(language) + " IS NOT NULL GROUP BY W.ID",
                                               params);
        return wordsWithCategories(std::move(rows), categories);
    });
}

std::optional<Word> DataRepository::findWordByExternalSource(const std::string& source, const std::string& sourceId)
{
    // The LIMIT is part of the condition, so at most one word comes back, and which one is
    // unspecified if several share the source.
    auto words = selectPage<Word>("EXT_SOURCE = ? AND EXT_SOURCE_ID = ? LIMIT 1", "", 0, 0, SQLParams {source, sourceId});
    if (words.empty())
        return std::nullopt;
    return std::move(words.front());
}

// Builds a word from trimmed input and stores it in one transaction. If a word with the same
// non-empty external source and id already exists, that stored word is reused instead and the new
// values are dropped. Either way the stored word is linked to categoryId and returned.
rx::Single<Word> DataRepository::saveNewWord(std::string text, std::string transcription, std::optional<int64_t> partsOfSpeech,
                                             std::string translation, std::vector<Example> examples, bool startLearning,
                                             std::optional<std::string> extSource, std::optional<std::string> extSourceId,
                                             std::string categoryId) const
{
    return rx::Single<Word>::fromCallable([=, this] {
        auto language = nativeLanguage();
        Word word;
        word.setWord(platform::text::trim(text));
        word.transcription = platform::text::trim(transcription);
        word.partsOfSpeech = partsOfSpeech;
        word.setTranslation(platform::text::trim(translation), language);
        word.setExamples(trimmedExamples(examples), language);
        // Puts the word straight into learning: both queues and steps are 1, both last-seen times
        // are now, and both intervals are 30.
        if (startLearning) {
            auto now = platform::currentClock().unixSeconds();
            word.queueRecognition = word.queueReproduction = 1;
            word.stepRecognition = word.stepReproduction = 1;
            word.tsLastRecognition = word.tsLastReproduction = now;
            word.intervalRecognition = word.intervalReproduction = 30;
        }
        word.extSource = extSource;
        word.extSourceId = extSourceId;

        std::optional<Word> stored;
        try {
            throwIfFailed(SQLiteBase::shared().transaction([&] {
                std::optional<Word> result;
                if (extSource && extSourceId && !extSource->empty() && !extSourceId->empty())
                    result = findWordByExternalSource(*extSource, *extSourceId);
                if (!result) {
                    // An insert that reports 0 counts as failure, which rolls back the
                    // transaction.
                    if (word.insert() == 0)
                        throw rx::Error("Unexpected error");
                    result = word;
                }
                // The link is made for a reused word as well; a link that already exists is
                // ignored by the INSERT OR IGNORE below.
                linkWordsToCategories({{*result->id, categoryId}});
                stored = std::move(result);
                return TransactionBody::Commit;
            }));
        } catch (const rx::Error& error) {
            // A failure to open the transaction keeps its own message. Any other rx::Error inside
            // becomes "Could not save word".
            if (error.message() == "could not start transaction")
                throw;
            throw rx::Error("Could not save word");
        }
        return *stored;
    });
}

// Loads the word, applies the trimmed edits and writes back only the spelling, transcription and
// parts of speech, plus the native-language translation and examples when a native language is
// set. A missing word fails with "word not found". If no row changes, the edit is only logged and
// the edited word is still returned.
rx::Single<Word> DataRepository::updateWord(int64_t wordId, std::string text, std::string transcription,
                                            std::optional<int64_t> partsOfSpeech, std::vector<Example> examples,
                                            std::string translation) const
{
    return rx::Single<Word>::fromCallable([=, this] {
        auto language = nativeLanguage();
        auto word = SQLTable::findByKey<Word>(wordId);
        if (!word)
            throw rx::Error("word not found");
        word->setWord(platform::text::trim(text));
        word->transcription = platform::text::trim(transcription);
        word->partsOfSpeech = partsOfSpeech;
        word->setExamples(trimmedExamples(examples), language);
        word->setTranslation(platform::text::trim(translation), language);
        // Only the edited columns are written, so that learning progress stored meanwhile stays.
        auto values = word->values();
        std::string sql = "UPDATE word SET word = ?, transcription = ?, pos = ?";
        SQLParams params {values["word"], values["transcription"], values["pos"]};
        if (language != NativeLanguage::None) {
            auto column = translationColumn(language);
            // The keys in values() are lower case, so the column name is lowercased to find both
            // the translation and its examples_ companion.
            auto lower = platform::text::lowercase(column);
            sql += ", " + lower + " = ?, examples_" + lower + " = ?";
            params.push_back(values[lower]);
            params.push_back(values["examples_" + lower]);
        }
        sql += " WHERE id = ?";
        params.emplace_back(wordId);
        if (SQLiteBase::shared().execute(sql, params) == 0)
            platform::log("Error updating record!");
        return *word;
    });
}

// Adds all pairs in a single multi-row INSERT. For example, two pairs build "VALUES (?, ?),(?, ?)"
// with four parameters in pair order. Pairs the table rejects as duplicates are skipped instead of
// failing, and an empty list does nothing.
void DataRepository::linkWordsToCategories(const std::vector<std::pair<int64_t, std::string>>& pairs)
{
    if (pairs.empty())
        return;
    std::string sql = "INSERT OR IGNORE INTO WORD_CATEGORY (word_id, category_id) VALUES ";
    SQLParams params;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i)
            sql += ',';
        sql += "(?, ?)";
        params.emplace_back(pairs[i].first);
        params.emplace_back(pairs[i].second);
    }
    executeOrThrow(SQLiteBase::shared(), sql, params);
}

// Deletes the listed audio rows that no WORD_AUDIO row still points to. The ids go in as one JSON
// list parameter read by json_each, so the statement length does not grow with the number of ids.
void DataRepository::deleteOrphanAudios(const std::vector<std::string>& audioIds)
{
    if (audioIds.empty())
        return;
    executeOrThrow(SQLiteBase::shared(),
                   "DELETE FROM AUDIO WHERE ID IN (SELECT value FROM json_each(?))"
                   " AND NOT EXISTS (SELECT AUDIO_ID FROM WORD_AUDIO WHERE AUDIO_ID = AUDIO.ID LIMIT 1)",
                   SQLParams {jsonTextList(audioIds)});
}

// Deletes the pictures of the given words unless some other word, outside the given set, still
// uses them. Words without an id or a picture are left out of both lists.
void DataRepository::deleteOrphanPictures(const std::vector<Word>& words)
{
    std::vector<int64_t> wordIds;
    std::vector<int64_t> pictureIds;
    for (const auto& word : words) {
        if (word.pictureId && word.id) {
            wordIds.push_back(*word.id);
            pictureIds.push_back(*word.pictureId);
        }
    }
    if (pictureIds.empty())
        return;
    executeOrThrow(SQLiteBase::shared(), "DELETE FROM PICTURE WHERE ID IN (" + joinIds(pictureIds, 0)
                                             + ") AND NOT EXISTS (SELECT ID FROM WORD WHERE ID NOT IN (" + joinIds(wordIds, 0)
                                             + ") AND PICTURE_ID = PICTURE.ID LIMIT 1)");
}

namespace {

// Words are unlinked in pieces of this many so that the rows loaded for a large category stay few.
// A word's links, its orphan test and its deletion concern that word alone, and audio or pictures
// shared between pieces go with the last word that uses them, so the outcome is the same as at once.
constexpr size_t kUnlinkPiece = 500;

// Removes the piece's links to the given categories, or all their links when none are given. It
// then deletes every word in the piece left with no link at all, along with that word's log rows,
// its audio links, and any audio or picture nothing else uses.
void unlinkPiece(const std::vector<int64_t>& wordIds, const std::optional<std::vector<std::string>>& categoryIds)
{
    auto& db = SQLiteBase::shared();
    const std::string L = joinIds(wordIds, 0);
    if (categoryIds && !categoryIds->empty())
        executeOrThrow(db, "DELETE FROM WORD_CATEGORY WHERE WORD_ID IN (" + L + ") AND CATEGORY_ID IN (SELECT value FROM json_each(?))",
                       SQLParams {jsonTextList(*categoryIds)});
    else
        executeOrThrow(db, "DELETE FROM WORD_CATEGORY WHERE WORD_ID IN (" + L + ")");
    // The LEFT JOIN counts a word without any link as 0, so CNT = 0 marks exactly the words the
    // deletion above left unlinked.
    auto orphans = selectRows<Word>("SELECT T.* FROM WORD T INNER JOIN (SELECT W.ID, COUNT(WC.ID) AS CNT FROM WORD W"
                                    " LEFT JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID WHERE W.ID IN ( " + L + " ) GROUP BY W.ID) STAT"
                                    " ON T.ID = STAT.ID WHERE CNT = 0");
    if (orphans.empty())
        return;
    const std::string O = joinWordIds(orphans);
    const std::string F = "WORD_ID IN (" + O + " )";
    std::vector<std::string> audioIds;
    std::set<std::string> seen;
    // The seen set keeps each audio id once even when several orphan words share it.
    for (const auto& link : selectPage<WordAudio>(F)) {
        if (seen.insert(link.audioId).second)
            audioIds.push_back(link.audioId);
    }
    executeOrThrow(db, "DELETE FROM " + Log::tableName() + " WHERE " + F);
    // Audio links go before deleteOrphanAudios runs, so its NOT EXISTS test no longer sees the
    // orphan words' own links.
    executeOrThrow(db, "DELETE FROM " + WordAudio::tableName() + " WHERE " + F);
    DataRepository::deleteOrphanAudios(audioIds);
    DataRepository::deleteOrphanPictures(orphans);
    // The words themselves are deleted last, after everything that refers to them.
    executeOrThrow(db, "DELETE FROM WORD WHERE ID IN (" + O + ")");
}

} // namespace

// Must run inside the caller's transaction, so that a failing piece rolls back the earlier ones
// too.
void DataRepository::unlinkWords(const std::vector<int64_t>& wordIds, const std::optional<std::vector<std::string>>& categoryIds)
{
    for (const auto& piece : splitIntoChunks(wordIds, kUnlinkPiece))
        unlinkPiece(piece, categoryIds);
}

// Returns each word id linked to the category once; rows without an ID are skipped.
std::vector<int64_t> DataRepository::categoryWordIds(const std::string& categoryId)
{
    std::vector<int64_t> ids;
    for (const auto& row : SQLiteBase::shared().query("SELECT DISTINCT W.ID AS ID FROM WORD W INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID"
                                                      " WHERE WC.CATEGORY_ID = ?",
                                                      SQLParams {categoryId})) {
        if (auto id = rowInt(row, "ID"))
            ids.push_back(*id);
    }
    return ids;
}

rx::Completable DataRepository::removeWordsFromCategories(std::vector<int64_t> wordIds,
                                                          std::optional<std::vector<std::string>> categoryIds) const
{
    // A null categoryIds removes every link of the given words, so all of them are deleted along
    // with what only they use.
    return rx::Completable::fromAction([wordIds, categoryIds] {
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            unlinkWords(wordIds, categoryIds);
            return TransactionBody::Commit;
        }));
    });
}

rx::Completable DataRepository::clearCategory(std::string categoryId) const
{
    return rx::Completable::fromAction([categoryId] {
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            // The category's word ids are collected inside the same transaction as the unlinking,
            // so both see the same links.
            unlinkWords(categoryWordIds(categoryId), std::vector<std::string> {categoryId});
            return TransactionBody::Commit;
        }));
    });
}

rx::Completable DataRepository::copyWordsToCategory(std::vector<int64_t> wordIds, std::string categoryId) const
{
    return rx::Completable::fromAction([wordIds, categoryId] {
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            // Ids are taken in chunks of 100, and only ids found in the word table get a link, so
            // unknown ids are skipped silently.
            for (const auto& chunk : splitIntoChunks(wordIds, 100)) {
                std::vector<std::pair<int64_t, std::string>> pairs;
                for (const auto& word : selectRows<Word>("SELECT * FROM word WHERE ID IN (" + joinIds(chunk, 0) + ")"))
                    pairs.emplace_back(*word.id, categoryId);
                linkWordsToCategories(pairs);
            }
            return TransactionBody::Commit;
        }));
    });
}
