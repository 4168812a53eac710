/*
 * Serves Drive requests from an in-memory file list for tests. Every request goes through run,
 * which records the call and chooses its outcome under the mutex. Without an authoriser the
 * outcome is NotAuthorized, otherwise it is the oldest queued failure, otherwise success. The
 * request's body then changes the files and builds its reply, which is posted to the serial queue.
 * Tests seed files with addFile, queue failures with failNext, read files and calls back as
 * copies, and use drain to wait for deliveries.
 */
#pragma once

#include "platform/base/TaskQueue.h"
#include "platform/services/GoogleDrive.h"

#include <mutex>
#include <vector>

namespace platform {

// An in-memory Drive for tests: files with bytes, every request recorded ("list QUERY",
// "delete ID", "create NAME", "download ID"), completions on its own serial queue like the real
// client. A failure set with failNext answers the next request instead. Without an authoriser every
// request fails with NotAuthorized.
class FakeDriveService final : public AuthorizedDriveService {
public:
    struct StoredFile {
        DriveFile file;
        std::vector<uint8_t> bytes;
    };

    DriveTicket listFiles(const std::string& query, std::function<void(DriveResult<std::vector<DriveFile>>)> completion) override
    {
        // The query is only recorded: every stored file is listed, in the order it was added.
        return run("list " + query, [this, completion](std::optional<DriveError> error) {
            DriveResult<std::vector<DriveFile>> result;
            if (error) {
                result.error = error;
            } else {
                std::vector<DriveFile> listed;
                for (const auto& f : m_files)
                    listed.push_back(f.file);
                result.value = listed;
            }
            return [completion, result] { completion(result); };
        });
    }
    DriveTicket deleteFile(const std::string& identifier, std::function<void(std::optional<DriveError>)> completion) override
    {
        return run("delete " + identifier, [this, identifier, completion](std::optional<DriveError> error) {
            if (!error)
                std::erase_if(m_files, [&](const StoredFile& f) { return f.file.identifier == identifier; });
            return [completion, error] {
                // Of the four requests, only delete accepts a null completion.
                if (completion)
                    completion(error);
            };
        });
    }
    DriveTicket createFile(const std::string& name, const std::string& mimeType, std::vector<uint8_t> bytes,
        std::function<void(DriveResult<DriveFile>)> completion) override
    {
        return run("create " + name, [this, name, mimeType, bytes, completion](std::optional<DriveError> error) {
            DriveResult<DriveFile> result;
            if (error) {
                result.error = error;
            } else {
                // Identifiers count up per instance and are never reused, even after deletes.
                // Failed creates do not advance the count, so the third successful create gives
                // "file-3".
                DriveFile file { "file-" + std::to_string(++m_nextId), name, mimeType };
                m_files.push_back({ file, bytes });
                result.value = file;
            }
            return [completion, result] { completion(result); };
        });
    }
    DriveTicket downloadFile(const std::string& identifier, std::function<void(DriveResult<std::vector<uint8_t>>)> completion) override
    {
        return run("download " + identifier, [this, identifier, completion](std::optional<DriveError> error) {
            DriveResult<std::vector<uint8_t>> result;
            if (error) {
                result.error = error;
            } else {
                // If several files share the identifier, the bytes of the last one added win.
                for (const auto& f : m_files) {
                    if (f.file.identifier == identifier)
                        result.value = f.bytes;
                }
                // No match yields a Server error with code 404, which the body builds itself
                // rather than taking it from failNext.
                if (!result.value)
                    result.error = DriveError { DriveError::Kind::Server, "File not found", 404 };
            }
            return [completion, result] { completion(result); };
        });
    }
    Executor& callbackQueue() override { return m_queue; }

    void addFile(DriveFile file, std::vector<uint8_t> bytes)
    {
        std::lock_guard lock(m_mutex);
        m_files.push_back({ std::move(file), std::move(bytes) });
    }
    std::vector<StoredFile> files() const
    {
        std::lock_guard lock(m_mutex);
        return m_files;
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void failNext(DriveError error)
    {
        std::lock_guard lock(m_mutex);
        m_failures.push_back(std::move(error));
    }
    // Waits until every completion so far has run.
    void drain() { m_queue.drain(); }

private:
    // Each body runs while m_mutex is held, which is why the lambdas touch m_files without
    // locking. A body must not call addFile, files, calls or failNext, since std::mutex is not
    // recursive.
    template<class Body>
    DriveTicket run(std::string call, Body body)
    {
        DriveTicket ticket;
        std::function<void()> delivery;
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(call));
            std::optional<DriveError> error;
            // The authoriser check comes first, so a queued failure is not consumed by a request
            // that fails as unauthorised.
            if (!authorizer()) {
                error = notAuthorizedError();
            } else if (!m_failures.empty()) {
                // Queued failures are used oldest first, one per request, whatever the request.
                error = m_failures.front();
                m_failures.erase(m_failures.begin());
            }
            delivery = body(error);
        }
        // The ticket is marked done before its reply is posted.
        ticket.markDone();
        // Posted after the lock is released, so a completion running on the queue can call back
        // into this object.
        m_queue.post(std::move(delivery));
        return ticket;
    }

    mutable std::mutex m_mutex;
    std::vector<StoredFile> m_files;
    std::vector<std::string> m_calls;
    std::vector<DriveError> m_failures;
    int m_nextId = 0;
    SerialQueue m_queue { "fake.drive" };
};

} // namespace platform
