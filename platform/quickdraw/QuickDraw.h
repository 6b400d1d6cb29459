#pragma once

// The drawing types of the platform's older toolkit that more than its
// window toolkit names: the 16-bit rectangle (v grows downwards) and the
// drawing port a window hands out. Types only; what a port does belongs to
// the window toolkit (platform/carbon/Windows.h). Header only, so that the
// host's plug-in library, which links none of the frameworks, can name
// them.

#include <cstdint>

extern "C" {

typedef struct OpaqueGrafPtr* CGrafPtr;
typedef CGrafPtr GrafPtr;

struct Rect
{
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

} // extern "C"
