/*
 * Builds a small tree of views per window and hands out the main event loop. The root view is made
 * lazily and stored in a slot inside the window, which owns it; the root in turn owns the controls
 * added under it. Releasing the window's last reference therefore takes down the whole tree. The
 * other view functions only read or write fields of a single view.
 */
#include "platform/carbon/HIToolbox.h"

#include <vector>

#include "platform/objc/Object.h"

struct OpaqueControlRef : public Tavrel::Platform::CObject
{
    ~OpaqueControlRef() override
    {
        for (OpaqueControlRef* child : children)
            child->Release();
    }
    // A plain pointer without a reference: counting it would make a cycle, since the window owns
    // the root view.
    WindowRef window = nullptr;
    HIRect frame{{0, 0}, {0, 0}};
    bool visible = true;
    std::vector<OpaqueControlRef*> children;
};

namespace {

// Has no content; only the address of its one instance matters, as the handle of the main event
// loop.
struct CMainEventLoop
{
};
CMainEventLoop s_mainEventLoop;

OpaqueControlRef* View(HIViewRef view) { return Tavrel::Platform::ObjectCast<OpaqueControlRef>(view); }

} // namespace

extern "C" {

HIViewRef HIViewGetRoot(WindowRef window)
{
    CFTypeRef* slot = Tavrel::Platform::Carbon::GetRootViewSlot(window);
    if (slot == nullptr)
        return nullptr;
    if (*slot == nullptr)
    {
        // The first reference goes into the slot and is given up by the window's destructor, so
        // callers must not release the root.
        OpaqueControlRef* root = new OpaqueControlRef;
        root->window = window;
        Rect bounds{0, 0, 0, 0};
        GetWindowBounds(window, kWindowContentRgn, &bounds);
        root->frame = CGRectMake(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
        *slot = root;
    }
    // The slot holds an untyped pointer, so what is stored there must be an OpaqueControlRef
    // pointer for this cast to hold.
    return static_cast<HIViewRef>(const_cast<void*>(*slot));
}

WindowRef HIViewGetWindow(HIViewRef view)
{
    OpaqueControlRef* v = View(view);
    return v != nullptr ? v->window : nullptr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outRect)
{
    OpaqueControlRef* v = View(view);
    if (v == nullptr || outRect == nullptr)
        return paramErr;
    *outRect = v->frame;
    return noErr;
}

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* rect)
{
    OpaqueControlRef* v = View(view);
    if (v == nullptr || rect == nullptr)
        return paramErr;
    v->frame = *rect;
    return noErr;
}

OSStatus HIViewSetVisible(HIViewRef view, Boolean visible)
{
    OpaqueControlRef* v = View(view);
    if (v == nullptr)
        return paramErr;
    v->visible = visible != 0;
    return noErr;
}

Boolean HIViewIsVisible(HIViewRef view)
{
    // Reports the view's own flag; a hidden parent or window does not change the answer.
    OpaqueControlRef* v = View(view);
    return v != nullptr && v->visible;
}

CFIndex HIViewCountSubviews(HIViewRef view)
{
    OpaqueControlRef* v = View(view);
    return v != nullptr ? static_cast<CFIndex>(v->children.size()) : 0;
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, std::uint32_t, ControlRef* outControl)
{
    OpaqueControlRef* root = View(HIViewGetRoot(window));
    if (root == nullptr || bounds == nullptr || outControl == nullptr)
        return paramErr;
    OpaqueControlRef* control = new OpaqueControlRef;
    control->window = window;
    control->frame = CGRectMake(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    // The list takes over the first reference, and the caller gets the pointer without one of its
    // own.
    root->children.push_back(control);
    *outControl = control;
    return noErr;
}

EventLoopRef GetMainEventLoop() { return reinterpret_cast<EventLoopRef>(&s_mainEventLoop); }

CFRunLoopRef GetCFRunLoopFromEventLoop(EventLoopRef loop)
{
    return loop == GetMainEventLoop() ? CFRunLoopGetMain() : nullptr;
}

} // extern "C"
