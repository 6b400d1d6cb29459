/*
 * Points a connections table at one plug-in's product, process information and parameters, gives
 * the skin GUI that table and a skin file, and offers a factory whose caller receives a newly
 * allocated editor.
 */
#include "editor/GenericPluginEditor.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

CGenericPluginEditor::CGenericPluginEditor(IAudioPlugin& plugin, const char* skinPath) : m_editor(m_gui)
{
    IAudioProcessor& processor = plugin.GetAudioProcessor();
    m_connections.productInfo = &plugin.GetProductInfo();
    m_connections.processInfo = &processor.GetProcessInfo();
    m_connections.inputParams = &processor.GetParams();
    m_gui.SetPollSources(true);
    m_gui.SetConnections(&m_connections);
    m_gui.SetUseDefaultSkin(false);
    m_gui.SetSkinFile(skinPath);
}

// Detaches the table while both it and the GUI still exist.
CGenericPluginEditor::~CGenericPluginEditor() { m_gui.SetConnections(nullptr); }

PluginHost::IGenericEditor* CreateGenericPluginEditor(IAudioPlugin& plugin, const char* skinPath)
{
    return new CGenericPluginEditor(plugin, skinPath);
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
