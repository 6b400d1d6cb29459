#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/macos/NativeTargets.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Private;
using namespace Tavrel::Platform;

namespace {

// A fake owner: records which native events reached default processing and
// runs it against NSView, as a widget whose view class derives from NSView.
class CFakeOwner : public virtual IWindowProc
{
public:
    void CallNativeDefault(INativeEvent& event) override
    {
        reached.push_back(event.GetSelector() != nullptr ? sel_getName(event.GetSelector()) : "(empty)");
        event.ProcessDefault(NSView::GetNativeClass());
    }

    std::vector<std::string> reached;
};

class NativeTargetsTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        Testing::CPlatformTest::SetUp();
        m_view = class_createInstance(NSView::GetNativeClass(), 0);
    }
    void TearDown() override
    {
        for (NSEvent* event : m_events)
            event->Release();
        m_view->Release();
        Testing::CPlatformTest::TearDown();
    }

    // A mouse event as the native widget builds it for a callback.
    COSXNativeNSEvent& Native(const char* selector, NSEventType type)
    {
        m_events.push_back(Testing::MakeMouseEvent(type, nullptr, NSMakePoint(0, 0)));
        m_natives.emplace_back(m_view, sel_registerName(selector), m_events.back());
        return m_natives.back();
    }

    CFakeOwner m_owner;
    id m_view = nullptr;
    std::vector<NSEvent*> m_events;
    std::deque<COSXNativeNSEvent> m_natives;
};

} // namespace

TEST_F(NativeTargetsTest, TheDefaultMouseTargetPassesButtonsToThePlatformAndDropsTheRightClick)
{
    CNativeMouseTarget target(m_owner);
    struct SCase
    {
        const char* what;
        std::function<void(CNativeMouseTarget&, const IMouseEvent&)> send;
        const char* selector;
        bool reaches;
    };
    typedef const IMouseEvent& E;
    const SCase cases[] = {
        {"right down", [](CNativeMouseTarget& t, E e) { t.OnRightButtonDown(e); }, "rightMouseDown:", true},
        {"right up", [](CNativeMouseTarget& t, E e) { t.OnRightButtonUp(e); }, "rightMouseUp:", true},
        {"right click", [](CNativeMouseTarget& t, E e) { t.OnRightClick(e); }, "rightMouseUp:", false},
        {"right double click", [](CNativeMouseTarget& t, E e) { t.OnRightDoubleClick(e); }, "rightMouseUp:", true},
        {"left down", [](CNativeMouseTarget& t, E e) { t.OnLeftButtonDown(e); }, "mouseDown:", true},
        {"left up", [](CNativeMouseTarget& t, E e) { t.OnLeftButtonUp(e); }, "mouseUp:", true},
        {"left click", [](CNativeMouseTarget& t, E e) { t.OnLeftClick(e); }, "mouseUp:", true},
        {"left double click", [](CNativeMouseTarget& t, E e) { t.OnLeftDoubleClick(e); }, "mouseUp:", true},
        {"enter", [](CNativeMouseTarget& t, E e) { t.OnMouseEnter(e); }, "mouseEntered:", false},
        {"move", [](CNativeMouseTarget& t, E e) { t.OnMouseMove(e); }, "mouseMoved:", false},
        {"leave", [](CNativeMouseTarget& t, E e) { t.OnMouseLeave(e); }, "mouseExited:", false},
        {"hover", [](CNativeMouseTarget& t, E e) { t.OnMouseHover(e); }, "mouseMoved:", true},
        {"drag", [](CNativeMouseTarget& t, E e) { t.OnMouseDrag(e); }, "mouseDragged:", true},
    };
    for (const SCase& test : cases)
    {
        m_owner.reached.clear();
        COSXMouseEvent mouse(Native(test.selector, NSLeftMouseDown), false, false, false);
        test.send(target, mouse);
        EXPECT_EQ(m_owner.reached, test.reaches ? std::vector<std::string>{test.selector} : std::vector<std::string>{})
            << test.what;
    }
    m_owner.reached.clear();
    COSXMouseWheelEvent wheel(Native("scrollWheel:", NSScrollWheel));
    target.OnMouseWheel(wheel);
    EXPECT_EQ(m_owner.reached, std::vector<std::string>{"scrollWheel:"});
}

TEST_F(NativeTargetsTest, ARightClickSequenceReachesThePlatformAsDownAndUpOnly)
{
    CNativeMouseTarget target(m_owner);
    COSXNativeNSEvent& down = Native("rightMouseDown:", NSRightMouseDown);
    COSXNativeNSEvent& up = Native("rightMouseUp:", NSRightMouseUp);
    COSXMouseEvent downEvent(down, false, false, true);
    COSXMouseEvent upEvent(up, false, false, false);
    target.OnRightButtonDown(downEvent);
    target.OnRightButtonUp(upEvent);
    target.OnRightClick(upEvent);
    EXPECT_EQ(m_owner.reached, (std::vector<std::string>{"rightMouseDown:", "rightMouseUp:"}));
}

TEST_F(NativeTargetsTest, TheDefaultKeyboardTargetAcceptsNoKeyAndPassesTheRestOn)
{
    CNativeKeyboardTarget target(m_owner);
    m_events.push_back(Testing::MakeKeyEvent(NSKeyDown, u'a'));
    COSXNativeNSEvent native(m_view, sel_registerName("keyDown:"), m_events.back());
    COSXKeyEvent key(native);
    EXPECT_FALSE(target.AcceptsKey(key));
    EXPECT_TRUE(m_owner.reached.empty()) << "asking does not reach the platform";
    target.OnKeyDown(key);
    target.OnKeyUp(key);
    target.OnKeyNotification(key);
    COSXNativeEvent focus(m_view, sel_registerName("becomeFirstResponder"));
    CEvent focusEvent(focus);
    target.OnFocusGained(focusEvent);
    target.OnFocusLost(focusEvent);
    EXPECT_EQ(m_owner.reached, (std::vector<std::string>{"keyDown:", "keyDown:", "keyDown:", "becomeFirstResponder",
                                                        "becomeFirstResponder"}));
}

TEST_F(NativeTargetsTest, TheDefaultEventsHandlerKeepsWhatItCreatesAndPassesOnlyNotificationsOn)
{
    CNativeWidgetEventsHandler handler(m_owner);
    COSXOpenEvent open(Core::C2DRectangle(0, 0, 10, 10));
    EXPECT_TRUE(handler.OnCreate(open));
    COSXSizeEvent size(Core::C2DSize(1, 1));
    handler.OnSize(size);
    COSXPositionEvent position(Core::C2DPoint(1, 1));
    handler.OnMove(position);
    COSXNativeBoolEvent enable(m_view, sel_registerName("setEnabled:"), YES);
    COSXEnableEvent enableEvent(enable);
    handler.OnEnable(enableEvent);
    COSXNativeEvent notification(m_view, sel_registerName("viewDidMoveToWindow"));
    CEvent notificationEvent(notification);
    handler.OnWidgetNotification(notificationEvent);
    handler.OnClose(notificationEvent);
    EXPECT_TRUE(m_owner.reached.empty());
    handler.OnNotification(notificationEvent);
    handler.OnExtraNotification(notificationEvent);
    EXPECT_EQ(m_owner.reached, (std::vector<std::string>{"viewDidMoveToWindow", "viewDidMoveToWindow"}));
}

TEST_F(NativeTargetsTest, EventsWithAnEmptyNativeSideReachNothing)
{
    CNativeMouseTarget mouseTarget(m_owner);
    CNativeKeyboardTarget keyboardTarget(m_owner);
    CDummyEvent empty;
    CEvent event(empty);
    keyboardTarget.OnFocusGained(event);
    COSXNativeNSEvent& native = Native("flagsChanged:", NSFlagsChanged);
    COSXModifierKeyEvent modifier(native, IKeyEvent::kKeyAlt);
    keyboardTarget.OnKeyDown(modifier);
    EXPECT_EQ(m_owner.reached, (std::vector<std::string>{"(empty)", "(empty)"}))
        << "handed to the owner, whose default processing of them does nothing";
}
