#include "editor/AudioPluginSkinGUI.h"
#include "effect/ProductDefinition.h"

// The plug-in's editor: the skinned editor over the product's skins.
Tavrel::Audio::Plugin::IPluginGUI* CreatePluginGUI() { return Tavrel::Audio::Plugin::CreateAudioPluginSkinGUI(); }
