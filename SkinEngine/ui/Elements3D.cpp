/*
 * Builds the 3-D part of a skin: a viewer, and the curves, surfaces, grids and script-drawn
 * objects inside it. Control arrives as element starts and ends, and m_3DParents links them: the
 * entry at its back is the parent of whatever starts next. An object's start first calls
 * Enter3DObject, then creates the object and attaches it with Push3DObject, and only then reads
 * its attributes and connects it to the model. A setting that fails makes the start return false
 * but does not stop the remaining steps.
 */
#include "SkinEngine/bindings/Publishing.h"
#include "SkinEngine/bindings/WidgetBindings.h"
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/ScriptGraphics.h"
#include "SkinEngine/ui/Elements3D.h"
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
    // Keeps only a reference, so the object must still exist whenever the command is executed.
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

// The four object elements share one end handler because popping their entry is all that is left
// to do. VIEW_3D has its own, since its start also opens a widget scope.
void C3DElements::RegisterElementHandlers()
{
    AddStart("VIEW_3D", &C3DElements::On3DViewStart);
    AddEnd("VIEW_3D", &C3DElements::On3DViewEnd);
    AddStart("XY_CURVES_3D", &C3DElements::OnXYCurves3DStart);
    AddEnd("XY_CURVES_3D", &C3DElements::On3DObjectEnd);
    AddStart("COLOR_SURFACE_3D", &C3DElements::OnColorSurface3DStart);
    AddEnd("COLOR_SURFACE_3D", &C3DElements::On3DObjectEnd);
    AddStart("GRID_3D", &C3DElements::OnGrid3DStart);
    AddEnd("GRID_3D", &C3DElements::On3DObjectEnd);
    AddStart("GL_OBJECT_3D", &C3DElements::OnGLObject3DStart);
    AddEnd("GL_OBJECT_3D", &C3DElements::On3DObjectEnd);
}

// A null at the back of the stack is returned as it is and hides the parents further out. With the
// stack at [root, null] the result is null, so an object declared inside a failed element is
// refused instead of being attached to root.
GUI::OpenGL::I3DObject* C3DElements::GetCurrent3DParent() const
{
    return m_3DParents.empty() ? m_handler.GetRoots().root3DParent : m_3DParents.back();
}

// The parent is used without a test, so Enter3DObject must have returned true first. The child is
// added before the push; the other way round the object would become its own parent.
void C3DElements::Push3DObject(GUI::OpenGL::I3DObject* object)
{
    GetCurrent3DParent()->AddChild(object);
    m_3DParents.push_back(object);
}

bool C3DElements::Enter3DObject()
{
    if (GetCurrent3DParent() != nullptr)
        return true;
    m_handler.Log(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer");
    m_3DParents.push_back(nullptr);
    return false;
}

bool C3DElements::On3DObjectEnd()
{
    // pop_back on an empty deque is undefined, hence the test. Only the pointer is dropped here;
    // the object stays with the parent it was added to.
    if (!m_3DParents.empty())
        m_3DParents.pop_back();
    return true;
}

// ---------------------------------------------------------------------------
// The viewer

bool C3DElements::On3DViewStart(const Attributes& attributes)
{
    // Pushed before the nesting test, so that a refused viewer and a created one leave the same
    // text style entry behind.
    m_handler.PushTextStyle(attributes, false);
    if (GetCurrent3DParent() != nullptr)
    {
        m_handler.Log(Core::IMessageLog::kError, "Cannot instantiate a 3D viewer within another");
        m_3DParents.push_back(nullptr);
        // On3DViewEnd calls OnWidgetEnd whatever happened at the start, so a refused viewer also
        // needs a scope for it to close.
        m_handler.PushEmptyWidgetScope();
        return false;
    }
    GUI::OpenGL::C3DCompositeObject* root = new GUI::OpenGL::C3DCompositeObject;
    // Objects attach to this composite, not to the viewer, which is why the composite is what goes
    // on the parent stack.
    m_3DParents.push_back(root);
    GUI::OpenGL::CGUI3DObjectViewer* viewer = new GUI::OpenGL::CGUI3DObjectViewer(root);

    // Every factor and offset has a default, so a bare VIEW_3D has ratios of 1, no rotation, and a
    // translation of -2 along z only.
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

    // -1 stands for a side that was not given. With width 300 and no height, the size becomes 300
    // x 0 and PushWidgetHost receives false for the width and true for the height.
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    viewer->SetSize(Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height));

    bool success = true;
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
    {
        success = Publish3DViewProperties(m_handler.Model(), m_handler.RequiredIds(), id, *viewer);
        if (Is(attributes, "persistent_viewpoint", "true"))
        {
            // The names are built from the id, so a viewpoint can persist only in a viewer that
            // has one. For the id "view" this adds six ids, from "view.transform.rx" to
            // "view.transform.tz".
            for (const char* word : {"rx", "ry", "rz", "tx", "ty", "tz"})
                m_handler.GetModelFactory().AddPersistentId((std::string(id) + ".transform." + word).c_str());
        }
    }
    // The call stands to the left of && so that it runs even when publishing failed; with the
    // operands swapped, an earlier failure would skip the widget attributes.
    success = m_handler.ApplyWidgetAttributes(*viewer, attributes) && success;
    // Reads the size back from the viewer, so it has to come after SetSize and the widget
    // attributes.
    return m_handler.PushWidgetHost(viewer, attributes, viewer->GetSize(), width == -1, height == -1, true) && success;
}

bool C3DElements::On3DViewEnd()
{
    On3DObjectEnd();
    // The viewer's widget scope and element context close as any widget's.
    m_handler.OnWidgetEnd();
    return true;
}

// ---------------------------------------------------------------------------
// The objects

bool C3DElements::OnXYCurves3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    // Both viewers start on the model's placeholder curve, so the object has valid curves before
    // its real ones are connected.
    C3DXYZCurves* curves = new C3DXYZCurves(m_handler.Model().GetMissingCurve(), m_handler.Model().GetMissingCurve());
    Push3DObject(curves);
    bool success = m_handler.Read3DObjectAttributes(*curves, attributes);
    // Two sets of prefixes are in use: "x_" and "y_" select the curves to connect, while
    // "x_curve." and "y_curve." select the settings of their viewers. Viewer 0 is x and viewer 1
    // is y in both.
    m_handler.ConnectReadOnlyCurve(curves->GetViewer(0), attributes, "x_");
    m_handler.ConnectReadOnlyCurve(curves->GetViewer(1), attributes, "y_");
    success = m_handler.SetupCurveViewer(curves->GetViewer(0), attributes, "x_curve.") && success;
    success = m_handler.SetupCurveViewer(curves->GetViewer(1), attributes, "y_curve.") && success;
    // This handler pushes no text style of its own, so the fallback is the colour in force around
    // the element, for example the one VIEW_3D set.
    curves->SetColor(CNamedAttributesUtilities::GetColor(attributes, "color", m_handler.GetCurrentColor()));
    curves->SetPointsCount(CNamedAttributesUtilities::GetInt(attributes, "positions_count", 1024));
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success = Publish3DCurvesPositions(m_handler.Model(), m_handler.RequiredIds(), id, *curves) && success;
    return success;
}

bool C3DElements::OnColorSurface3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    C3DColorSurface* surface = new C3DColorSurface(m_handler.Model().GetMissingSurface());
    Push3DObject(surface);
    bool success = m_handler.Read3DObjectAttributes(*surface, attributes);
    m_handler.ConnectReadOnlySurface(surface->GetViewer(), attributes);
    // There is a single surface, so its settings are read with an empty prefix.
    success = m_handler.SetupSurfaceViewer(surface->GetViewer(), attributes, "") && success;
    // Without colour attributes the mesh runs from black for low to white for high.
    surface->SetLowColor(CNamedAttributesUtilities::GetColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    surface->SetHighColor(
        CNamedAttributesUtilities::GetColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    surface->SetDrawStyle(m_handler.ReadDrawStyle(attributes, ""));
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
        success = Publish3DSurfaceDrawStyle(m_handler.Model(), m_handler.RequiredIds(), id, *surface) && success;
    return success;
}

bool C3DElements::OnGrid3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    const DataModel::Objects::IConstParamInfo& missing =
        TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(m_handler.Model());
    // One placeholder description serves all three axes until each is connected to its own.
    C3DGrid* grid = new C3DGrid(missing, missing, missing);
    Push3DObject(grid);
    bool success = m_handler.Read3DObjectAttributes(*grid, attributes);
    // The order must match the axis index of GetConfig: axis 0 reads the "x_" attributes, axis 1
    // "y_" and axis 2 "z_".
    const char* prefixes[] = {"x_", "y_", "z_"};
    for (int axis = 0; axis < 3; ++axis)
    {
        success = m_handler.ApplyViewerConfigAttributes(grid->GetConfig(axis), attributes, prefixes[axis]) && success;
        // Queued even without the attribute: the link pass reports the
        // empty id.
        m_handler.ConnectParamInfo(grid->GetConfig(axis), attributes, prefixes[axis]);
    }
    return success;
}

bool C3DElements::OnGLObject3DStart(const Attributes& attributes)
{
    if (!Enter3DObject())
        return false;
    IAppScriptEngine* engine = m_handler.GetModelFactory().PeekScriptEngine();
    // A missing engine is logged but does not count as a failure of the element, unlike an empty
    // render_script below, which returns false.
    if (engine == nullptr)
    {
        m_handler.Log(Core::IMessageLog::kError, "no script engine available, cannot use script.");
        // Nothing is made, but the objects after it still attach to the
        // viewer.
        m_3DParents.push_back(nullptr);
        return true;
    }
    const char* script = attributes.GetValue("render_script");
    if (!IsGiven(script))
    {
        m_handler.Log(Core::IMessageLog::kError, "render_script attribute is empty");
        m_3DParents.push_back(nullptr);
        return false;
    }
    // The ids listed in "requires" join the exposed ids before the script command is created.
    m_handler.GetModelFactory().AddIdsFromList(attributes.GetValue("requires"),
                                               &m_handler.GetModelFactory().GetExposedIds());
    const char* id = attributes.GetValue("id");
    engine->Require("OpenGL");
    Core::ICommand* command = engine->CreateScriptCommand(script, id, m_handler.GetParser().GetCurrentFilePath(),
                                                          m_handler.GetParser().GetCurrentLineNumber() - 1);
    // The model takes over the command through the adapter and destroys it; the object below only
    // uses the pointer. When no command could be made, the object is still created with null and
    // pushed, so the stack and its children behave as usual.
    if (command != nullptr)
        m_handler.Model().AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    C3DGLScriptObject* object = new C3DGLScriptObject(command);
    Push3DObject(object);
    bool success = m_handler.Read3DObjectAttributes(*object, attributes);
    // The model forgets the command in the object before it frees it.
    m_handler.Model().AddDisconnectable(object, false);
    if (IsGiven(id))
    {
        const Core::CCharString actionId = Bindings::MakeObjectId(id, "Invalidate");
        // The action is created only if its id is among the required ones. Executing it raises the
        // object's changed event, which is how a picture that depends on outside data asks to be
        // drawn again.
        if (Bindings::IsRequired(m_handler.RequiredIds(), actionId.GetString()))
        {
            auto* action = new DataModel::Objects::CAction(new CSignalChangedCommand(*object), true);
            action->GetInfo().SetName("Invalidate");
            success = m_handler.Model().AddDisconnectableAction(actionId.GetString(), action, m_handler.RequiredIds(),
                                                                true) &&
                      success;
        }
    }
    return success;
}

} // namespace AppEngine
} // namespace Tavrel
