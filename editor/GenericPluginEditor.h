#pragma once

// The editor of a hosted plug-in that has none of its own: a plug-in editor
// in its mode for hosted plug-ins (it polls the values it shows, since a
// hosted plug-in's parameters may change without a word), over a
// connections table holding only the plug-in's product, its processor's
// process information and its parameters, on the skin the slot names. The
// skin sees the parameters as the product's own skins see theirs
// ("dsp.input0"...).
//
// GUI thread only; the plug-in must outlive the editor.

#include "audio/host/action/LoadAudioPluginAction.h"
#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/GUIConnections.h"
#include "editor/AudioPluginSkinGUI.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CGenericPluginEditor : public PluginHost::IGenericEditor
{
public:
    CGenericPluginEditor(IAudioPlugin& plugin, const char* skinPath);
    CGenericPluginEditor(const CGenericPluginEditor&) = delete;
    CGenericPluginEditor& operator=(const CGenericPluginEditor&) = delete;
    ~CGenericPluginEditor() override;

    IPluginEditor* GetEditor() override { return &m_editor; }
    CAudioPluginSkinGUI& GetGUI() { return m_gui; }

private:
    CGUIConnections m_connections;
    CAudioPluginSkinGUI m_gui;
    CPluginEditor m_editor;
};

// The slots' maker of generic editors (never null).
PluginHost::IGenericEditor* CreateGenericPluginEditor(IAudioPlugin& plugin, const char* skinPath);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
