/*
 * Tests the word service against a local fake HTTP server. The fixture installs a fresh preference
 * store with the native language set to "RUS", points the API base at the server and builds the
 * service. Blocking downloads run on a worker thread while the test thread pumps the main run loop
 * until the result is ready. Reactive singles are awaited by pumping the same loop until a value
 * arrives. The tests check the query strings the service sends, that an error page becomes an
 * error message, and that the stream calls yield empty or false results instead of failing, even
 * when the server cannot be reached.
 */
#include "core/AccountDefaults.h"
#include "core/BaseDefaults.h"
#include "persistence/repository/WordService.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "tests/support/fakeserver/FakeServer.h"
#include "tests/support/fakeserver/MainLoopPump.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

class WordServiceTest : public ::testing::Test {
protected:
    WordServiceTest()
    {
        platform::RunLoop::main(); // made on the test thread, before any worker thread asks for it
        // setStandard hands back the store it replaces; it is kept so the destructor can put it
        // back, and each test starts from an empty store.
        previous = platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
        platform::PreferenceStore::standard().setString("native_language", "RUS");
        BaseService::setApiBase(server.baseUrl());
        service = std::make_unique<WordService>(AccountDefaults::shared(), settings);
    }
    ~WordServiceTest() override
    {
        // The service is destroyed before the previous store is restored, so it never runs against
        // the store of another test.
        service.reset();
        platform::PreferenceStore::setStandard(previous);
    }
    // Runs a blocking download on another thread while the main loop delivers its reply.
    std::pair<Blob, std::string> download(std::function<Blob()> call)
    {
        // The promise is shared so the worker's copy and the test thread's future refer to one
        // state.
        auto promise = std::make_shared<std::promise<std::pair<Blob, std::string>>>();
        auto future = promise->get_future();
        std::thread worker([call, promise] {
            std::pair<Blob, std::string> result;
            try {
                result.first = call();
            } catch (const rx::Error& e) {
                result.second = e.message();
            }
            promise->set_value(std::move(result));
            platform::RunLoop::main().post([] {}); // after the result is ready: wakes the pump to see it
        });
        // The future is polled with a zero timeout so the main loop keeps running and can deliver
        // the reply the worker is waiting for; blocking on the future here would keep that reply
        // from arriving.
        EXPECT_TRUE(fakes::runMainLoopUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // The thread must be joined before the function returns, because destroying a joinable
        // std::thread terminates the program.
        worker.join();
        return future.get();
    }
    // The query of the n-th request to the path; the server may record a request just after it
    // has answered it, so this waits (boundedly) until the request is there.
    std::string query(const std::string& path, size_t n)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Yields until at least n requests to the path are recorded or ten seconds have passed.
        while (server.requestCount(path) < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        auto requests = server.requestsTo(path);
        // n counts from 1; when the request never arrived, "<missing>" makes the comparison fail
        // with a readable value.
        return requests.size() >= n ? requests[n - 1].query : std::string("<missing>");
    }
    template <class T>
    T await(const rx::Single<T>& single)
    {
        std::optional<T> value;
        // The subscription is held for the whole pump so the callback can still store the value.
        auto subscription = single.subscribe([&](const T& v) { value = v; });
        EXPECT_TRUE(fakes::runMainLoopUntil([&] { return value.has_value(); }));
        // If the wait timed out, a default T is returned so the test's own checks report the
        // failure.
        return value ? *value : T {};
    }

    fakes::FakeServer server;
    std::shared_ptr<platform::PreferenceStore> previous;
    BaseDefaults settings;
    std::unique_ptr<WordService> service;
};

} // namespace

TEST_F(WordServiceTest, AudioParametersAndStatus)
{
    // Only a query that contains id=missing gets a 404 with a non-audio body; every other id gets
    // "MP3".
    server.on("GET", "/word/audio", [](const fakes::ReceivedRequest& request) {
        fakes::FakeResponse response;
        if (request.query.find("id=missing") != std::string::npos) {
            response.status = 404;
            response.body = "not found page";
        } else {
            response.contentType = "audio/mpeg";
            response.body = "MP3";
        }
        return response;
    });
    auto [bytes, error] = download([&] { return service->getAudio("abc", std::nullopt); });
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "MP3");
    // With no variant the query has no var parameter; passing "2" appends var=2, as the next check
    // shows.
    EXPECT_EQ(query("/word/audio", 1), "id=abc&lang=deu");
    download([&] { return service->getAudio("abc", std::string("2")); });
    EXPECT_EQ(query("/word/audio", 2), "id=abc&lang=deu&var=2");
    auto [errorBytes, message] = download([&] { return service->getAudio("missing", std::nullopt); });
    EXPECT_TRUE(errorBytes.empty());
    EXPECT_FALSE(message.empty()); // an error page is not content
}

TEST_F(WordServiceTest, StreamsNeverFail)
{
    server.on("GET", "/word/autocomplete", [](const fakes::ReceivedRequest&) {
        fakes::FakeResponse response;
        response.body = R"({"success":true,"data":[{"wrd":"Hund","tsc":"hʊnt","tlts":[{"tlt":"собака","pos":1,"exm":[]}],"pwrd_by":[]}]})";
        return response;
    });
    server.on("GET", "/word/suggest_pictures", [](const fakes::ReceivedRequest&) {
        fakes::FakeResponse response;
        response.body = R"({"success":true})";
        return response;
    });
    server.on("POST", "/word/report_mistake", [](const fakes::ReceivedRequest& request) {
        fakes::FakeResponse response;
        // A body containing word=yes gets the string "yes" for success instead of boolean true,
        // and the test expects reportMistake to give false for it.
        response.body = request.body.find("word=yes") != std::string::npos ? R"({"success":"yes"})" : R"({"success":true})";
        return response;
    });
    auto items = await(service->autocomplete("Hu"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].tlts[0].tlt, "собака");
    EXPECT_EQ(query("/word/autocomplete", 1), "lang=deu&native_lang=rus&word=Hu");
    // A reply with success but no pictures field still yields a result, with an empty picture
    // list.
    EXPECT_TRUE(await(service->suggestPictures("deu", "rus", "Hund", 1, 20)).pictures.empty());
    EXPECT_TRUE(await(service->reportMistake({{"word", "Hund"}})));
    EXPECT_FALSE(await(service->reportMistake({{"word", "yes"}})));

    // Nothing listens on port 1 of the loopback address, so every request from the new service
    // fails; autocomplete still emits an empty list.
    BaseService::setApiBase("http://127.0.0.1:1");
    WordService offline(AccountDefaults::shared(), settings);
    EXPECT_TRUE(await(offline.autocomplete("Hu")).empty());
}
