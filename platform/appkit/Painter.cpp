/*
 * Draws controls and their text with cairo straight into the bitmap behind the current AppKit
 * graphics context. A CPainter wraps that bitmap in a quartz surface, takes over the port's clip
 * and then sets a matrix under which callers draw from the view's top-left corner with y growing
 * downwards. If no surface can be had, the drawing methods return without effect. The text
 * functions measure on small contexts of their own, so they work without a painter and leave its
 * state alone. Destroying the painter flushes the surface, so it should live only as long as one
 * drawing.
 */
#include "platform/appkit/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/Services.h"
#include "platform/coregraphics/CairoQuartz.h"
#include "platform/coretext/CoreText.h"

namespace Tavrel {
namespace Platform {

namespace {

// A new face of the system interface font (one reference, the caller's).
// Faces are not kept between drawings: cairo must have none left when the
// process gives its font data back at exit.
cairo_font_face_t* CreateFace(bool bold)
{
    CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, kControlTextSize, nullptr);
    if (font == nullptr)
        return nullptr;
    // When no bold variant can be made this is null and the regular font is used below, so bold
    // text may look regular but is still drawn.
    CTFontRef boldFont = bold ? CTFontCreateCopyWithSymbolicTraits(font, 0, nullptr, kCTFontBoldTrait, kCTFontBoldTrait)
                              : nullptr;
    CGFontRef graphics = CTFontCopyGraphicsFont(boldFont != nullptr ? boldFont : font, nullptr);
    cairo_font_face_t* face = CreateQuartzFontFaceForCGFont(graphics);
    CGFontRelease(graphics);
    if (boldFont != nullptr)
        CFRelease(boldFont);
    CFRelease(font);
    return face;
}

void UseFont(cairo_t* cr, double size, bool bold)
{
    if (cairo_font_face_t* face = CreateFace(bold))
    {
        cairo_set_font_face(cr, face);
        // The context holds its own reference to the face, so the one from CreateFace is dropped
        // here. Without a face the context keeps its current one and only the size changes.
        cairo_font_face_destroy(face);
    }
    cairo_set_font_size(cr, size);
}

// A context to measure with, in one font, for as long as it lives.
class CMeasure
{
public:
    CMeasure(double size, bool bold)
    {
        // One pixel is enough, as nothing is drawn on it. The context keeps the surface alive, so
        // the local reference can go at once.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        m_cr = cairo_create(surface);
        cairo_surface_destroy(surface);
        UseFont(m_cr, size, bold);
    }
    ~CMeasure() { cairo_destroy(m_cr); }
    CMeasure(const CMeasure&) = delete;
    CMeasure& operator=(const CMeasure&) = delete;

    double Width(const std::string& text) const
    {
        cairo_text_extents_t extents;
        cairo_text_extents(m_cr, text.c_str(), &extents);
        // The advance, not the width of the ink, so trailing spaces count and the result tells
        // where following text would start.
        return extents.x_advance;
    }
    cairo_font_extents_t Extents() const
    {
        cairo_font_extents_t extents;
        cairo_font_extents(m_cr, &extents);
        return extents;
    }
    // How many leading bytes of the text fit into the width (whole
    // characters).
    std::size_t Fit(const std::string& text, double width) const
    {
        std::size_t fits = 0;
        for (std::size_t end = 0; end < text.size();)
        {
            // Continuation bytes are stepped over so that a cut never splits a character: for C3
            // A9 `next` goes from 1 to 2.
            std::size_t next = end + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            // The whole prefix is measured each time, not the sum of single characters. The first
            // prefix that is too wide ends the search, and a negative width fits nothing.
            if (Width(text.substr(0, next)) > width)
                break;
            fits = next;
            end = next;
        }
        return fits;
    }

private:
    cairo_t* m_cr;
};

void SetColour(cairo_t* cr, const CColour& colour)
{
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
}

} // namespace

cairo_surface_t* CreatePixelSurface(CGContextRef port)
{
    if (port == nullptr || CGBitmapContextGetData(port) == nullptr)
        return nullptr;
    // A quartz surface maps cairo's space by the context's translation,
    // expected flipped: for the time of its making the context's own
    // transformation is undone and the pixel rows (top row first) put in.
    const CGAffineTransform ctm = CGContextGetCTM(port);
    // A transformation with determinant 0 has no inverse, so it could not be undone below.
    const CGFloat det = ctm.a * ctm.d - ctm.b * ctm.c;
    if (det == 0)
        return nullptr;
    const CGFloat height = static_cast<CGFloat>(CGBitmapContextGetHeight(port));
    CGContextSaveGState(port);
    // The inverse of the port's matrix; concatenated, it leaves the identity. For a scale of 2
    // with offset (10, 20), det is 4 and the inverse scales by 0.5 with offset (-5, -10).
    CGContextConcatCTM(port, CGAffineTransformMake(ctm.d / det, -ctm.b / det, -ctm.c / det, ctm.a / det,
                                                   (ctm.c * ctm.ty - ctm.d * ctm.tx) / det,
                                                   (ctm.b * ctm.tx - ctm.a * ctm.ty) / det));
    // Translation before the flip maps row r to height - r. In the other order the rows would land
    // at -height - r, outside the bitmap.
    CGContextTranslateCTM(port, 0, height);
    CGContextScaleCTM(port, 1, -1);
    cairo_surface_t* surface =
        CreateQuartzSurfaceForCGContext(port, static_cast<unsigned int>(CGBitmapContextGetWidth(port)),
                                        static_cast<unsigned int>(CGBitmapContextGetHeight(port)));
    // Gives the port its own transformation back, which CPainter reads after this call to build
    // its matrix.
    CGContextRestoreGState(port);
    return surface;
}

double MeasureText(const std::string& text, double size, bool bold) { return CMeasure(size, bold).Width(text); }

double GetTextHeight(double size)
{
    // Ascent and descent of the regular face, without the extra gap the font suggests between
    // lines.
    const cairo_font_extents_t extents = CMeasure(size, false).Extents();
    return extents.ascent + extents.descent;
}

double GetTextAscent(double size) { return CMeasure(size, false).Extents().ascent; }

std::size_t FitText(const std::string& text, double width, double size, bool bold)
{
    return CMeasure(size, bold).Fit(text, width);
}

std::vector<std::string> WrapText(const std::string& text, double width, double size, bool bold)
{
    const CMeasure measure(size, bold);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The equality lets an empty last paragraph through: "a\n" gives "a" and "", and an empty text
    // gives one empty line.
    while (start <= text.size())
    {
        const std::size_t breakAt = text.find('\n', start);
        std::string paragraph = text.substr(start, breakAt == std::string::npos ? std::string::npos : breakAt - start);
        do
        {
            const std::size_t fits = measure.Fit(paragraph, width);
            if (fits >= paragraph.size())
            {
                lines.push_back(paragraph);
                break;
            }
            // Back to the last space that fits, else cut inside the word.
            const std::size_t space = paragraph.rfind(' ', fits);
            // The byte length of the first character, which is the least that a cut may take.
            std::size_t first = 1;
            while (first < paragraph.size() && (static_cast<unsigned char>(paragraph[first]) & 0xC0) == 0x80)
                ++first;
            // A space right after the fitting part counts too: in "one two" with 3 bytes fitting,
            // the cut is 3 and "one" fills the line. A space at 0 is ignored, as it would give an
            // empty line. Taking at least one character keeps the loop moving when even that is
            // wider than the line.
            std::size_t cut = space != std::string::npos && space > 0 ? space : std::max(fits, first);
            lines.push_back(paragraph.substr(0, cut));
            // The spaces at the break belong to neither line. If nothing else is left, the
            // paragraph ends without an additional empty line.
            while (cut < paragraph.size() && paragraph[cut] == ' ')
                ++cut;
            paragraph.erase(0, cut);
        } while (!paragraph.empty());
        if (breakAt == std::string::npos)
            break;
        start = breakAt + 1;
    }
    return lines;
}

CPainter::CPainter(NSView* view)
{
    NSGraphicsContext* context = NSGraphicsContext::GetCurrent();
    CGContextRef port = context != nullptr ? context->GetPort() : nullptr;
    if (view == nullptr || port == nullptr)
        return;
    m_surface = CreatePixelSurface(port);
    if (m_surface == nullptr)
        return;
    m_cr = cairo_create(m_surface);
    // The context's clip, in pixels.
    const CGAffineTransform ctm = CGContextGetCTM(port);
    const double pixelHeight = static_cast<double>(CGBitmapContextGetHeight(port));
    cairo_matrix_t toPixels;
    // Cairo counts pixel rows from the top, so the vertical terms change sign and the offset
    // becomes pixelHeight - ty. With an identity transformation and 100 rows, the point (10, 20)
    // lands on (10, 80).
    cairo_matrix_init(&toPixels, ctm.a, -ctm.b, ctm.c, -ctm.d, ctm.tx, pixelHeight - ctm.ty);
    const CGRect clip = CGContextGetClipBoundingBox(port);
    cairo_set_matrix(m_cr, &toPixels);
    // The box is in the port's user space, so it has to be applied under this matrix, before the
    // view's flip below. Cairo keeps the clip in place when the matrix changes. A clip that is not
    // a rectangle is widened to its bounding box.
    cairo_rectangle(m_cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    cairo_clip(m_cr);
    // The view's user space, turned to a top-left origin when it is not
    // flipped.
    if (!view->IsFlippedByMessage())
    {
        // In a view 30 high, a caller's y of 10 now means 20 in the view's own upward coordinates,
        // which is 10 below its top edge.
        cairo_matrix_translate(&toPixels, 0, view->GetFrame().size.height);
        cairo_matrix_scale(&toPixels, 1, -1);
    }
    cairo_set_matrix(m_cr, &toPixels);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_DEFAULT);
}

CPainter::~CPainter()
{
    // The context goes first, so nothing can draw any more when the surface is flushed; the flush
    // needs the surface before its reference is dropped.
    if (m_cr != nullptr)
        cairo_destroy(m_cr);
    if (m_surface != nullptr)
    {
        FlushQuartzSurface(m_surface);
        cairo_surface_destroy(m_surface);
    }
}

void CPainter::Fill(double x, double y, double width, double height, const CColour& colour)
{
    if (m_cr == nullptr || width <= 0 || height <= 0)
        return;
    SetColour(m_cr, colour);
    cairo_rectangle(m_cr, x, y, width, height);
    cairo_fill(m_cr);
}

void CPainter::Frame(double x, double y, double width, double height, const CColour& colour)
{
    if (m_cr == nullptr || width <= 0 || height <= 0)
        return;
    SetColour(m_cr, colour);
    cairo_set_line_width(m_cr, 1);
    // Half a unit inwards puts the line's centre in the middle of a pixel at scale 1. For x 0 and
    // width 10 the path runs from 0.5 to 9.5 and the stroke covers exactly 0 to 10.
    cairo_rectangle(m_cr, x + 0.5, y + 0.5, width - 1, height - 1);
    cairo_stroke(m_cr);
}

void CPainter::Line(double x0, double y0, double x1, double y1, const CColour& colour)
{
    if (m_cr == nullptr)
        return;
    SetColour(m_cr, colour);
    cairo_set_line_width(m_cr, 1);
    // The same half-unit shift keeps horizontal and vertical lines sharp: at scale 1 a line at y 5
    // fills the row from 5 to 6.
    cairo_move_to(m_cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(m_cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke(m_cr);
}

void CPainter::Text(double x, double y, const std::string& text, const CColour& colour, double size, bool bold)
{
    if (m_cr == nullptr || text.empty())
        return;
    UseFont(m_cr, size, bold);
    SetColour(m_cr, colour);
    // Here y is the baseline, not the top of the text; TextIn works the baseline out from a box.
    cairo_move_to(m_cr, x, y);
    cairo_show_text(m_cr, text.c_str());
}

void CPainter::TextIn(double x, double y, double width, double height, const std::string& text,
                      const CColour& colour, double size, bool bold)
{
    if (m_cr == nullptr || text.empty() || width <= 0)
        return;
    std::string shown = text;
    if (MeasureText(shown, size, bold) > width)
    {
        const std::string ellipsis = "...";
        // Room for the dots is taken off before fitting. If the box is narrower than the dots
        // themselves, no character of the text fits and the dots alone are drawn, cut by the clip
        // below.
        shown = text.substr(0, FitText(text, width - MeasureText(ellipsis, size, bold), size, bold)) + ellipsis;
    }
    const double ascent = GetTextAscent(size);
    // Centres the line in the height and rounds the offset to a whole unit. For height 20, text
    // height 15 and ascent 12 it is floor(2.5 + 12 + 0.5) = 15.
    const double baseline = y + std::floor((height - GetTextHeight(size)) / 2 + ascent + 0.5);
    // A clip can only shrink, so it is saved and restored around this text; otherwise later
    // drawing would stay confined to the box.
    cairo_save(m_cr);
    cairo_rectangle(m_cr, x, y, width, height);
    cairo_clip(m_cr);
    Text(x, baseline, shown, colour, size, bold);
    cairo_restore(m_cr);
}

void CPainter::Face(double x, double y, double width, double height, bool pressed, bool emphasised)
{
    if (m_cr == nullptr || width <= 2 || height <= 2)
        return;
    // Limited to half the shorter side, so a face 20 by 6 gets a radius of 3 instead of 4.
    const double radius = std::min(4.0, std::min(width, height) / 2);
    // Starts afresh, or the first arc would be joined by a line to a current point left by earlier
    // drawing. The arcs run clockwise from the top right, and cairo adds the straight sides
    // between them.
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, x + width - radius - 0.5, y + radius + 0.5, radius, -M_PI / 2, 0);
    cairo_arc(m_cr, x + width - radius - 0.5, y + height - radius - 0.5, radius, 0, M_PI / 2);
    cairo_arc(m_cr, x + radius + 0.5, y + height - radius - 0.5, radius, M_PI / 2, M_PI);
    cairo_arc(m_cr, x + radius + 0.5, y + radius + 0.5, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
    SetColour(m_cr, pressed ? Colours::kPressedFace : Colours::kFace);
    // Keeps the outline for the border, which is stroked over the fill's edge. The normal border
    // stays inside the rectangle; the emphasised one, 2 wide, reaches half a unit beyond it.
    cairo_fill_preserve(m_cr);
    SetColour(m_cr, emphasised ? Colours::kFocus : Colours::kBorder);
    cairo_set_line_width(m_cr, emphasised ? 2 : 1);
    cairo_stroke(m_cr);
}

void CPainter::Tick(double x, double y, double side, const CColour& colour)
{
    if (m_cr == nullptr)
        return;
    SetColour(m_cr, colour);
    // Grows with the box but never gets thinner than 1.5: a side of 14 gives 2, a side of 7 gives
    // 1.5.
    cairo_set_line_width(m_cr, std::max(1.5, side / 7));
    cairo_move_to(m_cr, x + side * 0.2, y + side * 0.55);
    cairo_line_to(m_cr, x + side * 0.42, y + side * 0.78);
    cairo_line_to(m_cr, x + side * 0.82, y + side * 0.25);
    cairo_stroke(m_cr);
}

void CPainter::Arrow(double x, double y, double side, bool down, const CColour& colour)
{
    if (m_cr == nullptr)
        return;
    SetColour(m_cr, colour);
    if (down)
    {
        // Triangle with a flat top, pointing down: side 10 at the origin gives (0, 2.5), (10, 2.5)
        // and (5, 8).
        cairo_move_to(m_cr, x, y + side * 0.25);
        cairo_line_to(m_cr, x + side, y + side * 0.25);
        cairo_line_to(m_cr, x + side / 2, y + side * 0.8);
    }
    else
    {
        // The same shape turned to point right: (2.5, 0), (8, 5) and (2.5, 10) for side 10.
        cairo_move_to(m_cr, x + side * 0.25, y);
        cairo_line_to(m_cr, x + side * 0.8, y + side / 2);
        cairo_line_to(m_cr, x + side * 0.25, y + side);
    }
    cairo_close_path(m_cr);
    cairo_fill(m_cr);
}

} // namespace Platform
} // namespace Tavrel
