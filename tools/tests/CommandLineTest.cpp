/*
 * Runs the command line of the host program inside the test process and checks its exit codes, its
 * exact texts and the files it leaves. RunHost hands RunCommandLine the arguments, a factory for a
 * small test filter and two captured streams, so the run needs neither the real effect nor a
 * terminal. The parser, the MIDI file reader and the progress line are also called directly where
 * the values they produce matter. Refused runs are followed by a listing of the scratch folder,
 * which shows temporary files as well as a missing output. Many tests compare whole messages, so a
 * change of wording in the program has to be made here too.
 */
#include "tools/host/CommandLine.h"

#include "audio/filters/GainFilter.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CGain;
using Tavrel::Tools::CCommandLine;
using Tavrel::Tools::CProgressLine;
using Tavrel::Tools::ParseCommandLine;
using Tavrel::Tools::RunCommandLine;
using Tavrel::Tools::Testing::CCapture;
using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::CSideChainTestFilter;
using Tavrel::Tools::Testing::FileExists;
using Tavrel::Tools::Testing::MakeConstant;
using Tavrel::Tools::Testing::MakeSine;
using Tavrel::Tools::Testing::ReadSoundFile;
using Tavrel::Tools::Testing::WriteSoundFile;
using Tavrel::Tools::Testing::WriteTextFile;

namespace {

// This filter brings the parameters Mix and Mode that the tests set by name. Bypass is not its
// own: the plug-in core adds it.
IFilter* NewHostedStandIn() { return new CSideChainTestFilter(2); }

// A single channel and no side-chain input, for the cases where an effect has to turn a side chain
// down or list a parameter with a unit.
IFilter* NewGain()
{
    CGain::CSettings settings;
    settings.channelsCount = 1;
    return new CGain(settings);
}

struct CRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// The captured streams are no terminal, so no progress line mixes with the messages. No counter of
// replaced samples is passed, which leaves RunCommandLine its default. The texts are read only
// after the run has returned.
CRun RunHost(const std::vector<std::string>& arguments, Tavrel::Tools::CFilterFactory factory = NewHostedStandIn)
{
    CCapture out;
    CCapture err;
    CRun run;
    run.code = RunCommandLine(arguments, factory, out.Get(), err.Get());
    run.out = out.Text();
    run.err = err.Text();
    return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(CommandLineTest, ParsesRenderWithItsOptions)
{
    CCommandLine commandLine;
    std::string error;
    // Paths and options are mixed: the bare arguments become input and output in the order they
    // come, wherever options stand between them, and repeated --set options are kept in order.
    ASSERT_TRUE(ParseCommandLine({"render", "in.wav", "--set", "In Gain=-6", "out.wav", "--sidechain", "sc.flac",
                                  "--set", "Side Chain=External", "--block", "64", "--tail"},
                                 commandLine, error))
        << error;
    EXPECT_EQ(commandLine.command, Tavrel::Tools::kCommandRender);
    EXPECT_EQ(commandLine.render.inputPath, "in.wav");
    EXPECT_EQ(commandLine.render.outputPath, "out.wav");
    EXPECT_EQ(commandLine.render.sideChainPath, "sc.flac");
    EXPECT_EQ(commandLine.render.assignments, (std::vector<std::string>{"In Gain=-6", "Side Chain=External"}));
    EXPECT_EQ(commandLine.render.blockSize, 64);
    EXPECT_TRUE(commandLine.render.renderTail);

    // The same object is parsed into again. The call before set a block of 64, the tail and a side
    // chain, so finding the defaults shows that a parse starts afresh and keeps nothing from the
    // last one.
    ASSERT_TRUE(ParseCommandLine({"render", "a.wav", "b.wav"}, commandLine, error));
    EXPECT_EQ(commandLine.render.blockSize, Tavrel::Tools::kDefaultBlockSize);
    EXPECT_FALSE(commandLine.render.renderTail);
    EXPECT_TRUE(commandLine.render.sideChainPath.empty());

    ASSERT_TRUE(ParseCommandLine({"params"}, commandLine, error));
    EXPECT_EQ(commandLine.command, Tavrel::Tools::kCommandParams);
    ASSERT_TRUE(ParseCommandLine({"--help"}, commandLine, error));
    EXPECT_EQ(commandLine.command, Tavrel::Tools::kCommandHelp);
    // The largest block size that is accepted; 65537 is among the refused cases below.
    ASSERT_TRUE(ParseCommandLine({"render", "a.wav", "b.wav", "--block", "65536"}, commandLine, error));
    EXPECT_EQ(commandLine.render.blockSize, 65536);
    EXPECT_EQ(commandLine.render.engine, Tavrel::Tools::kEnginePlugin);

    // The frame of --bypass-from may carry a plus sign: "+882" gives 882. Assignments for
    // --automate are stored as text here, with the frame still in front; unknown names or bad
    // values come up later, in the run.
    ASSERT_TRUE(ParseCommandLine({"render", "a.wav", "b.wav", "--automate", "0:Mix=1", "--midi", "m.txt",
                                  "--automate", "441:Mode=External", "--bypass-from", "+882", "--report-outputs",
                                  "r.txt", "--learn", "Mix", "--print-params", "--threads"},
                                 commandLine, error))
        << error;
    const Tavrel::Tools::CRenderOptions& render = commandLine.render;
    EXPECT_EQ(render.automation, (std::vector<std::string>{"0:Mix=1", "441:Mode=External"}));
    EXPECT_EQ(render.midiPath, "m.txt");
    EXPECT_EQ(render.bypassFrom, 882);
    EXPECT_EQ(render.reportPath, "r.txt");
    EXPECT_EQ(render.learnName, "Mix");
    EXPECT_TRUE(commandLine.printParams);
    EXPECT_TRUE(render.threads);
    // Automation, threads and printed parameters are open to the filter engine too, unlike --midi,
    // --learn, --bypass-from and --report-outputs, which the next test sees refused.
    ASSERT_TRUE(ParseCommandLine({"render", "a.wav", "b.wav", "--engine", "filter", "--automate", "5:Mix=0",
                                  "--threads", "--print-params"},
                                 commandLine, error))
        << error;
    EXPECT_EQ(commandLine.render.engine, Tavrel::Tools::kEngineFilter);
    // -1 stands for no bypass at all, as 0 is a valid frame. The parse before had set 882.
    EXPECT_EQ(commandLine.render.bypassFrom, -1);
    ASSERT_TRUE(ParseCommandLine({"render", "a.wav", "--save-preset", "q.preset", "b.wav", "--preset", "p.preset"},
                                 commandLine, error))
        << error;
    EXPECT_EQ(commandLine.render.presetPath, "p.preset");
    EXPECT_EQ(commandLine.render.savePresetPath, "q.preset");
    EXPECT_EQ(commandLine.render.outputPath, "b.wav");

    // The two limits may come in either order on the command line; what counts is that 100 is not
    // before 5.
    ASSERT_TRUE(ParseCommandLine({"diff", "a.wav", "--to", "100", "b.wav", "--from", "5"}, commandLine, error));
    EXPECT_EQ(commandLine.command, Tavrel::Tools::kCommandDiff);
    EXPECT_EQ(commandLine.diff.pathA, "a.wav");
    EXPECT_EQ(commandLine.diff.pathB, "b.wav");
    EXPECT_EQ(commandLine.diff.from, 5);
    EXPECT_EQ(commandLine.diff.to, 100);
}

TEST(CommandLineTest, RefusesCommandLinesItDoesNotUnderstand)
{
    struct CCase
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Each message is a part of the expected error. The block size of twenty digits does not fit
    // 64 bits and must be refused, not wrapped to some valid number. The filter engine is named
    // before the option it excludes in some rows and after it in another, so the conflict can only
    // be judged once all options are read.
    const CCase cases[] = {
        {{}, "no command"},
        {{"mix"}, "unknown command \"mix\""},
        {{"params", "x"}, "takes no arguments"},
        {{"render", "a.wav"}, "needs an input and an output"},
        {{"render", "a.wav", "b.wav", "c.wav"}, "unexpected argument \"c.wav\""},
        {{"render", "a.wav", "b.wav", "--fast"}, "unknown option \"--fast\""},
        {{"render", "a.wav", "b.wav", "--set"}, "--set needs a value"},
        {{"render", "a.wav", "b.wav", "--block", "0"}, "from 1 to 65536, not \"0\""},
        {{"render", "a.wav", "b.wav", "--block", "65537"}, "not \"65537\""},
        {{"render", "a.wav", "b.wav", "--block", "-64"}, "not \"-64\""},
        {{"render", "a.wav", "b.wav", "--block", "64k"}, "not \"64k\""},
        {{"render", "a.wav", "b.wav", "--block", "99999999999999999999"}, "whole number"},
        {{"render", "a.wav", "b.wav", "--sidechain", "x", "--sidechain", "y"}, "twice"},
        {{"render", "a.wav", "b.wav", "--engine", "vst"}, "\"plugin\" or \"filter\", not \"vst\""},
        {{"render", "a.wav", "b.wav", "--engine", "filter", "--midi", "m"}, "--midi needs the plug-in engine"},
        {{"render", "a.wav", "b.wav", "--bypass-from", "10", "--engine", "filter"}, "--bypass-from needs the plug-in"},
        {{"render", "a.wav", "b.wav", "--engine", "filter", "--report-outputs", "r"}, "needs the plug-in"},
        {{"render", "a.wav", "b.wav", "--engine", "filter", "--learn", "Mix"}, "needs the plug-in"},
        {{"render", "a.wav", "b.wav", "--bypass-from", "-1"}, "whole number of frames from 0, not \"-1\""},
        {{"render", "a.wav", "b.wav", "--bypass-from", "1.5"}, "not \"1.5\""},
        {{"render", "a.wav", "b.wav", "--midi", "m", "--midi", "n"}, "--midi given twice"},
        {{"render", "a.wav", "b.wav", "--automate"}, "--automate needs a value"},
        {{"render", "a.wav", "b.wav", "--learn", ""}, "--learn needs a value"},
        {{"render", "a.wav", "b.wav", "--preset"}, "--preset needs a file name"},
        {{"render", "a.wav", "b.wav", "--save-preset", ""}, "--save-preset needs a file name"},
        {{"render", "a.wav", "b.wav", "--preset", "p", "--preset", "q"}, "--preset given twice"},
        {{"render", "a.wav", "b.wav", "--engine", "filter", "--save-preset", "p"}, "--save-preset needs the plug-in"},
        {{"diff", "a.wav"}, "needs two audio files"},
        {{"diff", "a.wav", "b.wav", "c.wav"}, "needs two audio files"},
        {{"diff", "a.wav", "b.wav", "--from", "x"}, "--from takes a whole number"},
        {{"diff", "a.wav", "b.wav", "--from", "9", "--to", "3"}, "--to comes before --from"},
        {{"diff", "a.wav", "b.wav", "--to", "3", "--to", "4"}, "--to given twice"},
        {{"diff", "a.wav", "b.wav", "--all"}, "unknown option \"--all\""},
    };
    for (const CCase& test : cases)
    {
        CCommandLine commandLine;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(test.arguments, commandLine, error));
        EXPECT_TRUE(Contains(error, test.message)) << error;

        // The same arguments again through the whole program, which has to print the very error
        // the parser gave, on the error stream only.
        const CRun run = RunHost(test.arguments);
        EXPECT_EQ(run.code, Tavrel::Tools::kExitUsage) << run.err;
        // One line, then where the usage is.
        const std::string command = test.arguments.empty() || test.arguments[0] == "mix" ? "" : " " + test.arguments[0];
        EXPECT_EQ(run.err, "tavrel-host: " + error + "\nTry \"tavrel-host" + command + " --help\" for more information.\n");
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(CommandLineTest, BadInputFailsWithAMessageAndNoOutputFile)
{
    CScratchFolder folder;
    const std::string good = folder.File("good.wav");
    ASSERT_TRUE(WriteSoundFile(good, MakeSine(2, 30000, 44100, 220.0), 44100));
    const std::string three = folder.File("three.wav");
    ASSERT_TRUE(WriteSoundFile(three, MakeSine(3, 1000, 44100, 220.0), 44100));
    const std::string text = folder.File("text.wav");
    WriteTextFile(text, "not audio at all, only some words in a file\n");
    const std::string output = folder.File("out.wav");

    struct CCase
    {
        std::vector<std::string> extra;
        std::string input;
        // 2 is for a command line that is wrong in itself, such as a block of 0. 1 is for one that
        // parses but fails on its files or on the effect's parameters.
        int code;
        std::string message;
    };
    // The rows for Mix separate three failures: a text that is no value of the parameter, a number
    // outside its range, and an assignment without an equals sign.
    const CCase cases[] = {
        {{}, folder.File("missing.wav"), 1, "cannot read \"" + folder.File("missing.wav") + "\""},
        {{}, text, 1, "cannot read \"" + text + "\""},
        {{}, three, 1, "has 3 channels; only mono and stereo files are supported"},
        {{"--set", "Volume=3"}, good, 1, "unknown parameter \"Volume\""},
        {{"--set", "Mix=loud"}, good, 1, "\"loud\" is not a value of \"Mix\""},
        {{"--set", "Mix=2"}, good, 1, "outside the range of \"Mix\""},
        {{"--set", "Mix"}, good, 1, "NAME=VALUE"},
        {{"--block", "0"}, good, 2, "--block takes a whole number from 1 to 65536"},
        {{"--block", "1000000"}, good, 2, "--block takes a whole number from 1 to 65536"},
        {{"--sidechain", folder.File("nothing.wav")}, good, 1, "cannot read"},
        {{"--automate", "10:Volume=3"}, good, 1, "unknown parameter \"Volume\""},
        {{"--automate", "Mix=1"}, good, 1, "FRAME:NAME=VALUE with a frame from 0, not \"Mix=1\""},
        {{"--automate", "-5:Mix=1"}, good, 1, "FRAME:NAME=VALUE"},
        {{"--automate", "5:Mix=3"}, good, 1, "outside the range of \"Mix\""},
        {{"--midi", folder.File("missing.midi")}, good, 1, "cannot read the MIDI file"},
        {{"--report-outputs", folder.File("no/such/folder/report.txt")}, good, 1, "report.txt"},
        {{"--learn", "Volume"}, good, 1, "unknown parameter \"Volume\""},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.message);
        std::vector<std::string> arguments = {"render", test.input, output};
        arguments.insert(arguments.end(), test.extra.begin(), test.extra.end());
        const CRun run = RunHost(arguments);
        EXPECT_EQ(run.code, test.code);
        EXPECT_TRUE(Contains(run.err, "tavrel-host: ")) << run.err;
        EXPECT_TRUE(Contains(run.err, test.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(FileExists(output));
        // The listing is compared as well as the output path, because it also shows a temporary
        // file or a report left behind. The names come in alphabetical order, not in the order the
        // files were made.
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"good.wav", "text.wav", "three.wav"}));
    }

    // A side chain given to an effect without a side-chain input.
    CScratchFolder monoFolder;
    // A mono input suits the one channel of NewGain's filter, so the side chain is the only thing
    // left to refuse.
    const std::string mono = monoFolder.File("mono.wav");
    ASSERT_TRUE(WriteSoundFile(mono, MakeConstant(1, 100, 0.1f), 44100));
    const CRun run = RunHost({"render", mono, monoFolder.File("out.wav"), "--sidechain", mono}, NewGain);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Contains(run.err, "no side-chain input")) << run.err;
    EXPECT_EQ(monoFolder.List(), std::vector<std::string>{"mono.wav"});
}

// A MIDI file that cannot be read line by line fails the render before
// any output, and says where.
TEST(CommandLineTest, MIDIFileLinesAreCheckedBeforeRendering)
{
    CScratchFolder folder;
    const std::string input = folder.File("in.wav");
    ASSERT_TRUE(WriteSoundFile(input, MakeSine(2, 1000, 44100, 220.0), 44100));
    const std::string midi = folder.File("events.midi");
    struct CCase
    {
        const char* text;
        const char* message;
    };
    const CCase cases[] = {
        {"0 cc 1 7\n", ":1: \"cc\" takes a channel, a controller number and a value"},
        {"# fine\n\n0 pc 1 2 3\n", ":3: \"pc\" takes a channel and a program number"},
        {"0 note 1 60 100\n", ":1: a line is \"FRAME cc CH NUM VAL\", \"FRAME pc CH PROG\", \"FRAME raw HH [HH [HH]]\""},
        {"0 raw 90 3C 64 7F\n", ":1: a line is"},
        {"0 raw 3C\n", ":1: the status must be a byte from 80 to FF, not \"3C\""},
        {"0 90 3C 80\n", ":1: MIDI data must be bytes from 00 to 7F, not \"80\""},
        {"-1 cc 1 7 0\n", ":1: the frame must be a whole number from 0, not \"-1\""},
        {"x cc 1 7 0\n", "not \"x\""},
        {"0 cc 0 7 0\n", ":1: the channel must be from 1 to 16, not \"0\""},
        {"0 cc 17 7 0\n", "not \"17\""},
        {"0 cc 1 128 0\n", ":1: MIDI data must be from 0 to 127, not \"128\""},
        {"0 cc 1 7 1.5\n", "not \"1.5\""},
        {"0 pc 16 -3\n", "not \"-3\""},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        WriteTextFile(midi, test.text);
        const CRun run = RunHost({"render", input, folder.File("out.wav"), "--midi", midi});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(Contains(run.err, "tavrel-host: " + midi)) << run.err;
        EXPECT_TRUE(Contains(run.err, test.message)) << run.err;
        // No out.wav and no temporary file: the events are checked before the writer leaves a
        // trace.
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"events.midi", "in.wav"}));
    }
    std::vector<Tavrel::Tools::CTimedMIDIEvent> events;
    std::string error;
    // The lines are out of order and have stray spaces. The events come back sorted by frame, and
    // the two at frame 20 keep the order of their lines, channel 2 before channel 3.
    WriteTextFile(midi, "20 cc 2 7 1\n  5 pc 16 3\n20 cc 3 8 2\n0 cc 1 9 127  \n");
    ASSERT_TRUE(Tavrel::Tools::ReadMIDIFile(midi, 44100.0, events, error)) << error;
    ASSERT_EQ(events.size(), 4u);
    const std::int64_t frames[] = {0, 5, 20, 20};
    // The text counts channels from 1, the status byte from 0: "cc 2" becomes B0 + 1 = B1 and "pc
    // 16" becomes C0 + 15 = CF.
    const int statuses[] = {0xB0, 0xCF, 0xB1, 0xB2};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(events[i].frame, frames[i]);
        EXPECT_EQ(events[i].bytes[0], statuses[i]);
    }
    // A program change has one data byte, so it is two bytes long where a controller change has
    // three.
    EXPECT_EQ(events[1].length, 2);
    EXPECT_EQ(events[1].bytes[1], 3);
    EXPECT_EQ(events[0].bytes[2], 127);
}

// --print-params gives every parameter's final value, with automation
// applied in both engines.
TEST(CommandLineTest, PrintParamsShowsTheFinalValues)
{
    CScratchFolder folder;
    const std::string input = folder.File("in.wav");
    ASSERT_TRUE(WriteSoundFile(input, MakeConstant(2, 1000, 0.5f), 44100));
    for (const char* engine : {"plugin", "filter"})
    {
        SCOPED_TRACE(engine);
        // The input has the frames 0 to 999. The change at 999 still falls on the last frame,
        // while the one at 1000 lies past the end and must not count, so Mix ends at 0.25 and not
        // at 1.
        const CRun run = RunHost({"render", input, folder.File("out.wav"), "--engine", engine, "--set", "Mix=0.5",
                                  "--automate", "999:Mix=0.25", "--automate", "1000:Mix=1", "--print-params"});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "Final parameter values:\n")) << run.out;
        EXPECT_TRUE(Contains(run.out, "\nMix=0.25 (")) << run.out;
        EXPECT_TRUE(Contains(run.out, "\nMode=0 (Input)\n")) << run.out;
        // Compares two truth values: the Bypass line must be there with the plug-in engine and
        // must be absent with the filter engine, which runs without the core that adds it.
        EXPECT_EQ(Contains(run.out, "\nBypass=0 (Off)\n"), std::string(engine) == "plugin") << run.out;
    }
}

TEST(CommandLineTest, RendersAndSaysWhereTheResultIs)
{
    CScratchFolder folder;
    const std::string input = folder.File("in.wav");
    const CChannels signal = MakeConstant(2, 4410, 0.5f);
    const CChannels side = MakeConstant(2, 4410, 0.25f);
    ASSERT_TRUE(WriteSoundFile(input, signal, 44100));
    const std::string sideChain = folder.File("side.wav");
    ASSERT_TRUE(WriteSoundFile(sideChain, side, 44100));
    const std::string output = folder.File("out.wav");

    // Blocks of 100 do not divide 4410 frames, so the last block has 10 frames. 4410 frames at
    // 44100 Hz make the 0.100 s of the message.
    const CRun run = RunHost({"render", input, output, "--sidechain", sideChain, "--set", "Mix=0.5", "--set",
                          "Mode=External", "--block", "100"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Rendered 4410 frames (0.100 s, 44100 Hz, stereo) to " + output + "\n");
    // Not a terminal: no progress line.
    EXPECT_TRUE(run.err.empty()) << run.err;
    CChannels read;
    int rate = 0;
    ASSERT_TRUE(ReadSoundFile(output, read, rate));
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(read[0].size(), 4410u);
    // 0.625 is 0.5 + 0.5 × 0.25, the input plus Mix times the side chain. The last frame is looked
    // at because it lies in the short final block.
    EXPECT_EQ(read[0][4409], 0.625f);
    EXPECT_EQ(read[1][0], 0.625f);
}

// Through the plug-in core: its "Bypass" first, then the filter's own.
TEST(CommandLineTest, ParamsListsEveryParameter)
{
    CScratchFolder folder;
    const std::string user = folder.File("user");
    const CRun run = RunHost({"params", "--user-root", user});
    EXPECT_EQ(run.code, 0) << run.err;
    // Spacing is part of the comparison. Rows without entries end after the default text, with no
    // blanks to fill the last column.
    EXPECT_EQ(run.out, "Index  Name    Range   Default  Unit  Default text  Entries\n"
                       "    0  Bypass  0 to 1        0        Off           Off;On\n"
                       "    1  Mix     0 to 1        1        1.00\n"
                       "    2  Mode    0 to 1        0        Input         Input;External\n");

    const CRun gain = RunHost({"params", "--user-root", user}, NewGain);
    EXPECT_EQ(gain.code, 0);
    EXPECT_TRUE(Contains(gain.out, "    1  Gain    -60 to 60        0  dB    +0.00\n")) << gain.out;

    // A factory that returns null has to end in a message and exit code 1. The cast gives the
    // lambda the return type IFilter*.
    const CRun failed = RunHost({"params", "--user-root", user}, [] { return static_cast<IFilter*>(nullptr); });
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(Contains(failed.err, "could not be created"));
}

TEST(CommandLineTest, TheProgressLineWaitsThenRefreshesAndEnds)
{
    CCapture stream;
    double now = 100.0;
    {
        // The line takes its time from this function, so the test moves the clock by hand and
        // needs no waiting. Starting at 100 shows that only the time since the line was made
        // counts.
        CProgressLine line(stream.Get(), true, [&now] { return now; });
        line.Update(10, 100);
        // 2.9 s after the start nothing shows yet; at 3.1 s, two steps on, the line appears with
        // 30%.
        now += 2.9;
        line.Update(20, 100);
        EXPECT_FALSE(line.HasShown());
        now += 0.2;
        line.Update(30, 100);
        EXPECT_TRUE(line.HasShown());
        now += 0.1;
        line.Update(40, 100); // too soon after the last one
        // 0.4 s after the last text that was shown, so this update is printed; the one for 40%,
        // after only 0.1 s, was dropped and does not appear later.
        now += 0.3;
        line.Update(60, 100);
        now += 0.01;
        // 150 of 100 is printed as 100%, so a count that runs past the total does not show more
        // than the whole.
        line.Update(150, 100); // the end shows at once
    }
    // A carriage return before each text makes it overwrite the one before; the single line end
    // comes last, so later output starts on a fresh line.
    EXPECT_EQ(stream.Text(),
              "\rtavrel-host: rendering  30%\rtavrel-host: rendering  60%\rtavrel-host: rendering 100%\n");

    CCapture quiet;
    {
        // This clock jumps 10 s on every call, far beyond the wait, so the silence can only come
        // from the flag that says the stream is no terminal.
        CProgressLine line(quiet.Get(), false, [&now] { return now += 10.0; });
        line.Update(1, 2);
        line.Finish();
    }
    EXPECT_TRUE(quiet.Text().empty());

    CCapture shortRender;
    {
        CProgressLine line(shortRender.Get(), true, [&now] { return now; });
        // The end is reached before the first wait is over. It shows at once only if a line was
        // already up, so a short render prints nothing, not even a line end.
        line.Update(100, 100);
    }
    EXPECT_TRUE(shortRender.Text().empty());
}

TEST(CommandLineTest, HelpGoesToTheOutput)
{
    const CRun run = RunHost({"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(Contains(run.out, "tavrel-host render INPUT OUTPUT"));
    EXPECT_TRUE(run.err.empty());
}

// A forged rate fails before the effect is even made: nothing is sized from
// it.
TEST(CommandLineTest, AForgedSampleRateBuildsNothing)
{
    CScratchFolder folder;
    const std::string forged = folder.File("forged.wav");
    Tavrel::Tools::Testing::WriteWavWithRate(forged, 2147483647u);
    int made = 0;
    // The factory counts its calls. A count of 0 shows that the input is opened and its rate
    // checked before an effect exists that could size buffers from it.
    const CRun run = RunHost({"render", forged, folder.File("out.wav"), "--tail"}, [&made] {
        ++made;
        return NewHostedStandIn();
    });
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "tavrel-host: \"" + forged +
                           "\" has a sample rate of 2147483647 Hz; only 8000 to 768000 Hz are supported\n");
    EXPECT_EQ(made, 0);
    EXPECT_EQ(folder.List(), std::vector<std::string>{"forged.wav"});
}

// A filter that cleans its input reports how many samples it replaced.
class CCleaningFilter : public CSideChainTestFilter
{
public:
    // Processes audio as its base does and merely reports the number it was given. That allows
    // counts such as 5000000000, which a file of 100 frames could not produce.
    explicit CCleaningFilter(std::int64_t replaced) : CSideChainTestFilter(2), m_replaced(replaced) {}
    std::int64_t GetReplacedSampleCount() const { return m_replaced; }

private:
    std::int64_t m_replaced;
};

TEST(CommandLineTest, ARenderSaysHowManyInputSamplesWereReplaced)
{
    CScratchFolder folder;
    const std::string input = folder.File("in.wav");
    ASSERT_TRUE(WriteSoundFile(input, MakeConstant(2, 100, 0.5f), 44100));
    // The counter sees only the general interface and finds out by dynamic_cast whether the filter
    // counts at all. -1 means that it does not, 0 that it counted and found nothing; neither leads
    // to a message.
    const Tavrel::Tools::CReplacedSamplesCounter counter = [](Tavrel::Audio::DSP::IFilter& filter) -> std::int64_t {
        const CCleaningFilter* cleaning = dynamic_cast<const CCleaningFilter*>(&filter);
        return cleaning != nullptr ? cleaning->GetReplacedSampleCount() : -1;
    };
    struct CCase
    {
        std::int64_t replaced;
        const char* report;
    };
    // One sample takes the singular, and 5000000000 does not fit 32 bits, so the number has to
    // stay 64 bits wide all the way to the printed text.
    const CCase cases[] = {
        {3, "tavrel-host: the input had 3 non-finite samples (NaN or infinite), replaced by 0\n"},
        {1, "tavrel-host: the input had 1 non-finite sample (NaN or infinite), replaced by 0\n"},
        {5000000000LL, "tavrel-host: the input had 5000000000 non-finite samples (NaN or infinite), replaced by 0\n"},
        {0, ""},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.replaced);
        CCapture out;
        CCapture err;
        const int code = RunCommandLine({"render", input, folder.File("out.wav")},
                                        [&test] { return new CCleaningFilter(test.replaced); }, out.Get(), err.Get(),
                                        counter);
        // Replaced samples are only reported: the render still succeeds and its result line still
        // goes to the output.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(err.Text(), test.report);
        EXPECT_TRUE(Contains(out.Text(), "Rendered 100 frames")) << out.Text();
    }
    // A filter of another class, or none that counts: nothing to report.
    const CRun plain = RunHost({"render", input, folder.File("out.wav")});
    EXPECT_EQ(plain.code, 0);
    EXPECT_TRUE(plain.err.empty()) << plain.err;
    CSideChainTestFilter other(2);
    EXPECT_EQ(counter(other), -1);
}

// The version, and every command's usage on its own, on the output with
// exit code 0: "COMMAND --help" (anywhere among its arguments, -h too) and
// "help COMMAND" say the same.
TEST(CommandLineTest, EveryCommandHasItsHelpAndTheProgramItsVersion)
{
    const CRun version = RunHost({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "tavrel-host " + Tavrel::Tools::GetProgramVersion() + "\n");
    EXPECT_NE(Tavrel::Tools::GetProgramVersion(), "unknown");
    EXPECT_TRUE(version.err.empty());

    const char* const commands[] = {"render", "diff",     "params",  "info",   "paths",  "prefs",
                                    "map",    "programs", "defines", "plugin", "hosted", "skin"};
    for (const char* command : commands)
    {
        SCOPED_TRACE(command);
        // Help needs none of the command's usual arguments, even for commands such as render that
        // refuse to run without them.
        const CRun help = RunHost({command, "--help"});
        EXPECT_EQ(help.code, 0) << help.err;
        EXPECT_TRUE(help.err.empty()) << help.err;
        EXPECT_TRUE(Contains(help.out, std::string("tavrel-host ") + command)) << help.out;
        EXPECT_LT(std::count(help.out.begin(), help.out.end(), '\n'), 60) << "one command's usage, not all";
        EXPECT_EQ(RunHost({"help", command}).out, help.out);
        // "x" and "y" are not valid arguments for every command listed, yet the output is the
        // plain help: -h is found before the other arguments are judged.
        EXPECT_EQ(RunHost({command, "x", "-h", "y"}).out, help.out);
        // Only the first line of the command's own usage is looked for in the general help, so the
        // rest may differ between the two.
        EXPECT_TRUE(Contains(RunHost({"--help"}).out, help.out.substr(0, help.out.find('\n'))));
    }
    // The same holds behind a subcommand: "SO" and "in.wav" are no files here, and the help comes
    // without either being opened.
    EXPECT_EQ(RunHost({"plugin", "render", "SO", "in.wav", "--help"}).out, RunHost({"plugin", "--help"}).out);
    const CRun unknown = RunHost({"help", "mix"});
    EXPECT_EQ(unknown.code, Tavrel::Tools::kExitUsage);
    EXPECT_EQ(unknown.err, "tavrel-host: unknown command \"mix\"\nTry \"tavrel-host --help\" for more information.\n");
}

// "--NAME=VALUE" is "--NAME VALUE" for the options that take a value; a
// switch given a value is refused.
TEST(CommandLineTest, OptionsTakeTheirValueAfterAnEqualsSign)
{
    CCommandLine split;
    std::string error;
    std::vector<std::string> arguments = {"render", "a.wav", "b.wav", "--block=64", "--set=Mix=0.5", "--quiet",
                                          "--engine=filter", "--sidechain=s.wav"};
    // The split changes the list in place and has to come before the parse. It cuts at the first
    // equals sign only: "--set=Mix=0.5" becomes "--set" and "Mix=0.5".
    ASSERT_TRUE(Tavrel::Tools::SplitOptionValues(arguments, error)) << error;
    ASSERT_TRUE(ParseCommandLine(arguments, split, error)) << error;
    EXPECT_EQ(split.render.blockSize, 64);
    EXPECT_EQ(split.render.assignments, std::vector<std::string>{"Mix=0.5"});
    EXPECT_EQ(split.render.engine, Tavrel::Tools::kEngineFilter);
    EXPECT_EQ(split.render.sideChainPath, "s.wav");
    EXPECT_TRUE(split.quiet);

    // An unknown option is quoted whole, value included. A "-" for the input and another for the
    // output do not clash, as they are different streams; it is the second "-" on the same side
    // that is refused.
    const struct
    {
        std::vector<std::string> arguments;
        std::string message;
    } refused[] = {
        {{"render", "a.wav", "b.wav", "--tail=1"}, "--tail takes no value"},
        {{"render", "a.wav", "b.wav", "--block=0"}, "--block takes a whole number from 1 to 65536, not \"0\""},
        {{"render", "a.wav", "b.wav", "--fast=1"}, "unknown option \"--fast=1\""},
        {{"render", "-", "-", "--sidechain", "-"}, "only one input can be the standard input (\"-\")"},
        {{"render", "a.wav", "-", "--save-preset", "-"}, "only one output can be the standard output (\"-\")"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.message);
        // The arguments go in unsplit, so these rows also show that RunCommandLine does the
        // splitting itself.
        const CRun run = RunHost(c.arguments);
        EXPECT_EQ(run.code, Tavrel::Tools::kExitUsage);
        EXPECT_EQ(run.err, "tavrel-host: " + c.message + "\nTry \"tavrel-host render --help\" for more information.\n");
    }
    // The progress line shows on a terminal only, and never with --quiet.
    EXPECT_TRUE(Tavrel::Tools::ShowsProgress(true, false));
    // The second argument is --quiet, which wins even on a terminal.
    EXPECT_FALSE(Tavrel::Tools::ShowsProgress(true, true));
    EXPECT_FALSE(Tavrel::Tools::ShowsProgress(false, false));
}

// A mono side chain given to a stereo input feeds both of its channels, and
// the render says so.
TEST(CommandLineTest, AMonoSideChainForAStereoInputIsSaid)
{
    CScratchFolder folder;
    const std::string input = folder.File("in.wav");
    const std::string side = folder.File("side.wav");
    ASSERT_TRUE(WriteSoundFile(input, MakeSine(2, 1000, 44100, 220.0), 44100));
    ASSERT_TRUE(WriteSoundFile(side, MakeSine(1, 1000, 44100, 50.0), 44100));
    const std::string user = folder.File("user");
    const CRun mono = RunHost({"render", input, folder.File("out.wav"), "--sidechain", side, "--user-root", user});
    ASSERT_EQ(mono.code, 0) << mono.err;
    // The note goes to the error stream while the exit code stays 0, so scripts that read the
    // output are not disturbed.
    EXPECT_EQ(mono.err, "tavrel-host: note: the mono side-chain file \"" + side +
                            "\" feeds all 2 channels of the side-chain input\n");
    // The stereo input serves as its own side chain: the channel counts match, so no note may
    // appear. The output of the first run is simply replaced.
    const CRun stereo = RunHost({"render", input, folder.File("out.wav"), "--sidechain", input, "--user-root", user});
    ASSERT_EQ(stereo.code, 0) << stereo.err;
    EXPECT_TRUE(stereo.err.empty()) << stereo.err;
}

namespace {

// A tempo change as the file holds it: microseconds per quarter note.
std::string Tempo(std::uint32_t delta, std::uint32_t microseconds)
{
    using Tavrel::Tools::Testing::MIDIDelta;
    // A tempo event is FF 51 with a length of 3, then the time in three bytes, highest first:
    // 500000 becomes 07 A1 20. Values above 24 bits do not fit.
    return MIDIDelta(delta) + std::string("\xFF\x51\x03", 3) + static_cast<char>(microseconds >> 16) +
           static_cast<char>((microseconds >> 8) & 0xFF) + static_cast<char>(microseconds & 0xFF);
}

} // namespace

// A Standard MIDI File's events land at the sample positions of their times
// by the file's tempo map, at the render's rate; running status is read,
// meta events and system exclusive messages are skipped; a file libsmf
// refuses is refused with what it said, and nothing of it reaches the error
// stream on its own.
TEST(CommandLineTest, StandardMIDIFilesPlaceTheirEventsByTheTempoMap)
{
    using Tavrel::Tools::Testing::MIDIDelta;
    CScratchFolder folder;
    // 96 ticks to the quarter note; 120 BPM, and 240 BPM from tick 192 (one
    // second) on.
    const std::string tempo = Tempo(0, 500000) + Tempo(192, 250000);
    // Times are distances from the event before, and those of skipped events count too: 48 + 48
    // puts the program change at tick 96, or 0.5 s. The note is at tick 288: 192 ticks take 1 s
    // and the other 96, at double tempo, 0.25 s. Strings that hold a zero byte are built with
    // their length, as a literal alone would end there.
    const std::string events = MIDIDelta(0) + "\xB0\x07\x64" +                   // cc 7 at 0
                               MIDIDelta(48) + std::string("\xF0\x03\x7E\x00\xF7", 5) + // sysex, skipped
                               MIDIDelta(48) + "\xC0\x05" +                         // pc at 0.5 s
                               MIDIDelta(0) + std::string("\xFF\x01\x02hi", 5) +      // text, skipped
                               MIDIDelta(192) + "\x90\x3C\x40" +                     // note at 1.25 s
                               MIDIDelta(0) + std::string("\x3E\x00", 2);             // running status
    const std::string path = folder.File("song.mid");
    // The tempo changes are in one track and the events in another, so the tempo map has to apply
    // across tracks.
    WriteTextFile(path, Tavrel::Tools::Testing::MakeStandardMIDIFile(96, {tempo, events}));
    // 1.25 s is frame 55125 at 44100 Hz and 60000 at 48000 Hz. The first two events stand at 0 and
    // 0.5 s, and the last shares the note's frame because its distance is 0.
    const struct
    {
        double rate;
        std::vector<std::int64_t> frames;
    } rates[] = {{44100.0, {0, 22050, 55125, 55125}}, {48000.0, {0, 24000, 60000, 60000}}};
    for (const auto& r : rates)
    {
        std::vector<Tavrel::Tools::CTimedMIDIEvent> read;
        std::string error;
        ASSERT_TRUE(Tavrel::Tools::ReadMIDIFile(path, r.rate, read, error)) << error;
        ASSERT_EQ(read.size(), 4u);
        for (std::size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i].frame, r.frames[i]) << r.rate << " " << i;
        EXPECT_EQ(read[0].bytes[0], 0xB0);
        EXPECT_EQ(read[0].bytes[2], 0x64);
        EXPECT_EQ(read[1].length, 2);
        EXPECT_EQ(read[1].bytes[1], 5);
        // The last event holds only the bytes 3E 00 in the file; its status 90 is carried over
        // from the note before it.
        EXPECT_EQ(read[3].bytes[0], 0x90);
        EXPECT_EQ(read[3].bytes[1], 0x3E);
        EXPECT_EQ(read[3].bytes[2], 0);
    }
    // libsmf reads no file timed in SMPTE frames (25 frames of 40 ticks a
    // second here): it is refused with what libsmf said.
    const std::string smpte = folder.File("smpte.mid");
    // In E728 the high byte E7 is -25 as a signed number, the frames per second, and the low byte
    // 28 is 40, the ticks per frame. In a file timed by quarter notes the top bit is clear.
    WriteTextFile(smpte, Tavrel::Tools::Testing::MakeStandardMIDIFile(
                             0xE728, {Tempo(0, 250000) + MIDIDelta(500) + "\xB1\x01\x02"}));
    std::vector<Tavrel::Tools::CTimedMIDIEvent> timed;
    std::string error;
    EXPECT_FALSE(Tavrel::Tools::ReadMIDIFile(smpte, 44100.0, timed, error));
    EXPECT_TRUE(Contains(error, "\"" + smpte + "\" is not a Standard MIDI File that can be read (it is timed in "
                                "SMPTE frames, which libsmf does not read)"))
        << error;
    // A refused file adds no events to the caller's list.
    EXPECT_TRUE(timed.empty());
    // A damaged layout says why.
    const std::string good = Tavrel::Tools::Testing::MakeStandardMIDIFile(96, {tempo, events});
    // Cutting the last 3 bytes leaves the track's size larger than what follows it. The second
    // file has a header but an empty list of tracks.
    const struct
    {
        std::string bytes;
        const char* reason;
    } damaged[] = {
        {good.substr(0, good.size() - 3), "(a chunk runs past the file's end)"},
        {Tavrel::Tools::Testing::MakeStandardMIDIFile(96, {}), "(it has no track)"},
    };
    for (const auto& d : damaged)
    {
        SCOPED_TRACE(d.reason);
        WriteTextFile(folder.File("damaged.mid"), d.bytes);
        EXPECT_FALSE(Tavrel::Tools::ReadMIDIFile(folder.File("damaged.mid"), 44100.0, timed, error));
        EXPECT_TRUE(Contains(error, std::string("is not a Standard MIDI File that can be read ") + d.reason)) << error;
    }

    // A render takes it; a damaged file is refused before anything renders.
    const std::string input = folder.File("in.wav");
    ASSERT_TRUE(WriteSoundFile(input, MakeSine(2, 1000, 44100, 220.0), 44100));
    const std::string user = folder.File("user");
    // The render takes a Standard MIDI File through the same --midi option as the text form.
    const CRun run = RunHost({"render", input, folder.File("out.wav"), "--midi", path, "--user-root", user});
    EXPECT_EQ(run.code, 0) << run.err;
    WriteTextFile(folder.File("bad.mid"), "MThd\x00\x00\x00\x07 nothing more");
    const CRun bad = RunHost({"render", input, folder.File("bad.wav"), "--midi", folder.File("bad.mid"), "--user-root", user});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "tavrel-host: the MIDI file \"" + folder.File("bad.mid") +
                           "\" is not a Standard MIDI File that can be read (its header is not 6 bytes long)\n");
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    // The exit code alone would not show an output begun before the MIDI file was read.
    EXPECT_FALSE(FileExists(folder.File("bad.wav")));
}
