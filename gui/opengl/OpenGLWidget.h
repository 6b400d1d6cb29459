#pragma once

// Widgets whose view carries an OpenGL context, and the viewer of 3-D
// object trees.
//
// - COpenGLWidgetBase creates the context from the platform's pixel formats
//   (multisampled with 4, then 2 samples, then without), binds it to its
//   view and brackets every OpenGL use between making the context current
//   and clearing it, so several OpenGL widgets can coexist. Drawing renders
//   and flushes the context into the window.
// - COpenGLWidget adds a camera (translation, rotation as three angles,
//   scale), a 45-degree perspective, fixed rendering states, change events
//   for the six transform values and a trackball: drag to rotate,
//   Control-drag (or both buttons) to pan, wheel to move closer or farther
//   (0.3 a notch, 0.03 with Shift, between -10 and 0), right button to
//   restore the defaults. Every manipulation is one edit gesture of the
//   camera. Without a scene of its own it draws a test scene: a pyramid on
//   the left, a cube on the right.
// - CGUI3DObjectViewer renders a tree of 3-D objects (gui/opengl/Objects3D.h)
//   and redraws whenever the tree changes.
//
// Angles cross the interface in degrees and are stored in radians. GUI
// thread only.

#include <string>

#include "foundation/core/Capture.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "gui/Events.h"
#include "gui/macos/NativeWidget.h"
#include "gui/opengl/Objects3D.h"

namespace Tavrel {
namespace GUI {
namespace OpenGL {

// The camera's small 3-D maths. Matrices are 16 floats in column-major
// order (row i, column j at 4 j + i), as OpenGL takes them.
float DegreesToRadians(float degrees);
float RadiansToDegrees(float radians);
// M = (Rx(a) Ry(b)) Rz(c).
void EulerToMatrix(float a, float b, float c, float matrix[16]);
// The angles back from a rotation matrix.
void MatrixToEuler(const float matrix[16], float& a, float& b, float& c);
// r = a b (r may be a or b).
void MultiplyMatrices(const float a[16], const float b[16], float r[16]);

class COpenGLWidgetBase : public CWidget
{
public:
    ~COpenGLWidgetBase() override;

    Class BuildViewClass(Class superclass, const char* fullName) override;
    bool CreateInWidget(IWidget& parent) override;
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDraw(Private::COSXNativeDrawEvent& event) override;
    void OnFrameChanged() override;
    void OnMovedToWindow(INativeEvent& event) override;

    // Viewport, projection and states for the current size.
    virtual void Setup() = 0;
    // Draws the frame.
    virtual void Render() = 0;

    void MakeCurrent();
    void ReleaseCurrent();
    const char* GetVendor() const { return m_vendor.GetString(); }
    const char* GetVersion() const { return m_version.GetString(); }
    const char* GetRenderer() const { return m_renderer.GetString(); }
    // The platform context (an NSOpenGLContext), none before the view.
    id GetContext() const { return m_context; }

    // What the view's lockFocus runs.
    void OnLockFocus(id view, SEL selector);

protected:
    COpenGLWidgetBase();

private:
    void CreateContext();

    id m_context = nullptr; // owned
    Core::CCharString m_vendor;
    Core::CCharString m_version;
    Core::CCharString m_renderer;
};

class COpenGLWidget : public COpenGLWidgetBase
{
public:
    COpenGLWidget();
    ~COpenGLWidget() override;

    void Setup() override;
    void Render() override;
    // The scene, in the model-view matrix that Render prepared.
    virtual void DrawScene();
    IMouseTarget* GetMouseTarget() override { return &m_trackball; }

    void SetTranslationX(float value);
    void SetTranslationY(float value);
    void SetTranslationZ(float value);
    float GetTranslationX() const { return m_translation[0]; }
    float GetTranslationY() const { return m_translation[1]; }
    float GetTranslationZ() const { return m_translation[2]; }
    void SetRotationX(float degrees);
    void SetRotationY(float degrees);
    void SetRotationZ(float degrees);
    float GetRotationX() const { return RadiansToDegrees(m_rotation[0]); }
    float GetRotationY() const { return RadiansToDegrees(m_rotation[1]); }
    float GetRotationZ() const { return RadiansToDegrees(m_rotation[2]); }
    Core::CEventProvider& GetTranslationXChangedEvent() { return m_events[0]; }
    Core::CEventProvider& GetTranslationYChangedEvent() { return m_events[1]; }
    Core::CEventProvider& GetTranslationZChangedEvent() { return m_events[2]; }
    Core::CEventProvider& GetRotationXChangedEvent() { return m_events[3]; }
    Core::CEventProvider& GetRotationYChangedEvent() { return m_events[4]; }
    Core::CEventProvider& GetRotationZChangedEvent() { return m_events[5]; }
    void SetScaleX(float value);
    void SetScaleY(float value);
    void SetScaleZ(float value);
    float GetScaleX() const { return m_scale[0]; }
    float GetScaleY() const { return m_scale[1]; }
    float GetScaleZ() const { return m_scale[2]; }
    void SetDefaultTranslationX(float value) { m_defaultTranslation[0] = value; }
    void SetDefaultTranslationY(float value) { m_defaultTranslation[1] = value; }
    void SetDefaultTranslationZ(float value) { m_defaultTranslation[2] = value; }
    void SetDefaultRotationX(float degrees) { m_defaultRotation[0] = DegreesToRadians(degrees); }
    void SetDefaultRotationY(float degrees) { m_defaultRotation[1] = DegreesToRadians(degrees); }
    void SetDefaultRotationZ(float degrees) { m_defaultRotation[2] = DegreesToRadians(degrees); }
    // Translation and rotation back to their defaults, a redraw, then all
    // six events (translation x, y, z, rotation x, y, z).
    void ResetView();
    void NotifyRotationChanged();
    Core::ICapture& GetCapture() { return m_capture; }

    class CMouseTarget : public GUI::CMouseTarget
    {
    public:
        CMouseTarget(COpenGLWidget& owner, IMouseTarget* forward);
        void OnLeftButtonDown(const IMouseEvent& event) override;
        void OnLeftButtonUp(const IMouseEvent& event) override;
        void OnRightButtonDown(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;
        void OnMouseDrag(const IMouseEvent& event) override;

    private:
        void Pan(const Core::C2DPoint& point);
        void Rotate(const Core::C2DPoint& point);

        COpenGLWidget& m_owner;
        bool m_dragging = false;
        Core::C2DPoint m_start;
    };

private:
    void SetTranslation(int axis, float value);
    void SetRotation(int axis, float radians);

    float m_translation[3] = {0, 0, 0};
    float m_defaultTranslation[3] = {0, 0, 0};
    float m_scale[3] = {1, 1, 1};
    float m_rotation[3] = {0, 0, 0};
    float m_defaultRotation[3] = {0, 0, 0};
    CMouseTarget m_trackball;
    Core::CEventProvider m_events[6];
    Core::CCapture m_capture;
};

class CGUI3DObjectViewer : public COpenGLWidget
{
public:
    // Takes over the root object.
    explicit CGUI3DObjectViewer(I3DObject* root);
    ~CGUI3DObjectViewer() override;

    void DrawScene() override;
    I3DObject& GetRoot() { return *m_root; }

private:
    void Redraw();

    I3DObject* m_root;
    Core::TCommand<CGUI3DObjectViewer> m_redraw;
};

} // namespace OpenGL
} // namespace GUI
} // namespace Tavrel
