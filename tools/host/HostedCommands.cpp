/*
 * Runs the "hosted" commands, which load a plug-in module and list it, describe it, render a WAV
 * file through it or draw its editor into a PNG. RunHostedCommand passes state commands on, has
 * ParseOptions turn other command lines into a COptions and hands that to the function of the
 * command, whose result is the exit code. Errors travel up as false or null with a message until
 * Fail or UsageError prints them. A render opens its inputs and the plug-in first, creates its
 * output after them and commits it last. MIDI text is read into events sorted by frame, the order
 * Render's single pass relies on.
 */
#include "tools/host/HostedCommands.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "gui/hosting/PluginEditorWindow.h"
#include "foundation/system/AtomicFile.h"
#include "graphics/CairoBridge.h"
#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/corefoundation/RunLoop.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/CommandLine.h"
#include "tools/host/EffectHost.h"
#include "tools/host/HostedPlugins.h"
#include "tools/host/HostedAUPlugins.h"
#include "tools/host/HostedStateCommands.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace Tavrel {
namespace Tools {

namespace {

const char* const kProgram = "tavrel-host";

// Returns the exit code as well as printing, so that a caller can leave with "return Fail(...)".
int Fail(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "%s: %s\n", kProgram, message.c_str());
    return kExitFailure;
}

// For command lines that are not understood: the message is followed by the whole usage text, and
// the exit code differs from Fail's so that scripts can tell the two apart.
int UsageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "%s: %s\n%s", kProgram, message.c_str(), GetHostedCommandsUsage().c_str());
    return kExitUsage;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Filled by ParseOptions alone; the Run functions get it const and rely on the checks made there.
struct COptions
{
    std::string command;
    std::string module;
    // For render, [0] is the input and [1] the output; empty for the other commands.
    std::vector<std::string> files;
    CHostedPluginChoice choice;
    // Kept as typed, "PARAM=VALUE", because names and ranges are known only once the plug-in is
    // loaded; ApplySetting then takes them in command-line order.
    std::vector<std::string> settings;
    int block = kDefaultBlockSize;
    // -1 stands for "not given" and is handed to the plug-in's Init settings as it is.
    int maxBlock = -1;
    std::string midiPath;
    std::string midiOutPath;
    std::string snapshotPath;
    bool bypass = false;
    bool threads = false;
};

// The files each command takes after the module.
std::size_t FilesOf(const std::string& command) { return command == "render" ? 2 : 0; }

// Reads the words from left to right: command, module, the files of a render, then options in any
// order. It stops at the first mistake with error set, and options may then be partly filled. A
// repeated option overwrites its earlier value, except --set, which adds to the list.
bool ParseOptions(const std::vector<std::string>& arguments, COptions& options, std::string& error)
{
    if (arguments.size() < 2)
    {
        error = "hosted needs a command: list, params, render, editor or state";
        return false;
    }
    options.command = arguments[1];
    // "state" is not in this list because RunHostedCommand sends it elsewhere before parsing.
    if (options.command != "list" && options.command != "params" && options.command != "render" &&
        options.command != "editor")
    {
        error = "unknown hosted command " + Quoted(options.command);
        return false;
    }
    // i is the next word to read; arguments[0] is "hosted" and arguments[1] the command.
    std::size_t i = 2;
    if (i >= arguments.size())
    {
        error = "hosted " + options.command + " needs a MODULE";
        return false;
    }
    options.module = arguments[i++];
    const std::size_t files = FilesOf(options.command);
    for (std::size_t f = 0; f < files; ++f, ++i)
    {
        // A word beginning with "--" is refused as a file name, so "render M in.wav --bypass"
        // reports the missing output instead of writing to a file called "--bypass".
        if (i >= arguments.size() || arguments[i].compare(0, 2, "--") == 0)
        {
            error = "hosted render needs INPUT.wav and OUTPUT.wav";
            return false;
        }
        options.files.push_back(arguments[i]);
    }
    const bool renders = options.command == "render";
    for (; i < arguments.size(); ++i)
    {
        const std::string& option = arguments[i];
        // The two options without a value are dealt with first, since everything after this block
        // takes the following word as its value.
        const bool flag = option == "--bypass" || option == "--threads";
        if (flag)
        {
            if (!renders)
            {
                error = option + " belongs to hosted render";
                return false;
            }
            (option == "--bypass" ? options.bypass : options.threads) = true;
            continue;
        }
        // Tested before the option's name is looked at: a last word "--block" gives "needs a
        // value", a last word "extra" gives "unexpected".
        if (i + 1 >= arguments.size())
        {
            error = option.compare(0, 2, "--") == 0 ? option + " needs a value" : "unexpected " + Quoted(option);
            return false;
        }
        // Steps onto the value; the loop's own ++i then moves on to the next option.
        const std::string& value = arguments[++i];
        long long number = 0;
        // An option given to the wrong command fails its condition here and falls through to the
        // last else, so "hosted list M --shell 5" reports that list does not take it.
        if (option == "--shell" && options.command != "list")
        {
            // The range is that of a signed 32-bit integer, so the cast below loses nothing;
            // negative ids are accepted.
            if (!ParseWholeNumber(value, -2147483647LL - 1, 2147483647LL, number))
            {
                error = "--shell takes a plug-in id, not " + Quoted(value);
                return false;
            }
            options.choice.shellId = static_cast<std::int32_t>(number);
        }
        else if (option == "--class" && options.command != "list")
            options.choice.classId = value;
        else if (option == "--set" && renders)
            options.settings.push_back(value);
        else if ((option == "--block" || option == "--max-block") && renders)
        {
            // The lower limit of 1 matters: Render sizes its buffers by the block and takes a read
            // of 0 frames for the end of the file.
            if (!ParseWholeNumber(value, 1, kMaxBlockSize, number))
            {
                error = option + " takes a whole number from 1 to " + std::to_string(kMaxBlockSize) + ", not " +
                        Quoted(value);
                return false;
            }
            (option == "--block" ? options.block : options.maxBlock) = static_cast<int>(number);
        }
        else if (option == "--midi" && renders)
            options.midiPath = value;
        else if (option == "--midi-out" && renders)
            options.midiOutPath = value;
        else if (option == "--snapshot" && options.command == "editor")
            options.snapshotPath = value;
        else
        {
            error = "hosted " + options.command + " does not take " + Quoted(option);
            return false;
        }
    }
    // Checked after the loop because the option may stand anywhere; RunEditor relies on the path
    // being there.
    if (options.command == "editor" && options.snapshotPath.empty())
    {
        error = "hosted editor needs --snapshot FILE.png";
        return false;
    }
    return true;
}

// Null with error set by the loader when the plug-in does not load. The caller owns the result.
// identity, when asked for, receives the loader's text about what it loaded, which RunParams
// prints as a line of its description.
std::unique_ptr<Audio::Plugin::IAudioPlugin> LoadPlugin(const COptions& options, std::string& error,
                                                        std::string* identity = nullptr)
{
    std::string loaded;
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin =
        LoadHostedPlugin(options.module, options.choice, loaded, error);
    if (identity != nullptr)
        *identity = loaded;
    return plugin;
}

// The hosted parameters' descriptions, as the host's parsing takes them.
class CParamInfos : public IConstParamInfos
{
public:
    explicit CParamInfos(const Audio::Plugin::IAudioProcessor::IParams& params) : m_params(params) {}
    int GetCount() const override { return m_params.GetCount(); }
    // Passes on the description alone, without the parameter's current value.
    const DataModel::Objects::IConstParamInfo& GetItem(int index) const override
    {
        return m_params.GetItem(index).GetInfo();
    }

private:
    // Borrowed, not copied: the processor that owns the parameters must outlive this object.
    const Audio::Plugin::IAudioProcessor::IParams& m_params;
};

// Joins the names with ", ", so inputs L and R give "L, R"; no inputs give an empty string.
std::string Names(const Containers::IVector<Audio::DSP::IInputInfo>& inputs)
{
    std::string names;
    for (int i = 0; i < inputs.GetCount(); ++i)
        names += (i > 0 ? ", " : "") + std::string(inputs.GetItem(i).GetName());
    return names;
}

// The same for outputs, whose vector has an element type of its own; the argument's type picks the
// overload.
std::string Names(const Containers::IVector<Audio::DSP::IOutputInfo>& outputs)
{
    std::string names;
    for (int i = 0; i < outputs.GetCount(); ++i)
        names += (i > 0 ? ", " : "") + std::string(outputs.GetItem(i).GetName());
    return names;
}

int RunList(const COptions& options, std::FILE* out, std::FILE* err)
{
    std::vector<CHostedPluginEntry> plugins;
    // The format is worked out only for the message: component first, then VST3, and anything else
    // is called VST. A module that opens but holds no plug-ins prints nothing and succeeds.
    if (!ListHostedPlugins(options.module, plugins))
        return Fail(err, "cannot open " + Quoted(options.module) + " as a " +
                             (IsAUModule(options.module)     ? "component"
                              : IsVST3Module(options.module) ? "VST3"
                                                             : "VST") +
                             " module");
    for (const CHostedPluginEntry& plugin : plugins)
        std::fprintf(out, "%s\t%s\n", plugin.id.c_str(), plugin.name.c_str());
    return kExitSuccess;
}

// Prints the freshly loaded plug-in as it stands: Init is not called here, so the latency, tail
// and values shown are those from before any sample rate is set.
int RunParams(const COptions& options, std::FILE* out, std::FILE* err)
{
    std::string error;
    std::string identity;
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin = LoadPlugin(options, error, &identity);
    if (!plugin)
        return Fail(err, error);
    const Audio::DSP::IConstFilterProductInfo& info = plugin->GetProductInfo();
    Audio::Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    const Audio::DSP::IProcessInfo& processInfo = processor.GetProcessInfo();
    std::fprintf(out, "name: %s\nvendor: %s\ndescription: %s\ncategory: %d\n%s\n", info.GetName(),
                 info.GetVendor(), info.GetComment(), info.GetCategory(), identity.c_str());
    std::fprintf(out, "inputs: %d (%s)\noutputs: %d (%s)\nlatency: %d\ntail: %d\neditor: %s\n",
                 processInfo.GetInputs().GetCount(), Names(processInfo.GetInputs()).c_str(),
                 processInfo.GetOutputs().GetCount(), Names(processInfo.GetOutputs()).c_str(), processor.GetLatency(),
                 processor.GetTailSize(), plugin->GetEditor() != nullptr ? "yes" : "no");
    const Audio::Plugin::IAudioProcessor::IParams& params = processor.GetParams();
    std::fprintf(out, "parameters: %d\n", params.GetCount());
    for (int i = 0; i < params.GetCount(); ++i)
    {
        const DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>& param = params.GetItem(i);
        const double value = param.GetValue();
        // The value appears twice: as a plain number, and as the display text formatted with the
        // parameter's own description.
        std::fprintf(out, "%d\t%s\t%s\t%s\t%s\n", i, param.GetInfo().GetName(), param.GetInfo().GetUnit(),
                     FormatNumber(value).c_str(), FormatParameterValue(param.GetInfo(), value).c_str());
    }
    // Null for a plug-in without programs, which is then printed as a count of 0.
    Containers::IVector<Audio::Plugin::IPreset>* programs = plugin->GetPrograms();
    const int count = programs != nullptr ? programs->GetCount() : 0;
    std::fprintf(out, "programs: %d\n", count);
    for (int i = 0; i < count; ++i)
        std::fprintf(out, "program %d\t%s\n", i, programs->GetItem(i).GetName());
    return kExitSuccess;
}

// "NAME=VALUE" or "INDEX=VALUE", the value normalised.
bool ApplySetting(Audio::Plugin::IAudioProcessor& processor, const std::string& assignment, std::string& error)
{
    const Audio::Plugin::IAudioProcessor::IParams& params = processor.GetParams();
    const CParamInfos infos(params);
    CParameterSetting setting;
    const std::size_t equals = assignment.find('=');
    // An index is tried before a name: "3=0.5" sets parameter 3 when there are at least four.
    // "Gain=0.5", a number out of range and a text without "=" go to ParseAssignment whole.
    long long index = -1;
    // The count test keeps an empty list from asking for a number between 0 and -1.
    if (equals != std::string::npos && params.GetCount() > 0 &&
        ParseWholeNumber(assignment.substr(0, equals), 0, params.GetCount() - 1, index))
    {
        double value = 0.0;
        // A bad value after a good index ends here with its own message; it is not tried again as
        // a name.
        if (!ParseParameterValue(params.GetItem(static_cast<int>(index)).GetInfo(), assignment.substr(equals + 1),
                                 value, error))
            return false;
        setting.index = static_cast<int>(index);
        setting.value = value;
    }
    else if (!ParseAssignment(infos, assignment, setting, error))
        return false;
    processor.GetParams().GetItem(setting.index).SetValue(setting.value);
    return true;
}

// What Render hands back. It is filled through a reference because Render may run on another
// thread, where a return value would be lost.
struct CRenderResult
{
    // Starts true and is only ever cleared, together with a message in error.
    bool ok = true;
    std::string error;
    std::vector<CHostedMIDIEvent> sent;
    // Set when the whole input has been processed; stays 0 after a failure.
    std::int64_t frames = 0;
};

// Reads, processes and writes the whole file.
void Render(Audio::Plugin::IAudioProcessor& processor, CAudioFileReader& reader, CAudioFileWriter& writer,
            int outputs, int block, const std::vector<CHostedMIDIEvent>& midi, CRenderResult& result)
{
    // The plug-in is given as many input channels as the file has.
    const int inputs = reader.GetFormat().channels;
    // Allocated once for the largest block. The vectors are not resized later, so the pointers
    // collected below stay valid for the whole render.
    std::vector<std::vector<float>> inputData(inputs, std::vector<float>(block, 0.0f));
    std::vector<std::vector<float>> outputData(outputs, std::vector<float>(block, 0.0f));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (std::vector<float>& channel : inputData)
        inputPointers.push_back(channel.data());
    for (std::vector<float>& channel : outputData)
        outputPointers.push_back(channel.data());
    Audio::DSP::CAudioStreams inputStreams(inputPointers.data(), inputs);
    Audio::DSP::CAudioStreams outputStreams(outputPointers.data(), outputs);
    // Shared by all blocks and emptied after each one; see the Clear below.
    Audio::MIDI::CBufferMIDITarget sent(2048);

    // Presents the events of one block as the list interface the processor reads. The vector keeps
    // its capacity between blocks, so clearing it does not free the memory.
    class CBlockEvents : public Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>
    {
    public:
        int GetCount() const override { return static_cast<int>(events.size()); }
        const Audio::MIDI::IConstMIDIEvent& GetItem(int index) const override { return events[index]; }
        std::vector<Audio::MIDI::CMIDIEvent> events;
    } blockEvents;

    // Advances through midi once and does not go back, which is why the events must come sorted by
    // frame.
    std::size_t nextEvent = 0;
    std::int64_t position = 0;
    for (;;)
    {
        // Negative is a read failure with its message in result.error, 0 the end of the file. The
        // last block is usually shorter than the others.
        const int frames = reader.Read(inputPointers.data(), block, result.error);
        if (frames < 0)
        {
            result.ok = false;
            return;
        }
        if (frames == 0)
            break;
        // Set anew for each block, so that the plug-in sees the frames really read and no stale
        // samples behind a short last block.
        inputStreams.SetBuffers(inputPointers.data(), frames);
        outputStreams.SetBuffers(outputPointers.data(), frames);
        blockEvents.events.clear();
        // Takes the events before the end of this block. With blocks of 512, an event at frame 600
        // is left over by the first block (600 is not below 512) and taken by the second (600 <
        // 1024). Events at or beyond the end of the input are not sent.
        for (; nextEvent < midi.size() && midi[nextEvent].frame < position + frames; ++nextEvent)
        {
            Audio::MIDI::CMIDIEvent event;
            std::copy(midi[nextEvent].bytes, midi[nextEvent].bytes + 3, event.GetData());
            event.SetLength(midi[nextEvent].length);
            // Times count from the start of the block: frame 600 in the block that begins at 512
            // is sent at 88.
            event.SetTime(static_cast<double>(midi[nextEvent].frame - position));
            blockEvents.events.push_back(event);
        }
        Audio::DSP::CProcessingBlock processing;
        processing.inputs = &inputStreams;
        processing.outputs = &outputStreams;
        processing.samplesCount = frames;
        // A block without events passes null, not an empty list.
        processing.midiInput = blockEvents.events.empty() ? nullptr : &blockEvents;
        processing.midiOutput = &sent;
        processor.Process(processing);
        const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>& events = sent.GetEvents();
        for (int e = 0; e < events.GetCount(); ++e)
        {
            CHostedMIDIEvent event;
            // Turns the block's time back into a frame of the whole render: 88 in the block at 512
            // gives 600. The cast drops any fraction.
            event.frame = position + static_cast<std::int64_t>(events.GetItem(e).GetTime());
            std::copy(events.GetItem(e).GetData(), events.GetItem(e).GetData() + 3, event.bytes);
            event.length = events.GetItem(e).GetLength();
            result.sent.push_back(event);
        }
        // Without this the events of one block would be collected again, at later frames, after
        // the next one.
        sent.Clear();
        if (!writer.Write(outputPointers.data(), frames, result.error))
        {
            result.ok = false;
            return;
        }
        // Moved on only after the incoming and outgoing events have used the block's starting
        // frame.
        position += frames;
    }
    result.frames = position;
}

// Prepares the files and the plug-in, renders, then puts the outputs in place. The MIDI file and
// the input are opened before the plug-in is loaded, so a wrong path is reported without running
// any plug-in code.
int RunRender(const COptions& options, std::FILE* out, std::FILE* err)
{
    std::string error;
    std::vector<CHostedMIDIEvent> midi;
    if (!options.midiPath.empty() && !ReadHostedMIDIFile(options.midiPath, midi, error))
        return Fail(err, error);
    CAudioFileReader reader;
    if (!reader.Open(options.files[0], error))
        return Fail(err, error);
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin = LoadPlugin(options, error);
    if (!plugin)
        return Fail(err, error);
    Audio::Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    const int pluginOutputs = processor.GetProcessInfo().GetOutputs().GetCount();
    // Ruled out here, so that the output file below has at least one channel.
    if (pluginOutputs <= 0)
        return Fail(err, "the plug-in has no outputs to render");
    // Settings are applied before Init, and the first one that fails ends the command before an
    // output is created.
    for (const std::string& setting : options.settings)
        if (!ApplySetting(processor, setting, error))
            return Fail(err, error);

    Audio::DSP::CAudioInitSettings settings;
    // Announces --max-block and not --block; the two are independent, and blocks of options.block
    // frames are passed whatever is announced.
    settings.maxBlockSize = options.maxBlock;
    processor.Init(reader.GetFormat().sampleRate, settings);
    processor.SetBypass(options.bypass);

    // A plug-in with six outputs is given two channels, one with a single output gets a mono file.
    const int outputs = std::min(pluginOutputs, 2);
    CAudioFileWriter writer;
    // Created only once the plug-in is loaded and set up, so the failures above leave no output
    // behind.
    if (!writer.Create(options.files[1], reader.GetFormat().sampleRate, outputs, error))
        return Fail(err, error);
    CRenderResult result;
    if (options.threads)
    {
        // Everything is captured by reference, which works because join() waits before any of it
        // is read or goes out of scope; result therefore needs no lock.
        std::thread audio([&] { Render(processor, reader, writer, outputs, options.block, midi, result); });
        audio.join();
    }
    else
        Render(processor, reader, writer, outputs, options.block, midi, result);
    // Runs after a failed render too, before the result is looked at.
    processor.Deactivate();
    if (!result.ok)
    {
        writer.Discard();
        return Fail(err, result.error);
    }
    // Written before the audio is committed, so that a MIDI file that cannot be written also drops
    // the WAV. A plug-in that sent nothing gives an empty file.
    if (!options.midiOutPath.empty())
    {
        const std::string text = FormatHostedMIDI(result.sent);
        if (!System::WriteFileAtomically(options.midiOutPath.c_str(), text.data(), text.size()))
        {
            writer.Discard();
            return Fail(err, "cannot write the MIDI file " + Quoted(options.midiOutPath));
        }
    }
    // The last step that can fail; success is reported only after it.
    if (!writer.Commit(error))
        return Fail(err, error);
    std::fprintf(out, "Rendered %lld frames through %s into %s\n", static_cast<long long>(result.frames),
                 plugin->GetProductInfo().GetName(), options.files[1].c_str());
    return kExitSuccess;
}

// Opens the editor in a window, lets it draw, and saves the window's surface as a PNG. The plug-in
// is declared outside the inner block, so the window is destroyed before the plug-in whose editor
// it showed.
int RunEditor(const COptions& options, std::FILE* out, std::FILE* err)
{
    std::string error;
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin = LoadPlugin(options, error);
    if (!plugin)
        return Fail(err, error);
    Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
    if (editor == nullptr)
        return Fail(err, "the plug-in has no editor");
    // Failures after the editor is attached set this instead of returning, so that the detaching
    // at the end of the block still runs.
    int code = kExitSuccess;
    {
        // Declared before the window and so destroyed after it: objects autoreleased while the
        // window closes still land in this pool.
        CAutoreleasePoolScope pool;
        Audio::PluginHost::CPluginEditorWindow window;
        window.SetVisible(true);
        if (!window.SetEditor(editor, &plugin->GetProductInfo(), nullptr))
            return Fail(err, "the plug-in's editor did not open");
        // The editor's first display pass, and whatever else it queued.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        NSWindow* native = static_cast<NSWindow*>(window.GetNativeHandle());
        const Core::C2DSize size = editor->GetSize();
        // Checked after the run loop pass, since an editor may settle its size while that runs.
        if (native == nullptr || size.width <= 0 || size.height <= 0)
            code = Fail(err, "the plug-in's editor has no size");
        else
        {
            // Draws the window at once, so that the surface read next holds current content.
            Platform::Send<void>(native, "display");
            if (!Graphics::WriteSurfaceAsPNG(native->GetBackingSurface(), options.snapshotPath, error))
                code = Fail(err, error);
            else
                std::fprintf(out, "Wrote the editor of %s (%d x %d) to %s\n", plugin->GetProductInfo().GetName(),
                             size.width, size.height, options.snapshotPath.c_str());
        }
        // Detaches the editor while both the window and the plug-in still exist.
        window.SetEditor(nullptr, nullptr, nullptr);
    }
    return code;
}

// Takes one or two hexadecimal digits in either case, without a prefix, and checks the result
// against low and high, both included. "3C" gives 3 * 16 + 12 = 60; "" and "03C" are refused.
// value is left alone on failure.
bool ParseHexByte(const std::string& text, int low, int high, std::uint8_t& value)
{
    if (text.empty() || text.size() > 2)
        return false;
    int parsed = 0;
    for (char c : text)
    {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // With at most two digits the result cannot exceed 255, so it fits the byte it is cast to.
        parsed = parsed * 16 + digit;
    }
    if (parsed < low || parsed > high)
        return false;
    value = static_cast<std::uint8_t>(parsed);
    return true;
}

} // namespace

// A bare "hosted" is accepted here as well; ParseOptions then reports the missing command.
bool IsHostedCommand(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && arguments[0] == "hosted";
}

std::string GetHostedCommandsUsage()
{
    // Ends in a newline, so UsageError adds none. The block limits are literal text: a change to
    // kMaxBlockSize or kDefaultBlockSize has to be repeated here.
    return "Hosted plug-ins (VST, VST3 and Audio Unit modules: a .vst, .vst3 or .component bundle, or a VST\n"
           "module's shared object):\n"
           "  tavrel-host hosted list MODULE\n"
           "  tavrel-host hosted params MODULE [--shell ID | --class ID]\n"
           "  tavrel-host hosted render MODULE INPUT.wav OUTPUT.wav [--shell ID | --class ID] [--set PARAM=VALUE ...]\n"
           "                     [--block N] [--max-block N] [--midi FILE] [--midi-out FILE] [--bypass]\n"
           "                     [--threads]\n"
           "  tavrel-host hosted editor MODULE --snapshot FILE.png [--shell ID | --class ID]\n"
           "  tavrel-host hosted state save|load MODULE FILE [--shell ID | --class ID]\n"
           "list      the module's plug-ins: id (a VST module that is no shell: 0; a VST3 class: 32 hexadecimal\n"
           "          digits) and name\n"
           "params    the plug-in's description, channels, latency, tail, parameters (index, name, unit,\n"
           "          normalised value, display text) and programs\n"
           "render    INPUT through the plug-in into OUTPUT (its outputs, up to two channels)\n"
           "  --shell ID        the plug-in of a VST shell module\n"
           "  --class ID        the audio class of a VST3 module, or the unit of a component bundle as\n"
           "                    TYPE:SUBT:MANU (default: its first)\n"
           "  --set PARAM=VALUE a parameter (index or name) takes a value first: normalised for VST,\n"
           "                    in the plug-in's own units for VST3\n"
           "  --block N         block size, 1 to 65536 (default 512)\n"
           "  --max-block N     the largest block announced (default none: longer blocks go in slices)\n"
           "  --midi FILE       MIDI input: lines \"FRAME STATUS DATA1 [DATA2]\", bytes in hexadecimal\n"
           "  --midi-out FILE   writes the MIDI the plug-in sent, in the same form\n"
           "  --bypass          bypasses the plug-in\n"
           "  --threads         processes on a thread of its own\n"
           "editor    opens the plug-in's editor in its window and writes the window's content to a PNG\n"
           "state     save: the plug-in's saved form, as the plug-in state keeps it, into FILE; load: reads\n"
           "          FILE into a new value of the module's format and prints its name, its state (loaded,\n"
           "          missing, empty) and the form it saves\n";
}

// Expects "hosted" still in arguments[0], as ParseOptions starts at index 1. Command-line mistakes
// return kExitUsage; failures while running a command return kExitFailure.
int RunHostedCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    // Has to come before ParseOptions, which would reject "state" as an unknown command.
    if (IsHostedStateCommand(arguments))
        return RunHostedStateCommand(arguments, out, err);
    COptions options;
    std::string error;
    if (!ParseOptions(arguments, options, error))
        return UsageError(err, error);
    if (options.command == "list")
        return RunList(options, out, err);
    if (options.command == "params")
        return RunParams(options, out, err);
    if (options.command == "render")
        return RunRender(options, out, err);
    // ParseOptions lets four commands through and three are handled above, so this one is editor.
    return RunEditor(options, out, err);
}

// Reads one event per line and returns them sorted by frame. Empty lines and lines whose first
// word begins with "#" are skipped but still counted, so messages give the line number an editor
// shows. The first bad line ends the reading; events then holds those read before it.
bool ReadHostedMIDIFile(const std::string& path, std::vector<CHostedMIDIEvent>& events, std::string& error)
{
    events.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read the MIDI file " + Quoted(path);
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line))
    {
        ++number;
        std::istringstream fields(line);
        std::vector<std::string> words;
        // Splitting at white space also drops a carriage return, so files with Windows line ends
        // read the same.
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (words.size() < 3 || words.size() > 4)
        {
            error = where + "a line is \"FRAME STATUS DATA1 [DATA2]\"";
            return false;
        }
        long long frame = 0;
        if (!ParseWholeNumber(words[0], 0, 1LL << 40, frame))
        {
            error = where + "the frame must be a whole number from 0, not " + Quoted(words[0]);
            return false;
        }
        CHostedMIDIEvent event;
        event.frame = frame;
        // The words without the frame: "480 C0 05" has three words and gives a length of 2.
        event.length = static_cast<int>(words.size()) - 1;
        // A status byte has its top bit set, hence the lower limit of 80; a line that starts with
        // a data byte is refused.
        if (!ParseHexByte(words[1], 0x80, 0xFF, event.bytes[0]))
        {
            error = where + "the status must be a byte from 80 to FF, not " + Quoted(words[1]);
            return false;
        }
        // Word b goes to byte b - 1, because word 0 is the frame: words[2] fills bytes[1]. At most
        // four words were let through, so bytes[2] is the last one written.
        for (std::size_t b = 2; b < words.size(); ++b)
        {
            if (!ParseHexByte(words[b], 0, 0x7F, event.bytes[b - 1]))
            {
                error = where + "MIDI data must be bytes from 00 to 7F, not " + Quoted(words[b]);
                return false;
            }
        }
        events.push_back(event);
    }
    // Lines may come in any order, but Render needs them by frame. The stable sort keeps events of
    // the same frame in file order, so a controller change written before a note still precedes
    // it.
    std::stable_sort(events.begin(), events.end(),
                     [](const CHostedMIDIEvent& a, const CHostedMIDIEvent& b) { return a.frame < b.frame; });
    return true;
}

// The counterpart of ReadHostedMIDIFile: the frame in decimal, then the event's bytes in
// hexadecimal. A note-on at frame 600 with key 60 and velocity 100 on the first channel becomes
// "600 90 3C 64".
std::string FormatHostedMIDI(const std::vector<CHostedMIDIEvent>& events)
{
    std::string text;
    for (const CHostedMIDIEvent& event : events)
    {
        char line[64];
        // The length of an event sent by a plug-in is taken over unchecked in Render; it is
        // brought into 1 to 3 here, before it indexes the bytes.
        const int length = std::min(std::max(event.length, 1), 3);
        int written = std::snprintf(line, sizeof(line), "%lld %02X", static_cast<long long>(event.frame),
                                    static_cast<unsigned>(event.bytes[0]));
        for (int b = 1; b < length; ++b)
            written += std::snprintf(line + written, sizeof(line) - static_cast<std::size_t>(written), " %02X",
                                     static_cast<unsigned>(event.bytes[b]));
        text += line;
        text += "\n";
    }
    return text;
}

} // namespace Tools
} // namespace Tavrel
