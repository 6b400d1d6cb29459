#include "gui/WindowRoot.h"

#include "gui/macos/ViewHelpers.h"

namespace Tavrel {
namespace GUI {

namespace {

// Native windows have no enabled state; the view helper does nothing with
// a window.
const CObjectRoot::SNativeHelpers kWindowHelpers = {
    &OSX::SetViewEnabled, &OSX::ShowWindow,    &OSX::GetWindowPosition, &OSX::SetWindowPosition, &OSX::MoveWindow,
    &OSX::ActivateWindow, &OSX::IsWindowOpaque, &OSX::IsWindowKey,      &OSX::GetWindowSize,     &OSX::SetWindowSize,
};

} // namespace

CWindowRoot::CWindowRoot() : CObjectRoot(kWindowHelpers), m_fitCommand(this, &CWindowRoot::FitToContent) {}

CWindowRoot::~CWindowRoot()
{
    BeginTeardown();
    SetNativeHandle(nullptr);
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
    NotifyDestroyed();
}

NativeWindowHandle CWindowRoot::GetNativeWindow() const { return OSX::GetOwnerWindow(GetNativeObject()); }

bool CWindowRoot::IsShown() const { return OSX::IsWindowVisible(GetNativeObject()); }

void CWindowRoot::SetFocus(bool focus)
{
    if (focus)
        OSX::MakeWindowKey(GetNativeObject());
    else if (OSX::IsWindowKey(GetNativeObject()))
    {
        // The window stops being the key window: the key window goes to
        // nobody.
        NSApplication::GetShared()->SetKeyWindow(nullptr);
        Platform::Send<void>(static_cast<NSWindow*>(OSX::AsWindow(GetNativeObject())), "resignKeyWindow");
    }
}

void CWindowRoot::ShowOpacity() { OSX::SetWindowAlpha(GetNativeObject(), GetOpacity()); }

void CWindowRoot::ActivateOnTop() { OSX::ActivateWindowOnTop(GetNativeObject()); }

void CWindowRoot::SetTitle(const char* title)
{
    m_title = title;
    OSX::SetWindowTitle(GetNativeObject(), title);
}

const char* CWindowRoot::GetTitle() const
{
    if (GetNativeObject() != nullptr)
        OSX::GetWindowTitle(GetNativeObject(), m_title);
    return m_title.GetString();
}

Core::C2DSize CWindowRoot::GetSize() const
{
    if (GetNativeObject() == nullptr)
        return Core::C2DSize();
    StoredSize() = OSX::GetWindowSize(GetNativeObject());
    return StoredSize();
}

void CWindowRoot::DestroySystemObject() { OSX::CloseWindow(GetNativeObject()); }

Core::C2DSize CWindowRoot::GetSystemSize() const { return OSX::GetWindowContentSize(GetNativeObject()); }

Core::C2DRectangle CWindowRoot::GetSystemRectangle() const { return OSX::GetWindowContentRect(GetNativeObject()); }

void CWindowRoot::FitToContent()
{
    if (IWidget* content = m_content.Get())
        OSX::SetWindowContentSize(GetNativeObject(), content->GetSize());
}

} // namespace GUI
} // namespace Tavrel
