#pragma once

// Application widgets in a skin. An application registers a factory under
// an element name; each element of that name creates a custom widget, which
// draws into the native graphics context and may take keyboard and mouse
// events. The wrapper is the light widget that carries it: its look asks
// the custom widget's drawing part, and its targets offer each event to the
// custom widget first, falling back to the light widget's own behaviour.
// The custom widget finds its model objects through a connect object: in
// the pre-parse pass the ids it asks for only become required; in the link
// phase it gets the objects.
//
// GUI thread only; nothing is locked.

#include "SkinEngine/model/ConnectCommands.h"
#include "SkinEngine/model/CustomActions.h"
#include "SkinEngine/reader/ObjectsDictionary.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/Disconnect.h"
#include "foundation/core/MessageLog.h"
#include "foundation/system/ThreadInvoker.h"
#include "foundation/system/TimerProvider.h"
#include "graphics/GraphicsBase.h"
#include "gui/Events.h"

#include <memory>
#include "gui/LightWidget.h"

namespace Tavrel {
namespace AppEngine {

class CSkinModelFactory;
class ISkinModel;

// What a custom widget may ask of the light widget that carries it.
class IAppGuiNotifier
{
public:
    // Redraws that rectangle of the widget (its own coordinates).
    virtual void Invalidate(int x, int y, int width, int height) = 0;
    virtual ~IAppGuiNotifier() = default;
};

// The model access handed to a custom widget while it connects: the custom
// actions' model access, and the widget's notifier.
class IAppGuiConnect : public virtual IAppModelConnect
{
public:
    virtual IAppGuiNotifier* GetWidget() = 0;
    ~IAppGuiConnect() override = default;
};

// The parts of a custom widget, as the application implements them.
class ICustomWidgetGraphics
{
public:
    // -1: no preference.
    virtual int GetPreferredWidth() const = 0;
    virtual int GetPreferredHeight() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    // `context`: the surface's native context (cairo_t*), null when it has
    // none.
    virtual void Draw(void* context) const = 0;
    virtual bool IsTransparent() const = 0;
    virtual bool HitTest(int x, int y) const = 0;
    virtual ~ICustomWidgetGraphics() = default;
};

// Each answers whether it handled the event.
class ICustomWidgetKeyboard
{
public:
    virtual bool AcceptsKey(const GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyDown(const GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyUp(const GUI::IKeyEvent& event) = 0;
    virtual void OnFocusGained(const GUI::IEvent& event) = 0;
    virtual void OnFocusLost(const GUI::IEvent& event) = 0;
    virtual ~ICustomWidgetKeyboard() = default;
};

class ICustomWidgetMouse
{
public:
    virtual bool OnLeftButtonDown(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftButtonUp(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftDoubleClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonDown(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonUp(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightDoubleClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseEnter(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseMove(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseHover(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseLeave(const GUI::IEvent& event) = 0;
    virtual bool OnMouseDrag(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseWheel(const GUI::IMouseWheelEvent& event) = 0;
    virtual ~ICustomWidgetMouse() = default;
};

class ICustomWidget
{
public:
    // Returns the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    virtual bool Connect(IAppGuiConnect& connect) = 0;
    virtual void Disconnect() = 0;
    // Each null when the widget has no such part.
    virtual ICustomWidgetGraphics* GetGraphics() = 0;
    virtual ICustomWidgetKeyboard* GetKeyboard() = 0;
    virtual ICustomWidgetMouse* GetMouse() = 0;
    virtual ~ICustomWidget() = default;
};

class ICustomWidgetFactory
{
public:
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // A new widget (the caller owns it) from the element's attributes, or
    // null when it cannot make one.
    virtual ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) = 0;
    virtual ~ICustomWidgetFactory() = default;
};

// The look of the wrapper: the drawing part of the custom widget (not
// owned), or nothing.
class CCustomWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    explicit CCustomWidgetGraphics(ICustomWidget* widget) : m_widget(widget) {}

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override;
    // Both dimensions reach the drawing part and are stored clamped at 0.
    void SetSize(const Core::C2DSize& size) override;

private:
    ICustomWidgetGraphics* Part() const { return m_widget != nullptr ? m_widget->GetGraphics() : nullptr; }

    ICustomWidget* m_widget;
};

class CCustomWidgetKeyboardHandler : public GUI::CKeyboardTarget
{
public:
    CCustomWidgetKeyboardHandler(ICustomWidget* widget, GUI::IKeyboardTarget* defaultTarget)
        : GUI::CKeyboardTarget(defaultTarget), m_widget(widget)
    {
    }

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    void OnFocusGained(const GUI::IEvent& event) override;
    void OnFocusLost(const GUI::IEvent& event) override;

private:
    ICustomWidgetKeyboard* Part() const { return m_widget != nullptr ? m_widget->GetKeyboard() : nullptr; }

    ICustomWidget* m_widget;
};

class CCustomWidgetMouseHandler : public GUI::CMouseTarget
{
public:
    CCustomWidgetMouseHandler(ICustomWidget* widget, GUI::IMouseTarget* defaultTarget)
        : GUI::CMouseTarget(defaultTarget), m_widget(widget)
    {
    }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftClick(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightClick(const GUI::IMouseEvent& event) override;
    void OnRightDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseMove(const GUI::IMouseEvent& event) override;
    void OnMouseHover(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    void OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

private:
    ICustomWidgetMouse* Part() const { return m_widget != nullptr ? m_widget->GetMouse() : nullptr; }

    ICustomWidget* m_widget;
};

class CCustomWidgetWrapper : public GUI::CLightWidget, public virtual IAppGuiNotifier, public virtual Core::IDisconnect
{
public:
    // Takes the widget over (may be null).
    explicit CCustomWidgetWrapper(ICustomWidget* widget);
    ~CCustomWidgetWrapper() override;

    ICustomWidget* GetWidget() const { return m_widget; }

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    using GUI::CLightWidget::GetGraphics;
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_keyboard; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouse; }
    // The light widget's targets that the handlers fall back on.
    GUI::IKeyboardTarget* GetDefaultKeyboardTarget() { return GUI::CLightWidget::GetOwnKeyboardTarget(); }
    GUI::IMouseTarget* GetDefaultMouseTarget() { return GUI::CLightWidget::GetOwnMouseTarget(); }

    using GUI::CLightWidget::Invalidate;
    void Invalidate(int x, int y, int width, int height) override;
    // Disconnects the custom widget from the model.
    void Disconnect() override;

private:
    ICustomWidget* m_widget;
    CCustomWidgetGraphics m_graphics;
    CCustomWidgetKeyboardHandler m_keyboard;
    CCustomWidgetMouseHandler m_mouse;
};

// The model access of both passes, as custom actions have it (the pre-parse
// requires every id asked for and gives nothing; the link phase finds the
// objects of the model being built). Neither the factory nor the wrapper is
// owned.
class CPreProGuiConnect : public CPreProAppModel, public virtual IAppGuiConnect
{
public:
    CPreProGuiConnect(CSkinModelFactory& factory, CCustomWidgetWrapper& wrapper)
        : CPreProAppModel(factory), m_wrapper(wrapper)
    {
    }
    IAppGuiNotifier* GetWidget() override { return &m_wrapper; }

private:
    CCustomWidgetWrapper& m_wrapper;
};

class CLinkGuiConnect : public CLinkAppModel, public virtual IAppGuiConnect
{
public:
    CLinkGuiConnect(CSkinModelFactory& factory, CCustomWidgetWrapper& wrapper)
        : CLinkAppModel(factory), m_wrapper(wrapper)
    {
    }
    IAppGuiNotifier* GetWidget() override { return &m_wrapper; }

private:
    CCustomWidgetWrapper& m_wrapper;
};

// Connects a wrapper's custom widget in the link phase, with the model
// factory's log while it connects.
class CCustomWidgetConnect : public virtual IBuildCommand
{
public:
    CCustomWidgetConnect(CSkinModelFactory& factory, Core::IMessageLog* log, CCustomWidgetWrapper& wrapper)
        : m_factory(factory), m_log(log), m_wrapper(wrapper)
    {
    }
    bool Execute() override;

private:
    CSkinModelFactory& m_factory;
    Core::IMessageLog* m_log;
    CCustomWidgetWrapper& m_wrapper;
};

// What the bridge needs of the UI elements handler that parses the skin.
class ICustomWidgetHost
{
public:
    virtual CSkinModelFactory& GetModelFactory() = 0;
    virtual Core::IMessageLog* GetMessageLog() = 0;
    // The element's text state (font, colour) from its attributes.
    virtual void PrepareTextState(const Containers::IConstNamedAttributes& attributes) = 0;
    // Places the wrapper as a light widget with the element's common
    // attributes; the host owns a placed widget from then on, a refused one
    // (false) stays the caller's.
    virtual bool PlaceLightWidget(GUI::CLightWidget* widget, const Containers::IConstNamedAttributes& attributes,
                                  bool mouseSensitive, const Core::C2DSize& size, bool widthFree, bool heightFree,
                                  bool preferredFree) = 0;
    // Run in the link phase ("Linking objects..."), results and-ed into the
    // build's; the host owns the command.
    virtual void QueueLinkCommand(IBuildCommand* command) = 0;
    virtual ~ICustomWidgetHost() = default;
};

// One registered element name and its factory (owned when so given). The
// factory is shared with the collections of the skin, whose items are built
// after the handler set that read the element is gone.
class CCustomWidgetParser
{
public:
    CCustomWidgetParser(ICustomWidgetHost& host, const char* name, ICustomWidgetFactory* factory, bool owned);
    CCustomWidgetParser(ICustomWidgetHost& host, const char* name, std::shared_ptr<ICustomWidgetFactory> factory);
    CCustomWidgetParser(const CCustomWidgetParser&) = delete;
    CCustomWidgetParser& operator=(const CCustomWidgetParser&) = delete;

    const char* GetElementName() const { return m_name.GetString(); }
    const std::shared_ptr<ICustomWidgetFactory>& GetFactory() const { return m_factory; }
    bool OnPreParse(const Containers::IConstNamedAttributes& attributes);
    bool OnParse(const Containers::IConstNamedAttributes& attributes);

private:
    ICustomWidgetHost& m_host;
    Core::CCharString m_name;
    std::shared_ptr<ICustomWidgetFactory> m_factory;
};

} // namespace AppEngine
} // namespace Tavrel
