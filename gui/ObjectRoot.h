#pragma once

// What the widget root and the window root share (gui/WidgetRoot.h,
// gui/WindowRoot.h): the properties that mean something with or without a
// native object (enabled, visible, position, size, opacity), the event
// providers of both, and the native object itself, a view or a window. The
// roots give the native helpers their kind of object takes as a table; the
// properties go through them as gui/StoredProperties.h describes: while no
// native object exists, setters only store their value and getters answer
// it. Setters compare first and notify only on a change. GUI thread only.

#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "gui/Object.h"

namespace Tavrel {
namespace GUI {

class CObjectRoot : public virtual IObject, public virtual ISystemObject
{
public:
    // The native helpers of one kind of native object.
    struct SNativeHelpers
    {
        void (*setEnabled)(void* native, bool enabled);
        void (*setVisible)(void* native, bool visible);
        Core::C2DPoint (*getPosition)(void* native);
        void (*setPosition)(void* native, const Core::C2DPoint& position);
        void (*move)(void* native, const Core::C2DVector& displacement);
        void (*bringToFront)(void* native);
        bool (*isOpaque)(void* native);
        bool (*hasFocus)(void* native);
        Core::C2DSize (*getSize)(void* native);
        void (*setSize)(void* native, const Core::C2DSize& size);
    };

    explicit CObjectRoot(const SNativeHelpers& helpers) : m_helpers(helpers) {}
    CObjectRoot(const CObjectRoot&) = delete;
    CObjectRoot& operator=(const CObjectRoot&) = delete;
    ~CObjectRoot() override = default;

    // IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledEvent; }
    void SetEnabled(bool enabled) override;

    // IObject
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    Core::IEventProvider& GetVisibleEventProvider() override { return m_visibleEvent; }
    void SetPosition(const Core::C2DPoint& position) override;
    void Move(const Core::C2DVector& displacement) override;
    Core::C2DPoint GetPosition() const override;
    void BringToFront() override;
    // Not opaque; true without a native object.
    bool IsTransparent() const override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusEventProvider() override { return m_focusEvent; }
    // Clamped to 0..1; NaN changes nothing.
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    Core::IEventProvider& GetOpacityEventProvider() override { return m_opacityEvent; }
    Core::TIArgEventProvider<const IEvent&>& GetEventProvider() override { return m_rawEvents; }

    // I2DSize
    // Stores the size; the native object is resized when its own size differs.
    void SetSize(const Core::C2DSize& size) override;
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }

    // ISystemObject
    Core::IEventProvider& GetSystemObjectEventProvider() override { return m_systemObjectEvent; }
    bool HasSystemObject() const override { return m_native != nullptr; }

    // Notified first when the object goes.
    virtual Core::IEventProvider& GetDestroyedEventProvider() { return m_destroyedEvent; }

protected:
    // The view or window; null without one.
    void* GetNativeObject() const { return m_native; }
    // Set and cleared by the platform part.
    void SetNativeHandle(void* native) { m_native = native; }
    // Derived teardowns call it first, so that listeners of the destroyed
    // event still meet the whole object; it notifies once.
    void NotifyDestroyed();
    // Stores a changed opacity, shows it and notifies.
    void StoreOpacity(float opacity);
    // How the object shows a stored opacity.
    virtual void ShowOpacity() = 0;
    // For the platform part, which reports native changes into the state.
    void SetVisibleFlag(bool visible) { m_visible = visible; }
    void SetEnabledFlag(bool enabled) { m_enabled = enabled; }
    Core::C2DPoint GetStoredPosition() const { return m_position; }
    Core::C2DSize GetStoredSize() const { return m_size; }
    // Updated by a read-back.
    Core::C2DSize& StoredSize() const { return m_size; }

    Core::CEventProvider& SystemObjectEvent() { return m_systemObjectEvent; }
    Core::CEventProvider& SizeChangedEvent() { return m_sizeChangedEvent; }
    Core::CEventProvider& FocusEvent() { return m_focusEvent; }
    Core::TArgEventProvider<const IEvent&>& RawEvents() { return m_rawEvents; }
    Core::CEventProvider& EnabledEvent() { return m_enabledEvent; }
    Core::CEventProvider& VisibleEvent() { return m_visibleEvent; }

private:
    const SNativeHelpers& m_helpers;
    void* m_native = nullptr;
    Core::CEventProvider m_destroyedEvent;
    Core::CEventProvider m_systemObjectEvent;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_focusEvent;
    Core::TArgEventProvider<const IEvent&> m_rawEvents;
    Core::CEventProvider m_opacityEvent;
    mutable Core::CEventProvider m_enabledEvent;
    Core::CEventProvider m_visibleEvent;
    bool m_enabled = true;
    mutable Core::C2DSize m_size;
    bool m_visible = true;
    mutable Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    bool m_destroyedNotified = false;
};

} // namespace GUI
} // namespace Tavrel
