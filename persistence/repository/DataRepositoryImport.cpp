#include "persistence/repository/DataRepository.h"

#include "learning/rules/Language.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
#include "core/StringHelper.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <unordered_map>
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

std::string spellingKey(const Word& word, NativeLanguage language, const KeyRules& rules)
{
    return spelling(word, rules) + "#" + translationKey(word, language, rules);
}

std::string keyOf(const Word& word, NativeLanguage language, const KeyRules& rules)
{
    if (hasSource(word))
        return "ext#" + *word.extSource + "#" + *word.extSourceId;
    return spellingKey(word, language, rules);
}

// SQLite binds at most 32,766 values to one statement.
constexpr size_t kMaxBoundValues = 32000;

// Inserts the words as new rows, in as few statements as the bound values allow, and sets
// their ids. Each statement is a statement transaction of its own, and each flushes the search
// trigrams its rows made: few large statements keep the trigram index from being written in many
// small pieces. The rows of one statement get consecutive ids after the largest one; when the ids
// cannot be confirmed that way, the words are inserted one statement each instead.
void insertWords(std::vector<Word>& words)
{
    auto& db = SQLiteBase::shared();
    const auto& columns = Word::insertColumns();
    const size_t rowsPerStatement = std::max<size_t>(1, kMaxBoundValues / columns.size());
    std::string names;
    std::string row = "(";
    for (const auto& name : columns) {
        names += (names.empty() ? "" : ", ") + name;
        row += row.size() > 1 ? ", ?" : "?";
    }
    row += ")";
    for (size_t start = 0; start < words.size(); start += rowsPerStatement) {
        const size_t end = std::min(words.size(), start + rowsPerStatement);
        std::string sql = "INSERT INTO word (" + names + ") VALUES ";
        sql.reserve(sql.size() + (end - start) * (row.size() + 1));
        SQLParams params;
        params.reserve((end - start) * columns.size());
        for (size_t i = start; i < end; ++i) {
            if (i > start)
                sql += ',';
            sql += row;
            words[i].appendInsertValues(params);
        }
        const auto before = DataRepository::queryCount("SELECT COALESCE(MAX(id), 0) FROM word");
        auto outcome = db.executeWithChanges(sql, params);
        const auto count = static_cast<int64_t>(end - start);
        if (outcome.ok && outcome.changes == count && outcome.result == before + count) {
            for (size_t i = start; i < end; ++i)
                words[i].id = before + 1 + static_cast<int64_t>(i - start);
            continue;
        }
        if (outcome.ok)
            throw rx::Error("database error"); // rows went in under ids that cannot be told apart
        for (size_t i = start; i < end; ++i)
            words[i].insert(); // a failure is logged; that word gets no id and no link
    }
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

rx::Single<std::shared_ptr<const DataRepository::PreparedImport>> DataRepository::prepareImport(std::shared_ptr<const ImportWordList> file,
                                                                                                Progress progress) const
{
    return rx::Single<std::shared_ptr<const PreparedImport>>::fromCallable([this, file, progress] {
        static const ImportWordList none;
        const auto& words = file ? *file : none;
        auto report = [&](double value) {
            if (progress)
                progress(value);
        };
        const auto language = nativeLanguage();
        const auto rules = keyRules(language);
        report(0);
        // Only words with a translation take part; they are counted first for the progress.
        size_t n = 0;
        for (size_t i = 0; i < words.size(); ++i)
            n += words.wordAt(i).translation(language).empty() ? 0 : 1;
        auto prepared = std::make_shared<PreparedImport>();
        // The candidates for new words by the hash of their key: the keys themselves would take
        // more room than the packed file. Equal hashes are told apart by the keys below.
        std::vector<std::pair<size_t, uint32_t>> candidates;
        const std::hash<std::string> hash;
        std::vector<Word> chunk;
        std::vector<uint32_t> chunkIndexes;
        size_t chunkNumber = 0;
        // Each stored word is kept once, by its id.
        std::unordered_map<int64_t, uint32_t> entryOfWord;
        auto flush = [&] {
            if (chunk.empty())
                return;
            platform::throwIfShuttingDown();
            // A file word whose key is a match's key is stored already: the same words are found
            // by every chunk that holds one of that key.
            // A stored word with a source is found by its source pair and by its spelling: a file
            // word without a source that it matches must see its spelling key here.
            std::unordered_map<std::string, std::vector<uint32_t>> entriesByKey;
            for (auto& match : findImportMatches(chunk, language)) {
                auto [at, added] = entryOfWord.emplace(*match.word.id, uint32_t(prepared->stored.size()));
                if (added)
                    prepared->stored.add(*match.word.id, match.word.word(), match.word.translation(language), match.categoriesIds);
                entriesByKey[keyOf(match.word, language, rules)].push_back(at->second);
                if (hasSource(match.word))
                    entriesByKey[spellingKey(match.word, language, rules)].push_back(at->second);
            }
            for (size_t k = 0; k < chunk.size(); ++k) {
                auto key = keyOf(chunk[k], language, rules);
                auto found = entriesByKey.find(key);
                if (found == entriesByKey.end()) {
                    candidates.emplace_back(hash(key), chunkIndexes[k]);
                    continue;
                }
                // The stored words of this file word, the oldest first.
                auto& entries = found->second;
                std::sort(entries.begin(), entries.end(), [&](uint32_t a, uint32_t b) {
                    return prepared->stored.wordId(a) < prepared->stored.wordId(b);
                });
                entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
                prepared->matchIndexes.insert(prepared->matchIndexes.end(), entries.begin(), entries.end());
                prepared->matchStarts.push_back(uint32_t(prepared->matchIndexes.size()));
            }
            chunk.clear();
            chunkIndexes.clear();
            report(static_cast<double>(++chunkNumber) / static_cast<double>(n / 100 + 1));
        };
        for (size_t i = 0; i < words.size(); ++i) {
            auto word = words.wordAt(i);
            if (word.translation(language).empty())
                continue;
            chunk.push_back(std::move(word));
            chunkIndexes.push_back(uint32_t(i));
            if (chunk.size() == 100)
                flush();
        }
        flush();
        // The first word of each key is new, the later ones are dropped.
        std::sort(candidates.begin(), candidates.end());
        auto& fresh = prepared->fresh;
        fresh.reserve(candidates.size());
        for (size_t first = 0; first < candidates.size();) {
            size_t last = first + 1;
            while (last < candidates.size() && candidates[last].first == candidates[first].first)
                ++last;
            if (last == first + 1) {
                fresh.push_back(candidates[first].second);
            } else {
                std::unordered_set<std::string> taken;
                for (size_t k = first; k < last; ++k)
                    if (taken.insert(keyOf(words.wordAt(candidates[k].second), language, rules)).second)
                        fresh.push_back(candidates[k].second);
            }
            first = last;
        }
        std::vector<std::pair<size_t, uint32_t>>().swap(candidates);
        std::sort(fresh.begin(), fresh.end());
        report(1);
        return std::shared_ptr<const PreparedImport>(std::move(prepared));
    });
}

std::vector<uint32_t> DataRepository::PreparedImport::chosenStored(const std::optional<std::string>& categoryId) const
{
    std::vector<uint32_t> chosen;
    std::vector<bool> taken(stored.size(), false);
    for (size_t k = 0; k + 1 < matchStarts.size(); ++k) {
        const auto* first = matchIndexes.data() + matchStarts[k];
        const auto* last = matchIndexes.data() + matchStarts[k + 1];
        if (first == last)
            continue;
        const auto* inTarget = categoryId ? std::find_if(first, last, [&](uint32_t entry) { return stored.isInCategory(entry, *categoryId); }) : last;
        const uint32_t entry = inTarget != last ? *inTarget : *first;
        if (!taken[entry]) {
            taken[entry] = true;
            chosen.push_back(entry);
        }
    }
    return chosen;
}

rx::Single<std::shared_ptr<const std::vector<int64_t>>> DataRepository::importWords(std::shared_ptr<const ImportWordList> file,
    std::shared_ptr<const PreparedImport> prepared, std::string categoryId, Progress progress) const
{
    return importIntoCategory(std::move(file), std::move(prepared), ImportTarget { .categoryId = std::move(categoryId) }, std::move(progress))
        .map([](const std::shared_ptr<const ImportOutcome>& outcome) { return std::shared_ptr<const std::vector<int64_t>>(outcome, &outcome->ids); });
}

rx::Single<std::shared_ptr<const DataRepository::ImportOutcome>> DataRepository::importIntoCategory(std::shared_ptr<const ImportWordList> file,
    std::shared_ptr<const PreparedImport> prepared, ImportTarget target, Progress progress, ImportMediaStep media) const
{
    target.newName = StringHelper::trimmed(target.newName);
    return rx::Single<std::shared_ptr<const ImportOutcome>>::fromCallable([this, file, prepared, target, progress, media] {
        auto report = [&](double value) {
            if (progress)
                progress(value);
        };
        static const ImportWordList noWords;
        static const PreparedImport nothing;
        const auto& words = file ? *file : noWords;
        const auto& plan = prepared ? *prepared : nothing;
        auto outcome = std::make_shared<ImportOutcome>();
        auto& ids = outcome->ids;
        ids.assign(plan.fresh.size(), 0);
        // The stored matches to link: one per file word, each once, in the order they were found,
        // and none that the category holds already (a new category holds none).
        std::vector<int64_t> storedIds;
        for (uint32_t entry : plan.chosenStored(target.categoryId))
            if (!target.categoryId || !plan.stored.isInCategory(entry, *target.categoryId))
                storedIds.push_back(plan.stored.wordId(entry));

        const size_t total = plan.fresh.size() + storedIds.size();
        size_t done = 0;
        std::string categoryId;
        auto link = [&](const std::vector<int64_t>& linked) {
            for (const auto& chunk : splitIntoChunks(linked, kImportBatch)) {
                std::vector<std::pair<int64_t, std::string>> pairs;
                for (auto id : chunk)
                    pairs.emplace_back(id, categoryId);
                linkWordsToCategories(pairs);
            }
        };
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            report(0);
            categoryId = target.categoryId ? *target.categoryId : insertCustomCategory(target.newName, target.newIcon).id.value_or("");
            // One batch of words at a time is unpacked, inserted and linked: the objects of the
            // whole file never exist at once.
            std::vector<Word> batch;
            std::vector<int64_t> inserted;
            for (size_t first = 0; first < plan.fresh.size(); first += kImportBatch) {
                platform::throwIfShuttingDown();
                const size_t last = std::min(plan.fresh.size(), first + kImportBatch);
                batch.clear();
                for (size_t i = first; i < last; ++i)
                    batch.push_back(words.wordAt(plan.fresh[i]).makeCopy(true));
                insertWords(batch);
                inserted.clear();
                for (size_t i = first; i < last; ++i) {
                    if (const auto& id = batch[i - first].id) {
                        ids[i] = *id;
                        inserted.push_back(*id);
                    }
                }
                link(inserted);
                done += last - first;
                report(static_cast<double>(done) / static_cast<double>(total));
            }
            for (size_t first = 0; first < storedIds.size(); first += kImportBatch) {
                platform::throwIfShuttingDown();
                const size_t last = std::min(storedIds.size(), first + kImportBatch);
                link(std::vector<int64_t>(storedIds.begin() + std::ptrdiff_t(first), storedIds.begin() + std::ptrdiff_t(last)));
                done += last - first;
                report(static_cast<double>(done) / static_cast<double>(total));
            }
            report(1);
            if (media) {
                platform::throwIfShuttingDown();
                media(ids);
            }
            platform::throwIfShuttingDown();
            return TransactionBody::Commit;
        }));
        outcome->categoryId = categoryId;
        return std::shared_ptr<const ImportOutcome>(std::move(outcome));
    });
}
