#pragma once

// The faces of skin-hosting widgets and window elements that the skin UI
// builder publishes into a skin's model: the loaded state and window
// opacity of a widget that runs a skin, the two sources of a sub-skin, and
// the visibility and modality of a window element.
//
// GUI thread only; nothing is locked.

#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/GraphicsObject.h"
#include "gui/LightWidget.h"
#include "gui/Window.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
class IConstAction;
} // namespace Objects
} // namespace DataModel
namespace AppEngine {

class ISkinUI;

// A widget that loads and runs a skin.
class ISkinWidget
{
public:
    // True once the skin has loaded without error.
    virtual bool IsLoaded() const = 0;
    // Fired when the loaded state changes.
    virtual Core::IEventProvider& GetLoadedEvent() = 0;
    // The opacity (0..1) of the window that hosts the skin; a skin embedded
    // in a light widget reads 1 and ignores writes. (Named apart from the
    // widget's own opacity, which a skin-hosting widget also has.)
    virtual double GetWindowOpacity() const = 0;
    virtual void SetWindowOpacity(double opacity) = 0;

    // What the root element of a skin hands the widget that hosts it, and
    // where the skin's widgets go: the native widget, or else the light
    // widget. A host that keeps none of these values ignores them.
    virtual GUI::IWidget* GetWidget() { return nullptr; }
    virtual GUI::ILightWidget* GetLightWidget() { return nullptr; }
    virtual void SetAuthor(const char*) {}
    virtual void SetComment(const char*) {}
    virtual void SetName(const char*) {}
    virtual void SetLanguageVersion(const char*) {}
    virtual void SetEngineVersion(const char*) {}
    virtual void SetShowInfo(bool) {}
    virtual void SetShowWarnings(bool) {}
    // The loaded skin the widget builds into; null for a widget that loads
    // none.
    virtual const ISkinUI* GetSkinUI() const { return nullptr; }
    virtual ISkinUI* GetSkinUI() { return nullptr; }
    virtual void SetRefreshPriority(int) {}
    // Takes the graphics (null: none).
    virtual void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) { delete graphics; }
    // The action a right click runs (null: none); not owned.
    virtual void SetRightClickAction(DataModel::Objects::IConstAction*) {}
    virtual DataModel::Objects::IConstAction* GetRightClickAction() const { return nullptr; }

    virtual ~ISkinWidget() = default;
};

// What the bindings see of a window-less sub-skin host (the skin UI's
// CGUISubSkinLightWidget derives from it): its source, either a file path or
// an inner TUIML text; setting the one in use to the text it already holds
// does nothing, anything else makes the text the source of its kind,
// reloads the sub-skin (LoadSource) and fires the event of that kind.
class CSubSkinSourceWidget : public GUI::CLightWidget, public virtual ISkinWidget
{
public:
    enum ESourceKind
    {
        kSourceNone,
        kSourcePath,
        kSourceInnerTUIML
    };

    CSubSkinSourceWidget() = default;
    ~CSubSkinSourceWidget() override = default;

    // Never null; empty when unset.
    const char* GetSrc() const { return m_src.GetString(); }
    const char* GetInnerTUIML() const { return m_innerTUIML.GetString(); }
    // A null text counts as empty. A path is normalised first.
    void SetSrc(const char* path);
    void SetInnerTUIML(const char* text);
    ESourceKind GetSourceKind() const { return m_kind; }

    Core::IEventProvider& GetSrcChangedEvent() { return m_srcChanged; }
    Core::IEventProvider& GetInnerTUIMLChangedEvent() { return m_innerTUIMLChanged; }

    // ISkinWidget: the loaded state is what the last load reported; the
    // opacity is that of an embedded skin.
    bool IsLoaded() const override { return m_loaded; }
    Core::IEventProvider& GetLoadedEvent() override { return m_loadedChanged; }
    double GetWindowOpacity() const override { return 1.0; }
    void SetWindowOpacity(double) override {}
    GUI::ILightWidget* GetLightWidget() override { return this; }

protected:
    // Loads the sub-skin from the source now in use; true on success.
    virtual bool LoadSource(ESourceKind kind, const char* source) = 0;
    // LoadSource on the source in use; the loaded state takes its result.
    void Reload();
    // A change fires the loaded event.
    void SetLoaded(bool loaded);

private:

    Core::CCharString m_src;
    Core::CCharString m_innerTUIML;
    ESourceKind m_kind = kSourceNone;
    bool m_loaded = false;
    Core::CEventProvider m_srcChanged;
    Core::CEventProvider m_innerTUIMLChanged;
    Core::CEventProvider m_loadedChanged;
};

// Controls the window of a window element; the window, when there is one,
// is not owned and must outlive the controller's use. The UI builder's
// controller extends what showing a window does (published objects reach
// the extension through the virtual setters).
class CWindowController
{
public:
    explicit CWindowController(GUI::IWindow* window = nullptr) : m_window(window) {}
    virtual ~CWindowController() = default;

    void SetWindow(GUI::IWindow* window) { m_window = window; }
    GUI::IWindow* GetWindow() const { return m_window; }

    // False without a window.
    bool IsVisible() const { return m_window != nullptr && m_window->IsVisible(); }
    virtual void SetVisible(bool visible);
    bool IsModal() const { return m_modal; }
    // On a change, and when there is a window, the window is made modal
    // exactly while it is both visible and modal.
    virtual void SetModal(bool modal);

protected:
    GUI::IWindow* m_window;
    bool m_modal = false;
};

} // namespace AppEngine
} // namespace Tavrel
