#include "platform/kit/PngWriter_p.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace platform::kit {

namespace {

struct Output {
    std::vector<uint8_t>* bytes;
};

void writeBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    try {
        out->bytes->insert(out->bytes->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory"); // no exception may cross the library's frames
    }
}

void flushNothing(png_structp) { }

// The library reports errors by a long jump: this function holds no object with a destructor
// between the jump point and the library calls, and the rows are only read.
bool encodeRows(const uint8_t* const* rows, int width, int height, bool alpha, std::vector<uint8_t>& bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    Output out { &bytes };
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeBytes, flushNothing);
    // Each row as the difference from the row above, then run-length deflate: on photos about the
    // size of adaptive filtering with full deflate at a tenth of the time, and cheap to read back.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows), png_uint_32(height));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> writePng(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool alpha = !isOpaque(image);
    // Straight 8-bit channels in file order; the library sees the rows as they are.
    const QImage rgb = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    std::vector<const uint8_t*> rows(size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        rows[size_t(y)] = rgb.constScanLine(y);
    std::vector<uint8_t> bytes;
    if (!encodeRows(rows.data(), rgb.width(), rgb.height(), alpha, bytes))
        return {};
    bytes.shrink_to_fit(); // pictures are kept by the thousand during an import
    return bytes;
}

} // namespace platform::kit
