// tavrel-skinart FOLDER: draws every picture of the effect's editor skin into
// FOLDER (made when missing). The build runs it and copies the pictures into
// the "Skins/Images" folder of each data folder; none of them is committed.
//
// README - what it draws (PNG with alpha; a strip's frames lie one under
// the other, frame 0 at the top):
//   knob_small, knob_medium, knob_large       28, 40, 56 px square, 64 frames:
//                                             a ring lit from lower left to the
//                                             pointer, turning over 270 degrees
//   knob_bipolar_small, knob_bipolar_medium   the same, lit from the top (gains)
//   switch                                    34 x 18, 2 frames: off, on
//   power                                     16 x 16, 2 frames: a section's
//                                             enable switch, off, on
//   led, led_amber                            10 x 10, 2 frames: a meter
//                                             segment or lamp, unlit, lit
//   point                                     11 x 11, a transfer curve point's
//                                             handle, also as _hover and _pushed
//   button, arrow_left, arrow_right, menu     push buttons 56 x 20, 20 x 20,
//                                             20 x 20 and 96 x 20 (a menu's face
//                                             with its down arrow), each also
//                                             as _hover and _pushed
//   meter_v, meter_h                          level meters 10 x 150 and 150 x 8,
//                                             30 segments, quiet end at the
//                                             bottom or left, green, yellow, red;
//                                             unlit, and lit as _selected
//   meter_gr_v, meter_gr_h                    the same in amber, for attenuation
//   section_top_left ... section_bottom_right the nine 8 x 8 pieces of a
//                                             section's rounded box
//   title_left, title_center, title_right     8 x 22 pieces of a section's title
//                                             bar
//   grid_line, grid_line_decade               1 x 110, a filter graph's frequency
//                                             lines: the grid's colour and a
//                                             brighter one for the decades
//   graph, graph_small                        480 x 220 and 240 x 120 curve
//                                             graph backgrounds
//   background                                1024 x 720, the editor's backdrop
// Text is left to the skin, which draws it in DejaVu.

#include "foundation/system/FilePath.h"
#include "tools/skinart/SkinArt.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: tavrel-skinart FOLDER\n"
                             "Draws the pictures of the effect's editor skin into FOLDER.\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!Tavrel::System::CFilePath::CreateDirectories(folder.c_str()))
    {
        std::fprintf(stderr, "tavrel-skinart: error: cannot make the folder %s\n", folder.c_str());
        return 1;
    }
    std::string error;
    if (!Tavrel::Tools::WriteSkinArt(folder, error))
    {
        std::fprintf(stderr, "tavrel-skinart: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
