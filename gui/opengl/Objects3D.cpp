/*
 * Keeps trees of owned 3-D objects, draws them, and fills them with a grid, a coloured height
 * surface and a curve in space. Drawing goes down the tree: Render sets the translation, calls the
 * object's Draw, then goes on to the visible children. Changes go up it: a child's event runs its
 * parent's m_refresh, and NotifyIfVisible then fires the parent's own event. The axis
 * configurations and viewers of the drawing objects are connected to the same m_refresh, and Draw
 * reads their positions afresh at each call. Destructors disconnect m_refresh before its sources
 * or the command itself are destroyed.
 */
#include "gui/opengl/Objects3D.h"

#include <GL/gl.h>

namespace Tavrel {
namespace GUI {
namespace OpenGL {

C3DObjectBase::C3DObjectBase()
    : m_refresh(this, &C3DObjectBase::NotifyIfVisible), m_opacity(1.0f), m_visible(true), m_position{0, 0, 0}
{
}

C3DObjectBase::~C3DObjectBase()
{
    // All children are disconnected before the first is deleted, so nothing a child notifies while
    // it dies can run m_refresh on this half-destroyed parent. Each entry is deleted, so a child
    // may be added once and to one parent.
    for (I3DObject* child : m_children)
        child->GetChangedEventProvider().DisconnectAll(&m_refresh);
    for (I3DObject* child : m_children)
        delete child;
}

void C3DObjectBase::NotifyIfVisible()
{
    if (m_visible)
        m_changed.Notify();
}

void C3DObjectBase::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Notified directly: after hiding, m_visible is already false, and NotifyIfVisible would leave
    // the object on the screen.
    m_changed.Notify();
}

void C3DObjectBase::SetOpacity(float opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    NotifyIfVisible();
}

void C3DObjectBase::SetPosition(const C3DPosition& position)
{
    m_position = position;
    m_changed.Notify();
}

void C3DObjectBase::Render()
{
    // The pushed matrix keeps this translation from reaching siblings drawn later. The object's
    // own visibility is not tested here; the parent tests it for its children, so whoever renders
    // a root decides for the root.
    glPushMatrix();
    glTranslatef(m_position.x, m_position.y, m_position.z);
    Draw();
    for (I3DObject* child : m_children)
    {
        if (child->IsVisible())
            child->Render();
    }
    glPopMatrix();
}

void C3DObjectBase::AddChild(I3DObject* child)
{
    if (child == nullptr)
        return;
    child->GetChangedEventProvider().Connect(&m_refresh);
    m_children.push_back(child);
    m_changed.Notify();
}

} // namespace OpenGL
} // namespace GUI

namespace DataModel {
namespace GUIWidgets {

namespace {

void SetLineColor(const Graphics::CColor& color, float opacity)
{
    // Maps 0..255 to 0..1, so 225 becomes about 0.88. The opacity is passed on as alpha, unscaled.
    const float scale = 1.0f / 255.0f;
    glColor4f(color.R * scale, color.G * scale, color.B * scale, opacity);
}

} // namespace

// ---------------------------------------------------------------------------

C3DGrid::C3DGrid(const Objects::IConstParamInfo& x, const Objects::IConstParamInfo& y,
                 const Objects::IConstParamInfo& z)
    : m_axes{new Controls::CParamViewerConfig(x), new Controls::CParamViewerConfig(y),
             new Controls::CParamViewerConfig(z)},
      m_color(225, 225, 225)
{
    for (Controls::CParamViewerConfig* axis : m_axes)
        axis->GetConfigChangedEvent().Connect(&m_refresh);
}

C3DGrid::~C3DGrid()
{
    for (Controls::CParamViewerConfig* axis : m_axes)
    {
        axis->GetConfigChangedEvent().DisconnectAll(&m_refresh);
        delete axis;
    }
}

void C3DGrid::SetColor(const Graphics::CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    NotifyIfVisible();
}

void C3DGrid::Draw()
{
    double n[3];
    bool drawable = true;
    for (int i = 0; i < 3; ++i)
    {
        const int count = m_axes[i]->GetPositionsCount();
        // A count of -1 gets 11 positions, which is a step of 0.1.
        n[i] = count == -1 ? 11 : count;
        // A single position would make the step below divide by zero, so one such axis suppresses
        // the whole grid.
        drawable = drawable && n[i] > 1;
    }
    if (!drawable)
        return;
    double step[3];
    double lo[3];
    double hi[3];
    double def[3];
    for (int i = 0; i < 3; ++i)
    {
        const double zoomed = m_axes[i]->GetZoomedPositionsCount();
        if (zoomed > 1)
            n[i] = zoomed;
        step[i] = 1.0 / (n[i] - 1);
        lo[i] = m_axes[i]->GetMinPosition(false);
        hi[i] = m_axes[i]->GetMaxPosition(false);
        def[i] = m_axes[i]->GetDefaultPosition(false);
    }
    SetLineColor(m_color, GetOpacity());
    glBegin(GL_LINES);
    // Along each axis a, at every step from the default point, the lines
    // parallel to the two other axes b and c.
    for (int a = 0; a < 3; ++a)
    {
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        // Draws two segments at t on axis a: one spans b with c at its default, the other spans c
        // with b at its default. Over the three values of a they form the three planes.
        auto lines = [&](double t) {
            double p[3];
            p[a] = t;
            p[b] = lo[b];
            p[c] = def[c];
            glVertex3d(p[0], p[1], p[2]);
            p[b] = hi[b];
            glVertex3d(p[0], p[1], p[2]);
            p[b] = def[b];
            p[c] = lo[c];
            glVertex3d(p[0], p[1], p[2]);
            p[c] = hi[c];
            glVertex3d(p[0], p[1], p[2]);
        };
        // The quarter step absorbs the rounding that builds up in t. With a default of 0, a step
        // of 0.1 and a maximum of 1, the limit is 1.025: the line near 1.0 is drawn, the one near
        // 1.1 is not.
        for (double t = def[a]; t < hi[a] + step[a] / 4; t += step[a])
            lines(t);
        // Starts one step below the default, whose lines the upward loop has already drawn.
        for (double t = def[a] - step[a]; t > lo[a] - step[a] / 4; t -= step[a])
            lines(t);
    }
    glEnd();
}

// ---------------------------------------------------------------------------

C3DColorSurface::C3DColorSurface(const IConstCaptureSurface& surface)
    : m_viewer(surface), m_low(0, 0, 0), m_high(255, 255, 255), m_drawStyle(k3DDrawFilled)
{
    m_range.SetLowColor(m_low);
    m_range.SetHighColor(m_high);
    m_viewer.GetChangedEvent().Connect(&m_refresh);
}

C3DColorSurface::~C3DColorSurface() { m_viewer.GetChangedEvent().DisconnectAll(&m_refresh); }

void C3DColorSurface::SetLowColor(const Graphics::CColor& color)
{
    if (color == m_low)
        return;
    // m_low serves the comparison above and m_range colours the samples, so both must change
    // together.
    m_low = color;
    m_range.SetLowColor(color);
    NotifyIfVisible();
}

void C3DColorSurface::SetHighColor(const Graphics::CColor& color)
{
    if (color == m_high)
        return;
    m_high = color;
    m_range.SetHighColor(color);
    NotifyIfVisible();
}

void C3DColorSurface::SetDrawStyle(int style)
{
    if (style == m_drawStyle)
        return;
    m_drawStyle = style;
    NotifyIfVisible();
}

void C3DColorSurface::Sample(double px, double py, CSample& sample) const
{
    // The height is kept as it is and only the colour input is clamped: a height of 1.2 is drawn
    // at 1.2 in the colour for 1.
    sample.height = m_viewer.GetPositionAt(px, py, false);
    const double clamped = sample.height < 0 ? 0 : sample.height > 1 ? 1 : sample.height;
    m_range.InterpolateNormalized(clamped, sample.rgb);
}

void C3DColorSurface::Draw()
{
    const Controls::IParamViewerConfig& xAxis = m_viewer.GetXConfig();
    const Controls::IParamViewerConfig& yAxis = m_viewer.GetYConfig();
    int nx = xAxis.GetPositionsCount();
    int ny = yAxis.GetPositionsCount();
    nx = nx == -1 ? 128 : nx;
    ny = ny == -1 ? 128 : ny;
    // Fewer than two positions make no quad, and the steps below would divide by zero.
    if (nx < 2 || ny < 2)
        return;
    const int zoomedX = xAxis.GetZoomedPositionsCount();
    const int zoomedY = yAxis.GetZoomedPositionsCount();
    // Zoom changes the spacing, not the number of samples: with nx 101 and a zoomed count of 51,
    // 100 steps of 0.02 span 2.0 from the axis minimum.
    const double xStep = zoomedX > 1 ? 1.0 / (zoomedX - 1) : 1.0 / (nx - 1);
    const double yStep = zoomedY > 1 ? 1.0 / (zoomedY - 1) : 1.0 / (ny - 1);
    // The same quads are sent for every style; the polygon mode turns them into points, lines or
    // faces. Any other style value draws filled.
    const GLenum mode = m_drawStyle == k3DDrawPoints ? GL_POINT : m_drawStyle == k3DDrawWireframe ? GL_LINE : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    glBegin(GL_QUADS);
    const double alpha = GetOpacity();
    auto vertex = [alpha](double px, double py, const CSample& sample) {
        glColor4d(sample.rgb[0], sample.rgb[1], sample.rgb[2], alpha);
        glVertex3d(px, py, sample.height);
    };
    const double yStart = yAxis.GetMinPosition(false);
    // Holds the samples at px while the strip up to next is drawn, so each point is sampled once:
    // 128 x 128 positions take 16384 samples instead of four for each quad.
    m_column.resize(static_cast<std::size_t>(ny));
    double px = xAxis.GetMinPosition(false);
    for (int j = 0; j < ny; ++j)
        Sample(px, yStart + j * yStep, m_column[static_cast<std::size_t>(j)]);
    for (int i = 1; i < nx; ++i)
    {
        const double next = px + xStep;
        CSample below;
        Sample(next, yStart, below);
        for (int j = 1; j < ny; ++j)
        {
            const double py0 = yStart + (j - 1) * yStep;
            const double py1 = yStart + j * yStep;
            CSample corner;
            Sample(next, py1, corner);
            // The corners go round the quad; swapping two would make it cross itself.
            vertex(px, py0, m_column[static_cast<std::size_t>(j - 1)]);
            vertex(next, py0, below);
            vertex(next, py1, corner);
            vertex(px, py1, m_column[static_cast<std::size_t>(j)]);
            // The new column replaces the old one as it is walked.
            m_column[static_cast<std::size_t>(j - 1)] = below;
            below = corner;
        }
        // The loop stores samples up to ny - 2; this adds the last one, completing the column for
        // the next strip.
        m_column[static_cast<std::size_t>(ny - 1)] = below;
        // Reusing next exactly gives neighbouring strips the same edge, without gaps from
        // rounding.
        px = next;
    }
    glEnd();
}

// ---------------------------------------------------------------------------

C3DXYZCurves::C3DXYZCurves(const IConstCaptureCurve& a, const IConstCaptureCurve& b)
    : m_a(a), m_b(b), m_color(0, 0, 0), m_pointsCount(1024)
{
    m_a.GetChangedEvent().Connect(&m_refresh);
    m_b.GetChangedEvent().Connect(&m_refresh);
}

C3DXYZCurves::~C3DXYZCurves()
{
    m_a.GetChangedEvent().DisconnectAll(&m_refresh);
    m_b.GetChangedEvent().DisconnectAll(&m_refresh);
}

void C3DXYZCurves::SetColor(const Graphics::CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    NotifyIfVisible();
}

void C3DXYZCurves::SetPointsCount(int count)
{
    if (count == m_pointsCount)
        return;
    m_pointsCount = count;
    NotifyIfVisible();
}

void C3DXYZCurves::Draw()
{
    const int n = m_pointsCount;
    // Also keeps n - 1 from being zero in the divisions below.
    if (n <= 1)
        return;
    SetLineColor(m_color, GetOpacity());
    // GL_LINES takes vertices in pairs, so n points need 2(n - 1) of them: 4 points send 1 + 2 + 2
    // + 1 = 6, for 3 segments.
    glBegin(GL_LINES);
    const double a0 = m_a.GetXConfig().GetMinPosition(false);
    const double a1 = m_a.GetXConfig().GetMaxPosition(false);
    const double b0 = m_b.GetXConfig().GetMinPosition(false);
    const double b1 = m_b.GetXConfig().GetMaxPosition(false);
    for (int i = 0; i < n; ++i)
    {
        // Each curve is walked over its own input range in the same number of steps: with n 5 and
        // a range of 0..1, ta is 0, 0.25, 0.5, 0.75 and 1.
        const double ta = a0 + i * (a1 - a0) / (n - 1);
        const double tb = b0 + i * (b1 - b0) / (n - 1);
        const double x = m_a.GetPositionAt(ta, false);
        const double y = m_b.GetPositionAt(tb, false);
        const double z = (ta + tb) / 2;
        glVertex3d(x, y, z);
        // Inner points end one segment and start the next.
        if (i != 0 && i != n - 1)
            glVertex3d(x, y, z);
    }
    glEnd();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
