/*
 * Keeps the settings shared by colour maps and announces changes to them without asking for a
 * redraw. The colours are held twice, as members for comparison and in the range used for
 * interpolation, and both must be updated together.
 */
#include "gui/widgets/ColorMapGraphics.h"

#include "graphics/DrawingHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CColorMapGraphicsBase::CColorMapGraphicsBase(const Controls::IParamViewerConfig& xMapping,
                                             const Controls::IParamViewerConfig& yMapping)
    : m_xMapping(xMapping),
      m_yMapping(yMapping),
      m_highColor(255, 255, 255),
      m_sampleRate(1.0f),
      m_antiAlias(false),
      m_opacity(1.0)
{
    // Brings the range in line with the starting colours; the setters return early on an equal
    // colour and would not do it.
    m_range.SetLowColor(m_lowColor);
    m_range.SetHighColor(m_highColor);
}

void CColorMapGraphicsBase::SetLowColor(const Graphics::CColor& color)
{
    if (color == m_lowColor)
        return;
    m_lowColor = color;
    m_range.SetLowColor(color);
    m_settingsChanged.Notify();
}

void CColorMapGraphicsBase::SetHighColor(const Graphics::CColor& color)
{
    if (color == m_highColor)
        return;
    m_highColor = color;
    m_range.SetHighColor(color);
    m_settingsChanged.Notify();
}

void CColorMapGraphicsBase::SetSampleRate(float rate)
{
    if (rate == m_sampleRate)
        return;
    m_sampleRate = rate;
    m_settingsChanged.Notify();
}

void CColorMapGraphicsBase::SetAntiAlias(bool antiAlias)
{
    if (antiAlias == m_antiAlias)
        return;
    m_antiAlias = antiAlias;
    m_settingsChanged.Notify();
}

// Only stores the value, with no notification; returning true reports it as accepted.
bool CColorMapGraphicsBase::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

// Zoom 1 gives 0; zoom 1.5 at a width of 200 gives 100.
double CColorMapGraphicsBase::GetXExtraPixels() const { return (m_xMapping.GetZoom() - 1.0) * GetSize().width; }

double CColorMapGraphicsBase::GetYExtraPixels() const { return (m_yMapping.GetZoom() - 1.0) * GetSize().height; }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
