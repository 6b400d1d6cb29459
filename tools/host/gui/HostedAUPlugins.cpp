/*
 * Finds, names and loads the Audio Units of one component bundle. A module path is first cut down
 * to its bundle, whose parent folder is registered before the units are looked up or an adapter is
 * created. The text form of a unit and its three codes convert both ways, so an id from the
 * listing can be handed back to the loader.
 */
#include "tools/host/gui/HostedAUPlugins.h"

#include "audio/host/au/AUPluginAdapter.h"
#include "platform/audiounit/AudioUnitImplementation.h"

namespace Tavrel {
namespace Tools {

namespace {

const char* const kExtension = ".component";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The bundle's folder joins the scanned folders.
void RegisterFolderOf(const std::string& bundle)
{
    const std::size_t slash = bundle.rfind('/');
    // "/a/Gain.component" gives "/a"; a bundle directly under the root keeps the one slash, as
    // cutting it too would leave an empty path, and a bare name means the current folder.
    const std::string folder = slash == std::string::npos ? "." : bundle.substr(0, slash == 0 ? 1 : slash);
    Platform::AddAudioComponentFolder(folder.c_str());
}

Audio::AUHost::AUComponentId IdOf(const std::uint32_t (&codes)[3]) { return {codes[0], codes[1], codes[2]}; }

} // namespace

bool IsAUModule(const std::string& module)
{
    const std::string extension = kExtension;
    return (module.size() >= extension.size() &&
            module.compare(module.size() - extension.size(), extension.size(), extension) == 0) ||
           module.find(extension + "/") != std::string::npos;
}

std::string AUBundleOf(const std::string& module)
{
    const std::size_t at = module.find(std::string(kExtension) + "/");
    return at == std::string::npos ? module : module.substr(0, at + std::char_traits<char>::length(kExtension));
}

bool ParseAUComponentId(const std::string& text, std::uint32_t (&codes)[3])
{
    // Three codes of four characters and two colons make 14. A text that fails here leaves codes
    // as it was.
    if (text.size() != 14 || text[4] != ':' || text[9] != ':')
        return false;
    for (int c = 0; c < 3; ++c)
    {
        std::uint32_t code = 0;
        // Code c starts at character c * 5, and its first character ends in the highest byte:
        // "aufx" becomes 0x61756678. The unsigned cast keeps characters above 127 from setting the
        // higher bits.
        for (int i = 0; i < 4; ++i)
            code = (code << 8) | static_cast<unsigned char>(text[static_cast<std::size_t>(c * 5 + i)]);
        codes[c] = code;
    }
    return true;
}

std::string FormatAUComponentId(const std::uint32_t (&codes)[3])
{
    std::string text;
    for (int c = 0; c < 3; ++c)
    {
        if (c > 0)
            text += ':';
        for (int shift = 24; shift >= 0; shift -= 8)
            text += static_cast<char>((codes[c] >> shift) & 0xFF);
    }
    return text;
}

bool ListAUPlugins(const std::string& module, std::vector<CHostedPluginEntry>& plugins)
{
    plugins.clear();
    const std::string bundle = AUBundleOf(module);
    RegisterFolderOf(bundle);
    for (const Audio::AUHost::AUComponentEntry& entry : Audio::AUHost::FindBundleComponents(bundle.c_str()))
    {
        const std::uint32_t codes[3] = {entry.id.type, entry.id.subType, entry.id.manufacturer};
        plugins.push_back(CHostedPluginEntry{FormatAUComponentId(codes), entry.name.GetString()});
    }
    return !plugins.empty();
}

std::unique_ptr<Audio::Plugin::IAudioPlugin> LoadAUPlugin(const std::string& module, const std::string& unit,
                                                          std::string& identity, std::string& error)
{
    std::uint32_t codes[3] = {0, 0, 0};
    if (unit.empty())
    {
        std::vector<CHostedPluginEntry> units;
        if (!ListAUPlugins(module, units))
        {
            error = "cannot load the plug-in " + Quoted(module) + " (no unit)";
            return nullptr;
        }
        // The result needs no check, because FormatAUComponentId built this id in the form the
        // parser takes.
        ParseAUComponentId(units.front().id, codes);
    }
    else if (!ParseAUComponentId(unit, codes))
    {
        error = "a unit is TYPE:SUBT:MANU (four characters each), not " + Quoted(unit);
        return nullptr;
    }
    // A unit named by the caller gets here without a listing, so the folder has to be registered
    // now.
    RegisterFolderOf(AUBundleOf(module));
    std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin(Audio::AUHost::CreateAUPluginAdapter(IdOf(codes)));
    identity = "unit: " + FormatAUComponentId(codes);
    if (!plugin)
        error = "cannot load the plug-in " + Quoted(module) + " (unit " + FormatAUComponentId(codes) + ")";
    return plugin;
}

} // namespace Tools
} // namespace Tavrel
