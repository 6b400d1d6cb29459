/*
 * Drives the OpenGL widget with simulated input and checks what it reports and what it paints. The
 * angle and matrix helpers are tested on their own; the remaining tests put a widget or an object
 * viewer into the test window's content. A test sets transforms or posts wheel, click and drag
 * events, then reads the outcome from getters, from a log of change notifications or from single
 * pixels. Pixels are read only after Display, which brings the drawing up to date.
 */
#include "gui/opengl/OpenGLWidget.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gui/macos/tests/support/TestWidget.h"
#include "platform/opengl/GLU.h"
#include "platform/opengl/OpenGLContext.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::OpenGL;
using Platform::Testing::CPixel;

namespace {

// Counts the notifications of each of the six transform events.
struct CTransformLog
{
    // The order of this list fixes the indexes the tests use: 0 to 2 are translation X, Y, Z and 3
    // to 5 are rotation X, Y, Z. Counts()[2] is therefore translation Z and Counts()[4] rotation
    // Y.
    explicit CTransformLog(COpenGLWidget& widget)
        : events{&widget.GetTranslationXChangedEvent(), &widget.GetTranslationYChangedEvent(),
                 &widget.GetTranslationZChangedEvent(), &widget.GetRotationXChangedEvent(),
                 &widget.GetRotationYChangedEvent(),    &widget.GetRotationZChangedEvent()}
    {
        for (int k = 0; k < 6; ++k)
        {
            // Each counter keeps a reference into counts, so the log must stay where it was built.
            commands[k].reset(new CCounter(counts[k]));
            events[k]->Connect(commands[k].get());
        }
    }
    // The body runs before the members are destroyed, so the events let go of the counters before
    // these are freed. The log must also go before its widget; in the tests it is a local, while
    // the fixture holds the widget until TearDown.
    ~CTransformLog()
    {
        for (int k = 0; k < 6; ++k)
            events[k]->DisconnectAll(commands[k].get());
    }
    struct CCounter : Core::ICommand
    {
        explicit CCounter(int& count) : count(count) {}
        void Execute() override { ++count; }
        int& count;
    };
    std::vector<int> Counts() const { return std::vector<int>(counts, counts + 6); }
    void Clear()
    {
        for (int& count : counts)
            count = 0;
    }

    Core::CEventProvider* events[6];
    std::unique_ptr<CCounter> commands[6];
    int counts[6] = {0, 0, 0, 0, 0, 0};
};

class OpenGLWidgetTest : public Testing::CWidgetTest
{
protected:
    void TearDown() override
    {
        m_viewer.reset();
        m_widget.reset();
        Platform::Testing::Advance(1);
        // The switch is static and would carry over into the next test. Resetting it here also
        // covers a test that stops early at an ASSERT.
        NSOpenGLPixelFormat::SetRefusesMultisample(false);
        Testing::CWidgetTest::TearDown();
    }

    // Position and size are set before creation. Creation is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value, so the widget is returned even if
    // creation failed. A second call destroys the previous widget and leaves earlier references
    // dangling.
    COpenGLWidget& MakeWidget(int width = 120, int height = 80)
    {
        m_widget.reset(new COpenGLWidget);
        m_widget->SetPosition(Core::C2DPoint(0, 0));
        m_widget->SetSize(Core::C2DSize(width, height));
        EXPECT_TRUE(m_widget->CreateInWidget(Content()));
        return *m_widget;
    }

    std::unique_ptr<COpenGLWidget> m_widget;
    std::unique_ptr<CGUI3DObjectViewer> m_viewer;
};

NSEvent* Wheel(NSWindow* window, CGFloat delta, NSUInteger modifiers)
{
    NSEvent* event = Platform::Testing::MakeScrollWheelEvent(delta, window, NSPoint{20, 20});
    event->modifierFlags = modifiers;
    return event;
}

bool Reddish(const CPixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }

} // namespace

TEST(OpenGLMaths, AnglesCrossInDegreesAndMatricesRoundTrip)
{
    EXPECT_FLOAT_EQ(DegreesToRadians(90), 1.5707963f);
    EXPECT_NEAR(RadiansToDegrees(DegreesToRadians(90)), 90, 1e-4);
    // In radians. The middle angle stays within a quarter turn either way (1.5 is just under
    // 1.5708) and the others within half a turn; beyond that a different triple describes the same
    // matrix and the angles would not come back unchanged.
    const float angles[][3] = {{0, 0, 0}, {0.3f, -0.7f, 1.2f}, {-2.5f, 1.5f, 3.0f}, {1.0f, -1.5f, -0.2f}};
    for (const auto& a : angles)
    {
        float m[16];
        EulerToMatrix(a[0], a[1], a[2], m);
        float back[3];
        MatrixToEuler(m, back[0], back[1], back[2]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], a[k], 1e-4) << a[0] << " " << a[1] << " " << a[2];
    }
}

TEST(OpenGLMaths, ProductIsColumnMajor)
{
    // Translation by (1, 2, 3) after a scale by 2: a point (1, 1, 1) goes
    // to (3, 4, 5).
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    float r[16];
    // The right-hand factor acts first: (1, 1, 1) is scaled to (2, 2, 2), then moved to (3, 4, 5).
    // Swapped factors would scale the translation too and leave 2, 4, 6 in the last column.
    MultiplyMatrices(translate, scale, r);
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(r[k], expected[k]);
    // Rotations about x then y: the matrix of the first angle pair.
    float m[16];
    EulerToMatrix(0.5f, 0, 0, m);
    // Elements 4 to 7 are the second column, the image of the y axis: (0, cos, -sin). A positive x
    // angle thus turns y towards negative z, the opposite sense to glRotatef.
    EXPECT_FLOAT_EQ(m[5], std::cos(0.5f));
    EXPECT_FLOAT_EQ(m[6], -std::sin(0.5f));
    EXPECT_FLOAT_EQ(m[9], std::sin(0.5f));
}

TEST_F(OpenGLWidgetTest, RotationsAreStoredInRadians)
{
    COpenGLWidget& widget = MakeWidget();
    CTransformLog log(widget);
    widget.SetRotationX(90);
    EXPECT_NEAR(widget.GetRotationX(), 90, 1e-4);
    // Setting the same angle again raises no second event, so rotation X stays at one. The scale
    // has no event among the six.
    widget.SetRotationX(90);
    widget.SetTranslationY(2);
    widget.SetScaleZ(3);
    EXPECT_EQ(log.Counts(), (std::vector<int>{0, 1, 0, 1, 0, 0}));
    EXPECT_FLOAT_EQ(widget.GetScaleZ(), 3);
}

TEST_F(OpenGLWidgetTest, TheWheelMovesTheCameraWithinItsRange)
{
    COpenGLWidget& widget = MakeWidget();
    CTransformLog log(widget);
    // A delta of 1 moves the camera by -0.3, or a tenth of that with Shift, and the result is held
    // between -10 and 0. From -9.9 the step would reach -10.2 and stops at -10; from -1 a delta of
    // -2 adds 0.6 and gives -0.4. Starting at a limit and pushing outwards changes nothing and
    // raises no event.
    const struct
    {
        float from;
        CGFloat delta;
        NSUInteger modifiers;
        float to;
        int events;
    } cases[] = {
        {0, 1, 0, -0.3f, 1},
        {0, 1, NSShiftKeyMask, -0.03f, 1},
        {-9.9f, 1, 0, -10, 1},
        {-10, 1, 0, -10, 0},
        {0, -1, 0, 0, 0},
        {-1, -2, 0, -0.4f, 1},
    };
    for (const auto& c : cases)
    {
        widget.SetTranslationZ(c.from);
        // Setting the start position can notify as well; only the wheel's own events should count.
        log.Clear();
        int begins = 0;
        struct CBegin : Core::ICommand
        {
            explicit CBegin(int& n) : n(n) {}
            void Execute() override { ++n; }
            int& n;
        } begin(begins);
        widget.GetCapture().GetBeginCaptureEvent().Connect(&begin);
        Platform::Testing::Post(Wheel(Window(), c.delta, c.modifiers));
        // The command is local to this pass of the loop, so it must be disconnected before it goes
        // out of scope.
        widget.GetCapture().GetBeginCaptureEvent().DisconnectAll(&begin);
        EXPECT_NEAR(widget.GetTranslationZ(), c.to, 1e-5) << c.from << " by " << c.delta;
        EXPECT_EQ(log.Counts()[2], c.events) << c.from << " by " << c.delta;
        // One wheel event is a complete capture, begun and ended at once, even when the limit
        // keeps the camera still.
        EXPECT_EQ(begins, 1);
        EXPECT_FALSE(widget.GetCapture().IsCaptured());
    }
}

TEST_F(OpenGLWidgetTest, TheRightButtonRestoresTheDefaults)
{
    COpenGLWidget& widget = MakeWidget();
    widget.SetDefaultTranslationZ(-6);
    widget.SetDefaultRotationY(30);
    widget.SetTranslationX(1);
    widget.SetTranslationZ(-2);
    widget.SetRotationX(45);
    widget.SetRotationY(10);
    widget.SetScaleX(2);
    CTransformLog log(widget);
    Input().RightClick(60, 40);
    // Translation Y and rotation Z were never touched here and still notify: the reset raises each
    // of the six events once, whether or not the value differs.
    EXPECT_EQ(log.Counts(), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(widget.GetTranslationX(), 0);
    EXPECT_FLOAT_EQ(widget.GetTranslationZ(), -6);
    EXPECT_FLOAT_EQ(widget.GetRotationX(), 0);
    EXPECT_NEAR(widget.GetRotationY(), 30, 1e-4);
    EXPECT_FLOAT_EQ(widget.GetScaleX(), 2); // the scale stays
    EXPECT_FALSE(widget.GetCapture().IsCaptured());
}

TEST_F(OpenGLWidgetTest, DragsTurnTheSceneAndControlDragsPanIt)
{
    // With an odd size, pixel 50 is the middle one, with 50 pixels on either side.
    COpenGLWidget& widget = MakeWidget(101, 101);
    widget.SetTranslationZ(-5);
    Display(); // the view gets its context's drawable
    CTransformLog log(widget);
    Input().Drag(50, 50, 100, 50);
    // The trackball's centre lies half a pixel off the start: the other
    // two angles stay within a degree or two.
    EXPECT_GT(std::fabs(widget.GetRotationY()), 30);
    EXPECT_NEAR(widget.GetRotationX(), 0, 2);
    EXPECT_NEAR(widget.GetRotationZ(), 0, 2);
    // Only a lower bound, since a drag may arrive as several movements.
    EXPECT_GE(log.Counts()[4], 1);
    EXPECT_EQ(log.Counts()[0], 0);
    EXPECT_FALSE(widget.GetCapture().IsCaptured());

    // With Control: a pan by the distance the movement spans at the
    // camera's depth; the rotation stays.
    const float rotationY = widget.GetRotationY();
    Platform::Testing::CEventInjector& input = Input();
    input.Mouse(NSLeftMouseDown, 50, 50, 1, NSControlKeyMask);
    input.Mouse(NSLeftMouseDragged, 100, 50, 1, NSControlKeyMask);
    input.Mouse(NSLeftMouseUp, 100, 50, 1, NSControlKeyMask);
    // At depth 5, half the width spans 5 tan(22.5 degrees).
    const double expected = 5 * std::tan(M_PI / 8) * 50 / 50.5;
    EXPECT_NEAR(widget.GetTranslationX(), expected, 0.02);
    EXPECT_NEAR(widget.GetTranslationY(), 0, 1e-3);
    EXPECT_FLOAT_EQ(widget.GetRotationY(), rotationY);
}

TEST_F(OpenGLWidgetTest, TheTestSceneShowsThePyramidLeftAndTheCubeRight)
{
    COpenGLWidget& widget = MakeWidget(160, 80);
    widget.SetTranslationZ(-7);
    EXPECT_STRNE(widget.GetVendor(), "");
    EXPECT_STRNE(widget.GetVersion(), "");
    EXPECT_STRNE(widget.GetRenderer(), "");
    Display();
    // The cube's front face (red) around its centre's image, the pyramid's
    // front face (its colours mixed) around its own.
    GLdouble projection[16];
    GLint viewport[4];
    // The matrix and viewport can only be queried while the widget's context is current.
    widget.MakeCurrent();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    widget.ReleaseCurrent();
    // Column-major translation by -7 along z, matching SetTranslationZ above with no rotation or
    // scale.
    const GLdouble model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1};
    GLdouble x, y, z;
    ASSERT_EQ(gluProject(1.5, 0, 1, model, projection, viewport, &x, &y, &z), GL_TRUE);
    // gluProject counts y from the bottom while Pixel takes rows from the top: a projected y of 40
    // becomes row 39.
    const CPixel cube = Pixel(static_cast<int>(x), 80 - 1 - static_cast<int>(y));
    EXPECT_TRUE(Reddish(cube)) << cube.r << " " << cube.g << " " << cube.b;
    EXPECT_GT(x, 80);
    ASSERT_EQ(gluProject(-1.5, -0.3, 0.35, model, projection, viewport, &x, &y, &z), GL_TRUE);
    const CPixel pyramid = Pixel(static_cast<int>(x), 80 - 1 - static_cast<int>(y));
    EXPECT_LT(x, 80);
    // All three channels must be present, which tells a blend of the corner colours from one pure
    // colour.
    EXPECT_GT(pyramid.r, 30u);
    EXPECT_GT(pyramid.g, 30u);
    EXPECT_GT(pyramid.b, 30u);
    // Nothing between them in the middle of the top row: the clear colour.
    const CPixel corner = Pixel(80, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0u);
}

TEST_F(OpenGLWidgetTest, WithoutMultisamplingTheContextComesFromTheShortList)
{
    // Must come before MakeWidget, as the pixel format is chosen when the context is created.
    NSOpenGLPixelFormat::SetRefusesMultisample(true);
    COpenGLWidget& widget = MakeWidget();
    ASSERT_NE(widget.GetContext(), nullptr);
    EXPECT_STRNE(widget.GetVersion(), "");
}

TEST_F(OpenGLWidgetTest, TheViewerDrawsItsTreeAndRedrawsOnChanges)
{
    // Counts its own draws, so the test can tell a repaint from a picture left over, and exposes
    // the change notification through Touch.
    struct CSquare : C3DObjectBase
    {
        void Draw() override
        {
            ++draws;
            glColor4f(0, 1, 0, 1);
            glBegin(GL_QUADS);
            glVertex3f(-1, -1, 0), glVertex3f(1, -1, 0), glVertex3f(1, 1, 0), glVertex3f(-1, 1, 0);
            glEnd();
        }
        void Touch() { NotifyIfVisible(); }
        int draws = 0;
    };
    C3DCompositeObject* root = new C3DCompositeObject;
    CSquare* square = new CSquare;
    root->AddChild(square);
    m_viewer.reset(new CGUI3DObjectViewer(root));
    m_viewer->SetSize(Core::C2DSize(60, 60));
    ASSERT_TRUE(m_viewer->CreateInWidget(Content()));
    m_viewer->SetTranslationZ(-3);
    Display();
    EXPECT_EQ(square->draws, 1);
    const CPixel centre = Pixel(30, 30);
    EXPECT_EQ(centre.g, 255u);
    EXPECT_EQ(centre.r, 0u);

    square->Touch();
    Display();
    EXPECT_EQ(square->draws, 2);
    root->SetVisible(false);
    Display();
    // The hidden root keeps its child from being drawn, yet the view is repainted: the green is
    // gone from the centre.
    EXPECT_EQ(square->draws, 2);
    EXPECT_EQ(Pixel(30, 30).g, 0u);
}
