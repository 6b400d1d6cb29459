#include <gtest/gtest.h>

#include <string>

#include "gui/NativeFacade.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/macos/WidgetAdapter.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/macos/tests/support/TestWindow.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using namespace Tavrel::Platform;

namespace {

class NativeFacadeTest : public CWidgetTest
{
protected:
    NSView* AddForeignView(id parent, NSRect frame)
    {
        NSView* view = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:", frame);
        Send<void>(parent, "addSubview:", view);
        view->Release();
        return view;
    }
};

} // namespace

TEST_F(NativeFacadeTest, AViewOfAWidgetMovesThroughTheWidgetAForeignOneAlone)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(10, 10, 40, 30));
    CCounted absolute(widget->GetAbsolutePositionEventProvider());
    MoveNativeView(widget->GetNativeHandle(), Core::C2DVector(5, 7));
    EXPECT_EQ(widget->GetPosition(), Core::C2DPoint(15, 17));
    EXPECT_EQ(widget->GetAbsolutePosition(), Core::C2DPoint(15, 17));
    EXPECT_EQ(absolute.Count(), 1);
    EXPECT_EQ(GetNativeViewPosition(widget->GetNativeHandle()), Core::C2DPoint(15, 17));

    NSView* foreign = AddForeignView(Window()->GetContentView(), NSMakeRect(60, 20, 20, 20));
    const Core::C2DPoint before = GetNativeViewPosition(foreign);
    MoveNativeView(foreign, Core::C2DVector(3, 4));
    EXPECT_EQ(GetNativeViewPosition(foreign), Core::C2DPoint(before.x + 3, before.y + 4));
    EXPECT_EQ(OSX::FindWidgetAdapter(foreign), nullptr) << "a foreign view is not adopted by the facade";
    EXPECT_EQ(absolute.Count(), 1);
    EXPECT_FALSE(IsFrameworkView(foreign));
    EXPECT_TRUE(IsFrameworkView(widget->GetNativeHandle()));
}

TEST_F(NativeFacadeTest, SettersOfAWidgetsViewKeepTheWidgetRight)
{
    CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 40, 30));
    void* view = widget->GetNativeHandle();
    CCounted visible(widget->GetVisibleEventProvider());
    SetNativeViewVisible(view, false);
    EXPECT_FALSE(widget->IsVisible());
    EXPECT_FALSE(IsNativeViewShown(view));
    EXPECT_EQ(visible.Count(), 1);
    SetNativeViewVisible(view, true);
    SetNativeViewEnabled(view, false);
    EXPECT_FALSE(widget->IsEnabled());
    SetNativeViewSize(view, Core::C2DSize(55, 25));
    EXPECT_EQ(widget->GetSize(), Core::C2DSize(55, 25));
    EXPECT_EQ(GetNativeViewSize(view), Core::C2DSize(55, 25));
    EXPECT_EQ(GetNativeViewPlatformSize(view), Core::C2DSize(55, 25));
    EXPECT_EQ(GetNativeViewBounds(view), widget->GetSystemRectangle());
    EXPECT_EQ(GetNativeViewWindow(view), static_cast<void*>(Window()));
    EXPECT_TRUE(NativeViewHitTest(view, Core::C2DPoint(54, 24)));
    EXPECT_FALSE(NativeViewHitTest(view, Core::C2DPoint(55, 24)));

    // Tearing down the view leaves the widget without one.
    CCounted gone(widget->GetSystemObjectEventProvider());
    DestroyNativeView(view);
    EXPECT_FALSE(widget->HasSystemObject());
    EXPECT_EQ(gone.Count(), 1);
}

TEST_F(NativeFacadeTest, ReparentingBetweenWidgetsKeepsBothTreesAForeignParentOnlyTheViews)
{
    CLoggingWidget* parent = AddWidget(Core::C2DRectangle(0, 0, 100, 80));
    CLoggingWidget* other = AddWidget(Core::C2DRectangle(100, 0, 100, 80));
    CLoggingWidget* child = AddWidget(Core::C2DRectangle(5, 5, 10, 10), parent);
    SetNativeViewParent(child->GetNativeHandle(), other->GetNativeHandle());
    EXPECT_EQ(child->GetParent(), static_cast<IWidget*>(other));
    EXPECT_EQ(GetNativeParentView(child->GetNativeHandle()), other->GetNativeHandle());
    auto count = [](IWidget* widget) {
        Containers::IIterator<IWidget>* children = widget->GetChildren();
        int n = 0;
        for (children->GoFirst(); !children->IsEnd(); children->GoNext())
            ++n;
        delete children;
        return n;
    };
    EXPECT_EQ(count(parent), 0);
    EXPECT_EQ(count(other), 1);

    // A foreign parent: the view moves, the widget is not reparented by the
    // framework's own operation (the content view here is foreign).
    NSView* content = Window()->GetContentView();
    ASSERT_FALSE(IsFrameworkView(content));
    SetNativeViewParent(child->GetNativeHandle(), content);
    EXPECT_EQ(GetNativeParentView(child->GetNativeHandle()), static_cast<void*>(content));
}

TEST_F(NativeFacadeTest, WindowsOfTheFrameworkAnswerThroughTheirObject)
{
    CTestWindow window;
    window.SetSize(Core::C2DSize(120, 80));
    ASSERT_TRUE(window.CreateNative(nullptr));
    void* native = window.GetNativeHandle();
    EXPECT_TRUE(IsNativeWindowOpaque(native));
    SetNativeWindowAlpha(native, 0.5f);
    EXPECT_FLOAT_EQ(window.GetOpacity(), 0.5f);
    EXPECT_FALSE(IsNativeWindowOpaque(native));

    CCounted visible(window.GetVisibleEventProvider());
    ShowNativeWindow(native, false);
    EXPECT_FALSE(window.IsVisible());
    EXPECT_FALSE(IsNativeWindowVisible(native));
    EXPECT_EQ(visible.Count(), 1);

    SetNativeWindowPosition(native, Core::C2DPoint(30, 40));
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(30, 40));
    MoveNativeWindow(native, Core::C2DVector(5, -5));
    EXPECT_EQ(GetNativeWindowPosition(native), Core::C2DPoint(35, 35));
    EXPECT_EQ(GetNativeWindowSize(native), Core::C2DSize(120, 80));

    window.SetTitle("Mine");
    Core::CCharString title;
    GetNativeWindowTitle(native, title);
    EXPECT_STREQ(title.GetString(), "Mine");

    // A framework window takes a parent as its owner and closes with it.
    NSWindow* host = Platform::Testing::MakeHostWindow(50, 50);
    SetNativeWindowParent(native, host);
    EXPECT_EQ(GetNativeOwnerWindow(native), static_cast<void*>(host));
    Send<void>(host, "close");
    EXPECT_FALSE(window.HasSystemObject());
    host->Release();
}

TEST_F(NativeFacadeTest, ForeignWindowsGetTheNativeOperations)
{
    NSWindow* parent = Platform::Testing::MakeHostWindow(50, 50);
    NSWindow* window = Platform::Testing::MakeHostWindow(40, 30, 300, 300);
    Send<void>(parent, "setLevel:", NSInteger(3));
    SetNativeWindowParent(window, parent);
    EXPECT_EQ(window->GetParentWindow(), parent);
    EXPECT_EQ(window->GetLevel(), 3);
    EXPECT_EQ(GetNativeOwnerWindow(window), static_cast<void*>(parent));
    SetNativeWindowAlpha(window, 0.25f);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.25f);
    EXPECT_FALSE(IsNativeWindowOpaque(window));
    ShowNativeWindow(window, false);
    EXPECT_FALSE(IsNativeWindowVisible(window));
    EXPECT_EQ(GetWindowFromNativeWindow(window), nullptr) << "nothing was adopted";
    // Not a view: no window.
    EXPECT_EQ(GetNativeViewWindow(window), nullptr);
    CloseNativeWindow(window);
    EXPECT_EQ(window->GetParentWindow(), nullptr);
    Send<void>(parent, "close");
    window->Release();
    parent->Release();
}

TEST_F(NativeFacadeTest, EveryFunctionIsHarmlessForANullHandle)
{
    Core::C2DPoint point(3, 4);
    Core::CCharString title("kept");
    MoveNativeView(nullptr, Core::C2DVector(1, 1));
    SetNativeViewVisible(nullptr, false);
    SetNativeViewEnabled(nullptr, false);
    SetNativeViewSize(nullptr, Core::C2DSize(5, 5));
    DestroyNativeView(nullptr);
    BringNativeViewToFront(nullptr);
    PlaceNativeViewAbove(nullptr, nullptr);
    FocusNativeView(nullptr);
    ScreenToNativeView(nullptr, point);
    NativeViewToScreen(nullptr, point);
    SetNativeViewParent(nullptr, nullptr);
    SetNativeViewParent(nullptr, Window()->GetContentView());
    EXPECT_FALSE(IsNativeViewShown(nullptr));
    EXPECT_FALSE(IsNativeViewOpaque(nullptr));
    EXPECT_EQ(GetNativeViewPosition(nullptr), Core::C2DPoint());
    EXPECT_EQ(GetNativeViewScreenPosition(nullptr), Core::C2DPoint());
    EXPECT_EQ(GetNativeViewSize(nullptr), Core::C2DSize());
    EXPECT_EQ(GetNativeViewPlatformSize(nullptr), Core::C2DSize());
    EXPECT_EQ(GetNativeViewBounds(nullptr), Core::C2DRectangle());
    EXPECT_EQ(GetNativeParentView(nullptr), nullptr);
    EXPECT_EQ(GetNativeViewWindow(nullptr), nullptr);
    EXPECT_FALSE(NativeViewHasFocus(nullptr));
    EXPECT_FALSE(NativeViewHitTest(nullptr, Core::C2DPoint()));
    EXPECT_FALSE(IsFrameworkView(nullptr));

    SetNativeWindowPosition(nullptr, Core::C2DPoint(1, 1));
    MoveNativeWindow(nullptr, Core::C2DVector(1, 1));
    SetNativeWindowSize(nullptr, Core::C2DSize(5, 5));
    SetNativeWindowContentSize(nullptr, Core::C2DSize(5, 5));
    ShowNativeWindow(nullptr, true);
    CloseNativeWindow(nullptr);
    SetNativeWindowAlpha(nullptr, 0.5f);
    SetNativeWindowParent(nullptr, Window());
    SetNativeWindowParent(Window(), nullptr);
    EXPECT_FALSE(IsNativeWindowVisible(nullptr));
    EXPECT_EQ(GetNativeWindowSize(nullptr), Core::C2DSize());
    EXPECT_EQ(GetNativeWindowPosition(nullptr), Core::C2DPoint());
    EXPECT_EQ(GetNativeOwnerWindow(nullptr), nullptr);
    GetNativeWindowTitle(nullptr, title);
    // What nothing was done to is as it was.
    EXPECT_TRUE(Window()->IsOrderedIn());
    EXPECT_EQ(OSX::GetWidgetAdapterCount(), 0);
}

TEST_F(NativeFacadeTest, MessagesReturnOnceDismissedWithTheirStyle)
{
    Platform::Testing::CModalResponder responder;
    responder.PressButton(0);
    responder.PressButton(0);
    responder.PressButton(0);
    ShowInformationMessage(nullptr, "Info", "Title");
    ShowWarningMessage(nullptr, "Careful", "Title");
    ShowErrorMessage(Window(), "Broken", "Title");
    ASSERT_EQ(responder.GetShown().size(), 3u);
    const NSUInteger styles[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(responder.GetShown()[i].isAlert);
        EXPECT_EQ(responder.GetShown()[i].style, styles[i]) << i;
        EXPECT_EQ(responder.GetShown()[i].buttons.size(), 1u) << i;
    }
    EXPECT_EQ(responder.GetShown()[2].messageText, "Title");
    EXPECT_EQ(responder.GetShown()[2].informativeText, "Broken");
}

TEST_F(NativeFacadeTest, CursorsColoursAndPoints)
{
    EXPECT_EQ(CreateImageFileCursor("/some/cursor.png"), nullptr);
    void* arrow = GetNativeSystemCursor(0);
    EXPECT_EQ(arrow, Send<id>(objc_getClass("NSCursor"), "arrowCursor"));
    SetCurrentNativeCursor(GetNativeSystemCursor(12));
    EXPECT_EQ(GetCurrentNativeCursor(), GetNativeSystemCursor(12));
    SetCurrentNativeCursor(arrow);
    EXPECT_EQ(ToScreenPoint(Core::C2DPoint(-3, 9)), Core::C2DPoint(-3, 9));
    EXPECT_EQ(GetSystemColor(2), OSX::GetSystemColor(2));
}
