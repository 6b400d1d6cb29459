#pragma once

// PNG files for loading tests, written with libpng's own writer, and the
// reference reading of a file through libpng's simplified reader.

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrel {
namespace Graphics {
namespace Testing {

// One PNG image: `samples` holds, row by row, the channel values of each
// pixel (for palettes the indices), each as given by the bit depth (up to
// 65535 for 16 bits).
struct CPNGImage
{
    int width = 0;
    int height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<unsigned> samples;
    // Palettes: R, G, B per entry.
    std::vector<std::uint8_t> palette;
    // tRNS: alphas of the first palette entries, or for grey / RGB the
    // one transparent colour (1 or 3 values).
    std::vector<unsigned> transparency;
};

// The file's bytes.
std::vector<unsigned char> EncodePNG(const CPNGImage& image);
// Only the signature and the header chunk of an image of that size (no
// image data).
std::vector<unsigned char> EncodePNGHeader(unsigned width, unsigned height);
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// Pixels as libpng's simplified reader gives them: 8-bit A, R, G, B per
// pixel, not premultiplied. Sixteen-bit files are taken as sRGB. Empty when
// the reader fails.
std::vector<std::uint8_t> ReadReferenceARGB(const std::vector<unsigned char>& bytes, int& width, int& height);

// A small RGBA picture written as an 8-bit PNG; `pixels` holds the words
// 0xAARRGGBB (not premultiplied), row by row.
std::vector<unsigned char> EncodeRGBA(int width, int height, const std::vector<std::uint32_t>& pixels);

} // namespace Testing
} // namespace Graphics
} // namespace Tavrel
