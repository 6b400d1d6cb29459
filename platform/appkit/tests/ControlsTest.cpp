#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Painter.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/ScrollAndTabViews.h"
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

namespace {

bool IsNear(const Testing::CPixel& pixel, const CColour& colour, int tolerance = 8)
{
    auto near = [tolerance](unsigned value, double component) {
        return std::abs(static_cast<int>(value) - static_cast<int>(component * 255 + 0.5)) <= tolerance;
    };
    return near(pixel.r, colour.red) && near(pixel.g, colour.green) && near(pixel.b, colour.blue);
}

// The columns of a content row whose pixel is near the colour.
int CountNear(NSWindow* window, int row, int from, int to, const CColour& colour, int tolerance = 8)
{
    int count = 0;
    for (int x = from; x < to; ++x)
        count += IsNear(Testing::GetBackingPixel(window, x, row), colour, tolerance) ? 1 : 0;
    return count;
}

int s_wheels = 0;
void CountWheel(id, SEL, id) { ++s_wheels; }

} // namespace

// A text field shows its text; while it is edited in the key window, the
// editor's text with the selection shaded, or the caret after what was
// typed. The press that began the session keeps the whole text selected;
// the next one places the caret.
TEST_F(ControlsTest, AnEditedFieldShowsItsSelectionOrItsCaretAndAPressPlacesTheCaret)
{
    NSTextField* field = Send<NSTextField*>(Send<id>(NSTextField::GetNativeClass(), "alloc"), "initWithFrame:",
                                            NSMakeRect(10, 40, 150, 24));
    NSString* text = NSString::Create("abc");
    Send<void>(field, "setStringValue:", text);
    text->Release();
    Send<void>(window->GetContentView(), "addSubview:", field);
    field->Release();
    // Content rows: the field's rows are 100 - 64 = 36 to 59.
    const int middle = 47;
    Testing::DisplayWindow(window);
    EXPECT_EQ(CountNear(window, middle, 14, 60, Colours::kSelection), 0);
    EXPECT_GT(CountNear(window, middle, 14, 40, Colours::kText), 0) << "the text";

    ASSERT_TRUE(Send<bool>(window, "makeFirstResponder:", static_cast<NSResponder*>(field)));
    ASSERT_TRUE(field->IsEditing());
    Testing::DisplayWindow(window);
    EXPECT_GT(CountNear(window, middle, 14, 30, Colours::kSelection), 3) << "all of it selected";

    CEventInjector input(window);
    input.Type(u"xy");
    Testing::DisplayWindow(window);
    EXPECT_EQ(CountNear(window, middle, 14, 60, Colours::kSelection), 0);
    const int caret = 10 + 4 + static_cast<int>(MeasureText("xy"));
    EXPECT_TRUE(IsNear(Testing::GetBackingPixel(window, caret, middle), Colours::kText, 40)) << "the caret";
    EXPECT_FALSE(IsNear(Testing::GetBackingPixel(window, caret + 6, middle), Colours::kText, 40));

    // A session begun by a press: that press keeps the selection, the next
    // one at the start places the caret there.
    Send<bool>(window, "makeFirstResponder:", static_cast<NSResponder*>(window));
    input.Click(100, middle);
    ASSERT_TRUE(field->IsEditing());
    EXPECT_EQ(field->GetEditor()->GetSelection().length, 2u);
    input.Click(14, middle);
    EXPECT_EQ(field->GetEditor()->GetSelection().location, 0u);
    EXPECT_EQ(field->GetEditor()->GetSelection().length, 0u);
}

// A switch shows a tick only when on; the window's default button has the
// emphasised border.
TEST_F(ControlsTest, ASwitchShowsItsStateAndTheDefaultButtonStandsOut)
{
    NSButton* check = AddButton(3);
    Send<void>(check, "setFrame:", NSMakeRect(10, 10, 80, 18));
    NSButton* push = AddButton(0);
    Send<void>(push, "setFrame:", NSMakeRect(100, 40, 80, 24));
    // Content rows: the switch 72 to 89, its box from column 11; the push
    // button's left edge at column 100, rows 36 to 59.
    Testing::DisplayWindow(window);
    EXPECT_EQ(CountNear(window, 82, 11, 26, Colours::kSelection), 0);
    EXPECT_EQ(CountNear(window, 47, 100, 102, Colours::kFocus), 0);
    Send<void>(check, "setState:", NSInteger(1));
    Send<void>(window, "setDefaultButtonCell:", Send<NSButtonCell*>(push, "cell"));
    Send<void>(push, "setNeedsDisplay:", YES);
    Testing::DisplayWindow(window);
    int ticked = 0;
    for (int row = 74; row < 88; ++row)
        ticked += CountNear(window, row, 11, 26, Colours::kSelection, 40);
    EXPECT_GT(ticked, 3);
    EXPECT_GT(CountNear(window, 47, 100, 102, Colours::kFocus), 0);
}

// The wheel over a scroll view with more to show than fits scrolls it,
// three lines a notch and not past the document's end, and the view under
// the pointer does not get it; with a document that fits, that view does.
TEST_F(ControlsTest, TheWheelScrollsAScrollViewThatHasMoreToShow)
{
    static Class wheeled = [] {
        Class c = objc_allocateClassPair(NSView::GetNativeClass(), "ControlsTest_Wheeled", 0);
        AddMethod(c, "scrollWheel:", &CountWheel);
        objc_registerClassPair(c);
        return c;
    }();
    NSScrollView* scroller = Send<NSScrollView*>(Send<id>(NSScrollView::GetNativeClass(), "alloc"), "initWithFrame:",
                                                 NSMakeRect(0, 0, 100, 50));
    NSView* document = Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:",
                                     NSMakeRect(0, 0, 100, 200));
    NSView* inside = Send<NSView*>(Send<id>(wheeled, "alloc"), "initWithFrame:", NSMakeRect(0, 0, 100, 200));
    Send<void>(document, "addSubview:", inside);
    Send<void>(scroller, "setDocumentView:", document);
    Send<void>(window->GetContentView(), "addSubview:", scroller);
    s_wheels = 0;
    // The clip is not flipped: the document's bottom shows first, and the
    // wheel up brings its top into view, 30 rows a notch.
    Testing::Post(Testing::MakeScrollWheelEvent(1, window, NSMakePoint(20, 20)));
    EXPECT_EQ(document->GetFrame().origin.y, -30);
    for (int i = 0; i < 10; ++i)
        Testing::Post(Testing::MakeScrollWheelEvent(1, window, NSMakePoint(20, 20)));
    EXPECT_EQ(document->GetFrame().origin.y, -150) << "no further than the top";
    EXPECT_EQ(s_wheels, 0);

    Send<void>(document, "setFrameSize:", NSMakeSize(100, 40));
    Send<void>(document, "setFrameOrigin:", NSMakePoint(0, 0));
    Testing::Post(Testing::MakeScrollWheelEvent(1, window, NSMakePoint(20, 20)));
    EXPECT_EQ(s_wheels, 1);
    EXPECT_EQ(document->GetFrame().origin.y, 0);
    for (NSView* view : {static_cast<NSView*>(scroller), document, inside})
        view->Release();
}
