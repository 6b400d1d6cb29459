#include "gui/WindowRoot.h"

#include "gui/StoredProperties.h"
#include "gui/macos/ViewHelpers.h"

namespace Tavrel {
namespace GUI {

CWindowRoot::CWindowRoot() : m_fitCommand(this, &CWindowRoot::FitToContent) {}

CWindowRoot::~CWindowRoot()
{
    BeginTeardown();
    m_nativeWindow = nullptr;
    // The platform part has already stopped listening to the content, which
    // need not be alive any more when it is not owned.
    m_content.Set(nullptr, false);
}

void CWindowRoot::BeginTeardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_defaultButtons.Clear();
    m_destroyedEvent.Notify();
}

void CWindowRoot::SetEnabled(bool enabled)
{
    // Native windows have no enabled state.
    StoredProperty::SetFlag(m_nativeWindow, m_enabled, enabled, &OSX::SetViewEnabled, m_enabledEvent);
}

NativeWindowHandle CWindowRoot::GetNativeWindow() const { return OSX::GetOwnerWindow(m_nativeWindow); }

void CWindowRoot::SetVisible(bool visible)
{
    StoredProperty::SetFlag(m_nativeWindow, m_visible, visible, &OSX::ShowWindow, m_visibleEvent);
}

bool CWindowRoot::IsShown() const { return OSX::IsWindowVisible(m_nativeWindow); }

void CWindowRoot::SetPosition(const Core::C2DPoint& position)
{
    m_position = position;
    const Core::C2DPoint current = GetPosition();
    if (!(current == position) && m_nativeWindow != nullptr)
        OSX::SetWindowPosition(m_nativeWindow, position);
}

void CWindowRoot::Move(const Core::C2DVector& displacement)
{
    StoredProperty::Move(m_nativeWindow, m_position, displacement, &OSX::MoveWindow);
}

Core::C2DPoint CWindowRoot::GetPosition() const
{
    return StoredProperty::ReadBack(m_nativeWindow, m_position, &OSX::GetWindowPosition);
}

void CWindowRoot::BringToFront() { OSX::ActivateWindow(m_nativeWindow); }

bool CWindowRoot::IsTransparent() const { return !OSX::IsWindowOpaque(m_nativeWindow); }

void CWindowRoot::SetFocus(bool focus)
{
    if (focus)
        OSX::MakeWindowKey(m_nativeWindow);
    else if (OSX::IsWindowKey(m_nativeWindow))
    {
        // The window stops being the key window: the key window goes to
        // nobody.
        NSApplication::GetShared()->SetKeyWindow(nullptr);
        Platform::Send<void>(static_cast<NSWindow*>(OSX::AsWindow(m_nativeWindow)), "resignKeyWindow");
    }
}

bool CWindowRoot::HasFocus() const { return OSX::IsWindowKey(m_nativeWindow); }

void CWindowRoot::SetOpacity(float opacity)
{
    if (!StoredProperty::ClampOpacity(opacity) || opacity == m_opacity)
        return;
    m_opacity = opacity;
    OSX::SetWindowAlpha(m_nativeWindow, opacity);
    m_opacityEvent.Notify();
}

void CWindowRoot::ActivateOnTop() { OSX::ActivateWindowOnTop(m_nativeWindow); }

void CWindowRoot::SetTitle(const char* title)
{
    m_title = title;
    OSX::SetWindowTitle(m_nativeWindow, title);
}

const char* CWindowRoot::GetTitle() const
{
    if (m_nativeWindow != nullptr)
        OSX::GetWindowTitle(m_nativeWindow, m_title);
    return m_title.GetString();
}

void CWindowRoot::SetSize(const Core::C2DSize& size)
{
    StoredProperty::SetSize(m_nativeWindow, m_size, size, &OSX::GetWindowSize, &OSX::SetWindowSize);
}

Core::C2DSize CWindowRoot::GetSize() const
{
    if (m_nativeWindow == nullptr)
        return Core::C2DSize();
    m_size = OSX::GetWindowSize(m_nativeWindow);
    return m_size;
}

void CWindowRoot::DestroySystemObject() { OSX::CloseWindow(m_nativeWindow); }

Core::C2DSize CWindowRoot::GetSystemSize() const { return OSX::GetWindowContentSize(m_nativeWindow); }

Core::C2DRectangle CWindowRoot::GetSystemRectangle() const { return OSX::GetWindowContentRect(m_nativeWindow); }

void CWindowRoot::FitToContent()
{
    if (IWidget* content = m_content.Get())
        OSX::SetWindowContentSize(m_nativeWindow, content->GetSize());
}

} // namespace GUI
} // namespace Tavrel
