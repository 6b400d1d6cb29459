/*
 * Checks the two followers of a string parameter: a viewer, which relays the string's text and
 * changes, and a control, which can also write to it and bracket its edits in a begin/end gesture.
 * Both can be moved to another string with Connect, after which the previous one is no longer
 * followed. Most tests write event names, often with the state seen at that moment, into a
 * CEventLog and compare the whole sequence, so the order of notifications is part of what they
 * fix. The fixture supplies two strings that outlive the followers created in the test bodies.
 */
#include "datamodel/controls/StringViewer.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedString.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Controls {
namespace {

using Objects::CCaptureString;
using Testing::CEventLog;
using Testing::Log;

// Asks the concrete provider, since the interface is not used for this question. The cast is to a
// reference, so an event of another class would throw std::bad_cast instead of giving a wrong
// answer.
bool HasListeners(Core::IEventProvider& event) { return dynamic_cast<Core::CEventProvider&>(event).HasListeners(); }

// googletest builds a new fixture for each test, so every one starts with "alpha" and "beta" and
// without listeners from another test.
class StringViewerTest : public ::testing::Test
{
protected:
    StringViewerTest() : first("alpha"), second("beta")
    {
        first.GetInfo().SetName("First");
        second.GetInfo().SetName("Second");
    }

    CCaptureString first;
    CCaptureString second;
};

TEST_F(StringViewerTest, StandsInForTheFollowedString)
{
    CStringViewer viewer(first);
    EXPECT_STREQ("alpha", viewer.GetValue());
    // Compares addresses: the viewer passes on the string's own description instead of a copy,
    // through both the const and the non-const call.
    EXPECT_EQ(&first.GetInfo(), &static_cast<const CStringViewer&>(viewer).GetInfo());
    EXPECT_EQ(&first.GetInfo(), &viewer.GetInfo());

    CEventLog log;
    // The callback runs as the event fires, and its result is logged after the name, as in
    // "changed:gamma". It therefore also shows that the viewer already answers with the new text
    // by then.
    log.Watch(viewer.GetValueChangedEvent(), "changed", [&]() { return std::string(viewer.GetValue()); });
    first.SetValue("gamma");
    // Strings fire on every change of their text; the viewer relays each.
    first.SetValue("delta");
    EXPECT_EQ((Log{"changed:gamma", "changed:delta"}), log.Entries());
}

TEST_F(StringViewerTest, ReattachingFiresOnlyWhenTheTextDiffers)
{
    struct SCase
    {
        const char* name;
        const char* otherText;
        Log expected;
    };
    // The viewer starts on "alpha", so only a different text is news to its listeners. An empty
    // text counts as different.
    const SCase cases[] = {
        {"same text", "alpha", Log{}},
        {"other text", "omega", Log{"changed:omega"}},
        {"empty text", "", Log{"changed:"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the viewer so that it is destroyed after it, as the viewer still follows
        // it at the end of the round.
        CCaptureString other(c.otherText);
        CStringViewer viewer(first);
        CEventLog log;
        log.Watch(viewer.GetValueChangedEvent(), "changed", [&]() { return std::string(viewer.GetValue()); });

        viewer.Connect(other);
        EXPECT_EQ(c.expected, log.Entries());
        EXPECT_EQ(&other.GetInfo(), &viewer.GetInfo());

        // Only the new string is followed now.
        log.Clear();
        // The viewer must have left the old string: otherwise this change would be relayed as
        // well.
        first.SetValue("ignored");
        EXPECT_TRUE(log.Entries().empty());
        other.SetValue("followed");
        EXPECT_EQ((Log{"changed:followed"}), log.Entries());
    }
}

TEST_F(StringViewerTest, ReattachingToTheSameStringKeepsOneSubscription)
{
    CStringViewer viewer(first);
    // The text is unchanged, so nothing would reveal a second subscription at this point. It shows
    // only at the next change, which would then be logged twice.
    viewer.Connect(first);
    CEventLog log;
    log.Watch(viewer.GetValueChangedEvent(), "changed");
    EXPECT_TRUE(log.Entries().empty());
    first.SetValue("once");
    EXPECT_EQ((Log{"changed"}), log.Entries());
}

TEST_F(StringViewerTest, ViewerNeverReportsAGestureOfItsOwn)
{
    CStringViewer viewer(first);
    CEventLog log;
    log.Watch(viewer.GetBeginCaptureEvent(), "begin");
    log.Watch(viewer.GetEndCaptureEvent(), "end");

    // The gesture belongs to whoever edits the string. The viewer relays changes of the text but
    // neither the begin nor the end, and does not count as captured.
    first.BeginCapture();
    first.SetValue("edited elsewhere");
    EXPECT_TRUE(first.IsCaptured());
    EXPECT_FALSE(viewer.IsCaptured());
    first.EndCapture();
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(StringViewerTest, TearDownUnsubscribesFromTheString)
{
    {
        CStringViewer viewer(first);
        CStringControl control(second);
        // Confirms the subscriptions first; without this, finding no listeners after the block
        // would prove nothing.
        EXPECT_TRUE(HasListeners(first.GetValueChangedEvent()));
        EXPECT_TRUE(HasListeners(second.GetValueChangedEvent()));
    }
    EXPECT_FALSE(HasListeners(first.GetValueChangedEvent()));
    EXPECT_FALSE(HasListeners(second.GetValueChangedEvent()));
    // Nothing refers to the released followers any more.
    first.SetValue("after");
    second.SetValue("after");
}

TEST_F(StringViewerTest, ControlEditsInsideOneGesture)
{
    CStringControl control(first);
    CEventLog log;
    // Logs whether the string is captured at the moment the control's event fires: "str" if it is,
    // "-" if not.
    log.Watch(control.GetBeginCaptureEvent(), "control.begin", [&]() { return first.IsCaptured() ? "str" : "-"; });
    log.Watch(control.GetValueChangedEvent(), "control.changed", [&]() { return std::string(control.GetValue()); });
    log.Watch(control.GetEndCaptureEvent(), "control.end", [&]() { return first.IsCaptured() ? "str" : "-"; });
    log.Watch(first.GetBeginCaptureEvent(), "string.begin");
    log.Watch(first.GetValueChangedEvent(), "string.changed");
    log.Watch(first.GetEndCaptureEvent(), "string.end");

    control.BeginCapture();
    // Begin and end are both repeated on purpose. The log below must hold each begin and end event
    // only once.
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    EXPECT_TRUE(first.IsCaptured());
    control.SetValue("typed");
    control.EndCapture();
    control.EndCapture();

    // The control's own event fires before the string is told; the string
    // sees one gesture however often the widget begins.
    EXPECT_EQ((Log{"control.begin:-", "string.begin", "control.changed:typed", "string.changed", "control.end:str",
                   "string.end"}),
              log.Entries());
    // The string has the new text, and neither side is left captured after the surplus end.
    EXPECT_STREQ("typed", first.GetValue());
    EXPECT_FALSE(control.IsCaptured());
    EXPECT_FALSE(first.IsCaptured());
}

TEST_F(StringViewerTest, ControlEndWithoutGestureDoesNothing)
{
    CStringControl control(first);
    CEventLog log;
    log.Watch(control.GetEndCaptureEvent(), "control.end");
    log.Watch(first.GetEndCaptureEvent(), "string.end");
    // Somebody else's gesture on the string is not the control's to end.
    first.BeginCapture();
    // The control tracks whether it began a gesture itself, so this call must neither fire its
    // event nor release the string.
    control.EndCapture();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(first.IsCaptured());
    first.EndCapture();
}

TEST_F(StringViewerTest, ControlSetValueWithoutGestureStillWrites)
{
    CStringControl control(first);
    // A gesture is optional for writing, and the control does not start one on its own that would
    // leave the string captured.
    control.SetValue("plain");
    EXPECT_STREQ("plain", first.GetValue());
    EXPECT_FALSE(first.IsCaptured());
}

TEST_F(StringViewerTest, ControlTornDownMidGestureEndsIt)
{
    CEventLog log;
    log.Watch(first.GetEndCaptureEvent(), "string.end");
    {
        // The block ends without EndCapture, so the destructor has to finish the gesture.
        // Otherwise the string would stay captured with nobody left to release it.
        CStringControl control(first);
        control.BeginCapture();
        control.SetValue("half");
    }
    EXPECT_FALSE(first.IsCaptured());
    EXPECT_EQ((Log{"string.end"}), log.Entries());
    // Ending the gesture this way does not undo the edit; what was written stays.
    EXPECT_STREQ("half", first.GetValue());
}

TEST_F(StringViewerTest, ControlMovedMidGestureEndsItOnThePreviousString)
{
    CStringControl control(first);
    CEventLog log;
    log.Watch(control.GetEndCaptureEvent(), "control.end");
    log.Watch(first.GetEndCaptureEvent(), "first.end");
    log.Watch(control.GetValueChangedEvent(), "control.changed", [&]() { return std::string(control.GetValue()); });

    control.BeginCapture();
    // The order matters: the gesture is closed on the old string first, and only then does the
    // control report the new text, "beta".
    control.Connect(second);
    EXPECT_EQ((Log{"control.end", "first.end", "control.changed:beta"}), log.Entries());
    EXPECT_FALSE(first.IsCaptured());
    // The gesture is not carried over, so the widget must begin again on the new string.
    EXPECT_FALSE(second.IsCaptured());

    // Writes and gestures now reach the new string only.
    control.BeginCapture();
    control.SetValue("written");
    control.EndCapture();
    EXPECT_STREQ("alpha", first.GetValue());
    EXPECT_STREQ("written", second.GetValue());
    // Compares addresses to show that the control now refers to the second string itself.
    EXPECT_EQ(&second, &control.GetControlledString());
}

TEST_F(StringViewerTest, ControlIsAStringToWhoeverHoldsIt)
{
    CStringControl control(first);
    // Through the plain string interface the control behaves like a string of its own, while the
    // text ends up in the one it is attached to.
    ICaptureString& asString = control;
    asString.BeginCapture();
    asString.SetValue("through the interface");
    asString.EndCapture();
    EXPECT_STREQ("through the interface", first.GetValue());

    // Re-attaching through TIConnect is what a binding does.
    Core::TIConnect<ICaptureString>& connect = control;
    connect.Connect(second);
    EXPECT_STREQ("beta", asString.GetValue());
}

} // namespace
} // namespace Controls
} // namespace DataModel
} // namespace Tavrel
