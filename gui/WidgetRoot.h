#pragma once

// The platform-independent core of every full widget (a widget backed by a
// native view): the properties that mean something with or without a view
// (enabled, visible, position, size, opacity, cursor, auto focus, mouse
// sensitivity, mouse-over) and all of the widget's event providers.
//
// While no view exists, setters only store their value and getters answer
// it; the platform part (gui/macos/NativeWidget.h) gives the stored values
// to the view it creates (frame, then visible, then enabled, then opacity)
// and from then on every operation goes to the view through the view
// helpers, and position and size are read back from the view. Setters
// compare first and notify only on a change. GUI thread only.

#include "foundation/core/EventProvider.h"
#include "gui/Cursor.h"
#include "gui/Widget.h"

namespace Tavrel {
namespace GUI {

class CWidgetRoot : public virtual IWidget, public virtual IWindowProc
{
public:
    CWidgetRoot();
    CWidgetRoot(const CWidgetRoot&) = delete;
    CWidgetRoot& operator=(const CWidgetRoot&) = delete;
    // Notifies the destroyed event first, then forgets the view (removing it
    // is the platform part's task) and deletes the cursor copy.
    ~CWidgetRoot() override;

    // IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledEvent; }
    void SetEnabled(bool enabled) override;

    // IObject
    NativeWindowHandle GetNativeWindow() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    bool IsShown() const override;
    Core::IEventProvider& GetVisibleEventProvider() override { return m_visibleEvent; }
    void SetPosition(const Core::C2DPoint& position) override;
    void Move(const Core::C2DVector& displacement) override;
    Core::C2DPoint GetPosition() const override;
    void BringToFront() override;
    bool IsTransparent() const override;
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusEventProvider() override { return m_focusEvent; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    Core::IEventProvider& GetOpacityEventProvider() override { return m_opacityEvent; }
    Core::TIArgEventProvider<const IEvent&>& GetEventProvider() override { return m_rawEvents; }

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
    NativeViewHandle GetNativeHandle() const override { return m_nativeView; }
    IWidget* GetParent() const override;
    void SetParent(IWidget* parent) override;
    Containers::IIterator<IWidget>* GetChildren() const override;
    void PlaceAbove(IWidget* sibling) override;
    Core::C2DPoint GetNativePosition() const override;
    Core::C2DPoint GetScreenPosition() const override;
    Core::IEventProvider& GetWindowChangedEventProvider() override { return m_windowChangedEvent; }

    // ISystemObject
    void DestroySystemObject() override;
    Core::IEventProvider& GetSystemObjectEventProvider() override { return m_systemObjectEvent; }
    bool HasSystemObject() const override { return m_nativeView != nullptr; }
    Core::C2DSize GetSystemSize() const override;
    Core::C2DRectangle GetSystemRectangle() const override;

    // I2DSize
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }

    // Notified first when the widget object goes.
    virtual Core::IEventProvider& GetDestroyedEventProvider() { return m_destroyedEvent; }

protected:
    // Derived teardowns call it first, so that listeners of the destroyed
    // event still meet the whole widget; it notifies once.
    void NotifyDestroyed();
    // Set and cleared by the platform part only.
    void SetNativeHandle(void* view) { m_nativeView = view; }
    // For the platform part, which reports native changes into the state.
    void SetMouseOverFlag(bool over) { m_mouseOver = over; }
    void SetVisibleFlag(bool visible) { m_visible = visible; }
    void SetEnabledFlag(bool enabled) { m_enabled = enabled; }
    void StoreOpacity(float opacity);
    Core::C2DPoint GetStoredPosition() const { return m_position; }
    Core::C2DSize GetStoredSize() const { return m_size; }

    Core::CEventProvider& MouseOverEvent() { return m_mouseOverEvent; }
    Core::CEventProvider& SystemObjectEvent() { return m_systemObjectEvent; }
    Core::CEventProvider& SizeChangedEvent() { return m_sizeChangedEvent; }
    Core::CEventProvider& FocusEvent() { return m_focusEvent; }
    Core::TArgEventProvider<const IEvent&>& RawEvents() { return m_rawEvents; }
    Core::CEventProvider& EnabledEvent() { return m_enabledEvent; }
    Core::CEventProvider& VisibleEvent() { return m_visibleEvent; }
    Core::CEventProvider& AbsolutePositionEvent() { return m_absolutePositionEvent; }
    Core::CEventProvider& WindowChangedEvent() { return m_windowChangedEvent; }

private:
    void* m_nativeView = nullptr;
    ICursor* m_cursor = nullptr;
    Core::CEventProvider m_mouseOverEvent;
    bool m_mouseOver = false;
    Core::CEventProvider m_destroyedEvent;
    Core::CEventProvider m_systemObjectEvent;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_focusEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> m_pointEvent;
    Core::TArgEventProvider<const IEvent&> m_rawEvents;
    Core::CEventProvider m_opacityEvent;
    mutable Core::CEventProvider m_enabledEvent;
    Core::CEventProvider m_visibleEvent;
    Core::CEventProvider m_absolutePositionEvent;
    Core::CEventProvider m_windowChangedEvent;
    bool m_enabled = true;
    mutable Core::C2DSize m_size;
    bool m_visible = true;
    mutable Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    bool m_mouseSensitive = true;
    bool m_autoFocus = false;
    bool m_destroyedNotified = false;
};

} // namespace GUI
} // namespace Tavrel
