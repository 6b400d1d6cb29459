/*
 * Ties an NSOpenGLContext to a native view, draws a camera-transformed scene into it and turns
 * mouse input into camera changes. The view holds a raw pointer back to its widget in a binding
 * variable, through which lockFocus reaches the widget; there the context is attached to the view
 * and Setup is run. Drawing goes from OnDraw through Render to DrawScene while the context is
 * current. Setters and mouse handlers change the stored transform, invalidate the view and, except
 * for scale, notify listeners; the next Render builds its matrix from those values.
 */
#include "gui/opengl/OpenGLWidget.h"

#include <GL/gl.h>

#include <cmath>

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "platform/opengl/GLU.h"
#include "platform/opengl/OpenGLContext.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {
namespace OpenGL {

namespace {

// Names the view's instance variable that holds the widget pointer. BuildViewClass adds it, and
// CreateInWidget, the destructor and BoundOpenGLWidget look it up by this name.
const char* const kBindingName = "m_COpenGLWidgetBaseMember";
const float kDegreesToRadians = 0.017453292f;
// The factor is 180 times 1/pi, about 57.29578, so 1.5707964 radians comes back as about 90
// degrees.
const float kRadiansToDegrees = 180 * 0.31830987f;
// Vector lengths up to this count as zero, which keeps ToSphere and Rotate from dividing by a
// vanishing length.
const float kTiny = 4.37114e-05f;

// Gives null for a null view, for a view class without the variable, and for a view whose widget
// is not yet bound or already destroyed.
COpenGLWidgetBase* BoundOpenGLWidget(id view)
{
    void* bound = nullptr;
    if (view == nullptr || object_getInstanceVariable(view, kBindingName, &bound) == nullptr)
        return nullptr;
    // The cast must name the type that CreateInWidget stored as void*; naming another base or
    // derived class could shift the pointer.
    return static_cast<COpenGLWidgetBase*>(bound);
}

// Replaces lockFocus in the view class. While a widget is bound it takes over and calls the
// superclass itself; otherwise the call goes straight to the superclass.
void LockFocusMethod(id self, SEL selector)
{
    if (COpenGLWidgetBase* widget = BoundOpenGLWidget(self))
    {
        widget->OnLockFocus(self, selector);
        return;
    }
    // The superclass is looked up from this function's address, not from self's own class: if self
    // belongs to a further subclass, its direct superclass would lead back here and recurse.
    objc_super super{self, OSX::GetSuperclassAbove(self, selector, reinterpret_cast<IMP>(&LockFocusMethod))};
    SendSuper<void>(super, selector);
}

// The caller owns the result, which comes from alloc, and gets null when no format meets the
// attributes. The list must end in 0.
id NewPixelFormat(const NSOpenGLPixelFormatAttribute* attributes)
{
    return Send<id>(Send<id>(objc_getClass("NSOpenGLPixelFormat"), "alloc"), "initWithAttributes:", attributes);
}

// glGetString returns null when no context is current, for instance; that becomes an empty text
// here.
const char* GLText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void Vertex(float x, float y, float z) { glVertex3f(x, y, z); }

// The window point at depth 0 and 1 through the projection, met with the
// plane z = depth.
void PointOnPlane(const Core::C2DPoint& point, const GLint* viewport, const GLdouble* projection, float depth,
                  double& x, double& y)
{
    static const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLdouble near[3] = {0, 0, 0};
    GLdouble far[3] = {0, 0, 0};
    // Both ends start as zeros, so if unprojection fails and writes nothing, they stay equal and
    // the test below yields (0, 0).
    gluUnProject(point.x, point.y, 0, identity, projection, viewport, &near[0], &near[1], &near[2]);
    gluUnProject(point.x, point.y, 1, identity, projection, viewport, &far[0], &far[1], &far[2]);
    if (far[2] == near[2])
    {
        x = 0;
        y = 0;
        return;
    }
    // With near z = -0.1, far z = -100 and depth = -5, t is 4.9 / 99.9, about 0.049 of the way
    // along the ray.
    const double t = (depth - near[2]) / (far[2] - near[2]);
    x = near[0] + t * (far[0] - near[0]);
    y = near[1] + t * (far[1] - near[1]);
}

// A window point on the unit sphere of the trackball.
void ToSphere(const Core::C2DPoint& point, double cx, double cy, int w, int h, float v[3])
{
    // Offsets from the centre are scaled so that half the widget is 1: with w = 101 and cx = 50, x
    // = 75 gives 0.5. The size must exceed 1 in both directions, which OnMouseDrag checks. The
    // minus sign on y turns the downward mouse axis upward.
    v[0] = static_cast<float>(2 * (point.x - cx) / (w - 1));
    v[1] = static_cast<float>(-2 * (point.y - cy) / (h - 1));
    const float rest = 1 - v[0] * v[0] - v[1] * v[1];
    // Points outside the unit circle get z = 0 and are then normalised onto the rim: (2, 0)
    // becomes (1, 0, 0).
    v[2] = rest > 0 ? std::sqrt(rest) : 0;
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > kTiny)
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
}

} // namespace

float DegreesToRadians(float degrees) { return degrees * kDegreesToRadians; }

float RadiansToDegrees(float radians) { return radians * kRadiansToDegrees; }

void MultiplyMatrices(const float a[16], const float b[16], float r[16])
{
    // The product is gathered in a local array, because writing to r directly would destroy inputs
    // still needed when r is a or b.
    float result[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + i] * b[4 * j + k];
            result[4 * j + i] = sum;
        }
    for (int k = 0; k < 16; ++k)
        r[k] = result[k];
}

// A positive angle turns the opposite way from glRotatef: Rx, for example, has -sin(a) at index 6,
// where glRotatef puts +sin. MatrixToEuler relies on the same signs, so the two must change
// together.
void EulerToMatrix(float a, float b, float c, float matrix[16])
{
    float rx[16] = {0}, ry[16] = {0}, rz[16] = {0};
    rx[0] = 1;
    rx[5] = std::cos(a);
    rx[6] = -std::sin(a);
    rx[9] = std::sin(a);
    rx[10] = std::cos(a);
    rx[15] = 1;
    ry[0] = std::cos(b);
    ry[2] = std::sin(b);
    ry[5] = 1;
    ry[8] = -std::sin(b);
    ry[10] = std::cos(b);
    ry[15] = 1;
    rz[0] = std::cos(c);
    rz[1] = -std::sin(c);
    rz[4] = std::sin(c);
    rz[5] = std::cos(c);
    rz[10] = 1;
    rz[15] = 1;
    float xy[16];
    MultiplyMatrices(rx, ry, xy);
    MultiplyMatrices(xy, rz, matrix);
}

void MatrixToEuler(const float m[16], float& a, float& b, float& c)
{
    if (m[8] == 1 || m[8] == -1)
    {
        a = std::atan2(m[1], m[2]);
        b = m[8] * 1.5707964f;
        c = 0;
        return;
    }
    // For a matrix from EulerToMatrix, m[8] is -sin b, m[9] and m[10] are sin a cos b and cos a
    // cos b, and m[4] and m[0] are cos b sin c and cos b cos c. So asin yields b, and atan2
    // cancels the common cos b, whose sign s removes. As b lands between -90 and 90 degrees,
    // angles set with b = 120 return as another triple for the same rotation.
    b = -std::asin(m[8]);
    const float s = std::cos(b) < 0 ? -1.0f : 1.0f;
    a = std::atan2(m[9] * s, m[10] * s);
    c = std::atan2(m[4] * s, m[0] * s);
}

// ---------------------------------------------------------------------------

COpenGLWidgetBase::COpenGLWidgetBase() {}

COpenGLWidgetBase::~COpenGLWidgetBase()
{
    // The view can outlive the widget, so its back pointer is cleared; a later lockFocus then
    // takes the superclass path instead of using a dead widget.
    if (GetNativeHandle() != nullptr)
        object_setInstanceVariable(AsObject(GetNativeHandle()), kBindingName, nullptr);
    if (m_context != nullptr)
    {
        // Only this widget's own context is cleared; one that another widget has made current
        // stays.
        if (Send<id>(objc_getClass("NSOpenGLContext"), "currentContext") == m_context)
            Send<void>(objc_getClass("NSOpenGLContext"), "clearCurrentContext");
        Send<void>(m_context, "clearDrawable");
        Send<void>(m_context, "release");
    }
}

Class COpenGLWidgetBase::BuildViewClass(Class superclass, const char* fullName)
{
    Class cls = CWidget::BuildViewClass(superclass, fullName);
    if (cls == nullptr)
        return nullptr;
    // Without this method the context would never get its view, since only OnLockFocus calls
    // setView:.
    AddMethod(cls, "lockFocus", &LockFocusMethod);
    OSX::AddBindingVariable(cls, kBindingName);
    return cls;
}

bool COpenGLWidgetBase::CreateInWidget(IWidget& parent)
{
    if (!CreateNativeView(parent.GetNativeHandle(), objc_getClass("NSView"), "COpenGLWidgetBase"))
        return false;
    // The binding can be written only once the native view exists. A lockFocus arriving before
    // this line finds null and goes to the superclass.
    object_setInstanceVariable(AsObject(GetNativeHandle()), kBindingName, static_cast<void*>(this));
    return true;
}

// Leaves m_context null if no context can be made. The widget still works as a plain one then,
// because drawing, resizing and focus handling each test for null.
void COpenGLWidgetBase::CreateContext()
{
    CAutoreleasePoolScope pool;
    id format = nullptr;
    // The better format is tried first and the loop stops at the first success, so 2 samples are
    // asked for only if 4 are refused.
    for (NSOpenGLPixelFormatAttribute samples : {4u, 2u})
    {
        const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                           NSOpenGLPFANoRecovery,  NSOpenGLPFADepthSize,
                                                           32,                     NSOpenGLPFASampleBuffers,
                                                           1,                      NSOpenGLPFASamples,
                                                           samples,                0};
        format = NewPixelFormat(attributes);
        if (format != nullptr)
            break;
    }
    if (format == nullptr)
    {
        // The last attempt drops the sample attributes and also NSOpenGLPFANoRecovery, but still
        // needs acceleration, double buffering and a 32-bit depth buffer.
        const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                           NSOpenGLPFADepthSize, 32, 0};
        format = NewPixelFormat(attributes);
    }
    m_context = Send<id>(Send<id>(objc_getClass("NSOpenGLContext"), "alloc"), "initWithFormat:shareContext:", format,
                         nullptr);
    // This releases the reference from alloc in NewPixelFormat; the context has already been
    // initialised from the format.
    if (format != nullptr)
        Send<void>(format, "release");
    if (m_context == nullptr)
        return;
    Send<void>(m_context, "clearDrawable");
    // The information strings can be read only from a current context.
    MakeCurrent();
    m_vendor = GLText(GL_VENDOR);
    m_renderer = GLText(GL_RENDERER);
    m_version = GLText(GL_VERSION);
    ReleaseCurrent();
}

bool COpenGLWidgetBase::OnCreate(const IWindowCreateEvent& event)
{
    // The context comes first, so m_context is already settled for whatever the base class calls
    // back during creation.
    CreateContext();
    return CWidget::OnCreate(event);
}

void COpenGLWidgetBase::MakeCurrent()
{
    if (m_context != nullptr)
        Send<void>(m_context, "makeCurrentContext");
}

void COpenGLWidgetBase::ReleaseCurrent() { Send<void>(objc_getClass("NSOpenGLContext"), "clearCurrentContext"); }

void COpenGLWidgetBase::OnDraw(Private::COSXNativeDrawEvent&)
{
    if (m_context == nullptr)
        return;
    MakeCurrent();
    Render();
    // The format is double buffered, so the frame becomes visible only with this swap.
    Send<void>(m_context, "flushBuffer");
    ReleaseCurrent();
}

void COpenGLWidgetBase::OnFrameChanged()
{
    CWidget::OnFrameChanged();
    if (m_context == nullptr)
        return;
    // The context must learn of the view's new geometry before Setup derives the viewport and
    // projection from the new size.
    Send<void>(m_context, "update");
    MakeCurrent();
    Setup();
    ReleaseCurrent();
}

void COpenGLWidgetBase::OnMovedToWindow(INativeEvent& event)
{
    CWidget::OnMovedToWindow(event);
    if (m_context != nullptr)
        Send<void>(m_context, "update");
}

// Attaches the context lazily, at the first focus, and repeats Setup whenever the context was not
// yet on this view. The superclass runs first, and also when there is no context.
void COpenGLWidgetBase::OnLockFocus(id view, SEL selector)
{
    objc_super super{view, OSX::GetSuperclassAbove(view, selector, reinterpret_cast<IMP>(&LockFocusMethod))};
    SendSuper<void>(super, selector);
    if (m_context == nullptr)
        return;
    if (Send<id>(m_context, "view") != view)
    {
        Send<void>(m_context, "setView:", view);
        MakeCurrent();
        Setup();
        ReleaseCurrent();
    }
    Send<void>(m_context, "update");
}

// ---------------------------------------------------------------------------

COpenGLWidget::COpenGLWidget() : m_trackball(*this, CWidget::GetMouseTarget()) {}

COpenGLWidget::~COpenGLWidget() {}

// Needs the context to be current, which OnFrameChanged and OnLockFocus see to. The projection is
// rebuilt from identity each time, because gluPerspective multiplies onto the current matrix.
void COpenGLWidget::Setup()
{
    const Core::C2DSize size = GetSize();
    const int w = size.width;
    const int h = size.height;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A height of 0 counts as 1 to avoid dividing by zero; 400 x 300 gives about 1.333.
    const float aspect = static_cast<float>(w) / static_cast<float>(h > 0 ? h : 1);
    gluPerspective(45, aspect, 0.1, 100);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(0x809D); // multisampling
    // A capability the rasteriser does not know leaves an error behind.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

void COpenGLWidget::Render()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // OpenGL applies the last call to a vertex first: the scene is scaled, then rotated about its
    // own origin, then moved. Translation therefore stays along the screen axes however the scene
    // is turned.
    glTranslatef(m_translation[0], m_translation[1], m_translation[2]);
    float rotation[16];
    EulerToMatrix(m_rotation[0], m_rotation[1], m_rotation[2], rotation);
    glMultMatrixf(rotation);
    glScalef(m_scale[0], m_scale[1], m_scale[2]);
    DrawScene();
    glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
    glPushMatrix();
    glTranslatef(-1.5f, 0, 0);
    glBegin(GL_TRIANGLES);
    // Front, right, back and left faces from the apex; base corners
    // alternate green and blue.
    const float corners[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    // Face k uses base corners k and k + 1, wrapping round, so face 3 joins corners 3 and 0 and
    // closes the pyramid.
    for (int face = 0; face < 4; ++face)
    {
        glColor3f(1, 0, 0);
        Vertex(0, 1, 0);
        for (int k = 0; k < 2; ++k)
        {
            const int corner = (face + k) % 4;
            if (corner % 2 == 0)
                glColor3f(0, 1, 0);
            else
                glColor3f(0, 0, 1);
            Vertex(corners[corner][0], corners[corner][1], corners[corner][2]);
        }
    }
    glEnd();
    // The matrix already holds -1.5, so moving by 3 puts the cube at +1.5. Matrix calls are not
    // allowed between glBegin and glEnd, hence the two separate blocks.
    glTranslatef(3, 0, 0);
    glBegin(GL_QUADS);
    glColor3f(0, 1, 0); // top
    Vertex(1, 1, -1), Vertex(-1, 1, -1), Vertex(-1, 1, 1), Vertex(1, 1, 1);
    glColor3f(1, 0.5f, 0); // bottom
    Vertex(1, -1, 1), Vertex(-1, -1, 1), Vertex(-1, -1, -1), Vertex(1, -1, -1);
    glColor3f(1, 0, 0); // front
    Vertex(1, 1, 1), Vertex(-1, 1, 1), Vertex(-1, -1, 1), Vertex(1, -1, 1);
    glColor3f(1, 1, 0); // back
    Vertex(1, -1, -1), Vertex(-1, -1, -1), Vertex(-1, 1, -1), Vertex(1, 1, -1);
    glColor3f(0, 0, 1); // left
    Vertex(-1, 1, 1), Vertex(-1, 1, -1), Vertex(-1, -1, -1), Vertex(-1, -1, 1);
    glColor3f(1, 0, 1); // right
    Vertex(1, 1, -1), Vertex(1, 1, 1), Vertex(1, -1, 1), Vertex(1, -1, -1);
    glEnd();
    glPopMatrix();
}

void COpenGLWidget::SetTranslation(int axis, float value)
{
    // An unchanged value ends here, so a listener that writes the same value back causes no
    // further event.
    if (value == m_translation[axis])
        return;
    m_translation[axis] = value;
    Invalidate();
    // Listeners are told after the value is stored, so the getters already return the new one.
    m_events[axis].Notify();
}

void COpenGLWidget::SetRotation(int axis, float radians)
{
    if (radians == m_rotation[axis])
        return;
    m_rotation[axis] = radians;
    Invalidate();
    // Events 0 to 2 belong to translation and 3 to 5 to rotation; the rotation about y, axis 1, is
    // event 4.
    m_events[3 + axis].Notify();
}

void COpenGLWidget::SetTranslationX(float value) { SetTranslation(0, value); }
void COpenGLWidget::SetTranslationY(float value) { SetTranslation(1, value); }
void COpenGLWidget::SetTranslationZ(float value) { SetTranslation(2, value); }
void COpenGLWidget::SetRotationX(float degrees) { SetRotation(0, DegreesToRadians(degrees)); }
void COpenGLWidget::SetRotationY(float degrees) { SetRotation(1, DegreesToRadians(degrees)); }
void COpenGLWidget::SetRotationZ(float degrees) { SetRotation(2, DegreesToRadians(degrees)); }

// Scale changes cause a redraw but have no event, unlike translation and rotation.
void COpenGLWidget::SetScaleX(float value)
{
    if (value != m_scale[0])
    {
        m_scale[0] = value;
        Invalidate();
    }
}

void COpenGLWidget::SetScaleY(float value)
{
    if (value != m_scale[1])
    {
        m_scale[1] = value;
        Invalidate();
    }
}

void COpenGLWidget::SetScaleZ(float value)
{
    if (value != m_scale[2])
    {
        m_scale[2] = value;
        Invalidate();
    }
}

// Scale keeps its value. All values are in place before the first event, and all six events fire
// even if nothing changed.
void COpenGLWidget::ResetView()
{
    for (int k = 0; k < 3; ++k)
    {
        m_translation[k] = m_defaultTranslation[k];
        m_rotation[k] = m_defaultRotation[k];
    }
    Invalidate();
    for (Core::CEventProvider& event : m_events)
        event.Notify();
}

// For Rotate, which writes the three angles directly and so bypasses the events of SetRotation.
void COpenGLWidget::NotifyRotationChanged()
{
    for (int k = 3; k < 6; ++k)
        m_events[k].Notify();
}

// ---------------------------------------------------------------------------

COpenGLWidget::CMouseTarget::CMouseTarget(COpenGLWidget& owner, IMouseTarget* forward)
    : GUI::CMouseTarget(forward), m_owner(owner)
{
}

void COpenGLWidget::CMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    // The capture opened here stays open until the button is released, so all steps of the drag
    // fall into one gesture.
    m_owner.m_capture.BeginCapture();
    m_start = event.GetPosition();
    m_dragging = true;
}

void COpenGLWidget::CMouseTarget::OnLeftButtonUp(const IMouseEvent&)
{
    m_dragging = false;
    m_owner.m_capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRightButtonDown(const IMouseEvent&)
{
    m_owner.m_capture.BeginCapture();
    // The reset is complete within this call, so the capture opens and closes around it.
    m_owner.ResetView();
    m_owner.m_capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    m_owner.m_capture.BeginCapture();
    const float step = event.IsModifierDown(kModifierShift) ? 0.03f : 0.3f;
    float z = m_owner.m_translation[2] - event.GetDelta() * step;
    // At z = -9.9 one notch gives -10.2, held at -10. If the held value equals the current one,
    // SetTranslation does nothing. The range binds only the wheel; SetTranslationZ accepts values
    // beyond it.
    z = z < -10 ? -10 : z > 0 ? 0 : z;
    m_owner.SetTranslation(2, z);
    m_owner.m_capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    if (!m_dragging)
        return;
    const Core::C2DSize size = m_owner.GetSize();
    // ToSphere divides by width - 1 and height - 1, so a size of 1 or less has to stop here.
    if (size.width <= 1 || size.height <= 1)
        return;
    const Core::C2DPoint point = event.GetPosition();
    if (event.IsModifierDown(kModifierControl) || (event.IsButtonDown(kButtonLeft) && event.IsButtonDown(kButtonRight)))
        Pan(point);
    else
        Rotate(point);
    // Each event handles only the movement since the previous one, so the start moves along with
    // the mouse.
    m_start = point;
}

// Keeps the scene under the pointer by measuring the movement on the plane at the scene's depth.
// At z = 0 that plane passes through the eye, where all rays meet, so the pan has no effect.
void COpenGLWidget::CMouseTarget::Pan(const Core::C2DPoint& point)
{
    GLint viewport[4] = {0, 0, 0, 0};
    GLdouble projection[16];
    m_owner.MakeCurrent();
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    m_owner.ReleaseCurrent();
    const float depth = m_owner.m_translation[2];
    double sx = 0, sy = 0, px = 0, py = 0;
    PointOnPlane(m_start, viewport, projection, depth, sx, sy);
    PointOnPlane(point, viewport, projection, depth, px, py);
    m_owner.SetTranslation(0, static_cast<float>(m_owner.m_translation[0] + (px - sx)));
    // Mouse y grows downward and OpenGL's window y upward, so the difference is taken the other
    // way round from x.
    m_owner.SetTranslation(1, static_cast<float>(m_owner.m_translation[1] + (sy - py)));
}

// Turns the scene about its projected origin as if a ball were dragged. From rest in a
// 101-pixel-wide widget, moving 25 pixels right of the centre takes (0, 0, 1) to (0.5, 0, 0.866):
// the axis is +y and the angle 30 degrees. It is stored as -30 degrees, given the signs in
// EulerToMatrix.
void COpenGLWidget::CMouseTarget::Rotate(const Core::C2DPoint& point)
{
    static const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Core::C2DSize size = m_owner.GetSize();
    GLint viewport[4] = {0, 0, 0, 0};
    GLdouble projection[16];
    m_owner.MakeCurrent();
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    m_owner.ReleaseCurrent();
    GLdouble cx = 0, cy = 0, cz = 0;
    gluProject(m_owner.m_translation[0], m_owner.m_translation[1], m_owner.m_translation[2], identity, projection,
               viewport, &cx, &cy, &cz);
    // gluProject counts y from the bottom, mouse positions from the top.
    cy = viewport[3] - cy;
    float from[3], to[3];
    ToSphere(m_start, cx, cy, size.width, size.height, from);
    ToSphere(point, cx, cy, size.width, size.height, to);
    float axis[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                     from[0] * to[1] - from[1] * to[0]};
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Parallel vectors give no axis to turn about, so the angles stay as they are.
    if (length <= kTiny)
        return;
    float dot = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
    // Rounding can push the cosine of two unit vectors slightly past 1, for which acos would
    // return NaN.
    dot = dot < -1 ? -1 : dot > 1 ? 1 : dot;
    const double angle = std::acos(dot) * 180 * 0.3183098861837907;
    float rotation[16];
    EulerToMatrix(m_owner.m_rotation[0], m_owner.m_rotation[1], m_owner.m_rotation[2], rotation);
    float result[16];
    m_owner.MakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The new turn is multiplied in before the old rotation, so it acts about the screen's axes,
    // not the already turned axes of the scene. The model-view stack serves only for calculation
    // here and is restored by glPopMatrix.
    glRotatef(static_cast<float>(angle), axis[0] / length, axis[1] / length, axis[2] / length);
    glMultMatrixf(rotation);
    glGetFloatv(GL_MODELVIEW_MATRIX, result);
    MatrixToEuler(result, m_owner.m_rotation[0], m_owner.m_rotation[1], m_owner.m_rotation[2]);
    glPopMatrix();
    m_owner.ReleaseCurrent();
    m_owner.Invalidate();
    m_owner.NotifyRotationChanged();
}

// ---------------------------------------------------------------------------

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root) : m_root(root), m_redraw(this, &CGUI3DObjectViewer::Redraw)
{
    // The root is used at once and must not be null.
    m_root->GetChangedEventProvider().Connect(&m_redraw);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
    // Disconnecting comes before the delete, while the root's event provider still exists.
    m_root->GetChangedEventProvider().DisconnectAll(&m_redraw);
    delete m_root;
}

// Only requests a frame; the objects are rendered later, when OnDraw reaches DrawScene.
void CGUI3DObjectViewer::Redraw() { Invalidate(); }

void CGUI3DObjectViewer::DrawScene()
{
    if (m_root->IsVisible())
        m_root->Render();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Tavrel
