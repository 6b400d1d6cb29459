#pragma once

// The process-wide current drawing surface: whoever draws through code that
// cannot be handed a surface (a canvas running its draw script) makes its
// surface current around that drawing and puts the previous one back
// afterwards. Meaningful only during such a drawing; no lock guards it.

namespace Tavrel {
namespace Graphics {

class IDrawSurface;

// Makes the surface (or none) current; returns the previous one.
IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface);
// The current surface; null until one is set.
IDrawSurface* GetCurrentDrawSurface();

} // namespace Graphics
} // namespace Tavrel
