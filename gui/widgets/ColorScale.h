#pragma once

// The colour scale: the legend of a colour map. A strip showing, along its
// length, the colour a colour map gives to each value of a parameter
// description, from its minimum to its maximum: the position's value is
// normalised over the range and blended in HSV between the low and the
// high colour. A stepped parameter shows one band per position (the strip
// is stretched nearest-neighbour); a continuous one gets one strip pixel per
// widget pixel. The strip holds at most kMaxColorMapSide pixels.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamPositionMapping.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "graphics/Bitmap.h"
#include "graphics/GraphicsBase.h"
#include "graphics/HSVColorRange.h"
#include "gui/LightWidget.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The mapping is not owned and must outlive the drawer.
    explicit CColorScaleGraphics(Controls::IParamViewerConfig& mapping);
    CColorScaleGraphics(const CColorScaleGraphics&) = delete;
    CColorScaleGraphics& operator=(const CColorScaleGraphics&) = delete;
    ~CColorScaleGraphics() override;

    // Both invalidate every time.
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    // 0 horizontal (minimum on the left), 1 vertical (maximum at the top);
    // invalidates on a change.
    void SetVertical(int vertical);
    int GetVertical() const { return m_vertical; }

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return false; }

private:
    void OnConfigChanged();

    Core::TCommand<CColorScaleGraphics> m_configCommand;
    int m_vertical;
    Controls::IParamViewerConfig& m_mapping;
    Graphics::CHSVColorRange m_range;
    // Grows, never shrinks; only its storage outlives a draw.
    mutable Graphics::CDIBBitmap m_strip;
    double m_opacity;
};

class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
    // The description must outlive the widget.
    explicit CGUIColorScaleViewer(const Objects::IConstParamInfo& info);
    ~CGUIColorScaleViewer() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CColorScaleGraphics& GetScaleGraphics() { return m_graphics; }
    Controls::CParamViewerConfig& GetMapping() { return m_mapping; }

private:
    Controls::CParamViewerConfig m_mapping;
    CColorScaleGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
