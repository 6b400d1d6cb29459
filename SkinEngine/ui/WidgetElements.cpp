// The container and script-drawn elements: WIDGET, an empty box that may
// take the mouse or hold child elements, CANVAS, a box whose picture a
// script of the skin draws through the drawing API, and TUIML_WIDGET, a box
// that hosts another skin (a TUIML_WINDOW's content is one).

#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/bindings/Publishing.h"
#include "SkinEngine/bindings/SkinWidgetBindings.h"
#include "SkinEngine/ui/SubSkinWidget.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/EmptyGraphics.h"
#include "SkinEngine/ui/ScriptGraphics.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/Destroy.h"
#include "gui/LightWidgets.h"

#include <memory>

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
    AddStart("TUIML_WIDGET", &CSkinUIElementsHandler::OnTUIMLWidgetBegin);
    AddEnd("TUIML_WIDGET", &CSkinUIElementsHandler::OnWidgetEnd);
}

CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::CaptureCurrentContext() const
{
    CHandlerState state = CaptureHandlerState();
    state.rootCell = GetCurrentLayoutCell();
    state.rootCellInsertion = state.rootCell != nullptr ? state.rootCell->GetInsertionPoint() : nullptr;
    state.rootHost = GetCurrentHost();
    state.rootHost.failed = false;
    state.defaultFont.SetFamilyName(GetCurrentFont().GetDescription().GetFamilyName());
    state.defaultFont.SetSize(GetCurrentFont().GetDescription().GetSize(), GetFontSizeMode());
    state.defaultFont.SetWeight(GetCurrentFont().GetDescription().GetWeight());
    state.defaultFont.SetItalic(GetCurrentFont().GetDescription().IsItalic());
    state.defaultSizeMode = GetFontSizeMode();
    state.defaultColor = GetCurrentColor();
    state.defaultAngle = GetCurrentAngle();
    // A sub-skin or collection item inside a 3-D object adds its objects there.
    state.root3DParent = GetCurrent3DParent();
    if (!m_windowControllers.empty())
        state.rootWindowController = m_windowControllers.back();
    return state;
}

std::uint32_t CSkinUIElementsHandler::ReadImportFlags(const Attributes& attributes)
{
    std::uint32_t flags = CSkinParser::kStatePaths;
    if (!Is(attributes, "import_variables", "false"))
        flags |= CSkinParser::kStateVariables;
    if (!Is(attributes, "import_templates", "false"))
        flags |= CSkinParser::kStateTemplates;
    if (!Is(attributes, "import_defines", "false"))
        flags |= CSkinParser::kStateDefines;
    return flags;
}

bool CSkinUIElementsHandler::OnTUIMLWidgetBegin(const Attributes& attributes)
{
    if (!OnWidgetBegin(attributes))
        return false;
    std::unique_ptr<CSkinParser::CPublicState> imported(m_parser->CreatePublicState(ReadImportFlags(attributes)));
    ISkinUI& outer = m_parentSkin != nullptr ? *m_parentSkin : *m_skin;
    auto* widget = new CGUISubSkinWidget(outer, m_resources, CaptureCurrentContext(), *imported);
    imported.reset();
    const char* src = attributes.GetValue("src");
    const char* inner = attributes.GetValue("innerTUIML");
    // The sources are set before anything may load; the first load runs
    // once the outer skin's widgets exist.
    if (IsGiven(src))
    {
        // A relative file is the outer document's neighbour.
        Core::CCharString path;
        m_parser->ResolvePath(src, path);
        widget->SetDefaultSrc(path.GetString());
        widget->SetSrc(path.GetString());
    }
    else if (IsGiven(inner))
    {
        widget->SetDefaultInnerTUIML(inner);
        widget->SetInnerTUIML(inner);
    }
    if (IsGiven(src) || IsGiven(inner))
        AddPostOpenCommand(new Core::TReturnCommand<CGUISubSkinWidget, bool>(widget, &CGUISubSkinWidget::LoadIfNeeded));
    Model().AddDisconnectable(widget, false);
    bool result = true;
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
    {
        result = PublishSubSkinProperties(Model(), RequiredIds(), id, *widget, src, inner);
        if (Is(attributes, "persistent", "true"))
        {
            // Saved with the outer skin's persistent objects whether or not
            // anything names it.
            const Core::CCharString dataId = Bindings::MakeObjectId(id, "persistent_data");
            auto* wrapper = new CSubSkinPersistentWrapper(*widget);
            Model().AddDisconnectable(wrapper, false);
            result = Model().AddCustomProperty(dataId.GetString(), wrapper, nullptr, true) && result;
            m_modelFactory.AddPersistentId(dataId.GetString());
        }
    }
    m_skin->AddLightWidget(widget);
    return result;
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
