/*
 * Tests how the repository turns a word's picture row into an image. Web pictures are fetched once
 * over HTTP, scaled down and stored. Provider pictures go through an injected fetcher and are
 * stored byte for byte, and failed fetches store nothing. The fixture serves fixed PNG and error
 * replies from a local fake server. Its run helper subscribes on a worker thread while the test
 * thread pumps the main loop until the subscription returns. Later tests cover the address cache
 * behind downloadPicture: memory warnings, its count limit, and the refusal of blocking downloads
 * on the main thread.
 */
#include "RepositoryFixture.h"

#include "core/AccountDefaults.h"
#include "core/BaseService.h"
#include "core/MemoryWarning.h"
#include "persistence/Picture.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "tests/support/fakeserver/FakeServer.h"
#include "tests/support/fakeserver/MainLoopPump.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using platform::kit::Image;

// The two fixture pictures differ only in size, so scaling can be checked by their dimensions
// alone.
Blob pngOfSize(double width, double height)
{
    return Image::blank({width, height}, 1).encodePng();
}

// Pictures served by a local server; the repository's blocking downloads run on a worker thread
// while the test thread runs the main loop that delivers their replies.
class PictureData : public RepositoryTest {
protected:
    PictureData()
    {
        platform::kit::Application::ensure(); // decoding off the main thread needs it in place
        // Obtains the main run loop on the test thread before any worker in run posts to it.
        platform::RunLoop::main();
        bigPng = pngOfSize(1280, 960);
        smallPng = pngOfSize(300, 200);
        // The previous store is kept so the destructor can put it back after each test.
        previousSecrets = platform::PreferenceStore::setSecrets(std::make_shared<platform::PreferenceStore>());
        addCategory("a", "А");
        // No handler is registered for /not_found or /large; the failure cases describe these as a
        // 404 page and a body over the download cap.
        server.on("GET", "/big.png", [this](const fakes::ReceivedRequest&) { return png(bigPng); });
        server.on("GET", "/small.png", [this](const fakes::ReceivedRequest&) { return png(smallPng); });
        server.on("GET", "/page.html", [](const fakes::ReceivedRequest&) {
            return fakes::FakeResponse {200, "text/html", "<html><body>no picture</body></html>", {}};
        });
        server.on("GET", "/empty", [](const fakes::ReceivedRequest&) { return fakes::FakeResponse {200, "image/png", "", {}}; });
        server.on("GET", "/broken.png", [](const fakes::ReceivedRequest&) {
            return fakes::FakeResponse {500, "image/png", "PNG-like error body", {}};
        });
        // 11 × 1024 × 1024 = 11,534,336 bytes, which the failure cases expect to exceed the
        // download cap.
        server.setLargeBodyBytes(11u * 1024u * 1024u);
    }
    ~PictureData() override { platform::PreferenceStore::setSecrets(previousSecrets); }

    static fakes::FakeResponse png(const Blob& bytes) { return {200, "image/png", std::string(bytes.begin(), bytes.end()), {}}; }

    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    Word wordWithPicture(const std::string& source, const std::string& sourceId, std::optional<Blob> content = std::nullopt)
    {
        // The last argument is 1 only for user-source pictures and 0 for every other source.
        Picture picture(source, sourceId, std::move(content), source == "user" ? 1 : 0);
        // The counter keeps each word's text unique (Hund1, Hund2, …), so one test can add several
        // words.
        auto word = addWord("Hund" + std::to_string(++words), {"a"});
        // insert returns the new row id. storedContent later looks the row up by this id.
        word.pictureId = picture.insert();
        return word;
    }

    struct Outcome {
        // Set on success; error gets the failure message and stays empty otherwise.
        std::optional<Image> image;
        std::string error;
    };
    // Subscribes on a worker thread, as the picture view does, and pumps the main loop meanwhile.
    Outcome run(const rx::Single<Image>& single)
    {
        Outcome outcome;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            // The subscription is held until the worker ends. done is set only after subscribe
            // returns, so a blocking download inside it has finished by then.
            auto subscription = single.subscribe([&](const Image& image) { outcome.image = image; }, [&](const rx::Error& e) { outcome.error = e.message(); });
            done = true;
            platform::RunLoop::main().post([] {}); // wakes the pump to see it
        });
        // A false return means the pump timed out. The worker is still joined because outcome and
        // done live on this frame and are captured by reference.
        EXPECT_TRUE(fakes::runMainLoopUntil([&] { return done.load(); }));
        worker.join();
        return outcome;
    }

    // The server may record a request just after answering it: waits (boundedly) for `n`.
    size_t requestCount(const std::string& path, size_t n)
    {
        // Bounded at ten seconds. Returning the actual count lets a mismatch fail the assertion
        // instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.requestCount(path) < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return server.requestCount(path);
    }

    // Reads the row back from the table, so it shows what the repository wrote rather than the
    // word copy.
    std::optional<Blob> storedContent(const Word& word) { return SQLTable::findByKey<Picture>(*word.pictureId)->content; }

    fakes::FakeServer server;
    std::shared_ptr<platform::PreferenceStore> previousSecrets;
    Blob bigPng;
    Blob smallPng;
    int words = 0;
};

} // namespace

TEST_F(PictureData, WebPictureIsFetchedOnceScaledDownAndStoredAsPng)
{
    // The API runs on the same host, and a token is stored: the download still carries none.
    BaseService::setApiBase(server.baseUrl());
    AccountDefaults::shared().setAccessToken("secret-token");
    auto word = wordWithPicture("url", url("/big.png"));

    auto first = run(repository.getPictureDataSingle(word));
    ASSERT_TRUE(first.image) << first.error;
    // 1280×960 is halved to 640×480, keeping the 4:3 shape.
    EXPECT_EQ(first.image->size(), (platform::kit::Size {640, 480}));
    auto stored = storedContent(word);
    ASSERT_TRUE(stored);
    auto decoded = Image::decode(*stored);
    EXPECT_EQ(decoded.pixelWidth(), 640);
    EXPECT_EQ(decoded.pixelHeight(), 480);

    auto second = run(repository.getPictureDataSingle(word));
    ASSERT_TRUE(second.image) << second.error;
    // Waits only for the first request. The second run must be served from the stored content.
    EXPECT_EQ(requestCount("/big.png", 1), 1u) << "stored content is not fetched again";
    ASSERT_FALSE(server.requestsTo("/big.png").empty());
    EXPECT_FALSE(server.requestsTo("/big.png").front().header("authorization"));

    // A picture that fits already keeps its size.
    auto small = run(repository.getPictureDataSingle(wordWithPicture("url", url("/small.png"))));
    ASSERT_TRUE(small.image) << small.error;
    EXPECT_EQ(small.image->size(), (platform::kit::Size {300, 200}));
    // Clears the token so later tests in the process do not start with it.
    AccountDefaults::shared().setAccessToken(std::nullopt);
}

TEST_F(PictureData, FailedWebDownloadsStoreNothing)
{
    struct Case {
        std::string path;
        std::string error; // empty: any transport or status error
    };
    // For the first three cases, any error other than the two content errors is accepted.
    const std::vector<Case> cases = {
        {"/not_found", ""},                       // 404 with an HTML page
        {"/broken.png", ""},                      // 500 whose body is not taken for content
        {"/large", ""},                           // larger than the download cap
        {"/page.html", "empty image response"},   // 200, but no image: nothing to store
        {"/empty", "empty image response"},
    };
    for (const auto& c : cases) {
        auto word = wordWithPicture("url", url(c.path));
        auto outcome = run(repository.getPictureDataSingle(word));
        EXPECT_FALSE(outcome.image) << c.path;
        if (c.error.empty()) {
            EXPECT_FALSE(outcome.error.empty()) << c.path;
            EXPECT_NE(outcome.error, "empty image response") << c.path;
            EXPECT_NE(outcome.error, "bad image response") << c.path;
        } else {
            EXPECT_EQ(outcome.error, c.error) << c.path;
        }
        EXPECT_FALSE(storedContent(word)) << c.path;
    }
}

TEST_F(PictureData, ProviderPicturesAreStoredAsReceived)
{
    std::vector<std::pair<std::string, std::string>> requests;
    Blob reply = smallPng;
    bool fail = false;
    // Records every call. The captured reply and fail are read at call time, so changing them
    // later in the test changes what the fetcher does.
    repository.setPictureFetcher([&](const std::string& source, const std::string& sourceId) {
        requests.emplace_back(source, sourceId);
        if (fail)
            throw rx::Error("offline");
        return reply;
    });

    auto word = wordWithPicture("stockpics", "123");
    auto outcome = run(repository.getPictureDataSingle(word));
    ASSERT_TRUE(outcome.image) << outcome.error;
    EXPECT_EQ(requests, (std::vector<std::pair<std::string, std::string>> {{"stockpics", "123"}}));
    // Web pictures are re-encoded after scaling; provider bytes must come back identical.
    EXPECT_EQ(storedContent(word), smallPng) << "the received bytes, not re-encoded";
    run(repository.getPictureDataSingle(word));
    EXPECT_EQ(requests.size(), 1u);

    // Four bytes that are not an image. For provider pictures this is reported as empty rather
    // than bad.
    reply = Blob {'n', 'o', 'p', 'e'};
    auto notImage = wordWithPicture("stockpics", "456");
    EXPECT_EQ(run(repository.getPictureDataSingle(notImage)).error, "empty image response");
    EXPECT_FALSE(storedContent(notImage));

    fail = true;
    auto offline = wordWithPicture("stockpics", "789");
    EXPECT_EQ(run(repository.getPictureDataSingle(offline)).error, "offline");
    EXPECT_FALSE(storedContent(offline));
}

TEST_F(PictureData, RowsWithoutUsableContent)
{
    // None of these rows may reach the provider fetch. A call would surface as "must not be
    // asked".
    repository.setPictureFetcher([](const std::string&, const std::string&) -> Blob { throw rx::Error("must not be asked"); });
    auto noPicture = addWord("Katze", {"a"});
    EXPECT_EQ(run(repository.getPictureDataSingle(noPicture)).error, "No picture id found");
    auto missing = noPicture;
    // An id with no row behind it.
    missing.pictureId = 4242;
    EXPECT_EQ(run(repository.getPictureDataSingle(missing)).error, "No picture found");

    auto user = wordWithPicture("user", "mine");
    // A user picture without content is not fetched from anywhere.
    EXPECT_EQ(run(repository.getPictureDataSingle(user)).error, "empty image response");
    EXPECT_FALSE(storedContent(user));

    // Content is present but cannot be decoded, which gives a different message than missing
    // content.
    auto garbage = wordWithPicture("user", "broken", Blob {1, 2, 3});
    EXPECT_EQ(run(repository.getPictureDataSingle(garbage)).error, "bad image response");

    auto stored = wordWithPicture("user", "good", smallPng);
    EXPECT_TRUE(run(repository.getPictureDataSingle(stored)).image);
}

TEST_F(PictureData, DownloadedPicturesAreCachedUntilMemoryRunsLow)
{
    const auto address = url("/small.png");
    ASSERT_TRUE(run(repository.downloadPicture(address)).image);
    ASSERT_TRUE(run(repository.downloadPicture(address)).image);
    EXPECT_EQ(requestCount("/small.png", 1), 1u);
    // Two downloads of one address make one request and one cache entry.
    EXPECT_EQ(repository.urlPicturesCacheCount(), 1);

    // The cache is emptied synchronously, as checked on the next line from the same thread.
    platform::NotificationCenter::defaultCenter().post(kDidReceiveMemoryWarningNotification);
    EXPECT_EQ(repository.urlPicturesCacheCount(), 0);
    ASSERT_TRUE(run(repository.downloadPicture(address)).image);
    EXPECT_EQ(requestCount("/small.png", 2), 2u);
}

TEST_F(PictureData, DownloadedPictureErrors)
{
    EXPECT_EQ(run(repository.downloadPicture(url("/page.html"))).error, "bad image response");
    EXPECT_EQ(run(repository.downloadPicture(url("/empty"))).error, "empty image response");
    // Both non-image replies still count as entries, so arrived bytes are cached whether or not
    // they decode.
    EXPECT_EQ(repository.urlPicturesCacheCount(), 2) << "whatever arrived is kept";

    for (const std::string path : {"/not_found", "/large"}) {
        auto outcome = run(repository.downloadPicture(url(path)));
        EXPECT_FALSE(outcome.error.empty()) << path;
        EXPECT_NE(outcome.error, "bad image response") << path << ": an error status is no content";
    }
    EXPECT_EQ(repository.urlPicturesCacheCount(), 2) << "failed downloads are not cached";
    // Only checks that some error is reported for a local file address.
    EXPECT_FALSE(run(repository.downloadPicture("file:///etc/hostname")).error.empty());
}

TEST_F(PictureData, CacheKeepsTheEightyLatestAddresses)
{
    // Addresses n=0 to n=80 differ only in the query, so the same handler serves 81 distinct cache
    // keys.
    for (int i = 0; i <= 80; ++i)
        ASSERT_TRUE(run(repository.downloadPicture(url("/small.png?n=" + std::to_string(i)))).image) << i;
    EXPECT_EQ(repository.urlPicturesCacheCount(), 80);
    run(repository.downloadPicture(url("/small.png?n=80")));
    run(repository.downloadPicture(url("/small.png?n=0")));
    // n=80 is a cache hit and n=0 is fetched again: 81 + 1 = 82 requests.
    EXPECT_EQ(requestCount("/small.png", 82), 82u) << "the oldest was dropped, the latest kept";
}

TEST_F(PictureData, BlockingDownloadRefusesTheMainThread)
{
    // The test thread here is the main thread, so the call must throw before sending anything. The
    // count is therefore checked without waiting.
    EXPECT_THROW(repository.downloadDataSync(url("/small.png")), rx::Error);
    EXPECT_EQ(server.requestCount("/small.png"), 0u);
}
