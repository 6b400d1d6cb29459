// Actions that open addresses or run scripts, triggers that run them when an
// event fires, and timers ticking on virtual time.

#include "SkinEngine/model/ActionElements.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "SkinEngine/model/tests/support/TestEchoAction.h"
#include "foundation/system/TimerSerializer.h"
#include "foundation/tests/support/TestTimerProvider.h"
#include "gui/macos/OSXTimerProvider.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Fixture.h"
#include "platform/testing/RecordingOpener.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;
using DataModel::Objects::IConstAction;

namespace {

// The errors, without the closing line of a pass that failed.
std::vector<std::string> Errors(const CModelRig& rig)
{
    std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
    // Only the last message is looked at, and dropped if it is the closing line. A failed parse
    // that logged one error and then this line gives a list of one, so the tests can compare with
    // just the element's own messages.
    if (!errors.empty() && errors.back() == "Fatal error: model parsing failed")
        errors.pop_back();
    return errors;
}

struct CCounter : Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// An edit gesture that counts how deep it is.
struct CGesture : Core::ICapture
{
    // The depth falls again when a gesture ends, while begun and ended only grow. A test reads
    // depth to see whether a run still holds the gesture, and begun to see whether one was opened
    // at all.
    int depth = 0;
    int begun = 0;
    int ended = 0;
    // Mutable because the const getters hand out non-const references. Neither BeginCapture nor
    // EndCapture notifies these events, so the state shows through IsCaptured alone.
    mutable Core::CEventProvider beginEvent;
    mutable Core::CEventProvider endEvent;
    Core::IEventProvider& GetBeginCaptureEvent() const override { return beginEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return endEvent; }
    bool IsCaptured() const override { return depth > 0; }
    void BeginCapture() override
    {
        ++depth;
        ++begun;
    }
    void EndCapture() override
    {
        --depth;
        ++ended;
    }
};

// ---------------------------------------------------------------------------
// FUNCTION_INVOKE_ACTION

TEST(ActionElements, OpenUrlOpensALiteralOrTheStringsValueAtRunTime)
{
    Platform::Testing::CRecordingOpener opener;
    CModelRig rig;
    // Made by the test and not by an element, so that the pointer is at hand for changing the text
    // after parsing.
    DataModel::Objects::CCaptureString* page = new DataModel::Objects::CCaptureString("http://before");
    ASSERT_TRUE(rig.model.AddString("page", page, nullptr, true));
    // The inner quotes make the first argument a literal text; without them the second is the id
    // of a string. The space in the literal has to arrive unchanged.
    ASSERT_TRUE(rig.Parse("<FUNCTION_INVOKE_ACTION id='literal' function='OpenUrl' arg_url=\"'https://x.org/a b'\"/>"
                          "<FUNCTION_INVOKE_ACTION id='byId' function='OpenUrl' arg_url='page'/>",
                          false))
        << rig.AllMessages();
    ASSERT_NE(nullptr, rig.Action("literal"));
    ASSERT_NE(nullptr, rig.Action("byId"));

    rig.Action("literal")->Execute();
    page->SetValue("mailto:me@x.org");
    rig.Action("byId")->Execute();
    EXPECT_EQ(std::vector<std::string>({"https://x.org/a b", "mailto:me@x.org"}), opener.Arguments());
}

TEST(ActionElements, OpenUrlOpensOnlyWebAndMailAddresses)
{
    // The string's text may come from a preset: anything else could start
    // a program or open a local file.
    const struct
    {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://x.org", true},
        {"HTTP://X.ORG", true},
        {"mailto:a@b", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"httpx://x.org", false},
        {" http://x.org", false},
        {"", false},
        {"-e", false},
    };
    Platform::Testing::CRecordingOpener opener;
    CModelRig rig;
    DataModel::Objects::CCaptureString* page = new DataModel::Objects::CCaptureString();
    ASSERT_TRUE(rig.model.AddString("page", page, nullptr, true));
    ASSERT_TRUE(rig.Parse("<FUNCTION_INVOKE_ACTION id='open' function='OpenUrl' arg_url='page'/>", false))
        << rig.AllMessages();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // One opener serves the whole loop, so the arguments of the row before have to go first.
        opener.Forget();
        page->SetValue(c.url);
        rig.Action("open")->Execute();
        // For a refused address the list must be empty; an attempt with an empty argument would
        // fail the comparison too.
        EXPECT_EQ(c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}, opener.Arguments());
        // The predicate is asked directly as well, so that it and the action cannot come to
        // disagree unnoticed.
        EXPECT_EQ(c.opened, AppEngine::IsOpenableUrl(c.url));
    }
}

TEST(ActionElements, FunctionInvokeActionFailures)
{
    // An absent arg_url is reported as an empty field, but arg_url='' is present and is looked up
    // as an id of no characters, hence the message that begins with a colon. The last row is no
    // failure: two quotes enclose an empty literal, and the action is created.
    const struct
    {
        const char* element;
        bool result;
        const char* error; // null: none
    } cases[] = {
        {"<FUNCTION_INVOKE_ACTION function='OpenUrl' arg_url=\"'http://a'\"/>", false,
         "Cannot create action, id field is empty."},
        {"<FUNCTION_INVOKE_ACTION id='a' arg_url=\"'http://a'\"/>", false,
         "Cannot create action, 'function' field is empty."},
        {"<FUNCTION_INVOKE_ACTION id='a' function='Open' arg_url=\"'http://a'\"/>", false, "Open: unkown function"},
        {"<FUNCTION_INVOKE_ACTION id='a' function='OpenUrl'/>", false,
         "Cannot create action, 'arg_url' field is empty."},
        {"<FUNCTION_INVOKE_ACTION id='a' function='OpenUrl' arg_url=''/>", false,
         ": Unknown identifier (object does not exist)."},
        // One quote is not a quoted text: it is looked up as an id.
        {"<FUNCTION_INVOKE_ACTION id='a' function='OpenUrl' arg_url=\"'\"/>", false,
         "': Unknown identifier (object does not exist)."},
        {"<FUNCTION_INVOKE_ACTION id='a' function='OpenUrl' arg_url=\"''\"/>", true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        // A new rig for each row keeps the ids and messages of one row out of the next.
        CModelRig rig;
        EXPECT_EQ(c.result, rig.Parse(c.element, false));
        EXPECT_EQ(c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{}, Errors(rig));
    }
}

// ---------------------------------------------------------------------------
// ACTION

TEST(ActionElements, ScriptActionRunsItsSnippetAndKeepsItsDescription)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='count' max='100' exposed='true'/>"
                          "<ACTION type='Script' id='bump' name='Bump' comment='adds one' script='count = count + 1;'/>"
                          "<ACTION type='Script' id='off' enabled='false' script='count = count + 10;'/>",
                          false))
        << rig.AllMessages();
    IConstAction* bump = rig.Action("bump");
    ASSERT_NE(nullptr, bump);
    EXPECT_STREQ("Bump", bump->GetInfo().GetName());
    EXPECT_STREQ("adds one", bump->GetInfo().GetComment());
    bump->Execute();
    bump->Execute();
    // Two runs of bump take count from 0 to 2, so the snippet reads the parameter's current value
    // each time.
    EXPECT_EQ(2.0, rig.Param("count")->GetValue());
    ASSERT_NE(nullptr, rig.Action("off"));
    EXPECT_FALSE(rig.Action("off")->IsEnabled());
    // Executing a disabled action must do nothing. Had it run, count would be 12.
    rig.Action("off")->Execute();
    EXPECT_EQ(2.0, rig.Param("count")->GetValue());
}

// The type is case-sensitive: 'script' is not 'Script'. Without a type there is no name to put
// before the colon, so that message starts with it. All rows must fail, which is why the table has
// no column for the result.
TEST(ActionElements, ActionTypesAreMatchedExactly)
{
    const struct
    {
        const char* element;
        bool preParse;
        std::vector<std::string> errors;
    } cases[] = {
        {"<ACTION type='script' id='a' script='x = 1;'/>", false, {"script: unkown action type"}},
        // The pre-parse pass finds it unknown too.
        {"<ACTION type='script' id='a'/>", true, {"script: unkown action type"}},
        {"<ACTION id='a'/>", false, {": unkown action type"}},
        {"<ACTION type='Script' script='x = 1;'/>", false, {"cannot create script action, id field is empty"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        CModelRig rig;
        EXPECT_FALSE(rig.Parse(c.element, c.preParse));
        EXPECT_EQ(c.errors, Errors(rig));
    }
}

// ---------------------------------------------------------------------------
// ACTION_TRIGGER

const char* const kCounted = "<PARAM id='count' max='1000' exposed='true'/>"
                             "<PARAM id='p' max='10'/>"
                             "<ACTION type='Script' id='bump' script='count = count + 1;'/>";

TEST(ActionElements, ScriptTriggerWithoutScriptEngineFails)
{
    CModelRig rig;
    // Has to happen before Parse, since it is the parse that finds the trigger's script without an
    // engine to run it.
    rig.factory.SetScriptEngineFactory(nullptr);
    EXPECT_FALSE(rig.Parse("<PARAM id='p' max='10'/><ACTION_TRIGGER event_id='p.value_changed' script='x = 1;'/>",
                           false));
    EXPECT_EQ(std::vector<std::string>{"no script engine available, cannot use script actions."}, Errors(rig));
}

TEST(ActionElements, EventsWhilePausedRunTheActionOnceOnResume)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse(std::string(kCounted) + "<ACTION_TRIGGER event_id='p.value_changed' action_id='bump'/>",
                          true))
        << rig.AllMessages();
    // Shows first that the trigger works while enabled: one change, one run.
    rig.Param("p")->SetValue(1.0);
    EXPECT_EQ(1.0, rig.Param("count")->GetValue());

    // The three changes made while paused must leave a single pending run. On resume count goes
    // from 1 to 2; one run per event would give 4.
    rig.model.SetEnabled(false);
    for (double value : {2.0, 3.0, 4.0})
        rig.Param("p")->SetValue(value);
    EXPECT_EQ(1.0, rig.Param("count")->GetValue());
    rig.model.SetEnabled(true);
    EXPECT_EQ(2.0, rig.Param("count")->GetValue());
    // Pausing and resuming again without an event in between shows that the first resume used up
    // the pending run.
    rig.model.SetEnabled(false);
    rig.model.SetEnabled(true);
    EXPECT_EQ(2.0, rig.Param("count")->GetValue()) << "nothing was pending";
}

TEST(ActionElements, TheConditionGatesTheAction)
{
    const struct
    {
        // The formula doubles the gate: 0 gives 0 and blocks the action, -1 gives -2 and 0.5 gives
        // 1, and both let it run. A negative result therefore counts as true.
        double gate;
        double runs;
    } cases[] = {{0.0, 0.0}, {-1.0, 1.0}, {0.5, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gate);
        CModelRig rig;
        ASSERT_TRUE(rig.Parse(std::string(kCounted) +
                                  "<PARAM id='gate' min='-1' max='1'/>"
                                  "<ACTION_TRIGGER event_id='p.value_changed' action_id='bump' "
                                  "condition_formula='gate * 2'/>",
                              true))
            << rig.AllMessages();
        // Set before p, because the change of p is what fires the trigger and the condition must
        // already have its value by then.
        rig.Param("gate")->SetValue(c.gate);
        rig.Param("p")->SetValue(1.0);
        EXPECT_EQ(c.runs, rig.Param("count")->GetValue());
    }
}

TEST(ActionElements, AnInvalidConditionFailsTheElementButTheTriggerRuns)
{
    CModelRig rig;
    // The formula lacks its second operand. Parse returns false for it, but what was built stays
    // usable, as the rest of the test shows.
    EXPECT_FALSE(rig.Parse(std::string(kCounted) +
                               "<ACTION_TRIGGER event_id='p.value_changed' action_id='bump' condition_formula='1 +'/>",
                           false));
    EXPECT_EQ(std::vector<std::string>({"Cannot create action trigger, invalid condition formula."}), Errors(rig));
    // The trigger acts as if no condition had been given, so one change of p makes one run.
    rig.Param("p")->SetValue(1.0);
    EXPECT_EQ(1.0, rig.Param("count")->GetValue());
}

TEST(ActionElements, AScriptWinsOverTheActionId)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse(std::string(kCounted) + "<ACTION_TRIGGER event_id='p.value_changed' action_id='bump' "
                                                  "script='count = count + 10;' requires='count'/>",
                          true))
        << rig.AllMessages();
    rig.Param("p")->SetValue(1.0);
    // The result tells the cases apart: bump alone would give 1, both together 11, and the script
    // alone gives 10.
    EXPECT_EQ(10.0, rig.Param("count")->GetValue());
}

TEST(ActionElements, ActionTriggerFailures)
{
    // An empty event_ids counts as a missing field, while 'p.value_changed;' splits into two
    // pieces, the second of them empty and not found. The last two rows name objects that do exist
    // but are of the wrong type: count and p are parameters, and the event of p is
    // p.value_changed.
    const struct
    {
        const char* element;
        const char* error;
    } cases[] = {
        {"<ACTION_TRIGGER event_id='p.value_changed'/>",
         "Cannot create action trigger: empty 'action_id' and 'script' attributes."},
        {"<ACTION_TRIGGER action_id='bump' event_ids=''/>", "Cannot create action trigger: 'event_id' field is empty."},
        // An empty piece of the list is a trigger whose event is not found.
        {"<ACTION_TRIGGER action_id='bump' event_ids='p.value_changed;'/>",
         ": Unknown identifier (object does not exist)."},
        {"<ACTION_TRIGGER action_id='count' event_id='p.value_changed'/>",
         "count: Unknown action identifier (wrong object type)."},
        {"<ACTION_TRIGGER action_id='bump' event_id='p'/>", "p: Unknown event identifier (wrong object type)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        CModelRig rig;
        // The element comes after kCounted, so bump, count and p are declared and the one error
        // expected stems from the trigger itself.
        EXPECT_FALSE(rig.Parse(std::string(kCounted) + c.element, false));
        EXPECT_EQ(std::vector<std::string>{c.error}, Errors(rig));
    }
}

// An asynchronous trigger posts its run to the model's invoker.
struct CAsyncRig
{
    // These stand before the rig because members are destroyed in reverse order: the rig is given
    // the invoker and the gesture by address, so they have to outlive it. The tests that reset the
    // rig early rely on this too.
    Tests::CTestThreadInvoker invoker;
    CEchoRecord record;
    CGesture gesture;
    std::unique_ptr<CModelRig> rig{new CModelRig(nullptr, &invoker)};

    CAsyncRig(bool withGesture = false)
    {
        // The action type and the gesture have to be known before Parse, which builds the action
        // and its trigger.
        rig->factory.RegisterCustomActionFactory("TestEcho", new CEchoFactory(record, nullptr), true);
        if (withGesture)
            rig->factory.SetSkinGesture(&gesture);
        EXPECT_TRUE(rig->Parse("<PARAM id='p' max='10'/><ACTION type='TestEcho' id='echo' first='p' second='p'/>"
                               "<ACTION_TRIGGER event_id='p.value_changed' action_id='echo' async='true'/>",
                               true))
            << rig->AllMessages();
    }
};

TEST(ActionElements, AnAsynchronousTriggerRunsWhenTheInvokerIsDrained)
{
    CAsyncRig async;
    async.rig->Param("p")->SetValue(1.0);
    // SetValue alone must not run the action; the run waits in the invoker until the test drains
    // it.
    EXPECT_TRUE(async.record.executed.empty());
    // One change of p has posted exactly one run.
    EXPECT_EQ(1u, async.invoker.RunPending());
    EXPECT_EQ(std::vector<std::string>{"echo"}, async.record.executed);
}

TEST(ActionElements, ALateRunAfterTheModelWentDoesNothing)
{
    CAsyncRig async;
    async.rig->Param("p")->SetValue(1.0);
    // Destroys the model, and the trigger with it, while the run is still waiting in the invoker.
    async.rig.reset();
    // The posted call still exists and is counted, but it has to notice that its trigger is gone.
    // The record staying empty shows that the action was not run.
    EXPECT_EQ(1u, async.invoker.RunPending());
    EXPECT_TRUE(async.record.executed.empty());
}

TEST(ActionElements, ARunKeepsTheSkinGestureOpenUntilItRan)
{
    CAsyncRig async(true);
    CModelRig& rig = *async.rig;
    rig.Param("p")->SetValue(1.0);
    EXPECT_EQ(0, async.gesture.begun) << "no gesture in progress, none held";
    // Drains the first run so that it cannot add to the counts below; it is the first of the two
    // executions expected further down.
    async.invoker.RunPending();

    // From here on the test's own gesture accounts for a depth of 1. A waiting run adds one more,
    // so 2 means that a run holds the gesture open and 1 that it has let go.
    async.gesture.BeginCapture();
    rig.Param("p")->SetValue(2.0);
    EXPECT_EQ(2, async.gesture.depth);
    async.invoker.RunPending();
    EXPECT_EQ(1, async.gesture.depth);
    EXPECT_EQ(2u, async.record.executed.size());

    // A posted run that finds the trigger paused closes what it opened; the
    // resume opens a gesture of its own for the run it makes.
    rig.Param("p")->SetValue(3.0);
    rig.model.SetEnabled(false);
    async.invoker.RunPending();
    EXPECT_EQ(1, async.gesture.depth);
    // The drained run did not execute, so the count is still 2, but its event is not lost: the
    // resume below posts a run that brings it to 3.
    EXPECT_EQ(2u, async.record.executed.size());
    rig.model.SetEnabled(true);
    EXPECT_EQ(2, async.gesture.depth);
    async.invoker.RunPending();
    EXPECT_EQ(1, async.gesture.depth);
    EXPECT_EQ(3u, async.record.executed.size());

    // A run still posted when the model goes does not leave it open.
    rig.Param("p")->SetValue(4.0);
    EXPECT_EQ(2, async.gesture.depth);
    async.rig.reset();
    // The depth must drop as the model goes, before the invoker is drained.
    EXPECT_EQ(1, async.gesture.depth);
    // The late run must not close the gesture a second time; that would take the depth to 0.
    async.invoker.RunPending();
    EXPECT_EQ(1, async.gesture.depth);
    // Ends the gesture the test began itself, as nothing else does.
    async.gesture.EndCapture();
}

TEST(ActionElements, EventsFromAnotherThreadMeetPausingOnTheModelThread)
{
    CAsyncRig async;
    CModelRig& rig = *async.rig;
    const int kEvents = 200;
    // Looked up before the thread starts, so that the thread works with the pointer alone and does
    // not search the model while the other thread pauses and resumes it.
    AppEngine::CParamFaces::Writable* p = rig.Param("p");
    ASSERT_NE(nullptr, p);
    // The parameter and its event belong to the notifying thread meanwhile.
    std::thread notifier([&] {
        // Alternating between 1.0 and 2.0 means that no call sets the value already there.
        for (int i = 0; i < kEvents; ++i)
            p->SetValue(i % 2 == 0 ? 1.0 : 2.0);
    });
    // Even rounds pause and odd ones resume. The loop starts with a pause, and its last round,
    // 199, leaves the model enabled.
    for (int i = 0; i < kEvents; ++i)
        rig.model.SetEnabled(i % 2 != 0);
    // After the join no further event can arrive, and the parameter belongs to this thread again,
    // which the SetValue near the end depends on.
    notifier.join();
    rig.model.SetEnabled(true);
    async.invoker.RunPending();
    // Every event either ran or was folded into a resume's single run.
    EXPECT_GE(async.record.executed.size(), 1u);
    // How the threads interleave differs from run to run, so the test can check bounds alone.
    // Folding events into a resume's run can only lower the number below the 200 events sent.
    EXPECT_LE(async.record.executed.size(), static_cast<std::size_t>(kEvents));
    const std::size_t before = async.record.executed.size();
    // With one thread left the outcome is exact: the last value was 2.0, so 5.0 is a change and
    // must make one run. A run still pending from before would make it two.
    p->SetValue(5.0);
    async.invoker.RunPending();
    EXPECT_EQ(before + 1, async.record.executed.size()) << "nothing stays pending once resumed";
}

// ---------------------------------------------------------------------------
// TIMER, on virtual time under the serializing timer

class TimerElements : public Platform::Testing::CPlatformTest
{
protected:
    // The order follows the dependencies: the base class first, then the timer provider, the
    // serializer that is given the provider, and the rig that is given the serializer.
    void SetUp() override
    {
        CPlatformTest::SetUp();
        m_timers.reset(new GUI::COSXTimerProvider(CFRunLoopGetMain()));
        m_serializer.reset(new System::CTimerSerializer(m_timers.get()));
        m_rig.reset(new CModelRig(m_serializer.get(), nullptr));
    }
    void TearDown() override
    {
        // The rig goes first because its timers use the serializer, and the provider goes after
        // the serializer that points to it. The serializer is disabled before it is destroyed.
        m_rig.reset();
        m_serializer->SetEnabled(false);
        m_serializer.reset();
        m_timers.reset();
        CPlatformTest::TearDown();
    }

    // Fire dates add up periods in floating point: a tick due exactly at
    // the end may come a hair later.
    static const int kMargin = 5;

    // Counts the ticks of a timer's elapsed event.
    int Ticks(const char* id, int milliseconds)
    {
        Core::IEventProvider* elapsed = m_rig->Event(id);
        EXPECT_NE(nullptr, elapsed) << id;
        // Returning -1 keeps a missing event from passing as a timer with no ticks, which some
        // tests expect.
        if (elapsed == nullptr)
            return -1;
        CCounter ticks;
        elapsed->Connect(ticks);
        // For 100 ms this moves the virtual clock by 105. A 10 ms timer started just before has
        // then ticked ten times, and its eleventh tick, at 110, is left out.
        Platform::Testing::Advance(milliseconds + kMargin);
        // The counter lives on the stack, so it has to be disconnected before the method returns;
        // a later tick would otherwise call an object that is gone.
        elapsed->DisconnectAll(&ticks);
        return ticks.count;
    }

    std::unique_ptr<GUI::COSXTimerProvider> m_timers;
    std::unique_ptr<System::CTimerSerializer> m_serializer;
    std::unique_ptr<CModelRig> m_rig;
};

TEST_F(TimerElements, TimersTickOnTheirPeriod)
{
    const struct
    {
        const char* attributes;
        // With 25 ms rounded up to 30, the ticks fall at 30, 60 and 90; the next one, at 120, lies
        // beyond the 105 ms that are advanced.
        int ticksIn100Ms;
    } cases[] = {
        {"", 10}, // period 0: the serializer's shortest, 10 ms
        {"enabled='false'", 0},
        {"refresh_time_ms='25'", 3}, // rounded up to 30 ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Replaces the fixture's rig, so each row starts without the timer of the row before and
        // can use the id t again.
        m_rig.reset(new CModelRig(m_serializer.get(), nullptr));
        ASSERT_TRUE(m_rig->Parse(std::string("<TIMER id='t' ") + c.attributes + "/>", false)) << m_rig->AllMessages();
        EXPECT_EQ(c.ticksIn100Ms, Ticks("t.elapsed", 100));
    }
}

TEST_F(TimerElements, TheTimersPropertiesArePublished)
{
    ASSERT_TRUE(m_rig->Parse("<TIMER id='t' refresh_time_ms='20'/>", false)) << m_rig->AllMessages();
    AppEngine::CParamFaces::Writable* period = m_rig->Param("t.refresh_time_ms");
    AppEngine::CParamFaces::Writable* enabled = m_rig->Param("t.enabled");
    ASSERT_NE(nullptr, period);
    ASSERT_NE(nullptr, enabled);
    EXPECT_EQ(20.0, period->GetValue());
    EXPECT_EQ(0.0, period->GetInfo().GetDefault()) << "the period before the attribute";
    // Ticks at 20, 40, 60, 80 and 100 ms, so the attribute's period is in force and not the
    // default of 0.
    EXPECT_EQ(5, Ticks("t.elapsed", 100));
    // Writing the published parameter must reach the running timer: at 50 ms there are two ticks
    // in the same stretch.
    period->SetValue(50.0);
    EXPECT_EQ(2, Ticks("t.elapsed", 100));
    enabled->SetValue(0.0);
    EXPECT_EQ(0, Ticks("t.elapsed", 100));
    // Enabling again must bring back the period of 50 ms set before the timer was stopped, hence
    // two ticks once more.
    enabled->SetValue(1.0);
    EXPECT_EQ(2, Ticks("t.elapsed", 100));
}

TEST_F(TimerElements, OneTriggerElementOverTwoTimersMakesTwoTriggers)
{
    ASSERT_TRUE(m_rig->Parse(std::string(kCounted) +
                                 "<TIMER id='fast' refresh_time_ms='10'/><TIMER id='slow' refresh_time_ms='30'/>"
                                 "<PARAM id='gate' max='1' default='1'/>"
                                 "<ACTION_TRIGGER event_ids='fast.elapsed;slow.elapsed' action_id='bump' "
                                 "condition_formula='gate'/>",
                             false))
        << m_rig->AllMessages();
    Platform::Testing::Advance(60 + kMargin);
    EXPECT_EQ(8.0, m_rig->Param("count")->GetValue()) << "6 fast ticks and 2 slow ones";
    m_rig->Param("count")->SetValue(0.0);
    // Stopping one timer must leave the trigger of the other working, which a single trigger for
    // both events might not show.
    m_rig->Param("fast.enabled")->SetValue(0.0);
    // This stretch runs from 65 to 130 ms of virtual time, in which the slow timer ticks at 90 and
    // 120.
    Platform::Testing::Advance(60 + kMargin);
    EXPECT_EQ(2.0, m_rig->Param("count")->GetValue()) << "the slow timer's trigger alone";
    // Both share one condition, which the model frees once.
    m_rig->Param("fast.enabled")->SetValue(1.0);
    // Both timers run again, so only the closed gate can keep count at 2; it has to stop both
    // triggers.
    m_rig->Param("gate")->SetValue(0.0);
    Platform::Testing::Advance(60 + kMargin);
    EXPECT_EQ(2.0, m_rig->Param("count")->GetValue());
}

// Takes the rig's own timers, which record the calls made to them, because counting ticks would
// not reveal a timer that was started with one period and then restarted with another.
TEST(TimerStart, ATimerStartsOnItsOwnPeriod)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<TIMER id='t' refresh_time_ms='20'/>", false)) << rig.AllMessages();
    // Without this check an empty list would skip the loop and its expectations.
    ASSERT_FALSE(rig.timers.calls.empty());
    for (const auto& call : rig.timers.calls)
    {
        EXPECT_TRUE(call.start) << "started once, never restarted";
        // A start with the default period before the attribute is applied would appear here as a
        // call with 0 instead of 20.
        EXPECT_EQ(20, call.periodMs);
    }
    EXPECT_EQ(20, rig.timers.OnlyPeriod());
}

TEST_F(TimerElements, ATimerNeedsAnId)
{
    // The period is valid, so the missing id is the one reason for the failure, and a single error
    // is expected.
    EXPECT_FALSE(m_rig->Parse("<TIMER refresh_time_ms='10'/>", false));
    EXPECT_EQ(std::vector<std::string>{"Cannot create timer, id field is empty."}, Errors(*m_rig));
}

} // namespace
