#pragma once

// Loads one skin document (a file, or a text held in memory) into a widget
// that hosts a whole skin. The document is read twice with the skin
// reader: a pre-parse pass, in which nothing is built and the model only
// learns which object ids the skin requires, and the build pass, in which
// the model factory makes the model objects and the UI element handlers
// make the layout cells, widgets and windows. A host that publishes its
// own objects between the passes pre-parses first, publishes, and then
// loads: the load skips its own pre-parse once.
//
// The factory handles the root element "SKIN" itself: its attributes go to
// the hosting widget, it makes the root of the widget tree and the skin's
// background, publishes "window.opacity" and "window.loaded", and its end
// runs the end of the model and opens what was built.
//
// A skin file that leads, through the sub-skins it loads, back to a file
// being loaded on this thread, or that nests more than kMaxNesting loads,
// is refused with an error naming it.
//
// Used only by the thread that loads the skin; nothing is locked.

#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "SkinEngine/bindings/SkinHosts.h"

namespace Tavrel {
namespace AppEngine {

class CModelState;

class CSkinUIFactory
{
public:
    // Loads of skin files nested inside one another on one thread.
    static const int kMaxNesting = 8;

    // Nothing is owned; `resources` may be null for the process's; the
    // widget's loaded skin (GetSkinUI) must not be null.
    CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* widget,
                   GUI::CResourcesManager* resources, ISkinUI* parentSkin);
    CSkinUIFactory(const CSkinUIFactory&) = delete;
    CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;
    ~CSkinUIFactory();

    // Both passes (the pre-parse unless one ran just before); the state, not
    // owned and possibly null, is applied to the model the build makes. A
    // failed pre-parse stops a file's load, not a text's.
    bool LoadSkinFile(const char* path, CModelState* state);
    bool LoadSkinString(const char* text, CModelState* state);
    // The pre-parse pass alone.
    bool PreParseSkinFile(const char* path);
    bool PreParseSkinString(const char* text);

    bool RegisterCustomWidget(const char* name, ICustomWidgetFactory* factory, bool owned)
    {
        return m_handler.RegisterCustomWidget(name, factory, owned);
    }
    // A fresh root record for the handler set, whose element context is
    // emptied; what an interrupted pass left queued is destroyed unrun.
    void ResetHandler();

    CSkinUIElementsHandler& GetHandler() { return m_handler; }
    bool IsPreParsed() const { return m_preParsed; }
    static const char* GetLanguageVersion() { return "2.3"; }

private:
    class CNestingGuard;
    typedef bool (CSkinParser::*ParseFunction)(const char*);

    void Log(int type, const char* text) const;
    bool PreParse(ParseFunction parse, const char* source, const char* message);
    bool Build(ParseFunction parse, const char* source, const char* message, CModelState* state);
    bool OnSkinElementPreParse(const Containers::IConstNamedAttributes& attributes);
    bool OnSkinElementStart(const Containers::IConstNamedAttributes& attributes);
    bool OnSkinElementEnd();
    // Steps of the SKIN start.
    bool ReadRightClickAction(const Containers::IConstNamedAttributes& attributes);
    Graphics::I2DGraphics* CreateBackground(const Containers::IConstNamedAttributes& attributes, bool sensitive,
                                            Core::C2DSize& size, bool& fit);
    // Sets the widget's window opacity when the attribute is given.
    void ReadWindowOpacity(const Containers::IConstNamedAttributes& attributes);
    bool PublishWindowObjects();

    Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    bool m_preParsed = false;
    ISkinWidget* m_widget;
    bool m_lightRoot = false;
    ISkinUI* m_parentSkin;
    CSkinUIElementsHandler m_handler;
};

} // namespace AppEngine
} // namespace Tavrel
