#pragma once

// What a host bridge hands the plug-in core: the effect, the editor, the
// product and package descriptions, the default output refresh rate and the
// options. The product's definition hooks fill it; the core takes the effect
// and the editor over and copies the descriptions.

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/plugin/PackageInfo.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IPluginGUI;

struct CAudioPluginOptions
{
    // When false the plug-in state keys are not written (neither in the
    // host's state nor in a saved preset).
    bool stateSaving = true;
    // The most states the undo history keeps.
    std::int32_t maxUndoStates = 128;
    // Read by the editor, not by the core.
    bool guiOption1 = false;
    bool guiOption2 = true;
    // Read by the host bridge: effect-type ids are the numbers themselves
    // (true) or made of their decimal digits (false).
    bool numericEffectTypeIds = false;
    // Read by the editor, not by the core.
    bool guiOption3 = false;
    // Retired custom-property values are released by the housekeeping
    // command on the editor's thread instead of by the core's release timer.
    bool guiDrivenRelease = false;
    // Pending program changes are applied by the housekeeping command
    // instead of by the core's program-change timer.
    bool guiDrivenProgramChanges = false;
};

struct CAudioPluginDefinition
{
    // Owned by the core from construction on.
    DSP::IFilter* filter = nullptr;
    // Owned by the core from construction on; may be null.
    IPluginGUI* gui = nullptr;
    // Default output-data refresh rate in Hz.
    double refreshRate = 50.0;
    // Copied by the core; may be null.
    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    const IPackageInfo* packageInfo = nullptr;
    CAudioPluginOptions options;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
