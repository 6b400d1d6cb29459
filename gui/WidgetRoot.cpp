#include "gui/WidgetRoot.h"

#include "gui/StoredProperties.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/macos/WidgetAdapter.h"
#include "gui/macos/WidgetIterator.h"

namespace Tavrel {
namespace GUI {

CWidgetRoot::CWidgetRoot() = default;

CWidgetRoot::~CWidgetRoot()
{
    NotifyDestroyed();
    m_nativeView = nullptr;
    delete m_cursor;
    m_cursor = nullptr;
}

void CWidgetRoot::NotifyDestroyed()
{
    if (m_destroyedNotified)
        return;
    m_destroyedNotified = true;
    m_destroyedEvent.Notify();
}

void CWidgetRoot::SetEnabled(bool enabled)
{
    StoredProperty::SetFlag(m_nativeView, m_enabled, enabled, &OSX::SetViewEnabled, m_enabledEvent);
}

NativeWindowHandle CWidgetRoot::GetNativeWindow() const { return OSX::GetViewWindow(m_nativeView); }

void CWidgetRoot::SetVisible(bool visible)
{
    StoredProperty::SetFlag(m_nativeView, m_visible, visible, &OSX::SetViewVisible, m_visibleEvent);
}

bool CWidgetRoot::IsShown() const { return m_nativeView == nullptr || OSX::IsViewShown(m_nativeView); }

void CWidgetRoot::SetPosition(const Core::C2DPoint& position)
{
    m_position = position;
    const Core::C2DPoint current = GetPosition();
    if (!(current == position) && m_nativeView != nullptr)
        OSX::SetViewPosition(m_nativeView, position);
    m_position = position;
}

void CWidgetRoot::Move(const Core::C2DVector& displacement)
{
    StoredProperty::Move(m_nativeView, m_position, displacement, &OSX::MoveView);
}

Core::C2DPoint CWidgetRoot::GetPosition() const
{
    return StoredProperty::ReadBack(m_nativeView, m_position, &OSX::GetViewPosition);
}

void CWidgetRoot::BringToFront() { OSX::BringViewToFront(m_nativeView); }

bool CWidgetRoot::IsTransparent() const { return !OSX::IsViewOpaque(m_nativeView); }

void CWidgetRoot::SetFocus(bool focus)
{
    if (focus)
        OSX::FocusView(m_nativeView);
    else if (HasFocus())
        OSX::UnfocusView(m_nativeView);
}

bool CWidgetRoot::HasFocus() const { return OSX::ViewHasFocus(m_nativeView); }

void CWidgetRoot::StoreOpacity(float opacity)
{
    m_opacity = opacity;
    Invalidate();
    m_opacityEvent.Notify();
}

void CWidgetRoot::SetOpacity(float opacity)
{
    if (!StoredProperty::ClampOpacity(opacity) || opacity == m_opacity)
        return;
    StoreOpacity(opacity);
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& point) const { return OSX::ViewHitTest(m_nativeView, point); }

void CWidgetRoot::Invalidate()
{
    if (m_nativeView != nullptr && IsShown())
        Invalidate(GetSystemRectangle());
}

void CWidgetRoot::SetCursor(const ICursor* cursor)
{
    delete m_cursor;
    m_cursor = cursor != nullptr ? cursor->Clone() : nullptr;
}

IWidget* CWidgetRoot::GetParent() const
{
    if (m_nativeView == nullptr)
        return nullptr;
    return OSX::GetOrAdoptWidget(OSX::GetParentView(m_nativeView));
}

void CWidgetRoot::SetParent(IWidget* parent)
{
    if (m_nativeView != nullptr)
        OSX::SetViewParent(m_nativeView, parent != nullptr ? parent->GetNativeHandle() : nullptr);
}

Containers::IIterator<IWidget>* CWidgetRoot::GetChildren() const
{
    return new CWidgetIterator(const_cast<CWidgetRoot*>(this));
}

void CWidgetRoot::PlaceAbove(IWidget* sibling)
{
    if (sibling != nullptr)
        OSX::PlaceViewAbove(m_nativeView, sibling->GetNativeHandle());
}

Core::C2DPoint CWidgetRoot::GetNativePosition() const
{
    if (m_nativeView != nullptr)
        return OSX::GetViewPosition(m_nativeView);
    return GetScreenPosition();
}

Core::C2DPoint CWidgetRoot::GetScreenPosition() const
{
    if (m_nativeView != nullptr)
        return OSX::GetViewScreenPosition(m_nativeView);
    return m_position;
}

void CWidgetRoot::DestroySystemObject()
{
    OSX::RemoveView(m_nativeView);
    m_nativeView = nullptr;
}

Core::C2DSize CWidgetRoot::GetSystemSize() const
{
    if (m_nativeView != nullptr)
        return OSX::GetViewSize(m_nativeView);
    return m_size;
}

Core::C2DRectangle CWidgetRoot::GetSystemRectangle() const
{
    if (m_nativeView != nullptr)
        return OSX::GetViewBounds(m_nativeView);
    return Core::C2DRectangle(Core::C2DPoint(), m_size);
}

void CWidgetRoot::SetSize(const Core::C2DSize& size)
{
    StoredProperty::SetSize(m_nativeView, m_size, size, &OSX::GetViewSize, &OSX::SetViewSize);
}

Core::C2DSize CWidgetRoot::GetSize() const { return StoredProperty::ReadBack(m_nativeView, m_size, &OSX::GetViewSize); }

} // namespace GUI
} // namespace Tavrel
