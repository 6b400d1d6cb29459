#include <algorithm>

#include "platform/appkit/AppKit.h"
#include "platform/appkit/Services.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/RunLoop.h"
#include "platform/objc/Diagnostics.h"

using namespace Tavrel::Platform;

namespace {

NSApplication::IModalObserver* s_modalObserver = nullptr;
NSApplication::IEventTap* s_eventTap = nullptr;

id SharedApplication(id, SEL) { return NSApplication::GetShared(); }

} // namespace

NSApplication::NSApplication(Class cls) : NSResponder(cls) {}

Class NSApplication::GetNativeClass()
{
    static Class cls = BuildClass();
    return cls;
}

Class NSApplication::BuildClass()
{
    Class cls = AllocateNativeClass<NSApplication>("NSApplication", NSResponder::GetNativeClass());
    AddMethod<&NSApplication::KeyWindow>(cls, "keyWindow");
    AddMethod<&NSApplication::KeyWindow>(cls, "mainWindow");
    AddMethod<&NSApplication::Windows>(cls, "windows");
    AddMethod<&NSApplication::RunModalForWindow>(cls, "runModalForWindow:");
    AddMethod<&NSApplication::StopModal>(cls, "stopModal");
    AddMethod<&NSApplication::StopModalWithCode>(cls, "stopModalWithCode:");
    AddMethod<&NSApplication::AbortModal>(cls, "abortModal");
    AddMethod<&NSApplication::EndSheetReturnCode>(cls, "endSheet:returnCode:");
    AddMethod<&NSApplication::ModalWindow>(cls, "modalWindow");
    AddMethod<&NSApplication::SendEvent>(cls, "sendEvent:");
    AddMethod<&NSApplication::UpdateWindows>(cls, "updateWindows");
    AddMethod<&NSApplication::SendActionToFrom>(cls, "sendAction:to:from:");
    AddMethod(object_getClass(cls), "sharedApplication", &SharedApplication);
    objc_registerClassPair(cls);
    return cls;
}

NSApplication* NSApplication::GetShared()
{
    // Lives as long as the process.
    static NSApplication* application = new NSApplication;
    return application;
}

void NSApplication::SetModalObserver(IModalObserver* observer) { s_modalObserver = observer; }

NSApplication::IEventTap* NSApplication::SetEventTap(IEventTap* tap)
{
    IEventTap* previous = s_eventTap;
    s_eventTap = tap;
    return previous;
}

void NSApplication::AddWindow(NSWindow* window) { m_windows.push_back(window); }

void NSApplication::RemoveWindow(NSWindow* window)
{
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    m_ordered.erase(std::remove(m_ordered.begin(), m_ordered.end(), window), m_ordered.end());
    if (m_keyWindow == window)
        m_keyWindow = nullptr;
}

void NSApplication::OrderWindowFront(NSWindow* window) { PlaceWindow(window); }

void NSApplication::PlaceWindow(NSWindow* window, NSInteger place, NSWindow* relative)
{
    m_ordered.erase(std::remove(m_ordered.begin(), m_ordered.end(), window), m_ordered.end());
    if (!window->IsOrderedIn())
        return;
    // The list runs from the highest level down: the window goes behind
    // every window of a higher level and in front of every one of a lower.
    const NSInteger level = window->GetLevel();
    std::size_t first = 0;
    while (first < m_ordered.size() && m_ordered[first]->GetLevel() > level)
        ++first;
    std::size_t last = first;
    while (last < m_ordered.size() && m_ordered[last]->GetLevel() >= level)
        ++last;
    std::size_t index = first;
    auto found = std::find(m_ordered.begin(), m_ordered.end(), relative);
    if (relative != nullptr && found != m_ordered.end())
    {
        index = static_cast<std::size_t>(found - m_ordered.begin()) + (place == NSWindowBelow ? 1 : 0);
        index = std::max(first, std::min(last, index));
    }
    m_ordered.insert(m_ordered.begin() + static_cast<std::ptrdiff_t>(index), window);
}

void NSApplication::QueueWindowUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    PerformOnRunLoop(CFRunLoopGetMain(), kCFRunLoopCommonModes, [this] {
        m_updateQueued = false;
        Send<void>(this, "updateWindows");
    });
}

void NSApplication::UpdateWindows()
{
    const std::vector<NSWindow*> windows = m_windows;
    for (NSWindow* window : windows)
        window->Retain();
    for (NSWindow* window : windows)
    {
        Send<void>(window, "update");
        window->Release();
    }
}

void NSApplication::SetKeyWindow(NSWindow* window) { m_keyWindow = window; }

NSWindow* NSApplication::GetModalWindow() const
{
    return m_sessions.empty() ? nullptr : m_sessions.back()->window;
}

NSWindow* NSApplication::FindWindow(NSInteger number) const
{
    for (NSWindow* window : m_windows)
    {
        if (Send<NSInteger>(window, "windowNumber") == number)
            return window;
    }
    return nullptr;
}

NSArray* NSApplication::Windows()
{
    // A new array each time, autoreleased: a kept one would hold every
    // window it listed alive until the next call.
    NSArray* windows = NSArray::Create(std::vector<id>(m_windows.begin(), m_windows.end()));
    return Send<NSArray*>(windows, "autorelease");
}

namespace {

// The answer of a modal run that nobody can see: an alert answers its first
// button, any other window is cancelled; either way what it says is
// reported, so that it is not lost.
NSInteger AnswerUnattended(NSWindow* window)
{
    if (NSAlert* alert = NSAlert::FromWindow(window))
        return alert->AnswerUnattended();
    ReportMessage(EMessageLevel::kWarning, "No display to show the window \"%s\" on; its modal run is cancelled.",
                  window->GetTitle());
    return NSRunAbortedResponse;
}

} // namespace

NSInteger NSApplication::RunModalForWindow(NSWindow* window)
{
    if (window == nullptr)
        return NSRunAbortedResponse;
    CSession session{window, false, false, NSRunContinuesResponse};
    m_sessions.push_back(&session);
    window->Retain();
    Send<void>(window, "makeKeyAndOrderFront:", nullptr);
    // Nobody can answer a run that no display shows and no test answers.
    // In real time it must not wait at all; in virtual time it first runs
    // what the program scheduled in its mode (a time-out, a scripted
    // answer), and takes its unattended answer when nothing is left.
    const auto unattended = [] { return s_modalObserver == nullptr && NSWindow::GetPresenter() == nullptr; };
    if (s_modalObserver != nullptr)
        s_modalObserver->OnModalRunStarted(window);
    else if (unattended() && !IsClockVirtual())
        StopSession(session, AnswerUnattended(window));
    while (!session.stopped)
    {
        void* pool = AutoreleasePoolPush();
        session.running = true;
        const CFRunLoopRunResult result = CFRunLoopRunInMode(NSModalPanelRunLoopMode, 1e10, true);
        session.running = false;
        AutoreleasePoolPop(pool);
        if (session.stopped || result != kCFRunLoopRunFinished)
            continue;
        if (IsClockVirtual())
        {
            if (unattended())
                session.code = AnswerUnattended(window);
            else
            {
                // Nothing is scheduled that could end the run, and no answer came.
                ReportMessage(EMessageLevel::kError,
                              "The modal run of the window \"%s\" cannot end: nothing is scheduled and nobody answers "
                              "it; it is aborted.",
                              window->GetTitle());
                session.code = NSRunAbortedResponse;
            }
            break;
        }
        WaitForRunLoopWakeUp(0.1);
    }
    m_sessions.erase(std::find(m_sessions.begin(), m_sessions.end(), &session));
    window->Release();
    return session.code;
}

void NSApplication::StopSession(CSession& session, NSInteger code)
{
    if (session.stopped)
        return;
    session.stopped = true;
    session.code = code;
    // The run is woken so that it sees the stop; a stop before the run waits
    // needs no wake-up.
    if (session.running && &session == m_sessions.back())
        CFRunLoopStop(CFRunLoopGetCurrent());
}

void NSApplication::StopModal()
{
    if (!m_sessions.empty())
        StopSession(*m_sessions.back(), NSRunStoppedResponse);
}

void NSApplication::StopModalWithCode(NSInteger code)
{
    if (!m_sessions.empty())
        StopSession(*m_sessions.back(), code);
}

void NSApplication::AbortModal()
{
    if (!m_sessions.empty())
        StopSession(*m_sessions.back(), NSRunAbortedResponse);
}

void NSApplication::EndSheetReturnCode(NSWindow* sheet, NSInteger code)
{
    for (CSession* session : m_sessions)
    {
        if (session->window == sheet)
        {
            StopSession(*session, code);
            return;
        }
    }
}

void NSApplication::SendEvent(NSEvent* event)
{
    if (event == nullptr || event->window == nullptr)
        return;
    if (event->type == NSLeftMouseDown || event->type == NSRightMouseDown || event->type == NSOtherMouseDown
        || event->type == NSMouseMoved || event->type == NSLeftMouseDragged)
        NSEvent::SetMouseLocation(Send<NSPoint>(event->window, "convertBaseToScreen:", event->locationInWindow));
    if (s_eventTap != nullptr && s_eventTap->OnEvent(event))
    {
        QueueWindowUpdate();
        return;
    }
    // A modal run takes the input of every other window away.
    if (NSWindow* modal = GetModalWindow())
    {
        bool allowed = false;
        for (NSWindow* window = event->window; window != nullptr; window = window->GetParentWindow())
            allowed = allowed || window == modal;
        if (!allowed)
            return;
    }
    Send<void>(event->window, "sendEvent:", static_cast<id>(event));
    // After each event the windows are updated, as the platform's event loop
    // does.
    QueueWindowUpdate();
}

bool NSApplication::SendActionToFrom(SEL action, id target, id sender)
{
    if (action == nullptr)
        return false;
    if (target == nullptr)
    {
        NSWindow* window = m_keyWindow;
        for (NSResponder* responder = window != nullptr ? window->GetFirstResponder() : nullptr; responder != nullptr;
             responder = responder->NextResponder())
        {
            if (Send<bool>(responder, "respondsToSelector:", action))
            {
                target = responder;
                break;
            }
        }
    }
    if (target == nullptr || !Send<bool>(target, "respondsToSelector:", action))
        return false;
    Send<void>(target, action, sender);
    return true;
}

BOOL NSApplicationLoad()
{
    NSApplication::GetShared();
    return YES;
}

NSApplication* const NSApp = NSApplication::GetShared();

double NSAppKitVersionNumber = 1265;
