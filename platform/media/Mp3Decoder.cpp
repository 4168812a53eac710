/*
 * Decodes an in-memory MP3 buffer with mpg123 in feed mode into blocks of interleaved 16-bit
 * samples. open() makes a configured handle, feeds the whole buffer at once and decodes a first
 * block to learn the rate and channel count. That block waits in Impl until the first read() hands
 * it out; each later read() decodes the next block. readAll() loops over read() until the end or
 * an error.
 */
#include "platform/media/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

namespace platform::media {

struct Mp3Decoder::Impl {
    mpg123_handle* handle = nullptr;
    Bytes data;
    bool pendingFirst = false; // the samples decoded while opening are still to be read
    std::vector<int16_t> first;
    ~Impl()
    {
        if (handle)
            mpg123_delete(handle);
    }
};

namespace {

// Bytes per decode call: 16384 bytes hold 8192 16-bit samples, that is 4096 stereo frames.
constexpr size_t kBlockBytes = 16384;

mpg123_handle* newHandle()
{
    static std::once_flag once;
    // mpg123_init runs once per process, however many decoders are made, even from several
    // threads.
    std::call_once(once, [] { mpg123_init(); });
    int code = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &code);
    if (!handle)
        return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Junk between frames is a broken file, not something to skip over silently.
    mpg123_param(handle, MPG123_RESYNC_LIMIT, 64, 0);
    // Always 16-bit samples, at the file's own rate and channel count.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return handle;
}

// One call of the decoder: new samples, the end of the fed data, or an error.
Mp3Decoder::Status decodeBlock(mpg123_handle* handle, std::vector<int16_t>& samples, bool* formatChanged)
{
    samples.resize(kBlockBytes / sizeof(int16_t));
    size_t done = 0;
    for (;;) {
        int code = mpg123_read(handle, reinterpret_cast<unsigned char*>(samples.data()), kBlockBytes, &done);
        if (code == MPG123_NEW_FORMAT) {
            if (formatChanged)
                *formatChanged = true;
            // A format change that carries no samples is not a block, so the read is repeated.
            if (done == 0)
                continue;
        }
        samples.resize(done / sizeof(int16_t));
        if (code == MPG123_OK || code == MPG123_NEW_FORMAT)
            return Mp3Decoder::Status::Samples;
        // The whole file is fed at open, so needing more data means the input is used up; a final
        // partial block is returned first and the next call reports End.
        if (code == MPG123_NEED_MORE || code == MPG123_DONE)
            return done > 0 ? Mp3Decoder::Status::Samples : Mp3Decoder::Status::End;
        return Mp3Decoder::Status::Error;
    }
}

} // namespace

Mp3Decoder::Mp3Decoder(std::unique_ptr<Impl> impl, AudioFormat format)
    : m(std::move(impl))
    , m_format(format)
{
}

Mp3Decoder::~Mp3Decoder() = default;

std::unique_ptr<Mp3Decoder> Mp3Decoder::open(Bytes data)
{
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    impl->handle = newHandle();
    // Empty data or a failed handle fails before anything is fed.
    if (!impl->handle || impl->data.empty())
        return nullptr;
    if (mpg123_open_feed(impl->handle) != MPG123_OK || mpg123_feed(impl->handle, impl->data.data(), impl->data.size()) != MPG123_OK)
        return nullptr;
    // The data must start with a frame that decodes.
    bool formatChanged = false;
    Status status = decodeBlock(impl->handle, impl->first, &formatChanged);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (status != Status::Samples || mpg123_getformat(impl->handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return nullptr;
    // Keeps the block decoded here for the first read(), so no samples are lost.
    impl->pendingFirst = true;
    return std::unique_ptr<Mp3Decoder>(new Mp3Decoder(std::move(impl), AudioFormat { int(rate), channels }));
}

Mp3Decoder::Status Mp3Decoder::read(std::vector<int16_t>& samples)
{
    if (m->pendingFirst) {
        m->pendingFirst = false;
        // swap hands the block over without copying; the caller's old vector is left in first,
        // unused.
        samples.swap(m->first);
        return Status::Samples;
    }
    return decodeBlock(m->handle, samples, nullptr);
}

std::optional<std::vector<int16_t>> Mp3Decoder::readAll()
{
    std::vector<int16_t> all;
    std::vector<int16_t> block;
    for (;;) {
        switch (read(block)) {
        case Status::Samples:
            all.insert(all.end(), block.begin(), block.end());
            break;
        case Status::End:
            return all;
        case Status::Error:
            // A decode error discards everything gathered so far.
            return std::nullopt;
        }
    }
}

} // namespace platform::media
