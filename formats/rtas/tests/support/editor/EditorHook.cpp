// The editor hook of the test plug-in: the effect as it ships, with the
// small test editor in place of none, so that a host can open, place and
// draw the editor through the plug-in's entry table.

#include "audio/plugin/ProductHooks.h"
#include "formats/rtas/tests/support/TestGUI.h"

#include <cstdlib>

Tavrel::Audio::Plugin::IPluginGUI* CreatePluginGUI()
{
    using TavrelExt::RTASPlugin::Testing::CTestGUI;
    CTestGUI* gui = new CTestGUI;
    gui->SetOpenThrows(std::getenv(CTestGUI::kThrowingEditorVariable) != nullptr);
    return gui;
}
