/*
 * Lays out and draws a scale's value labels, outward from the default value's position in both
 * directions. Walk does the layout for both Draw and GetLabels: it writes each position's value
 * into a private parameter, whose text viewer feeds the text drawer, then passes the resulting
 * corner and size to a visitor. That parameter and drawer are shared scratch state, so a label's
 * text and size hold only during its visit. Setters and mapping changes just invalidate; the
 * layout is computed anew on the next walk.
 */
#include "gui/widgets/Ruler.h"

#include <algorithm>
#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& mapping)
    : m_vertical(false),
      m_mapping(mapping),
      m_margin(0),
      m_centered(true),
      m_textViewer(m_labelParam),
      m_textDrawer(m_textViewer),
      m_redrawCommand(this, &CGUIRulerGraphics::OnConfigChanged)
{
    m_labelParam.GetInfo().CopyFrom(m_mapping.GetParamInfo());
    m_textDrawer.SetTransparentBackground(true);
    m_textDrawer.SetAutoSize(true);
    m_mapping.GetConfigChangedEvent().Connect(m_redrawCommand);
}

// The mapping outlives this drawer, so a connection left behind would call a destroyed command at
// the next configuration change.
CGUIRulerGraphics::~CGUIRulerGraphics() { m_mapping.GetConfigChangedEvent().DisconnectAll(&m_redrawCommand); }

void CGUIRulerGraphics::SetColor(const Graphics::CColor& color)
{
    if (color == m_textDrawer.GetTextColor())
        return;
    m_textDrawer.SetTextColor(color);
    InvalidateAll();
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font)
{
    m_textDrawer.SetFont(font);
    InvalidateAll();
}

void CGUIRulerGraphics::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    InvalidateAll();
}

void CGUIRulerGraphics::SetMargin(int margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    InvalidateAll();
}

void CGUIRulerGraphics::SetTextCentered(bool centered)
{
    if (centered == m_centered)
        return;
    m_centered = centered;
    InvalidateAll();
}

void CGUIRulerGraphics::FitHeightToText()
{
    const int height = m_textDrawer.MeasureText(0, nullptr).height;
    if (height != 0)
        SetSize(Core::C2DSize(GetSize().width, height));
}

void CGUIRulerGraphics::OnConfigChanged() { InvalidateAll(); }

template <typename Visit>
void CGUIRulerGraphics::Walk(Visit&& visit) const
{
    const Core::C2DSize size = GetSize();
    const double positions = m_mapping.GetVisiblePositionsCount();
    const double count = std::min(positions != -1.0 ? positions : size.width, static_cast<double>(kMaxGridLines));
    // One position or none has no spacing, and count - 1 would divide by zero; written as a
    // negation, the test also stops a NaN count.
    if (!(count > 1))
        return;
    // Copied again on each walk because OnConfigChanged only invalidates; the labels would
    // otherwise keep the constructor's description.
    m_labelParam.GetInfo().CopyFrom(m_mapping.GetParamInfo());
    const double d = 1.0 / (count - 1);
    const double p0 = m_mapping.ValueToPosition(m_mapping.GetParamInfo().GetDefault(), false);
    if (!std::isfinite(p0))
        return;

    auto place = [&](double p) {
        // The value must be set before the size is read: the drawer sizes itself to the text, and
        // centring needs this label's own size.
        m_labelParam.SetValue(m_mapping.PositionToValue(p));
        const Core::C2DSize text = m_textDrawer.GetSize();
        int x;
        int y;
        if (!m_vertical)
        {
            const double length = size.width - 2 * m_margin - 1;
            // With width 101, margin 10 and a text 20 wide, the length is 80, so p = 0.25 gives 10
            // + 20 - 10 = 20.
            x = m_margin + static_cast<int>(p * length + 0.5) - (m_centered ? text.width / 2 : 0);
            y = 0;
        }
        else
        {
            const double length = size.height - 2 * m_margin - 1;
            // Surface y grows downward, so the offset is subtracted to make higher positions stand
            // higher.
            y = size.height - m_margin - static_cast<int>(p * length + 0.5) - (m_centered ? text.height / 2 : 0);
            x = size.width - 1 - text.width;
        }
        visit(x, y, text);
    };

    // Labels more than a whole length beyond an end are skipped: nothing
    // of them can reach the drawer.
    double p = p0;
    // Jumps by whole steps to stay on the default's grid: p0 = -3.1 with d = 0.25 skips 9 steps to
    // -0.85.
    if (p < -1.0)
        p = p0 + std::ceil((-1.0 - p0) / d) * d;
    // The half step of slack keeps the end label despite rounding summed up in p. With five
    // positions and p0 = 0.5, this loop places 0.5, 0.75 and 1, the next one 0.25 and 0.
    for (; p <= 1.0 + d / 2; p += d)
        place(p);
    p = p0 - d;
    if (p > 2.0)
        p = p0 - std::ceil((p0 - 2.0) / d) * d;
    for (; p >= -d / 2; p -= d)
        place(p);
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    Walk([this, &surface](int x, int y, const Core::C2DSize&) {
        // Each corner is relative to the drawer's origin, so the translation must be undone before
        // the next label or the offsets would add up.
        surface.SaveState();
        surface.GetTransform().Translate(x, y);
        m_textDrawer.Draw(surface);
        surface.RestoreState();
    });
}

std::vector<CGUIRulerGraphics::SLabel> CGUIRulerGraphics::GetLabels()
{
    std::vector<SLabel> labels;
    Walk([this, &labels](int x, int y, const Core::C2DSize& text) {
        labels.push_back(SLabel{x, y, text, m_textViewer.GetValue()});
    });
    return labels;
}

// --- the widgets ----------------------------------------------------------------

CGUIRuler::CGUIRuler(const Objects::IConstParamInfo& info) : m_mapping(info), m_graphics(m_mapping)
{
    // The drawer refers to the mapping, which is therefore declared first and destroyed last.
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIRuler::~CGUIRuler() { DisconnectGraphics(); }

CGUICurveRuler::CGUICurveRuler(const IConstCaptureCurve& curve, bool yAxis)
    : m_viewer(curve), m_graphics(yAxis ? m_viewer.GetYConfig() : m_viewer.GetXConfig())
{
    m_graphics.SetVertical(yAxis);
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUICurveRuler::~CGUICurveRuler() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
