#pragma once

// What the editor shows about the plug-in, and the documents it opens
// outside it: the about box (the product's about skin, or a message with the
// product's and the skin's texts when there is none to show), the maker's
// web pages, the user manual and the legal information folder. The editor
// owns one; it reads the core through the editor's connections and shows
// its windows over the editor's skin widget. GUI thread only.

#include "SkinEngine/ui/SkinWidget.h"
#include "audio/plugin/GUIConnections.h"
#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CEditorAboutBox
{
public:
    CEditorAboutBox(const CGUIConnections& connections, AppEngine::CGUISkinWidget& skinWidget)
        : m_connections(connections), m_skinWidget(skinWidget)
    {
    }
    CEditorAboutBox(const CEditorAboutBox&) = delete;
    CEditorAboutBox& operator=(const CEditorAboutBox&) = delete;

    // The about skin modally over the skin widget, else the about message.
    void DisplayAbout();
    void OpenSkinsWebPage();
    void OpenWebsite();
    void OpenManual();
    void OpenLegalInformation();
    // The paths (unchanged without data folders).
    void GetManualPath(Core::CCharString& path) const;
    void GetLegalInformationPath(Core::CCharString& path) const;

private:
    // The about box's message when there is no about skin to show.
    void ShowAboutMessage();
    // The maker's page at the path, for the plug-in ("?plugin").
    void OpenMakerPage(const char* path);

    const CGUIConnections& m_connections;
    AppEngine::CGUISkinWidget& m_skinWidget;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
