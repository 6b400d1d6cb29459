/*
 * Draws a colour gradient over the range of a parameter, horizontally or vertically. Each draw
 * fills a strip bitmap one pixel thick with one colour per cell, then stretches the filled part
 * over the whole widget. The strip is kept between draws and enlarged when too short. Changes to
 * the colours, the direction or the mapping's configuration only invalidate, and the next draw
 * picks them up.
 */
#include "gui/widgets/ColorScale.h"

#include <algorithm>

#include "graphics/DrawingHelpers.h"
#include "gui/widgets/ColorMapPixels.h"
#include "math/FunctionsLibrary.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& mapping)
    : m_configCommand(this, &CColorScaleGraphics::OnConfigChanged),
      m_vertical(0),
      m_mapping(mapping),
      m_strip(Core::C2DSize(0, 0), 32),
      m_opacity(1.0)
{
    m_mapping.GetConfigChangedEvent().Connect(m_configCommand);
}

// Without this the mapping, which is not owned, could still notify a destroyed object.
CColorScaleGraphics::~CColorScaleGraphics() { m_mapping.GetConfigChangedEvent().DisconnectAll(&m_configCommand); }

void CColorScaleGraphics::SetLowColor(const Graphics::CColor& color)
{
    m_range.SetLowColor(color);
    InvalidateAll();
}

void CColorScaleGraphics::SetHighColor(const Graphics::CColor& color)
{
    m_range.SetHighColor(color);
    InvalidateAll();
}

void CColorScaleGraphics::SetVertical(int vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    InvalidateAll();
}

// Does not invalidate; the value is used as the alpha of the next draw.
bool CColorScaleGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CColorScaleGraphics::OnConfigChanged() { InvalidateAll(); }

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    const bool vertical = m_vertical != 0;
    const int length = vertical ? size.height : size.width;
    // One strip pixel per widget pixel, or one per position.
    const int n = ColorMapCells(m_mapping.GetVisiblePositionsCount(), length, 1.0f);

    // The step below divides by n - 1, so a single cell would divide by zero.
    if (n >= 2)
    {
        // Rounded to the nearest: opacity 0.5 gives 127.5 and so 128.
        const int alpha = static_cast<int>(m_opacity * 255 + 0.5);
        const double minimum = m_mapping.GetParamInfo().GetMin();
        const double maximum = m_mapping.GetParamInfo().GetMax();
        // At least the widget's length, even when fewer cells are filled: 5 positions on a width
        // of 200 make a strip of 200 with 5 pixels in use.
        const int wanted = std::max(CapColorMapSide(length), n);
        const Core::C2DSize stripSize = m_strip.GetSize();
        // Only the side along the scale is compared. After a change of direction that side is 1,
        // less than any wanted length here, so the strip is rebuilt the other way round.
        if (vertical ? stripSize.height < wanted : stripSize.width < wanted)
            Graphics::ResizeBitmap(m_strip, vertical ? Core::C2DSize(1, wanted) : Core::C2DSize(wanted, 1));
        if (m_strip.GetData() != nullptr)
        {
            // Spreads the cells so that both ends are included: 5 cells give a step of 0.25 and
            // positions 0, 0.25, 0.5, 0.75 and 1.
            const double step = 1.0 / (n - 1);
            double k = 0.0;
            for (int i = 0; i < n; ++i, k += step)
            {
                // Row 0 is the top, so a vertical scale runs from position 1 at the top down to 0.
                const double p = vertical ? 1.0 - k : k;
                const double value = m_mapping.PositionToValue(p);
                Graphics::CColor color;
                // The colour follows the value's place between minimum and maximum, not the
                // position, so a mapping that is not linear shows in the gradient.
                m_range.Interpolate(Math::FunctionsLibrary::Normalize(value, minimum, maximum), color);
                const std::uint32_t word = ColorWord(color, alpha);
                if (vertical)
                    PixelRow(m_strip, i)[0] = word;
                else
                    PixelRow(m_strip, 0)[i] = word;
            }
        }
    }
    // With fewer than 2 positions what the strip holds from an earlier draw
    // is shown (nothing before the first).
    const Core::C2DSize stripSize = m_strip.GetSize();
    // Limits the source to the cells just filled, so leftovers further along a longer strip are
    // not drawn.
    const int shown = std::min(n, vertical ? stripSize.height : stripSize.width);
    const Core::C2DRectangle source = vertical ? Core::C2DRectangle(0, 0, stripSize.width > 0 ? 1 : 0, shown)
                                               : Core::C2DRectangle(0, 0, shown, stripSize.height > 0 ? 1 : 0);
    // The nearest filter keeps stepped cells sharp: 5 cells over 200 pixels become bands of 40.
    // The opacity passed is 1.0 because the strip's pixels already carry the alpha, which would
    // otherwise be applied twice.
    Graphics::Draw::DrawBitmap(surface, m_strip, source, Core::C2DRectangle(0, 0, size.width, size.height),
                               Graphics::kFilterNearest, 1.0);
}

// --- CGUIColorScaleViewer ---------------------------------------------------------

CGUIColorScaleViewer::CGUIColorScaleViewer(const Objects::IConstParamInfo& info) : m_mapping(info), m_graphics(m_mapping)
{
    ConnectGraphics();
    // The scale is for display only and takes no mouse input.
    SetMouseSensitive(false);
}

// Disconnects in the body, while m_graphics still exists.
CGUIColorScaleViewer::~CGUIColorScaleViewer() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
