/*
 * Tells the user through at most one alert how the loading of a skin went. Errors outrank
 * warnings, and warnings outrank information: the gravest kind picks the alert and its heading,
 * and the lesser kinds that the flags allow are listed with it in the order of the log.
 */
#include "SkinEngine/reader/SkinLoadingReport.h"

#include "foundation/system/FilePath.h"
#include "gui/macos/ViewHelpers.h"

namespace Tavrel {
namespace AppEngine {

namespace {

void AppendLine(Core::CCharString& text, const char* prefix, const Core::CCharString& message)
{
    text.Append("\n- ");
    text.Append(prefix);
    text.Append(message);
}

} // namespace

void ShowSkinLoadingReport(CoreUtilities::CMemMessageLog& log, void* owner, bool showWarnings,
                           bool showInformation, const char* path)
{
    typedef Core::IMessageLog L;
    System::CFilePath file(path);
    Core::CCharString name;
    name.Attach(file.GetFileName());
    // A path that yields no file name still gives a readable sentence.
    if (name.GetLength() == 0)
        name = "the skin";

    // Errors are shown whatever the flags say. One error and two warnings with showWarnings false
    // give one alert that lists only the error.
    if (log.GetCount(L::kError) > 0)
    {
        Core::CCharString text("There were errors while loading ");
        text.Append(name);
        text.Append(":");
        for (const CoreUtilities::CMemMessageLog::CMessage& message : log.GetMessages())
        {
            if (!log.IsVisible(message))
                continue;
            if (message.type == L::kError)
                AppendLine(text, "error: ", message.text);
            else if (message.type == L::kWarning && showWarnings)
                AppendLine(text, "warning: ", message.text);
            else if (message.type == L::kInfo && showInformation)
                AppendLine(text, "info: ", message.text);
        }
        GUI::OSX::ShowErrorAlert(owner, text.GetString(), "TUIML Loading Error");
        return;
    }
    // With showWarnings false, a log that has warnings but no errors goes on to the success branch
    // below.
    if (log.GetCount(L::kWarning) > 0 && showWarnings)
    {
        Core::CCharString text("There were warnings while loading ");
        text.Append(name);
        text.Append(":");
        for (const CoreUtilities::CMemMessageLog::CMessage& message : log.GetMessages())
        {
            if (!log.IsVisible(message))
                continue;
            if (message.type == L::kWarning)
                AppendLine(text, "warning: ", message.text);
            else if (message.type == L::kInfo && showInformation)
                AppendLine(text, "info: ", message.text);
        }
        GUI::OSX::ShowWarningAlert(owner, text.GetString(), "TUIML Warning");
        return;
    }
    // Logged before the flag is tested, so success is recorded even when no alert appears, and
    // before the list is built, so this line can be part of it.
    log.Log(L::kInfo, "Skin loading successful", 0);
    if (!showInformation)
        return;
    Core::CCharString text("Information logged while loading ");
    text.Append(name);
    text.Append(":");
    for (const CoreUtilities::CMemMessageLog::CMessage& message : log.GetMessages())
        if (log.IsVisible(message) && message.type == L::kInfo)
            AppendLine(text, "", message.text);
    GUI::OSX::ShowInformationAlert(owner, text.GetString(), "TUIML Info");
}

} // namespace AppEngine
} // namespace Tavrel
