// The container and script-drawn elements: WIDGET, an empty box that may
// take the mouse or hold child elements, and CANVAS, a box whose picture a
// script of the skin draws through the drawing API.

#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/bindings/Publishing.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/EmptyGraphics.h"
#include "SkinEngine/ui/ScriptGraphics.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/Destroy.h"
#include "gui/LightWidgets.h"

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// Redraws a canvas.
class CInvalidateCommand : public Core::ICommand
{
public:
    explicit CInvalidateCommand(GUI::ILightWidget& widget) : m_widget(widget) {}
    void Execute() override { m_widget.Invalidate(); }

private:
    GUI::ILightWidget& m_widget;
};

} // namespace

void CSkinUIElementsHandler::RegisterWidgetElementHandlers()
{
    AddStart("WIDGET", &CSkinUIElementsHandler::OnWidgetBegin);
    AddEnd("WIDGET", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("CANVAS", &CSkinUIElementsHandler::OnCanvasBegin);
    AddEnd("CANVAS", &CSkinUIElementsHandler::OnWidgetEnd);
}

void CSkinUIElementsHandler::PushEmptyWidgetScope()
{
    m_cells.push_back(nullptr);
    PushHostEntry(SHostEntry());
}

bool CSkinUIElementsHandler::PlaceBox(Graphics::I2DGraphics* look, const Attributes& attributes)
{
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    GUI::ILightWidget* widget = new GUI::LightWidgets::CGraphicsLightWidget(look, true);
    const Core::C2DSize size(width < 0 ? 0 : width, height < 0 ? 0 : height);
    const bool placed = PlaceLightWidget(widget, attributes, false, size, !IsPresent(attributes, "width"),
                                         !IsPresent(attributes, "height"), true, 1);
    if (width != -1 && height != -1)
        look->SetSize(Core::C2DSize(width, height));
    return placed;
}

bool CSkinUIElementsHandler::OnWidgetBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    return PlaceBox(new Graphics::C2DEmptyGraphics(Core::C2DSize(0, 0), true, Is(attributes, "mouse_sensitive", "true")),
                    attributes);
}

bool CSkinUIElementsHandler::OnCanvasBegin(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    IAppScriptEngine* engine = m_modelFactory.PeekScriptEngine();
    if (engine == nullptr)
    {
        Log(Core::IMessageLog::kError, "No script engine available, cannot use script canvas.");
        // The end of the element closes a widget scope: an empty one.
        PushEmptyWidgetScope();
        return true;
    }
    const char* script = attributes.GetValue("render_script");
    if (!IsGiven(script))
    {
        Log(Core::IMessageLog::kError, "render_script attribute is empty");
        PushEmptyWidgetScope();
        return false;
    }
    m_modelFactory.AddIdsFromList(attributes.GetValue("requires"), &m_modelFactory.GetExposedIds());
    engine->Require("Tv::Graphics");
    const char* id = attributes.GetValue("id");
    Core::ICommand* command = engine->CreateScriptCommand(script, id, m_parser->GetCurrentFilePath(),
                                                          m_parser->GetCurrentLineNumber());
    if (command != nullptr)
        Model().AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    CScriptCanvasGraphics* look = new CScriptCanvasGraphics(command, Is(attributes, "mouse_sensitive", "true"),
                                                            Is(attributes, "script_handles_opacity", "true"));
    // The model disconnects the canvas before it destroys the command.
    Model().AddDisconnectable(look, false);
    const bool placed = PlaceBox(look, attributes);
    if (IsGiven(id))
    {
        const Core::CCharString actionId = Bindings::MakeObjectId(id, "Invalidate");
        GUI::ILightWidget* widget = GetCurrentHost().lightWidget;
        if (widget != nullptr && Bindings::IsRequired(RequiredIds(), actionId.GetString()))
        {
            auto* action = new DataModel::Objects::CAction(new CInvalidateCommand(*widget), true);
            action->GetInfo().SetName("Invalidate");
            Model().AddDisconnectableAction(actionId.GetString(), action, RequiredIds(), true);
        }
    }
    return placed;
}

} // namespace AppEngine
} // namespace Tavrel
