#pragma once

// The plug-in module: the code image that holds the product's definition
// hooks (the product's shared object, which links this framework). Its file
// names the plug-in's preferences folder and its data folder "<stem> data"
// beside it (FilePaths.h).
//
// The module is found through the address of the package-description hook
// `GetPluginPackageInfo`, which the product defines. The framework refers to
// the hook weakly: when no product is loaded in the process (the framework's
// own tests, a tool without a product), the module is the image of this
// framework code instead and there is no product package description.

#include "audio/plugin/PackageInfo.h"
#include "audio/plugin/PluginDefinition.h"
#include "foundation/system/Module.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// The image that holds the product hooks, else the one of this code.
System::CModule GetPluginModule();

// The product's own package description (its hook's result), or null when
// no product is loaded.
const IPackageInfo* GetProductPackageInfo();

// Fills everything of a plug-in definition but the filter from the
// product's hooks, as a host bridge does when it opens an instance: a new
// editor (CreatePluginGUI, owned by the definition's taker), the product and
// package descriptions, the default output refresh rate and the options.
// False, leaving the definition as it was, when no product is loaded.
bool FillDefinitionFromProduct(CAudioPluginDefinition& definition);

// Replaces the data folder of the plug-in module (GetPluginDataPath) for the
// rest of the process, or until the next call; null or empty restores the
// folder beside the module. For tests and tools that run the plug-in on data
// kept elsewhere. Thread-safe; meant to be called before any configuration
// is built.
void SetPluginDataPathOverride(const char* path);
// A new[] copy of the override in force, or null when there is none.
char* GetPluginDataPathOverride();

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
