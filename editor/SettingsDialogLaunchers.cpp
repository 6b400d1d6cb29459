// The editor's settings dialog launchers: the current preset's form and the
// global form of the plug-in settings dialog.

#include "AudioPluginSkinGUI.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

void CAudioPluginSkinGUI::OpenPresetSettings() { ShowPresetSettings(-1); }

void CAudioPluginSkinGUI::ShowPresetSettings(int) {}

void CAudioPluginSkinGUI::OpenGlobalSettings() {}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
