/*
 * Turns a seed folder of JSON text into a new SQLite database file. buildSeedDatabase opens a
 * temporary file and creates the schema. In one transaction it runs insertCategories, which
 * collects category ids in file order, then insertWords, which reads one .jsonl file per collected
 * id and links each word to its category, then writes the fresh settings rows. The parsing helpers
 * report malformed input by throwing BuildError with a location prefix; the transaction body
 * catches it, rolls back and passes the message out through a captured variable. The temporary
 * file is renamed onto the output path only if the build commits, has the expected schema version
 * and closes cleanly.
 */
#include "tools/seedbuilder/SeedBuilder.h"

#include "core/PreferenceKeys.h"
#include "persistence/Category.h"
#include "persistence/Example.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/Settings.h"
#include "persistence/Word.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Thrown by every helper here for bad input or a failed write. The message already names the file
// and the index or line where the problem was found, and buildSeedDatabase returns it as the error
// text.
struct BuildError {
    std::string message;
};

const std::map<std::string, int64_t>& partOfSpeechFlags()
{
    // Each part of speech has its own bit, so a word with several parts of speech stores their OR
    // in one integer.
    static const std::map<std::string, int64_t> flags {
        { "noun", 1 }, { "verb", 2 }, { "adjective", 4 }, { "adverb", 8 }, { "pronoun", 16 }, { "preposition", 32 },
        { "conjunction", 64 }, { "numeral", 128 }, { "article", 256 }, { "particle", 512 }, { "interjection", 1024 },
        { "phrase", 2048 },
    };
    return flags;
}

// These codes serve both as the translation keys of a word object and as the per-language keys
// inside each example; the two accessor functions below map each code to its Word fields.
const char* const kLanguages[] = { "rus", "eng", "tur", "spa", "por", "ita", "fra", "ukr" };

// The settings rows a fresh installation starts with: the values every setting reads when unset.
const std::vector<std::pair<std::string, std::string>>& freshSettings()
{
    // Written with insertOrReplace as the last step of the build transaction.
    static const std::vector<std::pair<std::string, std::string>> rows {
        { std::string(PreferenceKeys::capabilityRegions), "" },
        { std::string(PreferenceKeys::capabilityPronunciationVariants), "" },
        { std::string(PreferenceKeys::newWordsCardMode), "recognition" },
        { std::string(PreferenceKeys::wordLearningCardMode), "reproduction" },
        { std::string(PreferenceKeys::wordReviewCardMode), "reproduction" },
    };
    return rows;
}

// A missing key and JSON null both give nullopt, while any other non-string value is an error; an
// empty string is returned as it is.
std::optional<std::string> optionalString(const json& object, const char* key, const std::string& where)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw BuildError { where + ": \"" + key + "\" must be text" };
    return it->get<std::string>();
}

std::string requiredString(const json& object, const char* key, const std::string& where)
{
    auto value = optionalString(object, key, where);
    // Empty text counts as missing, so "word": "" fails just like a missing key.
    if (!value || value->empty())
        throw BuildError { where + ": \"" + key + "\" is required" };
    return *value;
}

std::string readText(const fs::path& path)
{
    // Binary mode keeps every byte, so \r line endings reach the line loop in insertWords, where
    // both the blank-line test and the JSON parser treat them as whitespace.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw BuildError { "cannot read " + path.string() };
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::optional<int64_t> partsOfSpeech(const json& word, const std::string& where)
{
    // "pos" may be one name or a list. For example, ["noun", "verb"] gives 1 | 2 = 3. An empty
    // list yields 0 rather than nullopt, and an unknown name stops the build.
    auto it = word.find("pos");
    if (it == word.end() || it->is_null())
        return std::nullopt;
    std::vector<std::string> names;
    if (it->is_string()) {
        names.push_back(it->get<std::string>());
    } else if (it->is_array()) {
        for (const auto& name : *it) {
            if (!name.is_string())
                throw BuildError { where + ": \"pos\" must be text or a list of texts" };
            names.push_back(name.get<std::string>());
        }
    } else {
        throw BuildError { where + ": \"pos\" must be text or a list of texts" };
    }
    int64_t flags = 0;
    for (const auto& name : names) {
        auto flag = partOfSpeechFlags().find(name);
        if (flag == partOfSpeechFlags().end())
            throw BuildError { where + ": unknown part of speech \"" + name + "\"" };
        flags |= flag->second;
    }
    return flags;
}

// Any code that matches none of these falls through to the ukr field; callers pass only entries of
// kLanguages, whose last entry is ukr.
std::optional<std::string>* translationField(Word& word, const std::string& language)
{
    if (language == "rus") return &word.rus;
    if (language == "eng") return &word.eng;
    if (language == "tur") return &word.tur;
    if (language == "spa") return &word.spa;
    if (language == "por") return &word.por;
    if (language == "ita") return &word.ita;
    if (language == "fra") return &word.fra;
    return &word.ukr;
}

std::optional<std::string>* examplesField(Word& word, const std::string& language)
{
    if (language == "rus") return &word.examplesRus;
    if (language == "eng") return &word.examplesEng;
    if (language == "tur") return &word.examplesTur;
    if (language == "spa") return &word.examplesSpa;
    if (language == "por") return &word.examplesPor;
    if (language == "ita") return &word.examplesIta;
    if (language == "fra") return &word.examplesFra;
    return &word.examplesUkr;
}

Word wordFromJson(const json& object, const std::string& where)
{
    if (!object.is_object())
        throw BuildError { where + ": a word must be an object" };
    Word word;
    word.setWord(requiredString(object, "word", where));
    word.partsOfSpeech = partsOfSpeech(object, where);
    word.transcription = optionalString(object, "transcription", where);
    for (const char* language : kLanguages)
        *translationField(word, language) = optionalString(object, language, where);
    // Examples are shared objects with an "o" original and optional per-language translations. For
    // each language, the loop keeps only the examples that carry that language's key and encodes
    // them into the matching field. For example, [{"o":"a","rus":"b"},{"o":"c"}] fills the rus
    // examples with one pair and leaves eng unset. Every example is checked for "o" once per
    // language pass.
    auto examples = object.find("examples");
    if (examples != object.end() && !examples->is_null()) {
        if (!examples->is_array())
            throw BuildError { where + ": \"examples\" must be a list" };
        for (const char* language : kLanguages) {
            std::vector<Example> list;
            for (const auto& example : *examples) {
                if (!example.is_object())
                    throw BuildError { where + ": an example must be an object" };
                auto original = requiredString(example, "o", where);
                if (auto translation = optionalString(example, language, where))
                    list.emplace_back(original, *translation);
            }
            if (!list.empty())
                *examplesField(word, language) = Example::encode(list);
        }
    }
    return word;
}

void insertCategories(SQLiteBase& db, const fs::path& seedFolder, std::vector<std::string>& order)
{
    const fs::path path = seedFolder / "categories.json";
    // A missing categories.json leaves order empty, so insertWords then rejects any .jsonl file it
    // finds.
    if (!fs::exists(path))
        return;
    json categories = json::parse(readText(path), nullptr, false);
    if (categories.is_discarded() || !categories.is_array())
        throw BuildError { path.string() + ": not a JSON array" };
    // index counts every element, so a location such as "categories.json [3]" points at the fourth
    // element.
    size_t index = 0;
    for (const auto& object : categories) {
        const std::string where = path.string() + " [" + std::to_string(index++) + "]";
        if (!object.is_object())
            throw BuildError { where + ": a category must be an object" };
        Category category;
        category.setDb(db);
        category.id = requiredString(object, "id", where);
        category.isCustom = 0;
        auto selected = object.find("is_selected");
        if (selected != object.end()) {
            // Only the integers 0 and 1 are accepted; when the key is absent, isSelected keeps
            // whatever value Category starts with.
            if (!selected->is_number_integer() || (selected->get<int64_t>() != 0 && selected->get<int64_t>() != 1))
                throw BuildError { where + ": \"is_selected\" must be 0 or 1" };
            category.isSelected = selected->get<int64_t>();
        }
        category.nameRus = optionalString(object, "name_rus", where);
        category.nameEng = optionalString(object, "name_eng", where);
        category.nameTur = optionalString(object, "name_tur", where);
        category.nameSpa = optionalString(object, "name_spa", where);
        category.namePor = optionalString(object, "name_por", where);
        category.nameIta = optionalString(object, "name_ita", where);
        category.nameFra = optionalString(object, "name_fra", where);
        category.nameUkr = optionalString(object, "name_ukr", where);
        // A zero result from insert() is treated as failure, and the message names the id.
        if (category.insert() == 0)
            throw BuildError { where + ": cannot insert category \"" + *category.id + "\" (duplicate id?)" };
        // The order collected here decides which word files insertWords reads and in what
        // sequence.
        order.push_back(*category.id);
    }
}

void insertWords(SQLiteBase& db, const fs::path& seedFolder, const std::vector<std::string>& categories)
{
    const fs::path folder = seedFolder / "words";
    if (!fs::exists(folder))
        return;
    std::set<std::string> known(categories.begin(), categories.end());
    // This first pass only validates: any .jsonl file whose stem is not a category id stops the
    // build before any word is inserted, and files with other extensions are ignored.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".jsonl")
            continue;
        if (!known.count(entry.path().stem().string()))
            throw BuildError { entry.path().string() + ": no category \"" + entry.path().stem().string() + "\" in categories.json" };
    }
    // Words are deduplicated across the whole build by text and part-of-speech bits, with a
    // missing pos counted as 0. The same word listed in two categories becomes one row with two
    // links. Only the first occurrence's translations and examples are stored; later occurrences
    // reuse its id.
    std::map<std::pair<std::string, int64_t>, int64_t> wordIds; // (word, pos) -> id
    // Files are read in categories.json order, not directory order, so words are inserted in the
    // same order on every run.
    for (const auto& categoryId : categories) {
        const fs::path path = folder / (categoryId + ".jsonl");
        if (!fs::exists(path))
            continue;
        std::istringstream lines(readText(path));
        std::string line;
        size_t lineNumber = 0;
        while (std::getline(lines, line)) {
            // Counting before the blank-line skip keeps the reported line numbers in step with the
            // file, even across empty lines.
            ++lineNumber;
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            const std::string where = path.string() + ":" + std::to_string(lineNumber);
            json object = json::parse(line, nullptr, false);
            if (object.is_discarded())
                throw BuildError { where + ": not valid JSON" };
            Word word = wordFromJson(object, where);
            word.setDb(db);
            auto key = std::make_pair(word.word(), word.partsOfSpeech.value_or(0));
            auto found = wordIds.find(key);
            int64_t wordId;
            if (found != wordIds.end()) {
                wordId = found->second;
            } else {
                wordId = word.insert();
                if (wordId == 0)
                    throw BuildError { where + ": cannot insert the word" };
                wordIds.emplace(key, wordId);
            }
            // OR IGNORE means a word repeated within one category is linked once instead of
            // failing.
            if (!db.executeWithChanges("INSERT OR IGNORE INTO WORD_CATEGORY (word_id, category_id) VALUES (?, ?)", SQLParams { wordId, categoryId }).ok)
                throw BuildError { where + ": cannot link the word" };
        }
    }
}

} // namespace

std::optional<std::string> buildSeedDatabase(const fs::path& seedFolder, const fs::path& output)
{
    // The pid suffix keeps concurrent builds of the same output from sharing a temporary file; any
    // leftover file with the same name is removed first.
    const fs::path temporary = output.string() + ".building-" + std::to_string(::getpid());
    std::error_code ignored;
    fs::remove(temporary, ignored);
    std::optional<std::string> failure;
    {
        SQLiteBase db;
        try {
            if (!db.open(temporary.string()))
                throw BuildError { "cannot create " + temporary.string() };
            if (!Schema::create(db))
                throw BuildError { "cannot create the schema" };
            // A BuildError thrown inside the body is caught here instead of escaping the
            // transaction call, so the body can return RollBack and leave its message in failure.
            const auto outcome = db.transaction([&] {
                try {
                    std::vector<std::string> categories;
                    insertCategories(db, seedFolder, categories);
                    insertWords(db, seedFolder, categories);
                    for (const auto& [name, value] : freshSettings()) {
                        Settings row(name, value);
                        row.setDb(db);
                        if (row.insertOrReplace() == 0)
                            throw BuildError { "cannot write the setting " + name };
                    }
                } catch (const BuildError& error) {
                    failure = error.message;
                    return TransactionBody::RollBack;
                }
                return TransactionBody::Commit;
            });
            // A body that returned Commit but did not commit still counts as a failure; these
            // checks never overwrite an earlier message.
            if (!failure && !outcome.committed())
                failure = "cannot write the seed database";
            if (!failure && db.userVersion() != Schema::kVersion)
                failure = "the seed database has the wrong version";
            // VACUUM runs only after a successful commit and compacts the file before it is
            // published; its result is not checked.
            if (!failure)
                db.execute("VACUUM");
        } catch (const BuildError& error) {
            failure = error.message;
        }
        // Closing is attempted on every path; a failed close sets a message only when none is set
        // yet.
        if (!db.close())
            failure = failure.value_or("cannot close the seed database");
    }
    // On any failure the temporary file is deleted and the output is left as it was; on success a
    // single rename publishes the complete file.
    if (failure) {
        fs::remove(temporary, ignored);
        return failure;
    }
    fs::rename(temporary, output);
    return std::nullopt;
}
