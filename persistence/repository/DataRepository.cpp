/*
 * Holds the repository's constructor and its small shared helpers: settings reads with fallbacks,
 * a random index draw, a single-number query, day keys from the current calendar and clock, and a
 * spelling with German articles stripped, cached on the word object.
 */
#include "persistence/repository/DataRepository.h"

#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "learning/rules/Language.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"

// A null filler is replaced by a default-made one, so m_extraWordFieldsFiller is never null.
DataRepository::DataRepository(const BaseDefaults& settings, std::shared_ptr<ExtraWordFieldsFiller> extraWordFieldsFiller)
    : m_settings(settings)
    , m_extraWordFieldsFiller(extraWordFieldsFiller ? std::move(extraWordFieldsFiller) : std::make_shared<ExtraWordFieldsFiller>())
    , m_periodStatMemo(makePeriodStatMemo())
{
}

size_t DataRepository::drawIndex(size_t n)
{
    return static_cast<size_t>(platform::randomSource().draw(static_cast<int64_t>(n)));
}

std::string DataRepository::setting(std::string_view key, const std::string& fallback) const
{
    // Both an absent key and an empty result from getString end up as `fallback`.
    return m_settings.getString(key, fallback).value_or(fallback);
}

LearningWordCardMode DataRepository::learningCardMode() const
{
    return CardModeSettings::learningCardMode(m_settings.getString(PreferenceKeys::wordLearningCardMode));
}

LearningWordCardMode DataRepository::reviewCardMode() const
{
    return CardModeSettings::reviewCardMode(m_settings.getString(PreferenceKeys::wordReviewCardMode));
}

bool DataRepository::reviewsFromSelectedCategories() const
{
    // An unset value counts as "selected"; any other stored text means reviews are not limited to
    // selected categories.
    return setting(PreferenceKeys::reviewWordsFromCategories, "selected") == "selected";
}

NativeLanguage DataRepository::nativeLanguage() const
{
    // A stored value outside the four known ones is treated as no language chosen.
    return nativeLanguageFromRawValue(setting(PreferenceKeys::nativeLanguage, "")).value_or(NativeLanguage::None);
}

int64_t DataRepository::queryCount(const std::string& sql, const std::optional<SQLParams>& parameters)
{
    auto rows = SQLiteBase::shared().query(sql, parameters);
    // No rows or an empty first row gives 0, as does a first value that is not an integer, such as
    // NULL.
    if (rows.empty() || rows.front().empty())
        return 0;
    const auto& value = rows.front().begin()->second;
    if (const auto* number = std::get_if<int64_t>(&value))
        return *number;
    return 0;
}

std::string DataRepository::formatDay(int64_t t) const
{
    return platform::Calendar::current()->formatDay(t);
}

std::string DataRepository::todayKey() const
{
    return formatDay(platform::currentClock().unixSeconds());
}

const std::string& wordWithoutArticles(Word& word)
{
    // Computed once per word object; later calls return the cached text. Without a German language
    // or an article pattern, the spelling is kept unchanged.
    if (!word.wordWithoutArticles) {
        const auto* german = Language::findForCode("deu");
        const auto* pattern = german ? german->articleRegex() : nullptr;
        word.wordWithoutArticles = pattern ? pattern->replaceAll(word.word(), "") : word.word();
    }
    return *word.wordWithoutArticles;
}
