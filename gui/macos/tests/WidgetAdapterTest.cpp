#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/WidgetAdapter.h"
#include "gui/macos/WidgetIterator.h"
#include "gui/macos/tests/support/TestWidget.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using namespace Tavrel::Platform;

namespace {

// A foreign view class: counts its own mouseDown: and tells the class it had
// when it went.
int s_ownMouseDowns = 0;
std::vector<std::string> s_deallocatedAs;

void OwnMouseDown(id, SEL, id) { ++s_ownMouseDowns; }

void RecordingDealloc(id self, SEL selector)
{
    s_deallocatedAs.push_back(object_getClassName(self));
    Class above = class_getSuperclass(objc_getClass("TestForeignView"));
    SendSuper<void>(objc_super{self, above}, selector);
}

Class ForeignViewClass()
{
    static Class cls = [] {
        Class made = objc_allocateClassPair(NSView::GetNativeClass(), "TestForeignView", 0);
        AddMethod(made, "mouseDown:", &OwnMouseDown);
        AddMethod(made, "dealloc", &RecordingDealloc);
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

class WidgetAdapterTest : public CWidgetTest
{
protected:
    // A foreign view in the parent view (its only reference is the
    // parent's), at a frame in the parent's coordinates.
    NSView* AddForeignView(id parent, NSRect frame)
    {
        NSView* view = Send<NSView*>(Send<id>(ForeignViewClass(), "alloc"), "initWithFrame:", frame);
        Send<void>(parent, "addSubview:", view);
        view->Release();
        return view;
    }

    NSView* ContentView() { return Window()->GetContentView(); }
};

std::string Prefix(const std::string& text, std::size_t size) { return text.substr(0, size); }

struct CCounterCommand : public Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

} // namespace

TEST_F(WidgetAdapterTest, AnAdoptedViewIsAWidgetOfItsOwnSize)
{
    NSView* view = AddForeignView(ContentView(), NSMakeRect(10, 20, 80, 30));
    const int adapters = OSX::GetWidgetAdapterCount();
    IWidget* widget = OSX::GetOrAdoptWidget(view);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetNativeHandle(), static_cast<void*>(view));
    EXPECT_EQ(widget->GetSize(), Core::C2DSize(80, 30));
    EXPECT_EQ(widget->GetPosition(), Core::C2DPoint(10, 50)) << "its top-left corner in the content";
    const std::string name = object_getClassName(view);
    EXPECT_EQ(Prefix(name, 17), "GUIWidgetAdapter_");
    EXPECT_EQ(name.substr(name.size() - 16), "_TestForeignView");
    EXPECT_EQ(OSX::GetOrAdoptWidget(view), widget) << "one adapter per view";
    EXPECT_EQ(OSX::FindWidgetAdapter(view), widget);
    EXPECT_EQ(OSX::GetWidgetAdapterCount(), adapters + 1);
    EXPECT_EQ(NSNotificationCenter::GetDefault()->CountObservations(view), 1);
    EXPECT_EQ(view->GetTrackingAreas().size(), 1u);
}

TEST_F(WidgetAdapterTest, WhatNeedsNoAdapterGetsNone)
{
    EXPECT_EQ(OSX::GetOrAdoptWidget(nullptr), nullptr);
    CLoggingWidget* own = AddWidget(Core::C2DRectangle(0, 0, 10, 10));
    EXPECT_EQ(OSX::GetOrAdoptWidget(own->GetNativeHandle()), static_cast<IWidget*>(own));

    // A handle that is no view: an adapter without a view, answering its
    // cached values; deleting it leaves nothing behind.
    NSWindow* window = Window();
    const int adapters = OSX::GetWidgetAdapterCount();
    IWidget* orphan = OSX::GetOrAdoptWidget(window);
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(orphan->HasSystemObject());
    EXPECT_EQ(orphan->GetSize(), Core::C2DSize());
    EXPECT_EQ(OSX::GetWidgetAdapterCount(), adapters);
    const int listed = OSX::GetViewAdapterUnloadList().GetCount();
    delete orphan;
    EXPECT_EQ(OSX::GetViewAdapterUnloadList().GetCount(), listed - 1);
}

TEST_F(WidgetAdapterTest, AClickStillReachesTheViewsOwnClassAndIsReported)
{
    NSView* view = AddForeignView(ContentView(), NSMakeRect(0, 0, 50, 50));
    IWidget* widget = OSX::GetOrAdoptWidget(view);
    int raw = 0;
    struct CRaw : public Core::TIArgCommand<const IEvent&>
    {
        int* count;
        void Execute(const IEvent&) override { ++*count; }
    } listener;
    listener.count = &raw;
    widget->GetEventProvider().Connect(listener);
    s_ownMouseDowns = 0;
    Input().Mouse(NSLeftMouseDown, 10, 90);
    widget->GetEventProvider().DisconnectAll(&listener);
    EXPECT_EQ(s_ownMouseDowns, 1);
    EXPECT_EQ(raw, 1);
}

TEST_F(WidgetAdapterTest, TheAdapterGoesWithItsViewWhichGoesWithItsOwnClass)
{
    NSView* view = AddForeignView(ContentView(), NSMakeRect(0, 0, 50, 50));
    const int adapters = OSX::GetWidgetAdapterCount();
    const int listed = OSX::GetViewAdapterUnloadList().GetCount();
    IWidget* widget = OSX::GetOrAdoptWidget(view);
    CCounterCommand gone;
    widget->GetSystemObjectEventProvider().Connect(gone);
    s_deallocatedAs.clear();
    Send<void>(view, "removeFromSuperview"); // the last reference
    EXPECT_EQ(s_deallocatedAs, std::vector<std::string>{"TestForeignView"});
    EXPECT_EQ(OSX::GetWidgetAdapterCount(), adapters);
    EXPECT_EQ(OSX::GetViewAdapterUnloadList().GetCount(), listed);
    EXPECT_EQ(gone.count, 1);
}

TEST_F(WidgetAdapterTest, DeletingAnAdapterThatHoldsItsViewDetachesItFirst)
{
    NSView* view = AddForeignView(ContentView(), NSMakeRect(0, 0, 50, 50));
    IWidget* widget = OSX::GetOrAdoptWidget(view);
    delete widget;
    EXPECT_EQ(std::string(object_getClassName(view)), "TestForeignView");
    EXPECT_EQ(OSX::FindWidgetAdapter(view), nullptr);
    EXPECT_EQ(NSNotificationCenter::GetDefault()->CountObservations(view), 0);
    EXPECT_TRUE(view->GetTrackingAreas().empty());
    EXPECT_EQ(view->GetSuperview(), ContentView()) << "the foreign view stays where it is";
    EXPECT_NE(OSX::GetOrAdoptWidget(view), nullptr) << "and can be adopted again";
}

TEST_F(WidgetAdapterTest, AnAdoptedParentIsTheParentOfAWidget)
{
    NSView* host = AddForeignView(ContentView(), NSMakeRect(0, 0, 100, 100));
    CLoggingWidget widget;
    widget.SetSize(Core::C2DSize(10, 10));
    IWidget* hostWidget = OSX::GetOrAdoptWidget(host);
    ASSERT_TRUE(widget.CreateInWidget(*hostWidget));
    EXPECT_EQ(widget.GetParent(), hostWidget);
    widget.DestroySystemObject();
}

// --- The iterator -----------------------------------------------------------------

TEST_F(WidgetAdapterTest, TheIteratorVisitsEachChildOnceInBothDirections)
{
    CLoggingWidget* parent = AddWidget(Core::C2DRectangle(0, 0, 100, 100));
    CLoggingWidget* first = AddWidget(Core::C2DRectangle(0, 0, 10, 10), parent);
    NSView* foreign = AddForeignView(Send<id>(static_cast<id>(parent->GetNativeHandle()), "self"),
                                     NSMakeRect(20, 20, 10, 10));
    CLoggingWidget* last = AddWidget(Core::C2DRectangle(40, 40, 10, 10), parent);

    std::unique_ptr<Containers::IIterator<IWidget>> children(parent->GetChildren());
    std::vector<IWidget*> forward;
    for (children->GoFirst(); !children->IsEnd(); children->GoNext())
        forward.push_back(children->GetValue());
    ASSERT_EQ(forward.size(), 3u);
    EXPECT_EQ(forward[0], static_cast<IWidget*>(first));
    EXPECT_EQ(forward[1]->GetNativeHandle(), static_cast<void*>(foreign));
    EXPECT_EQ(forward[2], static_cast<IWidget*>(last));
    children->GoNext();
    EXPECT_TRUE(children->IsEnd()) << "past the end it stays there";

    std::vector<IWidget*> backward;
    for (children->GoLast(); !children->IsEnd(); children->GoPrevious())
        backward.push_back(children->GetValue());
    EXPECT_EQ(backward, (std::vector<IWidget*>{forward[2], forward[1], forward[0]}));
    EXPECT_EQ(OSX::GetOrAdoptWidget(foreign), forward[1]) << "the same adapter when asked again";

    // A view added during the walk is met at its place.
    children->GoFirst();
    NSView* added = AddForeignView(Send<id>(static_cast<id>(parent->GetNativeHandle()), "self"),
                                   NSMakeRect(60, 60, 10, 10));
    int count = 0;
    IWidget* seen = nullptr;
    for (; !children->IsEnd(); children->GoNext(), ++count)
        seen = children->GetValue();
    EXPECT_EQ(count, 4);
    EXPECT_EQ(seen->GetNativeHandle(), static_cast<void*>(added));
    children->Reset();
    EXPECT_TRUE(children->IsEnd());
    EXPECT_EQ(dynamic_cast<CWidgetIterator&>(*children).GetChildAt(0), static_cast<IWidget*>(first));
    EXPECT_EQ(dynamic_cast<CWidgetIterator&>(*children).GetChildAt(4), nullptr);
}

// --- Unload -------------------------------------------------------------------------

#ifdef TAVREL_ADAPTER_MODULE_PATH
TEST_F(WidgetAdapterTest, UnloadingTheModuleGivesALiveViewItsClassBack)
{
    void* module = dlopen(TAVREL_ADAPTER_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto adopt = reinterpret_cast<void* (*)(void*)>(dlsym(module, "TestModuleAdopt"));
    auto count = reinterpret_cast<int (*)()>(dlsym(module, "TestModuleAdapterCount"));
    ASSERT_NE(adopt, nullptr);
    NSView* view = AddForeignView(ContentView(), NSMakeRect(0, 0, 50, 50));
    ASSERT_NE(adopt(view), nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(Prefix(object_getClassName(view), 17), "GUIWidgetAdapter_");
    EXPECT_EQ(NSNotificationCenter::GetDefault()->CountObservations(view), 1);
    EXPECT_EQ(view->GetTrackingAreas().size(), 1u);
    EXPECT_EQ(OSX::FindWidgetAdapter(view), nullptr) << "this copy knows nothing of the other's adapter";

    EXPECT_EQ(dlclose(module), 0);
    EXPECT_EQ(std::string(object_getClassName(view)), "TestForeignView");
    EXPECT_EQ(NSNotificationCenter::GetDefault()->CountObservations(view), 0);
    EXPECT_TRUE(view->GetTrackingAreas().empty());
    // The view still works with its own class.
    s_ownMouseDowns = 0;
    Input().Mouse(NSLeftMouseDown, 10, 90);
    EXPECT_EQ(s_ownMouseDowns, 1);
    Input().MoveTo(10, 90);
}
#endif
