/*
 * Loads word pictures and pictures by web address. PictureDownloads keeps shared state behind one
 * mutex: an optional injected fetcher, an HTTP session made on first use with bounded timeouts and
 * body size, and an LRU cache of raw bytes per address. getPictureData reads the Picture row,
 * fills missing content from the address (downscaled and encoded as PNG) or from the fetcher or
 * word service, stores it, then decodes it. downloadPicture serves an address from the cache or a
 * blocking download, which refuses to run on the main loop.
 */
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/DownscaleImage.h"

#include "core/LRUCache.h"
#include "persistence/repository/RepositoryDI.h"
#include "persistence/repository/WordService.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Image.h"
#include "platform/net/HttpSession.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

namespace {

using Image = platform::kit::Image;
using UrlPicturesCache = LRUCache<std::string, Blob>;

constexpr int64_t kUrlPicturesCountLimit = 80;
// Bounds applied by downscaleImage; smaller pictures pass unchanged.
constexpr double kMaxPictureWidth = 640;
constexpr double kMaxPictureHeight = 480;

// Downloads by web address may reach any host: they carry no account token and no identifying
// headers, end after bounded time and refuse bodies no picture needs.
platform::HttpConfiguration downloadConfiguration()
{
    platform::HttpConfiguration configuration;
    configuration.connectTimeout = platform::seconds(15);
    configuration.totalTimeout = platform::seconds(30);
    // 10 × 1024 × 1024 = 10,485,760 bytes.
    configuration.maxBodyBytes = 10u * 1024u * 1024u;
    return configuration;
}

Image decodeOrThrow(const Blob& bytes)
{
    // An empty body gets its own message, apart from bytes that fail to decode.
    if (bytes.empty())
        throw rx::Error("empty image response");
    auto image = Image::decode(bytes);
    if (image.isNull())
        throw rx::Error("bad image response");
    return image;
}

} // namespace

Image downscaleImage(const Image& image)
{
    const auto size = image.size();
    if (size.width <= kMaxPictureWidth && size.height <= kMaxPictureHeight)
        return image;
    // The smaller factor keeps the aspect ratio and fits both bounds: 1280×720 gives factors 0.5
    // and 0.667, so 0.5 and 640×360.
    const double factor = std::min(kMaxPictureWidth / size.width, kMaxPictureHeight / size.height);
    return image.scaledTo({size.width * factor, size.height * factor}, 1);
}

struct DataRepository::PictureDownloads {
    std::mutex mutex;
    PictureFetcher pictureFetcher;
    std::unique_ptr<platform::HttpSession> session; // made on the first download
    std::shared_ptr<UrlPicturesCache> urlPicturesCache =
        UrlPicturesCache::create(std::numeric_limits<int64_t>::max(), kUrlPicturesCountLimit, platform::NotificationCenter::defaultCenter());

    platform::HttpSession& downloadSession()
    {
        // The lock makes concurrent first calls create one session; the reference stays valid
        // while this object lives.
        std::lock_guard lock(mutex);
        if (!session)
            session = std::make_unique<platform::HttpSession>(downloadConfiguration());
        return *session;
    }

    PictureFetcher fetcher()
    {
        std::lock_guard lock(mutex);
        // A copy is returned so the caller runs the fetcher without holding the lock.
        return pictureFetcher;
    }
};

// Held by shared pointer so downloadPicture's closure keeps this state alive even after the call
// that made it returns.
std::shared_ptr<DataRepository::PictureDownloads> DataRepository::makePictureDownloads()
{
    return std::make_shared<PictureDownloads>();
}

void DataRepository::setPictureFetcher(PictureFetcher fetcher)
{
    std::lock_guard lock(m_pictureDownloads->mutex);
    m_pictureDownloads->pictureFetcher = std::move(fetcher);
}

int64_t DataRepository::urlPicturesCacheCount() const
{
    return m_pictureDownloads->urlPicturesCache->count();
}

Blob DataRepository::downloadDataSync(const std::string& url) const
{
    // The reply is delivered on the main loop: waiting for it there would never end.
    if (platform::RunLoop::main().isCurrent())
        throw rx::Error("downloads must not run on the main thread");
    platform::HttpRequest request;
    request.url = url;
    platform::HttpReply reply = m_pictureDownloads->downloadSession().sendAndWait(std::move(request));
    // An error page (status outside 2xx), a broken or oversize transfer is never taken for content.
    if (reply.error)
        throw rx::Error(reply.error->message);
    // No body and no response at all is treated as a network failure.
    if (!reply.body) {
        if (reply.response)
            return {}; // a 2xx reply with an empty body
        throw rx::Error("Network error");
    }
    return std::move(*reply.body);
}

Image DataRepository::getPictureData(const Word& word) const
{
    if (!word.pictureId)
        throw rx::Error("No picture id found");
    auto picture = SQLTable::findByKey<Picture>(*word.pictureId);
    if (!picture)
        throw rx::Error("No picture found");
    if (!picture->content) {
        Blob content;
        // Bytes that fail to decode leave content empty, so the call ends in "empty image
        // response" below.
        if (picture->source == "url") {
            auto bytes = downloadDataSync(picture->sourceId);
            if (auto image = Image::decode(bytes); !image.isNull())
                content = downscaleImage(image).encodePng(); // empty when encoding fails
        } else if (picture->source != "user") {
            auto fetcher = m_pictureDownloads->fetcher();
            // An injected fetcher takes precedence over the word service.
            auto bytes = fetcher ? fetcher(picture->source, picture->sourceId)
                                 : RepositoryDI::wordService().getPicture(picture->source, picture->sourceId);
            if (!Image::decode(bytes).isNull())
                content = std::move(bytes); // kept as received
        }
        // Only non-empty content is stored, so a later call tries the source again.
        if (!content.empty()) {
            picture->content = std::move(content);
            picture->update(); // a failure is logged by the row
        }
    }
    if (!picture->content)
        throw rx::Error("empty image response");
    auto image = Image::decode(*picture->content);
    if (image.isNull())
        throw rx::Error("bad image response");
    return image;
}

rx::Single<Image> DataRepository::getPictureDataSingle(Word word) const
{
    return rx::Single<Image>::fromCallable([this, word] { return getPictureData(word); });
}

rx::Single<Image> DataRepository::downloadPicture(std::string url) const
{
    // The closure holds its own reference to the download state.
    auto downloads = m_pictureDownloads;
    return rx::Single<Image>::fromCallable([this, downloads, url] {
        auto bytes = downloads->urlPicturesCache->value(url);
        if (!bytes) {
            bytes = downloadDataSync(url);
            // Raw bytes are cached before decoding, so bytes that cannot be decoded are served
            // again from the cache and fail the same way without a new download.
            downloads->urlPicturesCache->setValue(*bytes, url, 0);
        }
        return decodeOrThrow(*bytes);
    });
}
