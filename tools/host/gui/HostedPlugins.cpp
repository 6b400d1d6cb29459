/*
 * Sorts a module path into one of three plug-in formats and passes the work to that format's host
 * code. Listing and loading both ask for an Audio Unit first, then VST3, and take anything else as
 * VST, so a path goes the same way in both. The id text that listing gives for a plug-in is what a
 * caller puts into the choice for loading, as class text or as a shell number. Failures come back
 * as text in `error` or `reason`.
 */
#include "tools/host/gui/HostedPlugins.h"

#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst3/VST3Module.h"
#include "tools/host/gui/HostedAUPlugins.h"

namespace Tavrel {
namespace Tools {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The size test comes first because the subtraction is unsigned: a text shorter than `end` would
// wrap around to a huge position.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Empty `classText` takes the module's first audio class, other text must parse as a class id.
// `identity` is written even when the adapter could not be made, so the returned pointer alone
// tells success.
std::unique_ptr<Audio::Plugin::IAudioPlugin> LoadVST3(const std::string& module, const std::string& classText,
                                                      std::string& identity, std::string& error)
{
    Steinberg::FUID classId;
    std::string reason;
    if (classText.empty())
    {
        const Audio::VST3Host::CVST3ClassEntries classes =
            Audio::VST3Host::FindVST3AudioClasses(module.c_str(), &reason);
        if (classes.empty())
        {
            error = "cannot load the plug-in " + Quoted(module) + " (" + (reason.empty() ? "no audio class" : reason) +
                    ")";
            return nullptr;
        }
        classId = classes.front().classId;
    }
    else if (!classId.fromString(classText.c_str()))
    {
        error = "a class id is 32 hexadecimal digits, not " + Quoted(classText);
        return nullptr;
    }
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin(
        Audio::VST3Host::CreateVST3PluginAdapter(module.c_str(), classId, nullptr, &reason));
    if (!plugin)
        error = "cannot load the plug-in " + Quoted(module) + " (class id " + classId.toString() + ")" +
                (reason.empty() ? std::string() : ": " + reason);
    identity = "class id: " + classId.toString();
    return plugin;
}

} // namespace

bool IsVST3Module(const std::string& module)
{
    const std::string extension = std::string(".") + Audio::VST3Host::GetVST3FileExtension();
    // Three spellings count: "/p/A.vst3", "/p/A.vst3/" and a file inside the bundle such as
    // "/p/A.vst3/Contents/x/A.so". The comparison is case-sensitive.
    return EndsWith(module, extension) || EndsWith(module, extension + "/") ||
           module.find(extension + "/Contents/") != std::string::npos;
}

bool ListHostedPlugins(const std::string& module, std::vector<CHostedPluginEntry>& plugins, std::string* reason)
{
    // Both results are emptied first, so nothing from an earlier call survives a failure.
    plugins.clear();
    if (reason != nullptr)
        reason->clear();
    // The Audio Unit listing is not handed `reason`, which therefore stays empty for that format.
    if (IsAUModule(module))
        return ListAUPlugins(module, plugins);
    if (IsVST3Module(module))
    {
        for (const Audio::VST3Host::CVST3ClassEntry& entry : Audio::VST3Host::FindVST3AudioClasses(module.c_str(), reason))
            plugins.push_back(CHostedPluginEntry{entry.classId.toString(), entry.name.GetString()});
    }
    else
    {
        for (const Audio::VSTHost::ShellPluginInfo& entry : Audio::VSTHost::GetShellPlugins(module.c_str(), reason))
            plugins.push_back(CHostedPluginEntry{std::to_string(entry.id), entry.name.GetString()});
    }
    // A module that yields no plug-in counts as a failure, even if no reason was given.
    return !plugins.empty();
}

std::unique_ptr<Audio::Plugin::IAudioPlugin> LoadHostedPlugin(const std::string& module,
                                                              const CHostedPluginChoice& choice,
                                                              std::string& identity, std::string& error)
{
    if (IsAUModule(module))
        return LoadAUPlugin(module, choice.classId, identity, error);
    if (IsVST3Module(module))
        return LoadVST3(module, choice.classId, identity, error);
    std::string reason;
    std::unique_ptr<Audio::VSTHost::CVSTPluginAdapter> plugin(
        Audio::VSTHost::CreateVSTPlugin(module.c_str(), choice.shellId, &reason));
    if (!plugin)
    {
        // A shell id of 0 means that no member was chosen, so the message then leaves that part
        // out.
        error = "cannot load the plug-in " + Quoted(module) +
                (choice.shellId != 0 ? " (shell id " + std::to_string(choice.shellId) + ")" : std::string()) +
                (reason.empty() ? std::string() : ": " + reason);
        return nullptr;
    }
    // The unique id is asked for through the adapter's own type, before ownership moves to the
    // interface pointer that is returned.
    identity = "unique id: " + std::to_string(plugin->GetUniqueID());
    return std::unique_ptr<Audio::Plugin::IAudioPlugin>(plugin.release());
}

} // namespace Tools
} // namespace Tavrel
