/*
 * Checks the 3-D objects by the geometry they send to OpenGL rather than by pixels, and the
 * rectangle outline by the pixels it leaves in a cairo image. The fixture sets up an offscreen
 * context whose projection covers the unit cube. Feed renders an object in feedback mode and turns
 * the returned numbers back into lines, polygons and points in object units. Notification tests
 * attach a counter to an object's change event and compare counts after each step. Captured curves
 * and surfaces are given ranges of 0 to 1, so their values can be read directly as coordinates.
 */
#include "gui/opengl/Objects3D.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/objects/ParamInfo.h"
#include "graphics/CairoDrawSurface.h"
#include "gui/opengl/RectangleGraphics.h"
#include "math/Constants.h"
#include "math/UnaryFunctions.h"
#include "platform/opengl/OffscreenContext.h"

using namespace Tavrel;
using namespace Tavrel::GUI::OpenGL;
using namespace Tavrel::DataModel::GUIWidgets;
using DataModel::Objects::CCaptureCurve;
using DataModel::Objects::CCaptureSurface;
using DataModel::Objects::CParamInfo;

namespace {

// Width and height of the viewport in pixels; Feed divides window coordinates by it to get back to
// 0..1.
const int kSide = 100;

// What OpenGL's feedback mode reports of a drawing: lines and polygons with
// their vertices back in object units (the unit cube is laid on the window
// by an orthographic projection).
struct CVertex
{
    double x, y, z;
    double rgba[4];
};

struct CFeedback
{
    std::vector<std::vector<CVertex>> lines;
    std::vector<std::vector<CVertex>> polygons;
    std::vector<CVertex> points;
};

class Objects3DTest : public ::testing::Test
{
protected:
    Objects3DTest() : context(kSide, kSide) {}

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // context.
        ASSERT_TRUE(context.IsValid());
        ASSERT_TRUE(context.MakeCurrent());
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Near 2 and far -2 map z to a window depth of 0.5 + z / 4. Heights from -2 to 2 thus
        // survive clipping, which the tests with heights of 1.5 and -0.5 need.
        glOrtho(0, 1, 0, 1, 2, -2); // z 0..1 lies in the depth range
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Runs before the context member is destroyed, so the context is no longer current by then.
    void TearDown() override { Platform::OpenGL::COffscreenContext::ClearCurrent(); }

    // Expects the fixture's projection and an identity model-view matrix. Failures are recorded
    // without leaving the function, because fatal assertions work only in functions returning
    // void.
    CFeedback Feed(I3DObject& object)
    {
        // Eight million floats are ample: the largest wireframe here has 64516 lines of 15 values
        // each, just under a million.
        std::vector<GLfloat> buffer(8 * 1024 * 1024);
        // The buffer has to be registered before feedback mode is entered.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        object.Render();
        // Leaving feedback mode returns the number of values written, or a negative number if the
        // buffer was too small; the parsing loop is then skipped.
        const GLint count = glRenderMode(GL_RENDER);
        EXPECT_GE(count, 0) << "feedback buffer overflow";
        CFeedback result;
        // Reads one vertex of seven values, x, y, z and four colour components, and moves i on to
        // the next. The layout follows from GL_3D_COLOR.
        auto vertex = [&](GLint& i) {
            CVertex v;
            v.x = buffer[i] / kSide;
            v.y = buffer[i + 1] / kSide;
            v.z = (buffer[i + 2] - 0.5) * 4; // window depth 0.5 + z / 4
            for (int k = 0; k < 4; ++k)
                v.rgba[k] = buffer[i + 3 + k];
            i += 7;
            return v;
        };
        for (GLint i = 0; i < count;)
        {
            const GLint token = static_cast<GLint>(buffer[i++]);
            // The reset token marks a line that restarts the stipple pattern; its data are the
            // same two vertices.
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            {
                std::vector<CVertex> line;
                line.push_back(vertex(i));
                line.push_back(vertex(i));
                result.lines.push_back(line);
            }
            else if (token == GL_POLYGON_TOKEN)
            {
                // A polygon states its vertex count first, so split and unsplit quads are both
                // read correctly.
                const GLint n = static_cast<GLint>(buffer[i++]);
                std::vector<CVertex> polygon;
                for (GLint k = 0; k < n; ++k)
                    polygon.push_back(vertex(i));
                result.polygons.push_back(polygon);
            }
            else if (token == GL_POINT_TOKEN)
                result.points.push_back(vertex(i));
            else
            {
                ADD_FAILURE() << "unexpected token " << token;
                // With an unknown token the length of its data is unknown too, so parsing cannot
                // continue.
                break;
            }
        }
        return result;
    }

    Platform::OpenGL::COffscreenContext context;
};

// Counts notifications of an event.
struct CCounter
{
    explicit CCounter(Core::CEventProvider& event) : event(event), command(this, &CCounter::Count)
    {
        event.Connect(&command);
    }
    // Disconnects before the command goes away. A counter must be declared after the object it
    // watches, so that it is destroyed first.
    ~CCounter() { event.DisconnectAll(&command); }
    void Count() { ++count; }
    Core::CEventProvider& event;
    Core::TCommand<CCounter> command;
    int count = 0;
};

// A drawing object that counts its Draws.
class CProbe : public C3DObjectBase
{
public:
    explicit CProbe(int& draws) : m_draws(draws) {}
    void Draw() override { ++m_draws; }
    // Gives the tests a way to raise the change notification without altering any property.
    void Touch() { NotifyIfVisible(); }

private:
    int& m_draws;
};

CParamInfo Real(double minimum, double maximum, double value)
{
    return CParamInfo(DataModel::Objects::kParamTypeReal, minimum, maximum, value);
}

// Every axis of the surface or curve over 0..1.
void UnitRanges(CCaptureSurface& surface)
{
    // Pointers in the list let the loop change the axis infos in place.
    for (CParamInfo* info : {&surface.GetInfo().GetXInfo(), &surface.GetInfo().GetYInfo(), &surface.GetInfo().GetZInfo()})
    {
        info->SetMin(0);
        info->SetMax(1);
    }
}

void UnitRanges(CCaptureCurve& curve)
{
    for (CParamInfo* info : {&curve.GetInfo().GetXInfo(), &curve.GetInfo().GetYInfo()})
    {
        info->SetMin(0);
        info->SetMax(1);
    }
}

// Rounding to three decimals makes values from float coordinates compare equal to literals in a
// set: 0.30000001 becomes 0.3.
double Round(double value) { return std::round(value * 1000) / 1000; }

} // namespace

TEST_F(Objects3DTest, AHiddenBranchNeitherDrawsNorNotifies)
{
    int rootDraws = 0, shownDraws = 0, hiddenDraws = 0, innerDraws = 0;
    CProbe root(rootDraws);
    CProbe* shown = new CProbe(shownDraws);
    CProbe* hidden = new CProbe(hiddenDraws);
    CProbe* inner = new CProbe(innerDraws);
    hidden->AddChild(inner);
    root.AddChild(shown);
    root.AddChild(hidden);
    CCounter changes(root.GetChangedEventProvider());

    hidden->SetVisible(false);
    EXPECT_EQ(changes.count, 1); // hiding is a change the root sees
    // Feed calls Render on the root, so the counts show how far rendering descends: the hidden
    // child is skipped together with its own child.
    Feed(root);
    EXPECT_EQ(rootDraws, 1);
    EXPECT_EQ(shownDraws, 1);
    EXPECT_EQ(hiddenDraws, 0);
    EXPECT_EQ(innerDraws, 0);

    changes.count = 0;
    // The inner object is itself visible; it is the hidden parent that keeps its notifications
    // from the root.
    inner->Touch();
    inner->SetOpacity(0.5f);
    EXPECT_EQ(changes.count, 0);
    shown->Touch();
    shown->SetOpacity(0.5f);
    EXPECT_EQ(changes.count, 2);
    shown->SetOpacity(0.5f); // unchanged
    EXPECT_EQ(changes.count, 2);
    // A position is announced even while hidden, but stops at the hidden
    // parent.
    inner->SetPosition({1, 2, 3});
    EXPECT_EQ(changes.count, 2);
    shown->SetVisible(false);
    shown->SetPosition({0.5f, 0, 0});
    // One notification comes from hiding the object and one from moving it while hidden, since its
    // parent, the root, is visible.
    EXPECT_EQ(changes.count, 4);
}

TEST_F(Objects3DTest, PositionsTranslateTheObjectAndItsChildren)
{
    CCaptureCurve a, b;
    UnitRanges(a);
    UnitRanges(b);
    a.SetValue(Math::TFunction<&Math::FunctionsLibrary::Identity>());
    b.SetValue(Math::TFunction<&Math::FunctionsLibrary::Identity>());
    C3DCompositeObject root;
    C3DXYZCurves* curves = new C3DXYZCurves(a, b);
    // Two points make a single line from (0, 0, 0) to (1, 1, 1) before any translation.
    curves->SetPointsCount(2);
    root.AddChild(curves);
    root.SetPosition({0.25f, 0, 0});
    curves->SetPosition({0, 0.125f, 0});
    const CFeedback feedback = Feed(root);
    ASSERT_EQ(feedback.lines.size(), 1u);
    // The start shows both offsets added up, 0.25 from the root and 0.125 from the child. The far
    // end would lie at x = 1.25, outside the window, where clipping cuts the line, so it is not
    // compared.
    EXPECT_NEAR(feedback.lines[0][0].x, 0.25, 1e-4);
    EXPECT_NEAR(feedback.lines[0][0].y, 0.125, 1e-4);
}

TEST_F(Objects3DTest, GridLinesRunThroughTheDefaultPointAtEveryStep)
{
    // The first three defaults lie on multiples of 0.1 and give 11 positions, including both ends.
    // With 0.35 the lines shift to 0.05 up to 0.95, which makes 10.
    const struct
    {
        double defaultValue;
        std::set<double> positions;
    } cases[] = {
        {0.3, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
        {0.0, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
        {1.0, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
        {0.35, {0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95}},
    };
    for (const auto& c : cases)
    {
        const CParamInfo axis = Real(0, 1, c.defaultValue);
        C3DGrid grid(axis, axis, axis);
        const CFeedback feedback = Feed(grid);
        // Per axis, two lines at each position.
        EXPECT_EQ(feedback.lines.size(), 3 * 2 * c.positions.size()) << c.defaultValue;
        std::map<int, std::multiset<double>> along; // axis -> positions of its lines
        for (const auto& line : feedback.lines)
        {
            const double start[3] = {line[0].x, line[0].y, line[0].z};
            const double end[3] = {line[1].x, line[1].y, line[1].z};
            int fixedAxes = 0;
            // Each comparison adds 0 or 1, so the sum counts the coordinates that stay constant
            // along the line.
            for (int k = 0; k < 3; ++k)
                fixedAxes += std::fabs(start[k] - end[k]) < 1e-4;
            ASSERT_EQ(fixedAxes, 2); // parallel to one axis
            for (int k = 0; k < 3; ++k)
            {
                // The coordinate that is neither the line's direction nor
                // the default one is the step position.
                if (std::fabs(start[k] - end[k]) < 1e-4 && std::fabs(start[k] - c.defaultValue) > 1e-4)
                    along[k].insert(Round(start[k]));
            }
            // The grid's default colour is 225 in each channel, scaled here to 0..1.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(line[0].rgba[k], 225.0 / 255, 1e-3);
        }
        for (int k = 0; k < 3; ++k)
        {
            std::set<double> distinct(along[k].begin(), along[k].end());
            std::set<double> expected = c.positions;
            // Lines at the default position were filtered out above by their coordinate, so that
            // position cannot appear in the collected set.
            expected.erase(Round(c.defaultValue)); // lines at the default mix with the others
            EXPECT_EQ(distinct, expected) << c.defaultValue << " axis " << k;
        }
    }
}

TEST_F(Objects3DTest, GridAxesWithFewPositions)
{
    const CParamInfo continuous = Real(0, 1, 0.5);
    const CParamInfo five(DataModel::Objects::kParamTypeInteger, 0, 4, 2);
    // Minimum and maximum coincide, so this axis has no extent.
    const CParamInfo single(DataModel::Objects::kParamTypeInteger, 3, 3, 3);
    {
        C3DGrid grid(five, continuous, continuous);
        // x: 5 positions, y and z: 11 each.
        EXPECT_EQ(Feed(grid).lines.size(), 2u * (5 + 11 + 11));
    }
    {
        C3DGrid grid(continuous, single, continuous);
        // One axis without extent suppresses the whole grid, not just the lines of that axis.
        EXPECT_TRUE(Feed(grid).lines.empty());
    }
}

TEST_F(Objects3DTest, AColourSurfaceOverContinuousAxesDraws127By127Quads)
{
    CCaptureSurface surface; // (x + y) / 2
    UnitRanges(surface);
    C3DColorSurface object(surface);
    object.SetDrawStyle(k3DDrawWireframe);
    const CFeedback wireframe = Feed(object);
    // Each quad shows its four edges, whatever the rasteriser splits it into.
    EXPECT_EQ(wireframe.lines.size(), 127u * 127u * 4u);
    double lowest = 1, highest = 0;
    for (const auto& line : wireframe.lines)
    {
        for (const CVertex& v : line)
        {
            // Every vertex must lie on the surface's own formula, which checks position and height
            // together.
            EXPECT_NEAR(v.z, (v.x + v.y) / 2, 1e-3);
            lowest = std::min(lowest, v.z);
            highest = std::max(highest, v.z);
        }
    }
    // The extremes are reached only at the corners (0, 0) and (1, 1), so they show that the mesh
    // extends right to the edges.
    EXPECT_NEAR(lowest, 0, 1e-6);
    EXPECT_NEAR(highest, 1, 1e-6);

    object.SetDrawStyle(k3DDrawFilled);
    const CFeedback filled = Feed(object);
    double area = 0;
    for (const auto& polygon : filled.polygons)
        for (std::size_t k = 0; k < polygon.size(); ++k)
        {
            const CVertex& p = polygon[k];
            const CVertex& q = polygon[(k + 1) % polygon.size()];
            // The shoelace formula gives the signed area of each polygon seen along z, so the
            // slope does not matter. The absolute value is taken only of the total, which allows
            // either winding; quads wound against each other would cancel and miss 1.
            area += (p.x * q.y - q.x * p.y) / 2;
        }
    EXPECT_NEAR(std::fabs(area), 1.0, 1e-3); // the quads tile the unit square
}

TEST_F(Objects3DTest, HeightsOutsideTheRangeKeepTheirHeightAndTakeTheEndColour)
{
    // One constant height lies above the 0..1 range and one below; each keeps its z but takes the
    // colour of the nearer end.
    const struct
    {
        double height;
        double rgb[3];
    } cases[] = {
        {1.5, {1, 0.5, 0}},
        {-0.5, {0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        CCaptureSurface surface;
        UnitRanges(surface);
        surface.SetValue(Math::CConstantBinaryFunction(c.height));
        C3DColorSurface object(surface);
        object.SetLowColor(Graphics::CColor(0, 0, 255));
        // The green value 128 is 128 / 255, about 0.502, hence the tolerance of 0.01 around 0.5.
        object.SetHighColor(Graphics::CColor(255, 128, 0));
        object.SetOpacity(0.25f);
        object.SetDrawStyle(k3DDrawWireframe);
        const CFeedback feedback = Feed(object);
        ASSERT_FALSE(feedback.lines.empty());
        const CVertex& v = feedback.lines[0][0];
        EXPECT_NEAR(v.z, c.height, 1e-4);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v.rgba[k], c.rgb[k], 0.01) << c.height << " " << k;
        // The opacity set on the object arrives as the alpha of its vertices.
        EXPECT_NEAR(v.rgba[3], 0.25, 1e-3);
    }
}

TEST_F(Objects3DTest, CurvesInSpaceJoinTheirPoints)
{
    CCaptureCurve a, b;
    UnitRanges(a);
    UnitRanges(b);
    // Curve a supplies x and curve b supplies y, while z is the curve parameter itself, so t = 0.5
    // should give (0.25, 0.5, 0.5).
    a.SetValue(Math::TFunction<&Math::FunctionsLibrary::Square>());
    b.SetValue(Math::TFunction<&Math::FunctionsLibrary::Identity>());
    C3DXYZCurves curves(a, b);
    curves.SetColor(Graphics::CColor(255, 0, 0));

    curves.SetPointsCount(2);
    CFeedback feedback = Feed(curves);
    ASSERT_EQ(feedback.lines.size(), 1u);
    EXPECT_NEAR(feedback.lines[0][0].x, 0, 1e-4);
    EXPECT_NEAR(feedback.lines[0][0].y, 0, 1e-4);
    EXPECT_NEAR(feedback.lines[0][1].x, 1, 1e-4);
    EXPECT_NEAR(feedback.lines[0][1].y, 1, 1e-4);
    EXPECT_NEAR(feedback.lines[0][1].z, 1, 1e-4);
    EXPECT_NEAR(feedback.lines[0][0].rgba[0], 1, 1e-4);

    curves.SetPointsCount(5);
    feedback = Feed(curves);
    // Five points at t = 0, 0.25, 0.5, 0.75 and 1 are joined by four lines; line k starts at t = k
    // / 4.
    ASSERT_EQ(feedback.lines.size(), 4u);
    for (std::size_t k = 0; k < feedback.lines.size(); ++k)
    {
        const double t = k / 4.0;
        EXPECT_NEAR(feedback.lines[k][0].x, t * t, 1e-4);
        EXPECT_NEAR(feedback.lines[k][0].y, t, 1e-4);
        EXPECT_NEAR(feedback.lines[k][0].z, t, 1e-4);
        if (k > 0)
        {
            EXPECT_NEAR(feedback.lines[k][0].x, feedback.lines[k - 1][1].x, 1e-6); // connected
        }
    }
    // Fewer than two points cannot form a line, and zero or negative counts must be harmless as
    // well.
    for (int count : {1, 0, -3})
    {
        curves.SetPointsCount(count);
        EXPECT_TRUE(Feed(curves).lines.empty()) << count;
    }
}

TEST_F(Objects3DTest, SettersNotifyOnlyChangesOfVisibleObjects)
{
    const CParamInfo axis = Real(0, 1, 0.5);
    C3DGrid grid(axis, axis, axis);
    CCounter changes(grid.GetChangedEventProvider());
    grid.SetColor(Graphics::CColor(225, 225, 225)); // the default
    EXPECT_EQ(changes.count, 0);
    grid.SetColor(Graphics::CColor(1, 2, 3));
    EXPECT_EQ(changes.count, 1);
    grid.GetConfig(1).SetZoom(2.0);
    // Changing the zoom may notify more than once, so only a lower bound is tested and the actual
    // count becomes the baseline for the hidden case.
    EXPECT_GE(changes.count, 2);
    const int shown = changes.count;
    grid.SetVisible(false);
    grid.SetColor(Graphics::CColor(4, 5, 6));
    grid.GetConfig(0).SetZoom(3.0);
    // Neither the colour nor the zoom change adds to the count once the grid is hidden.
    EXPECT_EQ(changes.count, shown + 1); // only the hiding
}

TEST(RectangleOutline, StrokesThroughPixelCentres)
{
    // The image is two pixels larger than the 10 x 5 outline in each direction, so anything drawn
    // past the right or bottom edge would show.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 7);
    cairo_t* cr = cairo_create(image);
    {
        Graphics::CairoDrawSurface surface(cr);
        Graphics::C2DRectangleGraphics outline;
        outline.SetSize(Core::C2DSize(10, 5));
        outline.Draw(surface);
    }
    // Cairo requires a flush before the image data are accessed directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Reads byte 3 of each four-byte pixel, which is alpha on little-endian machines.
    auto alpha = [&](int x, int y) { return data[y * stride + 4 * x + 3]; };
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 7; ++y)
        {
            // The frame covers columns 0 and 9 and rows 0 and 4. Full alpha there and none beside
            // it shows that the line runs through pixel centres; on pixel edges it would spread
            // over two pixels at about half strength.
            const bool onFrame = (x <= 9 && y <= 4) && (x == 0 || x == 9 || y == 0 || y == 4);
            EXPECT_EQ(alpha(x, y), onFrame ? 255 : 0) << x << "," << y;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

TEST(RectangleOutline, AnEmptyOutlineDrawsNothingAndChangesInvalidate)
{
    Graphics::C2DRectangleGraphics outline;
    struct CInvalidations : Core::TIArgCommand<const Core::C2DRectangle&>
    {
        void Execute(const Core::C2DRectangle& r) override { rectangles.push_back(r); }
        std::vector<Core::C2DRectangle> rectangles;
    } invalidations;
    // Connected before the size is set, so the empty list below also shows that SetSize raises no
    // invalidation here.
    outline.GetInvalidateEventProvider().Connect(&invalidations);
    outline.SetSize(Core::C2DSize(10, 5));
    outline.SetColor(Graphics::CColor(255, 255, 255)); // the default
    outline.SetLineStyle(0);
    EXPECT_TRUE(invalidations.rectangles.empty());
    outline.SetColor(Graphics::CColor(1, 2, 3));
    outline.SetLineStyle(2);
    ASSERT_EQ(invalidations.rectangles.size(), 2u);
    // The invalidated rectangle covers the whole area, not just the frame's pixels.
    EXPECT_EQ(invalidations.rectangles[0], Core::C2DRectangle(0, 0, 10, 5));
    EXPECT_TRUE(outline.SetOpacity(0.5));
    EXPECT_TRUE(outline.IsTransparent());
    // The command was declared after the outline and is destroyed before it, so it must be
    // disconnected first.
    outline.GetInvalidateEventProvider().DisconnectAll(&invalidations);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(image);
    {
        Graphics::CairoDrawSurface surface(cr);
        Graphics::C2DRectangleGraphics empty;
        empty.Draw(surface);
    }
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // The new image starts out fully zero, and all 64 bytes of its 4 x 4 pixels must still be so.
    for (int i = 0; i < 4 * 4 * 4; ++i)
        EXPECT_EQ(data[i], 0);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}
