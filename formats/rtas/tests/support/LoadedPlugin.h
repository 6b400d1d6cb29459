#pragma once

// The plug-in as a host loads it: the shared object through the bundle
// layer, its entry table, and small helpers over the table.

#include "platform/bundle/Bundle.h"
#include "platform/rtas/PluginEntry.h"

#include <string>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {
namespace Testing {

// The plug-in built beside the tests.
std::string GetBuiltModulePath();

// A copy of the plug-in in a fresh folder of its own (with its data
// folder), so that it loads as a module of its own.
std::string CopyModule(const std::string& folder);

class CLoadedPlugin
{
public:
    explicit CLoadedPlugin(const std::string& path);
    CLoadedPlugin(const CLoadedPlugin&) = delete;
    CLoadedPlugin& operator=(const CLoadedPlugin&) = delete;
    // Releases the bundle, which unloads the code.
    ~CLoadedPlugin();

    bool IsLoaded() const { return m_table != nullptr; }
    const TavrelRTASEntryTable& operator*() const { return *m_table; }
    const TavrelRTASEntryTable* operator->() const { return m_table; }

private:
    TavrelBundle* m_bundle;
    const TavrelRTASEntryTable* m_table;
};

// The setup a host gives an instance.
TavrelRTASInstanceSetup MakeSetup(int sampleRate, int maxBlockSize);

// The automation log taken out of an instance.
std::vector<TavrelRTASAutomationEntry> ReadAllAutomation(const TavrelRTASEntryTable& table,
                                                         TavrelRTASInstance* instance);

} // namespace Testing
} // namespace RTASPlugin
} // namespace TavrelExt
