/*
 * Converts the card-mode enums and the picture strategy to and from their stored texts by linear
 * scans over small name tables. It also turns stored settings into modes, with a default chosen
 * per setting. Region has no named cases here: only the empty text parses, and every region writes
 * the empty text.
 */
#include "learning/CardModes.h"

namespace {

struct LearningModeName {
    LearningWordCardMode mode;
    std::string_view text;
};

// Each mode should appear once. rawValue returns the first matching entry, and a mode missing from
// the table gives an empty view.
constexpr LearningModeName kLearningModeNames[] = {
    {LearningWordCardMode::Recognition, "recognition"},
    {LearningWordCardMode::Reproduction, "reproduction"},
    {LearningWordCardMode::RecognitionOrReproduction, "recognition_or_reproduction"},
    {LearningWordCardMode::Random, "random"},
};

struct NewWordsModeName {
    NewWordsCardMode mode;
    std::string_view text;
};

constexpr NewWordsModeName kNewWordsModeNames[] = {
    {NewWordsCardMode::Recognition, "recognition"},
    {NewWordsCardMode::Reproduction, "reproduction"},
    {NewWordsCardMode::Random, "random"},
};

struct PictureStrategyName {
    PictureDisplayStrategy strategy;
    std::string_view text;
};

// ShowWithTranslation reads and writes "hide_for_foreign_word", so renaming either side changes
// what already stored settings mean.
constexpr PictureStrategyName kPictureStrategyNames[] = {
    {PictureDisplayStrategy::ShowAlways, "show_always"},
    {PictureDisplayStrategy::ShowWithForeignWord, "show_with_foreign_word"},
    {PictureDisplayStrategy::ShowWithTranslation, "hide_for_foreign_word"},
    {PictureDisplayStrategy::ShowWhenCardIsOpen, "show_when_card_is_open"},
    {PictureDisplayStrategy::Disable, "disable"},
};

} // namespace

std::optional<LearningWordCardMode> learningWordCardModeFromRawValue(std::string_view rawValue)
{
    for (const auto& entry : kLearningModeNames) {
        if (entry.text == rawValue)
            return entry.mode;
    }
    return std::nullopt;
}

std::string_view rawValue(LearningWordCardMode mode)
{
    for (const auto& entry : kLearningModeNames) {
        if (entry.mode == mode)
            return entry.text;
    }
    return {};
}

// Only RecognitionOrReproduction returns false; Random and each single-direction mode return true.
bool isSharedSchedule(LearningWordCardMode mode)
{
    return mode != LearningWordCardMode::RecognitionOrReproduction;
}

// Random counts as both directions, so this and mirrorsReproduction are both true for it.
bool mirrorsRecognition(LearningWordCardMode mode)
{
    return mode == LearningWordCardMode::Recognition || mode == LearningWordCardMode::Random;
}

bool mirrorsReproduction(LearningWordCardMode mode)
{
    return mode == LearningWordCardMode::Reproduction || mode == LearningWordCardMode::Random;
}

std::optional<NewWordsCardMode> newWordsCardModeFromRawValue(std::string_view rawValue)
{
    for (const auto& entry : kNewWordsModeNames) {
        if (entry.text == rawValue)
            return entry.mode;
    }
    return std::nullopt;
}

std::string_view rawValue(NewWordsCardMode mode)
{
    for (const auto& entry : kNewWordsModeNames) {
        if (entry.mode == mode)
            return entry.text;
    }
    return {};
}

std::optional<PictureDisplayStrategy> pictureDisplayStrategyFromRawValue(std::string_view rawValue)
{
    for (const auto& entry : kPictureStrategyNames) {
        if (entry.text == rawValue)
            return entry.strategy;
    }
    return std::nullopt;
}

std::string_view rawValue(PictureDisplayStrategy strategy)
{
    for (const auto& entry : kPictureStrategyNames) {
        if (entry.strategy == strategy)
            return entry.text;
    }
    return {};
}

std::optional<Region> regionFromRawValue(std::string_view rawValue)
{
    // Only the empty text parses, to Region::None; any other text gives nothing.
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
    // The list is empty, so no region is offered.
    static const std::vector<Region> regions;
    return regions;
}

namespace CardModeSettings {

LearningWordCardMode learningCardMode(const std::optional<std::string>& stored)
{
    // A missing setting gives Reproduction, while a stored text that names no mode gives
    // Recognition. reviewCardMode below gives Reproduction in both cases.
    if (!stored)
        return LearningWordCardMode::Reproduction;
    return learningWordCardModeFromRawValue(*stored).value_or(LearningWordCardMode::Recognition);
}

LearningWordCardMode reviewCardMode(const std::optional<std::string>& stored)
{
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
    // Unlike the mode readers, an unknown stored text gives nothing rather than a default, leaving
    // the choice to the caller. A missing setting gives ShowWithTranslation.
    if (!stored)
        return PictureDisplayStrategy::ShowWithTranslation;
    return pictureDisplayStrategyFromRawValue(*stored);
}

} // namespace CardModeSettings
