#pragma once

// What the two colour maps (surface, curve over time) share: the colours
// and the HSV range between them, the sample rate, the anti-alias flag that
// is kept and reported but not used in drawing, the settings-changed event
// those setters notify (they do not invalidate: the next redraw shows
// them), the drawer's opacity, and the extra pixels of the x and y
// mappings' zoom. A colour map covers its whole area: its cells are
// stretched bilinearly with the edge cells padded outward, so the border
// pixels keep the edge colours instead of fading into the transparent
// outside (a colour map is opaque and nothing is drawn beneath it).

#include "datamodel/controls/ParamPositionMapping.h"
#include "foundation/core/Color.h"
#include "foundation/core/EventProvider.h"
#include "graphics/Bitmap.h"
#include "graphics/DrawSurface.h"
#include "graphics/GraphicsBase.h"
#include "graphics/HSVColorRange.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CColorMapGraphicsBase : public Graphics::C2DGraphicsBase
{
public:
    // The mappings whose zoom makes the extra pixels; not owned. Low colour
    // black, high colour white, sample rate 1.
    CColorMapGraphicsBase(const Controls::IParamViewerConfig& xMapping,
                          const Controls::IParamViewerConfig& yMapping);
    CColorMapGraphicsBase(const CColorMapGraphicsBase&) = delete;
    CColorMapGraphicsBase& operator=(const CColorMapGraphicsBase&) = delete;

    // Each notifies the settings-changed event on a change.
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    void SetSampleRate(float rate);
    void SetAntiAlias(bool antiAlias);
    float GetSampleRate() const { return m_sampleRate; }
    bool IsAntiAlias() const { return m_antiAlias; }
    Core::IEventProvider& GetSettingsChangedEvent() const { return m_settingsChanged; }

    // (zoom - 1) times the width or the height.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() const { return m_extraPixelsChanged; }

    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return false; }

protected:
    void NotifyExtraPixelsChanged() { m_extraPixelsChanged.Notify(); }
    const Graphics::CHSVColorRange& GetRange() const { return m_range; }
    double GetOpacity() const { return m_opacity; }

private:
    const Controls::IParamViewerConfig& m_xMapping;
    const Controls::IParamViewerConfig& m_yMapping;
    Graphics::CColor m_lowColor;
    Graphics::CColor m_highColor;
    mutable Core::CEventProvider m_settingsChanged;
    mutable Core::CEventProvider m_extraPixelsChanged;
    float m_sampleRate;
    bool m_antiAlias;
    Graphics::CHSVColorRange m_range;
    double m_opacity;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
