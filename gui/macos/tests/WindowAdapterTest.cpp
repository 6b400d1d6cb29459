#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/macos/WindowAdapter.h"
#include "gui/macos/tests/support/TestWindow.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using namespace Tavrel::Platform;

namespace {

// A foreign window class: counts its own key-downs and close requests,
// refuses to close while told so, and tells the class it had when it went.
int s_ownKeyDowns = 0;
int s_ownCloseRequests = 0;
std::vector<std::string> s_deallocatedAs;

void OwnKeyDown(id, SEL, id) { ++s_ownKeyDowns; }

BOOL OwnShouldClose(id, SEL, id)
{
    ++s_ownCloseRequests;
    return YES;
}

void RecordingDealloc(id self, SEL selector)
{
    s_deallocatedAs.push_back(object_getClassName(self));
    Class above = class_getSuperclass(objc_getClass("TestForeignWindow"));
    SendSuper<void>(objc_super{self, above}, selector);
}

Class ForeignWindowClass()
{
    static Class cls = [] {
        Class made = objc_allocateClassPair(NSWindow::GetNativeClass(), "TestForeignWindow", 0);
        AddMethod(made, "keyDown:", &OwnKeyDown);
        AddMethod(made, "windowShouldClose:", &OwnShouldClose);
        AddMethod(made, "dealloc", &RecordingDealloc);
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

std::string Prefix(const char* text, std::size_t length) { return std::string(text).substr(0, length); }

class WindowAdapterTest : public CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        s_ownKeyDowns = 0;
        s_ownCloseRequests = 0;
        s_deallocatedAs.clear();
    }

    // A titled, closable foreign window, shown and key; released when
    // closed, so that its close is its end.
    NSWindow* MakeForeignWindow()
    {
        NSWindow* window = Send<NSWindow*>(Send<id>(ForeignWindowClass(), "alloc"),
                                           "initWithContentRect:styleMask:backing:defer:", NSMakeRect(50, 50, 200, 100),
                                           NSUInteger(NSTitledWindowMask | NSClosableWindowMask),
                                           NSUInteger(NSBackingStoreBuffered), YES);
        Send<void>(window, "makeKeyAndOrderFront:", nullptr);
        return window;
    }

    static int Observations(NSWindow* window)
    {
        return NSNotificationCenter::GetDefault()->CountObservations(window);
    }
};

} // namespace

TEST_F(WindowAdapterTest, AnAdoptedWindowKeepsItsOwnHandlingAndReportsItsFrame)
{
    NSWindow* native = MakeForeignWindow();
    IWindow* window = OSX::GetOrAdoptWindow(native);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OSX::GetOrAdoptWindow(native), window) << "asking again answers the same adapter";
    EXPECT_EQ(GetWindowFromNativeWindow(native), window);
    EXPECT_EQ(static_cast<IWindow*>(OSX::FindWindowAdapter(native)), window);
    EXPECT_EQ(Prefix(object_getClassName(native), 17), "GUIWindowAdapter_");
    EXPECT_EQ(Observations(native), 3);
    EXPECT_EQ(window->GetNativeHandle(), static_cast<void*>(native));

    // Its own key handling still runs, once per key.
    Platform::Testing::CEventInjector(native).KeyDown(u'a');
    EXPECT_EQ(s_ownKeyDowns, 1);

    // Moves and resizes reach the framework window's events and caches.
    {
        CCounted frame(window->GetFrameChangedEventProvider());
        CCounted size(window->GetSizeChangedEventProvider());
        Send<void>(native, "setFrameOrigin:", NSMakePoint(70, 60));
        EXPECT_EQ(frame.Count(), 1);
        EXPECT_EQ(size.Count(), 0);
        EXPECT_EQ(window->GetPosition(), Core::C2DPoint(70, 1079 - 60 - 122));
        Send<void>(native, "setContentSize:", NSMakeSize(240, 120));
        EXPECT_EQ(frame.Count(), 2);
        EXPECT_EQ(size.Count(), 1);
        EXPECT_EQ(window->GetSystemSize(), Core::C2DSize(240, 120));
    }

    // Its own close behaviour is asked, and then the window closes; the
    // adapter's providers go with it, so the counters are never detached.
    int closed = 0;
    int gone = 0;
    struct CCount
    {
        int* count;
        void Execute() { ++*count; }
    } closedCount{&closed}, goneCount{&gone};
    Core::TCommand<CCount> closedCommand(&closedCount, &CCount::Execute);
    Core::TCommand<CCount> goneCommand(&goneCount, &CCount::Execute);
    window->GetClosedEventProvider().Connect(closedCommand);
    window->GetSystemObjectEventProvider().Connect(goneCommand);
    const int adapters = OSX::GetWindowAdapterCount();
    ClickCloseBox(native);
    EXPECT_EQ(s_ownCloseRequests, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(gone, 1);
    // The adapter went with the window; the window had its own class again.
    EXPECT_EQ(OSX::GetWindowAdapterCount(), adapters - 1);
    EXPECT_EQ(s_deallocatedAs, std::vector<std::string>{"TestForeignWindow"});
}

TEST_F(WindowAdapterTest, ClosingGivesTheClassBackAndDropsTheObservers)
{
    NSWindow* native = MakeForeignWindow();
    Send<void>(native, "setReleasedWhenClosed:", NO);
    IWindow* window = OSX::GetOrAdoptWindow(native);
    ASSERT_NE(window, nullptr);
    const int listed = OSX::GetWindowAdapterUnloadList().GetCount();
    bool destroyed = false;
    struct CFlag
    {
        bool* flag;
        void Execute() { *flag = true; }
    } flag{&destroyed};
    Core::TCommand<CFlag> command(&flag, &CFlag::Execute);
    dynamic_cast<CWindowRoot&>(*window).GetDestroyedEventProvider().Connect(command);

    Send<void>(native, "close");
    EXPECT_TRUE(destroyed) << "the adapter deletes itself";
    EXPECT_EQ(std::string(object_getClassName(native)), "TestForeignWindow");
    EXPECT_EQ(Observations(native), 0);
    EXPECT_EQ(OSX::FindWindowAdapter(native), nullptr);
    EXPECT_EQ(OSX::GetWindowAdapterUnloadList().GetCount(), listed - 1);
    native->Release();
}

TEST_F(WindowAdapterTest, DeletingAnAdapterLeavesTheWindowOpenAndAsItWas)
{
    NSWindow* native = MakeForeignWindow();
    IWindow* window = OSX::GetOrAdoptWindow(native);
    ASSERT_NE(window, nullptr);
    const int listed = OSX::GetWindowAdapterUnloadList().GetCount();
    delete window;
    EXPECT_TRUE(native->IsOrderedIn());
    EXPECT_EQ(std::string(object_getClassName(native)), "TestForeignWindow");
    EXPECT_EQ(Observations(native), 0);
    EXPECT_EQ(OSX::FindWindowAdapter(native), nullptr);
    EXPECT_EQ(GetWindowFromNativeWindow(native), nullptr);
    EXPECT_EQ(OSX::GetWindowAdapterUnloadList().GetCount(), listed - 1);
    // The window still closes by its own means.
    ClickCloseBox(native);
    EXPECT_EQ(s_ownCloseRequests, 1);
    EXPECT_EQ(s_deallocatedAs, std::vector<std::string>{"TestForeignWindow"});
}

TEST_F(WindowAdapterTest, NullFrameworkAndNonWindowHandles)
{
    EXPECT_EQ(OSX::GetOrAdoptWindow(nullptr), nullptr);

    // A framework window is answered as itself, never adopted.
    CTestWindow* own = AddWindow();
    ASSERT_TRUE(own->CreateNative(nullptr));
    const int adapters = OSX::GetWindowAdapterCount();
    EXPECT_EQ(OSX::GetOrAdoptWindow(own->GetNativeHandle()), static_cast<IWindow*>(own));
    EXPECT_EQ(OSX::GetWindowAdapterCount(), adapters);
    // Also a direct adapter of it holds nothing.
    CWindowAdapter direct(own->GetNativeHandle());
    EXPECT_FALSE(direct.HasSystemObject());
    EXPECT_EQ(GetWindowFromNativeWindow(own->GetNativeHandle()), static_cast<IWindow*>(own));

    // A view is no window: an adapter without a window, observing nothing.
    NSView* view = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:", NSMakeRect(0, 0, 5, 5));
    IWindow* adapter = OSX::GetOrAdoptWindow(view);
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->HasSystemObject());
    EXPECT_EQ(Observations(reinterpret_cast<NSWindow*>(view)), 0);
    EXPECT_EQ(std::string(object_getClassName(view)), "NSView");
    delete adapter;
    view->Release();
}

#ifdef TAVREL_ADAPTER_MODULE_PATH
TEST_F(WindowAdapterTest, UnloadingTheModuleGivesALiveWindowItsClassBack)
{
    void* module = dlopen(TAVREL_ADAPTER_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto adopt = reinterpret_cast<void* (*)(void*)>(dlsym(module, "TestModuleAdoptWindow"));
    ASSERT_NE(adopt, nullptr);
    NSWindow* native = MakeForeignWindow();
    Send<void>(native, "setReleasedWhenClosed:", NO);
    ASSERT_NE(adopt(native), nullptr);
    EXPECT_EQ(Prefix(object_getClassName(native), 17), "GUIWindowAdapter_");
    EXPECT_EQ(Observations(native), 3);
    EXPECT_EQ(OSX::FindWindowAdapter(native), nullptr) << "this copy knows nothing of the other's adapter";

    EXPECT_EQ(dlclose(module), 0);
    EXPECT_EQ(std::string(object_getClassName(native)), "TestForeignWindow");
    EXPECT_EQ(Observations(native), 0);
    // The window still works with its own class.
    Platform::Testing::CEventInjector(native).KeyDown(u'a');
    EXPECT_EQ(s_ownKeyDowns, 1);
    Send<void>(native, "close");
    native->Release();
}
#endif
