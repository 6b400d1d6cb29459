/*
 * Parses the arguments of the skin command, opens the skin in a window of its own, and either
 * writes that window's picture to a PNG or keeps it on screen until it closes. The entry point
 * settles the arguments first, then runs everything else inside one autorelease pool. Messages
 * from the skin gather in a memory log, which is printed to `out` at several points, while
 * failures go to `err`. An error message in that log also turns an otherwise successful run into a
 * failure.
 */
#include "tools/host/SkinCommandLine.h"

#include "SkinEngine/ui/SkinWidget.h"
#include "foundation/utilities/MemMessageLog.h"
#include "graphics/CairoBridge.h"
#include "gui/GenericWindow.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/AppKit.h"
#include "platform/appkit/ScreenPresenter.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/RunLoop.h"
#include "tools/host/CommandLine.h"
#include "tools/host/GUIModule.h"

#include <memory>

namespace Tavrel {
namespace Tools {

namespace {

int Fail(std::FILE* err, const std::string& message) { return ReportCommandError(err, message, kExitFailure); }

int FailUsage(std::FILE* err, const std::string& message)
{
    return ReportUsageError(err, message, "skin");
}

// Types other than error and warning all print as "info".
const char* KindOf(int type)
{
    switch (type)
    {
    case Core::IMessageLog::kError:
        return "error";
    case Core::IMessageLog::kWarning:
        return "warning";
    default:
        return "info";
    }
}

// Runs what the window and the skin queued (its first display pass among
// them).
void RunPending() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }

int LoadAndShow(const std::string& path, const std::string& snapshot, std::FILE* out, std::FILE* err)
{
    // Declared before the widget, which is given its address, so the log is destroyed after it.
    CoreUtilities::CMemMessageLog report;
    GUI::CGenericWindow window;
    // A provisional size: the window must exist before the skin can open in it, and the skin's own
    // size replaces this one below.
    window.SetSize(Core::C2DSize(100, 100));
    if (!window.CreateNative(nullptr) || window.GetContent() == nullptr)
        return Fail(err, "could not make a window for the skin");
    AppEngine::CGUISkinWidget widget;
    widget.SetShowLoadingReport(false);
    widget.SetReportTarget(&report);
    const bool loaded = widget.Open(*window.GetContent(), path.c_str(), true);
    // The loading report, then, as they come, what the skin reports while it
    // runs (a script aborted at the engine's limits among them).
    std::size_t printed = 0;
    bool runErrors = false;
    auto printReport = [&] {
        const auto& messages = report.GetMessages();
        // `printed` outlives each call, so a message appears once: with 3 printed and 5 in the
        // log, the next call prints indexes 3 and 4.
        for (; printed < messages.size(); ++printed)
        {
            std::fprintf(out, "%s: %s\n", KindOf(messages[printed].type), messages[printed].text.GetString());
            // Once the skin has loaded, errors logged during the opening count too, since the
            // first call comes after `loaded` is set.
            runErrors = runErrors || (loaded && messages[printed].type == Core::IMessageLog::kError);
        }
    };
    printReport();
    if (!loaded)
    {
        window.DestroySystemObject();
        return Fail(err, "the skin " + path + " did not load");
    }

    const Core::C2DSize size = widget.GetSize();
    window.SetSize(size);
    widget.SetPosition(Core::C2DPoint(0, 0));
    window.SetVisible(true);
    RunPending();
    NSWindow* native = GUI::OSX::AsWindow(window.GetNativeHandle());
    int code = kExitSuccess;
    if (!snapshot.empty())
    {
        // Draws before the log is printed, so that messages from the drawing come out ahead of the
        // result line.
        Platform::Send<void>(native, "display");
        printReport();
        std::string error;
        if (native == nullptr || !Graphics::WriteSurfaceAsPNG(native->GetBackingSurface(), snapshot, error))
            code = Fail(err, error.empty() ? "the window has no picture" : error);
        else
            std::fprintf(out, "Wrote the skin (%d x %d) to %s\n", size.width, size.height, snapshot.c_str());
    }
    else if (!Platform::StartScreenPresenter())
        code = Fail(err, "no display to show the skin on (use --snapshot FILE.png)");
    else
    {
        // Until the window is closed.
        while (window.GetNativeHandle() != nullptr && window.IsVisible())
        {
            // Each turn handles the screen's events, then gives the run loop up to 0.02 seconds,
            // then prints what is new.
            Platform::PumpScreenPresenterEvents();
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
            printReport();
        }
        Platform::StopScreenPresenter();
    }
    // The widget goes before the window that holds it; the last print picks up anything logged
    // meanwhile.
    widget.DestroySystemObject();
    window.DestroySystemObject();
    printReport();
    // An earlier failure keeps its own code and message.
    if (code == kExitSuccess && runErrors)
        code = Fail(err, "the skin " + path + " reported errors while it ran");
    return code;
}

} // namespace

} // namespace Tools
} // namespace Tavrel

extern "C" int TavrelHostSkinCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    using namespace Tavrel;
    using namespace Tavrel::Tools;
    std::string path;
    std::string snapshot;
    // Starts at 1, so arguments[0] is not examined. A second path, an empty argument or an unknown
    // option is a usage error.
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--snapshot")
        {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return FailUsage(err, "--snapshot needs a file");
            // Steps over the file name too: with "--snapshot" at 1 and "a.png" at 2, the loop goes
            // on at 3. If the option is repeated, the last file wins.
            snapshot = arguments[++i];
        }
        else if (path.empty() && !arguments[i].empty() && arguments[i][0] != '-')
            path = arguments[i];
        else
            return FailUsage(err, "unexpected argument " + arguments[i]);
    }
    if (path.empty())
        return FailUsage(err, "skin needs a skin file");
    // Pushed after the usage checks, so their early returns leave no pool open; the window and
    // widget are gone before the pop.
    void* pool = Platform::AutoreleasePoolPush();
    const int code = LoadAndShow(path, snapshot, out, err);
    Platform::AutoreleasePoolPop(pool);
    return code;
}
