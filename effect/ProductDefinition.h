#pragma once

// The product definition: the hooks through which the plug-in bridge learns
// which product this library is and builds the parts of each instance.
//
// The hooks keep no state apart from the static product description, built
// on first use and kept until the process ends; everything else they return
// is either a new object handed to the caller or a constant. Any thread may
// call them at any time; no lock is taken.

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/plugin/PackageInfo.h"
#include "audio/plugin/PluginDefinition.h"
#include "audio/plugin/PluginGUI.h"

#include <cstdint>

namespace PluginsFilters {

// A four-character code: the first character in the most significant byte.
constexpr std::uint32_t MakeFourCharCode(const char (&code)[5])
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// A 16-byte class identifier as four 32-bit words.
struct CPluginClassId
{
    std::uint32_t words[4];
};

} // namespace PluginsFilters

// A new two-channel effect (PluginsFilters::CStereoDrevak); the caller owns
// it. Every call makes an independent effect.
Tavrel::Audio::DSP::IFilter* CreatePluginFilter();
// A new editor object, owned by the caller; null while the product has no
// editor (the plug-in then runs without one).
Tavrel::Audio::Plugin::IPluginGUI* CreatePluginGUI();
// The plug-in's own product description ("Orvane's Drevak", category 5):
// the same object on every call, not owned by the caller. It takes
// precedence over the effect chain's own description.
const Tavrel::Audio::DSP::IConstFilterProductInfo& GetPluginProductInfo();
// The package description (vendor "Orvane Audio", product "Orvane's
// Drevak", no variant): the same object on every call, not owned by the
// caller. The plug-in framework also finds this library (the plug-in module)
// through this hook.
const Tavrel::Audio::Plugin::IPackageInfo& GetPluginPackageInfo();
// The default rate, in Hz, at which meters and curves are published.
double GetDefaultOutputDataRefreshRate();
// The plug-in's options, a fresh record on every call: state saved, at
// most 128 undo states, the editor's first two flags on and its third off,
// effect-type ids from decimal digits, release and program changes by the
// core's own timers.
Tavrel::Audio::Plugin::CAudioPluginOptions GetPluginOptions();
// "orvn": also the identifier of the saved-state chunk.
std::uint32_t GetManufacturerCode();
// "vuza".
std::uint32_t GetProductCode();
// False: the bridge adds no mono effect type of its own.
bool HasMonoEffectType();
// "Orva".
std::uint32_t GetSecondManufacturerCode();
// The maker's bundle-identifier prefix in reverse-domain form.
const char* GetBundleIdentifierPrefix();
// B72E46BB-6648894D-34A0F8A4-54C73504.
PluginsFilters::CPluginClassId GetPluginClassId();
