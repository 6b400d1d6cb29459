/*
 * Joins a root object's stored fields to its native helper table, mostly through the
 * StoredProperty functions. Opacity is the exception: no helper takes it, so the derived class's
 * ShowOpacity shows it. Enabled, visible and opacity notify on a change; position and size setters
 * here do not.
 */
#include "gui/ObjectRoot.h"

#include "gui/StoredProperties.h"

namespace Tavrel {
namespace GUI {

void CObjectRoot::NotifyDestroyed()
{
    if (m_destroyedNotified)
        return;
    // Set before notifying, so a listener that causes a second call does not start a second
    // notification.
    m_destroyedNotified = true;
    m_destroyedEvent.Notify();
}

void CObjectRoot::SetEnabled(bool enabled)
{
    StoredProperty::SetFlag(m_native, m_enabled, enabled, m_helpers.setEnabled, m_enabledEvent);
}

void CObjectRoot::SetVisible(bool visible)
{
    StoredProperty::SetFlag(m_native, m_visible, visible, m_helpers.setVisible, m_visibleEvent);
}

void CObjectRoot::SetPosition(const Core::C2DPoint& position)
{
    m_position = position;
    const Core::C2DPoint current = GetPosition();
    if (!(current == position) && m_native != nullptr)
        m_helpers.setPosition(m_native, position);
    // With a native object, GetPosition has just overwritten the stored position with the native
    // one, so the requested value is stored again.
    m_position = position;
}

void CObjectRoot::Move(const Core::C2DVector& displacement)
{
    StoredProperty::Move(m_native, m_position, displacement, m_helpers.move);
}

Core::C2DPoint CObjectRoot::GetPosition() const
{
    return StoredProperty::ReadBack(m_native, m_position, m_helpers.getPosition);
}

void CObjectRoot::BringToFront() { m_helpers.bringToFront(m_native); }

bool CObjectRoot::IsTransparent() const { return !m_helpers.isOpaque(m_native); }

bool CObjectRoot::HasFocus() const { return m_helpers.hasFocus(m_native); }

void CObjectRoot::SetOpacity(float opacity)
{
    // Compared after clamping: 1.5 on an object at 1.0 becomes 1.0 and notifies nobody.
    if (!StoredProperty::ClampOpacity(opacity) || opacity == m_opacity)
        return;
    StoreOpacity(opacity);
}

void CObjectRoot::StoreOpacity(float opacity)
{
    m_opacity = opacity;
    ShowOpacity();
    m_opacityEvent.Notify();
}

void CObjectRoot::SetSize(const Core::C2DSize& size)
{
    StoredProperty::SetSize(m_native, m_size, size, m_helpers.getSize, m_helpers.setSize);
}

} // namespace GUI
} // namespace Tavrel
