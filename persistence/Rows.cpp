// The small row objects: links, log, daily goals, settings and media.
#include "persistence/Audio.h"
#include "persistence/DailyGoal.h"
#include "persistence/Log.h"
#include "persistence/Picture.h"
#include "persistence/Settings.h"
#include "persistence/WordAudio.h"
#include "persistence/WordCategory.h"

// The one list of column names and members for this row: the row constructor hands it to
// readColumns and values() hands it to columnValues, so a new column needs only one visit line
// here.
template <typename Self, typename Visit>
void WordCategory::columns(Self& self, Visit&& visit)
{
    visit("id", self.id);
    visit("word_id", self.wordId);
    visit("category_id", self.categoryId);
}

// Fills each member listed in columns from the row's column of the same name.
WordCategory::WordCategory(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues WordCategory::values() const
{
    return columnValues(*this);
}

// The id is not a constructor argument, so it stays empty until the row is read back or inserted.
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

// Same visit order for reading and writing; "local_date" maps to localDate and the remaining names
// match their members.
template <typename Self, typename Visit>
void Log::columns(Self& self, Visit&& visit)
{
    visit("id", self.id);
    visit("timestamp", self.timestamp);
    visit("local_date", self.localDate);
    visit("word_id", self.wordId);
    visit("mode", self.mode);
    visit("queue", self.queue);
    visit("step", self.step);
    visit("nqueue", self.nqueue);
    visit("flags", self.flags);
}

Log::Log(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues Log::values() const
{
    return columnValues(*this);
}

// The visit list has no id column; the row is identified only by what is listed here.
DailyGoal::DailyGoal(std::string date, std::optional<int64_t> goal, std::optional<int64_t> adjustedGoal)
    : date(std::move(date))
    , goal(goal)
    , adjustedGoal(adjustedGoal)
{
}

template <typename Self, typename Visit>
void DailyGoal::columns(Self& self, Visit&& visit)
{
    visit("date", self.date);
    visit("goal", self.goal);
    visit("adjusted_goal", self.adjustedGoal);
}

DailyGoal::DailyGoal(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues DailyGoal::values() const
{
    return columnValues(*this);
}

Settings::Settings(std::string name, std::optional<std::string> value)
    : name(std::move(name))
    , value(std::move(value))
{
}

// The value is optional, so a setting can hold a name with an empty value column.
template <typename Self, typename Visit>
void Settings::columns(Self& self, Visit&& visit)
{
    visit("name", self.name);
    visit("value", self.value);
}

Settings::Settings(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues Settings::values() const
{
    return columnValues(*this);
}

// Built for insertion: id stays empty until didInsert stores the row id the insert produced.
Picture::Picture(std::string source, std::string sourceId, std::optional<Blob> content, int64_t isCustom)
    : source(std::move(source))
    , sourceId(std::move(sourceId))
    , content(std::move(content))
    , isCustom(isCustom)
{
}

// The content blob is optional, so a picture can be written with its content column empty.
template <typename Self, typename Visit>
void Picture::columns(Self& self, Visit&& visit)
{
    visit("id", self.id);
    visit("source", self.source);
    visit("source_id", self.sourceId);
    visit("content", self.content);
    visit("is_custom", self.isCustom);
}

Picture::Picture(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues Picture::values() const
{
    return columnValues(*this);
}

// Unlike Picture, the id is a text handed in by the caller rather than taken from an insert.
Audio::Audio(std::optional<std::string> id, std::optional<int64_t> isCustom, std::optional<Blob> content, std::optional<int64_t> pronunciationVariant)
    : id(std::move(id))
    , isCustom(isCustom)
    , content(std::move(content))
    , pronunciationVariant(pronunciationVariant)
{
}

// is_custom is left out of the shared list so that reading and writing can treat it differently;
// "var" holds the pronunciation variant.
template <typename Self, typename Visit>
void Audio::columns(Self& self, Visit&& visit)
{
    visit("id", self.id);
    visit("content", self.content);
    visit("var", self.pronunciationVariant);
}

Audio::Audio(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
    isCustom = requiredInt(row, "is_custom"); // read as required, written only when set
}

// Starts from the listed columns and adds is_custom only when isCustom has a value; otherwise that
// column is absent from the written values.
ColumnValues Audio::values() const
{
    ColumnValues values = columnValues(*this);
    if (isCustom)
        values.emplace("is_custom", *isCustom);
    return values;
}

WordAudio::WordAudio(int64_t wordId, std::string audioId, int64_t order)
    : wordId(wordId)
    , audioId(std::move(audioId))
    , order(order)
{
}

// The position among a word's audios is stored in the "ord" column.
template <typename Self, typename Visit>
void WordAudio::columns(Self& self, Visit&& visit)
{
    visit("id", self.id);
    visit("word_id", self.wordId);
    visit("audio_id", self.audioId);
    visit("ord", self.order);
}

WordAudio::WordAudio(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues WordAudio::values() const
{
    return columnValues(*this);
}
