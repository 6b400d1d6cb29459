#include "gui/macos/WindowAdapter.h"

#include "gui/macos/AdapterMap.h"
#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"

namespace Tavrel {
namespace GUI {

namespace {

// Made before the unload list, so that it goes after it at unload.
OSX::TAdapterMap<CWindowAdapter>& GetMap()
{
    static OSX::TAdapterMap<CWindowAdapter> map;
    return map;
}

IWindow* LookUpAdapter(void* window) { return OSX::FindWindowAdapter(window); }

const bool s_lookupInstalled = [] {
    OSX::SetAdoptingWindowLookup(&LookUpAdapter);
    return true;
}();

} // namespace

CWindowAdapter::CWindowAdapter(void* nativeHandle)
{
    GetMap();
    if (OSX::GetBoundWindow(nativeHandle) == nullptr)
    {
        NSWindow* window = OSX::AsWindow(nativeHandle);
        SetNativeHandle(window);
        if (window != nullptr)
        {
            Class cls = GetOrCreateWindowClass(object_getClass(window), "GUIWindowAdapter");
            if (cls != nullptr)
                OSX::SetObjectClass(window, cls);
            AttachToCurrentThread();
            AddObservers();
            GetMap().Record(window, this);
        }
    }
    OSX::GetWindowAdapterUnloadList().Add(static_cast<IObjectAdapter*>(this));
    m_onUnloadList = true;
}

CWindowAdapter::~CWindowAdapter()
{
    BeginTeardown();
    if (m_onUnloadList)
        OSX::GetWindowAdapterUnloadList().Remove(static_cast<IObjectAdapter*>(this));
    m_onUnloadList = false;
    // By a path other than the window's own end: the window stays open and
    // keeps nothing of the adapter (the base teardown finds no window).
    if (GetNativeHandle() != nullptr)
        Detach();
}

void CWindowAdapter::GiveClassBack()
{
    NSWindow* window = OSX::AsWindow(GetNativeHandle());
    if (window != nullptr && GetSuperclass() != nullptr)
        OSX::SetObjectClass(window, GetSuperclass());
}

void CWindowAdapter::Execute()
{
    // The list deletes the adapter next and forgets it itself.
    m_onUnloadList = false;
    Detach();
}

void CWindowAdapter::Detach()
{
    RemoveObservers();
    GiveClassBack();
    if (void* window = GetNativeHandle())
        GetMap().Forget(window, this);
    ClearNativeState();
}

void CWindowAdapter::OnNativeWindowGone(INativeEvent& event)
{
    RemoveObservers();
    GiveClassBack();
    if (void* window = GetNativeHandle())
        GetMap().Forget(window, this);
    CLifeGuard guard(*this);
    CWindowBase::OnNativeWindowGone(event);
    if (guard.IsDeleted())
        return;
    ClearNativeState();
    if (m_onUnloadList)
        OSX::GetWindowAdapterUnloadList().Remove(static_cast<IObjectAdapter*>(this));
    m_onUnloadList = false;
    delete this;
}

namespace OSX {

IWindow* GetOrAdoptWindow(void* nativeHandle)
{
    if (nativeHandle == nullptr)
        return nullptr;
    if (IWindow* window = GetWindowFromNativeWindow(nativeHandle))
        return window;
    return new CWindowAdapter(nativeHandle);
}

CWindowAdapter* FindWindowAdapter(void* window)
{
    return GetMap().Find(window);
}

int GetWindowAdapterCount()
{
    return GetMap().GetCount();
}

} // namespace OSX

} // namespace GUI
} // namespace Tavrel
