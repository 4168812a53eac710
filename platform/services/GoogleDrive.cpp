/*
 * Implements a Drive client over the REST interface. Each operation builds an HttpRequest and
 * passes it to perform, which checks the configuration and the authoriser and then runs a Call.
 * The Call asks the authoriser for a token, sends the request with a Bearer header, and on a 401
 * refreshes once and sends again. Replies arrive on a transport queue, where each operation's
 * success or failure handler turns the reply into a Delivery closure; finish marks the DriveTicket
 * done and posts that closure to the callbacks queue. The queues and the session sit in a Shared
 * block that running calls keep alive, so the client may be destroyed while requests are still
 * out.
 */
#include "platform/services/GoogleDrive.h"

#include "platform/base/Random.h"
#include "platform/base/TaskQueue.h"
#include "platform/net/HttpSession.h"
#include "platform/net/Url.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// Guards g_maker, which makeDriveService reads and setDriveServiceMaker writes, possibly from
// different threads.
std::mutex g_makerMutex;
std::function<std::unique_ptr<DriveService>()> g_maker;

// Turns one Drive file object into a DriveFile. The id must be a non-empty string and the name
// must be a string, though it may be empty. mimeType may be absent, which leaves it empty, but if
// present it must be a string. Any other shape gives nullopt, and callers report that as
// InvalidReply.
std::optional<DriveFile> fileFromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    auto id = json.find("id");
    auto name = json.find("name");
    if (id == json.end() || !id->is_string() || id->get<std::string>().empty() || name == json.end() || !name->is_string())
        return std::nullopt;
    DriveFile file { id->get<std::string>(), name->get<std::string>(), {} };
    if (auto mime = json.find("mimeType"); mime != json.end()) {
        if (!mime->is_string())
            return std::nullopt;
        file.mimeType = mime->get<std::string>();
    }
    return file;
}

// Classifies a failed reply; status is 0 when no response arrived. TooLarge is tested first, so an
// over-limit body never counts as a status error. Example: a 404 gives Server with "Google Drive
// answered with status 404" and status 404. Anything that is neither TooLarge nor Status counts as
// Network, using the transport's message when there is one.
DriveError errorOfReply(const HttpReply& reply)
{
    const int status = reply.response ? reply.response->statusCode : 0;
    if (reply.error && reply.error->kind == HttpError::Kind::TooLarge)
        return { DriveError::Kind::TooLarge, "The Drive file is larger than 512 MiB", status };
    if (reply.error && reply.error->kind == HttpError::Kind::Status)
        return { DriveError::Kind::Server, "Google Drive answered with status " + std::to_string(status), status };
    return { DriveError::Kind::Network, reply.error ? reply.error->message : "Network error", status };
}

class DesktopDriveService final : public AuthorizedDriveService {
public:
    explicit DesktopDriveService(GoogleConfiguration configuration)
        : m_configuration(std::move(configuration))
        , m_shared(std::make_shared<Shared>())
    {
    }

    ~DesktopDriveService() override
    {
        // Requests still running answer into the shared queues, which outlive this object.
    }

    // Uses only the reply body's "files" array. One malformed entry fails the whole list: the
    // error is set and value stays unset, so a completion never sees a partial list.
    DriveTicket listFiles(const std::string& query, std::function<void(DriveResult<std::vector<DriveFile>>)> completion) override
    {
        HttpRequest request;
        request.url = appendQuery(m_configuration.base + "/drive/v3/files", { { "q", query } });
        request.headers.set("Accept", "application/json");
        return perform(std::move(request), [completion](const HttpReply& reply) {
            DriveResult<std::vector<DriveFile>> result;
            auto json = nlohmann::json::parse(reply.bodyText(), nullptr, false);
            auto files = json.is_object() ? json.find("files") : json.end();
            if (!json.is_object() || files == json.end() || !files->is_array()) {
                result.error = DriveError { DriveError::Kind::InvalidReply, "Malformed Drive file list", 0 };
            } else {
                std::vector<DriveFile> list;
                for (const auto& item : *files) {
                    auto file = fileFromJson(item);
                    if (!file) {
                        result.error = DriveError { DriveError::Kind::InvalidReply, "Malformed Drive file list", 0 };
                        break;
                    }
                    list.push_back(std::move(*file));
                }
                if (!result.error)
                    result.value = std::move(list);
            }
            // The result is captured by value, because the delivery runs later on the callbacks
            // queue after this handler has returned.
            return [completion, result] { completion(result); };
        }, [completion](DriveError error) { return [completion, error] { completion({ std::nullopt, error }); }; });
    }

    // The completion may be empty (the header defaults it), so both deliveries check it before
    // calling. A successful reply's body is ignored.
    DriveTicket deleteFile(const std::string& identifier, std::function<void(std::optional<DriveError>)> completion) override
    {
        HttpRequest request;
        request.method = HttpMethod::Delete;
        request.url = m_configuration.base + "/drive/v3/files/" + percentEscapeQueryComponent(identifier);
        return perform(std::move(request), [completion](const HttpReply&) {
            return [completion] {
                if (completion)
                    completion(std::nullopt);
            };
        }, [completion](DriveError error) {
            return [completion, error] {
                if (completion)
                    completion(error);
            };
        });
    }

    // Sends a multipart/related upload. The first part is the JSON metadata and the second is the
    // raw bytes under the given MIME type, closed by the final "--boundary--" delimiter.
    DriveTicket createFile(const std::string& name, const std::string& mimeType, std::vector<uint8_t> bytes,
        std::function<void(DriveResult<DriveFile>)> completion) override
    {
        char boundaryText[40];
        // The boundary is a fixed prefix plus 16 hex digits from a random 64-bit value, which fits
        // easily in 40 chars. Being random per upload makes a clash with the uploaded bytes
        // unlikely.
        std::snprintf(boundaryText, sizeof boundaryText, "lexafy-%016llx", static_cast<unsigned long long>(randomSource().next()));
        const std::string boundary = boundaryText;
        const std::string metadata = nlohmann::json { { "name", name }, { "mimeType", mimeType } }.dump();
        std::string head = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + metadata + "\r\n--" + boundary
            + "\r\nContent-Type: " + mimeType + "\r\n\r\n";
        const std::string tail = "\r\n--" + boundary + "--\r\n";
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = m_configuration.base + "/upload/drive/v3/files?uploadType=multipart";
        request.headers.set("Content-Type", "multipart/related; boundary=" + boundary);
        request.headers.set("Accept", "application/json");
        // Reserving first means the three inserts copy head, bytes and tail into one buffer
        // without reallocating.
        request.body.reserve(head.size() + bytes.size() + tail.size());
        request.body.insert(request.body.end(), head.begin(), head.end());
        request.body.insert(request.body.end(), bytes.begin(), bytes.end());
        request.body.insert(request.body.end(), tail.begin(), tail.end());
        return perform(std::move(request), [completion](const HttpReply& reply) {
            DriveResult<DriveFile> result;
            // The upload's JSON reply must be a file object; a reply that is not gives
            // InvalidReply rather than an empty DriveFile.
            result.value = fileFromJson(nlohmann::json::parse(reply.bodyText(), nullptr, false));
            if (!result.value)
                result.error = DriveError { DriveError::Kind::InvalidReply, "Malformed Drive file", 0 };
            return [completion, result] { completion(result); };
        }, [completion](DriveError error) { return [completion, error] { completion({ std::nullopt, error }); }; });
    }

    DriveTicket downloadFile(const std::string& identifier, std::function<void(DriveResult<std::vector<uint8_t>>)> completion) override
    {
        HttpRequest request;
        request.url = m_configuration.base + "/drive/v3/files/" + percentEscapeQueryComponent(identifier) + "?alt=media";
        return perform(std::move(request), [completion](const HttpReply& reply) {
            // The body goes into a shared_ptr so that the Delivery, a copyable std::function,
            // carries a cheap pointer instead of up to 512 MiB. A reply with no body yields an
            // empty vector.
            auto bytes = std::make_shared<std::vector<uint8_t>>(reply.body ? *reply.body : std::vector<uint8_t> {});
            return [completion, bytes] { completion({ std::move(*bytes), std::nullopt }); };
        }, [completion](DriveError error) { return [completion, error] { completion({ std::nullopt, error }); }; });
    }

    // Completions run on this serial queue, never the main loop, so one completion at a time and
    // in posting order.
    Executor& callbackQueue() override { return m_shared->callbacks; }

private:
    // Queues and the session outlive the client while requests run.
    struct Shared {
        // The session delivers replies here, which keeps HTTP callbacks off the queue that
        // completions run on.
        SerialQueue transport { "drive.transport" };
        SerialQueue callbacks { "drive.callbacks" };
        // The ten-minute total timeout covers large uploads and downloads. maxBodyBytes makes the
        // session reject bodies over the download limit, which errorOfReply reports as TooLarge.
        HttpSession session { HttpConfiguration { .defaultHeaders = {}, .totalTimeout = seconds(600), .maxBodyBytes = kDriveDownloadLimit, .deliverOn = &transport } };
    };

    using Delivery = std::function<void()>;
    using OnSuccess = std::function<Delivery(const HttpReply&)>;
    using OnFailure = std::function<Delivery(DriveError)>;

    // One request with its single retry after a refused token. Kept alive by its own callbacks.
    struct Call {
        // Held so the session and queues outlive the client while this call runs.
        std::shared_ptr<Shared> shared;
        // Snapshot taken once in perform, so the retry uses the same authoriser even if
        // setAuthorizer runs in between.
        std::shared_ptr<GoogleAuthorizer> authorizer;
        HttpRequest request;
        OnSuccess onSuccess;
        OnFailure onFailure;
        // Marks the ticket done and posts the delivery; every path through run ends in exactly one
        // finish.
        std::function<void(Delivery)> finish;

        static void run(const std::shared_ptr<Call>& call, bool isRetry)
        {
            // Handles the authoriser's answer. With no token the request is never sent: an
            // OAuthToken sign-in error maps to DriveError OAuthToken, and anything else maps to
            // Network ("Not signed in" when no error came).
            auto send = [call, isRetry](std::optional<std::string> token, std::optional<GoogleSignInError> error) {
                if (!token) {
                    const bool expired = error && error->kind == GoogleSignInError::Kind::OAuthToken;
                    call->finish(call->onFailure({ expired ? DriveError::Kind::OAuthToken : DriveError::Kind::Network, error ? error->message : "Not signed in", 0 }));
                    return;
                }
                // The stored request is copied, not moved, so a retry can add a fresh
                // Authorization header to the unchanged original.
                HttpRequest authorized = call->request;
                authorized.headers.set("Authorization", "Bearer " + *token);
                call->shared->session.send(std::move(authorized), [call, isRetry](HttpReply reply) {
                    const int status = reply.response ? reply.response->statusCode : 0;
                    // The first 401 triggers exactly one retry through refresh. A 401 on the retry
                    // is final and is reported as OAuthToken with status 401.
                    if (status == 401 && !isRetry)
                        return run(call, true);
                    if (status == 401)
                        call->finish(call->onFailure({ DriveError::Kind::OAuthToken, "The Google authorisation has expired or was revoked", status }));
                    else if (!reply.isSuccess())
                        call->finish(call->onFailure(errorOfReply(reply)));
                    else
                        call->finish(call->onSuccess(reply));
                });
            };
            // The retry forces a new access token; the first attempt lets the authoriser reuse a
            // cached one.
            if (isRetry)
                call->authorizer->refresh(send);
            else
                call->authorizer->authorize(send);
        }
    };

    // Returns the ticket at once. Early failures still go through finish, so their completion is
    // posted to the callbacks queue and never runs inside this call.
    DriveTicket perform(HttpRequest request, OnSuccess onSuccess, OnFailure onFailure)
    {
        DriveTicket ticket;
        auto shared = m_shared;
        // The ticket is copied into finish and shares its state with the returned one. markDone
        // runs before the post, so a thread waiting on the ticket, even on the callbacks queue
        // itself, is released without waiting for the completion.
        auto finish = [shared, ticket](Delivery delivery) {
            ticket.markDone();
            shared->callbacks.post(std::move(delivery));
        };
        auto authorizer = this->authorizer();
        // Both the configuration and the URL are checked before any token is fetched, so a token
        // is never requested for a URL that isTokenSafeUrl refuses.
        if (!m_configuration.isComplete() || !isTokenSafeUrl(request.url)) {
            finish(onFailure({ DriveError::Kind::NotAuthorized, m_configuration.isComplete() ? "Tokens are only sent over https or to 127.0.0.1" : kGoogleNotConfigured, 0 }));
            return ticket;
        }
        if (!authorizer) {
            finish(onFailure(notAuthorizedError()));
            return ticket;
        }
        // The Call is owned only by the closures that run hands to the authoriser and the session,
        // and it is freed after the last of them runs.
        auto call = std::make_shared<Call>(Call { shared, authorizer, std::move(request), std::move(onSuccess), std::move(onFailure), finish });
        Call::run(call, false);
        return ticket;
    }

    GoogleConfiguration m_configuration;
    std::shared_ptr<Shared> m_shared;
};

} // namespace

// Guarded so callers on any thread may swap the authoriser; requests already running keep the one
// they took.
void AuthorizedDriveService::setAuthorizer(std::shared_ptr<GoogleAuthorizer> authorizer)
{
    std::lock_guard lock(m_authorizerMutex);
    m_authorizer = std::move(authorizer);
}

// Returns a copy of the shared pointer under the lock, so the caller's snapshot stays valid after
// a later setAuthorizer.
std::shared_ptr<GoogleAuthorizer> AuthorizedDriveService::authorizer() const
{
    std::lock_guard lock(m_authorizerMutex);
    return m_authorizer;
}

DriveError AuthorizedDriveService::notAuthorizedError()
{
    return { DriveError::Kind::NotAuthorized, "Google Drive is not authorised", 0 };
}

// Shared by every copy of a ticket; done only goes from false to true.
struct DriveTicket::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool done = false;
};

DriveTicket::DriveTicket()
    : m(std::make_shared<State>())
{
}

// The predicate form checks done before sleeping and after each wake, so a ticket finished earlier
// returns true at once and spurious wake-ups are ignored. It returns false only when limit runs
// out with the request still open.
bool DriveTicket::waitUntilDone(Duration limit) const
{
    std::unique_lock lock(m->mutex);
    return m->changed.wait_for(lock, limit, [this] { return m->done; });
}

bool DriveTicket::isDone() const
{
    std::lock_guard lock(m->mutex);
    return m->done;
}

// Notifies after releasing the lock, so woken waiters do not block on the mutex still held here.
void DriveTicket::markDone() const
{
    {
        std::lock_guard lock(m->mutex);
        m->done = true;
    }
    m->changed.notify_all();
}

// The installed maker is called while the mutex is held. Without one, each call builds a new
// desktop client from the current googleConfiguration().
std::unique_ptr<DriveService> makeDriveService()
{
    {
        std::lock_guard lock(g_makerMutex);
        if (g_maker)
            return g_maker();
    }
    return makeDesktopDriveService(googleConfiguration());
}

// An empty function restores the desktop default.
void setDriveServiceMaker(std::function<std::unique_ptr<DriveService>()> maker)
{
    std::lock_guard lock(g_makerMutex);
    g_maker = std::move(maker);
}

std::unique_ptr<DriveService> makeDesktopDriveService(GoogleConfiguration configuration)
{
    return std::make_unique<DesktopDriveService>(std::move(configuration));
}

} // namespace platform
