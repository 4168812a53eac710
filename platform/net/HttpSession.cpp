/*
 * Runs HTTP exchanges with libcurl on a shared pool of network threads and hands each outcome back
 * through an executor. send checks the address, merges default headers and applies the
 * interceptor, then queues a job that calls perform. perform configures one easy handle whose
 * callbacks fill a Transfer with headers and body, then turns the curl result or validateReply's
 * verdict into an HttpReply. deliver posts that reply to the chosen executor. The pool is a
 * process-wide singleton; its stopping flag is read both by the progress callback and by the
 * finished job, so nothing is delivered during process exit.
 */
#include "platform/net/HttpSession.h"

#include "platform/base/RunLoop.h"
#include "platform/net/RequestInterceptor.h"
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>

namespace platform {

namespace {

// The network threads shared by every session. Threads are started on demand up to a small limit
// and joined when the process exits; a transfer still running then is aborted through its
// progress callback.
class NetworkThreads {
public:
    // A function-local static, created on first use and destroyed at process exit. Creating it
    // runs curl_global_init, and run reaches it before any transfer starts.
    static NetworkThreads& shared()
    {
        static NetworkThreads threads;
        return threads;
    }

    void run(std::function<void()> job)
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // A thread is added only when no thread is waiting. With 3 busy threads and none idle, a
        // fourth starts; at kMaxThreads the job waits in the queue for the next free thread.
        if (m_idle == 0 && m_threads.size() < kMaxThreads)
            m_threads.emplace_back([this] { work(); });
        m_changed.notify_one();
    }

    bool isStopping() const { return m_stopping.load(std::memory_order_acquire); }

    // Threads exit at their next wait even with jobs still queued, so queued jobs never run after
    // this point. A running transfer stops through onProgress, and the global cleanup happens only
    // after every thread has been joined.
    ~NetworkThreads()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (auto& thread : m_threads)
            thread.join();
        curl_global_cleanup();
    }

private:
    static constexpr size_t kMaxThreads = 8;

    NetworkThreads() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                ++m_idle;
                // m_idle counts only threads parked in this wait, which is what run uses to decide
                // whether a new thread is needed.
                m_changed.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
                --m_idle;
                // Stopping wins over pending jobs: a woken thread leaves without taking one.
                if (m_stopping)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // The job runs outside the lock, so other threads can take jobs and run can enqueue
            // meanwhile.
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    // Atomic because onProgress and the job in send read it without holding m_mutex.
    std::atomic<bool> m_stopping { false };
};

// Per-transfer scratch state shared by the write and header callbacks through their user-data
// pointer; it lives on perform's stack for the duration of curl_easy_perform.
struct Transfer {
    HttpData body;
    HttpResponse response;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    // Example: with a limit of 1000 bytes and 900 already received, a 200-byte chunk makes 1100
    // and stops the transfer. tooLarge lets errorOf report TooLarge instead of curl's write error.
    if (transfer.body.size() + bytes > transfer.maxBodyBytes) {
        transfer.tooLarge = true;
        return 0; // aborts the transfer
    }
    transfer.body.insert(transfer.body.end(), data, data + bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    // libcurl passes one header line at a time including its CRLF; the final empty line has no
    // colon and is ignored below.
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: the fields of an earlier reply (a redirect, "100 Continue") are dropped.
        transfer.response.headers = HttpHeaders();
        return bytes;
    }
    if (auto colon = line.find(':'); colon != std::string::npos) {
        // Leading blanks are stripped from the value; the trailing CR and LF were already removed
        // above. A later field with the same name replaces an earlier one through set.
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        transfer.response.headers.set(line.substr(0, colon), value);
    }
    return bytes;
}

int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl abort the transfer, which happens only once the pool is being
    // torn down.
    return NetworkThreads::shared().isStopping() ? 1 : 0;
}

long millisecondsOf(Duration d)
{
    // Rounds down to whole milliseconds and raises anything below 1 to 1, because libcurl treats 0
    // as no limit. For example, 400 microseconds becomes 1 ms, not an unlimited wait.
    return static_cast<long>(std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

HttpError errorOf(CURLcode code, const Transfer& transfer, const char* detail)
{
    // Checked first because an abort from onBody surfaces from curl as a write error, and the flag
    // is what identifies it. CURLE_FILESIZE_EXCEEDED comes from the CURLOPT_MAXFILESIZE_LARGE
    // limit.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return { HttpError::Kind::TooLarge, "The reply is larger than " + std::to_string(transfer.maxBodyBytes) + " bytes." };
    if (code == CURLE_OPERATION_TIMEDOUT)
        return { HttpError::Kind::Timeout, "The request timed out." };
    if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT)
        return { HttpError::Kind::InvalidUrl, "unsupported URL" };
    // When libcurl has filled the error buffer, its text is preferred because it is more specific
    // than the generic text for the code.
    std::string message = detail && *detail ? detail : curl_easy_strerror(code);
    return { HttpError::Kind::Transport, message };
}

// The protocol options the transfer relies on (CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR)
// arrived in libcurl 7.85.0.
constexpr unsigned kRequiredCurlVersion = 0x075500;
#if LIBCURL_VERSION_NUM < 0x075500
#error "libcurl 7.85.0 or newer is required"
#endif

bool hasRequiredCurl()
{
    // The #error above checks the headers at build time; this checks the library actually loaded
    // at run time, once, with the result cached in a static.
    static const bool ok = curl_version_info(CURLVERSION_NOW)->version_num >= kRequiredCurlVersion;
    return ok;
}

HttpReply perform(const HttpConfiguration& configuration, const HttpRequest& request)
{
    HttpReply reply;
    if (!hasRequiredCurl()) {
        reply.error = HttpError { HttpError::Kind::Transport, "libcurl 7.85.0 or newer is required." };
        return reply;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        reply.error = HttpError { HttpError::Kind::Transport, "Could not start the request." };
        return reply;
    }
    Transfer transfer;
    transfer.maxBodyBytes = configuration.maxBodyBytes;
    // CURLOPT_ERRORBUFFER keeps a pointer to this buffer, so it must stay alive until
    // curl_easy_perform returns.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_slist* headerList = nullptr;
    for (const auto& field : request.headers.fields())
        headerList = curl_slist_append(headerList, (field.name + ": " + field.value).c_str());
    // An "Expect:" field with no value stops libcurl from adding its own "Expect: 100-continue" to
    // POST bodies.
    headerList = curl_slist_append(headerList, "Expect:");

    // Every option matters (protocols, redirects, verification, limits): a request that cannot have
    // one of them set is not sent at all.
    CURLcode setupCode = CURLE_OK;
    // After the first failure every later call is skipped, so setupCode reports the code of that
    // first failing option.
    auto set = [&](CURLoption option, auto value) {
        if (setupCode == CURLE_OK)
            setupCode = curl_easy_setopt(easy, option, value);
    };
    // send has already rejected unparsable addresses, so target is normally set here; a missing
    // target counts as not https.
    const auto target = Url::parse(request.url);
    const bool isHttps = target && target->scheme == "https";
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request never continues over plain http.
    set(CURLOPT_REDIR_PROTOCOLS_STR, isHttps ? "https" : "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CONNECTTIMEOUT_MS, millisecondsOf(configuration.connectTimeout));
    set(CURLOPT_TIMEOUT_MS, millisecondsOf(configuration.totalTimeout));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(configuration.maxBodyBytes));
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_HTTPHEADER, headerList);
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_WRITEFUNCTION, onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, onProgress);
    // libcurl does not copy POSTFIELDS, so request.body must stay unchanged until perform returns.
    // The GET branch sets the method explicitly.
    if (request.method == HttpMethod::Post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        set(CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(request.body.data()));
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    // The header list and handle are freed on this path too, since nothing was sent.
    if (setupCode != CURLE_OK) {
        curl_slist_free_all(headerList);
        curl_easy_cleanup(easy);
        reply.error = HttpError { HttpError::Kind::Transport, std::string("Could not set up the request: ") + curl_easy_strerror(setupCode) };
        return reply;
    }

    // Blocks this network thread for the whole exchange, redirects included.
    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    // Read before cleanup, since the handle is gone afterwards; status stays 0 when no status line
    // arrived.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The header list may only be freed once the handle is done with it.
    curl_slist_free_all(headerList);
    curl_easy_cleanup(easy);

    if (code != CURLE_OK) {
        reply.error = errorOf(code, transfer, errorBuffer);
        // A failure after a status line keeps the partial response (status and headers) but drops
        // the body. For example, a TooLarge reply still shows its 200 and Content-Type.
        if (status > 0) {
            transfer.response.statusCode = static_cast<int>(status);
            reply.response = std::move(transfer.response);
        }
        return reply;
    }
    transfer.response.statusCode = static_cast<int>(status);
    // A completed transfer can still fail validation; the body and response are kept anyway, so an
    // error page stays readable.
    if (auto failure = validateReply(request, transfer.response, transfer.body))
        reply.error = std::move(failure);
    // An empty body leaves reply.body unset rather than holding an empty vector.
    if (!transfer.body.empty())
        reply.body = std::move(transfer.body);
    reply.response = std::move(transfer.response);
    return reply;
}

std::vector<std::string> acceptableTypes(const HttpRequest& request)
{
    std::vector<std::string> types;
    std::stringstream accept(request.headers.value("Accept").value_or("*/*"));
    std::string item;
    while (std::getline(accept, item, ',')) {
        if (auto semicolon = item.find(';'); semicolon != std::string::npos)
            item.erase(semicolon);
        item.erase(0, item.find_first_not_of(" \t"));
        // For an all-blank item, find_last_not_of gives npos, npos + 1 wraps to 0, and the item
        // becomes empty, so it is skipped below.
        item.erase(item.find_last_not_of(" \t") + 1);
        std::transform(item.begin(), item.end(), item.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!item.empty())
            types.push_back(item);
    }
    return types;
}

bool typeMatches(const std::string& acceptable, const std::string& actual)
{
    if (acceptable == "*/*" || acceptable == "*")
        return true;
    auto slashA = acceptable.find('/');
    auto slashB = actual.find('/');
    if (slashA == std::string::npos || slashB == std::string::npos)
        return acceptable == actual;
    const auto typeA = acceptable.substr(0, slashA), subA = acceptable.substr(slashA + 1);
    const auto typeB = actual.substr(0, slashB), subB = actual.substr(slashB + 1);
    return (typeA == "*" || typeA == typeB) && (subA == "*" || subA == subB);
}

void deliver(Executor& executor, HttpSession::Completion completion, HttpReply reply)
{
    // With a null completion the reply is discarded without posting anything.
    if (!completion)
        return;
    executor.post([completion = std::move(completion), reply = std::move(reply)]() mutable { completion(std::move(reply)); });
}

} // namespace

std::optional<HttpError> validateReply(const HttpRequest& request, const HttpResponse& response, const HttpData& body)
{
    // Status is checked before anything else, so a 404 with an acceptable type still fails with
    // Status.
    if (response.statusCode < 200 || response.statusCode > 299)
        return HttpError { HttpError::Kind::Status, "Unacceptable status code " + std::to_string(response.statusCode) + "." };
    // An empty body passes with any content type, for example a 204 reply.
    if (body.empty())
        return std::nullopt;
    const auto acceptable = acceptableTypes(request);
    const std::string actual = response.mimeType();
    if (actual.empty()) {
        if (std::any_of(acceptable.begin(), acceptable.end(), [](const std::string& t) { return t == "*/*" || t == "*"; }))
            return std::nullopt;
        return HttpError { HttpError::Kind::ContentType, "The reply has no content type." };
    }
    if (std::any_of(acceptable.begin(), acceptable.end(), [&](const std::string& t) { return typeMatches(t, actual); }))
        return std::nullopt;
    return HttpError { HttpError::Kind::ContentType, "Unacceptable content type " + actual + "." };
}

HttpSession::HttpSession(HttpConfiguration configuration, std::shared_ptr<RequestInterceptor> interceptor)
    : m_configuration(std::move(configuration))
    , m_interceptor(std::move(interceptor))
{
}

HttpSession::~HttpSession() = default;

HttpRequest HttpSession::prepare(HttpRequest request) const
{
    // Defaults come first, then the request's fields replace them by name, so the interceptor sees
    // the merged set.
    HttpHeaders headers = m_configuration.defaultHeaders;
    headers.merge(request.headers);
    request.headers = std::move(headers);
    if (m_interceptor)
        request = m_interceptor->adapt(std::move(request));
    return request;
}

void HttpSession::send(HttpRequest request, Completion completion)
{
    // The executor is chosen at call time. Even a reply for an invalid URL goes through it rather
    // than straight back to the caller, and without touching the network threads.
    Executor& executor = m_configuration.deliverOn ? *m_configuration.deliverOn : static_cast<Executor&>(RunLoop::main());
    if (!Url::parse(request.url)) {
        HttpReply reply;
        reply.error = HttpError { HttpError::Kind::InvalidUrl, "unsupported URL" };
        deliver(executor, std::move(completion), std::move(reply));
        return;
    }
    request = prepare(std::move(request));
    NetworkThreads::shared().run(
        [configuration = m_configuration, request = std::move(request), completion = std::move(completion), &executor]() mutable {
            HttpReply reply = perform(configuration, request);
            // At process exit nobody is left to receive the reply.
            if (NetworkThreads::shared().isStopping())
                return;
            deliver(executor, std::move(completion), std::move(reply));
        });
}

namespace {

HttpRequest getRequest(std::string url, const HttpParameters& parameters)
{
    HttpRequest request;
    request.method = HttpMethod::Get;
    // appendQuery keeps a fragment at the end and adds "?" or "&" as needed.
    request.url = appendQuery(std::move(url), parameters);
    return request;
}

} // namespace

void HttpSession::get(std::string url, const HttpParameters& parameters, Completion completion)
{
    send(getRequest(std::move(url), parameters), std::move(completion));
}

HttpReply HttpSession::sendAndWait(HttpRequest request)
{
    struct Slot {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        HttpReply reply;
    };
    // The completion still touches slot->done after setting finished, when this function may
    // already have returned; shared ownership keeps the slot alive for it.
    auto slot = std::make_shared<Slot>();
    send(std::move(request), [slot](HttpReply reply) {
        {
            std::lock_guard lock(slot->mutex);
            slot->reply = std::move(reply);
            slot->finished = true;
        }
        slot->done.notify_all();
    });
    std::unique_lock lock(slot->mutex);
    // finished guards against spurious wakeups and against the completion running before this wait
    // starts.
    slot->done.wait(lock, [&] { return slot->finished; });
    return std::move(slot->reply);
}

HttpReply HttpSession::getAndWait(std::string url, const HttpParameters& parameters)
{
    return sendAndWait(getRequest(std::move(url), parameters));
}

void HttpSession::postForm(std::string url, const HttpParameters& parameters, Completion completion)
{
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    // Set on the request itself, so it overrides any default Content-Type when prepare merges
    // headers.
    request.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    const std::string form = encodeQuery(parameters);
    request.body.assign(form.begin(), form.end());
    send(std::move(request), std::move(completion));
}

} // namespace platform
