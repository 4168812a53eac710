#pragma once

#include "platform/services/GoogleSignIn.h"

#include "platform/base/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Executor;

struct DriveFile {
    std::string identifier;
    std::string name;
    std::string mimeType;
    bool operator==(const DriveFile&) const = default;
};

struct DriveError {
    enum class Kind {
        OAuthToken,    // the authorisation was refused even after a refresh: sign in again
        NotAuthorized, // no authoriser set
        Network,
        Server,        // a status outside 200...299
        InvalidReply,
        TooLarge,      // a download over the size limit
    };
    Kind kind = Kind::Network;
    std::string message;
    int status = 0;
    bool operator==(const DriveError&) const = default;
};

template<class T>
struct DriveResult {
    std::optional<T> value;
    std::optional<DriveError> error;
};

// Lets a caller wait for a request itself, not for its completion (which runs on the callback
// queue and may be waited on from there).
class DriveTicket {
public:
    DriveTicket();
    // False when `limit` (real time) passed first.
    bool waitUntilDone(Duration limit) const;
    bool isDone() const;
    void markDone() const;

private:
    struct State;
    std::shared_ptr<State> m;
};

// A Drive client over the REST interface. Completions run on the client's serial callback queue,
// never on the main loop, so background callers may wait for them. Thread-safe.
class DriveService {
public:
    virtual ~DriveService() = default;

    virtual void setAuthorizer(std::shared_ptr<GoogleAuthorizer> authorizer) = 0;
    virtual std::shared_ptr<GoogleAuthorizer> authorizer() const = 0;

    // files.list with a query, the first page only.
    virtual DriveTicket listFiles(const std::string& query, std::function<void(DriveResult<std::vector<DriveFile>>)> completion) = 0;
    virtual DriveTicket deleteFile(const std::string& identifier, std::function<void(std::optional<DriveError>)> completion = {}) = 0;
    // files.create with a media upload.
    virtual DriveTicket createFile(const std::string& name, const std::string& mimeType, std::vector<uint8_t> bytes,
        std::function<void(DriveResult<DriveFile>)> completion) = 0;
    // files.get as a media download (at most kDriveDownloadLimit bytes).
    virtual DriveTicket downloadFile(const std::string& identifier, std::function<void(DriveResult<std::vector<uint8_t>>)> completion) = 0;

    virtual Executor& callbackQueue() = 0;
};

// The authoriser every client keeps, guarded for callers on any thread.
class AuthorizedDriveService : public DriveService {
public:
    void setAuthorizer(std::shared_ptr<GoogleAuthorizer> authorizer) override;
    std::shared_ptr<GoogleAuthorizer> authorizer() const override;

    // The answer to a request made while no authoriser is set.
    static DriveError notAuthorizedError();

private:
    mutable std::mutex m_authorizerMutex;
    std::shared_ptr<GoogleAuthorizer> m_authorizer;
};

inline constexpr size_t kDriveDownloadLimit = size_t(512) * 1024 * 1024;

// New Drive clients (each screen has its own): desktop ones over googleConfiguration() unless a
// test installed a maker.
std::unique_ptr<DriveService> makeDriveService();
void setDriveServiceMaker(std::function<std::unique_ptr<DriveService>()> maker);

// The desktop client against the configured endpoints.
std::unique_ptr<DriveService> makeDesktopDriveService(GoogleConfiguration configuration);

} // namespace platform
