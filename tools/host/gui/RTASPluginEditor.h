#pragma once

// What the host of `plugin editor` draws of its own window
// (tools/host/RTASEditorCommandLine.h).

#include "platform/carbon/Windows.h"

#include <cairo.h>

namespace Tavrel {
namespace Tools {

// The host window's content as the screen shows it: a new image of the
// content's size (ARGB32), the host's background with its header in the top
// `headerHeight` rows, and over it
// every visible window that an application-layer wrapper of `window` holds
// as a (child of a) child window, back to front, with its opacity. Null for
// an invalid window. `shown` gets how many windows were drawn over it.
cairo_surface_t* ComposeHostWindow(WindowRef window, int headerHeight, int& shown);

} // namespace Tools
} // namespace Tavrel
