#include "persistence/repository/DataRepository.h"

#include "learning/Language.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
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

std::vector<std::string> splitIds(const std::string& text)
{
    std::vector<std::string> out;
    if (text.empty())
        return out;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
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
    // The SQL side lower-cases with the same locale as the keys, so both fold alike (Turkish I/ı).
    const std::string wordExpression = rules.germanCaseSensitive ? "WORD" : "LOWER(WORD, ?)";
    const std::string translationExpression = rules.nativeCaseSensitive ? column : "LOWER(" + column + ", ?)";
    std::vector<std::string> sourceConditions;
    std::vector<std::string> spellingConditions;
    SQLParams sourceParams;
    SQLParams spellingParams;
    for (const auto& word : chunk) {
        if (hasSource(word)) {
            sourceConditions.push_back("(EXT_SOURCE = ? AND EXT_SOURCE_ID = ?)");
            sourceParams.emplace_back(*word.extSource);
            sourceParams.emplace_back(*word.extSourceId);
        } else {
            spellingConditions.push_back("(" + wordExpression + " = ? AND " + translationExpression + " = ?)");
            if (!rules.germanCaseSensitive)
                spellingParams.emplace_back(rules.germanLocale);
            spellingParams.emplace_back(spelling(word, rules));
            if (!rules.nativeCaseSensitive)
                spellingParams.emplace_back(rules.nativeLocale);
            spellingParams.emplace_back(translationKey(word, language, rules));
        }
    }
    if (sourceConditions.empty() && spellingConditions.empty())
        return {};
    std::string sql = "SELECT W.*, GROUP_CONCAT(WC.CATEGORY_ID, ',') AS CATEGORIES_IDS FROM WORD W"
                      " INNER JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID INNER JOIN CATEGORY C ON C.ID = WC.CATEGORY_ID WHERE 0";
    auto joinOr = [](const std::vector<std::string>& terms) {
        std::string out;
        for (size_t i = 0; i < terms.size(); ++i)
            out += (i ? " OR " : "") + terms[i];
        return out;
    };
    SQLParams params;
    if (!sourceConditions.empty()) {
        sql += " OR (" + joinOr(sourceConditions) + ")";
        params.insert(params.end(), sourceParams.begin(), sourceParams.end());
    }
    if (!spellingConditions.empty()) {
        sql += " OR ((" + joinOr(spellingConditions) + "))";
        params.insert(params.end(), spellingParams.begin(), spellingParams.end());
    }
    sql += " GROUP BY W.ID";
    std::vector<WordWithCategoriesIds> matches;
    for (auto& row : SQLiteBase::shared().query(sql, params)) {
        std::string ids;
        if (const auto* text = rowText(row, "CATEGORIES_IDS"))
            ids = *text;
        lowercaseRowKeys(row);
        try {
            matches.push_back({Word(row), splitIds(ids)});
        } catch (const RowFormatError&) {
        }
    }
    return matches;
}

rx::Single<DataRepository::PreparedImport> DataRepository::prepareImport(std::vector<WordToImport> words, Progress progress) const
{
    return rx::Single<PreparedImport>::fromCallable([this, words = std::move(words), progress] {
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
        PreparedImport result;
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
        std::unordered_set<std::string> newKeys;
        for (const auto* item : kept) {
            auto key = keyOf(item->word, language, rules);
            if (existingKeys.count(key) || newKeys.count(key))
                continue;
            newKeys.insert(key);
            result.first.push_back(WordToImport {item->word.makeCopy(true), item->picture, item->audio});
        }
        report(1);
        return result;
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
            runTransaction(SQLiteBase::shared(), [&] {
                report(0);
                std::vector<int64_t> ids;
                std::set<int64_t> seen;
                const size_t n = list.size();
                for (size_t i = 0; i < n; ++i) {
                    if (list[i].insert() != 0 && list[i].id && seen.insert(*list[i].id).second)
                        ids.push_back(*list[i].id);
                    report(0.3 * static_cast<double>(i + 1) / static_cast<double>(n));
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
            });
        } catch (...) {
            // After a rollback the ids set on the objects refer to nothing.
            for (auto& word : list)
                word.id.reset();
            throw;
        }
    });
}
