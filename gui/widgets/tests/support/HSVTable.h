#pragma once

// Expected colours of the colour maps, worked out by hand from the HSV
// model (hue 0..6, saturation 0..1, value 0..255; components truncated) as
// opaque 0xAARRGGBB words. Between red (hue 0) and blue (hue 4), both at
// saturation 1 and value 255, the hue passes yellow, green and cyan at the
// quarters, and m = (1 - s) v stays 0.

#include <cstdint>

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace Testing {

const std::uint32_t kRed = 0xFFFF0000u;    // hue 0
const std::uint32_t kYellow = 0xFFFFFF00u; // hue 1
const std::uint32_t kGreen = 0xFF00FF00u;  // hue 2
const std::uint32_t kCyan = 0xFF00FFFFu;   // hue 3
const std::uint32_t kBlue = 0xFF0000FFu;   // hue 4

} // namespace Testing
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
