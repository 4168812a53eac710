// The small row objects: links, log, daily goals, settings and media.
#include "persistence/Audio.h"
#include "persistence/DailyGoal.h"
#include "persistence/Log.h"
#include "persistence/Picture.h"
#include "persistence/Settings.h"
#include "persistence/WordAudio.h"
#include "persistence/WordCategory.h"

WordCategory::WordCategory(const Row& row)
    : SQLTable(row)
    , id(optionalInt(row, "id"))
    , wordId(requiredInt(row, "word_id"))
    , categoryId(requiredText(row, "category_id"))
{
}

ColumnValues WordCategory::values() const
{
    return { { "id", optionalValue(id) }, { "word_id", wordId }, { "category_id", categoryId } };
}

Log::Log(int64_t timestamp, std::string localDate, int64_t wordId, int64_t mode, int64_t queue, int64_t step, int64_t nqueue, int64_t flags)
    : timestamp(timestamp)
    , localDate(std::move(localDate))
    , wordId(wordId)
    , mode(mode)
    , queue(queue)
    , step(step)
    , nqueue(nqueue)
    , flags(flags)
{
}

Log::Log(const Row& row)
    : SQLTable(row)
    , id(optionalInt(row, "id"))
    , timestamp(requiredInt(row, "timestamp"))
    , localDate(requiredText(row, "local_date"))
    , wordId(requiredInt(row, "word_id"))
    , mode(requiredInt(row, "mode"))
    , queue(requiredInt(row, "queue"))
    , step(requiredInt(row, "step"))
    , nqueue(requiredInt(row, "nqueue"))
    , flags(requiredInt(row, "flags"))
{
}

ColumnValues Log::values() const
{
    return {
        { "id", optionalValue(id) },
        { "timestamp", timestamp },
        { "local_date", localDate },
        { "word_id", wordId },
        { "mode", mode },
        { "queue", queue },
        { "step", step },
        { "nqueue", nqueue },
        { "flags", flags },
    };
}

DailyGoal::DailyGoal(std::string date, std::optional<int64_t> goal, std::optional<int64_t> adjustedGoal)
    : date(std::move(date))
    , goal(goal)
    , adjustedGoal(adjustedGoal)
{
}

DailyGoal::DailyGoal(const Row& row)
    : SQLTable(row)
    , date(requiredText(row, "date"))
    , goal(optionalInt(row, "goal"))
    , adjustedGoal(optionalInt(row, "adjusted_goal"))
{
}

ColumnValues DailyGoal::values() const
{
    return { { "date", date }, { "goal", optionalValue(goal) }, { "adjusted_goal", optionalValue(adjustedGoal) } };
}

Settings::Settings(std::string name, std::optional<std::string> value)
    : name(std::move(name))
    , value(std::move(value))
{
}

Settings::Settings(const Row& row)
    : SQLTable(row)
    , name(requiredText(row, "name"))
    , value(optionalText(row, "value"))
{
}

ColumnValues Settings::values() const
{
    return { { "name", name }, { "value", optionalValue(value) } };
}

Picture::Picture(std::string source, std::string sourceId, std::optional<Blob> content, int64_t isCustom)
    : source(std::move(source))
    , sourceId(std::move(sourceId))
    , content(std::move(content))
    , isCustom(isCustom)
{
}

Picture::Picture(const Row& row)
    : SQLTable(row)
    , id(optionalInt(row, "id"))
    , source(requiredText(row, "source"))
    , sourceId(requiredText(row, "source_id"))
    , content(optionalBlob(row, "content"))
    , isCustom(requiredInt(row, "is_custom"))
{
}

ColumnValues Picture::values() const
{
    return {
        { "id", optionalValue(id) },
        { "source", source },
        { "source_id", sourceId },
        { "content", optionalValue(content) },
        { "is_custom", isCustom },
    };
}

Audio::Audio(std::optional<std::string> id, std::optional<int64_t> isCustom, std::optional<Blob> content, std::optional<int64_t> pronunciationVariant)
    : id(std::move(id))
    , isCustom(isCustom)
    , content(std::move(content))
    , pronunciationVariant(pronunciationVariant)
{
}

Audio::Audio(const Row& row)
    : SQLTable(row)
    , id(optionalText(row, "id"))
    , isCustom(requiredInt(row, "is_custom"))
    , content(optionalBlob(row, "content"))
    , pronunciationVariant(optionalInt(row, "var"))
{
}

ColumnValues Audio::values() const
{
    ColumnValues columns {
        { "id", optionalValue(id) },
        { "content", optionalValue(content) },
        { "var", optionalValue(pronunciationVariant) },
    };
    if (isCustom)
        columns.emplace("is_custom", *isCustom);
    return columns;
}

WordAudio::WordAudio(int64_t wordId, std::string audioId, int64_t order)
    : wordId(wordId)
    , audioId(std::move(audioId))
    , order(order)
{
}

WordAudio::WordAudio(const Row& row)
    : SQLTable(row)
    , id(optionalInt(row, "id"))
    , wordId(requiredInt(row, "word_id"))
    , audioId(requiredText(row, "audio_id"))
    , order(requiredInt(row, "ord"))
{
}

ColumnValues WordAudio::values() const
{
    return { { "id", optionalValue(id) }, { "word_id", wordId }, { "audio_id", audioId }, { "ord", order } };
}
