/*
 * Maps a window level key to its fixed stacking number, unlisted keys sharing the normal level, 0.
 */
#include "platform/coregraphics/WindowLevels.h"

CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key)
{
    switch (key)
    {
    case kCGFloatingWindowLevelKey:
        return 3;
    case kCGModalPanelWindowLevelKey:
        return 8;
    case kCGScreenSaverWindowLevelKey:
        return 1000;
    default:
        return 0;
    }
}
