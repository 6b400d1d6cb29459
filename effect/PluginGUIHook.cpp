#include "effect/ProductDefinition.h"

// The editor arrives with the skin engine; until then the plug-in has none.
Tavrel::Audio::Plugin::IPluginGUI* CreatePluginGUI() { return nullptr; }
