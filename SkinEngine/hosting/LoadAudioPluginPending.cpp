#include "SkinEngine/hosting/LoadAudioPluginAction.h"

// Stand-ins for the loading, clipboard and mapping operations until their
// own files define them; whoever defines them deletes this file.

namespace Tavrel {
namespace Audio {
namespace PluginHost {

void CLoadAudioPluginAction::LoadVSTPlugin() {}
void CLoadAudioPluginAction::LoadVST3Plugin() {}
void CLoadAudioPluginAction::LoadAUPlugin() {}
void CLoadAudioPluginAction::RelocateVSTPlugin() {}
void CLoadAudioPluginAction::RelocateVST3Plugin() {}
void CLoadAudioPluginAction::CopyPlugin() {}
void CLoadAudioPluginAction::CutPlugin() {}
void CLoadAudioPluginAction::PastePlugin() {}
void CLoadAudioPluginAction::PastePluginWithMap() {}
void CLoadAudioPluginAction::UnloadPlugin() {}
void CLoadAudioPluginAction::ShowEditorOrReportError(bool show, bool updateShowParameter)
{
    ShowEditor(show, updateShowParameter);
}
DSP::CAudioInitConfig CLoadAudioPluginAction::GetAudioInitInfo() const { return DSP::CAudioInitConfig(); }
bool CLoadAudioPluginAction::IsPasteEnabled() const { return false; }
bool CLoadAudioPluginAction::IsPasteWithMapEnabled() const { return false; }

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
