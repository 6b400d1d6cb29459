#include "gui/macos/WidgetAdapter.h"

#include "gui/macos/AdapterMap.h"
#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"

namespace Tavrel {
namespace GUI {

namespace {

// Made before the unload list, so that it goes after it at unload.
OSX::TAdapterMap<CWidgetAdapter>& GetMap()
{
    static OSX::TAdapterMap<CWidgetAdapter> map;
    return map;
}

IWidget* LookUpAdapter(void* view) { return OSX::FindWidgetAdapter(view); }

const bool s_lookupInstalled = [] {
    OSX::SetAdoptingWidgetLookup(&LookUpAdapter);
    return true;
}();

} // namespace

CWidgetAdapter::CWidgetAdapter(void* nativeHandle)
{
    GetMap();
    if (OSX::GetBoundWidget(nativeHandle) == nullptr)
    {
        NSView* view = OSX::AsView(nativeHandle);
        SetNativeHandle(view);
        if (view != nullptr)
        {
            SetCanBecomeKeyView(Platform::Send<bool>(view, "canBecomeKeyView"));
            Class cls = GetOrCreateViewClass(object_getClass(view), "GUIWidgetAdapter");
            OSX::SetObjectClass(view, cls);
            AttachToCurrentThread();
        }
        InstallTracking();
        if (view != nullptr)
            GetMap().Record(view, this);
    }
    RememberFrame();
    OSX::GetViewAdapterUnloadList().Add(static_cast<IObjectAdapter*>(this));
    m_onUnloadList = true;
}

CWidgetAdapter::~CWidgetAdapter()
{
    // Also an adapter without a view leaves the list: the list would
    // otherwise run a deleted adapter at unload.
    if (m_onUnloadList)
        OSX::GetViewAdapterUnloadList().Remove(static_cast<IObjectAdapter*>(this));
    m_onUnloadList = false;
    // By a path other than the view's own end: the view keeps nothing of the
    // adapter.
    if (GetNativeHandle() != nullptr)
        Detach();
}

void CWidgetAdapter::Execute()
{
    // The list deletes the adapter next and forgets it itself.
    m_onUnloadList = false;
    Detach();
}

void CWidgetAdapter::Detach()
{
    RemoveTracking();
    NSView* view = OSX::AsView(GetNativeHandle());
    if (view != nullptr && GetSuperclass() != nullptr)
        OSX::SetObjectClass(view, GetSuperclass());
    if (view != nullptr)
        GetMap().Forget(view, this);
    ClearNativeState();
}

void CWidgetAdapter::OnNativeDealloc(INativeEvent& event)
{
    NSView* view = OSX::AsView(GetNativeHandle());
    if (view != nullptr && GetSuperclass() != nullptr)
        OSX::SetObjectClass(view, GetSuperclass());
    if (view != nullptr)
        GetMap().Forget(view, this);
    CWidgetBase::OnNativeDealloc(event);
    ClearNativeState();
    if (m_onUnloadList)
        OSX::GetViewAdapterUnloadList().Remove(static_cast<IObjectAdapter*>(this));
    m_onUnloadList = false;
    delete this;
}

namespace OSX {

IWidget* GetOrAdoptWidget(void* nativeHandle)
{
    if (nativeHandle == nullptr)
        return nullptr;
    if (IWidget* widget = GetWidgetFromNativeView(nativeHandle))
        return widget;
    return new CWidgetAdapter(nativeHandle);
}

CWidgetAdapter* FindWidgetAdapter(void* view)
{
    return GetMap().Find(view);
}

int GetWidgetAdapterCount()
{
    return GetMap().GetCount();
}

} // namespace OSX

} // namespace GUI
} // namespace Tavrel
