#pragma once

// The ruler: the value labels of a parameter's scale along a horizontal or
// vertical line, spaced by the parameter's positions and placed by the
// value-to-position mapping the knobs and sliders use. It follows the
// description (range, default, response curve, positions, zoom, texts),
// never the value. Each label is the text of a private parameter set to the
// label's value, written by one text drawer.
//
// Labels start at the default's position and go up by whole positions to
// 1 + step / 2, then down from the default to -step / 2. At most
// kMaxGridLines labels are laid out (a continuous mapping gets one per pixel
// of width, a stepped one its count), and positions that cannot be labelled
// are skipped without walking them, so a huge count or a zoomed-out default
// cannot stall the GUI thread. Labels are not clipped to the drawer.
//
// The curve scales are rulers on one mapping of a curve viewer of their
// own: the x scale horizontal on the x mapping, the y scale vertical on the
// y mapping, whatever the viewer's own orientation says.
//
// GUI thread only; nothing is locked.

#include <string>
#include <vector>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/controls/CurveViewer.h"
#include "datamodel/controls/ParamPositionMapping.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "graphics/Font.h"
#include "graphics/GraphicsBase.h"
#include "graphics/TextDrawer.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ScaleLimits.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Where one label goes: its top-left corner, its size and its text.
    struct SLabel
    {
        int x;
        int y;
        Core::C2DSize size;
        std::string text;
    };

    // The mapping is not owned and must outlive the drawer.
    explicit CGUIRulerGraphics(Controls::IParamViewerConfig& mapping);
    CGUIRulerGraphics(const CGUIRulerGraphics&) = delete;
    CGUIRulerGraphics& operator=(const CGUIRulerGraphics&) = delete;
    ~CGUIRulerGraphics() override;

    // Each setter invalidates the whole drawer when the value changes;
    // SetFont always does.
    void SetColor(const Graphics::CColor& color);
    void SetFont(const Graphics::IFont& font);
    void SetVertical(bool vertical);
    void SetMargin(int margin);
    void SetTextCentered(bool centered);
    bool IsVertical() const { return m_vertical; }
    int GetMargin() const { return m_margin; }
    bool IsTextCentered() const { return m_centered; }

    // The drawer's height becomes the current text's, unless that is 0.
    void FitHeightToText();

    // The labels' texts take the text attributes set here.
    Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }

    // The labels of a draw, in drawing order (for tools and tests).
    std::vector<SLabel> GetLabels();

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    // The text drawer's: its background is transparent.
    bool SetOpacity(double opacity) override { return m_textDrawer.SetOpacity(opacity); }
    bool IsTransparent() const override { return true; }

private:
    // Sets the label parameter to each label's value in turn, places the
    // text drawer and hands over its top-left corner.
    template <typename Visit>
    void Walk(Visit&& visit) const;
    void OnConfigChanged();

    bool m_vertical;
    Controls::IParamViewerConfig& m_mapping;
    // Changed while drawing: the label's value and description.
    mutable Objects::CCaptureParam m_labelParam;
    int m_margin;
    bool m_centered;
    Controls::CParamTextViewer m_textViewer;
    Graphics::CTextDrawer m_textDrawer;
    Core::TCommand<CGUIRulerGraphics> m_redrawCommand;
};

// The ruler of a parameter description.
class CGUIRuler : public GUI::CLightWidget
{
public:
    // The description must outlive the widget.
    explicit CGUIRuler(const Objects::IConstParamInfo& info);
    ~CGUIRuler() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }
    Controls::CParamViewerConfig& GetMapping() { return m_mapping; }

private:
    Controls::CParamViewerConfig m_mapping;
    CGUIRulerGraphics m_graphics;
};

// The labels of one axis of a curve graph, on a viewer of its own.
class CGUICurveRuler : public GUI::CLightWidget
{
public:
    ~CGUICurveRuler() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }
    Controls::CCurveViewer& GetViewer() { return m_viewer; }

protected:
    // The curve must outlive the widget. The y axis gets a vertical ruler
    // on the y mapping, the x axis a horizontal one on the x mapping.
    CGUICurveRuler(const IConstCaptureCurve& curve, bool yAxis);

private:
    Controls::CCurveViewer m_viewer;
    CGUIRulerGraphics m_graphics;
};

class CGUIXCurveRuler : public CGUICurveRuler
{
public:
    explicit CGUIXCurveRuler(const IConstCaptureCurve& curve) : CGUICurveRuler(curve, false) {}
};

class CGUIYCurveRuler : public CGUICurveRuler
{
public:
    explicit CGUIYCurveRuler(const IConstCaptureCurve& curve) : CGUICurveRuler(curve, true) {}
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
