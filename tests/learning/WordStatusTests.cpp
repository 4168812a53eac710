/*
 * Pins how the queues of a word's two directions map to its combined WordStatus, how the status
 * and card-mode enums convert from raw values, and how CardModeSettings turns a stored setting
 * text, possibly absent, into a mode. Every conversion from a raw number or text returns an
 * optional. The tests check both that known values round-trip and that values naming no case give
 * an empty result.
 */
#include "learning/rules/CardModes.h"
#include "learning/rules/WordStatus.h"

#include <gtest/gtest.h>

namespace {

struct QueuesCase {
    std::int64_t recognition;
    std::int64_t reproduction;
    WordStatus expected;
};

TEST(WordStatusTest, CombinedStatusFollowsTheQueuesOfBothDirections)
{
    // The first number is the recognition queue and the second the reproduction queue. Both at 0
    // gives NEW. Every row with a 1 in either queue is in progress. Both at 3 gives ALREADY_KNOWN
    // and both at 4 gives COMPLETELY_LEARNED. The remaining mixes, and values such as 7 or -1,
    // give LEARNED.
    const QueuesCase cases[] = {
        {0, 0, WordStatus::NEW},
        {0, 1, WordStatus::NEW_IN_PROGRESS},
        {1, 2, WordStatus::NEW_IN_PROGRESS},
        {4, 1, WordStatus::NEW_IN_PROGRESS},
        {0, 3, WordStatus::LEARNED},
        {3, 4, WordStatus::LEARNED},
        {2, 4, WordStatus::LEARNED},
        {2, 2, WordStatus::LEARNED},
        {3, 3, WordStatus::ALREADY_KNOWN},
        {4, 4, WordStatus::COMPLETELY_LEARNED},
        {7, 7, WordStatus::LEARNED},
        {-1, 0, WordStatus::LEARNED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordStatusHelper::wordStatus(c.recognition, c.reproduction), c.expected)
            << c.recognition << "," << c.reproduction;
    }
}

TEST(WordStatusTest, CombinedStatusReadsAnyRowWithQueueFields)
{
    // A local struct with just these two member names is enough, so the overload reads the fields
    // by name and needs no particular row class.
    struct Row {
        std::int64_t queueRecognition = 1;
        std::int64_t queueReproduction = 0;
    };
    // Recognition 1 with reproduction 0 gives in progress, the same as the numeric call.
    EXPECT_EQ(WordStatusHelper::wordStatus(Row{}), WordStatus::NEW_IN_PROGRESS);
}

TEST(WordStatusTest, OnlyKnownNumbersMakeAStatusOrDirection)
{
    // Raw values 0 to 4 each name a status and convert back to themselves; the dereference depends
    // on that.
    for (std::int64_t raw = 0; raw <= 4; ++raw)
        EXPECT_EQ(rawValue(*wordStatusFromRawValue(raw)), raw);
    EXPECT_FALSE(wordStatusFromRawValue(5));
    EXPECT_FALSE(wordStatusFromRawValue(-1));
    EXPECT_EQ(kWordStatusAllCases.front(), WordStatus::NEW);

    // Card-mode directions start at 1, so neither 0 nor 3 names one.
    EXPECT_EQ(wordCardModeFromRawValue(1), WordCardMode::Recognition);
    EXPECT_EQ(wordCardModeFromRawValue(2), WordCardMode::Reproduction);
    EXPECT_FALSE(wordCardModeFromRawValue(0));
    EXPECT_FALSE(wordCardModeFromRawValue(3));
}

struct SettingCase {
    std::optional<std::string> stored;
    LearningWordCardMode learning;
    LearningWordCardMode review;
};

TEST(CardModeTest, LearningAndReviewSettingsFallBackDifferently)
{
    // An absent setting gives Reproduction for both learning and review. A text that names no case
    // gives Recognition for learning but Reproduction for review.
    const SettingCase cases[] = {
        {std::nullopt, LearningWordCardMode::Reproduction, LearningWordCardMode::Reproduction},
        {"recognition", LearningWordCardMode::Recognition, LearningWordCardMode::Recognition},
        {"reproduction", LearningWordCardMode::Reproduction, LearningWordCardMode::Reproduction},
        {"recognition_or_reproduction", LearningWordCardMode::RecognitionOrReproduction,
         LearningWordCardMode::RecognitionOrReproduction},
        {"random", LearningWordCardMode::Random, LearningWordCardMode::Random},
        // Texts that name no case: matching is exact and case-sensitive.
        {"Recognition", LearningWordCardMode::Recognition, LearningWordCardMode::Reproduction},
        {"", LearningWordCardMode::Recognition, LearningWordCardMode::Reproduction},
        {"random ", LearningWordCardMode::Recognition, LearningWordCardMode::Reproduction},
    };
    for (const auto& c : cases) {
        // value_or prints "<absent>" for the row with no stored text.
        EXPECT_EQ(CardModeSettings::learningCardMode(c.stored), c.learning) << c.stored.value_or("<absent>");
        EXPECT_EQ(CardModeSettings::reviewCardMode(c.stored), c.review) << c.stored.value_or("<absent>");
    }
}

TEST(CardModeTest, RawValuesRoundTrip)
{
    for (auto mode : kLearningWordCardModeAllCases)
        EXPECT_EQ(learningWordCardModeFromRawValue(rawValue(mode)), mode);
    // Each listed new-words mode survives conversion to its stored text and back.
    for (auto mode : {NewWordsCardMode::Recognition, NewWordsCardMode::Reproduction, NewWordsCardMode::Random})
        EXPECT_EQ(newWordsCardModeFromRawValue(rawValue(mode)), mode);
}

TEST(CardModeTest, NewWordsSettingCountsUnknownTextsAsRecognition)
{
    EXPECT_EQ(CardModeSettings::newWordsCardMode(std::nullopt), NewWordsCardMode::Recognition);
    EXPECT_EQ(CardModeSettings::newWordsCardMode("random"), NewWordsCardMode::Random);
    EXPECT_EQ(CardModeSettings::newWordsCardMode("Random"), NewWordsCardMode::Recognition);
    // The new-words setting has no text for the combined recognition-or-reproduction mode.
    EXPECT_FALSE(newWordsCardModeFromRawValue("recognition_or_reproduction"));
}

TEST(CardModeTest, CouplingOfTheTwoDirections)
{
    struct Case {
        LearningWordCardMode mode;
        bool shared;
        bool recognition;
        bool reproduction;
    };
    // RecognitionOrReproduction is the only mode here without a shared schedule, and it mirrors
    // neither direction. Random shares a schedule and mirrors both.
    const Case cases[] = {
        {LearningWordCardMode::Recognition, true, true, false},
        {LearningWordCardMode::Reproduction, true, false, true},
        {LearningWordCardMode::RecognitionOrReproduction, false, false, false},
        {LearningWordCardMode::Random, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSharedSchedule(c.mode), c.shared) << rawValue(c.mode);
        EXPECT_EQ(mirrorsRecognition(c.mode), c.recognition) << rawValue(c.mode);
        EXPECT_EQ(mirrorsReproduction(c.mode), c.reproduction) << rawValue(c.mode);
    }
}

TEST(CardModeTest, PictureStrategyUsesItsStoredTextsNotItsCaseNames)
{
    // The stored text differs from the case name: "hide_for_foreign_word" is what
    // ShowWithTranslation is stored as, and the case name's own spelling is not accepted.
    EXPECT_EQ(pictureDisplayStrategyFromRawValue("hide_for_foreign_word"), PictureDisplayStrategy::ShowWithTranslation);
    EXPECT_FALSE(pictureDisplayStrategyFromRawValue("show_with_translation"));
    // An absent setting falls back to ShowWithTranslation.
    EXPECT_EQ(CardModeSettings::pictureDisplayStrategy(std::nullopt), PictureDisplayStrategy::ShowWithTranslation);
    EXPECT_EQ(pictureDisplayStrategyFromRawValue("disable"), PictureDisplayStrategy::Disable);
}

TEST(CardModeTest, OnlyTheEmptyTextIsARegion)
{
    // Region has one case, None, stored as the empty text, and no region is offered for choice.
    EXPECT_EQ(regionFromRawValue(""), Region::None);
    EXPECT_FALSE(regionFromRawValue("de"));
    EXPECT_EQ(kRegionAllCases.size(), 1u);
    EXPECT_TRUE(offeredRegions().empty());
}

} // namespace
