// tavrel-host's plug-in sessions beside the audio: state chunks saved,
// compared and restored into a render, the transport the host plays and the
// MIDI the plug-in sends, over the plug-in loaded from its shared object.

#include "tools/host/CommandLine.h"
#include "tools/host/RTASPluginSession.h"

#include "effect/ProductDefinition.h"
#include "platform/rtas/Chunk.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <cstdlib>
#include <cmath>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CHostRun;
using Tavrel::Tools::Testing::CScratchFolder;

const char* const kModule = TAVREL_RTAS_MODULE;

typedef std::vector<unsigned char> CBytes;

// A file that cannot be opened gives an empty vector and no error, so a test that indexes the
// bytes has to check their number first.
CBytes ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Truncates what the file held before, so one path can serve several cases in turn. The stream
// closes when the function returns, which puts the bytes in the file before a command opens it; an
// empty vector leaves an empty file.
void WriteBytes(const std::string& path, const CBytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// GoogleTest builds a new fixture for each test, so files saved by one test are not there for the
// next, and a check that an output file is missing depends on the runs of its own test alone.
class RTASPluginSessionTest : public ::testing::Test
{
protected:
    // Stays ahead of the two paths below: their initialisers call it, and members are initialised
    // in the order of their declaration.
    CScratchFolder m_folder;
    std::string m_root = m_folder.File("root");
    std::string m_input = m_folder.File("in.wav");

    // The input is 12000 frames in two channels at 44100 Hz, about 0.27 seconds. Events placed in
    // a render have to lie below frame 12000, as those of the MIDI test at 100 and 2000 do.
    void SetUp() override
    {
        std::filesystem::create_directories(m_root);
        ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(
            m_input, Tavrel::Tools::Testing::MakeSine(2, 12000, 44100, 220.0, 0.7), 44100));
    }

    // Takes the arguments by value, as it adds the user root at their end. Whatever a test puts
    // last is therefore followed by --user-root and a path, which matters for a line that ends in
    // an option without its value.
    CHostRun Run(std::vector<std::string> arguments)
    {
        arguments.push_back("--user-root");
        arguments.push_back(m_root);
        return Tavrel::Tools::Testing::RunHostCommand(arguments, &CreatePluginFilter);
    }

    // Hands the run back unchecked, so that a test can also ask for a refused save. Each setting
    // becomes a --set pair of its own, in the order given.
    CHostRun Save(const std::string& name, const std::vector<std::string>& settings = {})
    {
        std::vector<std::string> arguments = {"plugin", "chunk", "save", kModule, m_folder.File(name)};
        for (const std::string& setting : settings)
        {
            arguments.push_back("--set");
            arguments.push_back(setting);
        }
        return Run(arguments);
    }

    // Holds the printed answer and the exit code against each other: "equal" has to come with
    // kExitSame, and other output, none included, with kExitDifferent. A comparison that ends with
    // the trouble code thus fails here, so tests that expect that code call Run themselves.
    std::string Compare(const std::string& a, const std::string& b)
    {
        // As cmp answers: 0 equal, 1 different.
        const CHostRun run = Run({"plugin", "chunk", "compare", kModule, m_folder.File(a), m_folder.File(b)});
        EXPECT_EQ(run.code, run.out == "equal\n" ? Tavrel::Tools::kExitSame : Tavrel::Tools::kExitDifferent)
            << run.err;
        return run.out;
    }

    // The checks are EXPECTs because an ASSERT cannot stand in a function that returns a value.
    // After a failed render the test goes on with whatever was read, perhaps nothing, so a caller
    // comparing two renders should first make sure that one holds samples.
    CChannels Render(const std::string& name, const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments = {"plugin", "render", kModule, m_input, m_folder.File(name)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const CHostRun run = Run(arguments);
        EXPECT_EQ(run.code, Tavrel::Tools::kExitSuccess) << run.err;
        CChannels channels;
        int rate = 0;
        EXPECT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File(name), channels, rate));
        return channels;
    }
};

TEST_F(RTASPluginSessionTest, ASavedChunkIsItsSizeTheCodeTheStateXMLAndAZero)
{
    const CHostRun run = Save("a.bin");
    ASSERT_EQ(run.code, Tavrel::Tools::kExitSuccess) << run.err;
    const CBytes chunk = ReadBytes(m_folder.File("a.bin"));
    // The header takes 56 bytes and the closing zero one, so more than 57 means at least one
    // character of text. The fixed offsets read below rely on it.
    ASSERT_GT(chunk.size(), 57u);
    // The size is stored low byte first and counts the whole chunk, header included: the bytes 2C
    // 01 00 00 would be 44 + 256 = 300. The top byte is made unsigned before its shift, as a value
    // of 128 or more would otherwise move into the sign bit of an int.
    const uint32_t size = chunk[0] | chunk[1] << 8 | chunk[2] << 16 | static_cast<uint32_t>(chunk[3]) << 24;
    EXPECT_EQ(size, chunk.size());
    const uint32_t code = GetManufacturerCode();
    // The code lies at bytes 20 to 23, low byte first as well: 0x61626364 would read as "dcba".
    EXPECT_EQ(std::string(chunk.begin() + 20, chunk.begin() + 24),
              (std::string{static_cast<char>(code), static_cast<char>(code >> 8), static_cast<char>(code >> 16),
                           static_cast<char>(code >> 24)}));
    EXPECT_EQ(chunk.back(), 0);
    // This string ends at the first zero after the header. The size check that follows therefore
    // also shows that the text holds no zero inside: with an earlier one, text.size() + 57 would
    // fall short of the chunk's size.
    const std::string text(reinterpret_cast<const char*>(chunk.data()) + 56);
    EXPECT_EQ(chunk.size(), text.size() + 57);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(document.RootElement()->Name(), "Preset");
    // The header carries the chunk's label for the host.
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk.data()) + 24, "Orvane Audio Plugin State");
}

TEST_F(RTASPluginSessionTest, CompareFindsAChunkEqualToItselfAndDifferentAfterAChange)
{
    ASSERT_EQ(Save("a.bin").code, 0);
    // Two separate runs save the same setting, so that the comparison of b with c covers more than
    // a file held against itself. The pair that differs is compared in both orders.
    ASSERT_EQ(Save("b.bin", {"In Gain=6"}).code, 0);
    ASSERT_EQ(Save("c.bin", {"In Gain=6"}).code, 0);
    EXPECT_EQ(Compare("a.bin", "a.bin"), "equal\n");
    EXPECT_EQ(Compare("b.bin", "c.bin"), "equal\n");
    EXPECT_EQ(Compare("a.bin", "b.bin"), "different\n");
    EXPECT_EQ(Compare("b.bin", "a.bin"), "different\n");
}

TEST_F(RTASPluginSessionTest, ARenderFromAChunkIsTheRenderWithItsValues)
{
    const std::vector<std::string> settings = {"In Gain=6", "Mix=40"};
    ASSERT_EQ(Save("state.bin", settings).code, 0);
    const CChannels set = Render("set.wav", {"--set", settings[0], "--set", settings[1]});
    const CChannels restored = Render("chunk.wav", {"--chunk", m_folder.File("state.bin")});
    const CChannels plain = Render("plain.wav", {});
    // Two failed renders would both be empty and so compare equal; this keeps the comparisons
    // below from passing that way.
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(restored, set);
    // Shows that the settings can be heard at all. Without it, a chunk that was ignored could
    // still match.
    EXPECT_NE(plain, set);
    // --set values apply over the chunk, for the whole render: also over
    // values the chunk holds otherwise.
    ASSERT_EQ(Save("default.bin").code, 0);
    EXPECT_EQ(Render("over.wav", {"--chunk", m_folder.File("default.bin"), "--set", settings[0], "--set", settings[1]}),
              set);
    // This chunk holds other values for the same two parameters, so the render matches only if
    // --set wins over values the chunk itself brings.
    ASSERT_EQ(Save("other.bin", {"In Gain=-12", "Mix=90"}).code, 0);
    EXPECT_EQ(Render("other.wav", {"--chunk", m_folder.File("other.bin"), "--set", settings[0], "--set", settings[1]}),
              set);
}

// --preset and --save-preset work as render's: the plug-in starts on the
// preset (--set over it) and saves what it has into a preset that loads
// and saves back as the same text; a preset render refuses is refused here
// too, with exit code 4.
TEST_F(RTASPluginSessionTest, PluginRenderLoadsAndSavesPresetsAsRenderDoes)
{
    const std::string preset = m_folder.File("p.preset");
    // The preset comes from the plain render command, and its sound in r.wav is what the plug-in
    // started on that preset has to match sample for sample.
    const CHostRun saved = Run({"render", m_input, m_folder.File("r.wav"), "--set", "In Gain=6", "--set",
                                "Drive=1.5", "--set", "X+ Up=0.5", "--save-preset", preset});
    ASSERT_EQ(saved.code, 0) << saved.err;
    const CChannels rendered = Render("rendered.wav", {"--preset", preset, "--save-preset", m_folder.File("q.preset")});
    CChannels local;
    int rate = 0;
    ASSERT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File("r.wav"), local, rate));
    EXPECT_EQ(rendered, local);
    EXPECT_EQ(Tavrel::Tools::Testing::ReadTextFile(m_folder.File("q.preset")),
              Tavrel::Tools::Testing::ReadTextFile(preset));
    // The three --set values undo what the preset was saved with, so the result has to be the
    // render without a preset. A value that --set failed to override, or another audible change
    // brought by the preset, would show here.
    EXPECT_EQ(Render("over.wav", {"--preset", preset, "--set", "In Gain=0", "--set", "Drive=0", "--set", "X+ Up=1"}),
              Render("plain.wav", {}));

    // One path exists but yields no text, the other does not exist. Both have to end in the same
    // exit code and name the path in the message.
    for (const std::string& refused : {std::string("/dev/null"), m_folder.File("missing.preset")})
    {
        SCOPED_TRACE(refused);
        const CHostRun run =
            Run({"plugin", "render", kModule, m_input, m_folder.File("out.wav"), "--preset", refused});
        EXPECT_EQ(run.code, Tavrel::Tools::kExitPresetRefused);
        EXPECT_NE(run.err.find("the preset \"" + refused + "\""), std::string::npos) << run.err;
        // No run in this test writes out.wav before this point, so its absence shows that the
        // refused render left no output behind.
        EXPECT_FALSE(Tavrel::Tools::Testing::FileExists(m_folder.File("out.wav")));
    }
    // The chunk file named here is never written. The usage code asked for thus belongs to the two
    // options given together, not to a file that fails to open.
    const CHostRun both = Run({"plugin", "render", kModule, m_input, m_folder.File("out.wav"), "--preset", preset,
                               "--chunk", m_folder.File("c.bin")});
    EXPECT_EQ(both.code, Tavrel::Tools::kExitUsage);
}

TEST_F(RTASPluginSessionTest, ChunkFilesThePlugInCannotTakeAreRefusedBeforeRendering)
{
    ASSERT_EQ(Save("good.bin").code, 0);
    const CBytes good = ReadBytes(m_folder.File("good.bin"));
    ASSERT_GT(good.size(), 57u);
    // GCC's flow analysis loses the size asserted above in the copies below
    // and warns of writes into an empty buffer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    CBytes longer = good;
    // The size field keeps its old value, so the file is one byte longer than the field says.
    longer.push_back(0);
    CBytes noZero = good;
    // Replaces the zero instead of removing it: the length still agrees with the size field, and
    // the missing end is what is left to refuse.
    noZero.back() = '>';
    CBytes otherId = good;
    SetChunkIdField(otherId.data(), 0x61626364u);
    CBytes notXML = good;
    // Header, length and closing zero stay as they were, so the chunk passes the checks on its
    // frame and fails on its text alone.
    std::fill(notXML.begin() + 56, notXML.end() - 1, 'x');
#pragma GCC diagnostic pop
    // Each case damages a good chunk in one way, and the message tells which check answered. The
    // truncated one, for instance, lacks 20 bytes that its size field still counts.
    struct
    {
        const char* name;
        CBytes bytes;
        const char* message;
    } const cases[] = {
        {"empty", CBytes(), "shorter than a chunk header"},
        {"a header alone", CBytes(good.begin(), good.begin() + 56), "shorter than a chunk header"},
        {"truncated", CBytes(good.begin(), good.end() - 20), "size field says"},
        {"longer than its size", longer, "size field says"},
        {"not terminated", noZero, "does not end with a zero"},
        {"another chunk", otherId, "another kind"},
        {"not a state", notXML, "not a saved state"},
    };
    for (const auto& c : cases)
    {
        const std::string path = m_folder.File("bad.bin");
        WriteBytes(path, c.bytes);
        const CHostRun run = Run({"plugin", "render", kModule, m_input, m_folder.File("out.wav"), "--chunk", path});
        EXPECT_EQ(run.code, Tavrel::Tools::kExitFailure) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(Tavrel::Tools::Testing::FileExists(m_folder.File("out.wav"))) << c.name;
    }
    // As the second chunk of a comparison, a chunk that does not restore is
    // simply different.
    WriteBytes(m_folder.File("nozero.bin"), noZero);
    EXPECT_EQ(Compare("good.bin", "nozero.bin"), "different\n");

    // A pipe or a folder is refused at once, without waiting for a writer,
    // to restore and to compare; a text nested too deep says so.
    ASSERT_EQ(mkfifo(m_folder.File("pipe.bin").c_str(), 0600), 0);
    std::filesystem::create_directories(m_folder.File("folder.bin"));
    for (const char* name : {"pipe.bin", "folder.bin"})
    {
        SCOPED_TRACE(name);
        const std::string message = "the chunk file \"" + m_folder.File(name) + "\" is not a regular file";
        CHostRun run =
            Run({"plugin", "render", kModule, m_input, m_folder.File("out.wav"), "--chunk", m_folder.File(name)});
        EXPECT_EQ(run.code, Tavrel::Tools::kExitFailure);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        run = Run({"plugin", "chunk", "compare", kModule, m_folder.File("good.bin"), m_folder.File(name)});
        // To compare, a path that is no regular file is trouble, not a difference, unlike the
        // unterminated chunk above, which is a regular file and counts as different. Render gives
        // its general failure code for the same path.
        EXPECT_EQ(run.code, Tavrel::Tools::kExitTrouble);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    // The text is 8 + 150 x 7 = 1058 characters, and none of its elements is closed. The message
    // asked for is nevertheless the one about depth, so the nesting has to be noticed before the
    // missing end tags.
    std::string deepText = "<Preset>";
    for (int i = 0; i < 150; ++i)
        deepText += "<model>";
    // The header is copied from a good chunk to keep its identification fields valid; the text and
    // its zero then bring the chunk to 56 + 1058 + 1 = 1115 bytes.
    CBytes deep(56, 0);
    std::copy(good.begin(), good.begin() + 56, deep.begin());
    deep.insert(deep.end(), deepText.begin(), deepText.end());
    deep.push_back(0);
    // The copied header still holds the good chunk's size. Without the new value the render would
    // be refused for its size field and never reach the nested text.
    SetChunkSizeField(deep.data(), static_cast<int32_t>(deep.size()));
    WriteBytes(m_folder.File("deep.bin"), deep);
    const CHostRun run = Run({"plugin", "render", kModule, m_input, m_folder.File("out.wav"), "--chunk",
                              m_folder.File("deep.bin")});
    EXPECT_EQ(run.code, Tavrel::Tools::kExitFailure);
    EXPECT_NE(run.err.find("nests its elements too deep"), std::string::npos) << run.err;
}

TEST_F(RTASPluginSessionTest, TransportTextsAreCheckedAndARenderWithOneRuns)
{
    // The accepted texts show that keys may be left out and that pos may come before playing. The
    // refused ones include values out of range, an unknown key, a key given twice and a comma with
    // nothing after it.
    struct
    {
        const char* text;
        bool ok;
    } const cases[] = {
        {"tempo=120,meter=4/4,playing=1,pos=0", true},
        {"pos=44100,playing=0", true},
        {"tempo=90.5,meter=6/8,loop=4:12", true},
        {"tempo=0", false},
        {"tempo=-5", false},
        {"tempo=abc", false},
        {"meter=4/3", false},
        {"meter=0/4", false},
        {"meter=4", false},
        {"playing=2", false},
        {"pos=-1", false},
        {"loop=8:4", false},
        {"speed=2", false},
        {"tempo=120,tempo=100", false},
        {"tempo=120,", false},
    };
    for (const auto& c : cases)
    {
        // A new transport for each text, so that no value from an earlier case carries over.
        Tavrel::Tools::CHostTransport transport;
        std::string error;
        EXPECT_EQ(Tavrel::Tools::ParseHostTransport(c.text, transport, error), c.ok) << c.text << ": " << error;
        if (c.ok)
            continue;
        // A refused text also goes through the command line, where it has to be a usage error that
        // names the option. Of the accepted ones, the first is rendered after the loop.
        const CHostRun run =
            Run({"plugin", "render", kModule, m_input, m_folder.File("t.wav"), "--transport", c.text});
        EXPECT_EQ(run.code, Tavrel::Tools::kExitUsage) << c.text;
        EXPECT_NE(run.err.find("--transport"), std::string::npos) << c.text;
    }
    const CChannels played = Render("played.wav", {"--transport", cases[0].text});
    EXPECT_FALSE(played.empty());
}

TEST_F(RTASPluginSessionTest, TheHostsTransportCountsTicksBarsAndBeats)
{
    Tavrel::Tools::CHostTransport transport;
    std::string error;
    // Sets pos to 0; the texts in the loop leave pos out, and their expected positions count from
    // there.
    ASSERT_TRUE(Tavrel::Tools::ParseHostTransport("tempo=120,meter=4/4,playing=1,pos=0", transport, error));
    struct
    {
        const char* meter;
        bool playing;
        // Frames the host has gone through. They move the position only while it plays: the
        // stopped case has 96000 frames and stays at position 0, bar 1, beat 1.
        int64_t frames;
        int64_t position;
        // A quarter note is 960,000 ticks. Frame 51000 is 51000 / 24000 = 2.125 quarters, so
        // 2,040,000 ticks.
        int64_t ticks;
        // Bars and beats count from 1. In 4/4, 96000 frames are four quarters, which is the start
        // of bar 2. In 6/8, 84000 frames are 3.5 quarters or seven eighths: six fill bar 1, and
        // the seventh has passed, giving bar 2, beat 2.
        int32_t bar;
        int32_t beat;
        // Ticks since the current beat began: at 2.125 quarters two whole beats have passed, and
        // 0.125 x 960,000 = 120,000 ticks of the third.
        int64_t into;
    } const cases[] = {
        // 120 BPM at 48 kHz: a quarter note is 24,000 samples.
        {"4/4", true, 0, 0, 0, 1, 1, 0},
        {"4/4", true, 72000, 72000, 2880000, 1, 4, 0},
        {"4/4", true, 51000, 51000, 2040000, 1, 3, 120000},
        {"4/4", true, 96000, 96000, 3840000, 2, 1, 0},
        {"4/4", false, 96000, 0, 0, 1, 1, 0},
        // 6/8: a beat is an eighth, a bar three quarters.
        {"6/8", true, 84000, 84000, 3360000, 2, 2, 0},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("tempo=120,meter=") + c.meter + ",playing=" + (c.playing ? "1" : "0");
        ASSERT_TRUE(Tavrel::Tools::ParseHostTransport(text, transport, error)) << error;
        const TavrelRTASTransport record = Tavrel::Tools::MakeTransportRecord(transport, c.frames, 48000);
        EXPECT_EQ(record.playingSamplePosition, c.position) << text << " " << c.frames;
        EXPECT_EQ(record.tickPosition, c.ticks) << text << " " << c.frames;
        EXPECT_EQ(record.bar, c.bar) << text << " " << c.frames;
        EXPECT_EQ(record.beat, c.beat) << text << " " << c.frames;
        EXPECT_EQ(record.ticksIntoBeat, c.into) << text << " " << c.frames;
        // The record carries the full set of flags for the stopped transport too.
        EXPECT_EQ(record.queries, static_cast<uint32_t>(kTavrelRTASTransportAll));
    }
}

TEST_F(RTASPluginSessionTest, MIDIOutLinesReadAsTheMIDIFileDoes)
{
    // Controller and program changes are written in decimal with channels from 1, so status B2 is
    // channel 3; other messages are written as hex bytes, 60 becoming 3c. The record's second
    // number is its length: a length of 9 is cut to the four bytes the record holds, and -1 gives
    // no bytes.
    struct
    {
        int64_t frame;
        TavrelRTASMIDIRecord record;
        const char* line;
    } const cases[] = {
        {10, {0, 3, {0xB2, 20, 64, 0}, {0, 0, 0, 0}}, "10 cc 3 20 64"},
        {0, {0, 2, {0xC0, 5, 0, 0}, {0, 0, 0, 0}}, "0 pc 1 5"},
        {7, {0, 3, {0x90, 60, 100, 0}, {0, 0, 0, 0}}, "7 raw 90 3c 64"},
        {7, {0, 9, {0xF0, 1, 2, 0xF7}, {0, 0, 0, 0}}, "7 raw f0 01 02 f7"},
        {7, {0, -1, {0xF8, 0, 0, 0}, {0, 0, 0, 0}}, "7 raw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tavrel::Tools::FormatMIDIOutLine(c.frame, c.record), c.line);

    // The product sends no MIDI of its own: the file is written, empty.
    Render("m.wav", {"--midi-out", m_folder.File("out.txt")});
    EXPECT_TRUE(Tavrel::Tools::Testing::FileExists(m_folder.File("out.txt")));
    EXPECT_EQ(Tavrel::Tools::Testing::ReadTextFile(m_folder.File("out.txt")), "");
}

// Every incoming event the effect passes on leaves the plug-in once, with
// its filter sections on, off or the plug-in bypassed: the bypassed stages
// inside the sections hand on the same events as those around them.
TEST_F(RTASPluginSessionTest, EachIncomingEventLeavesOnce)
{
    // The output is later compared with this very text, so an event that is lost, doubled,
    // reordered or moved to another frame fails the test.
    Tavrel::Tools::Testing::WriteTextFile(m_folder.File("in.txt"), "100 cc 1 20 90\n2000 cc 2 7 5\n");
    const std::vector<std::vector<std::string>> settings = {
        {},
        {"--set", "Pre Enable=0"},
        {"--set", "Pre Enable=0", "--set", "Post Enable=0"},
        {"--set", "Pre LS Gain=6", "--set", "Post LC Slope=12"},
        {"--set", "Bypass=1"},
    };
    for (const auto& options : settings)
    {
        SCOPED_TRACE(options.empty() ? "defaults" : options.back());
        std::vector<std::string> arguments = {"--midi", m_folder.File("in.txt"), "--midi-out",
                                              m_folder.File("out.txt")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        Render("m.wav", arguments);
        EXPECT_EQ(Tavrel::Tools::Testing::ReadTextFile(m_folder.File("out.txt")), "100 cc 1 20 90\n2000 cc 2 7 5\n");
    }
}

// Values reach the plug-in as the host's 32-bit control value and back:
// whole-number, list and on/off values and the ends of a range come through
// exactly, any other value as the nearest control step, off by at most half
// a step (the range over 2 x 4294967295). A chunk saved after --set stores
// what the control gave; a render with exact values equals the face's.
TEST_F(RTASPluginSessionTest, ValuesComeThroughTheHostsControlValueToItsStep)
{
    const struct
    {
        const char* setting;
        // Name of the attribute that holds the parameter in the saved state.
        const char* key;
        // The number expected in the state, which for a list is not the one typed: Pre LC Slope=12
        // is stored as 2.
        double value;
        // Width of the parameter's range, from which the size of a control step follows.
        double range;
        bool exact;
    } cases[] = {
        {"Drive=11", "p60", 11.0, 11.0, true},      {"Drive=0", "p60", 0.0, 11.0, true},
        {"Pre LC Slope=12", "p14", 2.0, 20.0, true}, {"Pre Enable=Off", "p12", 0.0, 1.0, true},
        {"Drive=6", "p60", 6.0, 11.0, false},        {"X+ Down=0.3", "p45", 0.3, 1.0, false},
        {"In Gain=7.5", "p1", 7.5, 80.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        ASSERT_EQ(Save("c.bin", {c.setting}).code, 0);
        const CBytes chunk = ReadBytes(m_folder.File("c.bin"));
        const std::string text(reinterpret_cast<const char*>(chunk.data()) + 56);
        std::smatch match;
        // The space in front keeps the key from matching the end of a longer attribute name, and
        // the equals sign keeps p1 from matching p12. The match points into text, which therefore
        // has to outlive it.
        ASSERT_TRUE(std::regex_search(text, match, std::regex(std::string(" ") + c.key + "=\"([^\"]*)\"")));
        const double stored = std::strtod(match[1].str().c_str(), nullptr);
        // For Drive this is 11 / 8589934590, about 1.28e-9. Drive=6 lies at 6 / 11 x 4294967295 =
        // 2342709433.64 steps, so it comes back as step 2342709434, about 0.36 of a step off.
        const double halfStep = c.range / (2.0 * 4294967295.0);
        if (c.exact)
        {
            EXPECT_EQ(stored, c.value);
        }
        else
        {
            // A value meant to fall between two steps has to show the rounding; an exact result
            // would mean it did not pass through the 32-bit control.
            EXPECT_NE(stored, c.value);
            // The small factor leaves room for rounding in the double arithmetic when a value lies
            // almost half a step away.
            EXPECT_LE(std::fabs(stored - c.value), halfStep * (1.0 + 1e-9));
        }
    }

    // These values survive the control unchanged, which is what allows the two renders to be
    // compared sample for sample.
    const std::vector<std::string> exact = {"--set", "Drive=11", "--set", "Pre LC Slope=12", "--set", "Pre Enable=Off"};
    const CChannels plugin = Render("plugin.wav", exact);
    std::vector<std::string> face = {"render", m_input, m_folder.File("face.wav")};
    face.insert(face.end(), exact.begin(), exact.end());
    ASSERT_EQ(Run(face).code, Tavrel::Tools::kExitSuccess);
    CChannels faced;
    int rate = 0;
    ASSERT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File("face.wav"), faced, rate));
    EXPECT_EQ(plugin, faced);
}

TEST_F(RTASPluginSessionTest, ChunkCommandLinesAreChecked)
{
    // The lines cover a missing or unknown action, too few or too many files, options the action
    // does not take, and an option without its value. Run adds the user root behind each, so the
    // --set at the end of a line is followed by --user-root, not by the end of the arguments.
    const std::vector<std::vector<std::string>> lines = {
        {"plugin", "chunk"},
        {"plugin", "chunk", "load", kModule, "a.bin"},
        {"plugin", "chunk", "save", kModule},
        {"plugin", "chunk", "save", kModule, "a.bin", "b.bin"},
        {"plugin", "chunk", "compare", kModule, "a.bin"},
        {"plugin", "chunk", "compare", kModule, "a.bin", "b.bin", "--set", "In Gain=1"},
        {"plugin", "chunk", "save", kModule, "a.bin", "--set"},
        {"plugin", "chunk", "save", kModule, "a.bin", "--bogus"},
        {"plugin", "list", kModule, "--chunk", "a.bin"},
    };
    for (const auto& line : lines)
        EXPECT_EQ(Run(line).code, Tavrel::Tools::kExitUsage) << line.size();
    // This line is well formed, so the unknown parameter is a failure and not a usage error, and
    // no chunk file may be left behind.
    const CHostRun unknown = Save("x.bin", {"No Such Parameter=1"});
    EXPECT_EQ(unknown.code, Tavrel::Tools::kExitFailure);
    EXPECT_FALSE(Tavrel::Tools::Testing::FileExists(m_folder.File("x.bin")));
}

} // namespace
