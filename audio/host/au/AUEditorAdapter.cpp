/*
 * Puts a hosted Audio Unit's own view into a parent view given by the caller. A static object
 * registers Make with the hosting core, and the adapter it returns shows nothing until Open. Open
 * closes whatever was there, tries the Cocoa view and turns to the Carbon components only when
 * that fails. The Carbon path needs a component instance, its control and a child window, and the
 * notifier ties that window's visibility to the parent's window. Both paths pass the view's size
 * to ChangeSize, RefreshSize repeats this while a view is open, and Close undoes either path.
 */
#include "audio/host/au/AUEditorAdapter.h"

#include "audio/host/au/CarbonChildWindow.h"
#include "gui/NativeFacade.h"
#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/appkit/AppKit.h"
#include "platform/carbon/HIToolbox.h"
#include "platform/objc/Runtime.h"

#include <cmath>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace AUHost {

namespace {

// The hosting core makes its editors through this library while it is
// loaded.
struct CRegisterMaker
{
    CRegisterMaker() { SetAUEditorMaker(&CAUEditorAdapter::Make); }
    ~CRegisterMaker()
    {
        // Clears the maker only while it is still this one, so a maker registered later by someone
        // else stays in place.
        if (GetAUEditorMaker() == &CAUEditorAdapter::Make)
            SetAUEditorMaker(nullptr);
    }
};
const CRegisterMaker s_registerMaker;

// Given a class and not its metaclass, the runtime looks up instance methods, which are what a
// factory object will be sent.
bool Responds(Class cls, const char* selector)
{
    return class_respondsToSelector(cls, sel_registerName(selector)) == YES;
}

} // namespace

Plugin::IPluginEditor* CAUEditorAdapter::Make(AudioUnit unit) { return new CAUEditorAdapter(unit); }

CAUEditorAdapter::CAUEditorAdapter(AudioUnit unit)
    : m_unit(unit), m_cocoaView(nullptr), m_carbonWindow(nullptr),
      m_viewComponent(nullptr), m_control(nullptr), m_visibilityCommand(this, &CAUEditorAdapter::OnParentVisibilityChanged)
{
    // Connected once for the adapter's whole life; which window is watched changes with SetWindow,
    // and between openings it is none.
    m_notifier.GetVisibleEventProvider().Connect(m_visibilityCommand);
}

CAUEditorAdapter::~CAUEditorAdapter()
{
    // Disconnected before Close, because Close takes the notifier's window away and an event
    // raised by that must not call into an object being destroyed.
    m_notifier.GetVisibleEventProvider().DisconnectAll(&m_visibilityCommand);
    Close();
}

void CAUEditorAdapter::FitChildWindow()
{
    if (m_carbonWindow != nullptr)
        GUI::FitCarbonWindowToWidget(m_carbonWindow, static_cast<NSView*>(m_parent));
}

bool CAUEditorAdapter::Open(void* parent)
{
    Close();
    CAutoreleasePoolScope pool;
    m_parent = parent;
    if (OpenCocoaView())
        return true;
    return OpenCarbonView();
}

bool CAUEditorAdapter::OpenCocoaView()
{
    using namespace Platform;
    UInt32 size = 0;
    if (AudioUnitGetPropertyInfo(m_unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size, nullptr) !=
            noErr ||
        size < sizeof(CFURLRef) || size > 64 * 1024)
        return false;
    std::vector<unsigned char> buffer(size);
    if (AudioUnitGetProperty(m_unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, buffer.data(), &size) !=
        noErr)
        return false;
    const AudioUnitCocoaViewInfo* info = reinterpret_cast<const AudioUnitCocoaViewInfo*>(buffer.data());
    // Counted from the size the read returned, not the size announced before it. With 8-byte
    // pointers, 24 bytes give (24 - 8) / 8 = 2 names, and 8 bytes give none.
    const std::size_t names = (size - sizeof(CFURLRef)) / sizeof(CFStringRef);
    const CFStringRef* classNames = &info->mCocoaAUViewClass[0];

    // The URL's path comes percent-escaped while NSBundle wants a plain file path, so "My%20Unit"
    // has to become "My Unit" first.
    CFStringRef escaped = CFURLCopyPath(info->mCocoaAUViewBundleLocation);
    CFStringRef nothingEscaped = CFSTR("");
    CFStringRef path = escaped != nullptr
                           ? CFURLCreateStringByReplacingPercentEscapes(nullptr, escaped, nothingEscaped)
                           : nullptr;
    CFRelease(escaped);
    NSString* bundlePath = NSString::Create(path != nullptr ? CFStringGetCStringPtr(path, kCFStringEncodingUTF8) : "");
    CFRelease(path);
    id bundle = Send<id>(NSBundle::GetNativeClass(), "bundleWithPath:", static_cast<id>(bundlePath));
    bundlePath->Release();

    Protocol* protocol = objc_getProtocol("AUCocoaUIBase");
    // Stops at the first class that yields a view. A class that is missing from the bundle, does
    // not conform or lacks a message is passed over for the next name.
    for (std::size_t i = 0; i < names && m_cocoaView == nullptr && bundle != nullptr; ++i)
    {
        NSString* name = NSString::Create(CFStringGetCStringPtr(classNames[i], kCFStringEncodingUTF8));
        Class factoryClass = Send<Class>(bundle, "classNamed:", static_cast<id>(name));
        name->Release();
        if (factoryClass == nullptr || class_conformsToProtocol(factoryClass, protocol) != YES ||
            !Responds(factoryClass, "interfaceVersion") || !Responds(factoryClass, "uiViewForAudioUnit:withSize:"))
            continue;
        id factory = Send<id>(Send<id>(factoryClass, "alloc"), "init");
        const NSSize wanted = {static_cast<CGFloat>(GetSize().width), static_cast<CGFloat>(GetSize().height)};
        id view = Send<id>(factory, "uiViewForAudioUnit:withSize:", static_cast<void*>(m_unit), wanted);
        if (view != nullptr)
            m_cocoaView = static_cast<NSView*>(view);
        // Balances the alloc above, whether or not the factory made a view.
        Send<void>(factory, "release");
    }
    // The read handed over references to the URL and to each name. They are released on success
    // and failure alike, and only after the loop has finished with the names.
    CFRelease(info->mCocoaAUViewBundleLocation);
    for (std::size_t i = 0; i < names; ++i)
        CFRelease(classNames[i]);

    if (m_cocoaView == nullptr)
        return false;
    ChangeSize(GUI::GetNativeViewSize(m_cocoaView));
    // The adapter takes no reference of its own. The factory returns the view autoreleased and the
    // pool in Open drains on return, so the parent's reference is what keeps the view alive.
    Send<void>(static_cast<id>(m_parent), "addSubview:", static_cast<id>(m_cocoaView));
    return true;
}

bool CAUEditorAdapter::OpenCarbonView()
{
    UInt32 size = 0;
    if (AudioUnitGetPropertyInfo(m_unit, kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, &size,
                                 nullptr) != noErr ||
        size == 0 || size > 64 * 1024)
        return false;
    // Rounded down to whole descriptions: at 20 bytes each, 50 bytes make room for 2. A size below
    // one description leaves the list empty and ends the attempt.
    std::vector<ComponentDescription> list(size / sizeof(ComponentDescription));
    UInt32 read = static_cast<UInt32>(list.size() * sizeof(ComponentDescription));
    if (list.empty() || AudioUnitGetProperty(m_unit, kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0,
                                             list.data(), &read) != noErr)
        return false;
    list.resize(read / sizeof(ComponentDescription));
    for (ComponentDescription& description : list)
    {
        Component component = FindNextComponent(nullptr, &description);
        // A component that is not found or does not open leaves null here, and the loop goes on to
        // the next description.
        m_viewComponent = component != nullptr ? OpenComponent(component) : nullptr;
        if (m_viewComponent != nullptr)
            break;
    }
    if (m_viewComponent == nullptr)
        return false;

    // Open has just closed the editor and so set its size to 0 x 0, which is when the 320 x 200
    // below applies.
    NSView* parent = static_cast<NSView*>(m_parent);
    // A window needs room; the view's control sizes it once it is made.
    m_carbonWindow = GUI::CreateCarbonChildWindow(
        parent, GetSize().width > 0 && GetSize().height > 0 ? GetSize() : Core::C2DSize(320, 200));
    WindowRef window = GUI::GetCarbonWindowRef(m_carbonWindow);
    GUI::FitCarbonWindowToWidget(m_carbonWindow, parent);
    // The notifier watches the window that holds the parent view, not the Carbon child window,
    // since the child has to follow its owner.
    m_notifier.SetWindow(static_cast<NSWindow*>(GUI::GetNativeViewWindow(parent)));
    m_control = nullptr;
    const Float32Point location = {0.0f, 0.0f};
    // Only a request to the component; the size that is announced is read back from the control's
    // frame.
    const Float32Point viewSize = {320.0f, 200.0f};
    AudioUnitCarbonViewCreate(m_viewComponent, m_unit, window, HIViewGetRoot(window), &location, &viewSize,
                              &m_control);
    if (m_control != nullptr)
    {
        HIRect frame;
        HIViewGetFrame(m_control, &frame);
        ChangeSize(Core::C2DSize(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height)));
        HIViewSetVisible(m_control, true);
    }
    // The event reports later changes, so the owner's present state is applied once here.
    FollowOwnerVisibility();
    return m_control != nullptr;
}

void CAUEditorAdapter::Close()
{
    CAutoreleasePoolScope pool;
    m_parent = nullptr;
    if (m_cocoaView != nullptr)
    {
        NSView* view = m_cocoaView;
        // Cleared before the removal, which can drop the last reference to the view; nothing that
        // runs meanwhile can then reach it through GetCocoaView.
        m_cocoaView = nullptr;
        Platform::Send<void>(static_cast<id>(view), "removeFromSuperview");
    }
    // The component built its control inside the child window, so it is closed while that window
    // still exists. The control is not used after this and is only cleared.
    if (m_viewComponent != nullptr)
        CloseComponent(m_viewComponent);
    m_viewComponent = nullptr;
    m_control = nullptr;
    m_notifier.SetWindow(nullptr);
    CloseCarbonChildWindow(m_carbonWindow);
    // Both view pointers are null by now, so whoever reacts to this size change already finds the
    // editor closed.
    ChangeSize(Core::C2DSize(0, 0));
}

// With no view open nothing changes, and a failed frame read keeps the last size.
void CAUEditorAdapter::RefreshSize()
{
    if (m_cocoaView != nullptr)
        ChangeSize(GUI::GetNativeViewSize(m_cocoaView));
    else if (m_control != nullptr)
    {
        HIRect frame;
        if (HIViewGetFrame(m_control, &frame) == noErr)
            ChangeSize(Core::C2DSize(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height)));
    }
}

void CAUEditorAdapter::FollowOwnerVisibility() { FollowCarbonOwnerVisibility(m_carbonWindow); }

void CAUEditorAdapter::OnParentVisibilityChanged()
{
    // The event stays connected while a Cocoa view or nothing is open, and then there is no child
    // window to show or hide.
    if (m_carbonWindow != nullptr)
        FollowOwnerVisibility();
}

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel
