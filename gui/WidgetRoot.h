#pragma once

// The platform-independent core of every full widget (a widget backed by a
// native view): beside what every root keeps (gui/ObjectRoot.h: enabled,
// visible, position, size, opacity and their events), the cursor, auto
// focus, mouse sensitivity, mouse-over and the widget's own event providers.
//
// While no view exists, setters only store their value and getters answer
// it; the platform part (gui/macos/NativeWidget.h) gives the stored values
// to the view it creates (frame, then visible, then enabled, then opacity)
// and from then on every operation goes to the view through the view
// helpers, and position and size are read back from the view. Setters
// compare first and notify only on a change. GUI thread only.

#include "foundation/core/EventProvider.h"
#include "gui/Cursor.h"
#include "gui/ObjectRoot.h"
#include "gui/Widget.h"

namespace Tavrel {
namespace GUI {

class CWidgetRoot : public CObjectRoot, public virtual IWidget, public virtual IWindowProc
{
public:
    CWidgetRoot();
    CWidgetRoot(const CWidgetRoot&) = delete;
    CWidgetRoot& operator=(const CWidgetRoot&) = delete;
    // Notifies the destroyed event first, then forgets the view (removing it
    // is the platform part's task) and deletes the cursor copy.
    ~CWidgetRoot() override;

    // IObject, beside the root's
    NativeWindowHandle GetNativeWindow() const override;
    bool IsShown() const override;
    void SetFocus(bool focus) override;

    // IWidgetBase
    void SetAutoFocus(bool autoFocus) override { m_autoFocus = autoFocus; }
    bool IsAutoFocus() const override { return m_autoFocus; }
    bool IsMouseOver() const override { return m_mouseOver; }
    bool HitTest(const Core::C2DPoint& point) const override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetPointEventProvider() override { return m_pointEvent; }
    Core::IEventProvider& GetMouseOverEventProvider() override { return m_mouseOverEvent; }
    void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
    bool IsMouseSensitive() const override { return m_mouseSensitive; }
    void Invalidate(const Core::C2DRectangle& rectangle) override = 0;
    void Invalidate() override;
    void SetCursor(const ICursor* cursor) override;
    const ICursor* GetCursor() const override { return m_cursor; }
    Core::C2DPoint GetAbsolutePosition() const override { return GetNativePosition(); }
    Core::IEventProvider& GetAbsolutePositionEventProvider() override { return m_absolutePositionEvent; }

    // IWidget
    NativeViewHandle GetNativeHandle() const override { return GetNativeObject(); }
    IWidget* GetParent() const override;
    void SetParent(IWidget* parent) override;
    Containers::IIterator<IWidget>* GetChildren() const override;
    void PlaceAbove(IWidget* sibling) override;
    Core::C2DPoint GetNativePosition() const override;
    Core::C2DPoint GetScreenPosition() const override;
    Core::IEventProvider& GetWindowChangedEventProvider() override { return m_windowChangedEvent; }

    // ISystemObject, beside the root's
    void DestroySystemObject() override;
    Core::C2DSize GetSystemSize() const override;
    Core::C2DRectangle GetSystemRectangle() const override;

    // I2DSize, beside the root's
    Core::C2DSize GetSize() const override;

protected:
    // A stored opacity shows at the next drawing.
    void ShowOpacity() override { Invalidate(); }
    // For the platform part, which reports native changes into the state.
    void SetMouseOverFlag(bool over) { m_mouseOver = over; }

    Core::CEventProvider& MouseOverEvent() { return m_mouseOverEvent; }
    Core::CEventProvider& AbsolutePositionEvent() { return m_absolutePositionEvent; }
    Core::CEventProvider& WindowChangedEvent() { return m_windowChangedEvent; }

private:
    ICursor* m_cursor = nullptr;
    Core::CEventProvider m_mouseOverEvent;
    bool m_mouseOver = false;
    Core::TArgEventProvider<const Core::C2DPoint&> m_pointEvent;
    Core::CEventProvider m_absolutePositionEvent;
    Core::CEventProvider m_windowChangedEvent;
    bool m_mouseSensitive = true;
    bool m_autoFocus = false;
};

} // namespace GUI
} // namespace Tavrel
