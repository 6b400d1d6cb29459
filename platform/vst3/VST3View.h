#pragma once

// The editor view of the VST3 interface, written from its published binary
// facts: the plug-in's view, which the host attaches to a native parent of
// a platform type, the frame the host gives the view so that the plug-in
// can ask for another size, and on Linux the host's run loop, which the
// frame offers and on which an editor registers its file-descriptor
// handlers and timers (there is no process-wide event loop to post to).

#include "platform/vst3/VST3Base.h"

namespace Steinberg {

// The platform types of a native parent: the parent passed to attached is
// an NSView pointer, or (Linux) an X11 window id in the pointer's bits.
#define kPlatformTypeHWND "HWND"
#define kPlatformTypeHIView "HIView"
#define kPlatformTypeNSView "NSView"
#define kPlatformTypeUIView "UIView"
#define kPlatformTypeX11EmbedWindowID "X11EmbedWindowID"

struct ViewRect
{
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

class IPlugView;

class IPlugFrame : public FUnknown
{
public:
    // The view asks to be resized to `newSize`; the host resizes its window
    // and then calls the view's onSize.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

class IPlugView : public FUnknown
{
public:
    // kResultTrue when the view can be attached to a parent of that type.
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    // kResultTrue when the view handled the key.
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    // The host's frame; null takes it away.
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    // kResultTrue when the user may resize the view.
    virtual tresult canResize() = 0;
    // Moves `rect` to the nearest size the view takes.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

// A view that draws at a scale of the host's choosing.
class IPlugViewContentScaleSupport : public FUnknown
{
public:
    typedef float ScaleFactor;
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

namespace Linux {

typedef uint64 TimerInterval;
typedef int FileDescriptor;

// A plug-in's handler of a file descriptor: called on the host's GUI
// thread whenever the descriptor is readable.
class IEventHandler : public FUnknown
{
public:
    virtual void onFDIsSet(FileDescriptor fd) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

// A plug-in's timer: called on the host's GUI thread every period until
// it is unregistered.
class ITimerHandler : public FUnknown
{
public:
    virtual void onTimer() = 0;

    static constexpr TUID iid = STEINBERG_IID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

// The host's GUI-thread loop as a plug-in registers with it (asked of the
// plug frame).
class IRunLoop : public FUnknown
{
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

} // namespace Linux

static_assert(sizeof(ViewRect) == 16, "ViewRect");

} // namespace Steinberg
