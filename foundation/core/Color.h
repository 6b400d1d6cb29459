#pragma once

// CColor: an 8-bit RGB colour (no alpha), the colour type of skins and the
// 2-D graphics layer. Skins write colours as "#" followed by six hexadecimal
// digits, RRGGBB.

#include <cstdint>

namespace Tavrel {
namespace Graphics {

class CColor
{
public:
    CColor() : R(0), G(0), B(0) {}
    CColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) : R(r), G(g), B(b) {}

    bool operator==(const CColor& other) const { return R == other.R && G == other.G && B == other.B; }
    bool operator!=(const CColor& other) const { return !(*this == other); }

    std::uint8_t R;
    std::uint8_t G;
    std::uint8_t B;
};

} // namespace Graphics
} // namespace Tavrel
