#pragma once

// The program list of a hosted plug-in as every format keeps it: its
// presets in the plug-in's order, each a preset of the format's own kind.

#include "audio/plugin/Preset.h"
#include "foundation/containers/Containers.h"

#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

template <class TPreset>
class THostedPrograms : public Containers::IVector<Plugin::IPreset>
{
public:
    int GetCount() const override { return static_cast<int>(m_presets.size()); }
    const Plugin::IPreset& GetItem(int index) const override { return m_presets[index]; }
    Plugin::IPreset& GetItem(int index) override { return m_presets[index]; }

    std::vector<TPreset>& GetPresets() { return m_presets; }

private:
    std::vector<TPreset> m_presets;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
