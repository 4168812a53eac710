/*
 * Sets up and tears down the environment each repository test runs in, then gives the tests
 * helpers to fill and read that environment. The constructor installs the fixture's virtual clock,
 * swaps in a fresh preference store, opens an in-memory database, sets the native language and
 * scripts empty random draws. The destructor undoes each of these. The helpers insert categories,
 * words, schedules and logs through the test-data support or raw SQL, and read back counts and
 * single words, all on the shared connection the repository under test also uses.
 */
#include "RepositoryFixture.h"

#include "persistence/SQLiteBase.h"
#include "tests/support/fixtures/TestData.h"

RepositoryTest::RepositoryTest()
{
    platform::setCurrentClock(&clock);
    // The replaced store is kept so the destructor can restore it; it must be installed before
    // setSetting below, which writes to whichever store is standard at that moment.
    previousStore = platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
    testdata::openMemoryDatabase();
    setSetting("native_language", "RUS");
    // An empty script still gets the 64 padding zeros, so every draw is 0 until a test scripts its
    // own.
    scriptDraws({});
}

RepositoryTest::~RepositoryTest()
{
    // Clock and random source are reset to null so the platform keeps no pointer to these members
    // once the fixture is destroyed.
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
    // The new source is registered before the move assignment destroys the previous one, so the
    // platform never points at a freed source.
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
    return testdata::addCategory({ .id = id, .nameRus = nameRus, .nameEng = nameEng, .isSelected = selected, .isCustom = custom });
}

Word RepositoryTest::addWord(const std::string& text, const std::vector<std::string>& categories, const std::optional<std::string>& rus,
                             int64_t qRec, int64_t qRep)
{
    return testdata::addWord({ .text = text, .rus = rus, .queueRecognition = qRec, .queueReproduction = qRep }, categories);
}

void RepositoryTest::setSchedule(int64_t wordId, std::optional<int64_t> tRec, std::optional<int64_t> iRec, std::optional<int64_t> tRep,
                                 std::optional<int64_t> iRep)
{
    // Writes the schedule columns directly, so tests can place due times exactly without going
    // through the repository's scheduling.
    SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, i_rec = ?, t_rep = ?, i_rep = ? WHERE id = ?",
                                 SQLParams {optionalValue(tRec), optionalValue(iRec), optionalValue(tRep), optionalValue(iRep), wordId});
}

void RepositoryTest::addLog(int64_t wordId, const std::string& day, int64_t mode, int64_t queue, int64_t nqueue, int64_t flags,
                            std::optional<int64_t> timestamp)
{
    testdata::addLog(wordId, day, mode, queue, nqueue, flags, timestamp);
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
    // Only callbacks that run before subscribe returns are seen: "" on completion, the message on
    // error, and "<nothing>" if neither fired.
    auto subscription = completable.asObservable().subscribe([](const rx::Unit&) {}, [&](const rx::Error& e) { outcome = e.message(); },
        [&] { outcome = ""; });
    return outcome;
}
