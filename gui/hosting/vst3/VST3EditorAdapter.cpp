/*
 * Hosts a VST3 plug-in's view in a native view or in an X window embedded over it, and acts as the
 * view's frame and run loop. Open chooses the kind of parent, reads the size and attaches the
 * view; if the X window cannot be made yet, RefreshSize tries again on later idle calls. Sizes
 * from the view or from resizeView all pass through SetSize, which announces a change and then
 * fits the X window. Taking down runs in a fixed order: the view is removed, its run loop entries
 * go, then its X window, and only after that may the view be released.
 */
#include "gui/hosting/vst3/VST3EditorAdapter.h"

#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/appkit/EmbeddedXWindows.h"
#include "platform/vst3/VST3Interface.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

namespace {

// The hosting core makes its editors through this library while it is
// loaded.
struct CRegisterMaker
{
    CRegisterMaker() { SetVST3EditorMaker(&CVST3EditorAdapter::Make); }
    // Clears the maker only if it is still this one, so a maker that was set later by other code
    // stays in place.
    ~CRegisterMaker()
    {
        if (GetVST3EditorMaker() == &CVST3EditorAdapter::Make)
            SetVST3EditorMaker(nullptr);
    }
};
const CRegisterMaker s_registerMaker;

// A null view supports nothing, so after ReleaseView the choice of parent gives kNone and Open
// fails without a check of its own.
bool Supports(Steinberg::IPlugView* view, Steinberg::FIDString type)
{
    return view != nullptr && view->isPlatformTypeSupported(type) == Steinberg::kResultTrue;
}

} // namespace

IVST3Editor* CVST3EditorAdapter::Make(Steinberg::IPlugView* view) { return new CVST3EditorAdapter(view); }

CVST3EditorAdapter::CVST3EditorAdapter(Steinberg::IPlugView* view)
    : m_view(view), m_size(0, 0), m_parent(nullptr), m_parentType(EParentType::kNone), m_xWindow(0),
      m_viewAttached(false)
{
    if (m_view != nullptr)
    {
        m_view->addRef();
        m_view->setFrame(this);
    }
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
    // Needs the view, so it runs before ReleaseView.
    TakeDown();
    m_parent = nullptr;
    SetSize(Core::C2DSize(0, 0));
    ReleaseView();
}

// The adapter has several base classes, so each interface is cast to its own base: the pointers
// may differ, and a plug-in has to get the one that matches the id. The reference is added for the
// caller.
Steinberg::tresult CVST3EditorAdapter::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::IidEqual(iid, Steinberg::IPlugFrame::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::IPlugFrame*>(this);
        return Steinberg::kResultOk;
    }
    if (Steinberg::IidEqual(iid, Steinberg::Linux::IRunLoop::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
        return Steinberg::kResultOk;
    }
    return VST3FUnknown::queryInterface(iid, obj);
}

// For a view that supports both kinds, the X window wins only if one can be embedded now. A view
// that supports only X windows gets kX11Window even without a presenter, and then waits.
CVST3EditorAdapter::EParentType CVST3EditorAdapter::ChooseParentType() const
{
    const bool window = Supports(m_view, kPlatformTypeX11EmbedWindowID);
    const bool view = Supports(m_view, kPlatformTypeNSView);
    // An X window where one can be had, or where nothing else would do.
    if (window && (Platform::CanEmbedXWindows() || !view))
        return EParentType::kX11Window;
    return view ? EParentType::kNSView : EParentType::kNone;
}

void CVST3EditorAdapter::SetSize(const Core::C2DSize& size)
{
    // An unchanged size is not announced, so a second reading while opening stays silent.
    if (!(size != m_size))
        return;
    m_size = size;
    // The new size is stored first, so listeners that ask for it get it. The X window is fitted
    // afterwards, since the editor window follows the announcement and moves the place it has to
    // cover.
    m_sizeChangedEvent.Notify();
    FitXWindow();
}

void CVST3EditorAdapter::UpdateSize(const Steinberg::ViewRect& rect)
{
    SetSize(Core::C2DSize(rect.getWidth(), rect.getHeight()));
}

void CVST3EditorAdapter::ReadViewSize()
{
    Steinberg::ViewRect rect;
    if (m_view->getSize(&rect) == Steinberg::kResultOk)
        UpdateSize(rect);
}

void CVST3EditorAdapter::FitXWindow()
{
    if (m_xWindow != 0 && m_parent != nullptr)
        Platform::FitEmbeddedXWindow(m_xWindow, static_cast<NSView*>(m_parent));
}

Steinberg::tresult CVST3EditorAdapter::resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    if (view == nullptr || view != m_view || newSize == nullptr)
        return Steinberg::kInvalidArgument;
    // Kept to tell a real change from a repeated request: asking for 400 x 300 at 400 x 300
    // succeeds but sends no onSize.
    const Core::C2DSize before = m_size;
    UpdateSize(*newSize);
    // The window has its new size: the view takes it in the same call.
    if (m_size != before && m_viewAttached)
    {
        Steinberg::ViewRect rect = *newSize;
        m_view->onSize(&rect);
    }
    return Steinberg::kResultOk;
}

bool CVST3EditorAdapter::Open(void* parent)
{
    const EParentType type = ChooseParentType();
    if (type == EParentType::kNone || parent == nullptr)
        return false;
    CAutoreleasePoolScope pool;
    if (m_parent != nullptr)
        Close();
    m_parent = parent;
    m_parentType = type;
    ReadViewSize();
    // A view that waits for its X window counts as opened; only a refusal by the plug-in gives
    // false.
    if (type == EParentType::kX11Window)
        return AttachToXWindow() != EAttach::kRefused;
    // Set before the call, because a plug-in may call resizeView from inside attached and then has
    // to get its onSize.
    m_viewAttached = true;
    const bool attached = m_view->attached(parent, kPlatformTypeNSView) == Steinberg::kResultOk;
    ReadViewSize();
    return attached;
}

CVST3EditorAdapter::EAttach CVST3EditorAdapter::AttachToXWindow()
{
    m_xWindow = Platform::CreateEmbeddedXWindow(static_cast<NSView*>(m_parent));
    // The window number stays 0, which keeps IsWaitingForXWindow true, so the next idle call tries
    // again.
    if (m_xWindow == 0)
        return EAttach::kWaiting;
    FitXWindow();
    m_viewAttached = true;
    const bool attached = m_view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_xWindow)),
                                           kPlatformTypeX11EmbedWindowID) == Steinberg::kResultOk;
    ReadViewSize();
    // Fits even if the size just read is the old one, in which case SetSize returned early without
    // fitting.
    FitXWindow();
    return attached ? EAttach::kAttached : EAttach::kRefused;
}

void CVST3EditorAdapter::RefreshSize()
{
    // A view waiting for its X window gets it once the window is shown.
    if (IsWaitingForXWindow())
        AttachToXWindow();
}

// The view is told first, while its X window still exists and its handlers are still registered,
// so it can clean up by itself. Calling this with nothing attached does nothing.
void CVST3EditorAdapter::TakeDown()
{
    if (m_viewAttached && m_view != nullptr)
    {
        CAutoreleasePoolScope pool;
        m_view->removed();
    }
    m_viewAttached = false;
    // What the view left on the run loop would reach a view that is down.
    while (!m_entries.empty())
        Unregister(m_entries.back().handler, m_entries.back().timer);
    if (m_xWindow != 0)
        Platform::DestroyEmbeddedXWindow(m_xWindow);
    m_xWindow = 0;
    m_parentType = EParentType::kNone;
}

void CVST3EditorAdapter::Close()
{
    TakeDown();
    m_parent = nullptr;
    SetSize(Core::C2DSize(0, 0));
}

// The member is cleared first, so nothing that runs during setFrame or release can use the view
// through this adapter.
void CVST3EditorAdapter::ReleaseView()
{
    if (m_view == nullptr)
        return;
    Steinberg::IPlugView* view = m_view;
    m_view = nullptr;
    view->setFrame(nullptr);
    view->release();
}

void CVST3EditorAdapter::Detach()
{
    Close();
    ReleaseView();
}

// ---------------------------------------------------------------------------
// The run loop

Steinberg::tresult CVST3EditorAdapter::registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                            Steinberg::Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return Steinberg::kInvalidArgument;
    // The callback holds a bare pointer to the handler; the reference that Keep takes is what
    // keeps it valid while registered.
    return Keep(handler, false,
                Platform::AddFileDescriptorHandler(fd, [handler](int ready) { handler->onFDIsSet(ready); }));
}

Steinberg::tresult CVST3EditorAdapter::unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
{
    return Unregister(handler, false);
}

Steinberg::tresult CVST3EditorAdapter::registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                     Steinberg::Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return Steinberg::kInvalidArgument;
    // The run loop counts in seconds: 50 milliseconds become 0.05.
    return Keep(handler, true,
                Platform::AddRunLoopTimer(static_cast<double>(milliseconds) / 1000.0, [handler] { handler->onTimer(); }));
}

Steinberg::tresult CVST3EditorAdapter::unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
{
    return Unregister(handler, true);
}

Steinberg::tresult CVST3EditorAdapter::Keep(Steinberg::FUnknown* handler, bool timer, Platform::RunLoopHandlerID id)
{
    // No registration was made, so no reference is taken and nothing has to be undone.
    if (id == 0)
        return Steinberg::kResultFalse;
    handler->addRef();
    m_entries.push_back(CEntry{handler, timer, id});
    return Steinberg::kResultOk;
}

// Removes every registration of the handler of the given kind. With entries A descriptor, B timer,
// A descriptor, unregistering A as a descriptor handler removes the third and the first and leaves
// the timer of B.
Steinberg::tresult CVST3EditorAdapter::Unregister(Steinberg::FUnknown* handler, bool timer)
{
    if (handler == nullptr)
        return Steinberg::kInvalidArgument;
    bool found = false;
    // Runs backwards, so erasing an entry does not shift those still to be visited.
    for (std::size_t i = m_entries.size(); i-- > 0;)
    {
        // A copy, since the entry is erased before its id and handler are used.
        const CEntry entry = m_entries[i];
        if (entry.handler != handler || entry.timer != timer)
            continue;
        found = true;
        // Removed first: once the removal returns the handler is not called
        // again, so the reference can go.
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        if (timer)
            Platform::RemoveRunLoopTimer(entry.id);
        else
            Platform::RemoveFileDescriptorHandler(entry.id);
        entry.handler->release();
    }
    return found ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
