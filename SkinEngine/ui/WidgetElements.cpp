/*
 * Creates the boxes of a skin: plain ones, ones drawn by a script and ones that host another skin.
 * The plain and script-drawn boxes differ only in the graphics object they pass to a shared
 * placing step, and a hosted skin starts as a plain box to which a sub-skin widget is then added.
 * Objects that must be disconnected or destroyed with the skin are registered with the model.
 * Loading a hosted skin is put off to a post-open command.
 */
#include "SkinEngine/ui/WidgetElements.h"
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
    // Held by reference and not owned, so the widget must outlive the command.
    GUI::ILightWidget& m_widget;
};

} // namespace

void CWidgetElements::RegisterElementHandlers()
{
    static const TWidgetElement<CWidgetElements> kElements[] = {
        {"WIDGET", &CWidgetElements::OnWidgetBegin},
        {"CANVAS", &CWidgetElements::OnCanvasBegin},
        {"TUIML_WIDGET", &CWidgetElements::OnTUIMLWidgetBegin},
    };
    AddWidgetElements(kElements);
}

std::uint32_t CWidgetElements::ReadImportFlags(const Attributes& attributes)
{
    // Each import is on unless its attribute says "false": with import_templates="false" alone the
    // result is paths, variables and defines.
    std::uint32_t flags = CSkinParser::kStatePaths;
    if (!Is(attributes, "import_variables", "false"))
        flags |= CSkinParser::kStateVariables;
    if (!Is(attributes, "import_templates", "false"))
        flags |= CSkinParser::kStateTemplates;
    if (!Is(attributes, "import_defines", "false"))
        flags |= CSkinParser::kStateDefines;
    return flags;
}

bool CWidgetElements::OnTUIMLWidgetBegin(const Attributes& attributes)
{
    // Pushes the text style and places the box that the hosted skin lives in. If that fails, no
    // sub-skin is created.
    if (!OnWidgetBegin(attributes))
        return false;
    // The snapshot of the parser's state lives only until the constructor below returns, so the
    // widget has to take what it needs from it there.
    std::unique_ptr<CSkinParser::CPublicState> imported(
        m_handler.GetParser().CreatePublicState(ReadImportFlags(attributes)));
    // Inside a skin that has a parent, the parent is passed as the outer skin; otherwise it is the
    // skin being read.
    ISkinUI& outer = m_handler.GetParentSkin() != nullptr ? *m_handler.GetParentSkin() : m_handler.GetSkin();
    auto* widget = new CGUISubSkinLightWidget(outer, m_handler.GetResources(), m_handler.CaptureCurrentContext(), *imported);
    imported.reset();
    const char* src = attributes.GetValue("src");
    const char* inner = attributes.GetValue("innerTUIML");
    // The sources are set before anything may load; the first load runs
    // once the outer skin's widgets exist.
    if (IsGiven(src))
    {
        // A relative file is the outer document's neighbour.
        Core::CCharString path;
        // Only a file is resolved against the current document; inline TUIML is passed on as
        // written. When both are given, src wins and innerTUIML is not set on the widget.
        m_handler.GetParser().ResolvePath(src, path);
        widget->SetDefaultSrc(path.GetString());
        widget->SetSrc(path.GetString());
    }
    else if (IsGiven(inner))
    {
        widget->SetDefaultInnerTUIML(inner);
        widget->SetInnerTUIML(inner);
    }
    // With neither source there is nothing to load at opening, yet the widget is still created,
    // published under its id and added to the skin.
    if (IsGiven(src) || IsGiven(inner))
        m_handler.AddPostOpenCommand(
            new Core::TReturnCommand<CGUISubSkinLightWidget, bool>(widget, &CGUISubSkinLightWidget::LoadIfNeeded));
    m_handler.Model().AddDisconnectable(widget, false);
    bool result = true;
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
    {
        result = PublishSubSkinProperties(m_handler.Model(), m_handler.RequiredIds(), id, *widget, src, inner);
        if (Is(attributes, "persistent", "true"))
        {
            // Saved with the outer skin's persistent objects whether or not
            // anything names it.
            const Core::CCharString dataId = Bindings::MakeObjectId(id, "persistent_data");
            auto* wrapper = new CSubSkinPersistentWrapper(*widget);
            m_handler.Model().AddDisconnectable(wrapper, false);
            // The property is added before the earlier result is tested, so a failure in
            // publishing does not stop the sub-skin's data from being registered. The id is listed
            // as persistent in either case.
            result = m_handler.Model().AddCustomProperty(dataId.GetString(), wrapper, nullptr, true) && result;
            m_handler.GetModelFactory().AddPersistentId(dataId.GetString());
        }
    }
    m_handler.GetSkin().AddLightWidget(widget);
    return result;
}

// A missing side is read as -1, placed as 0 and flagged to follow the content. With width="200"
// and no height the box is placed as 200 by 0 with only the height flagged, and the look gets no
// size here; with height="50" as well, the look is set to 200 by 50.
bool CWidgetElements::PlaceBox(Graphics::I2DGraphics* look, const Attributes& attributes)
{
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    GUI::ILightWidget* widget = new GUI::LightWidgets::CGraphicsLightWidget(look, true);
    const Core::C2DSize size(width < 0 ? 0 : width, height < 0 ? 0 : height);
    const bool placed = m_handler.PlaceLightWidget(widget, attributes, false, size, !IsPresent(attributes, "width"),
                                                   !IsPresent(attributes, "height"), true, 1);
    if (width != -1 && height != -1)
        look->SetSize(Core::C2DSize(width, height));
    return placed;
}

bool CWidgetElements::OnWidgetBegin(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    return PlaceBox(
        new Graphics::C2DEmptyGraphics(Core::C2DSize(0, 0), true, Is(attributes, "mouse_sensitive", "true")),
        attributes);
}

// Both early exits come after the text style is pushed and push an empty scope in place of the
// box, because the element's end closes one either way. A missing engine is logged but returns
// true, while a missing script counts as a failure of the element.
bool CWidgetElements::OnCanvasBegin(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    IAppScriptEngine* engine = m_handler.GetModelFactory().PeekScriptEngine();
    if (engine == nullptr)
    {
        m_handler.Log(Core::IMessageLog::kError, "No script engine available, cannot use script canvas.");
        // The end of the element closes a widget scope: an empty one.
        m_handler.PushEmptyWidgetScope();
        return true;
    }
    const char* script = attributes.GetValue("render_script");
    if (!IsGiven(script))
    {
        m_handler.Log(Core::IMessageLog::kError, "render_script attribute is empty");
        m_handler.PushEmptyWidgetScope();
        return false;
    }
    // The ids the script asks for are added to the exposed ids before the command is created from
    // it.
    m_handler.GetModelFactory().AddIdsFromList(attributes.GetValue("requires"),
                                               &m_handler.GetModelFactory().GetExposedIds());
    engine->Require("Tv::Graphics");
    const char* id = attributes.GetValue("id");
    // The id, file and line of the element go along with the script text.
    Core::ICommand* command = engine->CreateScriptCommand(script, id, m_handler.GetParser().GetCurrentFilePath(),
                                                          m_handler.GetParser().GetCurrentLineNumber());
    // A null command is not adopted, but the canvas is still built with it and placed, and the
    // return value tells only whether placing worked.
    if (command != nullptr)
        m_handler.Model().AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    CScriptCanvasGraphics* look = new CScriptCanvasGraphics(command, Is(attributes, "mouse_sensitive", "true"),
                                                            Is(attributes, "script_handles_opacity", "true"));
    // The model disconnects the canvas before it destroys the command.
    m_handler.Model().AddDisconnectable(look, false);
    const bool placed = PlaceBox(look, attributes);
    if (IsGiven(id))
    {
        const Core::CCharString actionId = Bindings::MakeObjectId(id, "Invalidate");
        // The current host is the canvas's own widget only after PlaceBox has run, so this lookup
        // cannot move above it.
        GUI::ILightWidget* widget = m_handler.GetCurrentHost().lightWidget;
        // The redraw action is created only when its id is among the required ones; a canvas that
        // nothing asks to invalidate gets none.
        if (widget != nullptr && Bindings::IsRequired(m_handler.RequiredIds(), actionId.GetString()))
        {
            auto* action = new DataModel::Objects::CAction(new CInvalidateCommand(*widget), true);
            action->GetInfo().SetName("Invalidate");
            m_handler.Model().AddDisconnectableAction(actionId.GetString(), action, m_handler.RequiredIds(), true);
        }
    }
    return placed;
}

} // namespace AppEngine
} // namespace Tavrel
