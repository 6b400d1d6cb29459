#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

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
class C3DElements : public CSkinUIElementFamily
{
public:
    explicit C3DElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;
    void ClearElementContext() override { m_3DParents.clear(); }
    // The innermost 3-D object or viewer root, else the record's, else
    // none. An element that could not make its object pushes none, so its
    // end pops what it pushed.
    GUI::OpenGL::I3DObject* GetCurrent3DParent() const;

private:
    bool On3DViewStart(const Attributes& attributes);
    bool On3DViewEnd();
    bool OnXYCurves3DStart(const Attributes& attributes);
    bool OnColorSurface3DStart(const Attributes& attributes);
    bool OnGrid3DStart(const Attributes& attributes);
    bool OnGLObject3DStart(const Attributes& attributes);
    bool On3DObjectEnd();
    // True when a 3-D object can be made here; else the error is logged
    // and an empty entry pushed for the end of the element.
    bool Enter3DObject();
    // Adds the object to the current parent and makes it the current one.
    void Push3DObject(GUI::OpenGL::I3DObject* object);

    std::deque<GUI::OpenGL::I3DObject*> m_3DParents;
};

} // namespace AppEngine
} // namespace Tavrel
