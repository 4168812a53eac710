// Structural checks of the interface texts as they land in the bundle: every language folder
// holds a well-formed flat table, the full languages carry every key of the English table, and
// every translation keeps the format placeholders, plural forms and arrays of the English text.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every folder name found must be one of these; any other folder fails
// LanguageFoldersAreKnownAndTheFullLanguagesArePresent.
const std::set<std::string> kInterfaceLanguages = {"de", "en", "es-419", "es-ES", "es-MX", "es", "fr",
                                                   "it", "ja", "ko", "ru", "tr", "uk", "zh-Hans"};
// Languages whose table must hold every key of the English one: all of them.
const std::vector<std::string> kFullLanguages = {"de", "es-419", "es-ES", "es-MX", "es", "fr", "it",
                                                 "ja", "ko", "ru", "tr", "uk", "zh-Hans"};
// The category names a plural object may use at all. kPluralCategories narrows them per language,
// and a language absent from it is checked only against this set.
const std::set<std::string> kAllPluralCategories = {"zero", "one", "two", "few", "many", "other"};
// The categories ICU's plural rules give each language ("many" in French, Spanish and Italian is
// the form for millions: "1 000 000 de mots").
const std::map<std::string, std::set<std::string>> kPluralCategories = {
    {"en", {"one", "other"}},
    {"de", {"one", "other"}},
    {"tr", {"one", "other"}},
    {"ru", {"one", "few", "many", "other"}},
    {"uk", {"one", "few", "many", "other"}},
    {"es", {"one", "many", "other"}},
    {"es-419", {"one", "many", "other"}},
    {"es-ES", {"one", "many", "other"}},
    {"es-MX", {"one", "many", "other"}},
    {"fr", {"one", "many", "other"}},
    {"it", {"one", "many", "other"}},
    {"ja", {"other"}},
    {"ko", {"other"}},
    {"zh-Hans", {"other"}}};

// The bundle folder comes from LEXAFY_BUNDLE, or is "bundle" relative to the working directory
// when that is unset; the tables are read from its strings folder.
fs::path stringsRoot()
{
    const char* bundle = std::getenv("LEXAFY_BUNDLE");
    return fs::path(bundle ? bundle : "bundle") / "strings";
}

// Collects the top-level keys of an object in document order, so that a key written twice is
// noticed (the parsed object keeps only the last one).
class KeyRecorder : public nlohmann::json_sax<json> {
public:
    // Keys of the outermost object only, duplicates included, in the order written.
    std::vector<std::string> keys;
    // Set by parse_error; empty when the text parsed.
    std::string error;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Depth counts objects and arrays alike, so a key inside a nested plural object sits at depth
    // 2 or more and is not recorded.
    bool start_object(std::size_t) override
    {
        ++depth_;
        return true;
    }
    bool key(string_t& value) override
    {
        if (depth_ == 1) keys.push_back(value);
        return true;
    }
    bool end_object() override
    {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override
    {
        ++depth_;
        return true;
    }
    bool end_array() override
    {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override
    {
        error = "at byte " + std::to_string(position) + ": " + ex.what();
        // Returning false stops the parse, and sax_parse then returns false.
        return false;
    }

private:
    int depth_ = 0;
};

// One language folder. language is the folder name without ".lproj", texts is the parsed object,
// and error is non-empty when the file is missing, unparsable or not an object.
struct Table {
    std::string language;
    json texts;
    std::vector<std::string> duplicateKeys;
    std::string error;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

Table loadTable(const fs::path& folder)
{
    Table table;
    // stem drops the extension, so "de.lproj" gives "de".
    table.language = folder.stem().string();
    const fs::path file = folder / "Localizable.json";
    if (!fs::exists(file)) {
        table.error = "missing " + file.string();
        return table;
    }
    const std::string text = readFile(file);
    KeyRecorder recorder;
    // The text is parsed twice: the SAX pass sees each key as written, while the DOM pass below
    // keeps only the last of a repeated one.
    if (!json::sax_parse(text, &recorder) || !recorder.error.empty()) {
        table.error = file.string() + " is not valid JSON " + recorder.error;
        return table;
    }
    std::set<std::string> seen;
    for (const auto& key : recorder.keys)
        if (!seen.insert(key).second) table.duplicateKeys.push_back(key);
    table.texts = json::parse(text);
    if (!table.texts.is_object()) table.error = file.string() + " is not a JSON object";
    return table;
}

// Only subfolders ending in .lproj count. A missing root gives an empty map, which the first test
// reports.
std::map<std::string, Table> loadAll()
{
    std::map<std::string, Table> tables;
    const fs::path root = stringsRoot();
    if (!fs::is_directory(root)) return tables;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory() && entry.path().extension() == ".lproj") {
            Table table = loadTable(entry.path());
            tables[table.language] = std::move(table);
        }
    return tables;
}

const std::map<std::string, Table>& tables()
{
    // Loaded once, on first use, and shared by every test in the run.
    static const std::map<std::string, Table> all = loadAll();
    return all;
}

// The format signature of a text: argument position -> conversion kind, plus the literal
// "%%name%%" tokens that the reminder texts fill in by name.
struct Signature {
    // Maps each position to a normalized kind: 'd' for integers, 'f' for floats, '@' for objects
    // and C strings. Sequential conversions get positions 1, 2, ... in order.
    std::map<int, char> arguments;
    // A multiset, so a token used twice must also be used twice in the translation.
    std::multiset<std::string> namedTokens;
    std::string problem;

    // problem is left out of the comparison, so two texts that both have problems can still
    // compare equal; callers check it separately.
    bool operator==(const Signature& other) const
    {
        return arguments == other.arguments && namedTokens == other.namedTokens;
    }
};

// For failure messages: {1:'d', 2:'@'} plus "%%name%%" reads "%1$d %2$@ %%name%% ".
std::string describe(const Signature& signature)
{
    std::string out;
    for (const auto& [position, kind] : signature.arguments)
        out += "%" + std::to_string(position) + "$" + kind + " ";
    for (const auto& token : signature.namedTokens) out += token + " ";
    return out.empty() ? "(none)" : out;
}

Signature signatureOf(const std::string& text)
{
    Signature signature;
    // Named tokens are counted and then cut from the text, so the conversion scan below never sees
    // them.
    static const std::regex named("%%[a-z_]+%%");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
        signature.namedTokens.insert(it->str());
    const std::string plain = std::regex_replace(text, named, "");

    int nextSequential = 1;
    bool positional = false;
    bool sequential = false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != '%') continue;
        std::size_t j = i + 1;
        // "%%" is a literal percent and takes no argument, so "100%% done" has none.
        if (j < plain.size() && plain[j] == '%') {
            i = j;
            continue;
        }
        int position = 0;
        std::size_t k = j;
        while (k < plain.size() && std::isdigit(static_cast<unsigned char>(plain[k]))) ++k;
        // Digits followed by '$' give an explicit position, as in "%2$@". Digits without '$' are a
        // width, and that conversion takes the next sequential position.
        if (k > j && k < plain.size() && plain[k] == '$') {
            position = std::stoi(plain.substr(j, k - j));
            j = k + 1;
            positional = true;
        } else {
            position = nextSequential++;
            sequential = true;
        }
        // Flags, width and precision are skipped, then length modifiers, so "%lld" reads as 'd'
        // and "%.1f" as 'f'. Because 'q' is a length modifier, "%q" runs off the end and reports a
        // lone '%'.
        while (j < plain.size() && std::string_view("0123456789.-+ #'").find(plain[j]) != std::string_view::npos)
            ++j;
        while (j < plain.size() && std::string_view("hlqLzjt").find(plain[j]) != std::string_view::npos) ++j;
        if (j >= plain.size()) {
            signature.problem = "a lone '%' at the end";
            break;
        }
        char kind = plain[j];
        // d, i and u fall into one group, and s counts as @, so a translation may swap conversions
        // within a group and still match.
        switch (kind) {
        case 'd':
        case 'i':
        case 'u':
            kind = 'd';
            break;
        case 'f':
        case 'g':
        case 'e':
            kind = 'f';
            break;
        case '@':
        case 's':
            kind = '@';
            break;
        default:
            signature.problem = std::string("unknown conversion '%") + plain[j] + "'";
            break;
        }
        if (!signature.problem.empty()) break;
        // The same position used twice with one kind is allowed, as in "%1$d ... %1$d". With two
        // kinds it is a problem, and scanning goes on.
        if (auto [it, inserted] = signature.arguments.emplace(position, kind); !inserted && it->second != kind)
            signature.problem = "argument " + std::to_string(position) + " used with two conversions";
        i = j;
    }
    // Checked after the scan, so "%1$@ and %@" uses both styles and is reported even though each
    // conversion parsed.
    if (positional && sequential) signature.problem = "positional and sequential arguments mixed";
    return signature;
}

// Every text of a value: the value itself, or each variant of a plural object.
std::vector<std::pair<std::string, std::string>> variantsOf(const json& value)
{
    // A plain string gives one pair with an empty category. A plural object gives one pair per
    // string member, and members of other types are dropped.
    std::vector<std::pair<std::string, std::string>> out;
    if (value.is_string()) {
        out.emplace_back("", value.get<std::string>());
    } else if (value.is_object()) {
        for (const auto& [category, text] : value.items())
            if (text.is_string()) out.emplace_back(category, text.get<std::string>());
    }
    return out;
}

std::optional<long> parseCount(const std::string& text)
{
    // Only an optional sign and digits pass, so " 3" or "3.0" give nothing; a value beyond long
    // gives nothing through the caught stol exception.
    static const std::regex decimal("[+-]?[0-9]+");
    if (!std::regex_match(text, decimal)) return std::nullopt;
    try {
        return std::stol(text);
    } catch (...) {
        return std::nullopt;
    }
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const Table& english()
{
    // at throws std::out_of_range when no en table was loaded, which fails the test that calls it.
    return tables().at("en");
}

TEST(InterfaceTexts, LanguageFoldersAreKnownAndTheFullLanguagesArePresent)
{
    ASSERT_TRUE(fs::is_directory(stringsRoot())) << stringsRoot();
    for (const auto& [language, table] : tables())
        EXPECT_TRUE(kInterfaceLanguages.count(language)) << "unknown interface language folder " << language;
    ASSERT_TRUE(tables().count("en"));
    for (const auto& language : kFullLanguages) EXPECT_TRUE(tables().count(language)) << language;
}

TEST(InterfaceTexts, EveryTableIsWellFormed)
{
    // Keys are lower snake case; a few texts are looked up by their own wording ("Invalid file").
    static const std::regex keyPattern("[a-z][a-z0-9_]*");
    // A wording key starts with a character that is not a space, lowercase letter, digit, '_' or
    // '%'. It ends with neither a space nor '%', has no tab, newline or '%' inside, and has at
    // least two characters, so "Invalid file" passes.
    static const std::regex wordingPattern("[^ a-z0-9_%][^%\n\t]*[^ %\n\t]");
    for (const auto& [language, table] : tables()) {
        SCOPED_TRACE(language);
        // An ASSERT here ends the whole test, so tables after the first broken one go unchecked in
        // this test.
        ASSERT_TRUE(table.error.empty()) << table.error;
        // The message, and so front(), is evaluated only when the expectation fails, that is when
        // the list is not empty.
        EXPECT_TRUE(table.duplicateKeys.empty()) << "key written twice: " << table.duplicateKeys.front();
        EXPECT_GT(table.texts.size(), 0u);
        for (const auto& [key, value] : table.texts.items()) {
            EXPECT_TRUE(std::regex_match(key, keyPattern) || std::regex_match(key, wordingPattern))
                << "key neither in lower snake case nor a wording: " << key;
            if (value.is_string()) {
                // An empty text is allowed only for a key ending in "_count".
                EXPECT_FALSE(value.get<std::string>().empty() && !endsWith(key, "_count"))
                    << "empty text for " << key;
                continue;
            }
            ASSERT_TRUE(value.is_object()) << key << " is neither a text nor a plural object";
            // Every plural object needs "other", since the signature test reads the English
            // placeholders from it.
            EXPECT_TRUE(value.contains("other")) << "plural " << key << " lacks \"other\"";
            for (const auto& [category, text] : value.items()) {
                EXPECT_TRUE(kAllPluralCategories.count(category)) << key << ": unknown plural category " << category;
                EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << key << "." << category;
            }
        }
    }
}

TEST(InterfaceTexts, PluralFormsFollowTheLanguage)
{
    for (const auto& [language, table] : tables()) {
        auto rule = kPluralCategories.find(language);
        // Languages without a rule, and tables that failed to load, are skipped here.
        if (rule == kPluralCategories.end() || !table.error.empty()) continue;
        for (const auto& [key, value] : table.texts.items()) {
            if (!value.is_object()) continue;
            std::set<std::string> categories;
            for (const auto& [category, text] : value.items()) categories.insert(category);
            // The sets must be exactly equal, so a German plural with a "few" form fails just as a
            // Russian one without "few" does.
            EXPECT_EQ(categories, rule->second) << language << ": plural forms of " << key;
        }
    }
}

TEST(InterfaceTexts, FullLanguagesHoldExactlyTheEnglishKeys)
{
    const json& reference = english().texts;
    for (const auto& language : kFullLanguages) {
        auto it = tables().find(language);
        ASSERT_NE(it, tables().end()) << language;
        const json& texts = it->second.texts;
        // The check runs both ways: every English key must be present here, and below, no key that
        // English lacks may appear.
        for (const auto& [key, value] : reference.items())
            EXPECT_TRUE(texts.contains(key))
                << language << " lacks " << key << " (resources/strings/missing_keys.py lists every missing key)";
        for (const auto& [key, value] : texts.items())
            EXPECT_TRUE(reference.contains(key)) << language << " has " << key << ", which English lacks";
    }
}

TEST(InterfaceTexts, PartialLanguagesOnlyTranslateEnglishKeys)
{
    const json& reference = english().texts;
    // Runs over every loaded table, including languages outside kFullLanguages that may leave keys
    // out.
    for (const auto& [language, table] : tables())
        for (const auto& [key, value] : table.texts.items())
            EXPECT_TRUE(reference.contains(key)) << language << " has " << key << ", which English lacks";
}

TEST(InterfaceTexts, TranslationsKeepThePlaceholdersAndShapeOfTheEnglishText)
{
    for (const auto& [key, englishValue] : english().texts.items()) {
        const auto englishVariants = variantsOf(englishValue);
        ASSERT_FALSE(englishVariants.empty()) << key;
        const Signature expected =
            signatureOf(englishValue.is_object() ? englishValue.value("other", std::string()) : englishVariants[0].second);
        EXPECT_TRUE(expected.problem.empty()) << "en " << key << ": " << expected.problem;
        for (const auto& [language, table] : tables()) {
            if (!table.texts.contains(key)) continue;
            const json& value = table.texts.at(key);
            // A key that is plural in English must be plural in each translation, and plain where
            // English is plain.
            EXPECT_EQ(value.is_object(), englishValue.is_object())
                << language << " " << key << ": counted in one language and plain in the other";
            for (const auto& [category, text] : variantsOf(value)) {
                const Signature found = signatureOf(text);
                EXPECT_TRUE(found.problem.empty()) << language << " " << key << " " << category << ": " << found.problem;
                EXPECT_TRUE(found == expected) << language << " " << key << " " << category << ": placeholders "
                                               << describe(found) << " where English has " << describe(expected);
            }
        }
    }
}

TEST(InterfaceTexts, CountedTextsTakeAtMostTheirOneNumber)
{
    // A counted text is formatted with its one integer; it may leave the number out (a label
    // beside a separate count) but can take no other argument.
    for (const auto& [key, value] : english().texts.items()) {
        if (!value.is_object()) continue;
        const Signature signature = signatureOf(value.value("other", std::string()));
        // "%d words" passes with {1:'d'}, "%d of %d" fails with two arguments, and a label with no
        // number passes with none.
        EXPECT_LE(signature.arguments.size(), 1u) << key;
        for (const auto& [position, kind] : signature.arguments)
            EXPECT_TRUE(position == 1 && kind == 'd') << key << ": a counted text formats one integer";
    }
}

TEST(InterfaceTexts, ArraysAreCompleteInEveryLanguage)
{
    for (const auto& [language, table] : tables()) {
        for (const auto& [key, value] : table.texts.items()) {
            if (!endsWith(key, "_count") || !value.is_string()) continue;
            // A counted text whose key happens to end in "_count" has a format, not a number.
            if (value.get<std::string>().find('%') != std::string::npos) continue;
            // Six characters are the "_count" suffix. "tips_count" with value "3" requires tips_0,
            // tips_1 and tips_2 as strings, and no tips_3.
            const std::string name = key.substr(0, key.size() - 6);
            const auto count = parseCount(value.get<std::string>());
            // An ASSERT here ends the test at the first non-numeric count.
            ASSERT_TRUE(count.has_value()) << language << " " << key << " is not a decimal count";
            EXPECT_GE(*count, 0) << language << " " << key;
            // A negative count makes this loop run zero times; the EXPECT_GE above reports it.
            for (long i = 0; i < *count; ++i) {
                const std::string item = name + "_" + std::to_string(i);
                EXPECT_TRUE(table.texts.contains(item) && table.texts.at(item).is_string())
                    << language << " array " << name << " lacks " << item;
            }
            EXPECT_FALSE(table.texts.contains(name + "_" + std::to_string(*count)))
                << language << " array " << name << " has items beyond its count " << *count;
        }
    }
}

TEST(InterfaceTexts, EveryFolderTranslatesThePlatformSheets)
{
    // Services.json holds the texts of the platform's own sheets (share, mail, sign-in, file
    // picker); a folder without it falls back to English, so each holds exactly the English keys.
    const fs::path root = stringsRoot();
    // Parsed with exceptions off, so a missing or malformed file yields a non-object value and the
    // assertion below fails instead of throwing.
    const json reference = json::parse(readFile(root / "en.lproj" / "Services.json"), nullptr, false);
    ASSERT_TRUE(reference.is_object());
    // Each .lproj folder found is visited, and each is expected to hold its own Services.json.
    for (const auto& [language, table] : tables()) {
        SCOPED_TRACE(language);
        const json texts = json::parse(readFile(root / (language + ".lproj") / "Services.json"), nullptr, false);
        ASSERT_TRUE(texts.is_object()) << "Services.json is missing or not a JSON object";
        for (const auto& [key, value] : reference.items()) {
            ASSERT_TRUE(texts.contains(key) && texts.at(key).is_string()) << "lacks " << key;
            EXPECT_FALSE(texts.at(key).get<std::string>().empty()) << key;
            // Placeholders must match the English text by signature, so "%s" in a translation
            // agrees with "%@" in English.
            EXPECT_TRUE(signatureOf(texts.at(key).get<std::string>()) == signatureOf(value.get<std::string>())) << key;
        }
        for (const auto& [key, value] : texts.items()) EXPECT_TRUE(reference.contains(key)) << "has " << key << ", which English lacks";
    }
}

TEST(InterfaceTexts, SignatureReaderSeesThroughTheUsualForms)
{
    struct Case {
        std::string text;
        std::map<int, char> arguments;
        std::size_t namedTokens;
        bool problem;
    };
    const std::vector<Case> cases = {
        {"%d words", {{1, 'd'}}, 0, false},
        {"%lld of %lld", {{1, 'd'}, {2, 'd'}}, 0, false},
        {"%2$@ — %1$d", {{1, 'd'}, {2, '@'}}, 0, false},
        {"100%% done", {}, 0, false},
        {"%%streak_days%% in a row, %@", {{1, '@'}}, 1, false},
        {"%.1f s", {{1, 'f'}}, 0, false},
        {"%1$@ and %@", {}, 0, true},
        {"50 %", {}, 0, true},
        {"%q", {}, 0, true},
    };
    for (const auto& c : cases) {
        const Signature signature = signatureOf(c.text);
        EXPECT_EQ(!signature.problem.empty(), c.problem) << c.text;
        // Arguments and token counts are compared only for cases without a problem; for the three
        // problem cases, the test checks only that a problem was found.
        if (!c.problem) {
            EXPECT_EQ(signature.arguments, c.arguments) << c.text;
            EXPECT_EQ(signature.namedTokens.size(), c.namedTokens) << c.text;
        }
    }
}

} // namespace
