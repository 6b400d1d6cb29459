#pragma once

// Window levels: the stacking bands of windows, named by keys.

#include <cstdint>

extern "C" {

typedef std::int32_t CGWindowLevel;
typedef std::int32_t CGWindowLevelKey;

enum : CGWindowLevelKey
{
    kCGNormalWindowLevelKey = 4,
    kCGFloatingWindowLevelKey = 5,
    kCGModalPanelWindowLevelKey = 10,
    kCGScreenSaverWindowLevelKey = 13
};

// The level of a key: normal 0, floating 3, modal panel 8, screen saver
// 1000; 0 for any other key.
CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);

} // extern "C"
