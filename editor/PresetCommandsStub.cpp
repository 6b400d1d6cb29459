// Empty preset commands so the editor links until the real ones arrive.
#include "editor/AudioPluginSkinGUI.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

void CAudioPluginSkinGUI::LoadPreset() {}
void CAudioPluginSkinGUI::NextPreset() {}
void CAudioPluginSkinGUI::PreviousPreset() {}
void CAudioPluginSkinGUI::SaveCurrentPreset() {}
void CAudioPluginSkinGUI::SavePreset() {}
void CAudioPluginSkinGUI::SaveAsDefaultPreset() {}
void CAudioPluginSkinGUI::ClearUserDefault() {}
void CAudioPluginSkinGUI::ResetPresetMIDISettings() {}
void CAudioPluginSkinGUI::CopyPreset() {}
void CAudioPluginSkinGUI::PastePreset() {}
bool CAudioPluginSkinGUI::CanPastePreset() const { return false; }
void CAudioPluginSkinGUI::UpdateCurrentPresetInfo() {}
void CAudioPluginSkinGUI::SaveUndoStateLater() {}
void CAudioPluginSkinGUI::SaveUndoState() {}
Core::CCharString CAudioPluginSkinGUI::GetPresetClipboardType() const { return Core::CCharString(); }

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
