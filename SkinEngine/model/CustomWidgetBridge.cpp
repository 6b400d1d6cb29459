/*
 * Carries an application's custom widget inside a light widget. The parser makes the widget
 * through its factory: pre-parse connects a temporary one just to record the ids it needs, while
 * the real parse sizes it, has the host place it and queues its connection for the link phase.
 * Once placed, the wrapper's graphics pass drawing, hit tests and sizes to the widget's drawing
 * part, and its handlers offer input to the keyboard and mouse parts. The parts are asked for
 * again on each call, and a missing one leads to a default.
 */
#include "SkinEngine/model/CustomWidgetBridge.h"

#include "SkinEngine/model/SkinModelFactory.h"
#include "graphics/DrawSurface.h"

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;

namespace {

// Turns the -1 that stands for "no preference" into an empty dimension, as it does any other
// negative size.
int AtLeastZero(int value) { return value < 0 ? 0 : value; }

} // namespace

// ---------------------------------------------------------------------------
// CCustomWidgetGraphics

void CCustomWidgetGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    // The native context of this platform is the surface's cairo context.
    void* context = surface.GetObject(Runtime::TTypeInfo<Graphics::CairoContext>::TypeId());
    // A null context is passed on as it is, so the drawing part has to check for it.
    if (ICustomWidgetGraphics* part = Part())
        part->Draw(context);
}

// Without a drawing part no point is a hit.
bool CCustomWidgetGraphics::HitTest(const Core::C2DPoint& point) const
{
    ICustomWidgetGraphics* part = Part();
    return part != nullptr && part->HitTest(point.x, point.y);
}

// Without a drawing part nothing is painted, so the look counts as transparent.
bool CCustomWidgetGraphics::IsTransparent() const
{
    ICustomWidgetGraphics* part = Part();
    return part == nullptr || part->IsTransparent();
}

void CCustomWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    // The part and the base get the same clamped values, so they agree on the size: -1 by 30
    // becomes 0 by 30 in both.
    const Core::C2DSize clamped(AtLeastZero(size.width), AtLeastZero(size.height));
    if (ICustomWidgetGraphics* part = Part())
    {
        part->SetWidth(clamped.width);
        part->SetHeight(clamped.height);
    }
    Graphics::C2DGraphicsBase::SetSize(clamped);
}

// ---------------------------------------------------------------------------
// Keyboard and mouse forwarding

void CCustomWidgetKeyboardHandler::OnKeyDown(const GUI::IKeyEvent& event)
{
    // The base handling runs only when there is no keyboard part or the part answers false; a part
    // that returns true suppresses it.
    ICustomWidgetKeyboard* part = Part();
    if (part == nullptr || !part->OnKeyDown(event))
        GUI::CKeyboardTarget::OnKeyDown(event);
}

void CCustomWidgetKeyboardHandler::OnKeyUp(const GUI::IKeyEvent& event)
{
    ICustomWidgetKeyboard* part = Part();
    if (part == nullptr || !part->OnKeyUp(event))
        GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CCustomWidgetKeyboardHandler::AcceptsKey(const GUI::IKeyEvent& event)
{
    // Unlike the key events, the part's answer is final here: a false does not fall back to the
    // base.
    ICustomWidgetKeyboard* part = Part();
    return part != nullptr ? part->AcceptsKey(event) : GUI::CKeyboardTarget::AcceptsKey(event);
}

void CCustomWidgetKeyboardHandler::OnFocusGained(const GUI::IEvent& event)
{
    // Focus changes go to both, part first. The part returns nothing, so it cannot keep the base
    // from seeing them.
    if (ICustomWidgetKeyboard* part = Part())
        part->OnFocusGained(event);
    GUI::CKeyboardTarget::OnFocusGained(event);
}

void CCustomWidgetKeyboardHandler::OnFocusLost(const GUI::IEvent& event)
{
    if (ICustomWidgetKeyboard* part = Part())
        part->OnFocusLost(event);
    GUI::CKeyboardTarget::OnFocusLost(event);
}

// Defines one mouse handler with the same rule as the key events: the base acts only if the part
// is missing or answers false. Operation must name a method of both ICustomWidgetMouse and
// GUI::CMouseTarget, and Event must match the declared parameter, which differs for OnMouseLeave
// and OnMouseWheel.
#define TAVREL_FORWARD_MOUSE(Operation, Event)                                                                         \
    void CCustomWidgetMouseHandler::Operation(const Event& event)                                                      \
    {                                                                                                                  \
        ICustomWidgetMouse* part = Part();                                                                             \
        if (part == nullptr || !part->Operation(event))                                                                \
            GUI::CMouseTarget::Operation(event);                                                                       \
    }

TAVREL_FORWARD_MOUSE(OnLeftButtonDown, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnLeftButtonUp, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnLeftClick, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnLeftDoubleClick, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnRightButtonDown, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnRightButtonUp, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnRightClick, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnRightDoubleClick, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnMouseEnter, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnMouseMove, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnMouseHover, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnMouseLeave, GUI::IEvent)
TAVREL_FORWARD_MOUSE(OnMouseDrag, GUI::IMouseEvent)
TAVREL_FORWARD_MOUSE(OnMouseWheel, GUI::IMouseWheelEvent)

#undef TAVREL_FORWARD_MOUSE

// ---------------------------------------------------------------------------
// CCustomWidgetWrapper

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget)
    : m_widget(widget), m_graphics(widget), m_keyboard(widget, GUI::CLightWidget::GetOwnKeyboardTarget()),
      m_mouse(widget, GUI::CLightWidget::GetOwnMouseTarget())
{
    // The handlers above got their fallback targets through calls qualified with the base class.
    // The wrapper's own getters return the handlers themselves, which would make each handler its
    // own fallback.
    ConnectGraphics();
}

CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
    // The graphics are disconnected before the widget is deleted because m_graphics holds its own
    // pointer to the widget and would call through it.
    DisconnectGraphics();
    delete m_widget;
    m_widget = nullptr;
}

void CCustomWidgetWrapper::Invalidate(int x, int y, int width, int height)
{
    Invalidate(Core::C2DRectangle(x, y, width, height));
}

void CCustomWidgetWrapper::Disconnect()
{
    if (m_widget != nullptr)
        m_widget->Disconnect();
}

// ---------------------------------------------------------------------------
// Model access

bool CCustomWidgetConnect::Execute()
{
    // A wrapper without a widget fails the link step instead of being skipped.
    ICustomWidget* widget = m_wrapper.GetWidget();
    if (widget == nullptr)
        return false;
    Core::IMessageLog* previous = widget->SetMessageLog(m_log);
    // Gone when Execute returns, so the widget must not keep it. The notifier it hands out is the
    // wrapper itself and lasts as long as the wrapper does.
    CLinkGuiConnect connect(m_factory, m_wrapper);
    const bool connected = widget->Connect(connect);
    widget->SetMessageLog(previous);
    return connected;
}

// ---------------------------------------------------------------------------
// CCustomWidgetParser

CCustomWidgetParser::CCustomWidgetParser(ICustomWidgetHost& host, const char* name, ICustomWidgetFactory* factory,
                                         bool owned)
    : CCustomWidgetParser(host, name,
                          owned ? std::shared_ptr<ICustomWidgetFactory>(factory)
                                : std::shared_ptr<ICustomWidgetFactory>(factory, [](ICustomWidgetFactory*) {}))
{
}

// The raw-pointer constructor ends up here too. For a factory that is not owned it supplies a
// deleter that does nothing, so the application must keep that factory alive while any copy of the
// shared pointer may still be used.
CCustomWidgetParser::CCustomWidgetParser(ICustomWidgetHost& host, const char* name,
                                         std::shared_ptr<ICustomWidgetFactory> factory)
    : m_host(host), m_name(name != nullptr ? name : ""), m_factory(std::move(factory))
{
}

bool CCustomWidgetParser::OnPreParse(const Containers::IConstNamedAttributes& attributes)
{
    ICustomWidget* widget = m_factory != nullptr ? m_factory->CreateWidget(attributes) : nullptr;
    if (widget == nullptr)
        return false;
    // Owns the widget and deletes it on return; it also gives the connect object a real notifier
    // to hand out.
    CCustomWidgetWrapper wrapper(widget);
    CPreProGuiConnect connect(m_host.GetModelFactory(), wrapper);
    Core::IMessageLog* previous = widget->SetMessageLog(nullptr);
    // The result is ignored because lookups find nothing in this pass; the ids asked for are its
    // only yield.
    widget->Connect(connect);
    widget->Disconnect();
    widget->SetMessageLog(previous);
    return true;
}

bool CCustomWidgetParser::OnParse(const Containers::IConstNamedAttributes& attributes)
{
    m_host.PrepareTextState(attributes);
    ICustomWidget* widget = m_factory != nullptr ? m_factory->CreateWidget(attributes) : nullptr;
    if (widget == nullptr)
        return false;
    CCustomWidgetWrapper* wrapper = new CCustomWidgetWrapper(widget);

    // -1 marks a dimension as free, whether the attribute is absent or says -1. For example, width
    // 200 with no height and a preferred size of 120 by 40 gives 200 by 40, with only heightFree
    // set.
    int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    int preferredWidth = 0;
    int preferredHeight = 0;
    if (ICustomWidgetGraphics* part = widget->GetGraphics())
    {
        preferredWidth = part->GetPreferredWidth();
        preferredHeight = part->GetPreferredHeight();
    }
    const bool widthFree = width == -1;
    const bool heightFree = height == -1;
    width = widthFree ? preferredWidth : width;
    height = heightFree ? preferredHeight : height;
    // One missing preference is enough, even in a dimension the element sets: width 200 with a
    // preferred size of -1 by 40 still gives true. A widget without a drawing part keeps 0 by 0
    // and gives false.
    const bool preferredFree = preferredWidth == -1 || preferredHeight == -1;
    // Nothing may refer to a widget the host refused: the connection and the
    // model's reference come only once it is placed.
    if (!m_host.PlaceLightWidget(wrapper, attributes, widget->GetMouse() != nullptr, Core::C2DSize(width, height),
                                 widthFree, heightFree, preferredFree))
    {
        // A refused wrapper is still ours, and deleting it deletes the custom widget too.
        delete wrapper;
        return false;
    }
    CSkinModelFactory& factory = m_host.GetModelFactory();
    // The command refers to the wrapper, so the placed widget has to live until the link phase has
    // run.
    m_host.QueueLinkCommand(new CCustomWidgetConnect(factory, m_host.GetMessageLog(), *wrapper));
    // The host already owns the wrapper; the model is given it to disconnect.
    factory.GetModel().AddDisconnectable(wrapper, false);
    return true;
}

} // namespace AppEngine
} // namespace Tavrel
