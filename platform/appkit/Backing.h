#pragma once

// The window's backing image and the hold of the display pass on a view
// while it draws, shared by the files of this folder. Nothing outside
// platform/appkit/ includes it.

#include <cairo.h>

#include "platform/appkit/Services.h"

struct NSWindow::CBacking
{
    CBacking(int width_, int height_)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)), width(width_), height(height_)
    {
    }
    ~CBacking() { cairo_surface_destroy(surface); }
    CBacking(const CBacking&) = delete;
    CBacking& operator=(const CBacking&) = delete;

    cairo_surface_t* surface;
    int width;
    int height;
};

struct NSView::CDrawing
{
    NSGraphicsContext* context = nullptr; // retained
    std::vector<NSRect> rects;            // in the view's coordinates
    bool ownedByFocus = false;            // made by lockFocus outside a display pass
};
