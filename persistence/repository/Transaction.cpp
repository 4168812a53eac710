#include "persistence/repository/Transaction.h"

#include "persistence/SQLiteBase.h"
#include "platform/rx/Error.h"

#include <sqlite3.h>

#include <exception>
#include <thread>

namespace {

// Notes a rollback made on the thread that runs the transaction. The transaction holds the
// connection's lock from BEGIN to its end, so the only rollback on this thread meanwhile is ours.
struct RollbackWatch {
    std::thread::id thread { std::this_thread::get_id() };
    bool rolledBack { false };
};

void onRollback(void* context)
{
    auto* watch = static_cast<RollbackWatch*>(context);
    if (std::this_thread::get_id() == watch->thread)
        watch->rolledBack = true;
}

} // namespace

void runTransaction(SQLiteBase& db, const std::function<void()>& body)
{
    RollbackWatch watch;
    std::exception_ptr failure;
    bool bodyDone = false;
    try {
        db.transaction([&] {
            if (auto* handle = db.handle())
                sqlite3_rollback_hook(handle, &onRollback, &watch);
            try {
                body();
                bodyDone = true;
                return false;
            } catch (...) {
                failure = std::current_exception();
                return true;
            }
        });
    } catch (const SQLiteError&) {
        if (auto* handle = db.handle())
            sqlite3_rollback_hook(handle, nullptr, nullptr);
        throw rx::Error("could not start transaction");
    }
    if (auto* handle = db.handle())
        sqlite3_rollback_hook(handle, nullptr, nullptr);
    if (failure)
        std::rethrow_exception(failure);
    if (!bodyDone || watch.rolledBack)
        throw rx::Error("could not commit transaction");
}

void executeOrThrow(SQLiteBase& db, const std::string& sql, const std::optional<SQLParams>& parameters)
{
    if (!db.executeWithChanges(sql, parameters).ok)
        throw rx::Error("database error");
}
