/*
 * Copies the built module into a folder, opens a module through the bundle layer and looks up its
 * entry table, through which an instance's automation log is drained. The table belongs to the
 * loaded module, so it is usable only while its CLoadedPlugin lives.
 */
#include "formats/rtas/tests/support/LoadedPlugin.h"

#include <filesystem>

namespace TavrelExt {
namespace RTASPlugin {
namespace Testing {

std::string GetBuiltModulePath() { return TAVREL_RTAS_MODULE; }

std::string CopyModule(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const fs::path target = fs::path(folder) / "FlexibleDistortion.so";
    fs::copy_file(GetBuiltModulePath(), target, fs::copy_options::overwrite_existing);
    fs::create_directories(fs::path(folder) / "FlexibleDistortion data");
    return target.string();
}

CLoadedPlugin::CLoadedPlugin(const std::string& path) : m_bundle(TavrelBundleCreate(path.c_str())), m_table(nullptr)
{
    // A failed load, or a module without the entry symbol, leaves the table null, which IsLoaded
    // reports; check that before dereferencing.
    if (m_bundle != nullptr)
        m_table = static_cast<const TavrelRTASEntryTable*>(
            TavrelBundleGetFunctionPointerForName(m_bundle, TAVREL_RTAS_ENTRY_SYMBOL));
}

CLoadedPlugin::~CLoadedPlugin() { TavrelBundleRelease(m_bundle); }

TavrelRTASInstanceSetup MakeSetup(int sampleRate, int maxBlockSize)
{
    TavrelRTASInstanceSetup setup;
    setup.sampleRate = sampleRate;
    setup.maxBlockSize = maxBlockSize;
    setup.midi = 1;
    return setup;
}

std::vector<TavrelRTASAutomationEntry> ReadAllAutomation(const TavrelRTASEntryTable& table,
                                                         TavrelRTASInstance* instance)
{
    std::vector<TavrelRTASAutomationEntry> entries;
    TavrelRTASAutomationEntry chunk[64];
    for (;;)
    {
        const int32_t count = table.ReadAutomation(instance, chunk, 64);
        // Reading goes on until a call yields nothing: with 100 entries waiting and full reads,
        // the calls give 64, 36, then 0.
        if (count <= 0)
            break;
        entries.insert(entries.end(), chunk, chunk + count);
    }
    return entries;
}

} // namespace Testing
} // namespace RTASPlugin
} // namespace TavrelExt
