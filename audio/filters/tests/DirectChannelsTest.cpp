/*
 * Runs a table of buffer layouts through CDirectChannels and checks which it takes, what it maps
 * and which silent flags it clears. For a layout, the streams are shaped over one shared float
 * buffer, flagged silent, put in a block and routed, and the routed block goes to Map. A refused
 * layout must leave the flags set; an accepted one must clear those of the written channels and
 * then agree with CRunCursors, mapped on the unrouted block, in pointers and strides. The cursors
 * come after the flag checks because they clear flags themselves.
 */
#include "audio/filters/DirectChannels.h"
#include "audio/filters/FrameLoop.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include "audio/dsp/AudioStreams.h"

#include <gtest/gtest.h>

#include <vector>

using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CDirectChannels;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::CRunCursors;

namespace {

// Where a stream's memory starts in the test's buffer (-1: no memory) and
// its stride.
struct CShape
{
    int offset;
    int stride;
};

// One row of the table. Both lists hold two shapes even when channels is 1; the second is then a
// filler whose stream must keep its flag. With inPlace set the outputs column is not used, since
// the block points its outputs at the input list.
struct CLayout
{
    const char* name;
    int channels;
    bool inPlace;
    CShape inputs[2];
    CShape outputs[2];
    // What the direct channels take.
    bool direct;
};

} // namespace

// The direct channels take a chain's commonest layouts, and there give the
// run cursors' pointers and clear the outputs' silent flags as they do;
// every other layout they leave to the cursors with every flag as it was.
TEST(DirectChannelsTest, TakeThePlainLayoutsAsTheRunCursorsMapThemAndTouchNothingElse)
{
    // The table's offsets are chosen against this count: at stride 1, offsets 0 and 16 cover
    // samples 0 to 15 and 16 to 31 and are disjoint, while 32 and 40 share samples 40 to 47.
    const int n = 16;
    const CLayout layouts[] = {
        {"two in place", 2, true, {{0, 1}, {16, 1}}, {{0, 1}, {16, 1}}, true},
        {"one in place", 1, true, {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}}, true},
        {"two apart", 2, false, {{0, 1}, {16, 1}}, {{32, 1}, {48, 1}}, true},
        {"each output its own input", 2, false, {{0, 1}, {16, 1}}, {{0, 1}, {16, 1}}, true},
        {"one apart", 1, false, {{0, 1}, {0, 0}}, {{32, 1}, {0, 0}}, true},
        {"two in place sharing memory", 2, true, {{0, 1}, {0, 1}}, {{0, 1}, {0, 1}}, false},
        {"two in place overlapping", 2, true, {{0, 1}, {8, 1}}, {{0, 1}, {8, 1}}, false},
        {"interleaved", 2, false, {{0, 2}, {1, 2}}, {{32, 2}, {33, 2}}, false},
        {"output over the other input", 2, false, {{0, 1}, {16, 1}}, {{16, 1}, {48, 1}}, false},
        {"output shifted over its input", 1, false, {{0, 1}, {0, 0}}, {{4, 1}, {0, 0}}, false},
        {"outputs overlapping", 2, false, {{0, 1}, {16, 1}}, {{32, 1}, {40, 1}}, false},
        {"input without memory", 1, false, {{-1, 1}, {0, 0}}, {{32, 1}, {0, 0}}, false},
        {"output without memory", 2, false, {{0, 1}, {16, 1}}, {{32, 1}, {-1, 1}}, false},
        {"one cell", 1, false, {{0, 0}, {0, 0}}, {{32, 1}, {0, 0}}, false},
    };
    std::vector<float> memory(128, 0.25f);
    for (const CLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        CAudioStreams inputs(2);
        CAudioStreams outputs(2);
        const auto shape = [&](CAudioStreams& list, const CShape* shapes) {
            for (int c = 0; c < 2; ++c)
            {
                auto& stream = list.GetStream(c);
                stream.SetBuffer(shapes[c].offset < 0 ? nullptr : memory.data() + shapes[c].offset, 64,
                                 shapes[c].stride);
            }
        };
        shape(inputs, layout.inputs);
        if (!layout.inPlace)
            shape(outputs, layout.outputs);
        // Every stream flagged silent (its memory, 0 already, stays so).
        for (int c = 0; c < 2; ++c)
        {
            inputs.GetStream(c).SetSilent(true);
            outputs.GetStream(c).SetSilent(true);
        }
        for (float& x : memory)
            x = 0.0f;
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = layout.inPlace ? &inputs : &outputs;
        block.samplesCount = n;
        FilterTesting::CRoutedBlock routing;
        const CProcessingBlock routed = routing.Route(block);

        CDirectChannels direct;
        // A wrong answer ends the whole test here, so the rows after it are not run.
        ASSERT_EQ(layout.direct, direct.Map(routed, layout.channels));
        CAudioStreams& written = layout.inPlace ? inputs : outputs;
        if (!layout.direct)
        {
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_TRUE(inputs.GetStream(c).IsSilent()) << c;
                EXPECT_TRUE(outputs.GetStream(c).IsSilent()) << c;
            }
            continue;
        }
        // With one channel, stream 0 must have lost its flag (0 >= 1 is false) and stream 1 must
        // still have it.
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(c >= layout.channels, written.GetStream(c).IsSilent()) << c;
        // The cursors, on the plain lists, map the same pointers.
        CRunCursors cursors;
        ASSERT_TRUE(cursors.MapGeneral(block, layout.channels, layout.channels, true));
        for (int c = 0; c < layout.channels; ++c)
        {
            // Addresses are compared: the memory holds only zeros, so equal samples would prove
            // nothing.
            EXPECT_EQ(cursors.Input(c, 3), direct.Input(c, 3)) << c;
            EXPECT_EQ(cursors.Output(c, 3), direct.Output(c, 3)) << c;
            EXPECT_EQ(cursors.InputStride(c), direct.InputStride(c)) << c;
            EXPECT_EQ(cursors.OutputStride(c), direct.OutputStride(c)) << c;
        }
    }
}
