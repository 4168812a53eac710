#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The direction of one card. The numbers are the learning log's mode column.
enum class WordCardMode : std::int64_t {
    Recognition = 1,
    Reproduction = 2,
};

inline constexpr std::array<WordCardMode, 2> kWordCardModeAllCases = {WordCardMode::Recognition,
                                                                      WordCardMode::Reproduction};

constexpr std::optional<WordCardMode> wordCardModeFromRawValue(std::int64_t rawValue)
{
    if (rawValue == 1)
        return WordCardMode::Recognition;
    if (rawValue == 2)
        return WordCardMode::Reproduction;
    return std::nullopt;
}

constexpr std::int64_t rawValue(WordCardMode mode)
{
    return static_cast<std::int64_t>(mode);
}

// The direction a card of the given one is not in.
constexpr WordCardMode otherMode(WordCardMode mode)
{
    return mode == WordCardMode::Recognition ? WordCardMode::Reproduction : WordCardMode::Recognition;
}

// How the two directions of a word are coupled while learning ("word_learning_card_mode") and while
// reviewing ("word_review_card_mode").
enum class LearningWordCardMode {
    Recognition,
    Reproduction,
    RecognitionOrReproduction,
    Random,
};

inline constexpr std::array<LearningWordCardMode, 4> kLearningWordCardModeAllCases = {
    LearningWordCardMode::Recognition, LearningWordCardMode::Reproduction,
    LearningWordCardMode::RecognitionOrReproduction, LearningWordCardMode::Random};

// Exact, case-sensitive match of the stored texts.
std::optional<LearningWordCardMode> learningWordCardModeFromRawValue(std::string_view rawValue);
std::string_view rawValue(LearningWordCardMode mode);

// The two directions move as one (both mirror flags decide which answers copy over).
bool isSharedSchedule(LearningWordCardMode mode);
// Cards in this direction are shown in the mode.
bool offersRecognition(LearningWordCardMode mode);
bool offersReproduction(LearningWordCardMode mode);
// An answer on a recognition card also sets the reproduction direction.
bool mirrorsRecognition(LearningWordCardMode mode);
// An answer on a reproduction card also sets the recognition direction.
bool mirrorsReproduction(LearningWordCardMode mode);

// Which direction a new word is first shown in ("new_words_card_mode").
enum class NewWordsCardMode {
    Recognition,
    Reproduction,
    Random,
};

std::optional<NewWordsCardMode> newWordsCardModeFromRawValue(std::string_view rawValue);
std::string_view rawValue(NewWordsCardMode mode);

// The mode of one learning screen; it has no stored form.
enum class WordCardsAppearanceMode {
    Smart,
    ReviewOnly,
    NewOnly,
};

// When a card shows the word's picture ("picture_display_strategy"). Note that ShowWithTranslation is
// stored as "hide_for_foreign_word".
enum class PictureDisplayStrategy {
    ShowAlways,
    ShowWithForeignWord,
    ShowWithTranslation,
    ShowWhenCardIsOpen,
    Disable,
};

std::optional<PictureDisplayStrategy> pictureDisplayStrategyFromRawValue(std::string_view rawValue);
std::string_view rawValue(PictureDisplayStrategy strategy);

// This build offers no regions: a single case stored as the empty text.
enum class Region {
    None,
};

inline constexpr std::array<Region, 1> kRegionAllCases = {Region::None};

std::optional<Region> regionFromRawValue(std::string_view rawValue);
std::string_view rawValue(Region region);
// The regions offered to the learner by the first-start flow and the settings: none in this build.
const std::vector<Region>& offeredRegions();

// Reading the settings. The stored value is passed in as read from the preference store (nothing when
// the key is absent or does not hold a text); the engine reads them on every call and never caches.
namespace CardModeSettings {

// Absent: Reproduction; a text naming no case: Recognition.
LearningWordCardMode learningCardMode(const std::optional<std::string>& stored);
// Absent: Reproduction; a text naming no case: Reproduction.
LearningWordCardMode reviewCardMode(const std::optional<std::string>& stored);
// Absent or naming no case: Recognition.
NewWordsCardMode newWordsCardMode(const std::optional<std::string>& stored);
// Absent: ShowWithTranslation ("hide_for_foreign_word"); a text naming no case gives nothing.
std::optional<PictureDisplayStrategy> pictureDisplayStrategy(const std::optional<std::string>& stored);

} // namespace CardModeSettings
