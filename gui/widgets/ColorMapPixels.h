#pragma once

// What the colour maps and the colour scale share: the side cap of their
// bitmaps and the 32-bit word of a colour at an alpha, in the layout of a
// 32-bit bitmap (alpha x 2^24 + r x 2^16 + g x 2^8 + b, premultiplied by the
// alpha like every pixel of such a bitmap, so a colour drawn at an opacity
// below 1 is that colour faded, not a brighter one).

#include <algorithm>
#include <cstdint>

#include "foundation/core/Color.h"
#include "foundation/core/Geometry.h"
#include "graphics/Bitmap.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// No strip or plot bitmap side grows beyond this, whatever positions count,
// size or sample rate asks for.
const int kMaxColorMapSide = 4096;

inline int CapColorMapSide(int side) { return std::max(0, std::min(side, kMaxColorMapSide)); }

// (int) of a count or of a length times a sample rate, capped; 0 for
// anything not positive (NaN included).
inline int CapColorMapSide(double side)
{
    if (!(side > 0.0))
        return 0;
    return side >= kMaxColorMapSide ? kMaxColorMapSide : static_cast<int>(side);
}

// The cells along a side: the mapping's positions when it is stepped, else
// the length times the sample rate (in single precision, truncated).
inline int ColorMapCells(double visiblePositions, int length, float sampleRate)
{
    if (visiblePositions != -1.0)
        return CapColorMapSide(visiblePositions + 0.5);
    return CapColorMapSide(static_cast<double>(static_cast<float>(length) * sampleRate));
}

inline std::uint32_t ColorWord(const Graphics::CColor& color, int alpha)
{
    alpha = std::max(0, std::min(alpha, 255));
    auto scale = [alpha](unsigned char c) { return static_cast<std::uint32_t>(alpha == 255 ? c : c * alpha / 255); };
    return static_cast<std::uint32_t>(alpha) << 24 | scale(color.R) << 16 | scale(color.G) << 8 | scale(color.B);
}

// The pixel row y of a 32-bit bitmap (rows of width x 4 bytes).
inline std::uint32_t* PixelRow(Graphics::IBitmap& bitmap, int y)
{
    return static_cast<std::uint32_t*>(bitmap.GetData()) + static_cast<std::size_t>(y) * bitmap.GetSize().width;
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
