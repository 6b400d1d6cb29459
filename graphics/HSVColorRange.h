#pragma once

// Colour maps between a low and a high colour, blended in the HSV model
// so that a map from blue to red passes through the hues between instead
// of through grey. Hue runs from 0 to 6 (one unit per 60 degrees),
// saturation from 0 to 1, value from 0 to 255 (the largest component).

#include "foundation/core/Color.h"

namespace Tavrel {
namespace Graphics {

class CHSVColorRange
{
public:
    // From black to white.
    CHSVColorRange();

    void SetLowColor(const CColor& color);
    void SetHighColor(const CColor& color);

    // Hue, saturation and value each blended as low + (high - low) x, not
    // clamped: 0 gives the low colour, 1 the high one, others extrapolate
    // (a hue beyond the table leaves the output as it was).
    void Interpolate(double x, CColor& color) const;
    // The same as components from 0 to 1, without truncation.
    void InterpolateNormalized(double x, double rgb[3]) const;

    static void RGBToHSV(const CColor& color, double& hue, double& saturation, double& value);
    // Each component truncated to a byte.
    static void HSVToRGB(double hue, double saturation, double value, CColor& color);
    // In the unit of the value, without truncation.
    static void HSVToRGBDouble(double hue, double saturation, double value, double rgb[3]);

private:
    double m_lowHue;
    double m_lowSaturation;
    double m_lowValue;
    double m_highHue;
    double m_highSaturation;
    double m_highValue;
};

} // namespace Graphics
} // namespace Tavrel
