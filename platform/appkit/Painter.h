#pragma once

// How the application layer draws its own controls (menus, panels, alerts,
// buttons, text fields): cairo over the pixels of the current graphics
// context, with the project's fonts (platform/coregraphics/
// FontConfiguration.h), so that a control looks the same in a snapshot and
// on every screen. A painter works in its view's coordinates with the
// top-left corner as origin and y downwards, inside the clip of the
// context. Main thread only, like the drawing it serves.

#include <string>

#include <cairo.h>

#include "platform/appkit/AppKit.h"
#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Platform {

// A new cairo surface over the pixels of a bitmap context, in pixels with
// the top row first (one reference, the caller's); null when the context has
// none.
cairo_surface_t* CreatePixelSurface(CGContextRef context);

// The colours of the stand-in's controls.
struct CColour
{
    double red;
    double green;
    double blue;
    double alpha;
};
namespace Colours {
const CColour kText{0, 0, 0, 1};
const CColour kDisabledText{0.6, 0.6, 0.6, 1};
const CColour kSelectedText{1, 1, 1, 1};
const CColour kBackground{1, 1, 1, 1};
const CColour kPanel{0.93, 0.93, 0.93, 1};
const CColour kFace{0.98, 0.98, 0.98, 1};
const CColour kPressedFace{0.8, 0.85, 0.95, 1};
const CColour kBorder{0.55, 0.55, 0.55, 1};
const CColour kSeparator{0.82, 0.82, 0.82, 1};
const CColour kSelection{0.2, 0.45, 0.85, 1};
const CColour kInactiveSelection{0.8, 0.84, 0.9, 1};
const CColour kFocus{0.35, 0.6, 0.95, 1};
} // namespace Colours

// The size the controls write in, in points.
const double kControlTextSize = 13;
const double kSmallTextSize = 11;

// The width of a text in the controls' font; the font's height (ascent plus
// descent) and ascent.
double MeasureText(const std::string& text, double size = kControlTextSize, bool bold = false);
double GetTextHeight(double size = kControlTextSize);
double GetTextAscent(double size = kControlTextSize);
// How many leading bytes of the text fit into the width (whole characters).
std::size_t FitText(const std::string& text, double width, double size = kControlTextSize, bool bold = false);

class CPainter
{
public:
    // Over the current graphics context, in the view's coordinates; not
    // valid without a context.
    explicit CPainter(NSView* view);
    ~CPainter();
    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;

    bool IsValid() const { return m_cr != nullptr; }
    cairo_t* Get() const { return m_cr; }

    void Fill(double x, double y, double width, double height, const CColour& colour);
    // A frame one pixel wide just inside the rectangle.
    void Frame(double x, double y, double width, double height, const CColour& colour);
    void Line(double x0, double y0, double x1, double y1, const CColour& colour);
    // The text with its baseline at y.
    void Text(double x, double y, const std::string& text, const CColour& colour, double size = kControlTextSize,
              bool bold = false);
    // The text cut to the width (with "..." when cut), its line vertically
    // centred in the rectangle.
    void TextIn(double x, double y, double width, double height, const std::string& text, const CColour& colour,
                double size = kControlTextSize, bool bold = false);
    // A bevelled face: a button or a pop-up button.
    void Face(double x, double y, double width, double height, bool pressed, bool emphasised);
    // A tick (check mark) in the square.
    void Tick(double x, double y, double side, const CColour& colour);
    // A small triangle pointing right (a sub-menu) or down (a pop-up).
    void Arrow(double x, double y, double side, bool down, const CColour& colour);

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};

// Splits the text into lines that fit the width (at spaces where it can,
// at line breaks always).
std::vector<std::string> WrapText(const std::string& text, double width, double size = kControlTextSize,
                                  bool bold = false);

} // namespace Platform
} // namespace Tavrel
