#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel::Platform;
using Tavrel::Platform::Testing::CEventInjector;
using Tavrel::Platform::Testing::CMenuResponder;

namespace {

int s_actions = 0;
void CountAction(id, SEL, id) { ++s_actions; }

// A target whose `act:` counts.
id MakeTarget()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(GetRootClass(), "ControlsTest_Target", 0);
        AddMethod(c, "act:", &CountAction);
        objc_registerClassPair(c);
        return c;
    }();
    return class_createInstance(cls, 0);
}

class ControlsTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        s_actions = 0;
        window = Testing::MakeHostWindow(200, 100);
        target = MakeTarget();
    }
    void TearDown() override
    {
        Send<void>(window, "close");
        window->Release();
        target->Release();
        CPlatformTest::TearDown();
    }

    NSButton* AddButton(NSUInteger type)
    {
        NSButton* button = Send<NSButton*>(Send<id>(NSButton::GetNativeClass(), "alloc"), "initWithFrame:",
                                           NSMakeRect(10, 10, 50, 20));
        Send<void>(button, "setButtonType:", type);
        Send<void>(button, "setTarget:", target);
        Send<void>(button, "setAction:", sel_registerName("act:"));
        Send<void>(window->GetContentView(), "addSubview:", button);
        button->Release();
        return button;
    }

    NSWindow* window = nullptr;
    id target = nullptr;
};

} // namespace

TEST_F(ControlsTest, ButtonsClickOnAReleaseInsideAndToggleByType)
{
    const struct
    {
        NSUInteger type;
        NSInteger stateAfterClick;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}};
    CEventInjector mouse(window);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        s_actions = 0;
        NSButton* button = AddButton(c.type);
        // Content rows run top down: the button's frame (10, 10) from the
        // bottom of a 100-high content is rows 70 to 89.
        mouse.Click(20, 80);
        EXPECT_EQ(s_actions, 1);
        EXPECT_EQ(button->GetState(), c.stateAfterClick);
        mouse.Mouse(NSLeftMouseDown, 20, 80);
        mouse.Mouse(NSLeftMouseUp, 150, 10);
        EXPECT_EQ(s_actions, 1) << "released outside";
        Send<void>(button, "removeFromSuperview");
    }
}

TEST_F(ControlsTest, ReturnClicksTheDefaultButtonCellOnlyWhileItsButtonLives)
{
    NSButton* button = AddButton(0);
    Send<void>(window, "setDefaultButtonCell:", Send<NSButtonCell*>(button, "cell"));
    CEventInjector keys(window);
    keys.Key(u'\r');
    EXPECT_EQ(s_actions, 1);
    Send<void>(button, "removeFromSuperview");
    ASSERT_NE(window->GetDefaultButtonCell(), nullptr);
    EXPECT_EQ(window->GetDefaultButtonCell()->GetControl(), nullptr);
    keys.Key(u'\r');
    EXPECT_EQ(s_actions, 1);
}

TEST_F(ControlsTest, TrackingSendsOnlyAnEnabledItemsActionAndDismissesWithoutAResponder)
{
    NSMenu* menu = Send<NSMenu*>(Send<id>(NSMenu::GetNativeClass(), "alloc"), "initWithTitle:", NSStringPboardType);
    NSString* none = NSString::Create("");
    for (int i = 0; i < 2; ++i)
    {
        NSMenuItem* item = Send<NSMenuItem*>(menu, "addItemWithTitle:action:keyEquivalent:", none,
                                             sel_registerName("act:"), none);
        Send<void>(item, "setTarget:", target);
    }
    none->Release();
    Send<void>(menu->GetItems()[1], "setEnabled:", NO);

    EXPECT_EQ(NSMenu::Track(menu), nullptr) << "nobody chooses";
    {
        CMenuResponder responder;
        responder.Choose({1});
        responder.Choose({0});
        responder.Choose({5});
        EXPECT_EQ(NSMenu::Track(menu), nullptr);
        EXPECT_EQ(NSMenu::Track(menu), menu->GetItems()[0]);
        EXPECT_EQ(NSMenu::Track(menu), nullptr);
        EXPECT_EQ(responder.GetShown().size(), 3u);
    }
    EXPECT_EQ(s_actions, 1);
    menu->Release();
}

TEST_F(ControlsTest, TheGeneralPasteboardIsTheProcesssOne)
{
    NSPasteboard* board = Send<NSPasteboard*>(NSPasteboard::GetNativeClass(), "generalPasteboard");
    const NSInteger before = Send<NSInteger>(board, "changeCount");
    NSString* text = NSString::Create("g\xC3\xA9n\xC3\xA9ral");
    NSArray* types = NSArray::Create({NSStringPboardType});
    EXPECT_EQ(Send<NSInteger>(board, "declareTypes:owner:", types, nullptr), before + 1);
    EXPECT_TRUE(Send<bool>(board, "setString:forType:", text, NSStringPboardType));
    CAutoreleasePoolGuard pool;
    NSData* data = NSPasteboard::GetGeneral()->DataForType(NSStringPboardType);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data->Bytes()), data->Length()), "g\xC3\xA9n\xC3\xA9ral");

    // Bytes without a final zero are read within their size.
    const char raw[3] = {'a', 'b', 'c'};
    NSData* two = NSData::Create(raw, 2);
    EXPECT_TRUE(NSPasteboard::GetGeneral()->SetDataForType(two, NSStringPboardType));
    two->Release();
    NSString* back = Send<NSString*>(board, "stringForType:", NSStringPboardType);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetUTF8(), "ab");
    text->Release();
    types->Release();
}
