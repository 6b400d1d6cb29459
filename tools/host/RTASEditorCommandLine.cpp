/*
 * Recognises the `editor` and `export-factory` commands, gives their usage texts and passes both
 * on to the GUI commands' module. The two Run functions differ only in the entry name they look
 * up; one shared helper finds the entry and calls it with the arguments unchanged. Only the
 * command word is examined here, so the remaining arguments are the entry's to check.
 */
#include "tools/host/RTASEditorCommandLine.h"

#include "tools/host/CommandLine.h"
#include "tools/host/GUIModule.h"

namespace Tavrel {
namespace Tools {

bool IsRTASEditorCommand(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && arguments[0] == "editor";
}

std::string GetRTASEditorCommandUsage()
{
    return "  tavrel-host plugin editor SO [--snapshot FILE.png] [--type ID] [--set NAME=VALUE ...]\n"
           "              [--play IN.wav [--loop]]\n";
}

namespace {

// A plug-in command that the GUI commands' module runs.
int RunInGUIModule(const char* entryName, const std::vector<std::string>& arguments,
                   const std::function<Audio::DSP::IFilter*()>& factory, const Audio::Plugin::IPackageInfo* package,
                   std::FILE* out, std::FILE* err)
{
    std::string error;
    // The cast cannot be checked: both entry names must lead to functions with exactly this
    // signature. When the lookup fails, its message is reported with the failure code; otherwise
    // the entry's own result becomes the exit code.
    const auto entry = reinterpret_cast<TavrelHostPluginEditorEntry>(FindGUIModuleEntry(entryName, error));
    if (entry == nullptr)
        return ReportCommandError(err, error, kExitFailure);
    return entry(arguments, factory, package, out, err);
}

} // namespace

int RunRTASEditorCommand(const std::vector<std::string>& arguments,
                         const std::function<Audio::DSP::IFilter*()>& factory,
                         const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err)
{
    return RunInGUIModule(kPluginEditorEntry, arguments, factory, package, out, err);
}

bool IsRTASExportCommand(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && arguments[0] == "export-factory";
}

std::string GetRTASExportCommandUsage() { return "  tavrel-host plugin export-factory SO\n"; }

int RunRTASExportCommand(const std::vector<std::string>& arguments,
                         const std::function<Audio::DSP::IFilter*()>& factory,
                         const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err)
{
    return RunInGUIModule(kPluginExportEntry, arguments, factory, package, out, err);
}

} // namespace Tools
} // namespace Tavrel
