#include "persistence/repository/DataRepository.h"

#include "learning/rules/Language.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"

#include <set>
#include <unordered_set>

namespace {

struct KeyRules {
    bool germanCaseSensitive { true };
    std::string germanLocale;
    bool nativeCaseSensitive { false };
    std::string nativeLocale;
};

KeyRules keyRules(NativeLanguage language)
{
    KeyRules rules;
    if (const auto* german = Language::findForCode("deu")) {
        rules.germanCaseSensitive = german->isCaseSensitive();
        rules.germanLocale = german->locale();
    }
    if (const auto* native = Language::findForCode(code(language))) {
        rules.nativeCaseSensitive = native->isCaseSensitive();
        rules.nativeLocale = native->locale();
    }
    return rules;
}

bool hasSource(const Word& word)
{
    return word.extSource && word.extSourceId && !word.extSource->empty() && !word.extSourceId->empty();
}

std::string spelling(const Word& word, const KeyRules& rules)
{
    return rules.germanCaseSensitive ? word.word() : platform::text::lowercase(word.word(), rules.germanLocale);
}

std::string translationKey(const Word& word, NativeLanguage language, const KeyRules& rules)
{
    auto text = word.translation(language);
    return rules.nativeCaseSensitive ? text : platform::text::lowercase(text, rules.nativeLocale);
}

std::string keyOf(const Word& word, NativeLanguage language, const KeyRules& rules)
{
    if (hasSource(word))
        return "ext#" + *word.extSource + "#" + *word.extSourceId;
    return spelling(word, rules) + "#" + translationKey(word, language, rules);
}

constexpr size_t kInsertBatch = 50;

// Inserts words[first, last) as new rows in one statement and sets their ids. The rows of one
// statement get consecutive ids after the largest one; when the ids cannot be confirmed that way,
// the words are inserted one statement each instead.
void insertWords(std::vector<Word>& words, size_t first, size_t last)
{
    auto& db = SQLiteBase::shared();
    auto columns = words[first].values();
    columns.erase("id");
    std::string names;
    std::string row = "(";
    for (const auto& [name, value] : columns) {
        names += (names.empty() ? "" : ", ") + name;
        row += row.size() > 1 ? ", ?" : "?";
    }
    row += ")";
    std::string sql = "INSERT INTO word (" + names + ") VALUES ";
    SQLParams params;
    for (size_t i = first; i < last; ++i) {
        sql += (i > first ? "," : "") + row;
        auto values = words[i].values();
        for (const auto& [name, value] : columns)
            params.push_back(values[name]);
    }
    const auto before = DataRepository::queryCount("SELECT COALESCE(MAX(id), 0) FROM word");
    auto outcome = db.executeWithChanges(sql, params);
    const auto count = static_cast<int64_t>(last - first);
    if (outcome.ok && outcome.changes == count && outcome.result == before + count) {
        for (size_t i = first; i < last; ++i)
            words[i].id = before + 1 + static_cast<int64_t>(i - first);
        return;
    }
    if (outcome.ok)
        throw rx::Error("database error"); // rows went in under ids that cannot be told apart
    for (size_t i = first; i < last; ++i)
        words[i].insert(); // a failure is logged; that word gets no id and no link
}

} // namespace

std::string DataRepository::importKey(const Word& word, NativeLanguage language)
{
    return keyOf(word, language, keyRules(language));
}

std::vector<WordWithCategoriesIds> DataRepository::findImportMatches(const std::vector<Word>& chunk, NativeLanguage language) const
{
    auto rules = keyRules(language);
    const std::string column = translationColumn(language);
    std::vector<std::pair<std::string, std::string>> sources;
    std::vector<std::pair<std::string, std::string>> spellings;
    for (const auto& word : chunk) {
        if (hasSource(word))
            sources.emplace_back(*word.extSource, *word.extSourceId);
        else
            spellings.emplace_back(spelling(word, rules), translationKey(word, language, rules));
    }
    if (sources.empty() && spellings.empty())
        return {};
    // The file's values are bound as JSON lists and joined with json_each: one index look-up per
    // value, whatever the chunk size. The SQL side lower-cases with the same locale as the match
    // keys, so both fold alike (Turkish I and ı).
    std::vector<std::string> terms;
    SQLParams params;
    if (!sources.empty()) {
        terms.push_back("W.ID IN (SELECT S.ID FROM json_each(?) J INNER JOIN WORD S ON S.EXT_SOURCE = json_extract(J.value, '$[0]')"
                        " AND S.EXT_SOURCE_ID = json_extract(J.value, '$[1]'))");
        params.emplace_back(jsonTextPairs(sources));
    }
    if (!spellings.empty()) {
        std::string wordExpression = rules.germanCaseSensitive ? "S.WORD" : "LOWER(S.WORD, ?)";
        std::string translationExpression = rules.nativeCaseSensitive ? "S." + column : "LOWER(S." + column + ", ?)";
        terms.push_back("W.ID IN (SELECT S.ID FROM json_each(?) J INNER JOIN WORD S ON " + wordExpression
                        + " = json_extract(J.value, '$[0]') WHERE " + translationExpression + " = json_extract(J.value, '$[1]'))");
        params.emplace_back(jsonTextPairs(spellings));
        if (!rules.germanCaseSensitive)
            params.emplace_back(rules.germanLocale);
        if (!rules.nativeCaseSensitive)
            params.emplace_back(rules.nativeLocale);
    }
    std::string sql = "SELECT W.*, GROUP_CONCAT(WC.CATEGORY_ID, ',') AS CATEGORIES_IDS FROM WORD W"
                      " INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID INNER JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE (";
    for (size_t k = 0; k < terms.size(); ++k)
        sql += (k ? " OR " : "") + terms[k];
    sql += ") GROUP BY W.ID";
    std::vector<WordWithCategoriesIds> matches;
    for (auto& row : SQLiteBase::shared().query(sql, params)) {
        std::string ids;
        if (const auto* text = rowText(row, "CATEGORIES_IDS"))
            ids = *text;
        lowercaseRowKeys(row);
        try {
            matches.push_back({Word(row), WordWithCategoriesIds::splitIds(ids)});
        } catch (const RowFormatError& error) {
            platform::log(std::string("Unreadable word row: ") + error.what());
        }
    }
    return matches;
}

rx::Single<std::shared_ptr<DataRepository::PreparedImport>> DataRepository::prepareImport(std::vector<WordToImport> words,
                                                                                          Progress progress) const
{
    auto file = std::make_shared<const std::vector<WordToImport>>(std::move(words));
    return rx::Single<std::shared_ptr<PreparedImport>>::fromCallable([this, file, progress] {
        const auto& words = *file;
        auto report = [&](double value) {
            if (progress)
                progress(value);
        };
        auto language = nativeLanguage();
        std::vector<const WordToImport*> kept;
        for (const auto& item : words) {
            if (!item.word.translation(language).empty())
                kept.push_back(&item);
        }
        auto rules = keyRules(language);
        report(0);
        auto prepared = std::make_shared<PreparedImport>();
        auto& result = *prepared;
        std::unordered_set<std::string> existingKeys;
        const size_t n = kept.size();
        size_t chunkNumber = 0;
        for (size_t start = 0; start < n; start += 100) {
            std::vector<Word> chunk;
            for (size_t i = start; i < std::min(n, start + 100); ++i)
                chunk.push_back(kept[i]->word);
            ++chunkNumber;
            for (auto& match : findImportMatches(chunk, language)) {
                existingKeys.insert(keyOf(match.word, language, rules));
                result.second.push_back(std::move(match));
            }
            report(static_cast<double>(chunkNumber) / static_cast<double>(n / 100 + 1));
        }
        // The new words are counted before they are copied, so that the copies take no more room
        // than they need (a file of new words is about as large as the whole file).
        std::unordered_set<std::string> newKeys;
        std::vector<const WordToImport*> fresh;
        for (const auto* item : kept) {
            auto key = keyOf(item->word, language, rules);
            if (existingKeys.count(key) || !newKeys.insert(std::move(key)).second)
                continue;
            fresh.push_back(item);
        }
        result.first.reserve(fresh.size());
        for (const auto* item : fresh)
            result.first.push_back(WordToImport {item->word.makeCopy(true), item->picture, item->audio});
        report(1);
        return prepared;
    });
}

rx::Completable DataRepository::importWords(std::shared_ptr<std::vector<Word>> words, std::vector<WordWithCategoriesIds> existing,
                                            std::string categoryId, Progress progress) const
{
    return rx::Completable::fromAction([words, existing = std::move(existing), categoryId, progress] {
        auto report = [&](double value) {
            if (progress)
                progress(value);
        };
        std::vector<Word> empty;
        auto& list = words ? *words : empty;
        try {
            throwIfFailed(SQLiteBase::shared().transaction([&] {
                report(0);
                std::vector<int64_t> ids;
                std::set<int64_t> seen;
                const size_t n = list.size();
                for (size_t first = 0; first < n; first += kInsertBatch) {
                    size_t last = std::min(n, first + kInsertBatch);
                    insertWords(list, first, last);
                    for (size_t i = first; i < last; ++i) {
                        if (list[i].id && seen.insert(*list[i].id).second)
                            ids.push_back(*list[i].id);
                        report(0.3 * static_cast<double>(i + 1) / static_cast<double>(n));
                    }
                }
                for (const auto& match : existing) {
                    if (std::find(match.categoriesIds.begin(), match.categoriesIds.end(), categoryId) != match.categoriesIds.end())
                        continue;
                    if (match.word.id && seen.insert(*match.word.id).second)
                        ids.push_back(*match.word.id);
                }
                const size_t m = ids.size();
                size_t k = 0;
                for (const auto& chunk : splitIntoChunks(ids, 100)) {
                    std::vector<std::pair<int64_t, std::string>> pairs;
                    for (auto id : chunk)
                        pairs.emplace_back(id, categoryId);
                    linkWordsToCategories(pairs);
                    ++k;
                    report(0.3 + 0.7 * static_cast<double>(k) / static_cast<double>(m / 100 + 1));
                }
                report(1);
                return TransactionBody::Commit;
            }));
        } catch (...) {
            // After a rollback the ids set on the objects refer to nothing.
            for (auto& word : list)
                word.id.reset();
            throw;
        }
    });
}
