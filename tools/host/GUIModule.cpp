/*
 * Loads the GUI library once per process and calls its exported functions by name. The public
 * functions go through FindGUIModuleEntry, which asks Module for the library's handle and looks
 * the name up in it, then call the result through a function pointer type. Module's static result,
 * success or failure, is shared by later calls, so the load is tried once and a failure is
 * reported again from the stored message.
 */
#include "tools/host/GUIModule.h"

#include "foundation/system/Module.h"
#include "tools/host/CommandLine.h"

#include <memory>
#include <mutex>

namespace Tavrel {
namespace Tools {

// Its address matters as well as its text: Module() uses it to find the library this code was
// linked into.
const char* const kGUIModuleFileName = "libtavrel_host_gui.so";
const char* const kSkinCommandEntry = "TavrelHostSkinCommand";
const char* const kHostedCommandEntry = "TavrelHostHostedCommand";
const char* const kPluginEditorEntry = "TavrelHostPluginEditorCommand";
const char* const kPluginExportEntry = "TavrelHostPluginExportCommand";
const char* const kPluginModelEntry = "TavrelHostPluginModel";

namespace {

// The loaded module (never unloaded: plug-ins and their editors may keep
// code of its libraries in use until the process ends), or the reason it
// did not load.
struct CLoadedModule
{
    void* handle = nullptr;
    std::string error;
};

const CLoadedModule& Module()
{
    static CLoadedModule module;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string library = System::CModule::GetModuleOf(&kGUIModuleFileName).GetPath();
        const std::size_t slash = library.rfind('/');
        // With this code in /opt/app/libhost.so the path becomes /opt/app/libtavrel_host_gui.so; a
        // library path without a slash gives ./libtavrel_host_gui.so.
        const std::string path =
            (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/" + kGUIModuleFileName;
        module.handle = System::LoadLibrary(path.c_str());
        if (module.handle == nullptr)
        {
            char* text = nullptr;
            System::GetLibraryError(text);
            // Frees the message with delete[] at the end of the block; text stays readable until
            // then and may be null.
            std::unique_ptr<char[]> owned(text);
            module.error = "cannot load " + path + (text != nullptr ? std::string(": ") + text : std::string());
        }
    });
    return module;
}

} // namespace

void* FindGUIModuleEntry(const char* name, std::string& error)
{
    const CLoadedModule& module = Module();
    if (module.handle == nullptr)
    {
        error = module.error;
        return nullptr;
    }
    void* entry = System::GetLibraryFunction(module.handle, name);
    if (entry == nullptr)
        error = std::string(kGUIModuleFileName) + " has no " + name;
    return entry;
}

int RunGUIModuleCommand(const char* entryName, const std::vector<std::string>& arguments, std::FILE* out,
                        std::FILE* err)
{
    std::string error;
    // The cast is unchecked, so entryName must name a function of exactly this signature; a call
    // through another type is undefined behaviour.
    const auto entry = reinterpret_cast<TavrelHostCommandEntry>(FindGUIModuleEntry(entryName, error));
    if (entry == nullptr)
        return ReportCommandError(err, error, kExitFailure);
    return entry(arguments, out, err);
}

bool UsePluginModel(std::string& error)
{
    const auto entry = reinterpret_cast<TavrelHostPluginModelEntry>(FindGUIModuleEntry(kPluginModelEntry, error));
    std::string text;
    if (entry == nullptr)
        return false;
    // text is passed only because the signature needs it; its content is dropped here.
    if (!entry(kModelUse, nullptr, text))
    {
        error = "the plug-in's model cannot be used";
        return false;
    }
    return true;
}

bool DescribePluginModel(EModelQuery query, Audio::Plugin::CAudioPluginInternalsBase& core, std::string& text,
                         std::string& error)
{
    // When this is null, error already holds the message of the failed load or lookup.
    const auto entry = reinterpret_cast<TavrelHostPluginModelEntry>(FindGUIModuleEntry(kPluginModelEntry, error));
    if (entry == nullptr)
        return false;
    if (!entry(query, &core, text))
    {
        error = "the plug-in has no model to describe";
        return false;
    }
    return true;
}

} // namespace Tools
} // namespace Tavrel
