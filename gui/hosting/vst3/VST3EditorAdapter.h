#pragma once

// The editor of a hosted VST3 plug-in inside a native view that the hosted
// plug-in editor window gives: the plug-in's view is attached there, and
// the adapter is the view's frame, through which the plug-in asks for
// another size, and the Linux run loop that the frame offers, on which the
// plug-in's editor registers its file-descriptor handlers and timers.
//
// The parent: a view that supports "X11EmbedWindowID" gets an X window of
// its own over the native view's place (the editor draws into it on its own
// connection to the X server) when the screen presenter runs, or when it
// takes no other parent; otherwise a view that supports "NSView" is
// attached to the native view itself. A view that supports neither never
// opens. The X window can be made only once the editor window is shown on
// the display: until then the editor is open but its view waits, and the
// idle calls attach it as soon as the window is there.
//
// The size: the view's own when the editor opens (asked before and after it
// is attached, since a plug-in may size itself while being attached), then
// whatever the plug-in asks for through resizeView; every change is
// announced, the editor window follows it, the X window is fitted to the
// new place, and the view is told its new size (onSize) before resizeView
// returns. A closed editor has the size 0 x 0. The frame is taken from the
// view before the view is released, so a plug-in that keeps its view longer
// never reaches a frame that is gone.
//
// The run loop: handlers and timers run on the main run loop (the GUI
// thread's), in the common modes. The frame holds a reference to each
// handler while it is registered; whatever the plug-in left registered is
// removed when the view is removed, so no call reaches a view that was
// taken down.
//
// Reference counted (one reference at creation, the plug-in adapter's); the
// view holds only a plain pointer to its frame. GUI thread only; the count
// is atomic.

#include "audio/host/vst3/VST3Editor.h"
#include "audio/host/vst3/VST3Module.h"
#include "foundation/core/EventProvider.h"
#include "platform/corefoundation/RunLoopHandlers.h"

#include <cstdint>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

class CVST3EditorAdapter : public IVST3Editor, public VST3FUnknown, public Steinberg::Linux::IRunLoop
{
public:
    // How the view is attached.
    enum class EParentType
    {
        kNone,
        kNSView,
        kX11Window
    };

    // Takes a reference on the view and becomes its frame.
    explicit CVST3EditorAdapter(Steinberg::IPlugView* view);
    CVST3EditorAdapter(const CVST3EditorAdapter&) = delete;
    CVST3EditorAdapter& operator=(const CVST3EditorAdapter&) = delete;
    // Removes an attached view, takes the frame from it and releases it.
    ~CVST3EditorAdapter() override;

    // IPlugFrame, IRunLoop and FUnknown.
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return VST3FUnknown::addRef(); }
    Steinberg::uint32 release() override { return VST3FUnknown::release(); }
    // kInvalidArgument (nothing changed) for another view or no rectangle.
    Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    // kInvalidArgument for no handler, a negative descriptor or a period of
    // 0; kResultFalse for a handler that is not registered.
    Steinberg::tresult registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                            Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                     Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }
    // Attaches the view to the native view `parent` (closing an open editor
    // first); false without a view or for one that takes neither kind of
    // parent, else whether the plug-in attached it.
    bool Open(void* parent) override;
    // Tells an attached view that it is removed, takes down its X window
    // and what it left on the run loop; the size becomes 0 x 0.
    void Close() override;
    // The idle call: attaches a view that waits for its X window once the
    // window can be made. A VST3 view tells its size itself, and its timers
    // run on the run loop.
    void RefreshSize() override;

    void Detach() override;

    bool IsOpen() const { return m_parent != nullptr; }
    // Whether the open editor's view is attached (not waiting).
    bool IsViewAttached() const { return m_viewAttached; }
    bool IsWaitingForXWindow() const
    {
        return m_parent != nullptr && m_parentType == EParentType::kX11Window && m_xWindow == 0;
    }
    Steinberg::IPlugView* GetView() const { return m_view; }
    // How the open view is attached, or waits to be (kNone while closed).
    EParentType GetParentType() const { return m_parentType; }
    // The X window the view is attached to, 0 when there is none.
    unsigned long GetXWindow() const { return m_xWindow; }
    // The handlers and timers registered now.
    int GetRunLoopEntryCount() const { return static_cast<int>(m_entries.size()); }

    // Makes the adapters of hosted VST3 editors: registered with the
    // hosting core while this library is loaded.
    static IVST3Editor* Make(Steinberg::IPlugView* view);

private:
    // One registration on the run loop: a handler of a descriptor or a
    // timer, with the reference the frame holds.
    struct CEntry
    {
        Steinberg::FUnknown* handler;
        bool timer;
        Platform::RunLoopHandlerID id;
    };

    enum class EAttach
    {
        kAttached,
        kWaiting,
        kRefused
    };

    EParentType ChooseParentType() const;
    EAttach AttachToXWindow();
    void UpdateSize(const Steinberg::ViewRect& rect);
    void SetSize(const Core::C2DSize& size);
    void ReadViewSize();
    void FitXWindow();
    void TakeDown();
    void ReleaseView();
    // Holds the handler for the registration `id` (kResultFalse for 0).
    Steinberg::tresult Keep(Steinberg::FUnknown* handler, bool timer, Platform::RunLoopHandlerID id);
    Steinberg::tresult Unregister(Steinberg::FUnknown* handler, bool timer);

    Steinberg::IPlugView* m_view;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::C2DSize m_size;
    void* m_parent;
    EParentType m_parentType;
    unsigned long m_xWindow;
    // The view was given its parent (attached was called).
    bool m_viewAttached;
    std::vector<CEntry> m_entries;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
