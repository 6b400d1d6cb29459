/*
 * Turns a description of raw samples into PNG bytes in memory and reads PNG bytes back as
 * reference pixels. Encoding packs each row to the bit depth and hands it to libpng, whose write
 * callback appends the output to a vector; a flag ends the work after the header. Reading takes
 * libpng's separate simplified interface, so it shares no code here with the encoder. Failures
 * come back as empty vectors or false.
 */
#include "graphics/tests/support/PNGFiles.h"

#include <cstdio>
#include <cstring>

#include <png.h>

namespace Tavrel {
namespace Graphics {
namespace Testing {

namespace {

// The io pointer is the vector given to png_set_write_fn; libpng delivers its output in file
// order, so appending is enough.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although a vector has nothing to flush: given a null flush function, libpng uses its own,
// which takes the io pointer for a FILE*.
void NoFlush(png_structp) {}

int ChannelsOf(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// One row packed as the bit depth asks, most significant bits first.
std::vector<png_byte> PackRow(const CPNGImage& image, int y)
{
    const int channels = ChannelsOf(image.colorType);
    const int values = image.width * channels;
    // Expects `samples` to hold width x channels values for every row up to this one.
    const unsigned* row = image.samples.data() + static_cast<std::size_t>(y) * values;
    // Rounds up to whole bytes: 3 values of 4 bits are 12 bits and take 2 bytes. The zero fill
    // matters because small depths are OR-ed in and leave padding bits untouched.
    std::vector<png_byte> packed((static_cast<std::size_t>(values) * image.bitDepth + 7) / 8, 0);
    for (int i = 0; i < values; ++i)
    {
        const unsigned v = row[i];
        switch (image.bitDepth)
        {
        case 16:
            packed[2 * i] = static_cast<png_byte>(v >> 8);
            packed[2 * i + 1] = static_cast<png_byte>(v);
            break;
        case 8:
            packed[i] = static_cast<png_byte>(v);
            break;
        default:
        {
            const int bit = i * image.bitDepth;
            // At depth 2 the second value has bit 2 and shift 8 - 2 - 2 = 4, so 3 becomes 0x30.
            // Depths 1, 2 and 4 divide 8, so no value straddles two bytes, but one too large for
            // its depth would spill into its neighbour.
            packed[bit / 8] |= static_cast<png_byte>(v << (8 - image.bitDepth - bit % 8));
            break;
        }
        }
    }
    return packed;
}

// Writes with libpng; `headerOnly` stops after the header.
std::vector<unsigned char> Encode(const CPNGImage& image, bool headerOnly)
{
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, and the caller then gets an empty
    // vector.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return std::vector<unsigned char>();
    }
    png_set_write_fn(png, &bytes, Append, NoFlush);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // An incomplete last entry is dropped: 7 bytes give 2 colours.
    for (std::size_t i = 0; i + 2 < image.palette.size(); i += 3)
        palette.push_back(png_color{image.palette[i], image.palette[i + 1], image.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    std::vector<png_byte> alphas;
    png_color_16 colour;
    std::memset(&colour, 0, sizeof colour);
    if (!image.transparency.empty())
    {
        if (image.colorType == PNG_COLOR_TYPE_PALETTE)
        {
            for (unsigned a : image.transparency)
                alphas.push_back(static_cast<png_byte>(a));
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        }
        else
        {
            if (image.transparency.size() == 1)
                colour.gray = static_cast<png_uint_16>(image.transparency[0]);
            else
            {
                colour.red = static_cast<png_uint_16>(image.transparency[0]);
                colour.green = static_cast<png_uint_16>(image.transparency[1]);
                colour.blue = static_cast<png_uint_16>(image.transparency[2]);
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    // Writes the header, palette and transparency set above, so those calls must come first.
    png_write_info(png, info);
    if (!headerOnly)
    {
        // The pointers refer into these rows, which must live until png_write_image returns. It
        // takes the whole image at once, as interlacing passes over the rows several times.
        std::vector<std::vector<png_byte>> rows;
        std::vector<png_bytep> pointers;
        for (int y = 0; y < image.height; ++y)
            rows.push_back(PackRow(image, y));
        for (auto& row : rows)
            pointers.push_back(row.data());
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
    }
    else
    {
        // png_write_end has no place here: it raises an error when no image data was written.
        png_write_flush(png);
    }
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace

std::vector<unsigned char> EncodePNG(const CPNGImage& image) { return Encode(image, false); }

std::vector<unsigned char> EncodePNGHeader(unsigned width, unsigned height)
{
    CPNGImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // No samples are needed, since rows are packed only for a full image. A size that libpng
    // refuses, such as zero, yields an empty vector.
    return Encode(image, true);
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a failed write, and a failed close counts too, as buffered
    // bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

std::vector<std::uint8_t> ReadReferenceARGB(const std::vector<unsigned char>& bytes, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Cleared first, so a failed read leaves both at zero.
    width = height = 0;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return std::vector<std::uint8_t>();
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // Set after the header is read, which fills in the format itself, and before PNG_IMAGE_SIZE,
    // which depends on it.
    image.format = PNG_FORMAT_ARGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        return std::vector<std::uint8_t>();
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

std::vector<unsigned char> EncodeRGBA(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    CPNGImage image;
    image.width = width;
    image.height = height;
    image.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (std::uint32_t p : pixels)
    {
        // 0x80FF0000 becomes 255, 0, 0, 128: PNG stores alpha last.
        image.samples.push_back((p >> 16) & 0xFF);
        image.samples.push_back((p >> 8) & 0xFF);
        image.samples.push_back(p & 0xFF);
        image.samples.push_back(p >> 24);
    }
    return EncodePNG(image);
}

} // namespace Testing
} // namespace Graphics
} // namespace Tavrel
