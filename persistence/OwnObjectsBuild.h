#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>

class SQLiteBase;

// Gives the database file the objects of ours it lacks (see Schema::createOwnIndexes) while the
// application goes on with the shared connection, so that the first open of a file from an older
// build shows the main screen as soon as any start does.
//
// The review figures, the costly part, are made from a copy of the log on a connection of their
// own: the log is copied in short steps into a build file beside the database, the figures are made
// there, and then moved into the database in one transaction, which also makes anew those of the
// words whose log rows changed after the copy began (temporary triggers of the shared connection
// note them). The category counts, the trigram table and the plain indexes are then made in the
// database, one transaction each. Readers do without a group until it is in place (Schema::isKept);
// the build waits for the ones still reading when it must detach the build file, and goes on.
//
// Nothing reaches the database file before a group's transaction commits: a build that fails or is
// killed leaves the file as it was, and the next start builds again (and removes a build file that
// a killed run left, see DatabaseManager).
class OwnObjectsBuild {
public:
    // `database`: the file that SQLiteBase::shared() has open.
    explicit OwnObjectsBuild(std::filesystem::path database);
    // Ends what the build left on the shared connection and removes the build file.
    ~OwnObjectsBuild();
    OwnObjectsBuild(const OwnObjectsBuild&) = delete;
    OwnObjectsBuild& operator=(const OwnObjectsBuild&) = delete;

    // The steps, in this order, each on the calling thread; false when the build stops: cancelled,
    // the shared connection closed or opened anew, a statement failed, or (install) so many words
    // changed since the copy that the build must begin again (overtaken()).
    bool copyLog();
    bool makeFigures();
    bool install();

    // Every step; a build that changes overtook begins again, a few times at most. True when
    // nothing lacks afterwards.
    bool run();

    // Stops the build at its next statement, and the one it makes the figures with at once; any thread.
    void cancel();
    // Stops it at once wherever it is: cancel(), and whatever statement runs on the shared
    // connection is interrupted as well, the learner's too. For the end of the program.
    void interrupt();

    // Called on the build's thread whenever it begins to wait for readers of the shared connection to
    // finish before it detaches the build file or puts objects in place (see SQLiteBase::runAlone).
    // Set before the build runs.
    void setWaitingForReaders(std::function<void()> waiting) { m_waitingForReaders = std::move(waiting); }

    bool overtaken() const { return m_overtaken; }
    // The file the figures are made in, beside the database.
    const std::filesystem::path& buildFile() const { return m_buildFile; }
    // Removes the build file of `database` and its journal: what a build that was killed left.
    // Only while no build of it runs.
    static void removeBuildFile(const std::filesystem::path& database);

    // More words than this changed since the copy: making their figures anew in the install would
    // hold the connection longer than a new build takes.
    static constexpr int64_t kMostChangedWords = 2000;

private:
    // Whether the build may go on: not cancelled, the connection still the one it began on.
    bool current() const;
    // Runs `body` once no reader of the shared connection is unfinished (SQLiteBase::runAlone); false
    // when the build stopped first.
    bool alone(const std::function<void()>& body);
    // Attaches the build file to the shared connection or detaches it; false when that failed.
    bool attach(bool attached);
    void stopNoting();
    void removeBuildFile();
    bool fail(const char* step);

    std::filesystem::path m_database;
    std::filesystem::path m_buildFile;
    uint64_t m_opening { 0 };
    bool m_figures { false }; // the review figures are to be made
    bool m_overtaken { false };
    bool m_attached { false };
    std::atomic<bool> m_cancelled { false };
    std::mutex m_mutex; // guards m_making
    SQLiteBase* m_making { nullptr }; // the build file's connection while the figures are made
    std::function<void()> m_waitingForReaders;
};
