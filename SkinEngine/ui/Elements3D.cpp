// The 3-D elements: VIEW_3D, an OpenGL viewer with a trackball view, and the
// objects it draws, declared inside it: XY_CURVES_3D (a curve in space made
// of two model curves), COLOR_SURFACE_3D (a model surface as a coloured
// mesh), GRID_3D (graduations of three parameter descriptions) and
// GL_OBJECT_3D (drawn by a skin script through the OpenGL binding).
//
// Objects nest: each becomes a child of the innermost object or viewer
// around it, and so moves with it. Every start pushes exactly one entry on
// the 3-D parent stack, an empty one when it made nothing, so the end of an
// element that failed never pops the object around it.

#include "SkinEngine/bindings/Publishing.h"
#include "SkinEngine/bindings/WidgetBindings.h"
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/ScriptGraphics.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/Destroy.h"
#include "gui/opengl/Objects3D.h"
#include "gui/opengl/OpenGLWidget.h"

#include <string>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace DataModel::GUIWidgets;
using namespace ElementAttributes;

namespace {

// Tells the viewer that a script object's picture changed.
class CSignalChangedCommand : public Core::ICommand
{
public:
    explicit CSignalChangedCommand(GUI::OpenGL::I3DObject& object) : m_object(object) {}
    void Execute() override { m_object.GetChangedEventProvider().Notify(); }

private:
    GUI::OpenGL::I3DObject& m_object;
};

float ReadFloat(const Containers::IConstNamedAttributes& attributes, const char* name, float otherwise)
{
    return CNamedAttributesUtilities::GetFloat(attributes, name, otherwise);
}

} // namespace

void CSkinUIElementsHandler::Register3DElementHandlers()
{
    AddStart("VIEW_3D", &CSkinUIElementsHandler::On3DViewStart);
    AddEnd("VIEW_3D", &CSkinUIElementsHandler::On3DViewEnd);
    AddStart("XY_CURVES_3D", &CSkinUIElementsHandler::OnXYCurves3DStart);
    AddEnd("XY_CURVES_3D", &CSkinUIElementsHandler::On3DObjectEnd);
    AddStart("COLOR_SURFACE_3D", &CSkinUIElementsHandler::OnColorSurface3DStart);
    AddEnd("COLOR_SURFACE_3D", &CSkinUIElementsHandler::On3DObjectEnd);
    AddStart("GRID_3D", &CSkinUIElementsHandler::OnGrid3DStart);
    AddEnd("GRID_3D", &CSkinUIElementsHandler::On3DObjectEnd);
    AddStart("GL_OBJECT_3D", &CSkinUIElementsHandler::OnGLObject3DStart);
    AddEnd("GL_OBJECT_3D", &CSkinUIElementsHandler::On3DObjectEnd);
}

GUI::OpenGL::I3DObject* CSkinUIElementsHandler::GetCurrent3DParent() const
{
    return m_3DParents.empty() ? m_state.root3DParent : m_3DParents.back();
}

void CSkinUIElementsHandler::Push3DObject(GUI::OpenGL::I3DObject* object)
{
    GetCurrent3DParent()->AddChild(object);
    m_3DParents.push_back(object);
}

bool CSkinUIElementsHandler::Enter3DObject()
{
    if (GetCurrent3DParent() != nullptr)
        return true;
    Log(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer");
    m_3DParents.push_back(nullptr);
    return false;
}

bool CSkinUIElementsHandler::On3DObjectEnd()
{
    if (!m_3DParents.empty())
        m_3DParents.pop_back();
    return true;
}

// ---------------------------------------------------------------------------
// The viewer

bool CSkinUIElementsHandler::On3DViewStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    if (GetCurrent3DParent() != nullptr)
    {
        Log(Core::IMessageLog::kError, "Cannot instantiate a 3D viewer within another");
        m_3DParents.push_back(nullptr);
        PushEmptyWidgetScope();
        return false;
    }
    GUI::OpenGL::C3DCompositeObject* root = new GUI::OpenGL::C3DCompositeObject;
    m_3DParents.push_back(root);
    GUI::OpenGL::CGUI3DObjectViewer* viewer = new GUI::OpenGL::CGUI3DObjectViewer(root);

    viewer->SetScaleX(ReadFloat(attributes, "x_ratio", 1.0f));
    viewer->SetScaleY(ReadFloat(attributes, "y_ratio", 1.0f));
    viewer->SetScaleZ(ReadFloat(attributes, "z_ratio", 1.0f));
    viewer->SetDefaultTranslationX(ReadFloat(attributes, "transform.tx", 0.0f));
    viewer->SetDefaultTranslationY(ReadFloat(attributes, "transform.ty", 0.0f));
    viewer->SetDefaultTranslationZ(ReadFloat(attributes, "transform.tz", -2.0f));
    viewer->SetDefaultRotationX(ReadFloat(attributes, "transform.rx", 0.0f));
    viewer->SetDefaultRotationY(ReadFloat(attributes, "transform.ry", 0.0f));
    viewer->SetDefaultRotationZ(ReadFloat(attributes, "transform.rz", 0.0f));
    // The view starts where the right button brings it back.
    viewer->ResetView();

    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    viewer->SetSize(Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height));

    bool success = true;
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
    {
        success = Publish3DViewProperties(Model(), RequiredIds(), id, *viewer);
        if (Is(attributes, "persistent_viewpoint", "true"))
        {
            for (const char* word : {"rx", "ry", "rz", "tx", "ty", "tz"})
                m_modelFactory.AddPersistentId((std::string(id) + ".transform." + word).c_str());
        }
    }
    success = ApplyWidgetAttributes(*viewer, attributes) && success;
    return PushWidgetHost(viewer, attributes, viewer->GetSize(), width == -1, height == -1, true) && success;
}

bool CSkinUIElementsHandler::On3DViewEnd()
{
    On3DObjectEnd();
    // The viewer's widget scope and element context close as any widget's.
    OnWidgetEnd();
    return true;
}

// ---------------------------------------------------------------------------
// The objects

bool CSkinUIElementsHandler::OnXYCurves3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    C3DXYZCurves* curves = new C3DXYZCurves(Model().GetMissingCurve(), Model().GetMissingCurve());
    Push3DObject(curves);
    bool success = Read3DObjectAttributes(*curves, attributes);
    ConnectReadOnlyCurve(curves->GetViewer(0), attributes, "x_");
    ConnectReadOnlyCurve(curves->GetViewer(1), attributes, "y_");
    success = SetupCurveViewer(curves->GetViewer(0), attributes, "x_curve.") && success;
    success = SetupCurveViewer(curves->GetViewer(1), attributes, "y_curve.") && success;
    curves->SetColor(CNamedAttributesUtilities::GetColor(attributes, "color", GetCurrentColor()));
    curves->SetPointsCount(CNamedAttributesUtilities::GetInt(attributes, "positions_count", 1024));
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success = Publish3DCurvesPositions(Model(), RequiredIds(), id, *curves) && success;
    return success;
}

bool CSkinUIElementsHandler::OnColorSurface3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    C3DColorSurface* surface = new C3DColorSurface(Model().GetMissingSurface());
    Push3DObject(surface);
    bool success = Read3DObjectAttributes(*surface, attributes);
    ConnectReadOnlySurface(surface->GetViewer(), attributes);
    success = SetupSurfaceViewer(surface->GetViewer(), attributes, "") && success;
    surface->SetLowColor(CNamedAttributesUtilities::GetColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    surface->SetHighColor(
        CNamedAttributesUtilities::GetColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    surface->SetDrawStyle(ReadDrawStyle(attributes, ""));
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success = Publish3DSurfaceDrawStyle(Model(), RequiredIds(), id, *surface) && success;
    return success;
}

bool CSkinUIElementsHandler::OnGrid3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    const DataModel::Objects::IConstParamInfo& missing = TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(Model());
    C3DGrid* grid = new C3DGrid(missing, missing, missing);
    Push3DObject(grid);
    bool success = Read3DObjectAttributes(*grid, attributes);
    const char* prefixes[] = {"x_", "y_", "z_"};
    for (int axis = 0; axis < 3; ++axis)
    {
        success = ApplyViewerConfigAttributes(grid->GetConfig(axis), attributes, prefixes[axis]) && success;
        // Queued even without the attribute: the link pass reports the
        // empty id.
        ConnectParamInfo(grid->GetConfig(axis), attributes, prefixes[axis]);
    }
    return success;
}

bool CSkinUIElementsHandler::OnGLObject3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    IAppScriptEngine* engine = m_modelFactory.PeekScriptEngine();
    if (engine == nullptr)
    {
        Log(Core::IMessageLog::kError, "no script engine available, cannot use script.");
        // Nothing is made, but the objects after it still attach to the
        // viewer.
        m_3DParents.push_back(nullptr);
        return true;
    }
    const char* script = attributes.GetValue("render_script");
    if (!IsGiven(script))
    {
        Log(Core::IMessageLog::kError, "render_script attribute is empty");
        m_3DParents.push_back(nullptr);
        return false;
    }
    m_modelFactory.AddIdsFromList(attributes.GetValue("requires"), &m_modelFactory.GetExposedIds());
    const char* id = attributes.GetValue("id");
    engine->Require("OpenGL");
    Core::ICommand* command = engine->CreateScriptCommand(script, id, m_parser->GetCurrentFilePath(),
                                                          m_parser->GetCurrentLineNumber() - 1);
    if (command != nullptr)
        Model().AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    C3DGLScriptObject* object = new C3DGLScriptObject(command);
    Push3DObject(object);
    bool success = Read3DObjectAttributes(*object, attributes);
    // The model forgets the command in the object before it frees it.
    Model().AddDisconnectable(object, false);
    if (IsGiven(id))
    {
        const Core::CCharString actionId = Bindings::MakeObjectId(id, "Invalidate");
        if (Bindings::IsRequired(RequiredIds(), actionId.GetString()))
        {
            auto* action = new DataModel::Objects::CAction(new CSignalChangedCommand(*object), true);
            action->GetInfo().SetName("Invalidate");
            success = Model().AddDisconnectableAction(actionId.GetString(), action, RequiredIds(), true) && success;
        }
    }
    return success;
}

} // namespace AppEngine
} // namespace Tavrel
