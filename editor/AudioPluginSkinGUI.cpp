#include "editor/AudioPluginSkinGUI.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

CAudioPluginSkinGUI::CAudioPluginSkinGUI()
    : m_skinChangedCommand(this, &CAudioPluginSkinGUI::OnPluginStateChanged),
      m_sizeHandler(this, &CAudioPluginSkinGUI::OnSkinSizeChanged),
      m_resizeCommand(this, &CAudioPluginSkinGUI::ApplySkinSize),
      m_skinStateHandler(this, &CAudioPluginSkinGUI::OnSkinStateChanged),
      m_skinModifiedHandler(this, &CAudioPluginSkinGUI::OnSkinStateModified),
      m_wakeUpCommand(this, &CAudioPluginSkinGUI::OnWakeUp),
      m_openMenuAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::OpenMenu),
      m_presetsMenuAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::OpenPresetsMenu),
      m_loadPresetAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::LoadPreset),
      m_nextPresetAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::NextPreset),
      m_previousPresetAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::PreviousPreset),
      m_aboutAction(m_container.GetThreadInvoker(), this, &CAudioPluginSkinGUI::DisplayAbout),
      m_saveAction(this, &CAudioPluginSkinGUI::SaveCurrentPreset),
      m_saveAsAction(this, &CAudioPluginSkinGUI::SavePreset),
      m_saveAsDefaultAction(this, &CAudioPluginSkinGUI::SaveAsDefaultPreset),
      m_clearUserDefaultAction(this, &CAudioPluginSkinGUI::ClearUserDefault),
      m_manualAction(this, &CAudioPluginSkinGUI::OpenManual),
      m_websiteAction(this, &CAudioPluginSkinGUI::OpenWebsite),
      m_resetMIDIAction(this, &CAudioPluginSkinGUI::ResetPresetMIDISettings),
      m_legalAction(this, &CAudioPluginSkinGUI::OpenLegalInformation),
      m_copyAction(this, &CAudioPluginSkinGUI::CopyPreset),
      m_pasteAction(this, &CAudioPluginSkinGUI::PastePreset, &CAudioPluginSkinGUI::CanPastePreset),
      m_showControlInputsCommand(this, &CAudioPluginSkinGUI::ShowControlInputSettings),
      m_showControlOutputsCommand(this, &CAudioPluginSkinGUI::ShowControlOutputSettings),
      m_clearInputDefaultsCommand(this, &CAudioPluginSkinGUI::ClearUseDefaultInputCCSettings),
      m_clearOutputDefaultsCommand(this, &CAudioPluginSkinGUI::ClearUseDefaultOutputCCSettings),
      m_presetInfoUpdater(m_container.GetTimerProvider(),
                          new CCommand(this, &CAudioPluginSkinGUI::UpdateCurrentPresetInfo), true),
      m_postToken(std::make_shared<CAudioPluginSkinGUI*>(this))
{
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI() { *m_postToken = nullptr; }

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream&) const { return true; }
void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections*) {}
bool CAudioPluginSkinGUI::Open(void* parent) { return parent != nullptr; }
void CAudioPluginSkinGUI::Close() {}
void CAudioPluginSkinGUI::SetVisible(bool) {}
Core::C2DSize CAudioPluginSkinGUI::GetSize() const { return Core::C2DSize(); }
double CAudioPluginSkinGUI::GetOpacity() const { return m_skinWidget.GetWindowOpacity(); }
Core::IEventProvider& CAudioPluginSkinGUI::GetOpacityChangedEvent() const
{
    return const_cast<AppEngine::CGUISkinWidget&>(m_skinWidget).GetOpacityChangedEvent();
}
void CAudioPluginSkinGUI::BeginStateChange() {}
void CAudioPluginSkinGUI::EndStateChange() {}
bool CAudioPluginSkinGUI::DeSerialize(const Serialization::IReadDataStream&) { return true; }
void CAudioPluginSkinGUI::SetBounds(int, int, int, int) {}
void CAudioPluginSkinGUI::Redraw() {}
void* CAudioPluginSkinGUI::GetNativeWindow() { return nullptr; }
bool CAudioPluginSkinGUI::RegisterCustomAction(const char*, AppEngine::ICustomActionFactory*, bool) { return false; }
bool CAudioPluginSkinGUI::RegisterCustomWidget(const char*, AppEngine::ICustomWidgetFactory*, bool) { return true; }
void CAudioPluginSkinGUI::DefineVariable(const char*, const char*) {}
void CAudioPluginSkinGUI::DisplayAbout() {}
void CAudioPluginSkinGUI::OpenSkinsWebPage() {}
void CAudioPluginSkinGUI::OpenWebsite() {}
void CAudioPluginSkinGUI::OpenManual() {}
void CAudioPluginSkinGUI::OpenMenu() {}
void CAudioPluginSkinGUI::OpenPresetsMenu() {}
void CAudioPluginSkinGUI::OpenLegalInformation() {}
void CAudioPluginSkinGUI::SerializeState(Serialization::IWriteDataStream&) const {}
void CAudioPluginSkinGUI::RestoreState(const Serialization::IReadDataStream&) {}
void CAudioPluginSkinGUI::ApplyBeginStateChange() {}
void CAudioPluginSkinGUI::ApplyEndStateChange() {}
bool CAudioPluginSkinGUI::LoadSkin() { return false; }
bool CAudioPluginSkinGUI::ChooseSkin() { return false; }
bool CAudioPluginSkinGUI::ReadGUIState(const Serialization::IReadDataStream&) { return false; }
void CAudioPluginSkinGUI::ApplyTempState(CTempState* state) { delete state; }
bool CAudioPluginSkinGUI::BuildSkin() { return false; }
void CAudioPluginSkinGUI::DefineSkinVariables() {}
void CAudioPluginSkinGUI::SelectPreset(IPreset*) {}
void CAudioPluginSkinGUI::ShowPresetSettings(int) {}
void CAudioPluginSkinGUI::SetProgramChangeChannel(int) {}
void CAudioPluginSkinGUI::SetChangedSincePresetLoaded(bool changed)
{
    if (changed == m_changedSincePresetLoaded)
        return;
    m_changedSincePresetLoaded = changed;
    m_changedSincePresetLoadedEvent.Notify();
}
DataModel::Objects::IConstAction* CAudioPluginSkinGUI::GetAction(const char*) { return nullptr; }
void CAudioPluginSkinGUI::OnPluginStateChanged() {}
void CAudioPluginSkinGUI::OnSkinSizeChanged() {}
void CAudioPluginSkinGUI::ApplySkinSize() {}
void CAudioPluginSkinGUI::OnSkinStateChanged() {}
void CAudioPluginSkinGUI::OnSkinStateModified() {}
void CAudioPluginSkinGUI::ClearUseDefaultInputCCSettings() {}
void CAudioPluginSkinGUI::ClearUseDefaultOutputCCSettings() {}

IPluginGUI* CreateAudioPluginSkinGUI() { return new CAudioPluginSkinGUI(); }
ICustomPluginGUI* CreateCustomAudioPluginSkinGUI() { return new CAudioPluginSkinGUI(); }

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
