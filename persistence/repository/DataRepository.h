#pragma once

#include "core/CategoryWordOrder.h"
#include "learning/rules/CardModes.h"
#include "learning/rules/SRS.h"
#include "learning/rules/WordStatus.h"
#include "learning/rules/WordsForReviewInfo.h"
#include "persistence/Category.h"
#include "persistence/DailyGoal.h"
#include "persistence/Example.h"
#include "persistence/NativeLanguage.h"
#include "persistence/Audio.h"
#include "persistence/Picture.h"
#include "persistence/SQLValue.h"
#include "persistence/Word.h"
#include "persistence/repository/ImportWordList.h"
#include "persistence/repository/RepositoryRecords.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Maybe.h"
#include "platform/rx/Single.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DatabaseContentVersion;
struct TransactionOutcome;

class BaseDefaults;
namespace platform::kit { class Image; }

// The order of the words of the browse screens.
enum class BrowseWordsOrder { None, Random, Alphabetical };

// The application's one data-access object over the learning database (SQLiteBase::shared()).
//
// Stream operations capture their arguments and run all their work synchronously in the body that
// runs on subscription; every subscription runs the body again. Callers subscribe on a background
// scheduler and observe on the main one. Errors are plain texts. Statement failures are logged by
// the connection and read as empty results; multi-row changes run in one transaction whose failure
// (BEGIN, the body or COMMIT) reaches the subscriber as an error.
//
// Values from outside the code (ids, texts typed or imported) are bound as parameters.
//
// Lifetime: the application's one (RepositoryDI::dataRepository()) lives for the whole process, so
// the stream bodies capture `this`; a test that builds its own keeps it past its subscriptions.
class DataRepository {
public:
    // Answers
    // One decision of the learner about one word. Each runs when subscribed, takes now once, applies
    // the learning rules and delivers the word it was given, with the new learning fields when the
    // answer applied. Transactional answers store fields and log rows together: a failed BEGIN, a
    // failing statement or a failed COMMIT reaches the subscriber as an error and leaves the word
    // object and the database as they were.
    // A learning-log row deleted by "learn again", kept with the answer so that undo can put it back.
    struct DeletedLog {
        int64_t id { 0 };
        int64_t timestamp { 0 };
        std::string localDate;
        int64_t wordId { 0 };
        int64_t mode { 0 };
        int64_t queue { 0 };
        int64_t step { 0 };
        int64_t nqueue { 0 };
        int64_t flags { 0 };
        bool operator==(const DeletedLog&) const = default;
    };
    // "Learn again" inserts no rows but may delete the word's live ones; they travel with the result.
    struct WordWithDeletedLogs : WordWithLogsIds {
        std::vector<DeletedLog> deletedLogs;
    };
    rx::Single<WordWithLogsIds> markWordKnown(Word word) const;
    rx::Single<WordWithLogsIds> restartLearningWord(Word word) const;
    rx::Single<WordWithLogsIds> finishLearningWord(Word word, WordCardMode cardMode) const;
    rx::Single<WordWithDeletedLogs> startLearningWord(Word word, WordCardMode cardMode) const;
    rx::Single<WordWithLogsIds> reviewSucceeded(Word word, WordCardMode cardMode) const;
    rx::Single<WordWithLogsIds> reviewFailed(Word word, WordCardMode cardMode) const;
    rx::Single<WordWithLogsIds> postponeWord(Word word, int64_t seconds) const;
    // Back to NEW (or, with `restart`, straight into learning), the word's log rows flagged as deleted.
    rx::Single<Word> resetWord(int64_t wordId, bool restart) const;
    // Takes back one answer: the saved fields, the log rows it inserted (deleted again) and the rows
    // it deleted (put back), in one transaction; then the card for the word as it is now.
    rx::Single<WordCardDataPtr> undoAnswer(int64_t wordId, SRS::WordFields fields, std::vector<int64_t> logsIds,
                                           std::optional<WordCardMode> cardMode, std::optional<std::vector<int64_t>> variantIds,
                                           std::vector<DeletedLog> deletedLogs = {}) const;
    // Answering ahead: runs `body` on this thread inside a transaction that is always rolled back.
    // The answers above, subscribed on this thread within it, join it instead of committing their
    // own, so `body` reads the database as it would be after them, and nothing of it stays. Holds the
    // connection throughout. False when the transaction could not start or `body` threw.
    bool withinRolledBackUnit(const std::function<void()>& body) const;
    // The first moment after `now` at which a word's due or postponement time, or that time less the
    // one-minute review margin, is reached: until then, which word is due stays as it is at `now`.
    std::optional<int64_t> nextScheduleChange(int64_t now) const;
    // The connection's content version (see SQLiteBase::contentVersion).
    std::optional<DatabaseContentVersion> contentVersion() const;

    struct StatValue {
        int64_t memorized { 0 };
        int64_t reviewed { 0 };
        int64_t learnedCompletely { 0 };
        int64_t alreadyKnown { 0 };
        std::optional<int64_t> periodStart;
        std::optional<int64_t> periodEnd;
        bool operator==(const StatValue&) const = default;
    };
    struct CombinedStatValue {
        int64_t memorizingNow { 0 };
        StatValue statAllTime;
        StatValue statPeriod;
        bool operator==(const CombinedStatValue&) const = default;
    };
    struct StreakData {
        int64_t currentStreak { 0 };
        int64_t bestStreak { 0 };
        bool operator==(const StreakData&) const = default;
    };
    enum class StatGroupBy { DAY, WEEK, MONTH };

    using Progress = std::function<void(double)>;
    using TransitionPairs = std::vector<std::pair<WordStatus, WordStatus>>;
    using Selection = std::optional<std::pair<Word, WordCardMode>>;

    // Random choices (which category, which candidate, the order of answers) come from the
    // process's random source, which tests replace with a scripted one.
    DataRepository(const BaseDefaults& settings, std::shared_ptr<ExtraWordFieldsFiller> extraWordFieldsFiller = nullptr);

    // ---- Shared helpers --------------------------------------------------------------------
    NativeLanguage nativeLanguage() const;
    static int64_t queryCount(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);
    std::string todayKey() const; // "yyyy-MM-dd" of now

    // ---- Categories and daily goals ---------------------------------------------------------
    rx::Single<std::vector<NativeLanguage>> getNativeLanguagesWithCategories() const;
    rx::Single<Category> getCategory(std::string id, bool withWordsCount) const;
    // What `getCategories` lists and counts; the defaults list every category, uncounted.
    struct CategoriesOptions {
        bool withWordsCount { false };
        bool withLearnedCount { false };
        std::optional<std::vector<WordStatus>> statuses; // of the counted words
        bool includeStandard { true };
        bool includeCustom { true };
        bool includeSelected { true };
        bool includeUnselected { true };
        std::vector<std::string> excludedIds;
        std::vector<std::string> onlyIds; // empty: no restriction
    };
    rx::Single<std::vector<Category>> getCategories(CategoriesOptions options) const;
    rx::Single<Category> createCategory(std::string name, std::optional<std::string> icon) const;
    rx::Single<Category> updateCategory(std::string id, std::string name, std::optional<std::string> icon) const;
    rx::Completable deleteCategory(std::string id) const;
    rx::Single<Category> setCategorySelected(std::string id) const;
    rx::Single<std::vector<Category>> setCategoriesSelected(std::vector<std::string> ids, bool selected) const;
    rx::Completable selectOnlyCategories(std::vector<std::string> ids) const;
    DailyGoal getOrCreateTodayGoal(std::optional<int64_t> goal) const;
    rx::Single<DailyGoal> getTodayGoal(std::optional<int64_t> goal) const;
    rx::Single<DailyGoal> increaseTodayGoal(std::optional<int64_t> goal, int64_t increase) const;
    rx::Single<DailyGoal> setTodayGoal(std::optional<int64_t> goal, std::optional<int64_t> adjustedGoal) const;
    static bool categoryComesBefore(const Category& a, const Category& b, NativeLanguage language);

    // ---- Pictures and audio --------------------------------------------------------------------------
    // Where missing audio content comes from (the word data service in the application). Returns
    // the bytes or throws rx::Error; only 2xx replies may count as content.
    using AudioFetcher = std::function<Blob(const std::string& id, const std::optional<std::string>& variant)>;
    void setAudioFetcher(AudioFetcher fetcher) { m_audioFetcher = std::move(fetcher); }
    rx::Single<Audio> getAudio(std::string id, bool fetchContent) const;
    struct WordAudiosOptions {
        bool fetchContent { false };    // download the content of audios stored without it
        bool onlyWithContent { false }; // leave out audios still without content
    };
    std::vector<Audio> loadWordAudios(int64_t wordId, std::optional<int64_t> variant, WordAudiosOptions options) const;
    rx::Single<std::vector<Audio>> getWordAudiosSingle(int64_t wordId, WordAudiosOptions options) const;
    static std::vector<Audio> getWordAudios(int64_t wordId);
    void fetchAudioContent(Audio& audio) const;
    static Audio saveAudio(const std::string& id, const std::optional<Blob>& content, bool isCustom, std::optional<int64_t> variant);
    static void setWordAudios(int64_t wordId, std::optional<int64_t> variant, const std::vector<Audio>& audios);
    rx::Completable saveWordAudios(int64_t wordId, std::optional<int64_t> variant, std::vector<Audio> audios) const;
    // Points the word at the picture of that origin (an existing row is reused as it is), then
    // deletes the word's previous picture when no other word uses it. Throws when the new picture
    // row cannot be written; the word then keeps its picture.
    static void setWordPicture(Word& word, const std::string& source, const std::string& sourceId,
                               const std::optional<Blob>& content, bool isCustom);
    rx::Completable saveWordPicture(Word word, std::string source, std::string sourceId, std::optional<Blob> content,
                                    bool isCustom) const;
    rx::Completable removeWordPicture(Word word) const;

    // ---- Learning queues ----------------------------------------------------------------------
    // The kinds of card the learning screen offers (from its appearance mode).
    struct CardKinds {
        bool allowNew { true };
        bool allowReview { true };
    };
    rx::Single<WordCardDataPtr> getLearningWords(std::optional<int64_t> excludeWordId, std::optional<int64_t> adjustedGoal,
                                                 int64_t learnedToday, CardKinds kinds) const;
    Selection getNextLearningWord(std::optional<int64_t> excludeWordId, std::optional<int64_t> adjustedGoal,
                                  int64_t learnedToday, CardKinds kinds) const;
    // The words in learning; with `upTo`, counting stops at that number.
    int64_t countWordsInLearning(std::optional<int64_t> region, NativeLanguage language, std::optional<int64_t> upTo = std::nullopt) const;
    Selection getRandomNewWord(int64_t now, NewWordsCardMode mode, bool excludePostponed) const;
    Selection getRandomLearningWord(int64_t now, LearningWordCardMode mode, bool onlyDue, std::optional<int64_t> excludeWordId) const;
    struct ReviewWordOptions {
        bool onlySelected { true }; // only words of selected categories
        bool withMargin { false };  // words due within the next 60 seconds count as due
        std::optional<int64_t> excludeWordId;
    };
    Selection getRandomReviewWord(int64_t now, LearningWordCardMode mode, ReviewWordOptions options) const;
    // Writes the twelve learning columns of the word row (absent values as NULL); a word without an
    // id matches no row. Throws rx::Error("database error") when the statement fails.
    static void updateWordSrs(const SRS::WordFields& fields, std::optional<int64_t> wordId);

    // ---- Word cards -------------------------------------------------------------------------------
    WordCardDataPtr makeWordCardData(const std::optional<Word>& word, std::optional<WordCardMode> cardMode,
                                     const std::optional<std::vector<int64_t>>& variantIds = std::nullopt) const;
    std::vector<Word> getSelectionVariants(const Word& word, const std::vector<Category>& categories) const;

    // ---- Review information and reminder words -------------------------------------------------------
    int64_t countReviewWords(int64_t now, LearningWordCardMode mode, bool onlySelected, std::optional<int64_t> region) const;
    int64_t countWordsDueForReview() const;
    std::optional<int64_t> getNextReviewTs() const;
    WordsForReviewInfo getWordsForReviewInfo() const;
    rx::Single<WordsForReviewInfo> getWordsForReviewInfoSingle() const;
    struct ReviewNotificationWords {
        std::optional<int64_t> lastDueTs;
        int64_t count { 0 };
        std::vector<std::string> words;
    };
    ReviewNotificationWords getWordsForReviewNotification(int64_t maxCount) const;

    // ---- Word storage and edits -------------------------------------------------------------------
    rx::Maybe<Word> getWordOptional(int64_t id) const;
    rx::Single<Word> getWord(int64_t id) const;
    rx::Single<WordWithCategories> getWordWithCategories(int64_t id) const;
    rx::Single<std::vector<Word>> getCategoryWords(std::string categoryId, CategoryWordOrder order) const;
    rx::Single<std::vector<WordWithCategories>> findSameWords(const std::string& text) const;
    rx::Single<Word> saveNewWord(std::string word, std::string transcription, std::optional<int64_t> partsOfSpeech,
                                 std::string translation, std::vector<Example> examples, bool startLearning,
                                 std::optional<std::string> extSource, std::optional<std::string> extSourceId,
                                 std::string categoryId) const;
    rx::Single<Word> updateWord(int64_t wordId, std::string word, std::string transcription, std::optional<int64_t> partsOfSpeech,
                                std::vector<Example> examples, std::string translation) const;
    rx::Completable clearCategory(std::string categoryId) const;
    rx::Completable removeWordsFromCategories(std::vector<int64_t> wordIds, std::optional<std::vector<std::string>> categoryIds) const;
    rx::Completable copyWordsToCategory(std::vector<int64_t> wordIds, std::string categoryId) const;
    static void linkWordsToCategories(const std::vector<std::pair<int64_t, std::string>>& pairs);
    static void unlinkWords(const std::vector<int64_t>& wordIds, const std::optional<std::vector<std::string>>& categoryIds);
    // The ids of the words linked to the category.
    static std::vector<int64_t> categoryWordIds(const std::string& categoryId);
    struct CategoriesOfWordsOptions {
        bool onlyNamed { false };    // only categories named in the native language
        bool onlySelected { false }; // only selected categories
    };
    std::vector<Category> getCategoriesOfWords(const std::optional<std::vector<Word>>& words, CategoriesOfWordsOptions options) const;
    static std::optional<Word> findWordByExternalSource(const std::string& source, const std::string& sourceId);
    // Of the given audios, deletes those no word links any more.
    static void deleteOrphanAudios(const std::vector<std::string>& audioIds);
    // Deletes the pictures of the words that no word outside the list uses.
    static void deleteOrphanPictures(const std::vector<Word>& words);

    // ---- Word import --------------------------------------------------------------------------------
    // The file's words split into those to insert (by their index in the file, in file order; the
    // first of several with one match key) and the stored words that match (each once), with the
    // stored words each matched file word found.
    struct PreparedImport {
        std::vector<uint32_t> fresh;
        ImportMatches stored;
        // For the k-th file word that matched: its stored words are the entries of `stored` at
        // matchIndexes[matchStarts[k] .. matchStarts[k + 1]), the oldest word (smallest id) first.
        std::vector<uint32_t> matchStarts { 0 };
        std::vector<uint32_t> matchIndexes;
        size_t matchedWords() const { return matchStarts.size() - 1; }
        // The entries of `stored` an import into `categoryId` (none: a new category) stands for:
        // one per matched file word, the one the category holds already, else the oldest; each once,
        // in the order of the file.
        std::vector<uint32_t> chosenStored(const std::optional<std::string>& categoryId) const;
    };
    // Shared, so that a file of many words is not copied on its way to the subscriber.
    rx::Single<std::shared_ptr<const PreparedImport>> prepareImport(std::shared_ptr<const ImportWordList> words, Progress progress) const;
    // Where an import puts its words: into a stored category, or (no id) into a new custom one of
    // that name and icon (the name stored trimmed; an empty or taken name is refused as
    // createCategory refuses it).
    struct ImportTarget {
        std::optional<std::string> categoryId;
        std::string newName;
        std::optional<std::string> newIcon;
    };
    struct ImportOutcome {
        std::string categoryId;
        // The new words' ids in the order of `prepared.fresh`, 0 for a word whose insert failed.
        std::vector<int64_t> ids;
    };
    // The last step inside an import's transaction, given the new words' ids (as ImportOutcome's):
    // their pictures and sounds. What it throws rolls the whole import back.
    using ImportMediaStep = std::function<void(const std::vector<int64_t>& ids)>;
    // The whole import as one transaction: the new category (for a target without id), the new
    // words (each a new word: no id, no learning state), the links of these and of the chosen
    // stored matches to the category, then `media`. The words go in a bounded batch at a time;
    // before each batch the end of the program (platform::ShutdownCancelled) rolls everything back,
    // and a process killed on the way leaves nothing either (SQLite's journal undoes it at the next
    // open). A word whose insert failed is logged and skipped; any other failure rolls the whole
    // import back.
    rx::Single<std::shared_ptr<const ImportOutcome>> importIntoCategory(std::shared_ptr<const ImportWordList> words,
        std::shared_ptr<const PreparedImport> prepared, ImportTarget target, Progress progress, ImportMediaStep media = {}) const;
    // importIntoCategory into the stored category `categoryId`, without media: the new words' ids.
    rx::Single<std::shared_ptr<const std::vector<int64_t>>> importWords(std::shared_ptr<const ImportWordList> words,
        std::shared_ptr<const PreparedImport> prepared, std::string categoryId, Progress progress) const;
    // How many new words one step of importWords reads, inserts and links.
    static constexpr size_t kImportBatch = 500;
    std::vector<WordWithCategoriesIds> findImportMatches(const std::vector<Word>& chunk, NativeLanguage language) const;
    static std::string importKey(const Word& word, NativeLanguage language);

    // ---- Word lists, search and browse -----------------------------------------------------------------
    rx::Single<bool> hasWordsWithTranscription() const;
    rx::Single<int64_t> countWordsWithStatuses(std::vector<WordStatus> statuses) const;
    rx::Single<std::vector<SearchWord>> searchWords(std::string query) const;
    // Where a word search goes on. A search lists the words whose spelling or translation is the
    // whole query first, then the others that hold it, each part by spelling, category name, word id
    // and category id; a page starts after the row the page before it ended with.
    struct SearchCursor {
        struct Key {
            std::string word;
            std::string categoryName;
            int64_t id { 0 };
            std::string categoryId;
        };
        std::string query;
        bool started { false };         // the fields below are known
        std::vector<int64_t> exactIds;  // the words the query names exactly, found by the first page
        bool pastExact { false };       // the exact matches are all read
        bool alongSpelling { false };   // the others are read along the spelling index, not from their trigrams
        std::optional<Key> after;       // the last row read of the current part
        static SearchCursor start(std::string query)
        {
            SearchCursor cursor;
            cursor.query = std::move(query);
            return cursor;
        }
    };
    struct SearchPage {
        std::vector<SearchWord> words;
        std::optional<SearchCursor> next; // none after the last row
    };
    // The next `limit` rows of a search from `from` on (all of them for a limit of 0): the rows of
    // searchWords, in its order.
    rx::Single<SearchPage> searchWordsPage(SearchCursor from, int limit) const;
    std::vector<Word> selectCategoryWords(const std::string& categoryId, CategoryWordOrder order) const;
    // `cardCategoryIds`, when given, names the categories the cards show and rank first for the
    // guessing game in place of `categoryIds`, which then only filters the words (a resumed browse
    // session selects its stored words by id alone and still names the setup's categories).
    rx::Single<std::vector<WordCardDataPtr>> getBrowseWords(std::optional<std::vector<int64_t>> wordIds,
                                                            std::optional<std::vector<WordStatus>> statuses,
                                                            std::vector<std::string> categoryIds, BrowseWordsOrder order,
                                                            bool withVariants, WordCardMode cardMode,
                                                            std::optional<std::vector<std::string>> cardCategoryIds = std::nullopt) const;
    std::vector<Word> selectBrowseWords(NativeLanguage language, const std::optional<std::vector<int64_t>>& wordIds,
                                        const std::optional<std::vector<WordStatus>>& statuses,
                                        const std::vector<std::string>& categoryIds, BrowseWordsOrder order) const;
    static bool alphabeticallyBefore(Word& a, Word& b);
    static bool statusBefore(Word& a, Word& b, int64_t now);

    // ---- Statistics and streaks --------------------------------------------------------------------
    struct TransitionCountOptions {
        bool distinct { true };     // each word once, else every matching log row
        bool excludeAuto { false }; // leave out rows written for the other direction automatically
    };
    int64_t countWordsWithTransitions(const TransitionPairs& pairs, LearningWordCardMode cardMode, std::optional<int64_t> from,
                                      std::optional<int64_t> to, TransitionCountOptions options) const;
    int64_t countReviewedWords(std::optional<int64_t> from, std::optional<int64_t> to) const;
    // The words memorised in both directions that have a memorising answer in [from, to), the later
    // direction's first one before `to`: countWordsWithTransitions of that step by the kept figures.
    int64_t countMemorizedWordsIn(std::optional<int64_t> from, std::optional<int64_t> to) const;
    StatValue getPeriodStat(std::optional<int64_t> from, std::optional<int64_t> to) const;
    rx::Single<CombinedStatValue> getCombinedStat(int64_t from, int64_t to) const;
    // Whether every log row's day lies in [from, to) (an absent bound holds for every day).
    bool periodCoversWholeLog(std::optional<int64_t> from, std::optional<int64_t> to) const;
    // getPeriodStat, kept between reads while the database content stays the same: the start tab
    // shows the all-time counts beside every period and switches between periods back and forth.
    StatValue getPeriodStatKept(std::optional<int64_t> from, std::optional<int64_t> to) const;
    StatValue getAllTimeStat() const; // getPeriodStatKept(nullopt, nullopt)
    // After a committed transaction of the repository's own answer paths whose log changes (rows
    // added, removed or restored) all lie on `earliestDay` or later (none: the log is untouched):
    // the kept counts of periods ending by that day stay kept across it. Any other change of the
    // database, or a transaction that did not start from the kept counts' version, lets the next
    // read count everything anew.
    void keepPeriodStatsAcross(const TransactionOutcome& outcome, const std::optional<std::string>& earliestDay) const;
    // The chart's bars from `start` to `end`, kept between reads as getPeriodStatKept keeps its counts
    // (any change of the database lets the next read count them anew).
    rx::Single<std::vector<StatValue>> getStatTimeline(StatGroupBy groupBy, int64_t start, int64_t end) const;
    // The values of each of `periods` ([start, end) each), read by one grouped statement; `months`
    // when they are consecutive calendar months.
    std::vector<StatValue> statTimeline(const std::vector<std::pair<int64_t, int64_t>>& periods, bool months) const;
    // A period [start, end) whose start or end may be absent (no bound on that side).
    using OpenPeriod = std::pair<std::optional<int64_t>, std::optional<int64_t>>;
    // The values of each of `periods` counted from the log itself, while the figures its triggers
    // keep are not built: one read of the rows that count, in day order, for all the periods when
    // each ends by the next one's start (only the first without start, only the last without end),
    // else one read per period. The same counts as those read from the kept figures. With `span`,
    // also the counts of the one period from the first start to the last end, from the same read.
    std::vector<StatValue> statsFromLog(const std::vector<OpenPeriod>& periods, StatValue* span = nullptr) const;
    rx::Single<std::vector<StatValue>> getWeekStats() const;
    StreakData getStreakData() const;
    rx::Single<StreakData> getStreakDataSingle() const;
    struct MemorizedWordsOptions {
        bool eitherDirection { false }; // a word counts once either direction is memorised, else both
        bool todayOnly { false };
    };
    int64_t countMemorizedWords(MemorizedWordsOptions options) const;
    rx::Single<int64_t> countMemorizedWordsSingle(MemorizedWordsOptions options) const;
    int64_t countReviewAnswersToday() const;
    int64_t getFirstActivityYear() const;
    rx::Single<int64_t> getFirstActivityYearSingle() const;
    std::vector<int> getMostActiveHours(int days, bool allTime) const;

    // ---- Progress resets and direction merges -----------------------------------------------------
    rx::Single<std::vector<Word>> resetWords(std::optional<std::vector<Word>> words) const;
    std::vector<Word> updateWordsAndLogFlags(std::vector<Word> words, bool startLearning) const;
    rx::Completable resetAllProgress() const;
    rx::Completable mergeLearningDirections() const;
    rx::Completable mergeReviewDirections() const;

private:
    std::string setting(std::string_view key, const std::string& fallback) const;
    // Inside a transaction: inserts a new custom category (the name trimmed already). Throws for an
    // empty name and for one another custom category has.
    Category insertCustomCategory(const std::string& name, const std::optional<std::string>& icon) const;
    // The card-mode settings and the review source, read anew on every call.
    LearningWordCardMode learningCardMode() const;
    LearningWordCardMode reviewCardMode() const;
    bool reviewsFromSelectedCategories() const;
    std::string formatDay(int64_t t) const;
    // A uniformly drawn index below n (n at least 1).
    static size_t drawIndex(size_t n);

    const BaseDefaults& m_settings;
    std::shared_ptr<ExtraWordFieldsFiller> m_extraWordFieldsFiller;
    // The period counts read at one content version; shared by copies, which read the same database.
    // Guarded by its own mutex, as streams run on background threads.
    struct PeriodStatMemo;
    static std::shared_ptr<PeriodStatMemo> makePeriodStatMemo();
    std::shared_ptr<PeriodStatMemo> m_periodStatMemo;
    AudioFetcher m_audioFetcher;

    // Picture data
public:
    // Where the content of provider pictures comes from (the word data service's picture endpoint
    // when none is set). Returns the bytes or throws rx::Error; only 2xx replies count as content.
    using PictureFetcher = std::function<Blob(const std::string& source, const std::string& sourceId)>;
    void setPictureFetcher(PictureFetcher fetcher);
    // The word's picture, its content fetched and stored first when the row has none. Throws
    // rx::Error. Blocks while downloading, so never on the main thread.
    platform::kit::Image getPictureData(const Word& word) const;
    rx::Single<platform::kit::Image> getPictureDataSingle(Word word) const;
    // A picture by web address, kept in memory (80 addresses, emptied on a memory warning).
    rx::Single<platform::kit::Image> downloadPicture(std::string url) const;
    // GET of a web address without the account's token, with time limits and a size cap. Returns
    // the body of a 2xx reply; throws rx::Error otherwise. Blocks, so never on the main thread.
    Blob downloadDataSync(const std::string& url) const;
    int64_t urlPicturesCacheCount() const;

    struct PictureDownloads;

private:
    static std::shared_ptr<PictureDownloads> makePictureDownloads();
    std::shared_ptr<PictureDownloads> m_pictureDownloads = makePictureDownloads();
};

// The spelling without a leading German article, cached on the row object.
const std::string& wordWithoutArticles(Word& word);
