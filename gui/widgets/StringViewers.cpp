/*
 * Joins string objects to text drawers and, for the editable viewer, turns mouse events into
 * edits. The string feeds a viewer or control, which feeds the drawer; input travels back through
 * the nested mouse target, which changes the string only through the control. Each destructor
 * detaches the graphics while the drawer member still exists.
 */
#include "gui/widgets/StringViewers.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CGUIStringViewer -----------------------------------------------------------

CGUIStringViewer::CGUIStringViewer(const IConstCaptureString& string, bool transparentBackground)
    : m_viewer(string), m_drawer(m_viewer)
{
    m_drawer.SetTransparentBackground(transparentBackground);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer() { DisconnectGraphics(); }

// --- CGUIStringEditableViewer ---------------------------------------------------

CGUIStringEditableViewer::CGUIStringEditableViewer(ICaptureString& string, bool transparentBackground)
    : m_control(string), m_drawer(m_control), m_mouseEvents(*this), m_openOnClick(true)
{
    m_drawer.SetTransparentBackground(transparentBackground);
    SetMouseSensitive(true);
    ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer() { DisconnectGraphics(); }

// The qualified call fetches the base widget's target to pass events on to. The plain call would
// return the override, which is this very object, still under construction.
CGUIStringEditableViewer::CMouseEvents::CMouseEvents(CGUIStringEditableViewer& owner)
    : GUI::CMouseTarget(owner.CLightWidget::GetOwnMouseTarget()), m_owner(owner)
{
}

void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(const GUI::IMouseEvent& event)
{
    // The flag is read at each event, and the double-click handler tests its opposite, so just one
    // of the two gestures opens the dialog.
    if (m_owner.m_openOnClick)
        OpenDialog(event.GetPosition());
    GUI::CMouseTarget::OnLeftClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    if (!m_owner.m_openOnClick)
        OpenDialog(event.GetPosition());
    GUI::CMouseTarget::OnLeftDoubleClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const GUI::IMouseEvent&)
{
    Controls::CStringControl& control = m_owner.m_control;
    control.BeginCapture();
    control.SetValue(control.GetInfo().GetDefaultValue());
    control.EndCapture();
}

// The handler owns the dialog and is declared after the control, so the dialog is destroyed before
// the control it was opened on.
void CGUIStringEditableViewer::CMouseEvents::OpenDialog(const Core::C2DPoint& local)
{
    OpenFineEditDialog(m_dialog, m_owner.m_control, m_owner, local);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
