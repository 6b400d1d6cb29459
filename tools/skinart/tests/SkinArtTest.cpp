// The skin pictures as the build left them in every data folder: their sizes,
// knob strips whose pointer turns from frame to frame, lit meter segments
// brighter than unlit ones. Read back from the PNG files, pixel by pixel.

#include "foundation/system/FilePath.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Must equal the constant of the same name in SkinArt.cpp, which is local to that file; the strip
// heights and expected angles depend on it.
constexpr int kKnobFrames = 64;

// Splits the text at each bar, so a folder name must not contain one. The order matters:
// ImagesFolder takes the first entry.
std::vector<std::string> DataFolders()
{
    std::vector<std::string> folders;
    std::stringstream list(TAVREL_PRODUCT_DATA_FOLDERS);
    std::string folder;
    while (std::getline(list, folder, '|'))
        folders.push_back(folder);
    return folders;
}

std::string ImagesFolder() { return DataFolders().at(0) + "/Skins/Images"; }

// A picture read back as straight (not premultiplied) 8-bit channels.
struct CPicture
{
    int width = 0;
    int height = 0;
    // Four bytes per pixel, red, green, blue and alpha, row after row from the top. The methods
    // expect coordinates inside the picture.
    std::vector<unsigned char> rgba;

    double Luminance(int x, int y) const
    {
        const unsigned char* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
        // The weights add up to 1, so opaque white gives 255. Multiplying by alpha makes a clear
        // pixel count as black.
        return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) * p[3] / 255.0;
    }
    // Mean luminance over a rectangle.
    double MeanLuminance(int x0, int y0, int w, int h) const
    {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                sum += Luminance(x, y);
        return sum / (w * h);
    }
    bool SamePixel(int x0, int y0, int x1, int y1) const
    {
        for (int c = 0; c < 4; ++c)
            if (rgba[4 * (static_cast<std::size_t>(y0) * width + x0) + c] !=
                rgba[4 * (static_cast<std::size_t>(y1) * width + x1) + c])
                return false;
        return true;
    }
};

bool ReadPicture(const std::string& path, CPicture& picture)
{
    // cairo returns a surface even when the file cannot be read, with the error in its status, so
    // it is destroyed on both paths. On failure the picture keeps its old contents.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    const bool read = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (read)
    {
        cairo_surface_flush(surface);
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        picture.rgba.assign(4 * static_cast<std::size_t>(picture.width) * picture.height, 0);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Rows may be padded, so the step between them is the stride and not 4 * width.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                std::uint32_t argb = 0;
                // cairo keeps a pixel as one 32-bit number in the machine's byte order, so reading
                // it as an integer puts alpha in the top byte on any machine.
                std::memcpy(&argb, data + y * stride + 4 * x, 4);
                const unsigned a = argb >> 24;
                unsigned char* out = &picture.rgba[4 * (static_cast<std::size_t>(y) * picture.width + x)];
                for (int c = 0; c < 3; ++c)
                {
                    const unsigned premultiplied = (argb >> (16 - 8 * c)) & 0xFF;
                    // Undoes the premultiplication, with a / 2 added to round to nearest: for a =
                    // 128 a stored 64 gives (64 * 255 + 64) / 128 = 128. Alpha 0 is kept apart, as
                    // it would divide by zero.
                    out[c] = static_cast<unsigned char>(a == 0 ? 0 : (premultiplied * 255 + a / 2) / a);
                }
                out[3] = static_cast<unsigned char>(a);
            }
    }
    cairo_surface_destroy(surface);
    return read;
}

CPicture Load(const std::string& name)
{
    CPicture picture;
    // EXPECT, because ASSERT works only in functions returning void. After a failure the test goes
    // on with a 0 x 0 picture.
    EXPECT_TRUE(ReadPicture(ImagesFolder() + "/" + name, picture)) << name;
    return picture;
}

bool ReadBytes(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return true;
}

struct SSize
{
    const char* file;
    int width;
    int height;
};

// The heights are those of whole files, so switch.png has 2 * 18 = 36. Not every picture has a
// row; for those that do, a new size in WriteSkinArt must be entered here too.
const SSize kSizes[] = {
    {"knob_small.png", 28, 28 * kKnobFrames},
    {"knob_medium.png", 40, 40 * kKnobFrames},
    {"knob_large.png", 56, 56 * kKnobFrames},
    {"knob_bipolar_small.png", 28, 28 * kKnobFrames},
    {"knob_bipolar_medium.png", 40, 40 * kKnobFrames},
    {"switch.png", 34, 36},
    {"power.png", 16, 32},
    {"led.png", 10, 20},
    {"led_amber.png", 10, 20},
    {"point.png", 11, 11},
    {"point_pushed.png", 11, 11},
    {"button.png", 56, 20},
    {"button_hover.png", 56, 20},
    {"button_pushed.png", 56, 20},
    {"arrow_left.png", 20, 20},
    {"arrow_right_pushed.png", 20, 20},
    {"menu.png", 96, 20},
    {"menu_pushed.png", 96, 20},
    {"grid_line.png", 1, 110},
    {"grid_line_decade.png", 1, 110},
    {"meter_v.png", 10, 150},
    {"meter_v_selected.png", 10, 150},
    {"meter_h.png", 150, 8},
    {"meter_h_selected.png", 150, 8},
    {"meter_gr_v_selected.png", 10, 150},
    {"meter_gr_h.png", 150, 8},
    {"section_top_left.png", 8, 8},
    {"section_center.png", 8, 8},
    {"section_bottom_right.png", 8, 8},
    {"title_left.png", 8, 22},
    {"title_center.png", 8, 22},
    {"title_right.png", 8, 22},
    {"graph.png", 480, 220},
    {"graph_small.png", 240, 120},
    {"background.png", 1024, 720},
};

} // namespace

TEST(SkinArtTest, EveryPictureHasItsSizeAndEveryDataFolderTheSameBytes)
{
    const std::vector<std::string> folders = DataFolders();
    // With a single folder the comparison loop below would not run at all and prove nothing.
    ASSERT_GE(folders.size(), 2u) << "the library's and the plug-in's data folders";
    for (const SSize& size : kSizes)
    {
        const CPicture picture = Load(size.file);
        EXPECT_EQ(size.width, picture.width) << size.file;
        EXPECT_EQ(size.height, picture.height) << size.file;
        std::string first;
        ASSERT_TRUE(ReadBytes(folders[0] + "/Skins/Images/" + size.file, first)) << size.file;
        for (std::size_t i = 1; i < folders.size(); ++i)
        {
            std::string other;
            EXPECT_TRUE(ReadBytes(folders[i] + "/Skins/Images/" + size.file, other) && other == first)
                << size.file << " in " << folders[i];
        }
    }
}

// Between two neighbouring frames only the pointer and the end of the lit
// arc move, so the pixels that change lie around the pointer's angle:
// 135 degrees (lower left, y down) plus 270 degrees times the position.
TEST(SkinArtTest, KnobFramesTurnThePointerStepByStep)
{
    for (const char* file : {"knob_small.png", "knob_medium.png", "knob_large.png", "knob_bipolar_small.png",
                             "knob_bipolar_medium.png"})
    {
        const CPicture strip = Load(file);
        const int size = strip.width;
        ASSERT_EQ(size * kKnobFrames, strip.height) << file;
        // Half a pixel is taken off because the sums below use pixel indices: size 28 gives 13.5,
        // midway between columns 13 and 14.
        const double centre = size / 2.0 - 0.5;
        for (int k = 0; k + 1 < kKnobFrames; ++k)
        {
            double sumX = 0, sumY = 0;
            int changed = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (!strip.SamePixel(x, k * size + y, x, (k + 1) * size + y))
                    {
                        // The offsets add up to a vector towards the middle of the changed area.
                        // It needs no division by the count, since atan2 uses only its direction.
                        sumX += x - centre;
                        sumY += y - centre;
                        ++changed;
                    }
            ASSERT_GT(changed, 0) << file << ": frames " << k << " and " << k + 1 << " are the same";
            double angle = std::atan2(sumY, sumX) * 180.0 / kPi;
            // atan2 ends at 180 degrees, but the knob goes on to 405. The cut at 90, straight
            // down, lies in the middle of the quarter the pointer never enters: a change at 42.9
            // becomes 402.9, as expected for the last pair.
            if (angle < 90.0)
                angle += 360.0;
            // Halfway between the two frames' pointers: 137.1 degrees for frames 0 and 1.
            const double expected = 135.0 + 270.0 * (k + 0.5) / (kKnobFrames - 1);
            // A step is 4.3 degrees; where the lit arc meets the ring's end
            // the change leans past the pointer by up to about 11.
            EXPECT_NEAR(expected, angle, 15.0) << file << ": frames " << k << " and " << k + 1;
        }
        // The first and the last frame hold the pointer at opposite ends:
        // the lower left is where frame 0 differs from the last.
        double leftDifference = 0, rightDifference = 0;
        // The first row of frame 63. Only the lower halves are compared, since both ends of the
        // sweep lie there.
        const int last = (kKnobFrames - 1) * size;
        for (int y = size / 2; y < size; ++y)
            for (int x = 0; x < size; ++x)
                (x < size / 2 ? leftDifference : rightDifference) +=
                    std::fabs(strip.Luminance(x, y) - strip.Luminance(x, last + y));
        EXPECT_GT(leftDifference, 0.0) << file;
        EXPECT_GT(rightDifference, 0.0) << file;
    }
}

TEST(SkinArtTest, LitMeterSegmentsAreBrighterThanUnlitOnes)
{
    struct SPair
    {
        const char* unlit;
        const char* lit;
    };
    for (const SPair& pair : {SPair{"meter_v.png", "meter_v_selected.png"}, SPair{"meter_h.png", "meter_h_selected.png"},
                              SPair{"meter_gr_v.png", "meter_gr_v_selected.png"},
                              SPair{"meter_gr_h.png", "meter_gr_h_selected.png"}})
    {
        const CPicture unlit = Load(pair.unlit);
        const CPicture lit = Load(pair.lit);
        ASSERT_EQ(unlit.width, lit.width);
        ASSERT_EQ(unlit.height, lit.height);
        // Segment by segment along the bar: 30 segments of 5 pixels.
        const bool vertical = lit.height > lit.width;
        for (int segment = 0; segment < 30; ++segment)
        {
            const int x = vertical ? 0 : segment * 5;
            const int y = vertical ? segment * 5 : 0;
            const int w = vertical ? lit.width : 4;
            const int h = vertical ? 4 : lit.height;
            // DrawMeterBar leaves the first row of each 5-row cell clear in a vertical bar, and
            // the last column of each cell in a horizontal one. The added 1 and the extent of 4
            // keep these gaps out of the mean.
            const double dark = unlit.MeanLuminance(x, vertical ? y + 1 : y, w, h);
            const double bright = lit.MeanLuminance(x, vertical ? y + 1 : y, w, h);
            EXPECT_GT(bright, 2.0 * dark) << pair.lit << " segment " << segment;
            // The ratio alone would also pass for two nearly black bars. Red is the darkest lit
            // colour, with a luminance of about 103.
            EXPECT_GT(bright, 60.0) << pair.lit << " segment " << segment;
        }
    }
    // A level meter runs green to red: its loud end is red, its quiet end
    // green.
    const CPicture meter = Load("meter_v_selected.png");
    // Row 2 lies in the top segment (rows 1 to 4), and row 147 below in the bottom one (146 to
    // 149).
    const unsigned char* top = &meter.rgba[4 * (2 * meter.width + 5)];
    const unsigned char* bottom = &meter.rgba[4 * ((meter.height - 3) * meter.width + 5)];
    EXPECT_GT(top[0], top[1]) << "red at the top";
    EXPECT_GT(bottom[1], bottom[0]) << "green at the bottom";

    // Two-frame lamps and switches: the lit frame (the second) is brighter.
    for (const char* file : {"led.png", "led_amber.png", "power.png"})
    {
        const CPicture strip = Load(file);
        const int frame = strip.height / 2;
        EXPECT_GT(strip.MeanLuminance(0, frame, strip.width, frame), strip.MeanLuminance(0, 0, strip.width, frame))
            << file;
    }
}

TEST(SkinArtTest, TheSectionPiecesJoinIntoOneBoxAndTheMiddlesRepeat)
{
    // The middle pieces are plain: every column of the title's middle is
    // the same, every pixel of the section's centre too, so they tile.
    const CPicture title = Load("title_center.png");
    // Each pixel is compared with the first of its own row, since the gradient changes the colour
    // from row to row.
    for (int y = 0; y < title.height; ++y)
        for (int x = 1; x < title.width; ++x)
            EXPECT_TRUE(title.SamePixel(0, y, x, y)) << x << "," << y;
    const CPicture centre = Load("section_center.png");
    for (int y = 0; y < centre.height; ++y)
        for (int x = 0; x < centre.width; ++x)
            EXPECT_TRUE(centre.SamePixel(0, 0, x, y)) << x << "," << y;
    // The box's corner is rounded: its outermost pixel is clear, the piece's
    // inner corner opaque.
    const CPicture corner = Load("section_top_left.png");
    // The alpha of pixel (0, 0). The corner's curve is centred on (6.5, 6.5) and its outline
    // reaches 6.5 from there, while the nearest point of this pixel is about 7.8 away.
    EXPECT_EQ(0, corner.rgba[3]);
    EXPECT_EQ(255, corner.rgba[4 * (7 * corner.width + 7) + 3]);
}

TEST(SkinArtTest, TheProgramRefusesAFolderItCannotMake)
{
    char pattern[] = "/tmp/tavrel-skinart-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string root = pattern;
    {
        // The stream closes at the end of the block and leaves a plain file. No folder can be made
        // below a file, whatever rights the user has.
        std::ofstream file(root + "/file");
    }
    const std::string command =
        std::string("'") + TAVREL_SKINART_PROGRAM + "' '" + root + "/file/images' 2>'" + root + "/stderr.txt'";
    EXPECT_NE(0, std::system(command.c_str()));
    std::string message;
    EXPECT_TRUE(ReadBytes(root + "/stderr.txt", message));
    // A nonzero result could also come from the usage text or from a shell that cannot start the
    // program; main prints this prefix only when making the folder or drawing fails.
    EXPECT_NE(std::string::npos, message.find("tavrel-skinart: error:")) << message;
    EXPECT_TRUE(Tavrel::System::CFilePath::DeleteTree(root.c_str()));
}
