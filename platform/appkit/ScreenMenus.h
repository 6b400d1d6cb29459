#pragma once

// Menus on the screen: while a presenter shows the windows and no test's
// tracker answers, a tracked menu opens as a borderless window of its own
// (on an X display an override-redirect window, placed without a window
// manager's say), drawn by the application layer's painter: the items'
// titles, separators, ticks for items whose state is on, disabled items in
// grey, and an arrow for each item with a sub-menu, which opens beside its
// item as another such window. The highlighted item is drawn selected.
//
// Input while the menu is open is all the menu's (the presenter grabs the
// pointer and the keys for it):
// - Mouse: moving over an item highlights it and opens its sub-menu; a
//   release over an enabled item without sub-menu chooses it when the
//   pointer has moved since the menu opened or the press was in the menu
//   (press, drag, release as well as click, click); a press outside every
//   menu window, or a release outside after a drag, closes the menu
//   without a choice. The wheel scrolls a menu taller than the screen.
// - Keys: up and down arrows move the highlight over the enabled items, the
//   right arrow opens the highlighted item's sub-menu, the left arrow
//   closes the innermost sub-menu, Return, Enter or space chooses the
//   highlighted item (or opens its sub-menu), Escape closes the innermost
//   menu.
// The menu opens with its top-left corner just below and right of the
// anchor point, moved so that it stays on the screen (above the point when
// there is no room below); a menu taller than the screen shows what fits
// and scrolls to keep the highlighted item in view.

#include "platform/appkit/Controls.h"

namespace Tavrel {
namespace Platform {

// Tracks the menu on the screen from the anchor (screen coordinates,
// bottom-left origin), at least `minimumWidth` wide, until the user chose an
// item (its answer; its action is not sent) or closed the menu (null). In
// virtual time a menu that nothing scheduled can answer closes at once.
NSMenuItem* TrackMenuOnScreen(NSMenu* menu, NSPoint anchor, CGFloat minimumWidth);

// The menu windows open now, outermost first, and their menus (for tests
// that look at them).
std::vector<NSWindow*> GetOpenMenuWindows();
std::vector<NSMenu*> GetOpenMenus();
// Where an item of an open menu is on the screen, with the top-left corner
// as origin (as the screen's rows count); empty when it is not shown.
NSRect GetOpenMenuItemPlace(NSMenuItem* item);

} // namespace Platform
} // namespace Tavrel
