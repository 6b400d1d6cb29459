#include "tools/host/gui/RTASPluginEditor.h"

#include "tools/host/RTASEditorCommandLine.h"
#include "tools/host/GUIModule.h"

#include "graphics/CairoBridge.h"
#include "platform/appkit/AppKit.h"
#include "platform/appkit/ScreenPresenter.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/RunLoop.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/CommandLine.h"
#include "tools/host/RTASPluginHost.h"
#include "tools/host/RealTimePlayback.h"

#include <cmath>

namespace Tavrel {
namespace Tools {

namespace {

using Tavrel::Platform::Send;

// Where the host puts its editor window (the content's top-left corner).
const int kHostWindowLeft = 100;
const int kHostWindowTop = 100;
// How long the editor runs before its picture is taken: its timers refresh
// the meters from what the instance rendered.
const double kMeterSettleSeconds = 0.3;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void SetColour(cairo_t* cr, std::uint32_t rgb)
{
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// What the host draws of its own window: its background, with its header in
// the top `headerHeight` rows.
void PaintHostContent(cairo_t* cr, int width, int headerHeight)
{
    SetColour(cr, kEditorHostBackground);
    cairo_paint(cr);
    if (headerHeight > 0)
    {
        SetColour(cr, kEditorHostHeader);
        cairo_rectangle(cr, 0, 0, width, headerHeight);
        cairo_fill(cr);
    }
}

// The application-layer window that wraps the host's window, if any.
NSWindow* FindWrapper(WindowRef window)
{
    NSArray* windows = Send<NSArray*>(NSApp, "windows");
    if (windows == nullptr)
        return nullptr;
    for (id object : windows->GetObjects())
    {
        NSWindow* candidate = dynamic_cast<NSWindow*>(object);
        if (candidate != nullptr && candidate->GetWindowRef() == window)
            return candidate;
    }
    return nullptr;
}

bool IsHeldBy(const NSWindow* window, const NSWindow* holder)
{
    for (const NSWindow* parent = window->GetParentWindow(); parent != nullptr; parent = parent->GetParentWindow())
        if (parent == holder)
            return true;
    return false;
}

int Fail(std::FILE* err, const std::string& message) { return ReportCommandError(err, message, kExitFailure); }

int UsageError(std::FILE* err, const std::string& message)
{
    return ReportUsageError(err, message, "plugin");
}

// The host side of one shown editor: the instance's view and the host's
// window, then the instance, undone in the order a host closes an editor.
class CShownEditor
{
public:
    explicit CShownEditor(CRTASPluginDriver& driver) : m_table(driver.GetPlugin().GetTable()), m_driver(driver) {}
    CShownEditor(const CShownEditor&) = delete;
    CShownEditor& operator=(const CShownEditor&) = delete;
    ~CShownEditor()
    {
        if (m_instance != nullptr)
        {
            if (m_attached)
                m_table.AttachView(m_instance, nullptr);
            if (m_viewOpen)
                m_table.DeleteView(m_instance);
        }
        m_driver.ReleaseInstance();
        if (m_window != nullptr)
            DisposeWindow(m_window);
        // What the editor left queued runs while its code is still loaded.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    }

    TavrelRTASInstance* m_instance = nullptr;
    bool m_viewOpen = false;
    bool m_attached = false;
    WindowRef m_window = nullptr;

private:
    const TavrelRTASEntryTable& m_table;
    CRTASPluginDriver& m_driver;
};

// The host's own drawing in the wrapper's backing, as the snapshot has it,
// whenever a display pass of the wrapper painted over it (its background
// colour only: the host's window holds no views of its own), and the
// presenter told, so that the screen shows what --snapshot saves.
void KeepHostContentShown(NSWindow* wrapper)
{
    cairo_surface_t* backing = wrapper != nullptr ? wrapper->GetBackingSurface() : nullptr;
    const std::uint32_t* pixels = wrapper != nullptr ? wrapper->GetBackingPixels() : nullptr;
    if (backing == nullptr || pixels == nullptr)
        return;
    // The header's first pixel and the background's last one.
    static_assert(kEditorHeaderHeight > 0, "the host draws a header");
    const std::uint32_t opaque = 0xFF000000u;
    const int stride = wrapper->GetBackingStride() / static_cast<int>(sizeof(std::uint32_t));
    const std::uint32_t last =
        pixels[static_cast<std::size_t>((wrapper->GetBackingHeight() - 1) * stride + wrapper->GetBackingWidth() - 1)];
    if (pixels[0] == (opaque | kEditorHostHeader) && last == (opaque | kEditorHostBackground))
        return;
    cairo_t* cr = cairo_create(backing);
    PaintHostContent(cr, wrapper->GetBackingWidth(), kEditorHeaderHeight);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(backing);
    if (IWindowPresenter* presenter = NSWindow::GetPresenter())
        presenter->OnWindowDisplayed(wrapper);
}

// Lets the run loop run for that long (its timers fire: the editor's
// meters take what the instance rendered).
void RunFor(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }

// Opens the instance's editor in a host window; then writes what the window
// shows, or presents the window on the display until it is closed, the
// playback rendering through the instance in real time meanwhile. The
// editor stays for its owner to close.
int ShowEditor(CRTASPluginDriver& driver, CShownEditor& editor, const std::string& output,
               CRealTimePlayback& playback, double sampleRate, std::FILE* out, std::FILE* err)
{
    const TavrelRTASEntryTable& table = driver.GetPlugin().GetTable();
    if (table.CreateView(editor.m_instance) != kTavrelRTASNoError)
        return Fail(err, "the plug-in made no editor view");
    editor.m_viewOpen = true;
    TavrelRTASViewRect size = {0, 0, 0, 0};
    if (table.GetViewSize(editor.m_instance, &size) != kTavrelRTASNoError || size.right - size.left <= 0 ||
        size.bottom - size.top <= 0)
        return Fail(err, "the plug-in has no editor (its view has no size)");
    const int width = size.right - size.left;
    const int height = size.bottom - size.top;
    if (height > 32767 - kHostWindowTop - kEditorHeaderHeight || width > 32767 - kHostWindowLeft)
        return Fail(err, "the plug-in's editor is too large for a window");

    const Rect bounds = {static_cast<std::int16_t>(kHostWindowTop), static_cast<std::int16_t>(kHostWindowLeft),
                         static_cast<std::int16_t>(kHostWindowTop + kEditorHeaderHeight + height),
                         static_cast<std::int16_t>(kHostWindowLeft + width)};
    if (CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &editor.m_window) != noErr)
        return Fail(err, "the host could not make its editor window");
    CFStringRef title = CFStringCreateWithCString(nullptr, "tavrel-host editor", kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(editor.m_window, title);
    CFRelease(title);
    // The view starts below the host's header.
    const Rect port = {static_cast<std::int16_t>(-kEditorHeaderHeight), 0, static_cast<std::int16_t>(height),
                       static_cast<std::int16_t>(width)};
    SetPortBounds(GetWindowPort(editor.m_window), &port);
    ShowWindow(editor.m_window);
    if (table.AttachView(editor.m_instance, GetWindowPort(editor.m_window)) != kTavrelRTASNoError)
        return Fail(err, "the plug-in's editor view did not take the host's window");
    editor.m_attached = true;

    if (output.empty())
    {
        if (!Platform::StartScreenPresenter())
            return Fail(err, "no display to show the editor on (use --snapshot FILE.png)");
        // The host plays while its window is open, as a host's transport
        // runs: the sound, then silence.
        std::string error;
        if (!playback.Start(driver, sampleRate, driver.GetLayout().channels, kDefaultBlockSize, error))
        {
            Platform::StopScreenPresenter();
            return Fail(err, error);
        }
        // Until the host window is closed: on the display that is its
        // application-layer wrapper's close box.
        NSWindow* wrapper = FindWrapper(editor.m_window);
        while (IsValidWindowPtr(editor.m_window) && IsWindowVisible(editor.m_window) &&
               (wrapper == nullptr || Send<bool>(wrapper, "isVisible")))
        {
            KeepHostContentShown(wrapper);
            Platform::PumpScreenPresenterEvents();
            driver.FollowPluginControls();
            RunFor(0.02);
        }
        // The blocks end before the editor and the instance go.
        playback.Stop();
        Platform::StopScreenPresenter();
        return kExitSuccess;
    }

    // The editor's first display pass, what else it queued, and a few
    // refreshes of its timers.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    RunFor(kMeterSettleSeconds);
    int shown = 0;
    cairo_surface_t* image = ComposeHostWindow(editor.m_window, kEditorHeaderHeight, shown);
    std::string error;
    int code = kExitSuccess;
    if (shown == 0)
        code = Fail(err, "the plug-in's editor showed no window over the host's window");
    else if (!Graphics::WriteSurfaceAsPNG(image, output, error))
        code = Fail(err, error);
    else
        std::fprintf(out, "Wrote the editor (%d x %d) in the host window (%d x %d) to %s\n", width, height, width,
                     height + kEditorHeaderHeight, output.c_str());
    if (image != nullptr)
        cairo_surface_destroy(image);
    return code;
}

// Renders the whole file through the instance; the output goes nowhere.
bool PlayThrough(CRTASPluginDriver& driver, CAudioFileReader& input, std::string& error)
{
    const int channels = input.GetFormat().channels;
    std::vector<std::vector<float>> in(static_cast<std::size_t>(channels), std::vector<float>(kDefaultBlockSize));
    std::vector<std::vector<float>> result(static_cast<std::size_t>(channels), std::vector<float>(kDefaultBlockSize));
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    for (int c = 0; c < channels; ++c)
    {
        inPointers.push_back(in[static_cast<std::size_t>(c)].data());
        outPointers.push_back(result[static_cast<std::size_t>(c)].data());
    }
    for (;;)
    {
        const int frames = input.Read(inPointers.data(), kDefaultBlockSize, error);
        if (frames < 0)
            return false;
        if (frames == 0)
            return true;
        driver.ProcessBlock(inPointers.data(), nullptr, outPointers.data(), frames);
    }
}

struct SEditorOptions
{
    std::string path;
    std::string snapshot;
    std::string typeId;
    std::string play;
    bool loop = false;
    std::vector<std::string> assignments;
};

int RunEditor(const SEditorOptions& options, const std::function<Audio::DSP::IFilter*()>& factory,
              const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err)
{
    std::string error;
    CRTASPluginDriver driver;
    if (!driver.Open(options.path, options.typeId, factory, package, error))
        return Fail(err, error);
    if (!options.typeId.empty() && driver.GetPlugin().FindEffectType(options.typeId) < 0)
        return Fail(err, "the plug-in has no effect type " + Quoted(options.typeId));
    std::vector<CParameterSetting> settings;
    for (const std::string& assignment : options.assignments)
    {
        CParameterSetting setting;
        if (!ParseAssignment(driver.GetParamInfos(), assignment, setting, error))
            return Fail(err, error);
        settings.push_back(setting);
    }
    CAudioFileReader input;
    double sampleRate = 44100.0;
    int channels = 0;
    const bool window = options.snapshot.empty();
    // The window plays the sound in real time, from memory: its blocks read
    // no file.
    CRealTimePlayback playback;
    playback.SetLoop(options.loop);
    if (!options.play.empty())
    {
        if (!input.Open(options.play, error))
            return Fail(err, error);
        sampleRate = input.GetFormat().sampleRate;
        channels = input.GetFormat().channels;
        if (window && !playback.ReadSound(input, kMaxPlaybackSamples, error))
            return Fail(err, error);
    }
    else
    {
        // The first effect type (or the one asked for), as a host opens it.
        const int typeIndex = options.typeId.empty() ? 0 : driver.GetPlugin().FindEffectType(options.typeId);
        TavrelRTASEffectTypeInfo type;
        if (!driver.GetPlugin().GetEffectType(typeIndex, type))
            return Fail(err, "the plug-in has no effect type");
        channels = type.inputChannels;
    }

    // Everything the editor autoreleased goes before the plug-in unloads.
    void* pool = Platform::AutoreleasePoolPush();
    int code = kExitSuccess;
    {
        CShownEditor editor(driver);
        if (!driver.Prepare(sampleRate, channels, false, kDefaultBlockSize, settings, error))
            code = Fail(err, "the plug-in could not make an instance: " + error);
        else if (!window && input.IsOpen() && !PlayThrough(driver, input, error))
            code = Fail(err, error);
        else
        {
            editor.m_instance = driver.GetInstance();
            code = ShowEditor(driver, editor, options.snapshot, playback, sampleRate, out, err);
        }
        playback.Stop();
    }
    Platform::AutoreleasePoolPop(pool);
    return code;
}

} // namespace

cairo_surface_t* ComposeHostWindow(WindowRef window, int headerHeight, int& shown)
{
    shown = 0;
    Rect bounds = {0, 0, 0, 0};
    if (!IsValidWindowPtr(window) || GetWindowBounds(window, kWindowContentRgn, &bounds) != noErr)
        return nullptr;
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    PaintHostContent(cr, width, headerHeight);
    void* pool = Platform::AutoreleasePoolPush();
    if (NSWindow* wrapper = FindWrapper(window))
    {
        const NSRect host = NSWindow::ContentRectForFrameRect(wrapper->GetFrame(), wrapper->GetStyleMask());
        const std::vector<NSWindow*>& ordered = NSApp->GetOrderedWindows();
        // Front first: drawn from the back.
        for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        {
            NSWindow* shownWindow = *it;
            if (!IsHeldBy(shownWindow, wrapper) || shownWindow->GetBackingSurface() == nullptr)
                continue;
            const NSRect content =
                NSWindow::ContentRectForFrameRect(shownWindow->GetFrame(), shownWindow->GetStyleMask());
            // Both in the application layer's screen coordinates (bottom-left
            // origin): only the difference matters.
            const double x = std::floor(content.origin.x - host.origin.x + 0.5);
            const double y = std::floor((host.origin.y + host.size.height) - (content.origin.y + content.size.height) + 0.5);
            cairo_surface_flush(shownWindow->GetBackingSurface());
            cairo_set_source_surface(cr, shownWindow->GetBackingSurface(), x, y);
            cairo_paint_with_alpha(cr, static_cast<double>(shownWindow->GetAlpha()));
            ++shown;
        }
    }
    Platform::AutoreleasePoolPop(pool);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    return image;
}

} // namespace Tools
} // namespace Tavrel

extern "C" int TavrelHostPluginEditorCommand(const std::vector<std::string>& arguments,
                                             const std::function<Tavrel::Audio::DSP::IFilter*()>& factory,
                                             const Tavrel::Audio::Plugin::IPackageInfo* package, std::FILE* out,
                                             std::FILE* err)
{
    using namespace Tavrel::Tools;
    SEditorOptions options;
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--loop")
        {
            if (options.loop)
                return UsageError(err, "--loop is given twice");
            options.loop = true;
        }
        else if (argument == "--snapshot" || argument == "--type" || argument == "--play" || argument == "--set")
        {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return UsageError(err, argument + " needs a value");
            const std::string& value = arguments[++i];
            if (argument == "--set")
            {
                options.assignments.push_back(value);
                continue;
            }
            std::string& slot = argument == "--snapshot" ? options.snapshot
                                : argument == "--type"   ? options.typeId
                                                         : options.play;
            if (!slot.empty())
                return UsageError(err, argument + " is given twice");
            slot = value;
        }
        else if (options.path.empty() && !argument.empty() && argument.compare(0, 2, "--") != 0)
        {
            options.path = argument;
        }
        else
        {
            return UsageError(err, "unexpected argument " + Quoted(argument));
        }
    }
    if (options.path.empty())
        return UsageError(err, "plugin editor takes a plug-in file");
    if (options.loop && options.play.empty())
        return UsageError(err, "--loop plays the --play file again and again: give --play");
    if (options.loop && !options.snapshot.empty())
        return UsageError(err, "--loop is for the window: a --snapshot plays the file once");
    return RunEditor(options, factory, package, out, err);
}
