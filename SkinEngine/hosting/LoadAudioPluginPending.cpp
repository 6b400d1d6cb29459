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
bool CLoadAudioPluginAction::MapParameterInTable(CParamsMappingTable&, int) { return false; }
bool CLoadAudioPluginAction::MapParameter(int) { return false; }
void CLoadAudioPluginAction::ToggleParameterMapping(int) {}
void CLoadAudioPluginAction::MapAllParameters() {}
void CLoadAudioPluginAction::ToggleLearnMode() {}
void CLoadAudioPluginAction::StartLearning() {}
void CLoadAudioPluginAction::StopLearning() {}
void CLoadAudioPluginAction::ConnectMappedParameters() {}
void CLoadAudioPluginAction::DisconnectMappedParameters() {}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
