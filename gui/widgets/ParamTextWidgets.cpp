/*
 * Draws parameter text and keeps its colour and size in step with the sources it listens to.
 * CTextControlGraphics wraps a text drawer: a state change selects one of the stored colours, a
 * size change in the drawer becomes the graphics' own size, and redraw requests are passed on.
 * CGUIParamTextControl joins it to a parameter control, a text viewer, a pushable look and
 * knob-style input, while CGUIParamTextWidget needs only a viewer and a drawer.
 */
#include "gui/widgets/ParamTextWidgets.h"

#include "gui/NativeFacade.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {
const int kSystemTextColor = 0;
const int kSystemControlBackgroundColor = 3;
} // namespace

// --- CTextControlGraphics -----------------------------------------------------

CTextControlGraphics::CTextControlGraphics(const Core::TIConstValue<const char*>& text,
                                           const Core::TIConstValue<PushableWidget::EStateValue>& state)
    : m_drawer(text),
      m_colors{},
      m_invalidateForwarder(this, &CTextControlGraphics::ForwardInvalidate),
      m_stateCommand(this, &CTextControlGraphics::OnStateChanged),
      m_sizeCommand(this, &CTextControlGraphics::OnTextSizeChanged),
      m_state(state)
{
    for (Graphics::CColor& color : m_colors)
        color = Graphics::CColor(0, 0, 0);
    m_drawer.GetInvalidateEventProvider().Connect(m_invalidateForwarder);
    m_state.GetValueChangedEvent().Connect(m_stateCommand);
    m_drawer.GetSizeChangedEventProvider().Connect(m_sizeCommand);
    // The commands react only to later changes, so the present state and size are fetched by hand.
    ApplyStateColor();
    // The base version is named because the drawer already has this size; the override would write
    // it back.
    C2DGraphicsBase::SetSize(m_drawer.GetSize());
}

CTextControlGraphics::~CTextControlGraphics()
{
    // The state is not owned and may live on, so it must not keep a pointer to a command that dies
    // with this object.
    m_drawer.GetSizeChangedEventProvider().DisconnectAll(&m_sizeCommand);
    m_state.GetValueChangedEvent().DisconnectAll(&m_stateCommand);
    m_drawer.GetInvalidateEventProvider().DisconnectAll(&m_invalidateForwarder);
}

void CTextControlGraphics::SetStateTextColor(int state, const Graphics::CColor& color)
{
    if (state < 0 || state >= PushableWidget::kStatesCount)
        return;
    if (m_colors[state] == color)
        return;
    m_colors[state] = color;
    // Sends the current look's colour, whichever entry changed: setting entry 4 while the state is
    // 1 sends entry 1 again. This also replaces the system text colour that CGUIParamTextControl
    // starts with.
    ApplyStateColor();
}

const Graphics::CColor& CTextControlGraphics::GetStateTextColor(int state) const
{
    // An index out of range falls back to entry 0, so the returned reference is always valid.
    return m_colors[state < 0 || state >= PushableWidget::kStatesCount ? 0 : state];
}

void CTextControlGraphics::ApplyStateColor()
{
    const int state = m_state.GetValue();
    if (state >= 0 && state < PushableWidget::kStatesCount)
        m_drawer.SetTextColor(m_colors[state]);
}

void CTextControlGraphics::SetSize(const Core::C2DSize& size)
{
    // A size change announced by the drawer can lead back here through OnTextSizeChanged; the
    // outer call still ends by storing the size it was given.
    m_drawer.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::ForwardInvalidate(const Core::C2DRectangle& rectangle)
{
    // Passed on unchanged, as Draw hands the surface to the drawer without an offset.
    Invalidate(rectangle);
}

// --- CGUIParamTextControl -----------------------------------------------------

CGUIParamTextControl::CGUIParamTextControl(ICaptureParam& parameter, bool transparentBackground)
    : m_control(parameter),
      m_textViewer(parameter),
      m_pushable(*this),
      m_graphics(m_textViewer, m_pushable),
      m_mouseControl(CLightWidget::GetOwnMouseTarget(), *this, m_pushable, m_control),
      m_keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, m_control)
{
    SetAutoFocus(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    // The graphics' constructor has already put a state colour into the drawer, so the text colour
    // has to be set after it.
    Graphics::CTextDrawer& drawer = m_graphics.GetTextDrawer();
    drawer.SetTransparentBackground(transparentBackground);
    drawer.SetBackgroundColor(GUI::GetSystemColor(kSystemControlBackgroundColor));
    // Until the look first changes or a look's colour is set.
    drawer.SetTextColor(GUI::GetSystemColor(kSystemTextColor));
}

CGUIParamTextControl::~CGUIParamTextControl() { DisconnectGraphics(); }

void CGUIParamTextControl::SetPixelRange(int range)
{
    m_mouseControl.SetPixelRange(range);
    m_keyboardControl.SetPixelRange(range);
}

// Only the mouse control is told, since the direction matters to a drag and not to the keys.
void CGUIParamTextControl::SetHorizontal(bool horizontal) { m_mouseControl.SetHorizontal(horizontal); }

// --- CGUIParamTextWidget ------------------------------------------------------

CGUIParamTextWidget::CGUIParamTextWidget(const IConstCaptureParam& parameter)
    : m_textViewer(parameter), m_drawer(m_textViewer)
{
    m_drawer.SetBackgroundColor(GUI::GetSystemColor(kSystemControlBackgroundColor));
    m_drawer.SetTextColor(GUI::GetSystemColor(kSystemTextColor));
    ConnectGraphics();
    // Display only: clicks go to what lies under it.
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
