#pragma once

// The image joystick: a thumb image dragged over a field edits x (left to
// right) and y (bottom to top), the wheel edits z. The thumb's anchor point
// lies on the inner field, the drawer less its margins on each side; by
// default the anchor is the centre of the normal thumb image. The mouse and
// keys work as on the scratch pad, with pixel ranges fitted to the inner
// field so the thumb follows the pointer; a drag shows the pushed thumb.
// Only the thumb takes the mouse: a drag must start on it.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Value.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageCatalog.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ParamScratchPad.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// Draws the thumb image of the current look where the x and y positions
// put it; nothing else (the field's background belongs to the skin).
class CImageJoystickGraphics : public Graphics::C2DGraphicsBase
{
public:
    // None is owned; all must outlive the drawer.
    CImageJoystickGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state,
                           const Controls::IParamViewer& x, const Controls::IParamViewer& y);
    CImageJoystickGraphics(const CImageJoystickGraphics&) = delete;
    CImageJoystickGraphics& operator=(const CImageJoystickGraphics&) = delete;
    ~CImageJoystickGraphics() override;

    // One slot per look (PushableWidget::EStateValue); the normal one (1)
    // gives the thumb's size and default anchor. Each invalidates the whole
    // area.
    void SetThumbImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask = nullptr);
    void SetThumbAlphaImage(int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                            int alpha);
    Core::C2DSize GetThumbSize() const;
    // A coordinate of -1 stands for half the normal thumb's width (height).
    // A change invalidates the whole area.
    void SetThumbAnchor(const Core::C2DPoint& anchor);
    // With each -1 resolved.
    Core::C2DPoint GetThumbAnchor() const;
    // The top-left corner of the thumb where it was last placed.
    Core::C2DPoint GetThumbPosition() const { return m_thumbPosition; }

    // A change fires the margins-changed event, then invalidates the whole
    // area.
    void SetHorizontalMargin(int margin);
    void SetVerticalMargin(int margin);
    int GetHorizontalMargin() const { return m_hMargin; }
    int GetVerticalMargin() const { return m_vMargin; }
    Core::IEventProvider& GetMarginsChangedEvent() const { return m_marginsChanged; }

    void Draw(Graphics::IDrawSurface& surface) const override;
    // Only on the thumb image of the current look (mask threshold 0.2).
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

private:
    Core::C2DPoint ComputeThumbPosition() const;
    Core::C2DRectangle ThumbRectangle(const Core::C2DPoint& position) const;
    // The layout changed as a whole: redraw everything, place the thumb anew.
    void Relayout();
    void OnPositionChanged();
    void OnStateChanged();

    Core::C2DPoint m_thumbPosition;
    Core::C2DPoint m_thumbAnchor;
    Graphics::CDynamicImageCatalog m_thumbs;
    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
    const Controls::IParamViewer& m_x;
    const Controls::IParamViewer& m_y;
    int m_hMargin;
    int m_vMargin;
    Core::TCommand<CImageJoystickGraphics> m_positionCommand;
    Core::TCommand<CImageJoystickGraphics> m_stateCommand;
    mutable Core::CEventProvider m_marginsChanged;
    double m_opacity;
};

class CGUIImageParamJoystick : public GUI::CLightWidget
{
public:
    // None of the parameters is owned; all must outlive the joystick, or the
    // controls be detached first.
    CGUIImageParamJoystick(ICaptureParam& x, ICaptureParam& y, ICaptureParam& z);
    ~CGUIImageParamJoystick() override;

    // Whether the fine-edit gestures open the dialog of z (both controls).
    void SetFineEditEnabled(bool enabled);
    int GetHorizontalMargin() const { return m_drawer.GetHorizontalMargin(); }
    int GetVerticalMargin() const { return m_drawer.GetVerticalMargin(); }
    // The controls' pixel ranges become the inner field's width and height.
    void UpdatePixelRanges();

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseControl; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_keyboardControl; }

    Controls::CParamControl& GetXControl() { return m_x; }
    Controls::CParamControl& GetYControl() { return m_y; }
    Controls::CParamControl& GetZControl() { return m_z; }
    CPushableWidgetState& GetPushableState() { return m_pushable; }
    CImageJoystickGraphics& GetDrawer() { return m_drawer; }
    CScratchPadMouseControl& GetMouseControl() { return m_mouseControl; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
    Controls::CParamControl m_x;
    Controls::CParamControl m_y;
    Controls::CParamControl m_z;
    CPushableWidgetState m_pushable;
    CImageJoystickGraphics m_drawer;
    CScratchPadMouseControl m_mouseControl;
    CScratchPadKeyboardControl m_keyboardControl;
    Core::TCommand<CGUIImageParamJoystick> m_rangesCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
