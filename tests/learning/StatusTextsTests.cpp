/*
 * Tests the clock-free parts of WordStatusHelper: categoryStatus, learningStatus, ordinal, and the
 * colour and browse-key names. These return text keys with an optional count and ordinal rather
 * than finished strings, and take "now" as a parameter. It also checks how FlavorHelper colours
 * German articles by gender and how it trims or hides a transcription.
 */
#include "learning/rules/FlavorHelper.h"
#include "learning/rules/WordStatus.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kNow = 1'700'000'000;
using Schedule = WordStatusHelper::DirectionSchedule;
using Text = WordStatusHelper::StatusText;

TEST(StatusTextsTest, CategoryStatusCountsDownToTheReview)
{
    struct Case {
        std::int64_t dueIn;
        Text text;
    };
    // Minutes round up: 30 s shows 1 and 59 min 1 s shows 60. Hours and days round down: 3 h 59
    // min shows 3 hours and 49 hours shows 2 days. A due time at or before now is "review now".
    const Case cases[] = {
        {-90, {"category_word_status_review_now"}},
        {0, {"category_word_status_review_now"}},
        {30, {"category_word_status_review_in_minutes", 1}},
        {59 * 60 + 1, {"category_word_status_review_in_minutes", 60}},
        {3 * 3600 + 59 * 60, {"category_word_status_review_in_hours", 3}},
        {49 * 3600, {"category_word_status_review_in_days", 2}},
    };
    for (const auto& c : cases) {
        // Like the Row fields elsewhere, last time plus interval puts the due time dueIn seconds
        // after kNow, with step 2.
        const Schedule learnt{kNow - 100, 100 + c.dueIn, 2};
        EXPECT_EQ(WordStatusHelper::categoryStatus(WordStatus::LEARNED, learnt, learnt, LearningWordCardMode::Reproduction,
                                                   kNow),
                  c.text)
            << c.dueIn;
    }
}

TEST(StatusTextsTest, CategoryStatusPicksTheDueTimeByMode)
{
    const Schedule soon{kNow, 120, 1};
    const Schedule later{kNow, 7200, 1};
    const Schedule none{kNow, std::nullopt, 0};
    struct Case {
        LearningWordCardMode mode;
        Schedule recognition;
        Schedule reproduction;
        Text text;
    };
    // The mode picks the direction: Recognition uses recognition's due time, while Reproduction
    // and RecognitionOrReproduction give the reproduction one, which here is also the sooner.
    // Random with recognition unscheduled takes reproduction, and Recognition with no due time is
    // reported as new.
    const Case cases[] = {
        {LearningWordCardMode::Recognition, later, soon, {"category_word_status_review_in_hours", 2}},
        {LearningWordCardMode::Reproduction, later, soon, {"category_word_status_review_in_minutes", 2}},
        {LearningWordCardMode::RecognitionOrReproduction, later, soon, {"category_word_status_review_in_minutes", 2}},
        {LearningWordCardMode::Random, none, later, {"category_word_status_review_in_hours", 2}},
        {LearningWordCardMode::Recognition, none, later, {"category_word_status_new"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordStatusHelper::categoryStatus(WordStatus::LEARNED, c.recognition, c.reproduction, c.mode, kNow),
                  c.text)
            << rawValue(c.mode);
    // ALREADY_KNOWN gets its own key even though both schedules are due soon.
    EXPECT_EQ(WordStatusHelper::categoryStatus(WordStatus::ALREADY_KNOWN, soon, soon, LearningWordCardMode::Random, kNow),
              Text{"category_word_status_already_known"});
}

TEST(StatusTextsTest, LearningStatusNamesTheReviewByItsOrdinal)
{
    struct Row {
        std::int64_t queueRecognition = 2, queueReproduction = 2;
        std::int64_t stepRecognition = 5, stepReproduction = 2;
    } row;
    // Queue 2 gives the nth-review key with the answered direction's step as the ordinal; queue 1
    // gives the plain learning key without one.
    EXPECT_EQ(WordStatusHelper::learningStatus(row, WordCardMode::Reproduction, "en", ""),
              (Text{"learning_word_status_nth_review", std::nullopt, "2nd"}));
    EXPECT_EQ(WordStatusHelper::learningStatus(row, WordCardMode::Recognition, "ru", ""),
              (Text{"learning_word_status_nth_review", std::nullopt, "5-\u0435"}));
    row.queueRecognition = 1;
    EXPECT_EQ(WordStatusHelper::learningStatus(row, WordCardMode::Recognition, "en", ""),
              Text{"learning_word_status_learning"});
}

TEST(StatusTextsTest, OrdinalsPerInterfaceLanguage)
{
    struct Case {
        std::int64_t n;
        const char* uiLanguage;
        const char* preferred;
        const char* ordinal;
    };
    // English takes "th" for 11 to 13 and 112, Ukrainian changes its suffix between 3 and 4, and a
    // regional tag such as "es-MX" follows its base language. The preferred localisation decides
    // only when the interface language is empty or unknown ("xx"); "zh" gets the Chinese form
    // while "zh-Hant", "pt" and no language at all give a bare number.
    const Case cases[] = {
        {1, "en", "", "1st"},   {2, "en", "", "2nd"},      {3, "en", "", "3rd"},     {4, "en", "", "4th"},
        {11, "en", "", "11th"}, {12, "en", "", "12th"},    {13, "en", "", "13th"},   {21, "en", "", "21st"},
        {112, "en", "", "112th"}, {0, "en", "", "0th"},
        {3, "uk", "", "3-\u0454"}, {13, "uk", "", "13-\u0454"}, {4, "uk", "", "4-\u0435"},
        {1, "fr", "", "1re"},   {2, "fr", "", "2e"},       {3, "zh-Hans", "", "\u7B2C3"}, {3, "ja", "", "3"},
        {3, "de", "", "3."},    {3, "tr", "", "3."},       {3, "es-MX", "", "3\u00BA"}, {3, "ru", "", "3-\u0435"},
        // Without an interface language of its own, the first preferred localisation decides.
        {3, "", "es-AR", "3\u00BA"}, {3, "", "pt", "3"},   {2, "", "en-GB", "2nd"},  {3, "xx", "de-AT", "3."},
        {3, "", "zh", "\u7B2C3"}, {3, "", "zh-Hant", "3"}, {3, "", "", "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordStatusHelper::ordinal(c.n, c.uiLanguage, c.preferred), c.ordinal)
            << c.n << " " << c.uiLanguage << " " << c.preferred;
}

TEST(StatusTextsTest, StatusColoursAndBrowseLabels)
{
    // Statuses map to colour names and browse-screen text keys given as plain strings.
    EXPECT_EQ(WordStatusHelper::statusColorName(WordStatus::NEW_IN_PROGRESS), "chartCategoryWordNewInProgress");
    EXPECT_EQ(WordStatusHelper::statusColorName(WordStatus::COMPLETELY_LEARNED), "chartCategoryWordCompletelyLearned");
    EXPECT_EQ(WordStatusHelper::browseStatusKey(WordStatus::ALREADY_KNOWN), "browse_flashcards_word_status_already_known");
}

TEST(FlavorHelperTest, ArticlesAreColouredByGender)
{
    using Run = FlavorHelper::ColoredRun;
    struct Case {
        const char* spelling;
        std::vector<Run> runs;
    };
    // der is blue, die pink and das green, in any case and anywhere in the text, including inside
    // brackets, but a lone article with no following word stays normal. The spelling is split at
    // commas and ideographic commas, pieces are trimmed, empty ones dropped, and the rest rejoined
    // with ", ", so outer spaces and commas vanish.
    const Case cases[] = {
        {"der Hund", {{"der", "mainBlue"}, {" Hund", "textNormal"}}},
        {"die (der) Nutella",
         {{"die", "mainPink"}, {" (", "textNormal"}, {"der", "mainBlue"}, {") Nutella", "textNormal"}}},
        {"Das Haus, das Dach",
         {{"Das", "mainGreen"}, {" Haus, ", "textNormal"}, {"das", "mainGreen"}, {" Dach", "textNormal"}}},
        {"Hund", {{"Hund", "textNormal"}}},
        {"der", {{"der", "textNormal"}}},
        {" , der Hund, ", {{"der", "mainBlue"}, {" Hund", "textNormal"}}},
        // The shared comma split: nothing for nothing, empty pieces skipped, every comma kind.
        {"", {}},
        {" ,、", {}},
        {"der Hund,,die Katze", {{"der", "mainBlue"}, {" Hund, ", "textNormal"}, {"die", "mainPink"}, {" Katze", "textNormal"}}},
        {"der Hund、das Haus", {{"der", "mainBlue"}, {" Hund, ", "textNormal"}, {"das", "mainGreen"}, {" Haus", "textNormal"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlavorHelper::coloredWord(c.spelling), c.runs) << c.spelling;
}

TEST(FlavorHelperTest, TranscriptionIsTrimmedOrHidden)
{
    // The transcription is trimmed when shown and comes back empty when the flag is false or no
    // value is given.
    EXPECT_EQ(FlavorHelper::transcription(" [hʊnt] \n", true), "[hʊnt]");
    EXPECT_EQ(FlavorHelper::transcription(" [hʊnt] \n", false), "");
    EXPECT_EQ(FlavorHelper::transcription(std::nullopt, true), "");
}

} // namespace
