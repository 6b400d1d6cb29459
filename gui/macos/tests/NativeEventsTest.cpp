#include <gtest/gtest.h>

#include <string>

#include "gui/macos/NativeEvents.h"
#include "gui/macos/RuntimeClasses.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Private;
using namespace Tavrel::Platform;

namespace {

class NativeEventsTest : public Testing::CPlatformTest
{
protected:
    void TearDown() override
    {
        for (id object : m_objects)
            object->Release();
        Testing::CPlatformTest::TearDown();
    }

    // Released at the end of the test.
    template <class T>
    T* Keep(T* object)
    {
        m_objects.push_back(object);
        return object;
    }

    std::vector<id> m_objects;
};

// A superclass with its own implementations that count their calls, and a
// subclass overriding them, standing for a framework view class over an
// AppKit class.
struct CCounts
{
    int superMouseDown = 0;
    int subclassMouseDown = 0;
    NSEvent* lastEvent = nullptr;
    int superDraws = 0;
    NSRect lastRect{{0, 0}, {0, 0}};
};
CCounts s_counts;

void SuperMouseDown(id, SEL, id event)
{
    ++s_counts.superMouseDown;
    s_counts.lastEvent = dynamic_cast<NSEvent*>(event);
}
void SubclassMouseDown(id, SEL, id) { ++s_counts.subclassMouseDown; }
BOOL SuperAnswersYes(id, SEL) { return YES; }
void SuperDrawRect(id, SEL, NSRect rect)
{
    ++s_counts.superDraws;
    s_counts.lastRect = rect;
}

Class GetTestSuperclass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSView::GetNativeClass(), "NativeEventsTest_Super", 0);
        AddMethod(c, "mouseDown:", &SuperMouseDown);
        AddMethod(c, "acceptsFirstResponder", &SuperAnswersYes);
        AddMethod(c, "drawRect:", &SuperDrawRect);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

Class GetTestSubclass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(GetTestSuperclass(), "NativeEventsTest_Sub", 0);
        AddMethod(c, "mouseDown:", &SubclassMouseDown);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

} // namespace

TEST_F(NativeEventsTest, KeysMapOntoTheToolkitsCodes)
{
    typedef IKeyEvent K;
    struct SCase
    {
        const char* key;
        std::u16string characters;
        NSUInteger flags;
        K::EKeyCode code;
        int character;
    };
    const SCase cases[] = {
        {"forward delete", {NSDeleteFunctionKey}, NSFunctionKeyMask, K::kKeyDelete, 0x28},
        {"delete character with the function flag", {0x7F}, NSFunctionKeyMask, K::kKeyDelete, 0x7F},
        {"backspace", {0x7F}, 0, K::kKeyBackspace, 0x7F},
        {"F1", {NSF1FunctionKey}, NSFunctionKeyMask, K::kKeyCharacter, 4},
        {"F35", {NSF35FunctionKey}, NSFunctionKeyMask, K::kKeyCharacter, 0x26},
        {"Home", {NSHomeFunctionKey}, NSFunctionKeyMask, K::kKeyCharacter, 0x29},
        {"Print Screen", {NSPrintScreenFunctionKey}, NSFunctionKeyMask, K::kKeyCharacter, 0x2E},
        {"Delete Char", {NSDeleteCharFunctionKey}, NSFunctionKeyMask, K::kKeyCharacter, 0x3E},
        {"menu", {NSMenuFunctionKey}, NSFunctionKeyMask, K::kKeyAlt, 0x35},
        {"User", {NSUserFunctionKey}, NSFunctionKeyMask, K::kKeyOther, 0x36},
        {"Insert Line", {NSInsertLineFunctionKey}, NSFunctionKeyMask, K::kKeyOther, 0x3B},
        {"Prev", {NSPrevFunctionKey}, NSFunctionKeyMask, K::kKeyOther, 0x3F},
        {"Mode Switch", {NSModeSwitchFunctionKey}, NSFunctionKeyMask, K::kKeyOther, 0x47},
        {"Return", {13}, 0, K::kKeyReturn, 13},
        {"Tab", {9}, 0, K::kKeyTab, 9},
        {"Escape", {27}, 0, K::kKeyEscape, 27},
        {"Space", {32}, 0, K::kKeySpace, 32},
        {"Up", {NSUpArrowFunctionKey}, NSFunctionKeyMask, K::kKeyUp, 0x00},
        {"Down", {NSDownArrowFunctionKey}, NSFunctionKeyMask, K::kKeyDown, 0x01},
        {"Left", {NSLeftArrowFunctionKey}, NSFunctionKeyMask, K::kKeyLeft, 0x02},
        {"Right", {NSRightArrowFunctionKey}, NSFunctionKeyMask, K::kKeyRight, 0x03},
        {"Page Up", {NSPageUpFunctionKey}, NSFunctionKeyMask, K::kKeyPageUp, 0x2C},
        {"Page Down", {NSPageDownFunctionKey}, NSFunctionKeyMask, K::kKeyPageDown, 0x2D},
        {"a", {'a'}, 0, K::kKeyCharacter, 'a'},
        {"control character", {1}, NSControlKeyMask, K::kKeyCharacter, 1},
        {"e acute keeps only its low byte", {0xE9}, 0, K::kKeyCharacter, static_cast<signed char>(0xE9)},
        {"two units", {0xD83D, 0xDE00}, 0, K::kKeyOther, -1},
        {"no text", {}, 0, K::kKeyOther, -1},
    };
    id view = Keep(class_createInstance(NSView::GetNativeClass(), 0));
    for (const SCase& test : cases)
    {
        for (NSEventType type : {NSEventType(NSKeyDown), NSEventType(NSKeyUp)})
        {
            NSEvent* event = Keep(Testing::MakeKeyEvent(type, test.characters, test.characters, test.flags));
            COSXNativeNSEvent native(view, sel_registerName("keyDown:"), event);
            COSXKeyEvent key(native);
            EXPECT_EQ(key.GetKeyCode(), test.code) << test.key;
            EXPECT_EQ(key.GetCharacter(), static_cast<signed char>(test.character)) << test.key;
            EXPECT_EQ(key.GetRepeatCount(), 1);
        }
    }
}

TEST_F(NativeEventsTest, TheCharacterIsTheTextWithModifiersAndTheCodeTheTextWithout)
{
    NSEvent* event = Keep(Testing::MakeKeyEvent(NSKeyDown, u"\u00e5", u"a", NSAlternateKeyMask));
    COSXNativeNSEvent native(nullptr, nullptr, event);
    COSXKeyEvent key(native);
    EXPECT_EQ(key.GetKeyCode(), IKeyEvent::kKeyCharacter);
    EXPECT_EQ(key.GetCharacter(), static_cast<signed char>(0xE5));
    EXPECT_TRUE(key.IsModifierDown(kModifierAlt));
}

TEST_F(NativeEventsTest, FlagsChangesAndOtherEventsMapOntoCodes)
{
    struct SCase
    {
        NSEventType type;
        NSUInteger flags;
        IKeyEvent::EKeyCode code;
    };
    const SCase cases[] = {
        {NSFlagsChanged, NSAlternateKeyMask | NSShiftKeyMask, IKeyEvent::kKeyAlt},
        {NSFlagsChanged, NSAlternateKeyMask, IKeyEvent::kKeyAlt},
        {NSFlagsChanged, NSShiftKeyMask, IKeyEvent::kKeyShift},
        {NSFlagsChanged, NSControlKeyMask | NSCommandKeyMask, IKeyEvent::kKeyOther},
        {NSLeftMouseDown, 0, IKeyEvent::kKeyOther},
    };
    for (const SCase& test : cases)
    {
        NSEvent* event = Keep(Testing::MakeFlagsChangedEvent(test.flags));
        event->type = test.type;
        EXPECT_EQ(OSX::GetKeyCode(event), test.code) << test.type << " " << test.flags;
    }
    EXPECT_EQ(OSX::GetKeyCode(nullptr), IKeyEvent::kKeyOther);
}

TEST_F(NativeEventsTest, ModifiersAreOptionShiftAndControlOnly)
{
    struct SCase
    {
        NSUInteger flags;
        bool alt, shift, control;
    };
    const SCase cases[] = {
        {NSAlternateKeyMask, true, false, false},
        {NSShiftKeyMask, false, true, false},
        {NSControlKeyMask, false, false, true},
        {NSCommandKeyMask | NSAlphaShiftKeyMask | NSFunctionKeyMask, false, false, false},
        {NSAlternateKeyMask | NSShiftKeyMask | NSControlKeyMask, true, true, true},
    };
    for (const SCase& test : cases)
    {
        NSEvent* event = Keep(Testing::MakeFlagsChangedEvent(test.flags));
        EXPECT_EQ(OSX::IsModifierDown(kModifierAlt, event), test.alt) << test.flags;
        EXPECT_EQ(OSX::IsModifierDown(kModifierShift, event), test.shift) << test.flags;
        EXPECT_EQ(OSX::IsModifierDown(kModifierControl, event), test.control) << test.flags;
        EXPECT_FALSE(OSX::IsModifierDown(static_cast<EModifierKey>(3), event));
    }
    EXPECT_FALSE(OSX::IsModifierDown(kModifierAlt, nullptr));
}

TEST_F(NativeEventsTest, TheWheelDeltaIsTruncatedTowardZero)
{
    const struct
    {
        CGFloat delta;
        int expected;
    } cases[] = {{0.4f, 0}, {-0.4f, 0}, {-2.7f, -2}, {2.7f, 2}, {1.0f, 1}, {-1.0f, -1}, {0.0f, 0}};
    for (const auto& test : cases)
    {
        NSEvent* event = Keep(Testing::MakeScrollWheelEvent(test.delta));
        COSXNativeNSEvent native(nullptr, nullptr, event);
        EXPECT_EQ(COSXMouseWheelEvent(native).GetDelta(), test.expected) << test.delta;
    }
}

TEST_F(NativeEventsTest, AMousePositionIsInTheViewsTopLeftCoordinatesTruncated)
{
    NSWindow* window = Keep(Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"),
                                            "initWithContentRect:styleMask:backing:defer:",
                                            NSMakeRect(0, 0, 200, 200), NSUInteger(NSBorderlessWindowMask),
                                            NSUInteger(NSBackingStoreBuffered), NO));
    NSView* view = Keep(Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:",
                                      NSMakeRect(20, 30, 80, 100)));
    Send<void>(Send<id>(window, "contentView"), "addSubview:", view);
    const struct
    {
        NSPoint inWindow;
        Core::C2DPoint expected;
    } cases[] = {
        {{20, 30}, {0, 99}},     // the bottom edge
        {{20, 129.5f}, {0, 0}},  // 99 - 99.5 truncates to 0
        {{25.9f, 129}, {5, 0}},  // the top row
        {{30, 80}, {10, 49}},
    };
    for (const auto& test : cases)
    {
        NSEvent* event = Keep(Testing::MakeMouseEvent(NSLeftMouseDown, window, test.inWindow));
        COSXNativeNSEvent native(view, sel_registerName("mouseDown:"), event);
        COSXMouseEvent mouse(native, true, false, false);
        EXPECT_EQ(mouse.GetPosition(), test.expected) << test.inWindow.x << ", " << test.inWindow.y;
    }
    // No event, or a sender that is no view: (0, 0).
    COSXNativeNSEvent noEvent(view, sel_registerName("mouseDown:"), window);
    EXPECT_EQ(COSXMouseEvent(noEvent, true, true, true).GetPosition(), Core::C2DPoint());
    NSEvent* event = Keep(Testing::MakeMouseEvent(NSLeftMouseDown, window, NSMakePoint(30, 80)));
    COSXNativeNSEvent notAView(window, sel_registerName("mouseDown:"), event);
    EXPECT_EQ(COSXMouseEvent(notAView, true, false, false).GetPosition(), Core::C2DPoint());
    Send<void>(view, "removeFromSuperview");
}

TEST_F(NativeEventsTest, ButtonsAreTheRecordedStatesAndOnlyTheThreeButtonsCount)
{
    NSEvent* event = Keep(Testing::MakeMouseEvent(NSRightMouseDown, nullptr, NSMakePoint(0, 0)));
    COSXNativeNSEvent native(nullptr, nullptr, event);
    struct SCase
    {
        bool left, middle, right;
    };
    const SCase cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const SCase& test : cases)
    {
        COSXMouseEvent mouse(native, test.left, test.middle, test.right);
        EXPECT_EQ(mouse.IsButtonDown(kButtonLeft), test.left);
        EXPECT_EQ(mouse.IsButtonDown(kButtonMiddle), test.middle);
        EXPECT_EQ(mouse.IsButtonDown(kButtonRight), test.right);
        EXPECT_FALSE(mouse.IsButtonDown(static_cast<EMouseButton>(3)));
        EXPECT_EQ(mouse.IsAnyButtonDown(), test.left || test.middle || test.right);
    }
    // Without an NSEvent no button is down.
    COSXNativeNSEvent empty(nullptr, nullptr, nullptr);
    EXPECT_FALSE(COSXMouseEvent(empty, true, true, true).IsAnyButtonDown());
}

TEST_F(NativeEventsTest, DefaultProcessingReachesTheSuperclassesMethodOnceAndSkipsOneWithout)
{
    id view = Keep(class_createInstance(GetTestSubclass(), 0));
    NSEvent* event = Keep(Testing::MakeMouseEvent(NSLeftMouseDown, nullptr, NSMakePoint(1, 2)));
    s_counts = CCounts();

    COSXNativeNSEvent native(view, sel_registerName("mouseDown:"), event);
    native.ProcessDefault(GetTestSuperclass());
    EXPECT_EQ(s_counts.superMouseDown, 1);
    EXPECT_EQ(s_counts.subclassMouseDown, 0) << "the subclass's own method is not run again";
    EXPECT_EQ(s_counts.lastEvent, event);

    // The root class has no mouseDown:, the selector is skipped silently;
    // so is an event without NSEvent, a null selector or superclass.
    native.ProcessDefault(GetRootClass());
    COSXNativeNSEvent withoutEvent(view, sel_registerName("mouseDown:"), view);
    withoutEvent.ProcessDefault(GetTestSuperclass());
    COSXNativeNSEvent withoutSelector(view, nullptr, event);
    withoutSelector.ProcessDefault(GetTestSuperclass());
    native.ProcessDefault(nullptr);
    EXPECT_EQ(s_counts.superMouseDown, 1);

    COSXNativeDrawEvent draw(view, sel_registerName("drawRect:"), NSMakeRect(1, 2, 3, 4));
    draw.ProcessDefault(GetTestSuperclass());
    EXPECT_EQ(s_counts.superDraws, 1);
    EXPECT_TRUE(NSEqualRects(s_counts.lastRect, NSMakeRect(1, 2, 3, 4)));
    EXPECT_EQ(draw.GetData(), &draw.rect);
}

TEST_F(NativeEventsTest, BoolAndHitTestAnswersComeBackInTheEvent)
{
    NSView* parent = Keep(Send<NSView*>(Send<id>(NSView::GetNativeClass(), "alloc"), "initWithFrame:",
                                        NSMakeRect(0, 0, 100, 100)));
    NSView* child = Keep(Send<NSView*>(Send<id>(GetTestSubclass(), "alloc"), "initWithFrame:",
                                       NSMakeRect(10, 10, 20, 20)));
    Send<void>(parent, "addSubview:", child);

    COSXNativeBoolReturnEvent accepts(child, sel_registerName("acceptsFirstResponder"));
    EXPECT_EQ(accepts.result, NO);
    accepts.ProcessDefault(GetTestSuperclass());
    EXPECT_EQ(accepts.result, YES);
    COSXNativeBoolReturnEvent rootAnswer(child, sel_registerName("acceptsFirstResponder"));
    rootAnswer.ProcessDefault(NSView::GetNativeClass());
    EXPECT_EQ(rootAnswer.result, NO) << "NSResponder's answer";

    struct SCase
    {
        NSPoint point;
        bool hit;
    };
    const SCase cases[] = {{{15, 15}, true}, {{5, 5}, false}, {{29.5f, 29.5f}, true}, {{30, 30}, false}};
    for (const SCase& test : cases)
    {
        COSXNativeHitTestEvent hitTest(parent, sel_registerName("hitTest:"), test.point);
        EXPECT_EQ(hitTest.GetData(), &hitTest.point);
        hitTest.ProcessDefault(NSView::GetNativeClass());
        EXPECT_EQ(hitTest.hitView, test.hit ? static_cast<id>(child) : static_cast<id>(parent))
            << test.point.x << ", " << test.point.y;
    }
    Send<void>(child, "removeFromSuperview");
}

TEST_F(NativeEventsTest, SetterEventsPassTheirValueOn)
{
    NSControl* control = Keep(Send<NSControl*>(Send<id>(NSControl::GetNativeClass(), "alloc"), "init"));
    COSXNativeBoolEvent disable(control, sel_registerName("setEnabled:"), NO);
    COSXEnableEvent enableEvent(disable);
    EXPECT_FALSE(enableEvent.IsEnabled());
    EXPECT_EQ(&enableEvent.GetNativeEvent(), static_cast<INativeEvent*>(&disable));
    disable.ProcessDefault(NSControl::GetNativeClass());
    EXPECT_FALSE(Send<bool>(control, "isEnabled"));
}

TEST_F(NativeEventsTest, SynthesisedEventsHaveAnEmptyNativeSide)
{
    id view = Keep(class_createInstance(GetTestSubclass(), 0));
    NSEvent* event = Keep(Testing::MakeFlagsChangedEvent(NSShiftKeyMask));
    COSXNativeNSEvent native(view, sel_registerName("mouseDown:"), event);
    s_counts = CCounts();

    COSXModifierKeyEvent modifier(native, IKeyEvent::kKeyShift);
    COSXSizeEvent size(Core::C2DSize(3, 4));
    COSXPositionEvent position(Core::C2DPoint(5, 6));
    COSXOpenEvent open(Core::C2DRectangle(1, 2, 3, 4));
    const IEvent* events[] = {&modifier, &size, &position, &open};
    for (const IEvent* synthesised : events)
    {
        INativeEvent& side = synthesised->GetNativeEvent();
        side.ProcessDefault(GetTestSuperclass());
        EXPECT_EQ(side.GetSender(), nullptr);
        EXPECT_EQ(side.GetSelector(), nullptr);
        EXPECT_EQ(side.GetPlatformEvent(), nullptr);
        EXPECT_EQ(side.GetData(), nullptr);
    }
    EXPECT_EQ(s_counts.superMouseDown, 0);
    EXPECT_EQ(modifier.GetKeyCode(), IKeyEvent::kKeyShift);
    EXPECT_EQ(modifier.GetCharacter(), -1);
    EXPECT_TRUE(modifier.IsModifierDown(kModifierShift)) << "modifiers come from the held NSEvent";
    EXPECT_EQ(size.GetSize(), Core::C2DSize(3, 4));
    EXPECT_EQ(position.GetPosition(), Core::C2DPoint(5, 6));
    EXPECT_EQ(open.GetRectangle(), Core::C2DRectangle(1, 2, 3, 4));
}

TEST_F(NativeEventsTest, ACallbackArgumentThatIsNoEventGivesNeutralAnswers)
{
    id view = Keep(class_createInstance(NSView::GetNativeClass(), 0));
    COSXNativeNSEvent native(view, sel_registerName("keyDown:"), view);
    EXPECT_EQ(native.GetPlatformEvent(), nullptr);
    COSXKeyEvent key(native);
    EXPECT_EQ(key.GetKeyCode(), IKeyEvent::kKeyOther);
    EXPECT_EQ(key.GetCharacter(), -1);
    EXPECT_FALSE(key.IsModifierDown(kModifierShift));
    COSXMouseWheelEvent wheel(native);
    EXPECT_EQ(wheel.GetDelta(), 0);
}
