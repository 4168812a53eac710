/*
 * Converts the card-mode settings between their enum cases and the strings stored for them,
 * through fixed name tables. It also tells which directions a learning mode offers, which it
 * mirrors and whether it schedules them together. The CardModeSettings functions turn a stored
 * setting, absent or unreadable, into the mode the app uses, each with its own fallback.
 */
#include "learning/rules/CardModes.h"

#include "core/RawValueNames.h"

namespace {

constexpr RawValueName<LearningWordCardMode> kLearningModeNames[] = {
    {LearningWordCardMode::Recognition, "recognition"},
    {LearningWordCardMode::Reproduction, "reproduction"},
    {LearningWordCardMode::RecognitionOrReproduction, "recognition_or_reproduction"},
    {LearningWordCardMode::Random, "random"},
};

constexpr RawValueName<NewWordsCardMode> kNewWordsModeNames[] = {
    {NewWordsCardMode::Recognition, "recognition"},
    {NewWordsCardMode::Reproduction, "reproduction"},
    {NewWordsCardMode::Random, "random"},
};

constexpr RawValueName<PictureDisplayStrategy> kPictureStrategyNames[] = {
    {PictureDisplayStrategy::ShowAlways, "show_always"},
    {PictureDisplayStrategy::ShowWithForeignWord, "show_with_foreign_word"},
    {PictureDisplayStrategy::ShowWithTranslation, "hide_for_foreign_word"},
    {PictureDisplayStrategy::ShowWhenCardIsOpen, "show_when_card_is_open"},
    {PictureDisplayStrategy::Disable, "disable"},
};

} // namespace

std::optional<LearningWordCardMode> learningWordCardModeFromRawValue(std::string_view rawValue)
{
    return caseNamed(kLearningModeNames, rawValue);
}

std::string_view rawValue(LearningWordCardMode mode)
{
    return nameOf(kLearningModeNames, mode);
}

bool isSharedSchedule(LearningWordCardMode mode)
{
    // Only RecognitionOrReproduction gives each direction its own schedule.
    return mode != LearningWordCardMode::RecognitionOrReproduction;
}

bool offersRecognition(LearningWordCardMode mode)
{
    return mode != LearningWordCardMode::Reproduction;
}

bool offersReproduction(LearningWordCardMode mode)
{
    return mode != LearningWordCardMode::Recognition;
}

bool mirrorsRecognition(LearningWordCardMode mode)
{
    // Random mirrors both directions, so in that mode an answer in either direction sets both.
    return mode == LearningWordCardMode::Recognition || mode == LearningWordCardMode::Random;
}

bool mirrorsReproduction(LearningWordCardMode mode)
{
    return mode == LearningWordCardMode::Reproduction || mode == LearningWordCardMode::Random;
}

std::optional<NewWordsCardMode> newWordsCardModeFromRawValue(std::string_view rawValue)
{
    return caseNamed(kNewWordsModeNames, rawValue);
}

std::string_view rawValue(NewWordsCardMode mode)
{
    return nameOf(kNewWordsModeNames, mode);
}

std::optional<PictureDisplayStrategy> pictureDisplayStrategyFromRawValue(std::string_view rawValue)
{
    return caseNamed(kPictureStrategyNames, rawValue);
}

std::string_view rawValue(PictureDisplayStrategy strategy)
{
    return nameOf(kPictureStrategyNames, strategy);
}

std::optional<Region> regionFromRawValue(std::string_view rawValue)
{
    // Only the empty string names a region, None; any other text gives no region.
    if (rawValue.empty())
        return Region::None;
    return std::nullopt;
}

std::string_view rawValue(Region)
{
    return {};
}

const std::vector<Region>& offeredRegions()
{
    // An empty list built once and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<Region> regions;
    return regions;
}

namespace CardModeSettings {

LearningWordCardMode learningCardMode(const std::optional<std::string>& stored)
{
    // An absent setting gives Reproduction, but an unknown stored name gives Recognition.
    if (!stored)
        return LearningWordCardMode::Reproduction;
    return learningWordCardModeFromRawValue(*stored).value_or(LearningWordCardMode::Recognition);
}

LearningWordCardMode reviewCardMode(const std::optional<std::string>& stored)
{
    // Here an absent setting and an unknown name both give Reproduction.
    if (!stored)
        return LearningWordCardMode::Reproduction;
    return learningWordCardModeFromRawValue(*stored).value_or(LearningWordCardMode::Reproduction);
}

NewWordsCardMode newWordsCardMode(const std::optional<std::string>& stored)
{
    if (!stored)
        return NewWordsCardMode::Recognition;
    return newWordsCardModeFromRawValue(*stored).value_or(NewWordsCardMode::Recognition);
}

std::optional<PictureDisplayStrategy> pictureDisplayStrategy(const std::optional<std::string>& stored)
{
    if (!stored)
        return PictureDisplayStrategy::ShowWithTranslation;
    // No fallback: an unknown stored name gives no strategy.
    return pictureDisplayStrategyFromRawValue(*stored);
}

} // namespace CardModeSettings
