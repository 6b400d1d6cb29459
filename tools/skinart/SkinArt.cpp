/*
 * Paints the widgets of an editor skin with cairo and saves them as PNG files, all from constants
 * and geometry in the code. WriteSkinArt holds the list of names and sizes and hands a drawing
 * callback for each picture to one CWriter, which makes the surface, runs the callback and saves
 * the result. The Draw functions see only a context and pixel sizes, never files. CWriter keeps
 * the first error it meets and skips later work, so the list needs no checks between entries and
 * Finish gives the outcome.
 */
#include "tools/skinart/SkinArt.h"

#include "foundation/system/ReplacingFile.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Tavrel {
namespace Tools {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Frame k stands at k / 63 of the sweep, so one step is 270 / 63, about 4.3 degrees. The test file
// keeps its own copy of this number, which has to change with it.
constexpr int kKnobFrames = 64;
// A knob turns 270 degrees, from lower left (135 degrees, cairo's angles
// grow clockwise from the right) over the top to lower right.
constexpr double kKnobStart = 135.0;
constexpr double kKnobSweep = 270.0;

struct SColor
{
    double r, g, b;
};

// The palette: dark panels, one warm accent, meter colours.
constexpr SColor kBackgroundTop{0.122, 0.133, 0.157};
constexpr SColor kBackgroundBottom{0.086, 0.094, 0.110};
constexpr SColor kPanel{0.149, 0.165, 0.192};
constexpr SColor kPanelEdge{0.227, 0.251, 0.290};
constexpr SColor kTitleTop{0.212, 0.235, 0.275};
constexpr SColor kTitleBottom{0.165, 0.180, 0.212};
constexpr SColor kTrack{0.082, 0.090, 0.106};
constexpr SColor kAccent{0.910, 0.639, 0.235};
constexpr SColor kLight{0.847, 0.863, 0.890};
constexpr SColor kShadow{0.043, 0.047, 0.055};
constexpr SColor kGreen{0.298, 0.765, 0.416};
constexpr SColor kYellow{0.878, 0.765, 0.255};
constexpr SColor kRed{0.878, 0.282, 0.235};
// The graphs' grid lines (the skin's #343A42) and brighter ones (#4A525C).
constexpr SColor kGrid{0x34 / 255.0, 0x3A / 255.0, 0x42 / 255.0};
constexpr SColor kGridDecade{0x4A / 255.0, 0x52 / 255.0, 0x5C / 255.0};

// A k above 1 can push a channel past 1, which cairo clamps: kAccent times 1.15 has a red of
// 1.0465 and is set as 1.
SColor Scaled(const SColor& c, double k) { return SColor{c.r * k, c.g * k, c.b * k}; }

void SetColor(cairo_t* cr, const SColor& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

double Radians(double degrees) { return degrees * kPi / 180.0; }

struct SSurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
typedef std::unique_ptr<cairo_surface_t, SSurfaceDeleter> CSurface;

struct SContextDeleter
{
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
typedef std::unique_ptr<cairo_t, SContextDeleter> CContext;

// A new image surface starts fully transparent, so what a drawing leaves uncovered stays clear in
// the PNG. A failed creation still returns a surface, with an error status that Save looks at.
CSurface NewSurface(int width, int height)
{
    return CSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

// Only builds the path; the caller fills or strokes it. cairo joins the four corner arcs with
// straight edges. Callers pass 0.5 and w - 1 so that a one-pixel outline covers whole pixels
// instead of two half-covered rows. r may be at most half the shorter side, as in DrawSwitch,
// where the ends become half circles.
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, Radians(-90), 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Radians(90));
    cairo_arc(cr, x + r, y + h - r, r, Radians(90), Radians(180));
    cairo_arc(cr, x + r, y + r, r, Radians(180), Radians(270));
    cairo_close_path(cr);
}

// Sets the source and leaves the current path alone, so it can stand between building a path and
// filling it.
void VerticalGradient(cairo_t* cr, double y0, double y1, const SColor& top, const SColor& bottom)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    // The context holds its own reference to the pattern, so this one can go at once.
    cairo_pattern_destroy(gradient);
}

// ---------------------------------------------------------------------------
// Knobs

// One knob frame in a size x size square at the origin, turned to `t`
// (0..1). The lit arc runs from the start, or for a bipolar knob from the
// top, to the pointer.
void DrawKnob(cairo_t* cr, double size, double t, bool bipolar)
{
    const double c = size / 2.0;
    // Size 28 gives a ring 2.24 wide with a radius of 14 - 1.12 - 1 = 11.88, so its outer edge
    // lies at 13, one pixel inside the frame. The minimum of 2 takes over below size 25.
    const double ringWidth = std::max(2.0, size * 0.08);
    const double ringRadius = c - ringWidth / 2.0 - 1.0;
    const double angle = kKnobStart + kKnobSweep * t;

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, ringWidth);
    SetColor(cr, kTrack);
    cairo_arc(cr, c, c, ringRadius, Radians(kKnobStart), Radians(kKnobStart + kKnobSweep));
    cairo_stroke(cr);

    // The lit part is the whole ring cut by a wedge from `from` to the
    // pointer: the ring's own pixels stay the same from frame to frame, only
    // the wedge's edge at the pointer moves.
    const double from = bipolar ? kKnobStart + kKnobSweep / 2.0 : kKnobStart;
    // A unipolar knob at t = 0 has nothing to light. For a bipolar one that would be t = 0.5,
    // which falls between frame 31 (267.9 degrees) and frame 32 (272.1), so each of its 64 frames
    // shows a lit piece.
    if (angle != from)
    {
        // The restore below takes the clip away again; otherwise the body and the pointer would be
        // cut to the wedge.
        cairo_save(cr);
        cairo_move_to(cr, c, c);
        // cairo_arc adds full turns until the end angle is past the start, so the smaller angle
        // has to come first. A bipolar knob at t = 0 has from = 270 and angle = 135; in that order
        // it would light 270 to 495, down the right side, instead of 135 to 270. The radius is the
        // full frame size, which keeps the wedge's outer curve well clear of the ring.
        cairo_arc(cr, c, c, size, Radians(std::min(from, angle)), Radians(std::max(from, angle)));
        cairo_close_path(cr);
        cairo_clip(cr);
        SetColor(cr, kAccent);
        cairo_arc(cr, c, c, ringRadius, Radians(kKnobStart), Radians(kKnobStart + kKnobSweep));
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    // The body: lit from the upper left.
    const double bodyRadius = size * 0.32;
    // The bright centre sits 0.4 of the radius to the left and up. The outer circle is 1.2 times
    // the body, so the rim does not reach the darkest stop.
    cairo_pattern_t* body =
        cairo_pattern_create_radial(c - bodyRadius * 0.4, c - bodyRadius * 0.4, 0, c, c, bodyRadius * 1.2);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.33, 0.35, 0.39);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.14, 0.15, 0.17);
    cairo_arc(cr, c, c, bodyRadius, 0, 2 * kPi);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, kShadow);
    cairo_stroke(cr);

    // The pointer.
    const double dx = std::cos(Radians(angle));
    // y grows downwards, so the angle needs no change of sign: 135 degrees gives dx = -0.71 and dy
    // = 0.71, the lower left.
    const double dy = std::sin(Radians(angle));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.5, size * 0.06));
    SetColor(cr, kLight);
    cairo_move_to(cr, c + dx * bodyRadius * 0.3, c + dy * bodyRadius * 0.3);
    cairo_line_to(cr, c + dx * bodyRadius * 0.9, c + dy * bodyRadius * 0.9);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------------
// Switches, buttons, meter segments

void DrawSwitch(cairo_t* cr, double w, double h, bool on)
{
    RoundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2.0);
    SetColor(cr, on ? Scaled(kAccent, 0.85) : kTrack);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, kPanelEdge);
    cairo_stroke(cr);
    const double radius = h / 2.0 - 2.5;
    // The thumb's centre lies half the height from either end: in a 34 x 18 switch at x = 9 when
    // off and x = 25 when on.
    const double x = on ? w - h / 2.0 : h / 2.0;
    cairo_arc(cr, x, h / 2.0, radius, 0, 2 * kPi);
    VerticalGradient(cr, 0, h, kLight, Scaled(kLight, 0.7));
    cairo_fill(cr);
}

// A power sign: an open ring and a bar, lit in the accent when on.
void DrawPower(cairo_t* cr, double size, bool on)
{
    const double c = size / 2.0;
    cairo_arc(cr, c, c, c - 0.5, 0, 2 * kPi);
    SetColor(cr, kTrack);
    cairo_fill(cr);
    const SColor sign = on ? kAccent : Scaled(kLight, 0.4);
    cairo_set_line_width(cr, std::max(1.5, size * 0.11));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, sign);
    // Going from -60 to 240 degrees leaves 60 degrees open around the top, which is at 270. The
    // bar passes through this gap, at size 16 from y = 2.56 down to the centre.
    cairo_arc(cr, c, c, size * 0.28, Radians(-60), Radians(240));
    cairo_stroke(cr);
    cairo_move_to(cr, c, size * 0.16);
    cairo_line_to(cr, c, c);
    cairo_stroke(cr);
}

// A round lamp: dim when off, bright with a highlight when lit.
void DrawLed(cairo_t* cr, double size, const SColor& color, bool lit)
{
    const double c = size / 2.0;
    cairo_arc(cr, c, c, c - 0.5, 0, 2 * kPi);
    SetColor(cr, kShadow);
    cairo_fill(cr);
    cairo_arc(cr, c, c, c - 1.5, 0, 2 * kPi);
    SetColor(cr, lit ? color : Scaled(color, 0.25));
    cairo_fill(cr);
    if (lit)
    {
        cairo_arc(cr, c - size * 0.12, c - size * 0.12, size * 0.15, 0, 2 * kPi);
        SetColor(cr, SColor{1, 1, 1}, 0.6);
        cairo_fill(cr);
    }
}

enum class EButtonState
{
    kNormal,
    kHover,
    kPushed
};

void DrawButtonFace(cairo_t* cr, double w, double h, EButtonState state)
{
    const SColor top{0.235, 0.259, 0.298};
    const SColor bottom{0.173, 0.188, 0.220};
    RoundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, 4);
    switch (state)
    {
    case EButtonState::kNormal: VerticalGradient(cr, 0, h, top, bottom); break;
    case EButtonState::kHover: VerticalGradient(cr, 0, h, Scaled(top, 1.25), Scaled(bottom, 1.25)); break;
    // The two colours trade places as well as getting darker, so the dark end is on top and the
    // face looks pressed in.
    case EButtonState::kPushed: VerticalGradient(cr, 0, h, Scaled(bottom, 0.8), Scaled(top, 0.8)); break;
    }
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, state == EButtonState::kPushed ? kAccent : kShadow);
    cairo_stroke(cr);
}

// A filled triangle in the box's middle pointing left (-1), right (1) or
// down (0).
void DrawTriangle(cairo_t* cr, double cx, double cy, double size, int direction)
{
    // The depth is half the base. With size 8 at (10, 10), direction -1 puts the base at x = 12
    // from y = 6 to 14 and the tip at x = 8.
    const double s = size / 2.0;
    if (direction == 0)
    {
        cairo_move_to(cr, cx - s, cy - s / 2);
        cairo_line_to(cr, cx + s, cy - s / 2);
        cairo_line_to(cr, cx, cy + s / 2);
    }
    else
    {
        cairo_move_to(cr, cx - direction * s / 2, cy - s);
        cairo_line_to(cr, cx - direction * s / 2, cy + s);
        cairo_line_to(cr, cx + direction * s / 2, cy);
    }
    cairo_close_path(cr);
    SetColor(cr, kLight);
    cairo_fill(cr);
}

// ---------------------------------------------------------------------------
// Meters

// The colour of the segment at `position` (0 at the quiet end, 1 at full
// scale): green, yellow near the top, red at the top.
SColor LevelColor(double position)
{
    // The higher limit has to be tested first. With 30 segments sampled at their middles, 0 to 20
    // are green, 21 to 26 yellow (21.5 / 30 = 0.717) and 27 to 29 red (27.5 / 30 = 0.917).
    if (position >= 0.9)
        return kRed;
    if (position >= 0.7)
        return kYellow;
    return kGreen;
}

// A meter bar of `segments` segments of `cell` pixels with a one-pixel gap,
// the quiet end at the bottom (vertical) or left; all lit or all unlit.
void DrawMeterBar(cairo_t* cr, int length, int thickness, int segments, bool vertical, bool lit,
                  const std::function<SColor(double)>& color)
{
    // The cast avoids integer division, which would shorten a bar whose length is not a multiple
    // of its segments. 150 / 30 gives 5 whole pixels and sharp edges.
    const double cell = static_cast<double>(length) / segments;
    for (int i = 0; i < segments; ++i)
    {
        const SColor c = color((i + 0.5) / segments);
        SetColor(cr, lit ? c : Scaled(c, 0.22));
        const double start = i * cell;
        // The gap lies above a vertical segment and to the right of a horizontal one. In a bar of
        // 150 pixels segment 0 covers rows 146 to 149 or columns 0 to 3, and the last segment
        // leaves row 0 or column 149 clear.
        if (vertical)
            cairo_rectangle(cr, 0, length - start - cell + 1, thickness, cell - 1);
        else
            cairo_rectangle(cr, start, 0, cell - 1, thickness);
        cairo_fill(cr);
    }
}

// ---------------------------------------------------------------------------
// Panels

void DrawSectionPanel(cairo_t* cr, double w, double h)
{
    // The curve ends 6.5 pixels in, inside the 8-pixel corner pieces that WriteSkinArt cuts, so
    // the edge and centre pieces hold only straight lines and flat colour.
    RoundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, 6);
    SetColor(cr, kPanel);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, kPanelEdge);
    cairo_stroke(cr);
}

// A title bar: rounded at the top, square at the bottom, with an accent line
// under it.
void DrawTitleBar(cairo_t* cr, double w, double h)
{
    const double r = 6;
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - r - 0.5, r + 0.5, r, Radians(-90), 0);
    // The sides run down to h itself, so half of the outline's bottom stroke falls outside the
    // picture. The other half lands in row h - 1, where the accent line is painted over it.
    cairo_line_to(cr, w - 0.5, h);
    cairo_line_to(cr, 0.5, h);
    cairo_arc(cr, r + 0.5, r + 0.5, r, Radians(180), Radians(270));
    cairo_close_path(cr);
    VerticalGradient(cr, 0, h, kTitleTop, kTitleBottom);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, kPanelEdge);
    cairo_stroke(cr);
    SetColor(cr, kAccent, 0.8);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_fill(cr);
}

void DrawGraphBackground(cairo_t* cr, double w, double h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    VerticalGradient(cr, 0, h, SColor{0.071, 0.078, 0.094}, SColor{0.055, 0.063, 0.075});
    cairo_fill(cr);
    SetColor(cr, kShadow);
    cairo_rectangle(cr, 1, 1, w - 2, 1);
    cairo_fill(cr);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, kPanelEdge);
    cairo_stroke(cr);
}

// A vertical line one pixel wide.
void DrawLine(cairo_t* cr, double h, const SColor& color)
{
    // Filled rather than stroked: a stroke along x = 0 would lose half its width outside the
    // picture.
    cairo_rectangle(cr, 0, 0, 1, h);
    SetColor(cr, color);
    cairo_fill(cr);
}

void DrawBackground(cairo_t* cr, double w, double h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    VerticalGradient(cr, 0, h, kBackgroundTop, kBackgroundBottom);
    cairo_fill(cr);
}

// ---------------------------------------------------------------------------
// Writing

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* file = static_cast<System::CReplacingFile*>(closure);
    // An error status makes cairo_surface_write_to_png_stream fail in turn, which is how Save
    // learns of a failed write.
    return file->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The callbacks run before Picture, Strip or Pieces returns, so they may capture the caller's
// locals by reference. Files saved before an error stay in the folder.
class CWriter
{
public:
    explicit CWriter(const std::string& folder) : m_folder(folder) {}

    // A picture of one frame.
    void Picture(const std::string& file, int width, int height, const std::function<void(cairo_t*)>& draw)
    {
        Strip(file, width, height, 1, [&draw](cairo_t* cr, int) { draw(cr); });
    }

    // A film strip: frame k drawn at the origin, below the frames before it.
    void Strip(const std::string& file, int width, int frameHeight, int frames,
               const std::function<void(cairo_t*, int)>& draw)
    {
        if (!m_error.empty())
            return;
        // Nothing is checked here: cairo calls on a surface or context in an error state do
        // nothing and keep the status, which Save reads after the last frame.
        CSurface surface = NewSurface(width, frameHeight * frames);
        CContext cr(cairo_create(surface.get()));
        for (int k = 0; k < frames; ++k)
        {
            // Each frame starts with fresh settings: the restore takes back the clip, the shift
            // and any line width or cap the callback set.
            cairo_save(cr.get());
            // The clip is set before the shift, in strip coordinates. Frame 2 of a 40-pixel knob
            // owns rows 80 to 119, and nothing drawn for it can spill into a neighbour.
            cairo_rectangle(cr.get(), 0, k * frameHeight, width, frameHeight);
            cairo_clip(cr.get());
            cairo_translate(cr.get(), 0, k * frameHeight);
            draw(cr.get(), k);
            cairo_restore(cr.get());
        }
        Save(file, surface.get(), cr.get());
    }

    // Pieces of one drawing: each of the named rectangles of a width x
    // height picture becomes a file of its own.
    struct SPiece
    {
        std::string file;
        int x, y, width, height;
    };
    void Pieces(int width, int height, const std::vector<SPiece>& pieces, const std::function<void(cairo_t*)>& draw)
    {
        if (!m_error.empty())
            return;
        // Drawn once and then cut, so that neighbouring pieces meet without a seam.
        CSurface whole = NewSurface(width, height);
        CContext wholeContext(cairo_create(whole.get()));
        draw(wholeContext.get());
        cairo_surface_flush(whole.get());
        for (const SPiece& piece : pieces)
        {
            CSurface part = NewSurface(piece.width, piece.height);
            CContext cr(cairo_create(part.get()));
            // This operator copies colour and alpha as they are, clear pixels included. The
            // negative offsets below bring the piece's corner to the origin: for x = 16 the whole
            // moves 16 to the left.
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr.get(), whole.get(), -piece.x, -piece.y);
            cairo_paint(cr.get());
            Save(piece.file, part.get(), cr.get());
        }
    }

    bool Finish(std::string& error) const
    {
        error = m_error;
        return m_error.empty();
    }

private:
    void Save(const std::string& file, cairo_surface_t* surface, cairo_t* cr)
    {
        // Needed for Pieces, whose loop goes on after a failed piece: the first error must not be
        // overwritten.
        if (!m_error.empty())
            return;
        // A context keeps its first error, so one look here catches a failure in any drawing call
        // made on it before.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            m_error = "cannot draw " + file + ": " + cairo_status_to_string(cairo_status(cr));
            return;
        }
        cairo_surface_flush(surface);
        const std::string path = m_folder + "/" + file;
        System::CReplacingFile out;
        std::string reason;
        if (!out.Open(path, reason))
        {
            m_error = reason;
            return;
        }
        // A failure returns before Commit, so a partly written picture is not committed.
        if (cairo_surface_write_to_png_stream(surface, &WriteChunk, &out) != CAIRO_STATUS_SUCCESS)
        {
            m_error = "cannot write " + path;
            return;
        }
        if (!out.Commit(reason))
            m_error = reason;
    }

    std::string m_folder;
    std::string m_error;
};

// Dividing by 63 and not 64 lets the last frame reach exactly 1: frame 0 gives 0, frame 21 a third
// and frame 63 gives 1.
double KnobPosition(int frame) { return static_cast<double>(frame) / (kKnobFrames - 1); }

const char* StateSuffix(EButtonState state)
{
    switch (state)
    {
    case EButtonState::kHover: return "_hover";
    case EButtonState::kPushed: return "_pushed";
    default: return "";
    }
}

} // namespace

bool WriteSkinArt(const std::string& folder, std::string& error)
{
    CWriter out(folder);

    struct SKnob
    {
        const char* name;
        int size;
        bool bipolar;
    };
    static const SKnob kKnobs[] = {
        {"knob_small", 28, false},         {"knob_medium", 40, false}, {"knob_large", 56, false},
        {"knob_bipolar_small", 28, true}, {"knob_bipolar_medium", 40, true},
    };
    for (const SKnob& knob : kKnobs)
        out.Strip(std::string(knob.name) + ".png", knob.size, knob.size, kKnobFrames, [&knob](cairo_t* cr, int k) {
            DrawKnob(cr, knob.size, KnobPosition(k), knob.bipolar);
        });

    // The sizes stand twice, for the surface and for the drawing, and have to agree. Frame 0 is
    // off, frame 1 on.
    out.Strip("switch.png", 34, 18, 2, [](cairo_t* cr, int k) { DrawSwitch(cr, 34, 18, k == 1); });
    out.Strip("power.png", 16, 16, 2, [](cairo_t* cr, int k) { DrawPower(cr, 16, k == 1); });
    out.Strip("led.png", 10, 10, 2, [](cairo_t* cr, int k) { DrawLed(cr, 10, kGreen, k == 1); });
    out.Strip("led_amber.png", 10, 10, 2, [](cairo_t* cr, int k) { DrawLed(cr, 10, kAccent, k == 1); });
    // The handle of a transfer curve point: amber, green while it is dragged.
    out.Picture("point.png", 11, 11, [](cairo_t* cr) { DrawLed(cr, 11, kAccent, true); });
    out.Picture("point_hover.png", 11, 11, [](cairo_t* cr) { DrawLed(cr, 11, Scaled(kAccent, 1.15), true); });
    out.Picture("point_pushed.png", 11, 11, [](cairo_t* cr) { DrawLed(cr, 11, kGreen, true); });

    for (EButtonState state : {EButtonState::kNormal, EButtonState::kHover, EButtonState::kPushed})
    {
        const std::string suffix = StateSuffix(state);
        out.Picture("button" + suffix + ".png", 56, 20, [state](cairo_t* cr) { DrawButtonFace(cr, 56, 20, state); });
        out.Picture("arrow_left" + suffix + ".png", 20, 20, [state](cairo_t* cr) {
            DrawButtonFace(cr, 20, 20, state);
            DrawTriangle(cr, 10, 10, 8, -1);
        });
        out.Picture("arrow_right" + suffix + ".png", 20, 20, [state](cairo_t* cr) {
            DrawButtonFace(cr, 20, 20, state);
            DrawTriangle(cr, 10, 10, 8, 1);
        });
        out.Picture("menu" + suffix + ".png", 96, 20, [state](cairo_t* cr) {
            DrawButtonFace(cr, 96, 20, state);
            DrawTriangle(cr, 87, 10, 8, 0);
        });
    }

    const auto levels = [](double position) { return LevelColor(position); };
    const auto reduction = [](double) { return kAccent; };
    for (bool lit : {false, true})
    {
        const std::string suffix = lit ? "_selected.png" : ".png";
        out.Picture("meter_v" + suffix, 10, 150, [&](cairo_t* cr) { DrawMeterBar(cr, 150, 10, 30, true, lit, levels); });
        out.Picture("meter_h" + suffix, 150, 8, [&](cairo_t* cr) { DrawMeterBar(cr, 150, 8, 30, false, lit, levels); });
        out.Picture("meter_gr_v" + suffix, 10, 150,
                    [&](cairo_t* cr) { DrawMeterBar(cr, 150, 10, 30, true, lit, reduction); });
        out.Picture("meter_gr_h" + suffix, 150, 8,
                    [&](cairo_t* cr) { DrawMeterBar(cr, 150, 8, 30, false, lit, reduction); });
    }

    // The section box in nine pieces of 8 x 8 for a group box, and the title
    // bar in three 8-pixel-wide pieces; the middle pieces repeat or stretch.
    const int p = 8;
    std::vector<CWriter::SPiece> section;
    const char* const rows[] = {"top", "", "bottom"};
    const char* const columns[] = {"left", "", "right"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // Row 0 and column 0 give section_top_left.png. The underscore goes only between two
            // words, and the middle square, which has neither, is named center below.
            std::string name = std::string(rows[row]) + (rows[row][0] && columns[column][0] ? "_" : "") +
                               columns[column];
            if (name.empty())
                name = "center";
            // Row 2, column 1 starts at x = 8, y = 16 of the 24 x 24 drawing.
            section.push_back({"section_" + name + ".png", column * p, row * p, p, p});
        }
    out.Pieces(3 * p, 3 * p, section, [p](cairo_t* cr) { DrawSectionPanel(cr, 3 * p, 3 * p); });
    const int titleHeight = 22;
    out.Pieces(3 * p, titleHeight,
               {{"title_left.png", 0, 0, p, titleHeight},
                {"title_center.png", p, 0, p, titleHeight},
                {"title_right.png", 2 * p, 0, p, titleHeight}},
               [p, titleHeight](cairo_t* cr) { DrawTitleBar(cr, 3 * p, titleHeight); });

    // The frequency lines of a filter bank's graph (110 pixels high), the
    // decades' a little brighter than the grid's rows.
    out.Picture("grid_line.png", 1, 110, [](cairo_t* cr) { DrawLine(cr, 110, kGrid); });
    out.Picture("grid_line_decade.png", 1, 110, [](cairo_t* cr) { DrawLine(cr, 110, kGridDecade); });
    out.Picture("graph.png", 480, 220, [](cairo_t* cr) { DrawGraphBackground(cr, 480, 220); });
    out.Picture("graph_small.png", 240, 120, [](cairo_t* cr) { DrawGraphBackground(cr, 240, 120); });
    out.Picture("background.png", 1024, 720, [](cairo_t* cr) { DrawBackground(cr, 1024, 720); });
    return out.Finish(error);
}

} // namespace Tools
} // namespace Tavrel
