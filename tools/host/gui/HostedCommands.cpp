/*
 * Runs the hosted commands on a plug-in module: it lists the module's plug-ins, prints one
 * plug-in's parameters, renders a sound file through it, or shows or snapshots its editor. The
 * entry point at the end passes state and scan commands on, has the remaining arguments parsed
 * into one options struct, and hands that to the function of the chosen command. Except for the
 * listing, each of these loads the plug-in first and keeps it in a local owner, so the processor,
 * editor and parameters taken from it are valid only until that function returns. Failures are
 * reported where they occur and become the exit code.
 */
#include "tools/host/HostedCommandLine.h"
#include "tools/host/GUIModule.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "gui/hosting/PluginEditorWindow.h"
#include "gui/hosting/vst/VSTEditorAdapter.h"
#include "gui/hosting/vst3/VST3EditorAdapter.h"
#include "foundation/system/AtomicFile.h"
#include "graphics/CairoBridge.h"
#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/appkit/EmbeddedXWindows.h"
#include "platform/appkit/ScreenPresenter.h"
#include "platform/corefoundation/RunLoop.h"

#include <cairo.h>
#include "tools/host/AudioFiles.h"
#include "tools/host/CommandLine.h"
#include "tools/host/EffectHost.h"
#include "tools/host/gui/HostedPlugins.h"
#include "tools/host/gui/HostedAUPlugins.h"
#include "tools/host/gui/HostedScan.h"
#include "tools/host/gui/HostedStateCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace Tavrel {
namespace Tools {

namespace {

int Fail(std::FILE* err, const std::string& message) { return ReportCommandError(err, message, kExitFailure); }

int UsageError(std::FILE* err, const std::string& message)
{
    return ReportUsageError(err, message, "hosted");
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// How long a snapshot waits, at most, for a plug-in to draw into its X
// window.
constexpr int kEditorDrawingSeconds = 10;

// The parsed command line, with defaults for what was not given. An empty path means the option is
// absent, and maxBlock stays -1 without --max-block; RunRender passes that value on as it is.
struct COptions
{
    std::string command;
    std::string module;
    std::vector<std::string> files;
    CHostedPluginChoice choice;
    std::vector<std::string> settings;
    int block = kDefaultBlockSize;
    int maxBlock = -1;
    std::string midiPath;
    std::string midiOutPath;
    std::string snapshotPath;
    bool bypass = false;
    bool threads = false;
};

// The files each command takes after the module.
std::size_t FilesOf(const std::string& command) { return command == "render" ? 2 : 0; }

// Takes the arguments by position first (command, module, files) and then as options in any order.
// arguments[0] is not looked at. On false, error holds the message and options may be partly
// filled. A repeated option overwrites the earlier value, except --set, which collects.
bool ParseOptions(const std::vector<std::string>& arguments, COptions& options, std::string& error)
{
    if (arguments.size() < 2)
    {
        error = "hosted needs a command: list, params, render, editor, state or scan";
        return false;
    }
    options.command = arguments[1];
    if (options.command != "list" && options.command != "params" && options.command != "render" &&
        options.command != "editor")
    {
        error = "unknown hosted command " + Quoted(options.command);
        return false;
    }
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
        // An option in the place of a file means that a file was left out; without this test
        // "--block" could become the name of the output.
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
        // The two flags stand alone, so they are handled before the code below takes the next
        // argument as a value.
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
        // A last argument has no value after it: "--set" is then told that it needs one, while a
        // stray word such as "extra" is called unexpected.
        if (i + 1 >= arguments.size())
        {
            error = option.compare(0, 2, "--") == 0 ? option + " needs a value" : "unexpected " + Quoted(option);
            return false;
        }
        // The value is consumed before the option is recognised, so it may itself begin with "--",
        // and for an unknown pair the message names the option rather than the value.
        const std::string& value = arguments[++i];
        long long number = 0;
        if (option == "--shell" && options.command != "list")
        {
            // The limits are those of a signed 32-bit integer, so the cast below loses nothing.
            // The lowest one is written as a subtraction because the literal 2147483648 does not
            // fit 32 bits.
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
    return true;
}

// Loads the chosen plug-in and returns its owner, or null with error set by the loader. When asked
// for, identity receives whatever the loader reported, whether or not the load succeeded.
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
    // Keeps a reference and copies nothing, so the parameter list must outlive this object.
    // ApplySetting meets that by building it on the stack for a single assignment.
    explicit CParamInfos(const Audio::Plugin::IAudioProcessor::IParams& params) : m_params(params) {}
    int GetCount() const override { return m_params.GetCount(); }
    const DataModel::Objects::IConstParamInfo& GetItem(int index) const override
    {
        return m_params.GetItem(index).GetInfo();
    }

private:
    const Audio::Plugin::IAudioProcessor::IParams& m_params;
};

std::string Names(const Containers::IVector<Audio::DSP::IInputInfo>& inputs)
{
    std::string names;
    for (int i = 0; i < inputs.GetCount(); ++i)
        names += (i > 0 ? ", " : "") + std::string(inputs.GetItem(i).GetName());
    return names;
}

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
    std::string reason;
    // The reason is optional: the message ends after the module kind when the loader gives none.
    // The kind is judged from the path, component before VST3, and whatever is neither counts as
    // VST.
    if (!ListHostedPlugins(options.module, plugins, &reason))
        return Fail(err, "cannot open " + Quoted(options.module) + " as a " +
                             (IsAUModule(options.module)     ? "component"
                              : IsVST3Module(options.module) ? "VST3"
                                                             : "VST") +
                             " module" + (reason.empty() ? std::string() : ": " + reason));
    for (const CHostedPluginEntry& plugin : plugins)
        std::fprintf(out, "%s\t%s\n", plugin.id.c_str(), plugin.name.c_str());
    return kExitSuccess;
}

int RunParams(const COptions& options, std::FILE* out, std::FILE* err)
{
    std::string error;
    std::string identity;
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin = LoadPlugin(options, error, &identity);
    if (!plugin)
        return Fail(err, error);
    const Audio::DSP::IConstFilterProductInfo& info = plugin->GetProductInfo();
    // The processor is queried without Init, so the latency and tail printed here are those the
    // plug-in reports before it knows a sample rate or block size.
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
        // Tab-separated columns: index, name, unit, the value as a plain number, and the same
        // value as the parameter's own text. The index can be used on the left of a --set
        // assignment.
        std::fprintf(out, "%d\t%s\t%s\t%s\t%s\n", i, param.GetInfo().GetName(), param.GetInfo().GetUnit(),
                     FormatNumber(value).c_str(), FormatParameterValue(param.GetInfo(), value).c_str());
    }
    // A plug-in may have no program list at all; null counts as zero programs, which also keeps
    // the loop below from touching the pointer.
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
    long long index = -1;
    // A whole number within the parameter range is taken as an index, ahead of any parameter that
    // has this number as its name. With 8 parameters "3=0.5" sets parameter 3, while "12=0.5" goes
    // to ParseAssignment as a name. The count test keeps an empty list from giving the range 0 to
    // -1.
    if (equals != std::string::npos && params.GetCount() > 0 &&
        ParseWholeNumber(assignment.substr(0, equals), 0, params.GetCount() - 1, index))
    {
        double value = 0.0;
        // Only the first '=' separates, so the value text may contain more of them. A value that
        // cannot be parsed ends the attempt; the number is not tried again as a name.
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

// What Render leaves for RunRender. It may be filled on another thread, so it is read only after
// the join. ok starts true and is cleared by a failed read or write; frames is set only when the
// end of the input was reached.
struct CRenderResult
{
    bool ok = true;
    std::string error;
    std::vector<CHostedMIDIEvent> sent;
    std::int64_t frames = 0;
};

// Reads, processes and writes the whole file.
void Render(Audio::Plugin::IAudioProcessor& processor, CAudioFileReader& reader, CAudioFileWriter& writer,
            int outputs, int block, const std::vector<CHostedMIDIEvent>& midi, CRenderResult& result)
{
    // The input side has as many channels as the file, whatever number the plug-in declares; the
    // output side has the number the caller chose.
    const int inputs = reader.GetFormat().channels;
    std::vector<std::vector<float>> inputData(inputs, std::vector<float>(block, 0.0f));
    std::vector<std::vector<float>> outputData(outputs, std::vector<float>(block, 0.0f));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    // The pointers refer into the channel vectors, which therefore must not be resized while the
    // streams are in use.
    for (std::vector<float>& channel : inputData)
        inputPointers.push_back(channel.data());
    for (std::vector<float>& channel : outputData)
        outputPointers.push_back(channel.data());
    Audio::DSP::CAudioStreams inputStreams(inputPointers.data(), inputs);
    Audio::DSP::CAudioStreams outputStreams(outputPointers.data(), outputs);
    Audio::MIDI::CBufferMIDITarget sent(2048);

    // Presents one block's events to the plug-in. GetItem returns references into the vector, so
    // the vector is changed only between calls of Process.
    class CBlockEvents : public Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>
    {
    public:
        int GetCount() const override { return static_cast<int>(events.size()); }
        const Audio::MIDI::IConstMIDIEvent& GetItem(int index) const override { return events[index]; }
        std::vector<Audio::MIDI::CMIDIEvent> events;
    } blockEvents;

    // Both run through the whole file and never go back. The event cursor stops at the first event
    // beyond the block, which relies on midi being sorted by frame.
    std::size_t nextEvent = 0;
    std::int64_t position = 0;
    for (;;)
    {
        // A negative count is an error, zero the end of the file. The count can be smaller than
        // the block: 1000 frames in blocks of 512 may come as 512 and then 488. The output gets
        // exactly as many frames as were read; nothing is added for latency or tail.
        const int frames = reader.Read(inputPointers.data(), block, result.error);
        if (frames < 0)
        {
            result.ok = false;
            return;
        }
        if (frames == 0)
            break;
        inputStreams.SetBuffers(inputPointers.data(), frames);
        outputStreams.SetBuffers(outputPointers.data(), frames);
        blockEvents.events.clear();
        // Takes the events that fall before the end of this block and makes their times relative
        // to its start: with position 512 and 512 frames, an event at frame 700 is sent now with
        // time 188. Events at or after the end of the audio are not sent.
        for (; nextEvent < midi.size() && midi[nextEvent].frame < position + frames; ++nextEvent)
        {
            Audio::MIDI::CMIDIEvent event;
            std::copy(midi[nextEvent].bytes, midi[nextEvent].bytes + 3, event.GetData());
            event.SetLength(midi[nextEvent].length);
            event.SetTime(static_cast<double>(midi[nextEvent].frame - position));
            blockEvents.events.push_back(event);
        }
        Audio::DSP::CProcessingBlock processing;
        processing.inputs = &inputStreams;
        processing.outputs = &outputStreams;
        processing.samplesCount = frames;
        // A block without events passes null instead of an empty list.
        processing.midiInput = blockEvents.events.empty() ? nullptr : &blockEvents;
        processing.midiOutput = &sent;
        processor.Process(processing);
        const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>& events = sent.GetEvents();
        for (int e = 0; e < events.GetCount(); ++e)
        {
            CHostedMIDIEvent event;
            // The plug-in's times count from the block's start, so the position turns them into
            // frames of the file; a fraction of a frame is cut off.
            event.frame = position + static_cast<std::int64_t>(events.GetItem(e).GetTime());
            std::copy(events.GetItem(e).GetData(), events.GetItem(e).GetData() + 3, event.bytes);
            event.length = events.GetItem(e).GetLength();
            result.sent.push_back(event);
        }
        // Without this, events of this block would be collected again in the next one, with a
        // later position.
        sent.Clear();
        if (!writer.Write(outputPointers.data(), frames, result.error))
        {
            result.ok = false;
            return;
        }
        // Advances only now, because the times of both incoming and outgoing events above need the
        // block's start.
        position += frames;
    }
    result.frames = position;
}

int RunRender(const COptions& options, std::FILE* out, std::FILE* err)
{
    std::string error;
    CAudioFileReader reader;
    // The input is opened first because its sample rate is needed to place the MIDI events, to
    // initialise the processor and to create the output. A bad input or MIDI file also ends the
    // command before the plug-in is loaded.
    if (!reader.Open(options.files[0], error))
        return Fail(err, error);
    std::vector<CHostedMIDIEvent> midi;
    if (!options.midiPath.empty() && !ReadMIDIFile(options.midiPath, reader.GetFormat().sampleRate, midi, error))
        return Fail(err, error);
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin = LoadPlugin(options, error);
    if (!plugin)
        return Fail(err, error);
    Audio::Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    const int pluginOutputs = processor.GetProcessInfo().GetOutputs().GetCount();
    if (pluginOutputs <= 0)
        return Fail(err, "the plug-in has no outputs to render");
    // Settings are applied in the order given and before Init, so a later one for the same
    // parameter wins and the plug-in starts with the final values.
    for (const std::string& setting : options.settings)
        if (!ApplySetting(processor, setting, error))
            return Fail(err, error);

    Audio::DSP::CAudioInitSettings settings;
    settings.maxBlockSize = options.maxBlock;
    processor.Init(reader.GetFormat().sampleRate, settings);
    processor.SetBypass(options.bypass);

    // At most two channels are written: a plug-in with 16 outputs gives a stereo file, one with a
    // single output a mono file.
    const int outputs = std::min(pluginOutputs, 2);
    CAudioFileWriter writer;
    if (!writer.Create(options.files[1], reader.GetFormat().sampleRate, outputs, error))
        return Fail(err, error);
    CRenderResult result;
    if (options.threads)
    {
        // With --threads the processing leaves the thread that loads, initialises and deactivates
        // the plug-in. The immediate join means that the two never overlap, and that the captured
        // locals outlive the thread.
        std::thread audio([&] { Render(processor, reader, writer, outputs, options.block, midi, result); });
        audio.join();
    }
    else
        Render(processor, reader, writer, outputs, options.block, midi, result);
    // Comes before the result is looked at, so a failed render deactivates the processor too.
    processor.Deactivate();
    if (!result.ok)
    {
        writer.Discard();
        return Fail(err, result.error);
    }
    if (!options.midiOutPath.empty())
    {
        const std::string text = FormatHostedMIDI(result.sent);
        // The MIDI file is written while the audio can still be discarded; if it fails, no
        // finished audio is left behind.
        if (!System::WriteFileAtomically(options.midiOutPath.c_str(), text.data(), text.size()))
        {
            writer.Discard();
            return Fail(err, "cannot write the MIDI file " + Quoted(options.midiOutPath));
        }
    }
    if (!writer.Commit(error))
        return Fail(err, error);
    // The audio may be what the standard output carries.
    std::fprintf(IsStandardOutput(options.files[1]) ? err : out, "Rendered %lld frames through %s into %s\n",
                 static_cast<long long>(result.frames),
                 plugin->GetProductInfo().GetName(), options.files[1].c_str());
    return kExitSuccess;
}

// Whether the image holds more than one colour: the plug-in drew.
bool HasSeveralColours(cairo_surface_t* image)
{
    // The loop below compares 32-bit pixels, so other formats are turned down. Null is accepted as
    // input and counts as not drawn.
    if (image == nullptr || cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
        return false;
    // Cairo requires a flush before the pixels of a surface are read directly, so that pending
    // drawing has reached them.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    if (data == nullptr || width <= 0 || height <= 0)
        return false;
    const std::uint32_t first = reinterpret_cast<const std::uint32_t*>(data)[0];
    for (int y = 0; y < height; ++y)
    {
        // The stride is in bytes and may exceed width * 4, so each row is found from the byte
        // pointer.
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            if (row[x] != first)
                return true;
    }
    return false;
}

// What the plug-in drew into its X window, read back from the server once
// it shows more than one colour (or the wait ends; the editor's idle calls
// run meanwhile).
cairo_surface_t* WaitForXDrawing(NSWindow* native)
{
    // The caller owns the returned surface and must destroy it. After the wait has run out the
    // result can still be null or a single colour. The steady clock keeps changes of the system
    // time from altering the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kEditorDrawingSeconds);
    cairo_surface_t* image = nullptr;
    for (;;)
    {
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
        Platform::PumpScreenPresenterEvents();
        // Each pass replaces the image of the one before, which has to be released first. The X
        // window is looked up anew as well, since it may appear only during the wait.
        if (image != nullptr)
            cairo_surface_destroy(image);
        image = Platform::CopyEmbeddedXWindowImage(Platform::FindEmbeddedXWindow(native));
        if (HasSeveralColours(image) || std::chrono::steady_clock::now() >= end)
            return image;
    }
}

int RunEditor(const COptions& options, std::FILE* out, std::FILE* err)
{
    std::string error;
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin = LoadPlugin(options, error);
    if (!plugin)
        return Fail(err, error);
    Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
    if (editor == nullptr)
        return Fail(err, "the plug-in has no editor");
    const bool snapshot = !options.snapshotPath.empty();
    // Editors that draw into X windows need the display; a snapshot of one
    // that draws into its view does not.
    const bool started = !Platform::IsScreenPresenterRunning() && Platform::StartScreenPresenter(nullptr);
    // A presenter that was already running counts as presenting but not as started; the difference
    // decides whether it is stopped at the end.
    const bool presenting = started || Platform::IsScreenPresenterRunning();
    if (!snapshot && !presenting)
        return Fail(err, "hosted editor shows the editor on an X display, and none opens (DISPLAY)");
    // A display opened here closes again once the window went.
    struct CStopPresenter
    {
        bool started;
        // The object is declared before the block with the pool and the window, so on every
        // return, early ones included, it is destroyed after them.
        ~CStopPresenter()
        {
            if (started)
                Platform::StopScreenPresenter();
        }
    } stopPresenter{started};
    int code = kExitSuccess;
    {
        // Declared before the window and therefore destroyed after it, so objects autoreleased
        // while the window is torn down still have a pool.
        CAutoreleasePoolScope pool;
        Audio::PluginHost::CPluginEditorWindow window;
        window.SetVisible(true);
        if (!window.SetEditor(editor, &plugin->GetProductInfo(), nullptr))
            return Fail(err, "the plug-in's editor did not open");
        // The editor's first display pass, and whatever else it queued; an
        // editor on the display may tell its size only once it runs.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kEditorDrawingSeconds);
        // Without a display this wait is skipped, and the size is judged as it stands after the
        // single pass above.
        while (presenting && (editor->GetSize().width <= 0 || editor->GetSize().height <= 0) &&
               std::chrono::steady_clock::now() < end)
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
        NSWindow* native = static_cast<NSWindow*>(window.GetNativeHandle());
        const Core::C2DSize size = editor->GetSize();
        if (native == nullptr || size.width <= 0 || size.height <= 0)
            code = Fail(err, "the plug-in's editor has no size");
        else if (!snapshot)
        {
            std::fprintf(out, "Showing the editor of %s (%d x %d) until its window is closed\n",
                         plugin->GetProductInfo().GetName(), size.width, size.height);
            // The loop below can last as long as the user likes; buffered output would not show
            // the message until it ended.
            std::fflush(out);
            // The window's handle becoming null is the sign that it was closed; each pass lets the
            // editor run for up to 0.05 seconds.
            while (window.GetNativeHandle() != nullptr)
                CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
        }
        else
        {
            // Asks the window to draw itself now, so the backing surface is filled even if no X
            // window supplies the picture.
            Platform::Send<void>(native, "display");
            cairo_surface_t* drawn = nullptr;
            if (presenting)
                drawn = WaitForXDrawing(native);
            // For an editor of another kind the casts give null, and the format's own question
            // below is left out.
            const Audio::VSTHost::CVSTEditorAdapter* vst = dynamic_cast<Audio::VSTHost::CVSTEditorAdapter*>(editor);
            const Audio::VST3Host::CVST3EditorAdapter* vst3 =
                dynamic_cast<Audio::VST3Host::CVST3EditorAdapter*>(editor);
            // The order of the tests matters. An X window that exists but gave no image is
            // reported first, then an editor still lacking its X window, and only then is a
            // picture written. The read-back image is preferred; the backing surface serves
            // editors that draw into their view.
            if (drawn == nullptr && presenting && Platform::FindEmbeddedXWindow(native) != 0)
                code = Fail(err, "the plug-in's X window cannot be read back");
            else if ((vst != nullptr && !vst->IsEditorOpen()) || (vst3 != nullptr && vst3->IsWaitingForXWindow()))
                code = Fail(err, "the plug-in's editor draws into an X window, and no X display opens (DISPLAY)");
            else if (!Graphics::WriteSurfaceAsPNG(drawn != nullptr ? drawn : native->GetBackingSurface(),
                                                  options.snapshotPath, error))
                code = Fail(err, error);
            else
                std::fprintf(out, "Wrote the editor of %s (%d x %d) to %s\n", plugin->GetProductInfo().GetName(),
                             size.width, size.height, options.snapshotPath.c_str());
            // Only the copy read back from the X window belongs to this function; the backing
            // surface stays with the window.
            if (drawn != nullptr)
                cairo_surface_destroy(drawn);
        }
        // Detaches the editor while both it and the window still exist; the plug-in that owns the
        // editor is released only on return.
        window.SetEditor(nullptr, nullptr, nullptr);
    }
    return code;
}

} // namespace

} // namespace Tools
} // namespace Tavrel

extern "C" int TavrelHostHostedCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    using namespace Tavrel::Tools;
    // State and scan have to be sorted out first, because ParseOptions knows only the other four
    // commands and would reject them as unknown.
    if (IsHostedStateCommand(arguments))
        return RunHostedStateCommand(arguments, out, err);
    if (IsHostedScanCommand(arguments))
        return RunHostedScanCommand(arguments, out, err);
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
    // ParseOptions has let only four commands through, so what remains here is "editor".
    return RunEditor(options, out, err);
}
