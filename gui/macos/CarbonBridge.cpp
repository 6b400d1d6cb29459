/*
 * Connects Cocoa windows and views with their Carbon counterparts, reads facts about the process
 * and the system, and reports when a window becomes visible or hidden. A Carbon child window is
 * created hidden and is later laid over a view by FitCarbonWindowToWidget. Visibility is followed
 * through a small Objective-C observer object that points back to its CShowHideNotifier: window
 * notifications reach the observer, which passes them on as long as that pointer is set. The kind
 * of host is kept in a static variable until it is forgotten.
 */
#include "gui/macos/CarbonBridge.h"

#include <cmath>

#include "gui/NativeFacade.h"
#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "platform/corefoundation/CFNumber.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

namespace {

// The class, the reader and the writers find the variable by this name, so they must all use the
// same one.
const char* const kNotifierVariable = "m_CShowHideNotifier_notifier";

NSNotificationCenter* Center()
{
    return Send<NSNotificationCenter*>(NSNotificationCenter::GetNativeClass(), "defaultCenter");
}

CShowHideNotifier* NotifierOf(id observer)
{
    // Stays null when the variable is not found. Together with the null that StopObserving writes,
    // this makes a late notification do nothing.
    void* notifier = nullptr;
    object_getInstanceVariable(observer, kNotifierVariable, &notifier);
    return static_cast<CShowHideNotifier*>(notifier);
}

void UpdateMethod(id self, SEL, id)
{
    if (CShowHideNotifier* notifier = NotifierOf(self))
        notifier->CheckVisibility();
}

void WillCloseMethod(id self, SEL, id)
{
    if (CShowHideNotifier* notifier = NotifierOf(self))
        notifier->OnWindowWillClose();
}

Class BuildTrackerClass()
{
    char* name = OSX::MakeRuntimeClassName("CShowHideNotifier_ObjCShowHideTrackerClass", nullptr);
    // The name may already be registered in this process, and a second registration would fail, so
    // an existing class is reused. The variable has to be added before the class is registered,
    // because the run time refuses new variables afterwards.
    Class cls = OSX::GetClassByName(name);
    if (cls == nullptr)
    {
        cls = OSX::AllocateRuntimeClass(name, nullptr);
        if (cls != nullptr)
        {
            OSX::AddBindingVariable(cls, kNotifierVariable);
            AddMethod(cls, "CShowHideNotifier_OnUpdateNotification:", &UpdateMethod);
            AddMethod(cls, "CShowHideNotifier_OnWindowWillClose:", &WillCloseMethod);
            OSX::RegisterRuntimeClass(cls);
        }
    }
    delete[] name;
    return cls;
}

Class GetTrackerClass()
{
    // Built at the first use and then kept, even when the build failed and gave null.
    static Class cls = BuildTrackerClass();
    return cls;
}

// The flavor read from the process information; -1 means it has not been read.
int s_hostKind = -1;

} // namespace

bool EnsureCocoaLoaded() { return NSApplicationLoad() != NO; }

NSApplication* GetSharedApplication() { return NSApplication::GetShared(); }

bool CFStringToCharString(CFStringRef text, Core::CCharString& out)
{
    if (text == nullptr)
        return false;
    // An upper bound for the UTF-8 bytes, without the closing zero, hence size + 1 in the call
    // below. Ten UTF-16 units can need up to 30 bytes.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8);
    out.Reserve(static_cast<int>(size));
    // The reservation keeps the stored size; the whole capacity is ours.
    if (!CFStringGetCString(text, out.GetBuffer(), size + 1, kCFStringEncodingUTF8))
    {
        out.Clear();
        return false;
    }
    // Built anew from the buffer up to its closing zero, so the stored length matches the text and
    // not the larger reservation.
    out = Core::CCharString(out.GetBuffer());
    return true;
}

WindowRef GetCarbonWindowRef(NSWindow* window)
{
    return window != nullptr ? Send<WindowRef>(window, "windowRef") : nullptr;
}

NSWindow* CreateCarbonChildWindow(NSView* parent, const Core::C2DSize& size)
{
    if (parent == nullptr)
        return nullptr;
    NSWindow* parentWindow = Send<NSWindow*>(parent, "window");
    if (parentWindow == nullptr)
        return nullptr;
    // This value stays in use when the parent's class cannot be read.
    WindowClass windowClass = kDocumentWindowClass;
    GetWindowClass(GetCarbonWindowRef(parentWindow), &windowClass);
    // The order is top, left, bottom, right, so a size 300 wide and 200 high becomes {0, 0, 200,
    // 300}. The fields have 16 bits, which limits the usable sizes.
    const Rect bounds = {0, 0, static_cast<std::int16_t>(size.height), static_cast<std::int16_t>(size.width)};
    WindowRef windowRef = nullptr;
    const WindowAttributes attributes = kWindowNoTitleBarAttribute | kWindowCompositingAttribute
                                        | kWindowNoShadowAttribute | kWindowStandardHandlerAttribute;
    if (CreateNewWindow(windowClass, attributes, &bounds, &windowRef) != noErr || windowRef == nullptr)
        return nullptr;
    NSWindow* wrapper = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"), "initWithWindowRef:", windowRef);
    // No wrapper took over the Carbon window, so it has to be released here. On success the caller
    // owns the wrapper.
    if (wrapper == nullptr)
    {
        ReleaseWindow(windowRef);
        return nullptr;
    }
    Send<void>(parentWindow, "addChildWindow:ordered:", wrapper, NSInteger(NSWindowAbove));
    // Adding a child window can bring it on screen, so hiding comes after it.
    HideWindow(windowRef);
    return wrapper;
}

void FitCarbonWindowToWidget(NSWindow* wrapper, NSView* view)
{
    WindowRef windowRef = GetCarbonWindowRef(wrapper);
    if (windowRef == nullptr)
        return;
    const Core::C2DSize size = GetNativeViewSize(view);
    SizeWindow(windowRef, static_cast<std::int16_t>(size.width), static_cast<std::int16_t>(size.height), false);
    // A Carbon window is placed on the screen and not inside its parent, so the view's own origin
    // is converted to screen coordinates first.
    Core::C2DPoint position(0, 0);
    NativeViewToScreen(view, position);
    MoveWindow(windowRef, static_cast<std::int16_t>(position.x), static_cast<std::int16_t>(position.y), true);
}

void CacheHostApplicationKind()
{
    // A failed read leaves -1 in place, so the next call tries again.
    if (s_hostKind != -1)
        return;
    ProcessSerialNumber process;
    if (GetCurrentProcess(&process) != noErr)
        return;
    CFDictionaryRef information = ProcessInformationCopyDictionary(&process, kProcessDictionaryIncludeAllInformationMask);
    if (information == nullptr)
        return;
    // The value belongs to the dictionary, so the number is copied out before the dictionary is
    // released.
    const void* value = CFDictionaryGetValue(information, CFSTR("Flavor"));
    std::int32_t flavor = 0;
    if (value != nullptr && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &flavor))
        s_hostKind = flavor;
    CFRelease(information);
}

int GetHostApplicationKind()
{
    CacheHostApplicationKind();
    // Flavor 2 gives 1 and flavor 3 gives 2. Other flavors give 0, and so does a failed read.
    switch (s_hostKind)
    {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

void ForgetHostApplicationKind() { s_hostKind = -1; }

int GetSystemVersionIndex()
{
    static const int kThresholds[] = {824, 949, 1038, 1138, 1187, 1265, 1343, 1389};
    // The fraction is dropped and the thresholds reached are counted: 1138.5 becomes 1138, which
    // reaches 824, 949, 1038 and 1138 and gives 4. The result runs from 0 below 824 to 8 from 1389
    // on.
    const double version = std::floor(NSAppKitVersionNumber);
    int index = 0;
    for (int threshold : kThresholds)
    {
        if (version >= threshold)
            ++index;
    }
    return index;
}

// ---------------------------------------------------------------------------

CShowHideNotifier::~CShowHideNotifier() { SetWindow(nullptr); }

void CShowHideNotifier::StopObserving()
{
    if (m_observer == nullptr)
        return;
    // The notification centre does not retain its observers, so the observer is taken off both
    // notifications before it is released.
    if (m_window != nullptr)
    {
        Send<void>(Center(), "removeObserver:name:object:", m_observer, NSWindowDidUpdateNotification, m_window);
        Send<void>(Center(), "removeObserver:name:object:", m_observer, NSWindowWillCloseNotification, m_window);
    }
    // If something else still holds the observer, its methods now find no notifier instead of one
    // that may be gone.
    object_setInstanceVariable(m_observer, kNotifierVariable, nullptr);
    Send<void>(m_observer, "release");
    m_observer = nullptr;
}

void CShowHideNotifier::SetWindow(NSWindow* window)
{
    // Runs while m_window still names the old window, which is needed to remove the observer from
    // it.
    StopObserving();
    m_window = window;
    m_visible = false;
    if (window == nullptr)
        return;
    // The starting state is stored without an event, so the first event means a real change.
    m_visible = IsNativeWindowVisible(window);
    Class cls = GetTrackerClass();
    id observer = cls != nullptr ? class_createInstance(cls, 0) : nullptr;
    if (observer == nullptr)
        return;
    // Set before the observer is registered, so the first notification already finds its notifier.
    object_setInstanceVariable(observer, kNotifierVariable, this);
    m_observer = observer;
    Send<void>(Center(), "addObserver:selector:name:object:", observer,
               sel_registerName("CShowHideNotifier_OnUpdateNotification:"), NSWindowDidUpdateNotification, window);
    Send<void>(Center(), "addObserver:selector:name:object:", observer,
               sel_registerName("CShowHideNotifier_OnWindowWillClose:"), NSWindowWillCloseNotification, window);
}

void CShowHideNotifier::CheckVisibility()
{
    if (m_window == nullptr)
        return;
    const bool visible = IsNativeWindowVisible(m_window);
    // Windows send update notifications often, and most checks like this one are meant to end here
    // without an event.
    if (visible == m_visible)
        return;
    // Stored before the event fires, so a handler that causes another check sees no change and
    // does not set off a second event.
    m_visible = visible;
    m_visibleEvent.Notify();
}

void CShowHideNotifier::OnWindowWillClose()
{
    // Observation ends before the window is forgotten, for the same reason as in SetWindow.
    // Closing fires no visibility event, and a new SetWindow is needed to watch again.
    StopObserving();
    m_window = nullptr;
    m_visible = false;
}

} // namespace GUI
} // namespace Tavrel
