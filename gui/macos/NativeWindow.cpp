#include "gui/macos/NativeWindow.h"

#include "gui/macos/NativeLifeCycle.h"
#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/macos/WidgetAdapter.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

namespace {

CWindowBase* BoundBase(id window) { return dynamic_cast<CWindowBase*>(OSX::GetBoundWindow(window)); }

NSNotificationCenter* Center()
{
    return Send<NSNotificationCenter*>(NSNotificationCenter::GetNativeClass(), "defaultCenter");
}

// ---------------------------------------------------------------------------
// Methods of every framework window class

void KeyMethod(id self, SEL selector, id argument)
{
    Send<id>(self, "retain");
    if (CWindowBase* window = BoundBase(self))
    {
        Private::COSXNativeNSEvent event(self, selector, argument);
        window->OnNativeEvent(event);
    }
    Send<void>(self, "release");
}

void KeyStatusMethod(id self, SEL selector)
{
    CWindowBase* window = BoundBase(self);
    Class superclass = window != nullptr && window->GetSuperclass() != nullptr
                           ? window->GetSuperclass()
                           : OSX::GetSuperclassAbove(self, selector, reinterpret_cast<IMP>(&KeyStatusMethod));
    Private::COSXNativeEvent event(self, selector);
    event.ProcessDefault(superclass);
    if (CWindowBase* bound = BoundBase(self))
        bound->ProcessKeyStatus();
}

BOOL ShouldCloseMethod(id self, SEL selector, id sender)
{
    CWindowBase* window = BoundBase(self);
    if (window == nullptr)
        return YES;
    return window->ProcessShouldClose(self, selector, sender);
}

void WillCloseMethod(id self, SEL, id)
{
    Send<id>(self, "retain");
    if (CWindowBase* window = BoundBase(self))
        window->ProcessWillClose();
    Send<void>(self, "release");
}

void ParentWillCloseMethod(id self, SEL, id)
{
    Send<id>(self, "retain");
    if (CWindowBase* window = BoundBase(self))
        window->DestroySystemObject();
    Send<void>(self, "release");
}

void ResizedMethod(id self, SEL, id)
{
    if (CWindowBase* window = BoundBase(self))
        window->ProcessFrameChange(true);
}

void MovedMethod(id self, SEL, id)
{
    if (CWindowBase* window = BoundBase(self))
        window->ProcessFrameChange(false);
}

id GetOwningWindowMethod(id self, SEL)
{
    CWindowBase* window = BoundBase(self);
    return window != nullptr ? window->GetOwningWindow() : nullptr;
}

// The window whose window class is being built.
CWindowBase* s_building = nullptr;

typedef OSX::TRuntimeClassBuilding<CWindowBase, &s_building, &CWindowBase::BuildWindowClass> CWindowClassBuilding;

void Observe(id observer, const char* selector, NSString* name, id object)
{
    Send<void>(Center(), "addObserver:selector:name:object:", observer, sel_registerName(selector), name, object);
}

void StopObserving(id observer, NSString* name, id object)
{
    Send<void>(Center(), "removeObserver:name:object:", observer, name, object);
}

} // namespace

// ---------------------------------------------------------------------------
// CWindowBase

CWindowBase::CWindowBase() { NSApplicationLoad(); }

CWindowBase::~CWindowBase()
{
    BeginTeardown();
    m_lifeGuards.MarkDeleted();
    if (void* window = GetNativeHandle())
    {
        EndModal();
        SetModal(false);
        ForgetWindow(window);
        OSX::CloseWindow(window);
    }
    DetachContentListener();
}

const char* CWindowBase::GetWindowBindingName() { return OSX::GetWindowBindingName(); }

Class CWindowBase::BuildWindowClass(Class superclass, const char* fullName)
{
    Class cls = OSX::AllocateRuntimeClass(fullName, OSX::GetClassName(superclass));
    if (cls == nullptr)
        return nullptr;
    AddMethod(cls, "keyDown:", &KeyMethod);
    AddMethod(cls, "keyUp:", &KeyMethod);
    AddMethod(cls, "acceptsFirstResponder",
              &OSX::BoolAnswerMethod<CWindowBase, &BoundBase, &CWindowBase::OnAcceptsFirstResponder>);
    AddMethod(cls, "canBecomeKeyWindow",
              &OSX::BoolAnswerMethod<CWindowBase, &BoundBase, &CWindowBase::OnCanBecomeKeyWindow>);
    AddMethod(cls, "becomeKeyWindow", &KeyStatusMethod);
    AddMethod(cls, "resignKeyWindow", &KeyStatusMethod);
    AddMethod(cls, "windowShouldClose:", &ShouldCloseMethod);
    AddMethod(cls, "CWindowBase_OnWillClose:", &WillCloseMethod);
    AddMethod(cls, "CWindowBase_OnParentWillClose:", &ParentWillCloseMethod);
    AddMethod(cls, "dealloc", &OSX::DeallocMethod<CWindowBase, &BoundBase, &CWindowBase::OnNativeWindowGone>);
    AddMethod(cls, "CWindowBase_OnResized:", &ResizedMethod);
    AddMethod(cls, "CWindowBase_OnMoved:", &MovedMethod);
    AddMethod(cls, "CWindowBase_GetOwningWindow", &GetOwningWindowMethod);
    return cls;
}

Class CWindowBase::GetOrCreateWindowClass(Class superclass, const char* baseName)
{
    m_superclass = superclass;
    return CWindowClassBuilding::GetOrBuild(*this, superclass, baseName);
}

IWidget* CWindowBase::GetContent() const
{
    NSWindow* window = OSX::AsWindow(GetNativeHandle());
    if (window == nullptr)
        return nullptr;
    return OSX::GetOrAdoptWidget(Send<NSView*>(window, "contentView"));
}

void CWindowBase::DetachContentListener()
{
    if (!m_contentListenerAttached)
        return;
    m_contentListenerAttached = false;
    if (IWidget* content = Content().Get())
        content->GetSizeChangedEventProvider().DisconnectAll(&FitCommand());
}

void CWindowBase::SetContent(IWidget* content, bool owned)
{
    if (content == nullptr)
        return;
    DetachContentListener();
    // The previous content goes when it was owned and is not the new one.
    Content().Set(content, owned);
    NSWindow* window = OSX::AsWindow(GetNativeHandle());
    NSView* view = OSX::AsView(content->GetNativeHandle());
    if (window != nullptr && view != nullptr)
    {
        const NSSize size = Send<NSRect>(view, "frame").size;
        Send<void>(window, "setContentView:", view);
        OSX::SetWindowContentSize(window, Core::C2DSize(static_cast<int>(size.width + 0.5f),
                                                        static_cast<int>(size.height + 0.5f)));
    }
    content->GetSizeChangedEventProvider().Connect(FitCommand());
    m_contentListenerAttached = true;
}

void CWindowBase::SetOwnerWindow(NativeWindowHandle owner) { SetParent(owner, false); }

void CWindowBase::RunModal()
{
    CAutoreleasePoolScope pool;
    id window = static_cast<id>(OSX::AsWindow(GetNativeHandle()));
    if (window == nullptr)
        return;
    CLifeGuard guard(*this);
    m_inModal = true;
    Send<id>(window, "retain");
    Send<NSInteger>(NSApplication::GetShared(), "runModalForWindow:", window);
    if (!guard.IsDeleted())
        m_inModal = false;
    Send<void>(window, "release");
}

void CWindowBase::EndModal()
{
    if (!m_inModal)
        return;
    m_inModal = false;
    Send<void>(NSApplication::GetShared(), "stopModal");
}

void CWindowBase::SetModal(bool modal)
{
    if (modal == m_modal)
        return;
    m_modal = modal;
    if (modal)
    {
        // Not nested in the caller: the main run loop starts the run.
        Send<void>(NSApplication::GetShared(), "performSelectorOnMainThread:withObject:waitUntilDone:",
                   sel_registerName("runModalForWindow:"), static_cast<id>(OSX::AsWindow(GetNativeHandle())), NO);
    }
    else
        Send<void>(NSApplication::GetShared(), "stopModal");
}

void CWindowBase::DestroySystemObject()
{
    // Closing normally runs the closing path, which forgets the window.
    OSX::DestroyNativeObject(*this, SystemObjectEvent(), &OSX::CloseWindow,
                             [this](void* window) { ForgetWindow(window); });
}

void CWindowBase::ForgetWindow(void* window)
{
    OSX::BindWindow(window, nullptr);
    RemoveObservers();
    ClearNativeState();
}

void CWindowBase::AddObservers()
{
    id window = static_cast<id>(OSX::AsWindow(GetNativeHandle()));
    if (window == nullptr)
        return;
    Observe(window, "CWindowBase_OnResized:", NSWindowDidResizeNotification, window);
    Observe(window, "CWindowBase_OnMoved:", NSWindowDidMoveNotification, window);
    Observe(window, "CWindowBase_OnWillClose:", NSWindowWillCloseNotification, window);
}

void CWindowBase::RemoveObservers()
{
    if (id window = static_cast<id>(OSX::AsWindow(GetNativeHandle())))
    {
        StopObserving(window, NSWindowDidResizeNotification, window);
        StopObserving(window, NSWindowDidMoveNotification, window);
        StopObserving(window, NSWindowWillCloseNotification, window);
    }
    DetachContentListener();
    SetParent(nullptr, false);
}

void CWindowBase::OnNativeWindowGone(INativeEvent& event)
{
    CLifeGuard guard(*this);
    if (IsCloseAccepted())
    {
        SetCloseAccepted(false);
        ClosedEvent().Notify();
        if (guard.IsDeleted())
            return;
    }
    SystemObjectEvent().Notify();
    if (guard.IsDeleted())
        return;
    EndModal();
    SetModal(false);
    OnNativeDestroyed(event);
    if (guard.IsDeleted())
        return;
    RemoveObservers();
    if (IEvent* raw = dynamic_cast<IEvent*>(&event))
        RawEvents().Notify(*raw);
    if (guard.IsDeleted())
        return;
    OSX::BindWindow(GetNativeHandle(), nullptr);
    // For a deallocation: the superclass's dealloc, after which the window
    // is gone.
    CallNativeDefault(event);
    ClearNativeState();
}

void CWindowBase::OnNativeEvent(Private::COSXNativeNSEvent& event)
{
    if (event.event != nullptr)
        OnKeyEvent(event);
}

void CWindowBase::CallNativeDefault(INativeEvent& event)
{
    if (GetNativeHandle() != nullptr && m_superclass != nullptr && event.GetSender() != nullptr)
        event.ProcessDefault(m_superclass);
}

void CWindowBase::OnNativeDestroyed(INativeEvent&) { OSX::DetachFromThread(m_threadInvoker, m_timerProvider); }

void CWindowBase::OnKeyEvent(Private::COSXNativeNSEvent& event) { CallNativeDefault(event); }

void CWindowBase::OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event) { CallNativeDefault(event); }

void CWindowBase::OnCanBecomeKeyWindow(Private::COSXNativeBoolReturnEvent& event) { CallNativeDefault(event); }

void CWindowBase::AttachToCurrentThread() { OSX::AttachToCurrentThread(m_threadInvoker, m_timerProvider); }

void CWindowBase::SetParent(NativeWindowHandle handle, bool asChild)
{
    NSWindow* window = OSX::AsWindow(GetNativeHandle());
    if (m_owningWindow != nullptr && window != nullptr)
        StopObserving(window, NSWindowWillCloseNotification, m_owningWindow);
    if (window != nullptr)
    {
        if (NSWindow* parent = Send<NSWindow*>(window, "parentWindow"))
            Send<void>(parent, "removeChildWindow:", window);
    }
    m_owningWindow = nullptr;
    NSWindow* other = OSX::AsWindow(handle);
    if (other == nullptr || window == nullptr)
        return;
    if (asChild)
        Send<void>(other, "addChildWindow:ordered:", window, NSInteger(NSWindowAbove));
    else
    {
        m_owningWindow = other;
        Observe(window, "CWindowBase_OnParentWillClose:", NSWindowWillCloseNotification, other);
    }
    const NSInteger level = Send<NSInteger>(other, "level");
    if (Send<NSInteger>(window, "level") < level)
        Send<void>(window, "setLevel:", level);
}

NSWindow* CWindowBase::GetOwningWindow() const
{
    if (m_owningWindow != nullptr)
        return m_owningWindow;
    NSWindow* window = OSX::AsWindow(GetNativeHandle());
    return window != nullptr ? Send<NSWindow*>(window, "parentWindow") : nullptr;
}

BOOL CWindowBase::ProcessShouldClose(id self, SEL selector, id sender)
{
    CLifeGuard guard(*this);
    Private::COSXNativeShouldCloseEvent event(self, selector, sender);
    CallNativeDefault(event);
    if (guard.IsDeleted())
        return NO;
    if (IsHideOnClose())
    {
        SetVisible(false);
        if (guard.IsDeleted())
            return NO;
        EndModal();
        SetModal(false);
        return NO;
    }
    SetCloseAccepted(true);
    return YES;
}

void CWindowBase::ProcessWillClose()
{
    CLifeGuard guard(*this);
    EndModal();
    OnWillClose();
    if (guard.IsDeleted())
        return;
    SetParent(nullptr, false);
    Private::CDummyEvent empty;
    OnNativeWindowGone(empty);
}

void CWindowBase::ProcessFrameChange(bool resized)
{
    CLifeGuard guard(*this);
    // The caches read the native window.
    if (resized)
        GetSize();
    GetPosition();
    if (resized)
        OnResized();
    else
        OnMoved();
    if (guard.IsDeleted())
        return;
    FrameChangedEvent().Notify();
    if (guard.IsDeleted())
        return;
    if (resized)
    {
        SizeChangedEvent().Notify();
        if (guard.IsDeleted())
            return;
    }
    Private::CDummyEvent empty;
    RawEvents().Notify(empty);
}

void CWindowBase::ProcessKeyStatus() { FocusEvent().Notify(); }

void CWindowBase::ClearNativeState()
{
    SetNativeHandle(nullptr);
    m_superclass = nullptr;
    m_owningWindow = nullptr;
}

// ---------------------------------------------------------------------------
// CWindow

CWindow::CWindow() : m_eventsHandler(*this), m_keyboardTarget(*this) {}

CWindow::~CWindow() { BeginTeardown(); }

bool CWindow::CreateInLightWidget(ILightWidget& parent)
{
    IWidget* host = parent.GetHostWidget();
    if (host == nullptr)
        return false;
    return CreateInWidget(*host);
}

bool CWindow::CreateInWindow(IWindow& parent) { return CreateNative(parent.GetNativeHandle()); }

bool CWindow::CreateInWidget(IWidget& parent) { return CreateNative(parent.GetNativeWindow()); }

Class CWindow::BuildWindowClass(Class superclass, const char* fullName)
{
    Class cls = CWindowBase::BuildWindowClass(superclass, fullName);
    if (cls == nullptr)
        return nullptr;
    OSX::AddBindingVariable(cls, GetWindowBindingName());
    return cls;
}

void CWindow::OnNativeDestroyed(INativeEvent& event)
{
    CLifeGuard guard(*this);
    if (IEvent* plain = dynamic_cast<IEvent*>(&event))
        GetEventsTarget()->OnClose(*plain);
    if (!guard.IsDeleted())
        CWindowBase::OnNativeDestroyed(event);
}

void CWindow::OnKeyEvent(Private::COSXNativeNSEvent& event)
{
    NSEvent* nsEvent = event.event;
    const NSUInteger type = Send<NSUInteger>(nsEvent, "type");
    id owner = static_cast<id>(OSX::AsWindow(GetNativeWindow()));
    CLifeGuard guard(*this);
    if (type == NSKeyUp)
    {
        if (owner == nullptr || m_forwardingKeyUp)
        {
            CallNativeDefault(event);
            return;
        }
        m_forwardingKeyUp = true;
        Send<void>(owner, "sendEvent:", static_cast<id>(nsEvent));
        if (!guard.IsDeleted())
            m_forwardingKeyUp = false;
        return;
    }
    if (type != NSKeyDown)
    {
        CallNativeDefault(event);
        return;
    }
    Private::COSXKeyEvent key(event);
    if (key.GetKeyCode() == IKeyEvent::kKeyEscape && IsCloseOnEscape())
    {
        DestroySystemObject();
        return;
    }
    // Return belongs to the window's own default button, owner or not.
    if (key.GetKeyCode() == IKeyEvent::kKeyReturn && GetDefaultButtonManager()->GetDefaultButton() != nullptr)
    {
        CallNativeDefault(event);
        return;
    }
    if (owner == nullptr || m_forwardingKeyDown)
    {
        CallNativeDefault(event);
        return;
    }
    m_forwardingKeyDown = true;
    Send<void>(owner, "sendEvent:", static_cast<id>(nsEvent));
    // Also a window destroyed meanwhile forwards again once it is made anew.
    if (!guard.IsDeleted())
        m_forwardingKeyDown = false;
}

void CWindow::OnCanBecomeKeyWindow(Private::COSXNativeBoolReturnEvent& event) { event.result = YES; }

NSUInteger CWindow::StyleMaskForFlags(unsigned flags)
{
    NSUInteger mask = 0;
    if ((flags & kStyleCloseBox) != 0)
        mask |= NSClosableWindowMask;
    if ((flags & kStyleMinimize) != 0)
        mask |= NSMiniaturizableWindowMask;
    if ((flags & (kStyleMaximize | kStyleResizable)) != 0)
        mask |= NSResizableWindowMask;
    if ((flags & kStyleTitleBar) != 0)
        mask |= NSTitledWindowMask;
    if ((flags & kStyleFloating) != 0)
        mask |= NSUtilityWindowMask;
    return mask;
}

bool CWindow::CreateNativeWindowOfClass(NativeWindowHandle owner, Class superclass, const char* baseName,
                                        NSUInteger styleMask)
{
    CAutoreleasePoolScope pool;
    if (GetNativeHandle() != nullptr)
        DestroySystemObject();
    CLifeGuard guard(*this);
    const Core::C2DPoint position = GetStoredPosition();
    const Core::C2DSize size = GetStoredSize();
    const Core::C2DRectangle rectangle(position, size);
    Class cls = GetOrCreateWindowClass(superclass, baseName);
    if (cls == nullptr)
        return false;
    const NSRect frame = OSX::WidgetRectToWindow(OSX::GetMainScreen(), rectangle);
    const NSRect content =
        Send<NSRect>(NSWindow::GetNativeClass(), "contentRectForFrameRect:styleMask:", frame, styleMask);
    id instance = class_createInstance(cls, 0);
    id window = instance != nullptr ? Send<id>(instance, "initWithContentRect:styleMask:backing:defer:", content,
                                               styleMask, NSUInteger(NSBackingStoreBuffered), YES)
                                    : nullptr;
    if (window == nullptr)
    {
        SetSuperclass(nullptr);
        return false;
    }
    OSX::SetWindowPosition(window, position);
    OSX::BindWindow(window, this);
    Send<void>(window, "setAutorecalculatesKeyViewLoop:", YES);
    SetNativeHandle(window);
    AttachToCurrentThread();
    AddObservers();
    // The window is released by its close.
    Send<void>(window, "setReleasedWhenClosed:", YES);
    Send<void>(window, "recalculateKeyViewLoop");
    CDefaultButtonManager* buttons = GetDefaultButtonManager();
    buttons->SetDefaultButton(buttons->GetDefaultButton());
    SetParent(owner, false);
    OSX::ShowWindow(window, IsVisible());
    OSX::SetWindowTitle(window, GetStoredTitle());
    OSX::SetWindowAlpha(window, GetOpacity());
    Private::COSXOpenEvent open(rectangle);
    if (!GetEventsTarget()->OnCreate(open))
    {
        if (!guard.IsDeleted())
        {
            DestroySystemObject();
            SetNativeHandle(nullptr);
        }
        return false;
    }
    return !guard.IsDeleted() && GetNativeHandle() != nullptr;
}

bool CWindow::CreateNativeWindow(NativeWindowHandle owner)
{
    return CreateNativeWindowOfClass(owner, NSWindow::GetNativeClass(), "CWindow",
                                     NSTitledWindowMask | NSClosableWindowMask);
}

namespace {

void HideButton(void* window, NSUInteger kind)
{
    if (NSWindow* native = OSX::AsWindow(window))
        Send<void>(Send<id>(native, "standardWindowButton:", kind), "setHidden:", YES);
}

} // namespace

bool CWindow::CreateNativePanel(NativeWindowHandle owner)
{
    if (!CreateNativeWindowOfClass(owner, NSPanel::GetNativeClass(), "CWindow",
                                   NSTitledWindowMask | NSClosableWindowMask | NSUtilityWindowMask))
        return false;
    HideButton(GetNativeHandle(), NSWindowZoomButton);
    HideButton(GetNativeHandle(), NSWindowMiniaturizeButton);
    return true;
}

bool CWindow::CreateNativePanelWithoutClose(NativeWindowHandle owner)
{
    if (!CreateNativeWindowOfClass(owner, NSPanel::GetNativeClass(), "CWindow",
                                   NSTitledWindowMask | NSUtilityWindowMask))
        return false;
    HideButton(GetNativeHandle(), NSWindowZoomButton);
    HideButton(GetNativeHandle(), NSWindowMiniaturizeButton);
    return true;
}

bool CWindow::CreateNativeWindowWithStyle(NativeWindowHandle owner, unsigned flags)
{
    const bool panel = (flags & kStyleFloating) != 0;
    const bool created = CreateNativeWindowOfClass(owner, panel ? NSPanel::GetNativeClass() : NSWindow::GetNativeClass(),
                                                   "CWindow", StyleMaskForFlags(flags));
    void* window = GetNativeHandle();
    if (!created || window == nullptr)
        return created;
    if (panel)
    {
        if ((flags & kStyleMaximize) == 0)
        {
            HideButton(window, NSWindowZoomButton);
            if ((flags & kStyleMinimize) == 0)
            {
                HideButton(window, NSWindowMiniaturizeButton);
                if ((flags & kStyleCloseBox) == 0)
                    HideButton(window, NSWindowCloseButton);
            }
        }
    }
    else if ((flags & kStyleMaximize) == 0)
        OSX::SetViewEnabled(Send<id>(OSX::AsWindow(window), "standardWindowButton:", NSUInteger(NSWindowZoomButton)),
                            false);
    return created;
}

} // namespace GUI
} // namespace Tavrel
