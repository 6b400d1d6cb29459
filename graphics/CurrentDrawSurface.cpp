/*
 * Keeps one unowned pointer; setting it swaps and returns the old one, so nested drawings can
 * restore what they found.
 */
#include "graphics/CurrentDrawSurface.h"

namespace Tavrel {
namespace Graphics {

namespace {
IDrawSurface* s_currentSurface = nullptr;
} // namespace

IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface)
{
    IDrawSurface* previous = s_currentSurface;
    s_currentSurface = surface;
    return previous;
}

IDrawSurface* GetCurrentDrawSurface() { return s_currentSurface; }

} // namespace Graphics
} // namespace Tavrel
