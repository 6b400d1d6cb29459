#pragma once

// Widgets that show a parameter's value as text: the text control, edited
// like a knob (drag, wheel, keys, reset, fine-edit dialog) and coloured by
// its look (disabled, normal, focused, mouse over, pushed), and the plain
// value text, which takes no input and lets the mouse through to what lies
// under it. The text is the parameter text viewer's, by default
// "{text_value} {unit}"; the drawer redraws and re-fits on every change.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "graphics/GraphicsBase.h"
#include "graphics/TextDrawer.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ParamKnobControls.h"
#include "gui/widgets/PushableWidgetState.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// The text in the colour of the current look. Every colour is black until
// set.
class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Neither is owned; both must outlive the drawer.
    CTextControlGraphics(const Core::TIConstValue<const char*>& text,
                         const Core::TIConstValue<PushableWidget::EStateValue>& state);
    CTextControlGraphics(const CTextControlGraphics&) = delete;
    CTextControlGraphics& operator=(const CTextControlGraphics&) = delete;
    ~CTextControlGraphics() override;

    // A state outside 0..4 is ignored. A new colour is applied at once when
    // it belongs to the current look.
    void SetStateTextColor(int state, const Graphics::CColor& color);
    const Graphics::CColor& GetStateTextColor(int state) const;

    Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

    void Draw(Graphics::IDrawSurface& surface) const override { m_drawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
    bool IsTransparent() const override { return m_drawer.IsTransparent(); }
    // The drawer's size first; then the own size, announced when it changed.
    void SetSize(const Core::C2DSize& size) override;

private:
    void ApplyStateColor();
    void OnStateChanged() { ApplyStateColor(); }
    void OnTextSizeChanged() { SetSize(m_drawer.GetSize()); }
    void ForwardInvalidate(const Core::C2DRectangle& rectangle);

    Graphics::CTextDrawer m_drawer;
    Graphics::CColor m_colors[PushableWidget::kStatesCount];
    Core::TArgCommand<CTextControlGraphics, const Core::C2DRectangle&> m_invalidateForwarder;
    Core::TCommand<CTextControlGraphics> m_stateCommand;
    Core::TCommand<CTextControlGraphics> m_sizeCommand;
    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
};

class CGUIParamTextControl : public GUI::CLightWidget
{
public:
    // The parameter must outlive the widget, or the control and the viewer be
    // detached first. Without a transparent background the text stands on
    // the system's control background.
    CGUIParamTextControl(ICaptureParam& parameter, bool transparentBackground);
    ~CGUIParamTextControl() override;

    // Both controls.
    void SetPixelRange(int range);
    void SetHorizontal(bool horizontal);

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseControl; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &m_keyboardControl; }

    Controls::CParamControl& GetParamControl() { return m_control; }
    Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }
    CPushableWidgetState& GetPushableState() { return m_pushable; }
    CTextControlGraphics& GetTextGraphics() { return m_graphics; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_graphics.GetTextDrawer(); }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
    Controls::CParamControl m_control;
    Controls::CParamTextViewer m_textViewer;
    CPushableWidgetState m_pushable;
    CTextControlGraphics m_graphics;
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
    // The parameter must outlive the widget, or the viewer be detached first.
    explicit CGUIParamTextWidget(const IConstCaptureParam& parameter);
    ~CGUIParamTextWidget() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

    Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
    Controls::CParamTextViewer m_textViewer;
    Graphics::CTextDrawer m_drawer;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
