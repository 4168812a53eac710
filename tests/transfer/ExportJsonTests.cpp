/*
 * Tests for the JSON form of an exported category. decode reports rejected input by throwing
 * rx::Error, and encode writes a category that decode must turn back into an equal value.
 */
#include "platform/rx/Error.h"
#include "transfer/ExportJson.h"

#include <gtest/gtest.h>

namespace {

// Turns an rx::Error into false; any other exception still propagates and fails the test.
bool readable(const std::string& text)
{
    try {
        ExportCategoryJson::decode(text);
        return true;
    } catch (const rx::Error&) {
        return false;
    }
}

} // namespace

TEST(ExportJsonTest, DecodingIsStrictAboutTheTypesOfListedKeys)
{
    struct Case {
        const char* label;
        std::string text;
        bool isReadable;
    };
    // Unknown keys are ignored and null counts as absent, except for words, which must be an
    // array. A region must be an integer that fits: 1.0 passes, while "1", 1.5 and
    // 18446744073709551615 fail. Every audio entry needs a non-null cst, and the other builds'
    // name keys must be texts. The root must be an object.
    const std::vector<Case> cases = {
        { "minimal", R"({"words":[]})", true },
        { "unknown keys are ignored", R"({"words":[{"wrd":"Haus","xyz":[1,2]}],"extra":{"a":1}})", true },
        { "null reads as absent", R"({"words":[{"wrd":"Haus","reg":null,"aud":null}],"flavor":null})", true },
        { "integer written with a zero fraction", R"({"words":[{"wrd":"Haus","reg":1.0}]})", true },
        { "names of other builds as texts", R"({"words":[],"kor":"k","ara":"a","deu":"d","jpn":"j","zhs":"z","zht":"t"})", true },
        { "no words", R"({"flavor":"deu"})", false },
        { "null words", R"({"words":null})", false },
        { "words not an array", R"({"words":{}})", false },
        { "region as a text", R"({"words":[{"wrd":"Haus","reg":"1"}]})", false },
        { "region with a fraction", R"({"words":[{"wrd":"Haus","reg":1.5}]})", false },
        { "region out of range", R"({"words":[{"wrd":"Haus","reg":18446744073709551615}]})", false },
        { "word as a number", R"({"words":[{"wrd":5}]})", false },
        { "custom picture flag as a number", R"({"words":[{"wrd":"Haus","pic_cst":1}]})", false },
        { "audio without cst", R"({"words":[{"wrd":"Haus","aud":[{"id":"a"}]}]})", false },
        { "audio with null cst", R"({"words":[{"wrd":"Haus","aud":[{"id":"a","cst":null}]}]})", false },
        { "audio variant as a text", R"({"words":[{"wrd":"Haus","aud":[{"id":"a","cst":true,"var":"1"}]}]})", false },
        { "name of another build as a number", R"({"words":[],"jpn":1})", false },
        { "a word that is no object", R"({"words":["Haus"]})", false },
        { "an array at the root", R"([{"words":[]}])", false },
        { "no JSON", "data", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readable(c.text), c.isReadable) << c.label;
}

TEST(ExportJsonTest, EncodingLeavesAbsentFieldsOutAndReadsBackTheSame)
{
    ExportCategoryJson category;
    category.type = "category";
    category.flavorLanguageCode = "deu";
    // An empty icon is set but empty, unlike the fields left absent, so it must survive the round
    // trip as an empty text.
    category.icon = "";
    category.nameRus = "Дом";
    ExportWordJson word;
    word.word = "Haus";
    word.region = 0;
    word.partOfSpeech = -3;
    word.pictureCustom = false;
    word.examplesRus = R"([{"o":"Das Haus","t":"Дом"}])";
    // The second recording leaves its optional fields unset, so the round trip also checks that
    // those fields come back absent.
    word.audios = std::vector<ExportAudioJson> { { "a1", 2, "au_a1", true }, { "a2", std::nullopt, std::nullopt, false } };
    category.words = { word, ExportWordJson { .word = "Tisch" } };
    const std::string text = category.encode();
    // Absent optional fields are left out of the text rather than written as null.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"tsc\""), std::string::npos);
    EXPECT_EQ(ExportCategoryJson::decode(text), category);
}
