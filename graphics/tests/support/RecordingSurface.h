#pragma once

// A cairo surface whose source selector records the last selection instead
// of passing it to cairo, so that tests see exactly which selection a
// drawer made (cairo clamps what it is given).

#include <memory>
#include <string>

#include <cairo.h>

#include "graphics/CairoDrawSurface.h"

namespace Tavrel {
namespace Graphics {
namespace Testing {

struct CSelection
{
    std::string kind; // "rgb", "rgba", "bitmap" or empty
    double r = -1, g = -1, b = -1, a = -1;
};

class CRecordingSelector : public IDrawPatternSelect
{
public:
    void SetRGB(double r, double g, double b) override { last = CSelection{"rgb", r, g, b, -1}; }
    void SetRGBA(double r, double g, double b, double a) override { last = CSelection{"rgba", r, g, b, a}; }
    void SetBitmap(const IBitmap&, double, double, PatternExtend, PatternFilter) override { last.kind = "bitmap"; }

    CSelection last;
};

class CRecordingSurface : public CairoDrawSurface
{
public:
    CRecordingSurface() : CRecordingSurface(NewContext()) {}

    IDrawPatternSelect& GetSource() override { return selector; }

    CRecordingSelector selector;

private:
    explicit CRecordingSurface(std::shared_ptr<cairo_t> cr) : CairoDrawSurface(cr.get()) {}

    static std::shared_ptr<cairo_t> NewContext()
    {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
        std::shared_ptr<cairo_t> cr(cairo_create(target), cairo_destroy);
        cairo_surface_destroy(target);
        return cr;
    }
};

} // namespace Testing
} // namespace Graphics
} // namespace Tavrel
