// Runs the built tavrel-host program on generated audio files. The build
// passes the program's path; TAVREL_HOST_PROGRAM in the environment names
// another build of it. A program that is missing or cannot be run fails
// every test.

#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::FileExists;
using Tavrel::Tools::Testing::IsCharacterDevice;
using Tavrel::Tools::Testing::SafeDevice;
using Tavrel::Tools::Testing::MakeConstant;
using Tavrel::Tools::Testing::MakeSine;
using Tavrel::Tools::Testing::ReadSoundFile;
using Tavrel::Tools::Testing::WriteSoundFile;

namespace {

std::string ProgramPath()
{
    const char* fromEnvironment = std::getenv("TAVREL_HOST_PROGRAM");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;
#ifdef TAVREL_HOST_PROGRAM
    return TAVREL_HOST_PROGRAM;
#else
    return "";
#endif
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct CRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// A bound on the program's address space for runs that must not allocate
// much: a fault then ends the program quickly instead of taking the
// machine's memory. Sanitizers reserve vast address ranges of their own, so
// their builds run without it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const rlim_t kSmallAddressSpace = 0;
#else
const rlim_t kSmallAddressSpace = rlim_t(1) << 30;
#endif

// Runs the program with the arguments, its output and errors into files of
// the folder (which are removed again); addressSpace bytes at most when not
// 0; the environment variables ("NAME=VALUE") added to the program's.
CRun RunProgram(const CScratchFolder& folder, const std::vector<std::string>& arguments, rlim_t addressSpace = 0,
                const std::vector<std::string>& environment = {})
{
    const std::string program = ProgramPath();
    const std::string outPath = folder.File("stdout.txt");
    const std::string errPath = folder.File("stderr.txt");
    CRun run;
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0)
            ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (addressSpace != 0)
        {
            const struct rlimit limit = {addressSpace, addressSpace};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(125);
        }
        for (const std::string& variable : environment)
            ::putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return run;
}

class HostProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string program = ProgramPath();
        ASSERT_FALSE(program.empty()) << "the build names no tavrel-host program";
        ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program << " cannot be run: " << std::strerror(errno);
        input = folder.File("input.wav");
        ASSERT_TRUE(WriteSoundFile(input, MakeSine(2, 44100, 44100, 220.0, 0.4), 44100));
    }

    CScratchFolder folder;
    std::string input;
};

} // namespace

TEST_F(HostProgramTest, ListsParameters)
{
    const CRun run = RunProgram(folder, {"params", "--user-root", folder.File("user")});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Index  Name", 0), 0u) << run.out;
    EXPECT_GT(std::count(run.out.begin(), run.out.end(), '\n'), 1);
}

TEST_F(HostProgramTest, RendersTheSameFileTheSameWayWhateverTheBlock)
{
    std::vector<CChannels> outputs;
    for (const char* block : {"512", "512", "64", "4096"})
    {
        const std::string output = folder.File(std::string("out-") + std::to_string(outputs.size()) + ".wav");
        const CRun run = RunProgram(folder, {"render", input, output, "--set", "In Gain=-6", "--block", block});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(output), std::string::npos) << run.out;
        CChannels channels;
        int rate = 0;
        ASSERT_TRUE(ReadSoundFile(output, channels, rate));
        EXPECT_EQ(rate, 44100);
        ASSERT_EQ(channels.size(), 2u);
        ASSERT_EQ(channels[0].size(), 44100u);
        outputs.push_back(channels);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    for (std::size_t k = 2; k < outputs.size(); ++k)
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < outputs[0][c].size(); ++i)
                ASSERT_NEAR(outputs[k][c][i], outputs[0][c][i], 1e-5f) << k << " " << c << " " << i;
}

TEST_F(HostProgramTest, RendersMonoAtTheInputsRate)
{
    const std::string mono = folder.File("mono.wav");
    ASSERT_TRUE(WriteSoundFile(mono, MakeSine(1, 10000, 48000, 100.0), 48000));
    const std::string output = folder.File("mono-out.wav");
    const CRun run = RunProgram(folder, {"render", mono, output, "--set", "Out Gain=-1.5"});
    ASSERT_EQ(run.code, 0) << run.err;
    CChannels channels;
    int rate = 0;
    ASSERT_TRUE(ReadSoundFile(output, channels, rate));
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].size(), 10000u);
}

TEST_F(HostProgramTest, ExternalTakesTheSideChainFileAndInputTheMainInput)
{
    const std::string loud = folder.File("loud.wav");
    ASSERT_TRUE(WriteSoundFile(loud, MakeSine(2, 30000, 44100, 50.0, 0.9), 44100));
    const std::string quiet = folder.File("quiet.wav");
    ASSERT_TRUE(WriteSoundFile(quiet, MakeConstant(2, 30000, 0.0f), 44100));
    // Settings under which the core's dynamics follow the side chain.
    const std::vector<std::string> settings = {"--set", "Dyn Range=100", "--set", "Bit Depth=4",
                                               "--set", "Rectify=50",    "--set", "X+ Up=0.2"};
    auto render = [&](const std::string& name, const std::string& choice, const std::string& sideChain) {
        std::vector<std::string> arguments = {"render", input, folder.File(name), "--set", "Side Chain=" + choice};
        if (!sideChain.empty())
        {
            arguments.push_back("--sidechain");
            arguments.push_back(sideChain);
        }
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        const CRun run = RunProgram(folder, arguments);
        EXPECT_EQ(run.code, 0) << run.err;
        CChannels channels;
        int rate = 0;
        EXPECT_TRUE(ReadSoundFile(folder.File(name), channels, rate));
        return channels;
    };
    const CChannels externalLoud = render("external-loud.wav", "External", loud);
    const CChannels externalQuiet = render("external-quiet.wav", "External", quiet);
    const CChannels inputLoud = render("input-loud.wav", "Input", loud);
    const CChannels inputQuiet = render("input-quiet.wav", "Input", quiet);
    const CChannels inputNone = render("input-none.wav", "Input", "");
    EXPECT_NE(externalLoud, externalQuiet);
    EXPECT_EQ(inputLoud, inputQuiet);
    EXPECT_EQ(inputLoud, inputNone);
    EXPECT_NE(inputLoud, externalLoud);
}

TEST_F(HostProgramTest, BadInputExitsWithAMessageAndNoOutput)
{
    const std::string three = folder.File("three.wav");
    ASSERT_TRUE(WriteSoundFile(three, MakeSine(3, 100, 44100, 100.0), 44100));
    const std::string output = folder.File("out.wav");
    const std::vector<std::vector<std::string>> cases = {
        {"render", folder.File("missing.wav"), output},
        {"render", three, output},
        {"render", input, output, "--set", "No Such Parameter=1"},
        {"render", input, output, "--set", "In Gain=very loud"},
        {"render", input, output, "--block", "0"},
        {"render", input, output, "--block", "100000"},
    };
    for (const std::vector<std::string>& arguments : cases)
    {
        const CRun run = RunProgram(folder, arguments);
        EXPECT_NE(run.code, 0) << arguments.back();
        EXPECT_EQ(run.err.rfind("tavrel-host: ", 0), 0u) << run.err;
        EXPECT_FALSE(FileExists(output));
    }
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"input.wav", "three.wav"}));
}

TEST_F(HostProgramTest, DevicesAreWrittenIntoAndAWriteErrorFails)
{
    const std::string null = SafeDevice(folder, Tavrel::Tools::Testing::kDeviceNull);
    const std::string full = SafeDevice(folder, Tavrel::Tools::Testing::kDeviceFull);
    if (null.empty() || full.empty())
        GTEST_SKIP() << "no device this process may safely write into";

    const CRun quiet = RunProgram(folder, {"render", input, null});
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_TRUE(IsCharacterDevice(null));

    const CRun failed = RunProgram(folder, {"render", input, full});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err.rfind("tavrel-host: cannot write \"" + full + "\"", 0), 0u) << failed.err;
    EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
    EXPECT_TRUE(failed.out.empty()) << failed.out;
    EXPECT_TRUE(IsCharacterDevice(full));
}

// "Pre LC Slope" lists 0, 6, 12 ... 120 dB/oct: "12" is the entry 12 dB/oct
// (index 2), not the thirteenth entry (72 dB/oct).
TEST_F(HostProgramTest, AListTakesTheEntryItsTextNames)
{
    const CRun list = RunProgram(folder, {"params", "--user-root", folder.File("user")});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("0;6;12;18;24;30;36;42;48;54;60;66;72;78;84;90;96;102;108;114;120"), std::string::npos)
        << list.out;

    auto render = [&](const std::string& name, const std::string& slope) {
        const std::string output = folder.File(name);
        const CRun run = RunProgram(folder, {"render", input, output, "--set", "Pre LC Frequency=2000", "--set",
                                             "Pre LC Slope=" + slope});
        EXPECT_EQ(run.code, 0) << run.err;
        CChannels channels;
        int rate = 0;
        EXPECT_TRUE(ReadSoundFile(output, channels, rate));
        return channels;
    };
    const CChannels byText = render("text.wav", "12");
    EXPECT_EQ(byText, render("unit.wav", "12 dB/Oct"));
    EXPECT_EQ(byText, render("index.wav", "2"));
    EXPECT_NE(byText, render("steeper.wav", "72"));
}

// A 244-byte file whose header claims 2,147,483,647 Hz: refused with a
// message before anything is sized from the rate.
TEST_F(HostProgramTest, AForgedSampleRateIsRefusedWithoutAllocating)
{
    const std::string forged = folder.File("forged.wav");
    Tavrel::Tools::Testing::WriteWavWithRate(forged, 2147483647u);
    const std::string output = folder.File("out.wav");
    const CRun run = RunProgram(folder, {"render", forged, output, "--tail"}, kSmallAddressSpace);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "tavrel-host: \"" + forged +
                           "\" has a sample rate of 2147483647 Hz; only 8000 to 768000 Hz are supported\n");
    EXPECT_FALSE(FileExists(output));
}

// Damaged input (NaN, infinities, subnormals) renders to finite audio, and
// the program says how many samples it had to replace.
TEST_F(HostProgramTest, NonFiniteInputIsReplacedAndReported)
{
    CChannels damaged = MakeSine(2, 44100, 44100, 220.0, 0.4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    damaged[0][22050] = nan;
    damaged[1][22050] = inf;
    damaged[0][30000] = -inf;
    damaged[1][30001] = std::numeric_limits<float>::denorm_min();
    const std::string input = folder.File("damaged.wav");
    ASSERT_TRUE(WriteSoundFile(input, damaged, 44100));
    const std::string output = folder.File("out.wav");
    const CRun run = RunProgram(folder, {"render", input, output, "--set", "Pre P2 Gain=3"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "tavrel-host: the input had 3 non-finite samples (NaN or infinite), replaced by 0\n");
    CChannels rendered;
    int rate = 0;
    ASSERT_TRUE(ReadSoundFile(output, rendered, rate));
    ASSERT_EQ(rendered.size(), 2u);
    for (const auto& channel : rendered)
    {
        ASSERT_EQ(channel.size(), 44100u);
        EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return std::isfinite(x); }));
        // The sine goes on after the damage: the last tenth of a second is not silent.
        EXPECT_GT(*std::max_element(channel.end() - 4410, channel.end()), 0.1f);
    }
}

namespace {

// The file names (without their folders) of the shared objects the dynamic
// loader reports loading for a run with LD_DEBUG=files, whether the program
// needs them or opens them later.
std::vector<std::string> LoadedObjects(const std::string& loaderReport)
{
    std::vector<std::string> names;
    std::istringstream lines(loaderReport);
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t at = line.find("file=");
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + 5;
        const std::size_t end = line.find_first_of(" \t;", start);
        std::string path = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t slash = path.rfind('/');
        names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    return names;
}

// The libraries of the skin engine, the editor and the GUI, and of the XML
// reader the skins are read with.
bool IsGUIObject(const std::string& name)
{
    for (const char* prefix : {"libskin_", "libeditor", "libgui", "libtavrel_host_gui", "libxerces"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

} // namespace

// Commands that need no skin and no editor leave the skin engine, the editor,
// the GUI and the XML reader of skins unloaded; the info command, which
// shows the plug-in's model, loads them when it runs.
TEST_F(HostProgramTest, OnlyTheCommandsThatNeedTheSkinEngineLoadIt)
{
    const std::string user = folder.File("user");
    const std::string output = folder.File("out.wav");
    const struct
    {
        std::vector<std::string> arguments;
        bool loadsGUI;
    } cases[] = {
        {{"render", input, output, "--block", "16", "--user-root", user}, false},
        {{"render", input, output, "--engine", "filter", "--user-root", user}, false},
        {{"diff", input, output, "--user-root", user}, false},
        {{"params", "--user-root", user}, false},
        {{"--help"}, false},
        {{"info", "--user-root", user}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 4 ? " " + c.arguments[3] : std::string()));
        const CRun run = RunProgram(folder, c.arguments, 0, {"LD_DEBUG=files"});
        ASSERT_EQ(run.code, 0) << run.err;
        const std::vector<std::string> loaded = LoadedObjects(run.err);
        // The report is there to be read: the effect's own library is in it.
        ASSERT_NE(std::find(loaded.begin(), loaded.end(), "libeffect.so"), loaded.end()) << run.err;
        std::vector<std::string> gui;
        std::copy_if(loaded.begin(), loaded.end(), std::back_inserter(gui), IsGUIObject);
        if (c.loadsGUI)
        {
            EXPECT_NE(std::find(gui.begin(), gui.end(), "libtavrel_host_gui.so"), gui.end()) << run.err;
            EXPECT_NE(std::find(gui.begin(), gui.end(), "libskin_model.so"), gui.end()) << run.err;
        }
        else
        {
            EXPECT_EQ(gui, std::vector<std::string>());
        }
    }
}

// With no display, an alert that the skin command's skin raises answers its
// default at once: its text goes to the standard error, and the command
// ends with its own report and exit code 1 (it once waited for ever).
TEST_F(HostProgramTest, ASkinsAlertWithNoDisplayAnswersAtOnceOnTheStandardError)
{
    std::ofstream(folder.File("outer.xml")) << "<SKIN><TUIML_WIDGET src=\"bad.xml\"/></SKIN>";
    std::ofstream(folder.File("bad.xml")) << "<SKIN><PARAM_TEXT param_id=\"nothere\"/></SKIN>";
    const struct
    {
        const char* name;
        std::string skin;
        const char* alert;
    } cases[] = {
        {"a sub-skin that does not load", folder.File("outer.xml"), "nothere: Unknown identifier"},
        {"the product's skin without the plug-in", TAVREL_PRODUCT_SKIN, "Unknown identifier"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CRun run = RunProgram(folder, {"skin", c.skin, "--snapshot", folder.File("picture.png"), "--user-root",
                                             folder.File("user")},
                                    0, {"DISPLAY="});
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find("The alert \"TUIML Loading Error\" answers \"OK\" (no display to show it on)"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.alert), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("did not load"), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(folder.File("picture.png")));
    }
}

namespace {

// Runs the program through the shell (for pipes between programs), its
// errors into a file of the folder; the shell's exit code and the errors.
CRun RunShell(const CScratchFolder& folder, const std::string& command)
{
    CRun run;
    const std::string errPath = folder.File("stderr.txt");
    const int status = std::system(("(" + command + ") 2>'" + errPath + "'").c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadText(errPath);
    ::unlink(errPath.c_str());
    return run;
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

} // namespace

// "-" reads the standard input and writes the standard output, from and into
// a pipe or a file, and then nothing else goes to the standard output: the
// result is the file a render between named files writes.
TEST_F(HostProgramTest, TheStandardStreamsCarryTheAudio)
{
    const std::string program = Quote(ProgramPath());
    const std::string user = " --user-root " + Quote(folder.File("user"));
    const std::string settings = " --set 'X+ Up=0.5' --set 'Y+ Up=0.7' --set Drive=2";
    const CRun named = RunProgram(folder, {"render", input, folder.File("named.wav"), "--user-root", folder.File("user"),
                                           "--set", "X+ Up=0.5", "--set", "Y+ Up=0.7", "--set", "Drive=2"});
    ASSERT_EQ(named.code, 0) << named.err;
    const struct
    {
        const char* what;
        std::string command;
    } cases[] = {
        {"pipe to pipe", "cat " + Quote(input) + " | " + program + " render - -" + user + settings + " | cat > " +
                             Quote(folder.File("streamed.wav"))},
        {"file to file", program + " render - -" + user + settings + " < " + Quote(input) + " > " +
                             Quote(folder.File("streamed.wav"))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CRun run = RunShell(folder, c.command);
        ASSERT_EQ(run.code, 0) << run.err;
        // The summary goes to the error stream, the stream to the file.
        EXPECT_EQ(run.err, "Rendered 44100 frames (1.000 s, 44100 Hz, stereo) to the standard output\n");
        EXPECT_TRUE(ReadText(folder.File("streamed.wav")) == ReadText(folder.File("named.wav")));
    }
    // A diff reads one of its files from the standard input.
    const CRun diff =
        RunShell(folder, program + " diff - " + Quote(folder.File("named.wav")) + " < " + Quote(folder.File("streamed.wav")));
    EXPECT_EQ(diff.code, 0) << diff.err;
    const CRun differ = RunShell(folder, program + " diff - " + Quote(input) + " < " + Quote(folder.File("named.wav")));
    EXPECT_EQ(differ.code, 1) << differ.err;
}

// A render stopped by SIGINT or SIGTERM, while it waits for more of its input,
// removes its temporary output file and exits with 128 + the signal.
TEST_F(HostProgramTest, AStoppedRenderLeavesNoTemporaryFile)
{
    const std::string source = folder.File("long.wav");
    ASSERT_TRUE(WriteSoundFile(source, MakeSine(2, 10 * 44100, 44100, 220.0, 0.4), 44100));
    const std::string bytes = ReadText(source);
    const std::string program = ProgramPath();
    for (int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(signal);
        const std::string output = folder.File("out.wav");
        int feed[2];
        ASSERT_EQ(::pipe(feed), 0);
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::dup2(feed[0], 0);
            ::close(feed[0]);
            ::close(feed[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string user = folder.File("user");
            ::execl(program.c_str(), program.c_str(), "render", "-", output.c_str(), "--user-root", user.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
        ::close(feed[0]);
        // A third of the input, then the render waits for the rest.
        const std::size_t part = bytes.size() / 3;
        ASSERT_EQ(::write(feed[1], bytes.data(), part), static_cast<ssize_t>(part));
        auto temporary = [&] {
            for (const std::string& name : folder.List())
                if (name.rfind(".out.wav.tavrel-", 0) == 0)
                    return true;
            return false;
        };
        // Waits on the file, generously: a busy machine is no failure.
        for (int i = 0; i < 6000 && !temporary(); ++i)
            ::usleep(10000);
        EXPECT_TRUE(temporary()) << "the render started its output";
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(feed[1]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"input.wav", "long.wav", "user"}));
    }
}

// Without --user-root the plug-in's user folders follow $HOME and the XDG
// base folders, as Linux programs do.
TEST_F(HostProgramTest, TheUserFoldersFollowHomeAndTheBaseFolders)
{
    const std::string home = folder.File("home");
    const std::string config = folder.File("config");
    const struct
    {
        std::vector<std::string> environment;
        std::string settings;
        std::string presets;
    } cases[] = {
        {{"HOME=" + home, "XDG_CONFIG_HOME=", "XDG_DOCUMENTS_DIR="},
         home + "/.config/Preferences/Orvane Audio/libeffect/global.pref",
         home + "/Documents/Orvane Audio/Orvane's Drevak/Presets/"},
        {{"HOME=" + home, "XDG_CONFIG_HOME=" + config, "XDG_DOCUMENTS_DIR=" + folder.File("papers")},
         config + "/Preferences/Orvane Audio/libeffect/global.pref",
         folder.File("papers") + "/Orvane Audio/Orvane's Drevak/Presets/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        const CRun run = RunProgram(folder, {"paths"}, 0, c.environment);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("Global settings file:  " + c.settings + "  (missing)\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("User presets:          " + c.presets + "\n"), std::string::npos) << run.out;
    }
}
