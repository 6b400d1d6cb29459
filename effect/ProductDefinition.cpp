/*
 * Answers the questions a plug-in framework asks about this product through free functions: its
 * names, codes, class id and options, and the filter that does the processing. The two info
 * getters hand out references to function-local statics, so repeated calls yield the same object,
 * while the options and ids are built anew for each call. No function here depends on another
 * having run first.
 */
#include "effect/ProductDefinition.h"

#include "effect/StereoDrevak.h"

namespace {

const Tavrel::Audio::DSP::CFilterProductInfo& ProductInfo()
{
    // Built by the first caller, released at process exit.
    static const Tavrel::Audio::DSP::CFilterProductInfo info(
        "Orvane Audio", "Orvane's Drevak", "1.0", "Copyright (c) Orvane Audio. All rights reserved.", "",
        Tavrel::Audio::DSP::kFilterCategoryDistortion, "OV Drevak");
    return info;
}

const Tavrel::Audio::Plugin::CPackageInfo& PackageInfo()
{
    // Built by the first caller, released at process exit.
    static const Tavrel::Audio::Plugin::CPackageInfo info("Orvane Audio", "Orvane's Drevak", "");
    return info;
}

} // namespace

// Makes a new filter on each call and hands over the raw pointer; nothing here keeps or deletes
// it, so releasing it falls to the caller.
Tavrel::Audio::DSP::IFilter* CreatePluginFilter() { return new PluginsFilters::CStereoDrevak(); }

const Tavrel::Audio::DSP::IConstFilterProductInfo& GetPluginProductInfo() { return ProductInfo(); }

const Tavrel::Audio::Plugin::IPackageInfo& GetPluginPackageInfo() { return PackageInfo(); }

double GetDefaultOutputDataRefreshRate() { return 50.0; }

Tavrel::Audio::Plugin::CAudioPluginOptions GetPluginOptions()
{
    Tavrel::Audio::Plugin::CAudioPluginOptions options;
    options.stateSaving = true;
    options.maxUndoStates = 128;
    options.guiOption1 = true;
    options.guiOption2 = true;
    options.numericEffectTypeIds = false;
    options.guiOption3 = false;
    options.guiDrivenRelease = false;
    options.guiDrivenProgramChanges = false;
    return options;
}

std::uint32_t GetManufacturerCode() { return PluginsFilters::MakeFourCharCode("orvn"); }

std::uint32_t GetProductCode() { return PluginsFilters::MakeFourCharCode("vuza"); }

bool HasMonoEffectType() { return false; }

std::uint32_t GetSecondManufacturerCode() { return PluginsFilters::MakeFourCharCode("Orva"); }

const char* GetBundleIdentifierPrefix() { return "com.orvaneaudio"; }

Tavrel::Audio::Plugin::CPluginClassId GetPluginClassId()
{
    // Four 32-bit words, 128 bits in all; data stored under this id no longer matches if any word
    // changes.
    return Tavrel::Audio::Plugin::CPluginClassId{{0xB72E46BBu, 0x6648894Du, 0x34A0F8A4u, 0x54C73504u}};
}
