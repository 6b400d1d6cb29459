#pragma once

// Four-character codes are 32-bit integers with the first character in the
// most significant byte.

#include <cstdint>

namespace Tavrel {
namespace CoreUtilities {

// The code of the last four characters of the value's decimal text ("-"
// for negative values), padded on the left with "0" when shorter: 7 gives
// '0007', 123456 '3456', -5 '00-5'.
uint32_t IntToFourCharCode(int value);

} // namespace CoreUtilities
} // namespace Tavrel
