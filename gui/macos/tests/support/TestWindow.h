#pragma once

// Framework windows for tests: a window whose creation operation is chosen
// by the test, an events target that logs and may veto the creation, a
// counter of notifications, and a fixture that tears down what a test left.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GenericWindow.h"
#include "gui/macos/FrameWindow.h"
#include "gui/macos/Utilities.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

namespace Tavrel {
namespace GUI {
namespace Testing {

// Counts the notifications of a provider while it lives.
class CCounted
{
public:
    explicit CCounted(Core::IEventProvider& provider) : m_provider(provider), m_command(this, &CCounted::Add)
    {
        m_provider.Connect(m_command);
    }
    ~CCounted() { m_provider.DisconnectAll(&m_command); }
    CCounted(const CCounted&) = delete;
    CCounted& operator=(const CCounted&) = delete;
    int Count() const { return m_count; }

private:
    void Add() { ++m_count; }

    Core::IEventProvider& m_provider;
    Core::TCommand<CCounted> m_command;
    int m_count = 0;
};

class CTestWindow : public CWindow, public virtual IWidgetEventsTarget
{
public:
    enum class EKind
    {
        kWindow,
        kPanel,
        kPanelWithoutClose,
        kStyle,
        kBorderless
    };

    explicit CTestWindow(EKind kind = EKind::kWindow, unsigned flags = 0) : m_kind(kind), m_flags(flags) {}
    ~CTestWindow() override { BeginTeardown(); }

    std::vector<std::string> log;
    bool acceptCreation = true;
    // Run after the close callback is logged (a handler that deletes the
    // window).
    std::function<void()> afterClose;

    bool CreateNative(NativeWindowHandle owner) override
    {
        switch (m_kind)
        {
        case EKind::kPanel:
            return CreateNativePanel(owner);
        case EKind::kPanelWithoutClose:
            return CreateNativePanelWithoutClose(owner);
        case EKind::kStyle:
            return CreateNativeWindowWithStyle(owner, m_flags);
        case EKind::kBorderless:
            return CreateNativeWindowOfClass(owner, NSWindow::GetNativeClass(), "CWindow", NSBorderlessWindowMask);
        case EKind::kWindow:
            break;
        }
        return CreateNativeWindow(owner);
    }

    IWidgetEventsTarget* GetEventsTarget() override { return this; }

    // IWidgetEventsTarget
    void OnSize(const ISizeEvent&) override { log.push_back("size"); }
    void OnMove(const IPositionEvent&) override { log.push_back("move"); }
    void OnEnable(const IEnableEvent&) override { log.push_back("enable"); }
    void OnWidgetNotification(const IEvent&) override {}
    bool OnCreate(const IWindowCreateEvent& e) override
    {
        const Core::C2DRectangle r = e.GetRectangle();
        log.push_back("create " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width)
                      + " " + std::to_string(r.height));
        return acceptCreation;
    }
    void OnClose(const IEvent&) override
    {
        log.push_back("close");
        if (afterClose)
            afterClose();
    }
    void OnNotification(const IEvent&) override {}

    NSWindow* Native() const { return OSX::AsWindow(GetNativeHandle()); }

private:
    EKind m_kind;
    unsigned m_flags;
};

class CWindowTest : public Platform::Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        m_windows.clear();
        for (NSWindow* window : m_hosts)
        {
            Platform::Send<void>(window, "close");
            window->Release();
        }
        m_hosts.clear();
        Platform::Testing::Advance(1);
        Platform::Testing::CPlatformTest::TearDown();
    }

    // A window kept until the test ends.
    CTestWindow* AddWindow(CTestWindow::EKind kind = CTestWindow::EKind::kWindow, unsigned flags = 0)
    {
        m_windows.push_back(std::make_unique<CTestWindow>(kind, flags));
        return m_windows.back().get();
    }

    // A plain window made by the platform, closed when the test ends.
    NSWindow* AddHostWindow(int width = 300, int height = 200)
    {
        NSWindow* window = Platform::Testing::MakeHostWindow(width, height);
        m_hosts.push_back(window);
        return window;
    }

    // Deletes a window made by AddWindow before the end of the test.
    void DeleteWindow(CTestWindow* window)
    {
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it)
        {
            if (it->get() == window)
            {
                m_windows.erase(it);
                return;
            }
        }
    }
    // Forgets a window that was deleted otherwise.
    void ForgetWindow(CTestWindow* window)
    {
        for (auto& owned : m_windows)
        {
            if (owned.get() == window)
                owned.release();
        }
    }

    static void ClickCloseBox(void* window)
    {
        NSWindow* native = OSX::AsWindow(window);
        Platform::Send<void>(Platform::Send<id>(native, "standardWindowButton:", NSUInteger(NSWindowCloseButton)),
                             "performClick:", nullptr);
    }

private:
    std::vector<std::unique_ptr<CTestWindow>> m_windows;
    std::vector<NSWindow*> m_hosts;
};

} // namespace Testing
} // namespace GUI
} // namespace Tavrel
