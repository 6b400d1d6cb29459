#pragma once

// The OpenGL library (OSMesa, with its software rasteriser) is loaded when a
// program first calls into it, in practice when it makes its first
// off-screen context: a program that never draws with OpenGL never maps
// the library or the compiler it brings. Every OpenGL and OSMesa function
// the tree calls is defined here under its own name and forwards to the
// library's; one the library does not have (or a library that cannot be
// loaded) does nothing and returns 0, so that no context can be made.
//
// A function not yet in the list (LoadedFunctions.inc) fails to link: add
// it there with its prototype from <GL/gl.h>.

namespace Tavrel {
namespace Platform {
namespace OpenGL {

// Whether the library has been loaded by this process.
bool IsLibraryLoaded();

} // namespace OpenGL
} // namespace Platform
} // namespace Tavrel
