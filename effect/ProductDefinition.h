#pragma once

// The product definition: this product's answers to the plug-in framework's
// product hooks (audio/plugin/ProductHooks.h), defined in
// ProductDefinition.cpp and PluginGUIHook.cpp.
//
// - CreatePluginFilter: a new two-channel PluginsFilters::CStereoDrevak.
// - CreatePluginGUI: none yet (null); the editor arrives with the skin
//   engine.
// - GetPluginProductInfo: "Orvane's Drevak" by "Orvane Audio", category 5.
// - GetPluginPackageInfo: vendor "Orvane Audio", product "Orvane's Drevak",
//   no variant.
// - GetDefaultOutputDataRefreshRate: 50 Hz.
// - GetPluginOptions: state saved, at most 128 undo states, the editor's
//   first two flags on and its third off, effect-type ids from decimal
//   digits, release and program changes by the core's own timers.
// - GetManufacturerCode "orvn" (also the saved-state chunk's identifier),
//   GetProductCode "vuza", GetSecondManufacturerCode "Orva".
// - HasMonoEffectType: false, the bridge adds no mono effect type.
// - GetBundleIdentifierPrefix: the maker's prefix in reverse-domain form.
// - GetPluginClassId: B72E46BB-6648894D-34A0F8A4-54C73504.

#include "audio/plugin/ProductHooks.h"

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

} // namespace PluginsFilters
