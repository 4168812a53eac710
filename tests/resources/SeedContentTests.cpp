// Structural checks of the seed vocabulary sources (resources/seed) and the icon map
// (resources/icons/icons.json). The checks read the source tree, so a broken row fails here before
// the seed builder turns it into the shipped database.

#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Root of the source tree that every seed and icon path below is joined to, so the checks read the
// files in the tree rather than a built database.
const fs::path kSourceDir{LEXAFY_SOURCE_DIR};

// Standard category ids and the icon each one shows.
const std::map<std::string, std::string>& standardCategoryIcons()
{
    // Built once on first call. Several ids may share one icon (family_advanced and family_basic
    // both show cat_ic_family). The tests below require each id to appear in categories.json, and
    // each icon to have an entry in icons.json.
    static const std::map<std::string, std::string> icons{
        {"custom", "cat_ic_custom"},
        {"abbreviations", "cat_ic_open_book"},
        {"adjectives_basic", "cat_ic_advanced_words"},
        {"adverbs_basic", "cat_ic_book"},
        {"animals_basic", "cat_ic_animals"},
        {"animals_birds", "cat_ic_birds"},
        {"animals_insects", "cat_ic_insects"},
        {"architecture", "cat_ic_architecture"},
        {"basic", "cat_ic_literature"},
        {"buildings", "cat_ic_village"},
        {"cardinal_directions", "cat_ic_cardinal_directions"},
        {"career", "cat_ic_career"},
        {"clothing", "cat_ic_clothing"},
        {"colors", "cat_ic_colors"},
        {"computer", "cat_ic_computer"},
        {"emotions_moods", "cat_ic_emotions_moods"},
        {"family_advanced", "cat_ic_family"},
        {"family_basic", "cat_ic_family"},
        {"flowers", "cat_ic_flowers"},
        {"food_berries", "cat_ic_berries"},
        {"food_coffee", "cat_ic_coffee"},
        {"food_fruits", "cat_ic_fruits"},
        {"food_nuts_dried_fruits", "cat_ic_nuts"},
        {"food_spices", "cat_ic_spices"},
        {"food_vegetables", "cat_ic_vegetables"},
        {"gardening", "cat_ic_farm"},
        {"geometric_figures", "cat_ic_geometric_figures"},
        {"greetings", "cat_ic_handshake"},
        {"home_furniture_advanced", "cat_ic_furniture"},
        {"home_furniture_basic", "cat_ic_desk"},
        {"home_kitchen_advanced", "cat_ic_chef"},
        {"home_kitchen_basic", "cat_ic_coffee_maker"},
        {"medical_anatomy_advanced", "cat_ic_anatomy"},
        {"medical_anatomy_basic", "cat_ic_muscle"},
        {"medical_basic", "cat_ic_medicine"},
        {"medical_diseases_symptoms", "cat_ic_pain"},
        {"medical_hospital", "cat_ic_patient"},
        {"medical_medications", "cat_ic_pills"},
        {"medical_pregnancy_childbirth", "cat_ic_pregnancy"},
        {"medical_sciences", "cat_ic_health"},
        {"medical_teeth_dentistry", "cat_ic_tooth"},
        {"money", "cat_ic_money"},
        {"newspapers_magazines", "cat_ic_mass_media"},
        {"numbers", "cat_ic_numbers"},
        {"numbers_ordinals", "cat_ic_numbers_ordinals"},
        {"packaging", "cat_ic_packaging"},
        {"plants", "cat_ic_trees"},
        {"post", "cat_ic_mail"},
        {"prepositions_conjunctions", "cat_ic_book_white"},
        {"pronouns", "cat_ic_character"},
        {"question_words", "cat_ic_question_words"},
        {"restaurants", "cat_ic_restaurant"},
        {"school", "cat_ic_school"},
        {"space_advanced", "cat_ic_space"},
        {"space_basic", "cat_ic_saturn"},
        {"sports_ball", "cat_ic_football"},
        {"sports", "cat_ic_sport"},
        {"sports_fencing", "cat_ic_fencing"},
        {"sports_gymnastics", "cat_ic_rhythmic_gymnastics"},
        {"sports_water", "cat_ic_swimming"},
        {"sports_winter", "cat_ic_ski"},
        {"time", "cat_ic_time"},
        {"time_days_of_week", "cat_ic_calendar"},
        {"time_months", "cat_ic_time_calendar"},
        {"time_seasons", "cat_ic_seasons"},
        {"top100", "cat_ic_top100"},
        {"top1000", "cat_ic_top1000"},
        {"top2000", "cat_ic_top2000"},
        {"top3000", "cat_ic_top3000"},
        {"top4000", "cat_ic_top4000"},
        {"town", "cat_ic_town"},
        {"transport_auto", "cat_ic_transport"},
        {"transport_basic", "cat_ic_traffic_lights"},
        {"transport_bike", "cat_ic_bike"},
        {"transport_train", "cat_ic_train"},
        {"verbs_basic", "cat_ic_phrasal_verbs"},
        {"verbs_motion", "cat_ic_library"},
        {"weather", "cat_ic_weather"},
    };
    // The map is a function-local static, so the returned reference stays valid for the whole test
    // run.
    return icons;
}

// The icons a learner can pick for a category.
constexpr std::array<std::string_view, 122> kPickableCategoryIcons{
    "cat_ic_custom", "cat_ic_advanced_words", "cat_ic_anatomy", "cat_ic_animals", "cat_ic_appearance",
    "cat_ic_archaeology", "cat_ic_architecture", "cat_ic_art", "cat_ic_astronomy", "cat_ic_basic_verbs",
    "cat_ic_berries", "cat_ic_bike", "cat_ic_birds", "cat_ic_book", "cat_ic_book_white", "cat_ic_business",
    "cat_ic_calendar", "cat_ic_cardinal_directions", "cat_ic_career", "cat_ic_character", "cat_ic_chef",
    "cat_ic_chemistry", "cat_ic_clothing", "cat_ic_coat", "cat_ic_coffee_maker", "cat_ic_coffee",
    "cat_ic_colors", "cat_ic_computer", "cat_ic_construction", "cat_ic_days_of_week", "cat_ic_desk",
    "cat_ic_drinks", "cat_ic_ecology", "cat_ic_economy", "cat_ic_election", "cat_ic_emotions_moods",
    "cat_ic_family", "cat_ic_farm", "cat_ic_fencing", "cat_ic_fish", "cat_ic_flowers", "cat_ic_food",
    "cat_ic_football", "cat_ic_fruits", "cat_ic_furniture", "cat_ic_geography", "cat_ic_geometric_figures",
    "cat_ic_handshake", "cat_ic_health", "cat_ic_hobby", "cat_ic_holidays", "cat_ic_home", "cat_ic_idioms",
    "cat_ic_insects", "cat_ic_irregular_verbs", "cat_ic_languages", "cat_ic_legal_english", "cat_ic_library",
    "cat_ic_literature", "cat_ic_mail", "cat_ic_marketing", "cat_ic_mass_media", "cat_ic_math",
    "cat_ic_medicine", "cat_ic_military_weapons", "cat_ic_money", "cat_ic_months", "cat_ic_movie",
    "cat_ic_minigun", "cat_ic_measurements", "cat_ic_muscle", "cat_ic_music", "cat_ic_numbers",
    "cat_ic_nuts", "cat_ic_open_book", "cat_ic_packaging", "cat_ic_pain", "cat_ic_pantone", "cat_ic_patient",
    "cat_ic_photography", "cat_ic_phrasal_verbs", "cat_ic_pills", "cat_ic_politics", "cat_ic_pregnancy",
    "cat_ic_psychology", "cat_ic_question_words", "cat_ic_religion", "cat_ic_restaurant",
    "cat_ic_rhythmic_gymnastics", "cat_ic_saturn", "cat_ic_school", "cat_ic_seasons", "cat_ic_shops",
    "cat_ic_signs_of_zodiac", "cat_ic_ski", "cat_ic_social_networks", "cat_ic_space", "cat_ic_spices",
    "cat_ic_sport", "cat_ic_swimming", "cat_ic_time_calendar", "cat_ic_time", "cat_ic_tooth",
    "cat_ic_top100", "cat_ic_top300", "cat_ic_top1000", "cat_ic_top2000", "cat_ic_top3000",
    "cat_ic_top4000", "cat_ic_top5000", "cat_ic_town", "cat_ic_traffic_lights", "cat_ic_train",
    "cat_ic_transport", "cat_ic_travel", "cat_ic_trees", "cat_ic_vegetables", "cat_ic_village",
    "cat_ic_weather", "cat_ic_anki", "cat_ic_lexafy", "cat_ic_csv",
};

// Interface images drawn from the icon font, the flags of the three native languages and the start
// screen's header logo.
constexpr std::array<std::string_view, 58> kInterfaceIcons{
    "ic_about", "ic_add", "ic_add_square", "ic_anki", "ic_apple_logo_black", "ic_arrow_down",
    "ic_arrow_left", "ic_back", "ic_backup", "ic_backup_to_file", "ic_cancel", "ic_car", "ic_check",
    "ic_copy", "ic_csv", "ic_delete", "ic_edit", "ic_eye_filled", "ic_google_drive", "ic_google_logo",
    "ic_help", "ic_jump_to_category", "ic_keyboard_filled", "ic_learn_filled", "ic_mark_known",
    "ic_minus_rounded", "ic_mission", "ic_mixed_mode", "ic_new_words", "ic_order", "ic_other_langs",
    "ic_picture_error", "ic_play_big", "ic_play_small", "ic_plus_bold", "ic_postpone", "ic_preferences",
    "ic_rate_app", "ic_repeat_words", "ic_report_mistake", "ic_reset", "ic_restore",
    "ic_restore_from_file", "ic_review_words", "ic_select_picture", "ic_selection_filled", "ic_settings",
    "ic_settings_filled", "ic_share", "ic_show_picture_filled", "ic_support", "ic_tts", "ic_undo",
    "ic_vocabulary_filled", "ic_flag_rus", "ic_flag_eng", "ic_flag_tur", "header_logo",
};

// Each category must carry a non-empty name_<code> field for every one of these eight codes, for
// example name_ukr.
constexpr std::array<std::string_view, 8> kNameLanguages{"rus", "eng", "tur", "spa", "por", "ita", "fra", "ukr"};
// Each word row and each of its examples needs a non-empty string under each of these keys. This
// is a narrower set than the category name languages.
constexpr std::array<std::string_view, 3> kTranslationLanguages{"rus", "eng", "tur"};
// The only accepted values of a row's "pos". Anything else, such as "substantive", is reported as
// an unknown part of speech.
constexpr std::array<std::string_view, 12> kPartsOfSpeech{
    "noun", "verb", "adjective", "adverb", "pronoun", "preposition",
    "conjunction", "numeral", "article", "particle", "interjection", "phrase",
};

// Linear scan that works for any range whose items compare with a string_view: the constexpr
// string_view arrays above and the vector<string> of problems alike.
bool contains(const auto& list, std::string_view value)
{
    for (const auto& item : list) {
        if (item == value)
            return true;
    }
    // An empty list never contains anything.
    return false;
}

// False when the key is absent, when its value is not a string (null, number, object) or when the
// string is empty. A null translation and "" therefore report the same problem.
bool isNonEmptyString(const json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_string() && !it->get<std::string>().empty();
}

// True when every character of the transcription is one that IPA for German uses: Latin letters,
// IPA letters, length and stress marks, combining diacritics, spaces and commas. Look-alike letters
// from other scripts (a Cyrillic schwa, say) slip through review and break search and speech.
bool isIpaText(std::string_view text)
{
    // Text that is not UTF-8 decodes to U+FFFD, which no range below allows.
    const std::u32string codePoints = platform::text::toUtf32(text);
    // all_of is true for an empty string, so empty text passes here; wordRowProblems reports an
    // empty transcription before it calls this.
    return std::all_of(codePoints.begin(), codePoints.end(), [](char32_t codePoint) {
        // Uppercase ASCII, digits and punctuation other than space and comma fall outside every
        // range. "hʊnt." fails on its final '.', while the primary stress mark U+02C8 lies in the
        // 0x2B0–0x2FF range.
        return (codePoint >= U'a' && codePoint <= U'z') || codePoint == U' ' || codePoint == U','
            || (codePoint >= 0xE0 && codePoint <= 0xFF) // Latin-1 letters: ã ç ø
            || (codePoint >= 0x100 && codePoint <= 0x17F) // Latin Extended-A: ŋ œ
            || (codePoint >= 0x250 && codePoint <= 0x2AF) // IPA letters
            || (codePoint >= 0x2B0 && codePoint <= 0x2FF) // stress and length marks
            || (codePoint >= 0x300 && codePoint <= 0x36F); // combining diacritics
    });
}

// True when some word of the transcription carries two primary stress marks: a card shows one
// reading, so a word has one main stress (a phrase has one per word).
bool hasDoublePrimaryStress(std::string_view text)
{
    // Counts primary stress marks in the current word only; a space or comma starts a new word.
    // "ˈalɐˈdɪŋs" reaches two marks before any space and returns true. In "ˈɡuːtn̩ ˈtaːk" the
    // space resets the count, so the result is false. The secondary mark ˌ is never counted.
    size_t marks = 0;
    for (char32_t codePoint : platform::text::toUtf32(text)) {
        if (codePoint == U' ' || codePoint == U',')
            marks = 0;
        else if (codePoint == U'\u02C8' && ++marks > 1)
            return true;
    }
    return false;
}

// Problems of one word row; empty when the row is well formed.
std::vector<std::string> wordRowProblems(const json& row)
{
    // Problems are collected rather than returned at the first one, so a single row can report
    // several faults at once.
    std::vector<std::string> problems;
    // Nothing else can be checked on a non-object, so this is the only problem reported for such a
    // row.
    if (!row.is_object())
        return {"row is not an object"};
    if (!isNonEmptyString(row, "word"))
        problems.push_back("missing word");
    // Short-circuit order matters: row["pos"] is read only after isNonEmptyString has shown the
    // key exists and holds a string.
    if (!isNonEmptyString(row, "pos") || !contains(kPartsOfSpeech, row["pos"].get<std::string>()))
        problems.push_back("unknown part of speech");
    else if (row["pos"] == "noun" && isNonEmptyString(row, "word")) {
        // Reached only for a noun whose word is a non-empty string. The article test is
        // case-sensitive, so "Der Hund" fails just as "Hund" does.
        const auto word = row["word"].get<std::string>();
        if (!word.starts_with("der ") && !word.starts_with("die ") && !word.starts_with("das "))
            problems.push_back("noun without article");
    }
    // Each missing language adds its own problem, so a row lacking two translations reports two
    // lines.
    for (auto language : kTranslationLanguages) {
        if (!isNonEmptyString(row, std::string(language).c_str()))
            problems.push_back("empty translation " + std::string(language));
    }
    // The transcription checks form one chain, so only the first failure is reported. Delimiters
    // are tested before the IPA range check so that "/hʊnt/" is named for its slashes instead of
    // as non-IPA text.
    if (!isNonEmptyString(row, "transcription"))
        problems.push_back("empty transcription");
    else if (row["transcription"].get<std::string>().find_first_of("/[]") != std::string::npos)
        problems.push_back("transcription with delimiters");
    else if (!isIpaText(row["transcription"].get<std::string>()))
        problems.push_back("transcription with non-IPA characters");
    else if (hasDoublePrimaryStress(row["transcription"].get<std::string>()))
        problems.push_back("transcription with two main stresses in one word");
    // find is used instead of operator[] because row is const and the key may be absent.
    auto examples = row.find("examples");
    // A missing "examples" key and a non-array value such as {} are reported alike. An empty array
    // is accepted.
    if (examples == row.end() || !examples->is_array()) {
        problems.push_back("examples are not an array");
    } else {
        for (const auto& example : *examples) {
            // Each example must be an object with non-empty "o" and all translation keys. A bare
            // string example fails is_object, and each bad example adds one problem.
            bool wellFormed = example.is_object() && isNonEmptyString(example, "o");
            for (auto language : kTranslationLanguages)
                wellFormed = wellFormed && isNonEmptyString(example, std::string(language).c_str());
            if (!wellFormed)
                problems.push_back("malformed example");
        }
    }
    return problems;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened yields an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json readJson(const fs::path& path)
{
    // With exceptions off, bad or empty input gives a discarded value instead of throwing, so the
    // callers' is_array and is_object assertions report it as a failure.
    return json::parse(readFile(path), nullptr, /*allow_exceptions=*/false);
}

// categoryId is the file name without .jsonl. rows holds the lines that parsed, and problems holds
// the lines that did not.
struct WordFile {
    std::string categoryId;
    std::vector<json> rows;
    std::vector<std::string> problems;
};

// Only .jsonl files count; other files in the folder are ignored. Directory order is unspecified,
// so results are not sorted.
std::vector<WordFile> readWordFiles()
{
    std::vector<WordFile> files;
    for (const auto& entry : fs::directory_iterator(kSourceDir / "resources/seed/words")) {
        if (entry.path().extension() != ".jsonl")
            continue;
        WordFile file{entry.path().stem().string(), {}, {}};
        std::istringstream lines(readFile(entry.path()));
        std::string line;
        // number counts every line, blank ones included, so a reported "line N" matches the line
        // in the file.
        for (int number = 1; std::getline(lines, line); ++number) {
            // Blank lines, such as the one after a trailing newline, are neither rows nor
            // problems.
            if (line.empty())
                continue;
            auto row = json::parse(line, nullptr, /*allow_exceptions=*/false);
            if (row.is_discarded())
                file.problems.push_back("line " + std::to_string(number) + ": not JSON");
            else
                file.rows.push_back(std::move(row));
        }
        // A file is kept even if no line parsed, so the test below can report it as empty.
        files.push_back(std::move(file));
    }
    return files;
}

const std::vector<WordFile>& wordFiles()
{
    // Read once per test process on the first call and shared by every test that calls wordFiles.
    static const std::vector<WordFile> files = readWordFiles();
    return files;
}

std::string rowKey(const json& row)
{
    // A word and its part of speech together identify a row. The same word as a noun and as a verb
    // gives two different keys, separated by a tab.
    return row.value("word", std::string()) + "\t" + row.value("pos", std::string());
}

TEST(SeedContentTests, FaultyWordRowsAreReported)
{
    // A row that passes every check. Each case below changes one field of a copy, so the problem
    // it expects can only come from that change.
    const json good = json::parse(R"({"word": "der Hund", "pos": "noun", "transcription": "hʊnt",
        "rus": "собака", "eng": "dog", "tur": "köpek",
        "examples": [{"o": "Der Hund bellt.", "rus": "Собака лает.", "eng": "The dog barks.", "tur": "Köpek havlıyor."}]})");
    ASSERT_TRUE(wordRowProblems(good).empty());
    // A phrase carries one main stress per word.
    EXPECT_FALSE(hasDoublePrimaryStress("ˈɡuːtn̩ ˈtaːk"));

    // A JSON pointer into the row, the value written there and the problem that must then appear.
    struct Case {
        const char* pointer;
        json value;
        const char* problem;
    };
    const std::vector<Case> cases{
        {"/word", "Hund", "noun without article"},
        {"/word", "Der Hund", "noun without article"},
        {"/pos", "substantive", "unknown part of speech"},
        {"/rus", "", "empty translation rus"},
        {"/tur", nullptr, "empty translation tur"},
        {"/transcription", "", "empty transcription"},
        {"/transcription", "/hʊnt/", "transcription with delimiters"},
        {"/transcription", "[hʊnt]", "transcription with delimiters"},
        {"/transcription", "hʊnt.", "transcription with non-IPA characters"},
        {"/transcription", "ˈkantslәʁɪn", "transcription with non-IPA characters"}, // Cyrillic schwa
        {"/transcription", "ˈalɐˈdɪŋs", "transcription with two main stresses in one word"},
        {"/transcription", "ˈʃtatˈʁʊntˌfaːɐ̯t", "transcription with two main stresses in one word"},
        {"/examples", json::object(), "examples are not an array"},
        {"/examples/0/eng", "", "malformed example"},
        {"/examples/0", "Der Hund bellt.", "malformed example"},
    };
    for (const auto& testCase : cases) {
        // Each case starts from a fresh copy, so changes never accumulate between cases.
        json row = good;
        // Assigning through the pointer replaces the value but keeps the key. "/tur" set to null
        // is still present, yet is not a string.
        row[json::json_pointer(testCase.pointer)] = testCase.value;
        auto problems = wordRowProblems(row);
        // This checks only that the expected problem is among those reported, not that it is the
        // only one.
        EXPECT_TRUE(contains(problems, testCase.problem)) << testCase.pointer << " = " << testCase.value.dump();
    }
}

TEST(SeedContentTests, CategoriesCoverTheStandardIdsWithAllNames)
{
    // A missing or unparsable file gives a discarded value, which fails the is_array assertion
    // below.
    const json categories = readJson(kSourceDir / "resources/seed/categories.json");
    ASSERT_TRUE(categories.is_array());
    std::set<std::string> ids;
    for (const auto& category : categories) {
        // An id-less category stops the test here, because the lines below read its id.
        ASSERT_TRUE(isNonEmptyString(category, "id")) << category.dump();
        const auto id = category["id"].get<std::string>();
        // insert's second member is false when the id was already seen.
        EXPECT_TRUE(ids.insert(id).second) << "duplicate category " << id;
        EXPECT_TRUE(standardCategoryIcons().contains(id)) << "category outside the icon map: " << id;
        for (auto language : kNameLanguages)
            EXPECT_TRUE(isNonEmptyString(category, ("name_" + std::string(language)).c_str())) << id << " name_" << language;
        // is_selected is optional. When present, it must be the integer 0 or 1, and a JSON true or
        // false fails is_number_integer.
        if (category.contains("is_selected")) {
            const auto& selected = category["is_selected"];
            EXPECT_TRUE(selected.is_number_integer() && (selected == 0 || selected == 1)) << id;
        }
    }
    // The reverse direction: every id in the icon map must also be a category.
    for (const auto& [id, icon] : standardCategoryIcons())
        EXPECT_TRUE(ids.contains(id)) << "standard category missing: " << id;
}

TEST(SeedContentTests, WordFilesHoldWellFormedRowsOfKnownCategories)
{
    const json categories = readJson(kSourceDir / "resources/seed/categories.json");
    std::set<std::string> ids;
    // A category without an id adds an empty string here; the previous test reports it.
    for (const auto& category : categories)
        ids.insert(category.value("id", std::string()));

    // Without this, a missing set of word files would let the loop below pass without checking
    // anything.
    ASSERT_FALSE(wordFiles().empty());
    for (const auto& file : wordFiles()) {
        EXPECT_TRUE(ids.contains(file.categoryId)) << "words file without category: " << file.categoryId;
        // Lines that failed to parse surface here, with their line numbers.
        for (const auto& problem : file.problems)
            ADD_FAILURE() << file.categoryId << ": " << problem;
        EXPECT_FALSE(file.rows.empty()) << file.categoryId << " is empty";
        // Duplicate keys are tracked per file. The same row in two files is checked by the next
        // test.
        std::set<std::string> keys;
        for (const auto& row : file.rows) {
            for (const auto& problem : wordRowProblems(row))
                ADD_FAILURE() << file.categoryId << ": " << row.value("word", std::string("?")) << ": " << problem;
            EXPECT_TRUE(keys.insert(rowKey(row)).second) << file.categoryId << " lists twice: " << rowKey(row);
        }
    }
}

TEST(SeedContentTests, AWordInSeveralCategoriesIsTheSameRowEverywhere)
{
    // Maps each row key to the first category it appeared in and that row, so later copies can be
    // compared with it.
    std::map<std::string, std::pair<std::string, json>> firstSeen;
    for (const auto& file : wordFiles()) {
        for (const auto& row : file.rows) {
            // try_emplace inserts only when the key is new; otherwise it points to the first copy.
            auto [it, inserted] = firstSeen.try_emplace(rowKey(row), file.categoryId, row);
            if (!inserted) {
                // The whole rows are compared, so any difference in a translation, the
                // transcription or an example fails. Key order inside the objects does not matter.
                EXPECT_EQ(it->second.second, row)
                    << rowKey(row) << " differs between " << it->second.first << " and " << file.categoryId;
            }
        }
    }
}

TEST(SeedContentTests, FrequencyListsDoNotOverlap)
{
    // Row keys grouped by category id, so one list can be checked against another.
    std::map<std::string, std::set<std::string>> keysByCategory;
    for (const auto& file : wordFiles()) {
        for (const auto& row : file.rows)
            keysByCategory[file.categoryId].insert(rowKey(row));
    }
    // operator[] creates an empty set for a missing category, so without top100 words this loop
    // checks nothing. Only top100 is checked against top1000.
    for (const auto& key : keysByCategory["top100"])
        EXPECT_FALSE(keysByCategory["top1000"].contains(key)) << key << " is in top100 and top1000";
}

TEST(SeedContentTests, EveryIconNameMapsToAGlyph)
{
    const json icons = readJson(kSourceDir / "resources/icons/icons.json");
    ASSERT_TRUE(icons.is_object());
    // The required names join the pickable icons, the interface icons and each standard category's
    // icon. A name that appears in more than one list is simply checked more than once.
    std::vector<std::string> required(kPickableCategoryIcons.begin(), kPickableCategoryIcons.end());
    required.insert(required.end(), kInterfaceIcons.begin(), kInterfaceIcons.end());
    for (const auto& [id, icon] : standardCategoryIcons())
        required.push_back(icon);
    for (const auto& name : required)
        EXPECT_TRUE(icons.contains(name)) << "icon without glyph: " << name;

    // Each entry must be an object with exactly one key, either "material" or "emoji", holding a
    // non-empty string.
    for (const auto& [name, glyph] : icons.items()) {
        const bool isMaterial = isNonEmptyString(glyph, "material");
        const bool isEmoji = isNonEmptyString(glyph, "emoji");
        EXPECT_TRUE(glyph.is_object() && glyph.size() == 1 && (isMaterial || isEmoji)) << name << ": " << glyph.dump();
    }
}

TEST(SeedContentTests, MaterialIconNamesExistInTheInstalledFont)
{
    // An absolute system path outside the source tree. The test is skipped when the font package
    // is not installed.
    const fs::path codepoints{"/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"};
    if (!fs::exists(codepoints))
        GTEST_SKIP() << "icon font codepoints not installed";
    // The file is searched as plain text for the token "name": instead of being parsed.
    const std::string table = readFile(codepoints);
    const json icons = readJson(kSourceDir / "resources/icons/icons.json");
    for (const auto& [name, glyph] : icons.items()) {
        // Only glyphs taken from the icon font are checked; emoji glyphs have nothing to look up.
        if (glyph.contains("material")) {
            EXPECT_NE(table.find("\"" + glyph["material"].get<std::string>() + "\":"), std::string::npos) << name;
        }
    }
}

} // namespace
