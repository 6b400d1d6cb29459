// Where widgets and windows of a skin go: the common attributes of full and
// light widgets, their hosts and layout cells, the commands that create
// their native views once their hosts exist, and the controllers of window
// elements.

#include "SkinEngine/bindings/WidgetBindings.h"
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "SkinEngine/ui/WindowController.h"
#include "gui/Cursor.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/macos/TextEditBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// The cursor, visibility and focus behaviour both kinds of widget share.
template <class Widget>
void ApplyCursorVisibleFocus(CSkinUIElementsHandler& handler, Widget& widget,
                             const Containers::IConstNamedAttributes& attributes)
{
    if (GUI::ICursor* cursor = handler.CreateCursor(attributes))
    {
        widget.SetCursor(cursor);
        delete cursor;
    }
    widget.SetVisible(!Is(attributes, "visible", "false"));
    if (IsPresent(attributes, "auto_focus"))
        widget.SetAutoFocus(!Is(attributes, "auto_focus", "false"));
}

} // namespace

void CSkinUIElementsHandler::ApplyOpacity(GUI::IObject& object, const Attributes& attributes)
{
    const char* text = attributes.GetValue("opacity");
    if (!IsGiven(text))
        return;
    float opacity = std::strchr(text, '%') != nullptr
                        ? CNamedAttributesUtilities::GetFloat(attributes, "opacity", 100.0f) * 0.01f
                        : CNamedAttributesUtilities::GetFloat(attributes, "opacity", 1.0f);
    object.SetOpacity(std::min(1.0f, std::max(0.0f, opacity)));
}

bool CSkinUIElementsHandler::ApplyWidgetAttributes(GUI::IWidget& widget, const Attributes& attributes)
{
    ApplyCursorVisibleFocus(*this, widget, attributes);
    int drawMode = Is(attributes, "offscreen_type", "card") ? 1 : Is(attributes, "offscreen_type", "none") ? 0 : 2;
    for (const char* name : {"anti_flicker", "buffered"})
    {
        if (IsPresent(attributes, name) && !Is(attributes, name, "true"))
            drawMode = 0;
    }
    widget.SetDrawMode(drawMode);
    if (m_skin->GetRefreshPriority() >= 2)
        widget.SetDeferredRedraw(true);
    m_modelFactory.SetupEnabledAttribute(widget, attributes, nullptr);
    ApplyOpacity(widget, attributes);
    const char* id = attributes.GetValue("id");
    return !IsGiven(id) || PublishWidgetProperties(Model(), RequiredIds(), id, widget);
}

bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(GUI::ILightWidget& widget, const Attributes& attributes)
{
    ApplyCursorVisibleFocus(*this, widget, attributes);
    m_modelFactory.SetupEnabledAttribute(widget, attributes, nullptr);
    ApplyOpacity(widget, attributes);
    // "buffered" decides when it is given; "anti_flicker" only without it.
    const char* buffering = IsPresent(attributes, "buffered") ? "buffered" : "anti_flicker";
    if (Is(attributes, buffering, "true"))
        widget.SetBuffered(true);
    const char* id = attributes.GetValue("id");
    return !IsGiven(id) || PublishWidgetProperties(Model(), RequiredIds(), id, widget);
}

bool CSkinUIElementsHandler::PlaceLightWidget(GUI::ILightWidget* widget, const Attributes& attributes,
                                              bool defaultSensitive, const Core::C2DSize& size, bool fitWidth,
                                              bool fitHeight, bool applySize, int owned)
{
    const SHostEntry host = GetCurrentHost();
    // Only the skin's outermost host tells whether OpenGL is drawn already.
    const bool native =
        (Is(attributes, "opengl", "true") && !m_state.rootHost.openGL) || Is(attributes, "system_widget", "true");
    bool success;
    if (host.lightWidget != nullptr && m_state.lightWidgetsAllowed && !native)
    {
        success = ApplyLightWidgetAttributes(*widget, attributes);
        const bool celled =
            CreateLightWidgetLayoutCell(widget, attributes, size, fitWidth, fitHeight, applySize) != nullptr;
        host.lightWidget->AddChild(widget, true);
        if (owned == 1)
            m_skin->AddLightWidget(widget);
        PushHostEntry(SHostEntry{host.window, host.widget, widget, false});
        success = success && celled;
    }
    else
    {
        GUI::CLightWidgetAdapter* adapter = new GUI::CLightWidgetAdapter(widget, owned == 1);
        m_skin->AddOwnedWidget(adapter);
        success = ApplyWidgetAttributes(*adapter, attributes);
        success = PushAdapterHost(adapter, widget, attributes, size, fitWidth, fitHeight, applySize) && success;
    }
    widget->SetMouseSensitive(defaultSensitive ? !Is(attributes, "mouse_sensitive", "false")
                                               : Is(attributes, "mouse_sensitive", "true"));
    return success;
}

bool CSkinUIElementsHandler::PlaceLightWidget(GUI::CLightWidget* widget, const Attributes& attributes,
                                              bool mouseSensitive, const Core::C2DSize& size, bool widthFree,
                                              bool heightFree, bool preferredFree)
{
    if (!PlaceLightWidget(static_cast<GUI::ILightWidget*>(widget), attributes, mouseSensitive, size, widthFree,
                          heightFree, !preferredFree, 1))
        m_hosts.back().failed = true;
    return true;
}

bool CSkinUIElementsHandler::PushWidgetHost(GUI::IWidget* widget, const Attributes& attributes,
                                            const Core::C2DSize& size, bool fitWidth, bool fitHeight, bool applySize)
{
    const SHostEntry host = GetCurrentHost();
    GUI::CWidgetLayoutCell* cell = CreateWidgetLayoutCell(widget, attributes, size, fitWidth, fitHeight, applySize);
    if (cell != nullptr)
        cell->SetOffsetSource(host.lightWidget);
    if (widget->GetNativeHandle() == nullptr)
    {
        QueueOpenWidgetCommand(*widget);
        m_skin->AddOwnedWidget(widget);
    }
    PushHostEntry(SHostEntry{host.window, widget, nullptr, false});
    return cell != nullptr;
}

bool CSkinUIElementsHandler::PushAdapterHost(GUI::CLightWidgetAdapter* adapter, GUI::ILightWidget* hosted,
                                             const Attributes& attributes, const Core::C2DSize& size, bool fitWidth,
                                             bool fitHeight, bool applySize)
{
    const SHostEntry host = GetCurrentHost();
    GUI::CWidgetLayoutCell* cell = CreateWidgetLayoutCell(adapter, attributes, size, fitWidth, fitHeight, applySize);
    if (cell != nullptr)
        cell->SetOffsetSource(host.lightWidget);
    QueueOpenWidgetCommand(*adapter);
    const bool openGL = Is(attributes, "opengl", "true") || m_state.rootHost.openGL;
    PushHostEntry(SHostEntry{host.window, adapter, hosted, openGL});
    return cell != nullptr;
}

void CSkinUIElementsHandler::QueueOpenWidgetCommand(GUI::IWidget& widget)
{
    if (IsPreCompile())
        return;
    GUI::ICreatableWidget* creatable = dynamic_cast<GUI::ICreatableWidget*>(&widget);
    if (creatable == nullptr)
        return;
    GUI::IWidget* previous = m_lastClosedHost.widget;
    const SHostEntry& host = GetCurrentHost();
    Core::ICommand* command = nullptr;
    if (host.lightWidget != nullptr)
        command = new TOpenWidgetCommand<GUI::ILightWidget>(*creatable, *host.lightWidget, previous);
    else if (host.widget != nullptr)
        command = new TOpenWidgetCommand<GUI::IWidget>(*creatable, *host.widget, previous);
    else if (host.window != nullptr)
        command = new TOpenWidgetCommand<GUI::IWindow>(*creatable, *host.window, previous);
    else
        return;
    // Keyed by the widget, as the skin hands its owned widgets back.
    GetCurrentOpenList().AddOpenCommand(&widget, command);
}

bool CSkinUIElementsHandler::QueueOpenCommand(GUI::IChildCreate& child)
{
    if (IsPreCompile())
        return false;
    const SHostEntry& host = GetCurrentHost();
    Core::ICommand* command = nullptr;
    if (host.lightWidget != nullptr)
        command = new TOpenWindowCommand<GUI::ILightWidget>(child, *host.lightWidget);
    else if (host.widget != nullptr)
        command = new TOpenWindowCommand<GUI::IWidget>(child, *host.widget);
    else if (host.window != nullptr)
        command = new TOpenWindowCommand<GUI::IWindow>(child, *host.window);
    else
        return false;
    GetCurrentOpenList().AddOpenCommand(&child, command);
    return true;
}

bool CSkinUIElementsHandler::OnWidgetEnd()
{
    bool success = true;
    if (m_hosts.empty())
        m_lastClosedHost = m_state.lastClosedHost;
    else
    {
        m_lastClosedHost = m_hosts.back();
        success = !m_lastClosedHost.failed;
        m_lastClosedHost.failed = false;
        m_hosts.pop_back();
    }
    PopElementContext();
    return success;
}

bool CSkinUIElementsHandler::SetupTextEditBox(GUI::Widgets::CTextEditBoxBase& box, const Attributes& attributes)
{
    box.SetTextColor(GetCurrentColor());
    box.SetBackgroundColor(
        CNamedAttributesUtilities::GetColor(attributes, "background_color", box.GetBackgroundColor()));
    // Editing follows the background unless it has a colour of its own.
    const Graphics::CColor edit =
        CNamedAttributesUtilities::GetColor(attributes, "background_color", box.GetEditBackgroundColor());
    box.SetEditBackgroundColor(CNamedAttributesUtilities::GetColor(attributes, "background_edit_color", edit));
    box.SetBordered(!Is(attributes, "show_edges", "false"));
    box.SetFont(GetCurrentFont());
    box.SetChangeOnType(Is(attributes, "change_on_type", "true"));
    const bool applied = ApplyWidgetAttributes(box, attributes);
    const Core::C2DSize size(CNamedAttributesUtilities::GetInt(attributes, "width", 100),
                             CNamedAttributesUtilities::GetInt(attributes, "height", 20));
    const bool hosted = PushWidgetHost(&box, attributes, size, false, false, true);
    return applied && hosted;
}

// ---------------------------------------------------------------------------
// Window controllers

bool CSkinUIElementsHandler::CreateWindowController(GUI::IWindow* window, const Attributes& attributes)
{
    CSkinWindowController* controller = new CSkinWindowController(window);
    Model().AddDisconnectable(controller, true);
    m_lastWindowController = controller;
    if (window != nullptr && IsPresent(attributes, "visible"))
        controller->SetVisible(!Is(attributes, "visible", "false"));
    if (IsPresent(attributes, "modal"))
    {
        const bool modal = Is(attributes, "modal", "true");
        // A modal window waits hidden until its visibility is set.
        if (modal && window != nullptr)
        {
            window->SetVisible(false);
            window->SetModal(false);
        }
        if (modal != controller->IsModal())
            controller->SetModal(modal);
    }
    if (window != nullptr)
    {
        m_modelFactory.SetupEnabledAttribute(*window, attributes, nullptr);
        ApplyOpacity(*window, attributes);
        window->SetTitle(attributes.GetValue("title"));
        if (window->IsVisible())
            AddPostOpenCommand(
                new Core::TReturnCommand<CSkinWindowController, bool>(controller, &CSkinWindowController::Show));
        // A coordinate the skin gives survives the centring; a missing one
        // is centred.
        Core::C2DPoint position = window->GetPosition();
        const char* h = attributes.GetValue("h_position");
        const char* v = attributes.GetValue("v_position");
        if (IsGiven(h))
            position.x = std::atoi(h);
        if (IsGiven(v))
            position.y = std::atoi(v);
        window->SetPosition(position);
        controller->GetCentring().SetCentring(!IsGiven(h), !IsGiven(v));
    }
    if (!IsPreCompile())
        PushWindowController(controller);
    const char* id = attributes.GetValue("id");
    if (window == nullptr || !IsGiven(id))
        return true;
    return PublishWindowProperties(Model(), RequiredIds(), id, *controller, *window);
}

bool CSkinUIElementsHandler::PlaceAtGivenSize(GUI::ILightWidget* widget, Graphics::I2DGraphics& look,
                                              const Attributes& attributes, bool defaultSensitive)
{
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    const Core::C2DSize size(width < 0 ? 0 : width, height < 0 ? 0 : height);
    look.SetSize(size);
    return PlaceLightWidget(widget, attributes, defaultSensitive, size, width == -1, height == -1, true, 1);
}

bool CSkinUIElementsHandler::PlaceNativeWidget(GUI::IWidget* widget, const Attributes& attributes)
{
    // A side not given keeps the native control's own size; a negative one
    // is an empty side, set all the same.
    const Core::C2DSize current = widget->GetSize();
    const Core::C2DSize size(std::max(0, CNamedAttributesUtilities::GetInt(attributes, "width", current.width)),
                             std::max(0, CNamedAttributesUtilities::GetInt(attributes, "height", current.height)));
    bool placed = ApplyWidgetAttributes(*widget, attributes);
    return PushWidgetHost(widget, attributes, size, false, false, true) && placed;
}

void CSkinUIElementsHandler::PushEmptyWidgetScope()
{
    m_cells.push_back(nullptr);
    PushHostEntry(SHostEntry());
}

} // namespace AppEngine
} // namespace Tavrel
