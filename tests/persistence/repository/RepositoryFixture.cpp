#include "RepositoryFixture.h"

#include "persistence/Schema.h"
#include "persistence/SQLiteBase.h"

RepositoryTest::RepositoryTest()
{
    platform::setCurrentClock(&clock);
    previousStore = platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
    auto& db = SQLiteBase::shared();
    db.close();
    EXPECT_TRUE(db.open(":memory:"));
    EXPECT_TRUE(Schema::create(db));
    setSetting("native_language", "RUS");
    scriptDraws({});
}

RepositoryTest::~RepositoryTest()
{
    SQLiteBase::shared().close();
    platform::PreferenceStore::setStandard(previousStore);
    platform::setCurrentClock(nullptr);
    platform::setRandomSource(nullptr);
}

void RepositoryTest::scriptDraws(std::vector<int64_t> draws)
{
    // The scripted source starts over after its last draw: enough 0s that no card reaches it again.
    draws.resize(draws.size() + 64, 0);
    auto next = std::make_unique<platform::ScriptedRandom>(std::move(draws));
    platform::setRandomSource(next.get());
    random = std::move(next);
}

void RepositoryTest::setSetting(const std::string& key, const std::string& value)
{
    platform::PreferenceStore::standard().setString(key, value);
}

Category RepositoryTest::addCategory(const std::string& id, const std::optional<std::string>& nameRus, bool selected, bool custom,
                                     const std::optional<std::string>& nameEng)
{
    Category category;
    category.id = id;
    category.nameRus = nameRus;
    category.nameEng = nameEng;
    category.isSelected = selected ? 1 : 0;
    category.isCustom = custom ? 1 : 0;
    EXPECT_NE(category.insert(), 0);
    return category;
}

Word RepositoryTest::addWord(const std::string& text, const std::vector<std::string>& categories, const std::optional<std::string>& rus,
                             int64_t qRec, int64_t qRep)
{
    Word word;
    word.setWord(text);
    word.rus = rus;
    word.queueRecognition = qRec;
    word.queueReproduction = qRep;
    EXPECT_NE(word.insert(), 0);
    for (const auto& category : categories)
        SQLiteBase::shared().execute("INSERT INTO word_category (word_id, category_id) VALUES (?, ?)", SQLParams {*word.id, category});
    return word;
}

void RepositoryTest::setSchedule(int64_t wordId, std::optional<int64_t> tRec, std::optional<int64_t> iRec, std::optional<int64_t> tRep,
                                 std::optional<int64_t> iRep)
{
    SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, i_rec = ?, t_rep = ?, i_rep = ? WHERE id = ?",
                                 SQLParams {optionalValue(tRec), optionalValue(iRec), optionalValue(tRep), optionalValue(iRep), wordId});
}

void RepositoryTest::addLog(int64_t wordId, const std::string& day, int64_t mode, int64_t queue, int64_t nqueue, int64_t flags,
                            std::optional<int64_t> timestamp)
{
    auto ts = timestamp ? *timestamp : platform::Calendar::current()->parseDay(day).value_or(0) + 3600;
    Log log(ts, day, wordId, mode, queue, 1, nqueue, flags);
    EXPECT_NE(log.insert(), 0);
}

int64_t RepositoryTest::count(const std::string& sql)
{
    return DataRepository::queryCount(sql);
}

std::optional<Word> RepositoryTest::word(int64_t id)
{
    return SQLTable::findByKey<Word>(id);
}

std::string outcomeOf(const rx::Completable& completable)
{
    std::string outcome = "<nothing>";
    auto subscription = completable.asObservable().subscribe([](const rx::Unit&) {}, [&](const rx::Error& e) { outcome = e.message(); },
        [&] { outcome = ""; });
    return outcome;
}
