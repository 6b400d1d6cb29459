#pragma once

// The image knob: one parameter shown as one frame of a film strip, one
// strip per look (the slots of PushableWidget::EStateValue), edited with the
// knob controls. The frames count doubles as the positions count of the
// parameter mapping, so every frame stands for exactly one value.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "foundation/core/Command.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageDrawers.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ParamKnobControls.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CParamKnobGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Neither is owned; both must outlive the drawer.
    CParamKnobGraphics(Controls::IParamViewer& viewer, const Core::TIConstValue<PushableWidget::EStateValue>& state);
    CParamKnobGraphics(const CParamKnobGraphics&) = delete;
    CParamKnobGraphics& operator=(const CParamKnobGraphics&) = delete;
    ~CParamKnobGraphics() override;

    // Five strip slots, n frames each, and n positions on the viewer's
    // mapping. A count below 1 is taken as 1: one frame, one position.
    void SetImagesCount(int count);
    int GetImagesCount() const { return m_imagesCount; }
    void SetImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask = nullptr);
    void SetAlphaImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                       int alpha);
    // Frames stacked top to bottom (the default) or side by side.
    void SetVertical(bool vertical);
    // One frame of the largest strip.
    void UpdateSize();

    // The nearest frame to the position, in the strip of the current look.
    void Refresh();
    int GetFrameIndex() const { return m_strip.GetFrameIndex(); }
    int GetStripIndex() const { return m_strip.GetImageIndex(); }

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override;
    void SetSize(const Core::C2DSize& size) override;

private:
    void ForwardInvalidate(const Core::C2DRectangle& rectangle);

    Controls::IParamViewer& m_viewer;
    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
    Graphics::CMultiFilmStripDrawer m_strip;
    Core::TCommand<CParamKnobGraphics> m_refreshCommand;
    Core::TArgCommand<CParamKnobGraphics, const Core::C2DRectangle&> m_invalidateForwarder;
    int m_imagesCount;
};

class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
    // The parameter must outlive the knob, or the control be detached first.
    explicit CGUIImageParamKnob(ICaptureParam& parameter);
    ~CGUIImageParamKnob() override;

    // Both controls.
    void SetPixelRange(int range);
    void SetHorizontal(bool horizontal);

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseControl; }

    Controls::CParamControl& GetParamControl() { return m_control; }
    CPushableWidgetState& GetPushableState() { return m_pushable; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
    Controls::CParamControl m_control;
    CPushableWidgetState m_pushable;
    CParamKnobGraphics m_graphics;
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
