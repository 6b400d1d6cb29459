/*
 * Gives the action's property, parameter and editor window handlers empty bodies, so calling them
 * changes no state. GetPluginEditor returns null for every plug-in and leaves its argument unused.
 * ShowEditor ignores both its flags, so when ShowEditorOrReportError calls it and then asks for
 * the running plug-in, nothing has changed in between. The loading code sets the slot's value
 * itself and does not depend on a result from here.
 */
#include "SkinEngine/hosting/LoadAudioPluginAction.h"

#include "gui/hosting/PluginEditorWindow.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

void CLoadAudioPluginAction::OnPluginPropertyChanged() {}
void CLoadAudioPluginAction::UpdatePluginName() {}
void CLoadAudioPluginAction::OnTrackUndoChanged() {}
void CLoadAudioPluginAction::OnAliveChanged() {}
void CLoadAudioPluginAction::OnBypassChanged() {}
void CLoadAudioPluginAction::OnShowEditorChanged() {}
void CLoadAudioPluginAction::PositionEditorWindow() {}
void CLoadAudioPluginAction::OnSkinWidgetMoved() {}
void CLoadAudioPluginAction::OnHostedParamBeginCapture() {}
void CLoadAudioPluginAction::OnHostedParamValueChanged() {}
void CLoadAudioPluginAction::OnHostedParamEndCapture() {}
void CLoadAudioPluginAction::NotifyStateChanged() {}
void CLoadAudioPluginAction::CommitStateChange() {}
void CLoadAudioPluginAction::OnEditorWindowClosed() {}
void CLoadAudioPluginAction::OnEditorWindowMoved() {}
void CLoadAudioPluginAction::ShowEditor(bool, bool) {}
void CLoadAudioPluginAction::DetachPlugin() {}
void CLoadAudioPluginAction::OpenEditor(GUI::NativeWindowHandle) {}
Plugin::IPluginEditor* CLoadAudioPluginAction::GetPluginEditor(Plugin::IAudioPlugin&) { return nullptr; }
void CLoadAudioPluginAction::DeleteEditorWindow() {}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
