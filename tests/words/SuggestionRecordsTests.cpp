/*
 * Tests the decoding of autocomplete and picture-suggestion JSON replies, and the flattening of
 * autocomplete items into translation chips. Table-driven cases wrap payloads in a success/data
 * envelope and check that decoding yields nothing whenever a required key is missing, a value has
 * the wrong type, or the body is not JSON, while unknown keys are ignored. Flattening drops
 * translations the learner already typed, comparing them after trimming and with case kept, and
 * splitting the typed text on several comma forms outside brackets. It caps the number of chips
 * but keeps the attribution of every item.
 */
#include "persistence/repository/WordService.h"
#include "words/AutocompleteSuggestions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// The complete reference item: one translation with part of speech 1 and one example, plus one
// attribution.
const char* kGoodItem = R"({"wrd":"Haus","tsc":"haʊ̯s","tlts":[{"tlt":"дом","pos":1,"exm":[{"o":"Das Haus ist alt.","t":"Дом старый."}]}],
                            "pwrd_by":[{"txt":"Dict","url":"https://dict.example"}]})";

// Wraps any data payload in the top-level object with success set to true.
std::string envelope(const std::string& data) { return R"({"success":true,"data":)" + data + "}"; }

} // namespace

TEST(SuggestionRecords, AutocompleteReplyDecodesOnlyWhenEveryKeyIsThere)
{
    struct Case {
        const char* name;
        std::string body;
        size_t items;
    };
    // Each malformed case holds a single item, so a count of 0 shows that the bad item, or the
    // whole reply, is rejected rather than partly filled. A numeric "pos" given as a string also
    // rejects it.
    const std::vector<Case> cases {
        { "complete item with examples", envelope(std::string("[") + kGoodItem + "]"), 1 },
        { "data absent", R"({"success":true})", 0 },
        { "data null", envelope("null"), 0 },
        { "pos as a string", envelope(R"([{"wrd":"a","tsc":"b","tlts":[{"tlt":"c","pos":"1","exm":[]}],"pwrd_by":[]}])"), 0 },
        { "tsc missing", envelope(R"([{"wrd":"a","tlts":[],"pwrd_by":[]}])"), 0 },
        { "exm missing", envelope(R"([{"wrd":"a","tsc":"b","tlts":[{"tlt":"c","pos":1}],"pwrd_by":[]}])"), 0 },
        { "example without translation", envelope(R"([{"wrd":"a","tsc":"b","tlts":[{"tlt":"c","pos":1,"exm":[{"o":"x"}]}],"pwrd_by":[]}])"), 0 },
        { "attribution without url", envelope(R"([{"wrd":"a","tsc":"b","tlts":[],"pwrd_by":[{"txt":"t"}]}])"), 0 },
        { "unknown keys ignored", envelope(R"([{"wrd":"a","tsc":"b","tlts":[],"pwrd_by":[],"extra":5}])"), 1 },
        { "not JSON", "<html>500</html>", 0 },
        { "empty body", "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeAutocompleteReply(c.body).size(), c.items) << c.name;

    const auto items = decodeAutocompleteReply(envelope(std::string("[") + kGoodItem + "]"));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].tlts.size(), 1u);
    EXPECT_EQ(items[0].tlts[0].pos, 1);
    ASSERT_EQ(items[0].tlts[0].exm.size(), 1u);
    EXPECT_EQ(items[0].tlts[0].exm[0], (AutocompleteExample { "Das Haus ist alt.", "Дом старый." }));
    EXPECT_EQ(items[0].pwrd_by[0].url, "https://dict.example");
    // Written back with the same keys, it reads the same.
    EXPECT_EQ(nlohmann::json(items[0]).get<AutocompleteItem>(), items[0]);
}

TEST(SuggestionRecords, PictureReplyNeedsSuccessPicturesAndEveryPictureKey)
{
    struct Case {
        const char* name;
        std::string body;
        size_t pictures;
        std::optional<std::string> poweredBy;
    };
    // The pictures list is required, and a single picture missing its url rejects them all.
    // powered_by is optional, and success false yields nothing even when pictures are present.
    const std::vector<Case> cases {
        { "pictures and attribution", envelope(R"({"pictures":[{"src":"px","id":"1","url":"http://p/1.png"}],"powered_by":"Pics"})"), 1, "Pics" },
        { "without powered_by", envelope(R"({"pictures":[{"src":"px","id":"1","url":"u"}]})"), 1, std::nullopt },
        { "without pictures", envelope(R"({"powered_by":"Pics"})"), 0, std::nullopt },
        { "picture without url", envelope(R"({"pictures":[{"src":"px","id":"1"}],"powered_by":"Pics"})"), 0, std::nullopt },
        { "success false", R"({"success":false,"data":{"pictures":[{"src":"px","id":"1","url":"u"}]}})", 0, std::nullopt },
        { "not JSON", "oops", 0, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto result = decodeSuggestPicturesReply(c.body);
        EXPECT_EQ(result.pictures.size(), c.pictures) << c.name;
        EXPECT_EQ(result.powered_by, c.poweredBy) << c.name;
    }
    // A record differing only in its address is another picture.
    EXPECT_NE((AnyPicture { "px", "1", "a" }), (AnyPicture { "px", "1", "b" }));
}

TEST(SuggestionRecords, FlatteningSkipsTranslationsAlreadyTyped)
{
    // Builds one item in which each offered translation gets part of speech 2 and a single
    // example.
    auto item = [](std::vector<std::string> translations) {
        AutocompleteItem result { "Haus", "haʊ̯s", {}, { { "Dict", "https://d" } } };
        for (auto& t : translations)
            result.tlts.push_back({ t, 2, { { "o", "t" } } });
        return result;
    };
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> offered;
        std::vector<std::string> expected;
    };
    // Offered "  здание " is dropped when "здание" was typed, so offered text is trimmed before
    // comparing. Typed "Дом" does not drop offered "дом", so the comparison is case-sensitive. The
    // bracketed phrase counts as one typed entry, so "здание" is still offered.
    const std::vector<Case> cases {
        { "nothing typed", "", { "дом", "здание" }, { "дом", "здание" } },
        { "two typed, one padded on the server", "дом, здание", { "дом", "  здание ", "жильё" }, { "жильё" } },
        { "case kept", "Дом", { "дом" }, { "дом" } },
        { "comma inside brackets is no separator", "дом (здание, жильё)", { "здание" }, { "здание" } },
        { "full-width and ideographic commas split", "дом，здание、жильё", { "дом", "здание", "жильё", "хата" }, { "хата" } },
    };
    for (const auto& c : cases) {
        const auto result = flattenAutocompleteItems({ item(c.offered) }, c.typed, 10);
        std::vector<std::string> titles;
        for (const auto& plain : result.list)
            titles.push_back(plain.translation);
        EXPECT_EQ(titles, c.expected) << c.name;
    }
    const auto padded = flattenAutocompleteItems({ item({ "  здание " }) }, "", 10);
    // Trimming applies only to the comparison: the chip keeps the server's text, part of speech
    // and example.
    EXPECT_EQ(padded.list[0].translation, "  здание "); // kept as the server wrote it
    EXPECT_EQ(padded.list[0].partOfSpeech, 2);
    EXPECT_EQ(padded.list[0].examples.size(), 1u);
}

TEST(SuggestionRecords, FlatteningLimitsTheChipsButKeepsEveryAttribution)
{
    std::vector<AutocompleteItem> items;
    for (int i = 0; i < 5; ++i) {
        AutocompleteItem it { "w" + std::to_string(i), "", {}, { { "by" + std::to_string(i), "https://x" } } };
        for (int j = 0; j < 3; ++j)
            it.tlts.push_back({ "t" + std::to_string(i) + std::to_string(j), 0, {} });
        items.push_back(it);
    }
    // Five items with three translations each make 15 candidates, cut to 10 in item order. That
    // gives t00–t02, t10–t12 and t20–t22, and the tenth chip is t30.
    const auto result = flattenAutocompleteItems(items, "", 10);
    EXPECT_EQ(result.list.size(), 10u);
    EXPECT_EQ(result.list.front().translation, "t00");
    EXPECT_EQ(result.list.back().translation, "t30");
    EXPECT_EQ(result.poweredBy.size(), 5u);
    // An item whose translations were all typed still brings its attribution.
    const auto typed = flattenAutocompleteItems({ items[0] }, "t00, t01, t02", 10);
    EXPECT_TRUE(typed.list.empty());
    EXPECT_EQ(typed.poweredBy.size(), 1u);
}
