#pragma once

// Plain-coloured pictures for bar and thumb drawers (lit green, unlit red,
// thumb blue, other looks their own shades) and a reader that turns a row or
// a column of a canvas into named spans: "lit 0-50 unlit 50-100".

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/tests/support/Probe.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace Testing {

const std::uint32_t kLit = 0xFF00FF00u;
const std::uint32_t kUnlit = 0xFFFF0000u;
const std::uint32_t kThumb = 0xFF0000FFu;

inline std::unique_ptr<Graphics::CDIBBitmap> Solid(int width, int height, std::uint32_t colour)
{
    std::unique_ptr<Graphics::CDIBBitmap> bitmap(new Graphics::CDIBBitmap(Core::C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    const std::size_t row = Graphics::Testing::CCanvas::RowOf(*bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(data + y * row + 4 * x, &colour, 4);
    return bitmap;
}

// The runs of equal pixels along a row (horizontal) or a column, each named
// from the table ("none" for an empty pixel, else the hexadecimal word).
inline std::string Spans(const Graphics::Testing::CCanvas& canvas, bool horizontal, int across, int length,
                         const std::map<std::uint32_t, std::string>& names = {
                             {kLit, "lit"}, {kUnlit, "unlit"}, {kThumb, "thumb"}})
{
    std::ostringstream out;
    auto name = [&names](std::uint32_t word) {
        if (word == 0)
            return std::string("none");
        auto it = names.find(word);
        if (it != names.end())
            return it->second;
        std::ostringstream hex;
        hex << std::hex << word;
        return hex.str();
    };
    int begin = 0;
    std::uint32_t current = 0;
    for (int i = 0; i <= length; ++i)
    {
        const std::uint32_t word = i < length ? (horizontal ? canvas.Word(i, across) : canvas.Word(across, i)) : 0;
        if (i == 0)
            current = word;
        else if (i == length || word != current)
        {
            if (begin != 0)
                out << " ";
            out << name(current) << " " << begin << "-" << i;
            begin = i;
            current = word;
        }
    }
    return out.str();
}

} // namespace Testing
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
