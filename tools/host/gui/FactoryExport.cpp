// `tavrel-host plugin export-factory SO` (tools/host/RTASEditorCommandLine.h):
// the editor of a plug-in core over the plug-in's data folder exports the
// factory programs as preset files, one per run of the main run loop.

#include "tools/host/RTASEditorCommandLine.h"

#include "audio/plugin/FilePaths.h"
#include "audio/plugin/PluginModule.h"
#include "audio/plugin/Presets.h"
#include "editor/AudioPluginSkinGUI.h"
#include "foundation/system/FilePath.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/RunLoop.h"
#include "tools/host/CommandLine.h"
#include "tools/host/PluginHost.h"
#include "tools/host/RTASPluginHost.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

namespace {

// How long one program may take to be loaded and saved.
const double kSecondsPerProgram = 10.0;

std::string Take(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? owned.get() : "";
}

int Fail(std::FILE* err, const std::string& message) { return ReportCommandError(err, message, kExitFailure); }

int UsageError(std::FILE* err, const std::string& message)
{
    return ReportUsageError(err, message, "plugin");
}

// The program names, read before the export changes the current program.
std::vector<std::string> ProgramNames(Containers::IVector<Audio::Plugin::IPreset>& programs)
{
    std::vector<std::string> names;
    for (int i = 0; i < programs.GetCount(); ++i)
        names.push_back(programs.GetItem(i).GetName());
    return names;
}

int Export(const std::string& path, const std::function<Audio::DSP::IFilter*()>& factory,
           const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err)
{
    std::string error;
    {
        CLoadedRTASPlugin plugin;
        if (!plugin.Open(path, error))
            return Fail(err, error);
    }
    // The plug-in's own data folder, unless the run names another.
    if (Take(Audio::Plugin::GetPluginDataPathOverride()).empty())
    {
        char* folder = nullptr;
        Audio::Plugin::GetModuleDataPath(path.c_str(), &folder);
        Audio::Plugin::SetPluginDataPathOverride(Take(folder).c_str());
    }
    CPluginInstance instance;
    if (!instance.Open(factory, package, error))
        return Fail(err, error);
    Audio::Plugin::CAudioPluginInternalsBase& core = instance.GetCore();
    Containers::IVector<Audio::Plugin::IPreset>* programs = core.GetPrograms();
    if (programs == nullptr || programs->GetCount() == 0)
        return Fail(err, "the plug-in has no factory presets in " +
                             std::string(instance.GetConfig().GetFilePaths().GetFactoryPresetsPath()));
    const std::vector<std::string> names = ProgramNames(*programs);

    void* pool = Platform::AutoreleasePoolPush();
    int code = kExitSuccess;
    {
        Audio::Plugin::CAudioPluginSkinGUI editor;
        editor.SetConnections(&core.GetConnections());
        editor.ExportFactoryPresets();
        // Each program is loaded and saved by a command the editor posts to
        // the main run loop, which runs until the last one is saved.
        const int count = static_cast<int>(names.size());
        const double slice = 0.01;
        for (double waited = 0.0; editor.GetExportPosition() < count && waited < count * kSecondsPerProgram;
             waited += slice)
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, slice, true);
        editor.SetConnections(nullptr);
    }
    Platform::AutoreleasePoolPop(pool);

    System::CFilePath folder(instance.GetConfig().GetFilePaths().GetUserPresetsPath());
    folder.Append("Factory");
    for (const std::string& name : names)
    {
        System::CFilePath file(folder);
        file.Append(Audio::Plugin::CAudioPluginSkinGUI::GetExportedPresetFileName(name.c_str()).c_str());
        if (!System::CFilePath::Exists(file.GetString()))
            code = Fail(err, "the factory preset \"" + name + "\" was not exported to " + file.GetString());
    }
    if (code == kExitSuccess)
        std::fprintf(out, "Exported %d factory presets to %s\n", static_cast<int>(names.size()), folder.GetString());
    return code;
}

} // namespace

} // namespace Tools
} // namespace Tavrel

extern "C" int TavrelHostPluginExportCommand(const std::vector<std::string>& arguments,
                                             const std::function<Tavrel::Audio::DSP::IFilter*()>& factory,
                                             const Tavrel::Audio::Plugin::IPackageInfo* package, std::FILE* out,
                                             std::FILE* err)
{
    using namespace Tavrel::Tools;
    if (arguments.size() < 2 || arguments[1].empty() || arguments[1].compare(0, 2, "--") == 0)
        return UsageError(err, "plugin export-factory takes a plug-in file");
    if (arguments.size() > 2)
        return UsageError(err, "unexpected argument \"" + arguments[2] + "\"");
    return Export(arguments[1], factory, package, out, err);
}
