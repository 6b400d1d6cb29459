/*
 * Checks the platform-neutral event code with fake events and recording targets, without a real
 * window. The fakes give fixed answers, and the recorders note the name of the called operation
 * and the address of the event, so a test can tell that a forwarder called the matching operation
 * once and passed on the same object. Other tests cover the priority of the widget states, the
 * value that notifies its observers on changes, and the mouse event wrapper that shifts a
 * position. The mouse operations sit in one shared table, which serves the forwarding test and the
 * test of a forwarder without a target.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/Object.h"
#include "gui/macos/NativeEvents.h"

using namespace Tavrel;
using namespace Tavrel::GUI;

namespace {

// Answers true for the right button and for Shift alone, so a wrapper that mixed up its arguments
// could be told from one that passes them on. The position is a public field for the test to set.
class CFakeMouseEvent : public virtual IMouseEvent
{
public:
    INativeEvent& GetNativeEvent() const override { return native.GetNativeEvent(); }
    Core::C2DPoint GetPosition() const override { return position; }
    bool IsModifierDown(EModifierKey modifier) const override { return modifier == kModifierShift; }
    bool IsButtonDown(EMouseButton button) const override { return button == kButtonRight; }
    bool IsAnyButtonDown() const override { return true; }

    Core::C2DPoint position;
    // Gives GetNativeEvent something to return a reference to; the reference is good for as long
    // as the fake lives.
    Private::CDummyEvent native;
};

class CFakeKeyEvent : public virtual IKeyEvent
{
public:
    INativeEvent& GetNativeEvent() const override { return native.GetNativeEvent(); }
    EKeyCode GetKeyCode() const override { return kKeyReturn; }
    // 13 is the carriage return, in line with the Return key code above.
    signed char GetCharacter() const override { return 13; }
    bool IsModifierDown(EModifierKey) const override { return false; }
    int GetRepeatCount() const override { return 1; }

    Private::CDummyEvent native;
};

class CFakeWheelEvent : public virtual IMouseWheelEvent
{
public:
    INativeEvent& GetNativeEvent() const override { return native.GetNativeEvent(); }
    int GetDelta() const override { return 3; }
    bool IsModifierDown(EModifierKey) const override { return false; }

    Private::CDummyEvent native;
};

// Records which operation got which event.
struct CCall
{
    std::string operation;
    // Not owned. The events are locals of the test and must outlive the comparison of the recorded
    // calls.
    const IEvent* event;
    // Events are compared by address, not by content, so a forwarder that passed on a copy would
    // fail the test.
    bool operator==(const CCall& other) const { return operation == other.operation && event == other.event; }
};

// Lets gtest print a readable name when two call lists differ. The event is left out, so calls
// that differ in the event alone print alike.
std::ostream& operator<<(std::ostream& out, const CCall& call) { return out << call.operation; }

class CRecordingMouseTarget : public virtual IMouseTarget
{
public:
    void OnLeftButtonDown(const IMouseEvent& e) override { Log("OnLeftButtonDown", e); }
    void OnLeftButtonUp(const IMouseEvent& e) override { Log("OnLeftButtonUp", e); }
    void OnLeftClick(const IMouseEvent& e) override { Log("OnLeftClick", e); }
    void OnLeftDoubleClick(const IMouseEvent& e) override { Log("OnLeftDoubleClick", e); }
    void OnRightButtonDown(const IMouseEvent& e) override { Log("OnRightButtonDown", e); }
    void OnRightButtonUp(const IMouseEvent& e) override { Log("OnRightButtonUp", e); }
    void OnRightClick(const IMouseEvent& e) override { Log("OnRightClick", e); }
    void OnRightDoubleClick(const IMouseEvent& e) override { Log("OnRightDoubleClick", e); }
    void OnMouseEnter(const IMouseEvent& e) override { Log("OnMouseEnter", e); }
    void OnMouseMove(const IMouseEvent& e) override { Log("OnMouseMove", e); }
    void OnMouseHover(const IMouseEvent& e) override { Log("OnMouseHover", e); }
    // Leaving comes with a plain IEvent, unlike the other mouse operations; Log therefore takes
    // the base type.
    void OnMouseLeave(const IEvent& e) override { Log("OnMouseLeave", e); }
    void OnMouseDrag(const IMouseEvent& e) override { Log("OnMouseDrag", e); }
    void OnMouseWheel(const IMouseWheelEvent& e) override { Log("OnMouseWheel", e); }

    std::vector<CCall> calls;

private:
    // The address taken is that of the IEvent part of the event. An expected value must be
    // converted to const IEvent* as well before the two are compared.
    void Log(const char* operation, const IEvent& event) { calls.push_back(CCall{operation, &event}); }
};

class CRecordingKeyboardTarget : public virtual IKeyboardTarget
{
public:
    void OnKeyDown(const IKeyEvent& e) override { Log("OnKeyDown", e); }
    void OnKeyUp(const IKeyEvent& e) override { Log("OnKeyUp", e); }
    void OnKeyNotification(const IKeyEvent& e) override { Log("OnKeyNotification", e); }
    // Records the question and then gives the preset answer, so a test can check both the call and
    // the returned value.
    bool AcceptsKey(const IKeyEvent& e) override
    {
        Log("AcceptsKey", e);
        return accepts;
    }
    void OnFocusGained(const IEvent& e) override { Log("OnFocusGained", e); }
    void OnFocusLost(const IEvent& e) override { Log("OnFocusLost", e); }

    bool accepts = true;
    std::vector<CCall> calls;

private:
    void Log(const char* operation, const IEvent& event) { calls.push_back(CCall{operation, &event}); }
};

struct CMouseOperation
{
    const char* name;
    // Takes both kinds of event so that all operations share one signature; a table entry uses one
    // of them and ignores the other.
    std::function<void(IMouseTarget&, const CFakeMouseEvent&, const CFakeWheelEvent&)> call;
};

// The table is built on the first call and shared afterwards. Each name must equal the string that
// the recorder logs for that operation, since the forwarding test compares the two. A new mouse
// operation needs an entry here to be covered.
const std::vector<CMouseOperation>& GetMouseOperations()
{
    typedef const CFakeMouseEvent& M;
    typedef const CFakeWheelEvent& W;
    static const std::vector<CMouseOperation> operations = {
        {"OnLeftButtonDown", [](IMouseTarget& t, M m, W) { t.OnLeftButtonDown(m); }},
        {"OnLeftButtonUp", [](IMouseTarget& t, M m, W) { t.OnLeftButtonUp(m); }},
        {"OnLeftClick", [](IMouseTarget& t, M m, W) { t.OnLeftClick(m); }},
        {"OnLeftDoubleClick", [](IMouseTarget& t, M m, W) { t.OnLeftDoubleClick(m); }},
        {"OnRightButtonDown", [](IMouseTarget& t, M m, W) { t.OnRightButtonDown(m); }},
        {"OnRightButtonUp", [](IMouseTarget& t, M m, W) { t.OnRightButtonUp(m); }},
        {"OnRightClick", [](IMouseTarget& t, M m, W) { t.OnRightClick(m); }},
        {"OnRightDoubleClick", [](IMouseTarget& t, M m, W) { t.OnRightDoubleClick(m); }},
        {"OnMouseEnter", [](IMouseTarget& t, M m, W) { t.OnMouseEnter(m); }},
        {"OnMouseMove", [](IMouseTarget& t, M m, W) { t.OnMouseMove(m); }},
        {"OnMouseHover", [](IMouseTarget& t, M m, W) { t.OnMouseHover(m); }},
        {"OnMouseLeave", [](IMouseTarget& t, M m, W) { t.OnMouseLeave(m); }},
        {"OnMouseDrag", [](IMouseTarget& t, M m, W) { t.OnMouseDrag(m); }},
        {"OnMouseWheel", [](IMouseTarget& t, M, W w) { t.OnMouseWheel(w); }},
    };
    return operations;
}

} // namespace

TEST(WidgetStateTest, DisabledWinsThenMouseOverThenFocus)
{
    struct SCase
    {
        bool enabled;
        bool mouseOver;
        bool focused;
        IWidgetBase::EWidgetState state;
    };
    // All eight combinations of the three flags. Disabled hides both others, and the mouse hides
    // the focus: enabled, hovered and focused gives the mouse-over state, and focus shows once the
    // mouse has left.
    const SCase cases[] = {
        {true, true, true, IWidgetBase::kStateMouseOver},   // focused and hovered
        {true, false, true, IWidgetBase::kStateFocused},    // the mouse left
        {true, false, false, IWidgetBase::kStateNormal},
        {true, true, false, IWidgetBase::kStateMouseOver},
        {false, true, true, IWidgetBase::kStateDisabled},   // whatever mouse and focus do
        {false, false, true, IWidgetBase::kStateDisabled},
        {false, true, false, IWidgetBase::kStateDisabled},
        {false, false, false, IWidgetBase::kStateDisabled},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(ComputeWidgetState(test.enabled, test.mouseOver, test.focused), test.state)
            << test.enabled << test.mouseOver << test.focused;
    // The numbers are pinned as well as the names, so reordering the enumerators fails here even
    // if the choice of state is still right.
    EXPECT_EQ(IWidgetBase::kStateDisabled, 0);
    EXPECT_EQ(IWidgetBase::kStateMouseOver, 3);
}

TEST(WidgetStateTest, TheObservableStateNotifiesOnlyChanges)
{
    // Starts at normal, which differs from the first value set below, so that first value counts
    // as a change.
    ILightWidget::CStateValue state(IWidgetBase::kStateNormal);
    int notified = 0;
    struct SCounter : Core::ICommand
    {
        int& count;
        explicit SCounter(int& c) : count(c) {}
        void Execute() override { ++count; }
    } counter(notified);
    state.GetValueChangedEvent().Connect(counter);
    // Gives mouse over, mouse over, focused, disabled, disabled. The second and the last repeat
    // the value before them, which leaves three notifications for five calls. The last two arise
    // from different flags but are the same state.
    const IWidgetBase::EWidgetState sequence[] = {
        ComputeWidgetState(true, true, true), ComputeWidgetState(true, true, true),
        ComputeWidgetState(true, false, true), ComputeWidgetState(false, false, true),
        ComputeWidgetState(false, true, false)};
    for (IWidgetBase::EWidgetState value : sequence)
        state.SetValue(value);
    EXPECT_EQ(notified, 3) << "3, 3 again, 2, 0, 0 again";
    EXPECT_EQ(state.GetValue(), IWidgetBase::kStateDisabled);
}

TEST(TranslatedMouseEventTest, MovesThePositionByItsOffsetAndAnswersTheRestAsTheWrappedEvent)
{
    CFakeMouseEvent wrapped;
    wrapped.position = Core::C2DPoint(15, 25);
    Private::CTranslatedMouseEvent translated(wrapped);
    EXPECT_EQ(translated.GetPosition(), Core::C2DPoint(15, 25)) << "no offset at first";
    // The offset is added to the wrapped position when asked: 15 - 10 = 5 and 25 - 20 = 5. Setting
    // it after construction takes effect at once.
    translated.offset = Core::C2DVector(-10, -20);
    EXPECT_EQ(translated.GetPosition(), Core::C2DPoint(5, 5));
    // Compares addresses: the native event must be the wrapped one itself, not another object.
    EXPECT_EQ(&translated.GetNativeEvent(), &wrapped.GetNativeEvent());
    // Compared with the wrapped event instead of literals, so that numbers such as -1 can be asked
    // too.
    for (int button = -1; button <= 3; ++button)
        EXPECT_EQ(translated.IsButtonDown(static_cast<EMouseButton>(button)),
                  wrapped.IsButtonDown(static_cast<EMouseButton>(button)));
    for (int modifier = 0; modifier <= 2; ++modifier)
        EXPECT_EQ(translated.IsModifierDown(static_cast<EModifierKey>(modifier)),
                  wrapped.IsModifierDown(static_cast<EModifierKey>(modifier)));
    EXPECT_TRUE(translated.IsAnyButtonDown());
}

TEST(ForwardingTargetTest, AMouseTargetHandsEachOperationToTheSameOperationOfItsTarget)
{
    CRecordingMouseTarget recorder;
    CMouseTarget forwarder(&recorder);
    CFakeMouseEvent mouse;
    CFakeWheelEvent wheel;
    for (const CMouseOperation& operation : GetMouseOperations())
    {
        // Without this the calls of earlier operations would pile up and the comparison with a
        // single call would fail from the second round on.
        recorder.calls.clear();
        operation.call(forwarder, mouse, wheel);
        // The wheel operation is the one that receives the wheel event. Both casts lead to the
        // IEvent part, the same address the recorder stores.
        const IEvent* expected = std::string(operation.name) == "OnMouseWheel" ? static_cast<const IEvent*>(&wheel)
                                                                                : static_cast<const IEvent*>(&mouse);
        // Expects exactly one call, so forwarding twice fails too. The inner parentheses keep the
        // preprocessor from splitting the macro argument at the comma inside the braces.
        EXPECT_EQ(recorder.calls, std::vector<CCall>{(CCall{operation.name, expected})}) << operation.name;
    }
}

TEST(ForwardingTargetTest, TargetsWithoutAHeldTargetIgnoreEverythingAndAcceptNoKey)
{
    CMouseTarget mouseTarget;
    CFakeMouseEvent mouse;
    CFakeWheelEvent wheel;
    // There is nothing to compare here: the loop passes when no call through the empty target
    // crashes.
    for (const CMouseOperation& operation : GetMouseOperations())
        operation.call(mouseTarget, mouse, wheel);

    CKeyboardTarget keyboardTarget;
    CFakeKeyEvent key;
    // With nobody to ask, the answer is false, so the key is left unaccepted.
    EXPECT_FALSE(keyboardTarget.AcceptsKey(key));
    keyboardTarget.OnKeyDown(key);
    keyboardTarget.OnFocusLost(key);
}

TEST(ForwardingTargetTest, AKeyboardTargetForwardsAndAnswersItsTargetsAnswer)
{
    CRecordingKeyboardTarget recorder;
    CKeyboardTarget forwarder(&recorder);
    CFakeKeyEvent key;
    // Both answers are tried, because a forwarder that returned a constant would pass with one of
    // them.
    for (bool accepts : {true, false})
    {
        recorder.accepts = accepts;
        EXPECT_EQ(forwarder.AcceptsKey(key), accepts);
    }
    // Drops the two AcceptsKey records made by the loop above, which are not part of the expected
    // list.
    recorder.calls.clear();
    forwarder.OnKeyDown(key);
    forwarder.OnKeyUp(key);
    forwarder.OnKeyNotification(key);
    forwarder.OnFocusGained(key);
    forwarder.OnFocusLost(key);
    // The order counts too, as the vectors are compared element by element.
    const std::vector<CCall> expected = {{"OnKeyDown", &key},
                                         {"OnKeyUp", &key},
                                         {"OnKeyNotification", &key},
                                         {"OnFocusGained", &key},
                                         {"OnFocusLost", &key}};
    EXPECT_EQ(recorder.calls, expected);
}

TEST(ForwardingTargetTest, AWidgetEventsTargetAnswersItsTargetsCreationVerdict)
{
    // Only the creation verdict and the number of closes are looked at, so the remaining
    // operations do nothing.
    struct SVerdict : public virtual IWidgetEventsTarget
    {
        bool keep = false;
        int closes = 0;
        void OnSize(const ISizeEvent&) override {}
        void OnMove(const IPositionEvent&) override {}
        void OnEnable(const IEnableEvent&) override {}
        void OnWidgetNotification(const IEvent&) override {}
        bool OnCreate(const IWindowCreateEvent&) override { return keep; }
        void OnClose(const IEvent&) override { ++closes; }
        void OnNotification(const IEvent&) override {}
    } verdict;
    struct SCreate : public virtual IWindowCreateEvent
    {
        Private::CDummyEvent native;
        INativeEvent& GetNativeEvent() const override { return native.GetNativeEvent(); }
        Core::C2DRectangle GetRectangle() const override { return Core::C2DRectangle(); }
    } created;
    CWidgetEventsTarget forwarder(verdict);
    // False must come through as well as true, because the returned value is the target's decision
    // on the creation.
    for (bool keep : {false, true})
    {
        verdict.keep = keep;
        EXPECT_EQ(forwarder.OnCreate(created), keep);
    }
    // OnClose takes any IEvent, so the creation event can serve again.
    forwarder.OnClose(created);
    EXPECT_EQ(verdict.closes, 1);
}
