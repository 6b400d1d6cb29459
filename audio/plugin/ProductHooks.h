#pragma once

// The product hooks: the functions through which a host bridge and this
// framework learn which product a plug-in is and build the parts of each of
// its instances. This framework declares them; the product defines every
// one of them, once, at global scope, in the image that becomes the plug-in
// module (PluginModule.h finds the module through GetPluginPackageInfo).
//
// None takes an argument. A product keeps no state behind them apart from
// its static descriptions, built on first use and kept until the process
// ends; everything else they return is either a new object handed to the
// caller or a constant. Any thread may call them at any time, so a product
// takes no lock in them.

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/plugin/PackageInfo.h"
#include "audio/plugin/PluginDefinition.h"
#include "audio/plugin/PluginGUI.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// A 16-byte class identifier as four 32-bit words.
struct CPluginClassId
{
    std::uint32_t words[4];
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

// A new effect; the caller owns it. Every call makes an independent effect.
Tavrel::Audio::DSP::IFilter* CreatePluginFilter();
// A new editor object, owned by the caller; null while the product has no
// editor (the plug-in then runs without one).
Tavrel::Audio::Plugin::IPluginGUI* CreatePluginGUI();
// The plug-in's own product description: the same object on every call, not
// owned by the caller. It takes precedence over the effect chain's own
// description.
const Tavrel::Audio::DSP::IConstFilterProductInfo& GetPluginProductInfo();
// The package description: the same object on every call, not owned by the
// caller.
const Tavrel::Audio::Plugin::IPackageInfo& GetPluginPackageInfo();
// The default rate, in Hz, at which meters and curves are published.
double GetDefaultOutputDataRefreshRate();
// The plug-in's options, a fresh record on every call.
Tavrel::Audio::Plugin::CAudioPluginOptions GetPluginOptions();
// The maker's four-character code (the first character in the most
// significant byte); a host bridge also names its saved-state chunk with it.
std::uint32_t GetManufacturerCode();
// The product's four-character code.
std::uint32_t GetProductCode();
// True when a host bridge is to add a mono-in, mono-out effect type of its
// own to an effect whose only I/O configuration is another.
bool HasMonoEffectType();
// A second four-character code of the maker.
std::uint32_t GetSecondManufacturerCode();
// The maker's bundle-identifier prefix in reverse-domain form, a constant.
const char* GetBundleIdentifierPrefix();
// The plug-in's class identifier.
Tavrel::Audio::Plugin::CPluginClassId GetPluginClassId();
