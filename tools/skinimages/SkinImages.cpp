// tavrel-skin-images FOLDER: draws the pictures of the product's factory
// skin into FOLDER (made when missing), so that the skin ships without
// image files kept in the tree:
//   knob.png        a film strip of 64 frames of 44 x 44, stacked
//                   vertically, the pointer turning from -135 to +135
//                   degrees;
//   meter.png       the level bar unlit, 12 x 80;
//   meter_lit.png   the same bar lit, green to red from the bottom up;
//   button.png, button_pushed.png   a push button's face, 72 x 22, up and
//                   down (the skin writes its label over it).
// Exits 1 with a message when a picture cannot be written.

#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const int kKnobFrames = 64;
const int kKnobSize = 44;
const int kMeterWidth = 12;
const int kMeterHeight = 80;
const int kButtonWidth = 72;
const int kButtonHeight = 22;
const double kPi = 3.14159265358979323846;

bool Write(cairo_surface_t* surface, const std::string& path)
{
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    std::fprintf(stderr, "tavrel-skin-images: could not write %s: %s\n", path.c_str(),
                 cairo_status_to_string(status));
    return false;
}

void DrawKnobFrame(cairo_t* cr, double top, double position)
{
    const double centre = kKnobSize / 2.0;
    const double radius = centre - 3.0;
    // The body.
    cairo_arc(cr, centre, top + centre, radius, 0.0, 2.0 * kPi);
    cairo_set_source_rgb(cr, 0.23, 0.25, 0.28);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgb(cr, 0.55, 0.58, 0.62);
    cairo_stroke(cr);
    // The pointer: 0 at -135 degrees from the top, 1 at +135.
    const double angle = (-135.0 + 270.0 * position) * kPi / 180.0;
    cairo_move_to(cr, centre + 0.25 * radius * std::sin(angle), top + centre - 0.25 * radius * std::cos(angle));
    cairo_line_to(cr, centre + 0.85 * radius * std::sin(angle), top + centre - 0.85 * radius * std::cos(angle));
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0.95, 0.62, 0.18);
    cairo_stroke(cr);
}

bool WriteKnob(const std::string& folder)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kKnobSize, kKnobSize * kKnobFrames);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < kKnobFrames; ++frame)
        DrawKnobFrame(cr, frame * kKnobSize, frame / static_cast<double>(kKnobFrames - 1));
    cairo_destroy(cr);
    return Write(surface, folder + "/knob.png");
}

bool WriteMeter(const std::string& folder, bool lit)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kMeterWidth, kMeterHeight);
    cairo_t* cr = cairo_create(surface);
    if (lit)
    {
        cairo_pattern_t* ramp = cairo_pattern_create_linear(0.0, kMeterHeight, 0.0, 0.0);
        cairo_pattern_add_color_stop_rgb(ramp, 0.0, 0.15, 0.85, 0.25);
        cairo_pattern_add_color_stop_rgb(ramp, 0.7, 0.90, 0.85, 0.15);
        cairo_pattern_add_color_stop_rgb(ramp, 1.0, 0.95, 0.20, 0.15);
        cairo_set_source(cr, ramp);
        cairo_paint(cr);
        cairo_pattern_destroy(ramp);
    }
    else
    {
        cairo_set_source_rgb(cr, 0.07, 0.08, 0.09);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    return Write(surface, folder + (lit ? "/meter_lit.png" : "/meter.png"));
}

bool WriteButton(const std::string& folder, bool pushed)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kButtonWidth, kButtonHeight);
    cairo_t* cr = cairo_create(surface);
    const double radius = 4.0;
    const double left = 0.5;
    const double top = 0.5;
    const double right = kButtonWidth - 0.5;
    const double bottom = kButtonHeight - 0.5;
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - radius, top + radius, radius, -kPi / 2.0, 0.0);
    cairo_arc(cr, right - radius, bottom - radius, radius, 0.0, kPi / 2.0);
    cairo_arc(cr, left + radius, bottom - radius, radius, kPi / 2.0, kPi);
    cairo_arc(cr, left + radius, top + radius, radius, kPi, 1.5 * kPi);
    cairo_close_path(cr);
    if (pushed)
        cairo_set_source_rgb(cr, 0.16, 0.17, 0.19);
    else
        cairo_set_source_rgb(cr, 0.30, 0.32, 0.36);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0.50, 0.53, 0.58);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return Write(surface, folder + (pushed ? "/button_pushed.png" : "/button.png"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == 0)
    {
        std::fprintf(stderr, "usage: tavrel-skin-images FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (mkdir(folder.c_str(), 0755) != 0)
    {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        {
            std::fprintf(stderr, "tavrel-skin-images: could not make the folder %s\n", folder.c_str());
            return 1;
        }
    }
    const bool written = WriteKnob(folder) && WriteMeter(folder, false) && WriteMeter(folder, true) &&
                         WriteButton(folder, false) && WriteButton(folder, true);
    return written ? 0 : 1;
}
