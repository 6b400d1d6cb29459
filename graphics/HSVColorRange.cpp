/*
 * Converts the two end colours to HSV when they are set, blends the three numbers separately, and
 * turns the blend back into red, green and blue. Both ways back go through one sector table, so
 * the byte and the floating-point results differ only in scale and truncation.
 */
#include "graphics/HSVColorRange.h"

#include <algorithm>
#include <climits>

namespace Tavrel {
namespace Graphics {

namespace {

const double kOneOver255 = 0.00392156862745098;

double Blend(double low, double high, double x) { return low + (high - low) * x; }

// Truncated towards zero; extrapolated values beyond the range of int (and
// NaN) are held inside it rather than left undefined.
int Truncate(double value)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, enters this
    // branch too.
    if (!(value > INT_MIN))
        return value != value ? 0 : INT_MIN;
    if (value >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

// The sector table shared by both conversions; false for sectors 6 to 255,
// which leave the output alone.
bool SectorComponents(double h, double s, double v, double rgb[3])
{
    // A grey has no hue, so it is settled before the sector is looked at and works with any hue.
    if (s == 0)
    {
        rgb[0] = rgb[1] = rgb[2] = v;
        return true;
    }
    // m is the smallest component and d the spread above it. Hue 0.5 with saturation 1 and value
    // 255 gives m = 0 and d = 255, so sector 0 yields 255, 127.5 and 0.
    const double m = (1 - s) * v;
    const double d = v - m;
    // The low eight bits of the truncated hue.
    const int sector = static_cast<int>(static_cast<unsigned int>(Truncate(h)) & 0xFFu);
    switch (sector)
    {
    case 0:
        rgb[0] = v, rgb[1] = d * h + m, rgb[2] = m;
        return true;
    case 1:
        rgb[0] = d * (2 - h) + m, rgb[1] = v, rgb[2] = m;
        return true;
    case 2:
        rgb[0] = m, rgb[1] = v, rgb[2] = d * (h - 2) + m;
        return true;
    case 3:
        rgb[0] = m, rgb[1] = d * (4 - h) + m, rgb[2] = v;
        return true;
    case 4:
        rgb[0] = d * (h - 4) + m, rgb[1] = m, rgb[2] = v;
        return true;
    case 5:
        rgb[0] = v, rgb[1] = m, rgb[2] = d * (6 - h) + m;
        return true;
    default:
        return false;
    }
}

std::uint8_t ToByte(double component) { return static_cast<std::uint8_t>(Truncate(component)); }

} // namespace

CHSVColorRange::CHSVColorRange()
    : m_lowHue(0), m_lowSaturation(0), m_lowValue(0), m_highHue(0), m_highSaturation(0), m_highValue(255.0)
{
}

void CHSVColorRange::SetLowColor(const CColor& color) { RGBToHSV(color, m_lowHue, m_lowSaturation, m_lowValue); }

void CHSVColorRange::SetHighColor(const CColor& color) { RGBToHSV(color, m_highHue, m_highSaturation, m_highValue); }

// Hue is blended as a plain number and does not wrap: from blue (4) to red (0), x = 0.5 gives 2,
// which is green.
void CHSVColorRange::Interpolate(double x, CColor& color) const
{
    HSVToRGB(Blend(m_lowHue, m_highHue, x), Blend(m_lowSaturation, m_highSaturation, x),
             Blend(m_lowValue, m_highValue, x), color);
}

void CHSVColorRange::InterpolateNormalized(double x, double rgb[3]) const
{
    // Scaling the value alone is enough, because each component is proportional to it.
    HSVToRGBDouble(Blend(m_lowHue, m_highHue, x), Blend(m_lowSaturation, m_highSaturation, x),
                   Blend(m_lowValue, m_highValue, x) * kOneOver255, rgb);
}

void CHSVColorRange::RGBToHSV(const CColor& color, double& hue, double& saturation, double& value)
{
    const int r = color.R;
    const int g = color.G;
    const int b = color.B;
    const int max = std::max(r, std::max(g, b));
    const int min = std::min(r, std::min(g, b));
    // Black leaves here, before the division by max.
    if (max == 0)
    {
        hue = saturation = value = 0;
        return;
    }
    value = max;
    const double delta = max - min;
    saturation = delta / max;
    if (delta == 0)
    {
        // A grey end colour counts as hue 0 in a blend: halfway from white to blue the hue is 2, a
        // pale green.
        hue = 0;
        return;
    }
    // Ties go to the earlier test. Magenta (255, 0, 255) counts as red and gives -1, which the
    // last step turns into 5, so the hue stays from 0 to below 6.
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = (b - r) / delta + 2;
    else
        hue = (r - g) / delta + 4;
    if (hue < 0)
        hue += 6;
}

void CHSVColorRange::HSVToRGB(double hue, double saturation, double value, CColor& color)
{
    double rgb[3];
    if (saturation == 0)
    {
        color.R = color.G = color.B = ToByte(value);
        return;
    }
    if (!SectorComponents(hue, saturation, value, rgb))
        return;
    color = CColor(ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2]));
}

void CHSVColorRange::HSVToRGBDouble(double hue, double saturation, double value, double rgb[3])
{
    double out[3];
    if (!SectorComponents(hue, saturation, value, out))
        return;
    rgb[0] = out[0];
    rgb[1] = out[1];
    rgb[2] = out[2];
}

} // namespace Graphics
} // namespace Tavrel
