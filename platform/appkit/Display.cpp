/*
 * Keeps a window's content as a cairo image in memory, redraws its stale parts and reports the
 * mouse crossing tracking areas. Stale rectangles gather in m_dirtyRegion; MarkDirty queues one
 * run-loop pass, and DisplayIfNeeded takes the list, paints the background and sends CDisplayPass
 * down the view tree, superviews first. Views draw with Core Graphics straight into the cairo
 * pixels, so cairo is flushed before such access and told of the changes after it. Rectangles
 * travel in base coordinates (bottom-left origin) and become pixels counted from the top row, one
 * pixel per unit.
 */
#include <algorithm>
#include <cmath>

#include "platform/appkit/Backing.h"
#include "platform/appkit/Services.h"
#include "platform/corefoundation/AutoreleasePool.h"

using namespace Tavrel::Platform;

namespace {

// A rectangle of backing pixels: top row first.
struct CPixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Rectangles that merely share an edge give an empty result: x 0, width 10 against x 10, width 5
// has x0 = x1 = 10.
CPixelRect Intersect(const CPixelRect& a, const CPixelRect& b)
{
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0)
        return CPixelRect();
    return CPixelRect{x0, y0, x1 - x0, y1 - y0};
}

CPixelRect Union(const CPixelRect& a, const CPixelRect& b)
{
    // An empty side must be skipped, because a default rectangle sits at 0,0 and would stretch the
    // result to the corner. DrawTree starts from such a box: joined with {40, 30, 10, 10} it gives
    // that rectangle, not {0, 0, 50, 40}.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return CPixelRect{x0, y0, x1 - x0, y1 - y0};
}

// Base coordinates (bottom-left origin) of a content `height` high to the
// pixels they touch.
CPixelRect ToPixels(NSRect rect, int height)
{
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return CPixelRect();
    // Edges round outwards, so a partly touched pixel counts as touched, and y is turned over.
    // With height 100, origin (10.5, 20.25) and size 5 x 10: x runs 10 to 16, top is 100 - 31 =
    // 69, bottom is 100 - 20 = 80, giving {10, 69, 6, 11}.
    const int x0 = static_cast<int>(std::floor(rect.origin.x));
    const int x1 = static_cast<int>(std::ceil(rect.origin.x + rect.size.width));
    const int top = height - static_cast<int>(std::ceil(rect.origin.y + rect.size.height));
    const int bottom = height - static_cast<int>(std::floor(rect.origin.y));
    return CPixelRect{x0, top, x1 - x0, bottom - top};
}

// Undoes the turn of y but not the rounding: {10, 69, 6, 11} at height 100 becomes origin (10,
// 20), size 6 x 11.
NSRect ToBase(const CPixelRect& pixels, int height)
{
    return NSMakeRect(static_cast<CGFloat>(pixels.x), static_cast<CGFloat>(height - pixels.y - pixels.height),
                      static_cast<CGFloat>(pixels.width), static_cast<CGFloat>(pixels.height));
}

NSRect BaseToView(NSView* view, NSRect rect)
{
    // Two opposite corners are converted and then put in order, because in a flipped view the
    // lower base corner gets the larger y.
    const NSPoint a = view->ConvertFromWindow(rect.origin);
    const NSPoint b = view->ConvertFromWindow(NSPoint{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Without an overlap the answer is a zero rectangle at 0,0 and the position is lost, so callers
// test the size.
NSRect IntersectRects(NSRect a, NSRect b)
{
    const CGFloat x0 = std::max(a.origin.x, b.origin.x);
    const CGFloat y0 = std::max(a.origin.y, b.origin.y);
    const CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 <= x0 || y1 <= y0)
        return NSMakeRect(0, 0, 0, 0);
    return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}

// The part of the view that its superviews leave visible, in base
// coordinates; empty when the view or an ancestor is hidden.
NSRect VisibleRectInWindow(NSView* view)
{
    if (Send<bool>(view, "isHiddenOrHasHiddenAncestor"))
        return NSMakeRect(0, 0, 0, 0);
    // Clips against the superviews but not against the backing image. DrawTree meets the result
    // with a region already clipped to the image; LockFocus has to clip it itself.
    NSRect visible = view->GetRectInWindow();
    for (NSView* ancestor = view->GetSuperview(); ancestor != nullptr; ancestor = ancestor->GetSuperview())
        visible = IntersectRects(visible, ancestor->GetRectInWindow());
    return visible;
}

// Pixels a view draws into: part of the backing or of a group buffer.
struct CTarget
{
    // First byte of the buffer's top row. The pixels are borrowed from a cairo surface that must
    // outlive the target.
    unsigned char* data;
    // Bytes, not pixels, from one row to the next.
    int stride;
    int width;
    int height;
    int originX; // the buffer's top-left corner in backing pixels
    int originY;
};

// A context over the pixels `area` (backing pixels) of the target, whose
// user space is the view's own: its origin at the view's origin, y upwards,
// or downwards when the view is flipped. Null when none can be made.
CGContextRef MakeViewContext(NSView* view, const CTarget& target, const CPixelRect& area, int backingHeight,
                             bool flipped)
{
    if (area.IsEmpty())
        return nullptr;
    // Address of the area's top-left pixel, four bytes a pixel: with the buffer's corner at (100,
    // 50), stride 400 and an area at (110, 52) the offset is 2 * 400 + 10 * 4 = 840. Nothing
    // checks the bounds, so the area must lie inside the target.
    unsigned char* data = target.data + static_cast<std::ptrdiff_t>(area.y - target.originY) * target.stride
                          + static_cast<std::ptrdiff_t>(area.x - target.originX) * 4;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The bitmap has the area's size but the target's stride, so it is a window into the larger
    // buffer and drawing cannot leave the area. Premultiplied alpha first in little-endian 32-bit
    // words is the layout of cairo's ARGB32 on a little-endian machine, which lets both libraries
    // share the pixels.
    CGContextRef context = CGBitmapContextCreate(data, static_cast<std::size_t>(area.width),
                                                 static_cast<std::size_t>(area.height), 8,
                                                 static_cast<std::size_t>(target.stride), space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (context == nullptr)
        return nullptr;
    // The view's origin in the context's base coordinates, whose bottom is
    // the area's bottom row.
    const NSPoint origin = view->ConvertToWindow(NSPoint{0, 0});
    // Base y of the area's bottom edge. Height 100 and an area at y 69, 11 high, give 20; a view
    // whose origin is at base y 25 is then moved up by 5.
    const CGFloat areaBottom = static_cast<CGFloat>(backingHeight - (area.y + area.height));
    CGContextTranslateCTM(context, origin.x - static_cast<CGFloat>(area.x), origin.y - areaBottom);
    // Must follow the translation, so that y is mirrored about the view's origin and not about the
    // bottom of the bitmap.
    if (flipped)
        CGContextScaleCTM(context, 1, -1);
    return context;
}

NSGraphicsContext* MakeGraphicsContext(CGContextRef port, bool flipped)
{
    NSGraphicsContext* context =
        Send<NSGraphicsContext*>(NSGraphicsContext::GetNativeClass(), "graphicsContextWithGraphicsPort:flipped:",
                                 static_cast<void*>(port), flipped ? YES : NO);
    // Gives the caller a reference of its own, which DrawView or UnlockFocus releases; the one
    // made in LockFocus has to last until the matching unlock.
    if (context != nullptr)
        context->Retain();
    return context;
}

void ClearDirtyRectsOfTree(NSView* view)
{
    view->ClearDirtyRects();
    for (NSView* subview : std::vector<NSView*>(view->GetSubviews()))
        ClearDirtyRectsOfTree(subview);
}

void CollectTrackingAreas(NSView* view, std::vector<NSTrackingArea*>& areas)
{
    for (NSTrackingArea* area : view->GetTrackingAreas())
        areas.push_back(area);
    // Hidden views are collected too: their visible rectangle is empty, which is how an area that
    // held the mouse learns that it has left.
    for (NSView* subview : view->GetSubviews())
        CollectTrackingAreas(subview, areas);
}

// The display pass over one view and its subviews.
class CDisplayPass
{
public:
    explicit CDisplayPass(int backingHeight) : m_height(backingHeight) {}

    void DrawTree(NSView* view, const std::vector<CPixelRect>& region, const CTarget& target)
    {
        const CPixelRect visible = ToPixels(VisibleRectInWindow(view), m_height);
        std::vector<CPixelRect> parts;
        CPixelRect box;
        for (const CPixelRect& rect : region)
        {
            const CPixelRect part = Intersect(rect, visible);
            if (part.IsEmpty())
                continue;
            parts.push_back(part);
            // The box around all parts sets the size of the view's context or group image; parts
            // {0, 0, 10, 10} and {20, 0, 10, 10} give {0, 0, 30, 10}.
            box = Union(box, part);
        }
        // Subviews are drawn only inside their superview's visible part.
        if (parts.empty())
            return;
        const CGFloat alpha = view->GetAlpha();
        if (alpha <= 0)
            return;
        // Drawing runs the view's own code, which may take it out of its superview; this reference
        // keeps it alive until the pass is done with it.
        view->Retain();
        if (alpha >= 1)
            DrawViewAndSubviews(view, parts, box, target);
        else
        {
            // Drawn apart, then laid over what is beneath at the view's alpha.
            cairo_surface_t* group = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, box.height);
            // A new ARGB32 image starts fully transparent, so pixels the view leaves alone do not
            // change what is beneath. If the image cannot be made, the view and its subviews are
            // left out of this pass.
            if (cairo_surface_status(group) == CAIRO_STATUS_SUCCESS)
            {
                cairo_surface_flush(group);
                // The group's corner is recorded in backing pixels, so subviews go on computing in
                // backing pixels and MakeViewContext subtracts the corner.
                const CTarget groupTarget{cairo_image_surface_get_data(group), cairo_image_surface_get_stride(group),
                                          box.width, box.height, box.x, box.y};
                DrawViewAndSubviews(view, parts, box, groupTarget);
                cairo_surface_mark_dirty(group);
                // Wraps the target's own memory without copying it. The target may itself be an
                // outer group, so alphas multiply: 0.5 inside 0.5 shows at 0.25.
                cairo_surface_t* under = cairo_image_surface_create_for_data(
                    target.data, CAIRO_FORMAT_ARGB32, target.width, target.height, target.stride);
                cairo_t* cr = cairo_create(under);
                cairo_set_source_surface(cr, group, box.x - target.originX, box.y - target.originY);
                cairo_paint_with_alpha(cr, alpha);
                cairo_destroy(cr);
                cairo_surface_flush(under);
                cairo_surface_destroy(under);
            }
            cairo_surface_destroy(group);
        }
        view->Release();
    }

private:
    void DrawViewAndSubviews(NSView* view, const std::vector<CPixelRect>& parts, const CPixelRect& box,
                             const CTarget& target)
    {
        // The view comes first, so that its subviews lie over it, later ones over earlier ones.
        DrawView(view, parts, box, target);
        for (NSView* subview : std::vector<NSView*>(view->GetSubviews()))
        {
            // A subview removed by a drawing is not drawn.
            if (subview->GetSuperview() == view)
                DrawTree(subview, parts, target);
        }
    }

    void DrawView(NSView* view, const std::vector<CPixelRect>& parts, const CPixelRect& box, const CTarget& target)
    {
        // Asked once, so that the context's matrix and the flag given to the graphics context
        // agree.
        const bool flipped = view->IsFlippedByMessage();
        CGContextRef port = MakeViewContext(view, target, box, m_height, flipped);
        if (port == nullptr)
            return;
        // Objects autoreleased while this view draws go away with it instead of piling up over the
        // whole tree.
        void* pool = AutoreleasePoolPush();
        NSView::CDrawing drawing;
        drawing.context = MakeGraphicsContext(port, flipped);
        for (const CPixelRect& part : parts)
            drawing.rects.push_back(BaseToView(view, ToBase(part, m_height)));
        const NSRect bounds = BaseToView(view, ToBase(box, m_height));
        if (drawing.context != nullptr)
        {
            // With a drawing set, LockFocus makes this context current instead of building one
            // over the backing.
            view->SetDrawing(&drawing);
            Send<void>(view, "lockFocus");
            Send<void>(view, "drawRect:", bounds);
            Send<void>(view, "unlockFocus");
            // The drawing lives on this stack frame, so the view must not keep its address. If
            // drawRect: set off another pass over the view, that pass has already cleared the
            // pointer.
            if (view->GetDrawing() == &drawing)
                view->SetDrawing(nullptr);
            drawing.context->Release();
        }
        // The pool goes before the port, because objects released here may still refer to it.
        AutoreleasePoolPop(pool);
        CGContextRelease(port);
    }

    int m_height;
};

} // namespace

// ---------------------------------------------------------------------------
// NSView

void NSView::Display()
{
    if (m_window == nullptr)
        return;
    // Marks the whole view, then draws at once. The window redraws everything it has waiting, not
    // just this view.
    Send<void>(this, "setNeedsDisplay:", YES);
    Send<void>(this, "displayIfNeeded");
}

void NSView::DisplayIfNeeded()
{
    if (m_window != nullptr)
        Send<void>(m_window, "displayIfNeeded");
}

void NSView::LockFocus()
{
    // Saved even when no context is found below, because UnlockFocus restores without a check and
    // the two must balance.
    Send<void>(NSGraphicsContext::GetNativeClass(), "saveGraphicsState");
    if (m_drawing == nullptr && m_window != nullptr)
    {
        // Outside a display pass: the view's visible part of the backing.
        m_window->EnsureBackingForFocus();
        // Read after the backing was ensured, since that call may replace the image with one of
        // another size.
        const int height = m_window->GetBackingHeight();
        unsigned char* data =
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(m_window->GetBackingPixels()));
        // Clipped to the image, as a view may reach beyond it and MakeViewContext does not check.
        const CPixelRect area = Intersect(ToPixels(VisibleRectInWindow(this), height),
                                          CPixelRect{0, 0, m_window->GetBackingWidth(), height});
        if (data != nullptr && !area.IsEmpty())
        {
            const CTarget target{data, m_window->GetBackingStride(), m_window->GetBackingWidth(), height, 0, 0};
            const bool flipped = IsFlippedByMessage();
            if (CGContextRef port = MakeViewContext(this, target, area, height, flipped))
            {
                // On the heap because it must last until UnlockFocus; ownedByFocus tells that
                // method to delete it, unlike the stack drawing of a display pass.
                CDrawing* drawing = new CDrawing;
                drawing->ownedByFocus = true;
                drawing->context = MakeGraphicsContext(port, flipped);
                drawing->rects.push_back(BaseToView(this, ToBase(area, height)));
                CGContextRelease(port);
                m_drawing = drawing;
            }
        }
    }
    if (m_drawing != nullptr && m_drawing->context != nullptr)
        Send<void>(NSGraphicsContext::GetNativeClass(), "setCurrentContext:", static_cast<id>(m_drawing->context));
}

void NSView::UnlockFocus()
{
    // The earlier context is made current again before the one used here is released.
    Send<void>(NSGraphicsContext::GetNativeClass(), "restoreGraphicsState");
    if (m_drawing != nullptr && m_drawing->ownedByFocus)
    {
        if (m_drawing->context != nullptr)
            m_drawing->context->Release();
        // Core Graphics wrote to the pixels without cairo's knowledge, so cairo has to drop what
        // it may have cached.
        if (m_window != nullptr && m_window->GetBackingSurface() != nullptr)
            cairo_surface_mark_dirty(m_window->GetBackingSurface());
        delete m_drawing;
        m_drawing = nullptr;
    }
}

void NSView::GetRectsBeingDrawn(const NSRect** rects, NSInteger* count) const
{
    // Outside a drawing the answer is null and 0, and either pointer may be null. The rectangles
    // belong to the drawing, so the pointer is good only until it ends.
    const bool drawing = m_drawing != nullptr && !m_drawing->rects.empty();
    if (rects != nullptr)
        *rects = drawing ? m_drawing->rects.data() : nullptr;
    if (count != nullptr)
        *count = drawing ? static_cast<NSInteger>(m_drawing->rects.size()) : 0;
}

// ---------------------------------------------------------------------------
// NSWindow

const std::uint32_t* NSWindow::GetBackingPixels() const
{
    if (m_backing == nullptr)
        return nullptr;
    // Completes pending cairo drawing before the memory is read. The pointer lasts as long as this
    // backing, which a change of size replaces.
    cairo_surface_flush(m_backing->surface);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(m_backing->surface));
}

int NSWindow::GetBackingStride() const
{
    // In bytes, while GetBackingPixels answers 32-bit units: divide by 4 to step a row.
    return m_backing != nullptr ? cairo_image_surface_get_stride(m_backing->surface) : 0;
}

int NSWindow::GetBackingWidth() const { return m_backing != nullptr ? m_backing->width : 0; }

int NSWindow::GetBackingHeight() const { return m_backing != nullptr ? m_backing->height : 0; }

cairo_surface_t* NSWindow::GetBackingSurface() const { return m_backing != nullptr ? m_backing->surface : nullptr; }

void NSWindow::EnsureBackingForFocus() { EnsureBacking(); }

void NSWindow::EnsureBacking()
{
    const NSSize size = ContentRectForFrameRect(m_frame, m_styleMask).size;
    // Rounds to the nearest pixel: 200.4 gives 200, 200.5 gives 201.
    const int width = static_cast<int>(size.width + 0.5f);
    const int height = static_cast<int>(size.height + 0.5f);
    if (m_backing != nullptr && m_backing->width == width && m_backing->height == height)
        return;
    // Dropped before the size check, so a window without content area has no backing at all.
    m_backing.reset();
    if (width <= 0 || height <= 0)
        return;
    m_backing = std::make_unique<CBacking>(width, height);
    if (cairo_surface_status(m_backing->surface) != CAIRO_STATUS_SUCCESS)
    {
        m_backing.reset();
        return;
    }
    // A new image shows nothing yet: all of it waits for the pass.
    m_dirtyRegion.assign(1, NSMakeRect(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
}

void NSWindow::MarkDirty(NSRect rect)
{
    const NSSize size = ContentRectForFrameRect(m_frame, m_styleMask).size;
    // Parts outside the content are cut off, and a rectangle wholly outside is ignored.
    rect = IntersectRects(rect, NSMakeRect(0, 0, size.width, size.height));
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    // A rectangle is covered when its overlap with one waiting rectangle is as large as itself:
    // {10, 10, 20, 20} inside {0, 0, 100, 100}. One covered by several together is still added,
    // which costs some repeated work.
    for (const NSRect& dirty : m_dirtyRegion)
    {
        if (IntersectRects(dirty, rect).size.width == rect.size.width
            && IntersectRects(dirty, rect).size.height == rect.size.height)
            return; // already covered
    }
    m_dirtyRegion.push_back(rect);
    if (m_displayQueued != nullptr)
        return;
    // One pass is queued; the token tells it whether the window still lives.
    std::shared_ptr<bool> token = std::make_shared<bool>(true);
    m_displayQueued = token;
    // Drawing waits for a later turn of the main run loop, so marks made while one event is
    // handled share a pass.
    PerformOnRunLoop(CFRunLoopGetMain(), kCFRunLoopCommonModes, [this, token] {
        // The token comes before any use of the window, because the block holds a plain pointer to
        // it.
        if (!*token)
            return;
        // Cleared before drawing, so that a mark made by a view while it draws can queue the next
        // pass.
        m_displayQueued = nullptr;
        Send<void>(this, "displayIfNeeded");
    });
}

void NSWindow::SetViewsNeedDisplay(bool needs)
{
    if (!needs)
    {
        m_dirtyRegion.clear();
        return;
    }
    const NSSize size = ContentRectForFrameRect(m_frame, m_styleMask).size;
    MarkDirty(NSMakeRect(0, 0, size.width, size.height));
}

void NSWindow::Display()
{
    SetViewsNeedDisplay(true);
    Send<void>(this, "displayIfNeeded");
}

void NSWindow::DisplayIfNeeded()
{
    // Comes first, because a new image after a resize fills the dirty region.
    EnsureBacking();
    if (m_dirtyRegion.empty())
        return;
    std::vector<NSRect> dirty;
    // Taken out before drawing: what views mark while they draw lands in the emptied list and
    // waits for the next pass. The views' own lists are cleared ahead of drawing for the same
    // reason.
    dirty.swap(m_dirtyRegion);
    if (m_contentView != nullptr)
        ClearDirtyRectsOfTree(m_contentView);
    if (m_backing == nullptr)
        return;
    const int width = m_backing->width;
    const int height = m_backing->height;
    std::vector<CPixelRect> region;
    for (const NSRect& rect : dirty)
    {
        // The clip to the image is what keeps the later pointer arithmetic inside the buffer.
        const CPixelRect pixels = Intersect(ToPixels(rect, height), CPixelRect{0, 0, width, height});
        if (!pixels.IsEmpty())
            region.push_back(pixels);
    }
    if (region.empty())
        return;
    // Views and the presenter run code that may release the window, so it is held until the end.
    Retain();
    cairo_surface_t* surface = m_backing->surface;
    {
        // The window's background under everything.
        NSColor* color = BackgroundColor();
        cairo_t* cr = cairo_create(surface);
        // Replaces the old pixels, alpha included; the default operator would blend a translucent
        // background with the previous picture.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, color->GetRed(), color->GetGreen(), color->GetBlue(), color->GetAlpha());
        for (const CPixelRect& rect : region)
            cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Cairo has to finish before the views write to the same memory through Core Graphics.
        cairo_surface_flush(surface);
    }
    if (NSView* content = m_contentView)
    {
        content->Retain();
        const CTarget target{cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), width,
                             height, 0, 0};
        CDisplayPass(height).DrawTree(content, region, target);
        content->Release();
    }
    if (m_backing != nullptr)
        cairo_surface_mark_dirty(m_backing->surface);
    // Reached only after the image was repainted; the early returns above tell the presenter
    // nothing.
    if (IWindowPresenter* presenter = GetPresenter())
        presenter->OnWindowDisplayed(this);
    Release();
}

NSColor* NSWindow::BackgroundColor() const
{
    if (m_backgroundColor != nullptr)
        return m_backgroundColor;
    return Send<NSColor*>(NSColor::GetNativeClass(), "windowBackgroundColor");
}

void NSWindow::SetBackgroundColor(NSColor* color)
{
    // The new colour is retained before the old one is released, so setting the same colour again
    // cannot destroy it.
    if (color != nullptr)
        color->Retain();
    if (m_backgroundColor != nullptr)
        m_backgroundColor->Release();
    m_backgroundColor = color;
    SetViewsNeedDisplay(true);
}

void NSWindow::DispatchTracking(NSEvent* event, bool drag)
{
    if (event == nullptr || m_contentView == nullptr)
        return;
    const NSPoint point = event->locationInWindow;
    std::vector<NSTrackingArea*> areas;
    CollectTrackingAreas(m_contentView, areas);
    // Handlers may remove tracking areas, so all are held until the last event is sent. For the
    // same reason the states are settled first and messages go out afterwards.
    for (NSTrackingArea* area : areas)
        area->Retain();

    struct CChange
    {
        NSTrackingArea* area;
        bool entered;
    };
    std::vector<CChange> changes;
    std::vector<NSTrackingArea*> moved;
    for (NSTrackingArea* area : areas)
    {
        NSView* view = area->GetView();
        const NSUInteger options = area->GetOptions();
        // During a drag, areas without the option are passed over with their inside flag
        // untouched; the next event that is no drag finds the difference and reports it.
        if (view == nullptr || view->GetWindow() != this || (drag && (options & NSTrackingEnabledDuringMouseDrag) == 0))
            continue;
        NSRect rect = VisibleRectInWindow(view);
        // With NSTrackingInVisibleRect the area's own rectangle is ignored and the view's visible
        // part is used; otherwise the two are intersected.
        if ((options & NSTrackingInVisibleRect) == 0)
        {
            const NSRect own = area->GetRect();
            const NSPoint a = view->ConvertToWindow(own.origin);
            const NSPoint b = view->ConvertToWindow(NSPoint{own.origin.x + own.size.width, own.origin.y + own.size.height});
            rect = IntersectRects(rect, NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                                                   std::abs(b.y - a.y)));
        }
        // Left and bottom edges belong to the area, right and top do not: at x 20, width 10, it
        // holds 20 but not 30, so neighbours do not both claim the shared edge.
        const bool inside = rect.size.width > 0 && rect.size.height > 0 && point.x >= rect.origin.x
                            && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width
                            && point.y < rect.origin.y + rect.size.height;
        if (inside != area->inside)
        {
            // The flag stays in the area between calls and is updated whatever messages the area
            // asks for, so one crossing is one change.
            area->inside = inside;
            changes.push_back(CChange{area, inside});
        }
        if (inside && !drag && (options & NSTrackingMouseMoved) != 0)
            moved.push_back(area);
    }

    auto send = [&](NSTrackingArea* area, NSEventType type, const char* selector) {
        id owner = area->GetOwner();
        // Checked at sending time, as an earlier handler may have detached the area from its view.
        if (owner == nullptr || area->GetView() == nullptr)
            return;
        NSEvent* made = new NSEvent;
        made->type = type;
        made->locationInWindow = point;
        made->modifierFlags = event->modifierFlags;
        made->timestamp = event->timestamp;
        made->SetWindow(this);
        Send<void>(owner, selector, static_cast<id>(made));
        // Drops the reference from creation; an owner that wants the event later must retain it.
        made->Release();
    };
    // Leaving first, then entering, then the moves inside.
    for (const CChange& change : changes)
    {
        if (!change.entered && (change.area->GetOptions() & NSTrackingMouseEnteredAndExited) != 0)
            send(change.area, NSMouseExited, "mouseExited:");
    }
    for (const CChange& change : changes)
    {
        if (!change.entered)
            continue;
        if ((change.area->GetOptions() & NSTrackingMouseEnteredAndExited) != 0)
            send(change.area, NSMouseEntered, "mouseEntered:");
        if ((change.area->GetOptions() & NSTrackingCursorUpdate) != 0)
            send(change.area, NSMouseEntered, "cursorUpdate:");
    }
    for (NSTrackingArea* area : moved)
    {
        // Looked at again because a handler above may have caused another dispatch that moved the
        // mouse out of the area.
        if (area->inside)
            send(area, NSMouseMoved, "mouseMoved:");
    }
    for (NSTrackingArea* area : areas)
        area->Release();
}
