/*
 * Keeps the editor in a borderless child window over the host's window and passes on the keys it
 * receives. The editor is open in at most one parent at a time, first the placeholder view and
 * later the content of the child window, and m_editorParent records which. A port from the host
 * wraps its window, creates or re-parents the child window, moves the editor into it and places
 * it; a null port undoes this. Size and opacity events from the editor then keep both windows in
 * step.
 */
#include "formats/rtas/RTASPluginViewHelper.h"

#include "formats/rtas/RTASEffectProcess.h"
#include "formats/rtas/RTASPluginView.h"
#include "gui/NativeFacade.h"
#include "gui/Widget.h"
#include "gui/macos/CarbonBridge.h"
#include "gui/macos/Utilities.h"
#include "platform/carbon/Windows.h"

#include <cstring>

using namespace Tavrel::Platform;

namespace TavrelExt {
namespace RTASPlugin {

using Tavrel::Core::C2DPoint;
using Tavrel::Core::C2DSize;
using Tavrel::GUI::NativeWindowHandle;

// ---------------------------------------------------------------------------

const char* const CMyRTASWindow::kTitle = "__OVACMyRTASWindow";

CMyRTASWindow::~CMyRTASWindow() { BeginTeardown(); }

bool CMyRTASWindow::CreateNative(NativeWindowHandle owner)
{
    SetTitle(kTitle);
    if (!CreateNativeWindowOfClass(nullptr, NSWindow::GetNativeClass(), "CGUIWindow", NSBorderlessWindowMask))
        return false;
    NSWindow* native = Tavrel::GUI::OSX::AsWindow(GetNativeHandle());
    if (native == nullptr)
        return false;
    Send<void>(native, "setExcludedFromWindowsMenu:", YES);
    Send<void>(native, "setHasShadow:", NO);
    SetParent(owner, true);
    NSWindow* ownerWindow = Tavrel::GUI::OSX::AsWindow(owner);
    // With no owner window the number is 0, which AppKit takes as in front of every window of the
    // same level.
    const NSInteger ownerNumber = ownerWindow != nullptr ? Send<NSInteger>(ownerWindow, "windowNumber") : 0;
    Send<void>(native, "orderWindow:relativeTo:", NSInteger(NSWindowAbove), ownerNumber);
    return true;
}

void CMyRTASWindow::OnKeyEvent(Tavrel::GUI::Private::COSXNativeNSEvent& event)
{
    NSEvent* nsEvent = event.event;
    if (nsEvent == nullptr || Send<NSUInteger>(nsEvent, "type") != NSKeyDown)
    {
        CWindow::OnKeyEvent(event);
        return;
    }
    // sendEvent: below can bring a key back to this window while it is still running; the flag
    // stops that from recursing.
    if (m_forwardingKey)
        return;
    // Handling the passed-on key may destroy this window, so the flag is cleared only if the guard
    // still finds it alive.
    CLifeGuard guard(*this);
    m_forwardingKey = true;
    // Walks from the front window through the visible document windows until one is not excluded.
    // Running out gives an invalid window, which ends the loop and drops the key.
    WindowRef candidate = FrontNonFloatingWindow();
    while (IsValidWindowPtr(candidate) && IsExcludedKeyWindow(candidate))
        candidate = GetNextWindowOfClass(candidate, kDocumentWindowClass, true);
    if (IsValidWindowPtr(candidate))
    {
        ActivateWindow(candidate, true);
        Send<void>(Tavrel::GUI::GetSharedApplication(), "sendEvent:", static_cast<id>(nsEvent));
    }
    if (!guard.IsDeleted())
        m_forwardingKey = false;
}

bool CMyRTASWindow::IsExcludedKeyWindow(WindowRef window) const
{
    if (!IsValidWindowPtr(window))
        return true;
    CFStringRef title = nullptr;
    if (CopyWindowTitleAsCFString(window, &title) != noErr || title == nullptr)
        return true;
    Tavrel::Core::CCharString text;
    const bool read = Tavrel::GUI::CFStringToCharString(title, text);
    // The title came from a Copy function, so this method owns it and releases it before any later
    // return.
    CFRelease(title);
    if (!read)
        return true;
    NSWindow* own = Tavrel::GUI::OSX::AsWindow(GetNativeHandle());
    const char* ownTitle = own != nullptr ? own->GetTitle() : kTitle;
    if (std::strcmp(text.GetBuffer(), ownTitle) == 0)
        return true;
    // The level test applies only to windows that the application layer also knows. A window
    // without such a counterpart passes, as does one whose counterpart lies at a lower level.
    const NSInteger ownLevel = own != nullptr ? Send<NSInteger>(own, "level") : 0;
    CAutoreleasePoolScope pool;
    NSArray* windows = Send<NSArray*>(Tavrel::GUI::GetSharedApplication(), "windows");
    if (windows == nullptr)
        return false;
    for (id object : windows->GetObjects())
    {
        NSWindow* other = Tavrel::GUI::OSX::AsWindow(object);
        // The wrapper's reference is read without making one.
        if (other != nullptr && other->GetWindowRef() == window && Send<NSInteger>(other, "level") >= ownLevel)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

CRTASPluginViewHelper::CRTASPluginViewHelper(Tavrel::Audio::Plugin::IPluginGUI& gui, CRTASEffectProcess& process)
    : m_sizeCommand(this, &CRTASPluginViewHelper::OnGUISizeChanged),
      m_opacityCommand(this, &CRTASPluginViewHelper::OnGUIOpacityChanged),
      m_gui(gui),
      m_process(process),
      m_placeholderView(nullptr),
      m_pluginWindow(nullptr)
{
    CAutoreleasePoolScope pool;
    // alloc and init leave one reference here, which the destructor gives back.
    m_placeholderView = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "init");
    m_pluginWindow = new CMyRTASWindow;
    m_gui.GetSizeChangedEvent().Connect(m_sizeCommand);
    m_gui.GetOpacityChangedEvent().Connect(m_opacityCommand);
}

CRTASPluginViewHelper::~CRTASPluginViewHelper()
{
    CAutoreleasePoolScope pool;
    // Closed before the view it may be open in goes.
    CloseEditor();
    if (m_placeholderView != nullptr)
        Send<void>(m_placeholderView, "release");
    m_placeholderView = nullptr;
    // The child window's native side goes before the host wrapper it is attached to. The object
    // itself is deleted last, after both commands are disconnected, because the size handler uses
    // it.
    m_pluginWindow->DestroySystemObject();
    ReleaseHostWindow();
    m_gui.GetSizeChangedEvent().DisconnectAll(&m_sizeCommand);
    m_gui.GetOpacityChangedEvent().DisconnectAll(&m_opacityCommand);
    delete m_pluginWindow;
}

// Only the native window goes; the CMyRTASWindow object stays, so a later port can create the
// window again.
void CRTASPluginViewHelper::DropPluginWindow()
{
    m_pluginWindow->DestroySystemObject();
    ReleaseHostWindow();
    m_guiOpen = false;
}

void CRTASPluginViewHelper::ReleaseHostWindow()
{
    if (m_hostWindow != nullptr)
        Send<void>(m_hostWindow, "release");
    m_hostWindow = nullptr;
}

// Asking for the current parent returns early without reopening. A null parent closes the editor
// and gives false, as does a failed Open.
bool CRTASPluginViewHelper::OpenEditorIn(void* parent)
{
    if (m_editorParent != nullptr && m_editorParent == parent)
        return true;
    CloseEditor();
    if (parent != nullptr && m_gui.Open(parent))
        m_editorParent = parent;
    return m_editorParent != nullptr;
}

void CRTASPluginViewHelper::CloseEditor()
{
    if (m_editorParent == nullptr)
        return;
    m_gui.Close();
    m_editorParent = nullptr;
}

void CRTASPluginViewHelper::GetViewSize(Rect* size)
{
    if (size == nullptr)
        return;
    // The placeholder is used only while the editor is closed, so a size query never pulls it out
    // of the host's window. An editor 640 wide and 480 high gives the rectangle 0, 0, 480, 640.
    if (m_editorParent == nullptr && m_placeholderView != nullptr)
        OpenEditorIn(m_placeholderView);
    *size = GetViewRectOfSize(m_gui.GetSize().width, m_gui.GetSize().height);
}

void CRTASPluginViewHelper::AttachToHostWindow(GrafPtr port)
{
    CAutoreleasePoolScope pool;
    if (port == nullptr)
    {
        CloseEditor();
        DropPluginWindow();
        return;
    }
    WindowRef carbonWindow = GetWindowFromPort(port);
    if (carbonWindow == nullptr)
        return;
    NSWindow* pluginNative = Tavrel::GUI::OSX::AsWindow(m_pluginWindow->GetNativeHandle());
    if (m_hostWindow != nullptr)
    {
        // The child is detached while the old wrapper still exists; the window is attached to the
        // new wrapper further down.
        if (pluginNative != nullptr)
            Send<void>(m_hostWindow, "removeChildWindow:", pluginNative);
        ReleaseHostWindow();
    }
    // The wrapper takes over one reference to the Carbon window, so one is added for it first.
    CFRetain(carbonWindow);
    m_hostWindow = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"), "initWithWindowRef:", carbonWindow);
    if (m_hostWindow == nullptr)
    {
        // Nobody took over the reference.
        CFRelease(carbonWindow);
        return;
    }
    if (m_pluginWindow->HasSystemObject())
    {
        Send<void>(m_hostWindow, "addChildWindow:ordered:", pluginNative, NSInteger(NSWindowAbove));
    }
    else
    {
        // Starts empty and hidden; it gets its place and size only after the editor has opened in
        // it.
        m_pluginWindow->SetSize(C2DSize(0, 0));
        m_pluginWindow->SetVisible(false);
        if (!m_pluginWindow->CreateNative(m_hostWindow))
        {
            DropPluginWindow();
            return;
        }
    }
    Tavrel::GUI::IWidget* content = m_pluginWindow->GetContent();
    if (content == nullptr)
        return;
    // The same window's content on a new port: the editor stays open in it.
    m_guiOpen = OpenEditorIn(content->GetNativeHandle());
    if (!m_guiOpen)
    {
        // An empty window would cover the host's.
        DropPluginWindow();
        return;
    }
    C2DPoint offset(0, 0);
    Rect bounds = {0, 0, 0, 0};
    GetPortBounds(port, &bounds);
    // A port origin at or below zero is turned into an inset: left -10 and top -20 move the editor
    // 10 right and 20 down from the content view's corner. If either is positive, no offset is
    // applied.
    if (bounds.left <= 0 && bounds.top <= 0)
        offset = C2DPoint(-bounds.left, -bounds.top);
    C2DPoint position = Tavrel::GUI::GetNativeViewScreenPosition(Send<NSView*>(m_hostWindow, "contentView"));
    position.x += offset.x;
    position.y += offset.y;
    // Recorded before the calls below, so that a size event they cause with this same size is
    // ignored.
    m_lastSize = m_gui.GetSize();
    m_pluginWindow->SetPosition(position);
    m_gui.SetVisible(true);
    content->SetSize(m_gui.GetSize());
    m_pluginWindow->SetVisible(true);
    // A new wrapper has not yet been given the editor's opacity, so it is applied here without
    // waiting for a change.
    OnGUIOpacityChanged();
}

void CRTASPluginViewHelper::OnGUISizeChanged()
{
    // While the editor is open only in the placeholder there is no host window to fit.
    if (!m_guiOpen || m_process.GetPlugInView() == nullptr)
        return;
    const C2DSize size = m_gui.GetSize();
    if (size == m_lastSize)
        return;
    // Stored before the content is resized: a nested event with the same size then stops at the
    // comparison above.
    m_lastSize = size;
    if (Tavrel::GUI::IWidget* content = m_pluginWindow->GetContent())
        content->SetSize(size);
    // Sets the library view's rectangle and hands the host the request; what
    // the host answers is its own matter.
    m_process.ResizeHostView(size.width, size.height);
}

void CRTASPluginViewHelper::OnGUIOpacityChanged()
{
    // Through fully transparent first, so that the window server takes the
    // new value even when the wrapper already had it.
    Send<void>(m_hostWindow, "setAlphaValue:", CGFloat(0));
    Send<void>(m_hostWindow, "setAlphaValue:", static_cast<CGFloat>(m_gui.GetOpacity()));
}

} // namespace RTASPlugin
} // namespace TavrelExt
