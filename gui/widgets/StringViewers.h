#pragma once

// Widgets that show a string object as text: the plain viewer, which takes
// no input of its own, and the editable viewer, which opens the string's
// fine-edit dialog at the pointer on a click (or on a double click, when
// asked) and sets the string back to its default on a right-button press,
// as one edit gesture. The drawer redraws and re-fits when the string
// changes.
//
// GUI thread only; nothing is locked.

#include <memory>

#include "datamodel/controls/StringViewer.h"
#include "graphics/TextDrawer.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/widgets/FineEditDialogs.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CGUIStringViewer : public GUI::CLightWidget
{
public:
    // The string must outlive the widget, or the viewer be connected to
    // another one first.
    CGUIStringViewer(const IConstCaptureString& string, bool transparentBackground);
    ~CGUIStringViewer() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

    Controls::CStringViewer& GetStringViewer() { return m_viewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
    Controls::CStringViewer m_viewer;
    Graphics::CTextDrawer m_drawer;
};

class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
    // The string must outlive the widget, or the control be connected to
    // another one first.
    CGUIStringEditableViewer(ICaptureString& string, bool transparentBackground);
    ~CGUIStringEditableViewer() override;

    // True (the default): a single left click opens the dialog; false: a
    // double click does.
    void SetOpenOnClick(bool openOnClick) { m_openOnClick = openOnClick; }
    bool IsOpenOnClick() const { return m_openOnClick; }

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseEvents; }

    Controls::CStringControl& GetStringControl() { return m_control; }
    Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }
    // The dialog opened last; null before the first.
    CGUISysStringFineEditDialog* GetDialog() const { return m_mouseEvents.GetDialog(); }

private:
    class CMouseEvents : public GUI::CMouseTarget
    {
    public:
        explicit CMouseEvents(CGUIStringEditableViewer& owner);

        // Each passes the event on once, whether or not it opened the
        // dialog.
        void OnLeftClick(const GUI::IMouseEvent& event) override;
        void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
        // Sets the default; the event goes no further.
        void OnRightButtonDown(const GUI::IMouseEvent& event) override;

        CGUISysStringFineEditDialog* GetDialog() const { return m_dialog.get(); }

    private:
        void OpenDialog(const Core::C2DPoint& local);

        CGUIStringEditableViewer& m_owner;
        std::unique_ptr<CGUISysStringFineEditDialog> m_dialog;
    };

    Controls::CStringControl m_control;
    Graphics::CTextDrawer m_drawer;
    CMouseEvents m_mouseEvents;
    bool m_openOnClick;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
