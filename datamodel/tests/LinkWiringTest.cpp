/*
 * Checks the wiring that turns attributes such as "from" and "to" into links between objects known
 * by id. Connecting a link reads its attributes, sets its flags and queues one command per id;
 * RunLinkPass later looks the ids up in the owner and hands the found objects to the link. Until
 * that pass a link has no ends, even if it is already enabled. The fixture supplies an owner with
 * a map of objects and a recording log, and the tests compare the queue, the result of the pass,
 * the values written and the messages.
 */
#include "datamodel/links/LinkWiring.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/ConstantParam.h"
#include "datamodel/links/ParamLink.h"
#include "datamodel/links/ParamTextLink.h"
#include "datamodel/links/TimedParamLink.h"
#include "datamodel/tests/support/TestTimers.h"
#include "foundation/containers/NamedAttributes.h"
#include "math/Constants.h"

namespace Tavrel {
namespace DataModel
{
namespace Objects
{
namespace {

using Containers::CNamedAttributes;

// Keeps the messages in the order they arrive, so a test can compare the exact list. Types are
// stored but not used for filtering: both counts give the total, and RemoveMessages does nothing,
// which leaves Clear as the way to empty it through the interface.
class CTestLog : public Core::IMessageLog
{
public:
    void Log(int type, const char* text, uint32_t) override { messages.push_back({type, text}); }
    void Clear() override { messages.clear(); }
    void RemoveMessages(int) override {}
    int GetCount() const override { return static_cast<int>(messages.size()); }
    int GetCount(int) const override { return GetCount(); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : messages)
            texts.push_back(message.second);
        return texts;
    }

    std::vector<std::pair<int, std::string>> messages;
};

// An owner with objects registered by id.
class CTestLinkOwner : public ILinkOwner
{
public:
    Core::IValueChangedEventProvider* FindObject(const char* id) const override
    {
        // A null id is looked up as the empty one. The fixture registers nothing under that name,
        // so both find nothing.
        auto found = objects.find(id != nullptr ? id : "");
        return found != objects.end() ? found->second : nullptr;
    }
    Core::IMessageLog* GetMessageLog() const override { return &log; }
    bool PublishEnabledParameter(const char* name, Core::IEnable&) override
    {
        // The name is recorded before the result is returned, so a publication that is made to
        // fail shows up in the list as well.
        published.push_back(name);
        return publishResult;
    }

    // The map does not own the objects. They have to live until the last link pass that may look
    // them up.
    std::map<std::string, Core::IValueChangedEventProvider*> objects;
    // Mutable because the const GetMessageLog hands out a writable log.
    mutable CTestLog log;
    std::vector<std::string> published;
    bool publishResult = true;
};

CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    CNamedAttributes attributes;
    for (const auto& pair : pairs)
        attributes.SetValue(pair.first, pair.second);
    return attributes;
}

void SetRange(CCaptureParam& param, double minimum, double maximum, double value)
{
    param.GetInfo().SetMin(minimum);
    param.GetInfo().SetMax(maximum);
    param.SetValue(value);
}

// Parameters "a", "b", "c" (0.2, 0.8, 0.5) and "t", "u" over 0..1, a string
// "s" and a curve "k", a read-only parameter "ro", and a wiring.
class LinkWiringFixture : public ::testing::Test
{
protected:
    LinkWiringFixture() : wiring(owner)
    {
        SetRange(a, 0.0, 1.0, 0.2);
        SetRange(b, 0.0, 1.0, 0.8);
        SetRange(c, 0.0, 1.0, 0.5);
        SetRange(t, 0.0, 1.0, 0.0);
        SetRange(u, 0.0, 1.0, 0.0);
        owner.objects = {{"a", &a}, {"b", &b}, {"c", &c},   {"t", &t},  {"u", &u},
                         {"s", &s}, {"k", &k}, {"ro", &ro}, {"s2", &s2}};
    }

    typedef CMultipleCaptureParamLink::SourceParam SourceParam;
    typedef CMultipleCaptureParamLink::TargetParam TargetParam;
    // The two command types differ in the kind of end they carry, so a dynamic_cast tells a queued
    // source from a queued target.
    typedef TLinkEndCommand<CMultipleCaptureParamLink, SourceParam> CAddSource;
    typedef TLinkEndCommand<CMultipleCaptureParamLink, TargetParam> CAddTarget;

    // "AddSource:<id>" / "AddTarget:<id>" for every queued command of a
    // parameter multiple link.
    std::vector<std::string> QueuedParamMultiLinkCommands() const
    {
        std::vector<std::string> queued;
        for (int i = 0; i < wiring.GetDeferredCommandCount(); ++i)
        {
            // The command stays in the queue and belongs to the wiring; it is inspected here, not
            // taken out.
            IDeferredCommand* command = wiring.GetDeferredCommand(i);
            if (auto* add = dynamic_cast<CAddSource*>(command))
            {
                // The command type alone does not say which method will be called, so the stored
                // pointer is compared too. The cast gives the member pointer the type the command
                // stores.
                EXPECT_TRUE(add->GetMethod() == static_cast<CAddSource::MethodType>(&CMultipleCaptureParamLink::AddSource));
                queued.push_back(std::string("AddSource:") + add->GetId());
            }
            else if (auto* addTarget = dynamic_cast<CAddTarget*>(command))
            {
                EXPECT_TRUE(addTarget->GetMethod() ==
                            static_cast<CAddTarget::MethodType>(&CMultipleCaptureParamLink::AddTarget));
                queued.push_back(std::string("AddTarget:") + addTarget->GetId());
            }
            else
            {
                // An unexpected command gets an entry of its own, so it makes the comparison of
                // the lists fail instead of going unnoticed.
                queued.push_back("other");
            }
        }
        return queued;
    }

    CCaptureParam a, b, c, t, u;
    CCaptureString s{"text"};
    CCaptureString s2{"more"};
    CCaptureCurve k;
    CConstantToCaptureParamAdapter ro{new Math::CConstant(0.25), true};
    CTestLinkOwner owner;
    // Declared last, so it is built after the owner it is given and destroyed before it, along
    // with any commands still queued.
    CLinkWiring wiring;
};

typedef std::vector<std::string> Texts;

TEST_F(LinkWiringFixture, MultipleLinkQueuesOneCommandPerIdInListOrder)
{
    CMultipleCaptureParamLink link;
    ASSERT_TRUE(wiring.ConnectMultipleLink(Attributes({{"from", "a;b;c"}, {"to", "t"}}), link));
    EXPECT_EQ(QueuedParamMultiLinkCommands(), (Texts{"AddSource:a", "AddSource:b", "AddSource:c", "AddTarget:t"}));
    // Enabled before the link pass, with nothing to write yet.
    EXPECT_TRUE(link.IsEnabled());
    EXPECT_EQ(link.GetSourceCount(), 0);
    EXPECT_EQ(t.GetValue(), 0.0);

    // The pass returns the number of commands that found their object, here all three sources and
    // the target, and leaves the queue empty.
    EXPECT_EQ(wiring.RunLinkPass(), 4);
    EXPECT_EQ(wiring.GetDeferredCommandCount(), 0);
    ASSERT_EQ(link.GetSourceCount(), 3);
    EXPECT_EQ(link.GetSource(0), static_cast<SourceParam*>(&a));
    EXPECT_EQ(link.GetSource(2), static_cast<SourceParam*>(&c));
    EXPECT_EQ(t.GetValue(), 0.8); // "max" over the three
    // The link is live after the pass: the maximum of 0.2, 0.6 and 0.5 is now 0.6.
    b.SetValue(0.6);
    EXPECT_EQ(t.GetValue(), 0.6);
    EXPECT_TRUE(owner.log.messages.empty());
}

TEST_F(LinkWiringFixture, EmptyIdsCountAndFindNothing)
{
    CMultipleCaptureParamLink link;
    ASSERT_TRUE(wiring.ConnectMultipleLink(Attributes({{"from", "a;;b;"}, {"to", "t;u"}}), link));
    // Splitting keeps empty pieces, also the one after the last separator, so "a;;b;" makes four
    // source commands.
    EXPECT_EQ(QueuedParamMultiLinkCommands(),
              (Texts{"AddSource:a", "AddSource:", "AddSource:b", "AddSource:", "AddTarget:t", "AddTarget:u"}));
    // Four of the six commands find their object. The two empty ids log one message apiece and do
    // not stop the commands after them.
    EXPECT_EQ(wiring.RunLinkPass(), 4);
    EXPECT_EQ(link.GetSourceCount(), 2);
    EXPECT_EQ(link.GetTargetCount(), 2);
    EXPECT_EQ(owner.log.messages.size(), 2u);
    EXPECT_EQ(u.GetValue(), 0.8);
}

TEST_F(LinkWiringFixture, TriggerOnModifyOnlyForTheExactWord)
{
    const struct
    {
        // Null means that the attribute is left out, as opposed to present but empty.
        const char* condition;
        bool expected;
    } cases[] = {{"modify", true}, {"Modify", false}, {"MODIFY", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.condition != nullptr ? c.condition : "(absent)");
        CMultipleCaptureParamLink link;
        // Starts from the opposite of the expected flag, so connecting has to write it both to
        // turn it on and to turn it off.
        link.SetTriggerOnModify(!c.expected);
        CNamedAttributes attributes = Attributes({{"from", "a"}, {"to", "t"}});
        if (c.condition != nullptr)
            attributes.SetValue("trigger_condition", c.condition);
        ASSERT_TRUE(wiring.ConnectMultipleLink(attributes, link));
        EXPECT_EQ(link.IsTriggerOnModify(), c.expected);
        wiring.RunLinkPass();
        // With the flag set, attaching the ends writes nothing and the target stays at 0. Without
        // it the pass writes the source's 0.2.
        EXPECT_EQ(t.GetValue(), c.expected ? 0.0 : 0.2);
        // The target is shared by all the cases, so it goes back to 0 for the next one.
        t.SetValue(0.0);
    }
}

// A missing or empty end fails before anything is queued; the link stays
// disabled and empty.
TEST_F(LinkWiringFixture, MissingEndIsRefusedCleanly)
{
    const struct
    {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {nullptr, "t", ": invalid link, missing from attribute."},
        {"", "t", ": invalid link, missing from attribute."},
        {"a", nullptr, ": invalid link, missing to attribute."},
        {"a", "", ": invalid link, missing to attribute."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Leaves just this case's message in the log for the exact comparison below.
        owner.log.Clear();
        CNamedAttributes attributes;
        if (c.from != nullptr)
            attributes.SetValue("from", c.from);
        if (c.to != nullptr)
            attributes.SetValue("to", c.to);
        CMultipleCaptureParamLink link;
        EXPECT_FALSE(wiring.ConnectMultipleLink(attributes, link));
        EXPECT_EQ(wiring.GetDeferredCommandCount(), 0);
        EXPECT_FALSE(link.IsEnabled());
        EXPECT_EQ(owner.log.Texts(), (Texts{c.message}));
        EXPECT_TRUE(owner.published.empty());
    }
}

TEST_F(LinkWiringFixture, EnabledAttributeAndItsPublishedParameter)
{
    // Only the lower-case word disables a link: "false" does, whereas "FALSE" below leaves the
    // link enabled.
    CMultipleCaptureParamLink off;
    ASSERT_TRUE(wiring.ConnectMultipleLink(Attributes({{"from", "a"}, {"to", "t"}, {"enabled", "false"}}), off));
    EXPECT_FALSE(off.IsEnabled());

    CMultipleCaptureParamLink on;
    ASSERT_TRUE(
        wiring.ConnectMultipleLink(Attributes({{"from", "a"}, {"to", "t"}, {"enabled", "FALSE"}, {"id", "mix"}}), on));
    EXPECT_TRUE(on.IsEnabled());
    // The parameter's name is built from the link's id. The first link has no id and so publishes
    // nothing.
    EXPECT_EQ(owner.published, (Texts{"mix.enabled"}));

    // A failure to publish is the operation's result.
    owner.publishResult = false;
    CMultipleCaptureParamLink third;
    EXPECT_FALSE(wiring.ConnectMultipleLink(Attributes({{"from", "a"}, {"to", "u"}, {"id", "m2"}}), third));

    // Succeeds although publishing is still set to fail, because without an id there is nothing to
    // publish.
    EXPECT_TRUE(wiring.SetupEnabledAttribute(off, Attributes({}), "pre."));
    owner.publishResult = true;
    EXPECT_TRUE(wiring.SetupEnabledAttribute(off, Attributes({{"id", "x"}}), "pre."));
    // The prefix goes in front of the id: "pre." + "x" + ".enabled".
    EXPECT_EQ(owner.published.back(), "pre.x.enabled");
}

// The "from" side is looked up read-only, the "to" side writable: a
// read-only parameter can be a source but not a target, and an object of
// another kind is neither.
TEST_F(LinkWiringFixture, EndsAreLookedUpByType)
{
    CMultipleCaptureParamLink link;
    ASSERT_TRUE(wiring.ConnectMultipleLink(Attributes({{"from", "ro;s;missing"}, {"to", "ro;k;t"}}), link));
    // Of six commands just "ro" as a source and "t" as a target succeed. A failed lookup does not
    // end the pass, so the messages below follow the order of the queue.
    EXPECT_EQ(wiring.RunLinkPass(), 2);
    EXPECT_EQ(link.GetSourceCount(), 1);
    EXPECT_EQ(link.GetTargetCount(), 1);
    EXPECT_EQ(t.GetValue(), 0.25);
    EXPECT_EQ(owner.log.Texts(),
              (Texts{"Object 's' is not of the expected type IConstCaptureParam.", "Object not found: 'missing'.",
                     "Object 'ro' is not of the expected type ICaptureParam.",
                     "Object 'k' is not of the expected type ICaptureParam."}));
}

TEST_F(LinkWiringFixture, CurveAndStringMultipleLinks)
{
    CCaptureCurve f, target;
    f.SetValue(Math::CConstantFunction(2.0));
    owner.objects["f"] = &f;
    owner.objects["target"] = &target;
    // Both links are declared after the local objects they connect, so they are destroyed before
    // them.
    CMultipleCaptureCurveLink curves;
    ASSERT_TRUE(wiring.ConnectMultipleLink(Attributes({{"from", "f;k"}, {"to", "target"}}), curves));

    CCaptureString joined;
    owner.objects["joined"] = &joined;
    CMultipleCaptureStringLink strings;
    strings.SetSeparator("+");
    ASSERT_TRUE(wiring.ConnectMultipleLink(Attributes({{"from", "s;s2"}, {"to", "joined"}}), strings));

    // The two links share one queue, with two sources and one target for either of them, so a
    // single pass completes both.
    EXPECT_EQ(wiring.RunLinkPass(), 6);
    EXPECT_DOUBLE_EQ(target.GetValue().Evaluate(3.0), 2.0 + 3.0); // f + identity
    EXPECT_STREQ(joined.GetValue(), "text+more");
}

TEST_F(LinkWiringFixture, SingleLinksReachSetSourceAndSetTarget)
{
    CCaptureParamLink paramLink(nullptr, nullptr);
    ASSERT_TRUE(wiring.ConnectLink(Attributes({{"from", "a"}, {"to", "t"}}), paramLink));
    CCaptureParamToStringLink textLink(nullptr, nullptr);
    ASSERT_TRUE(wiring.ConnectLink(Attributes({{"from", "b"}, {"to", "s"}}), textLink));
    CCaptureStringLink stringLink(nullptr, nullptr);
    ASSERT_TRUE(
        wiring.ConnectLink(Attributes({{"from", "s"}, {"to", "s2"}, {"trigger_condition", "modify"}}), stringLink));
    EXPECT_EQ(wiring.GetDeferredCommandCount(), 6);

    // The links get their ends in the order they were connected. The text link has therefore
    // already written into "s" when the string link is attached to it.
    EXPECT_EQ(wiring.RunLinkPass(), 6);
    EXPECT_EQ(paramLink.GetSource(), static_cast<CCaptureParamLink::SourceParam*>(&a));
    EXPECT_EQ(paramLink.GetTarget(), static_cast<CCaptureParamLink::TargetParam*>(&t));
    EXPECT_EQ(t.GetValue(), 0.2);
    EXPECT_STREQ(s.GetValue(), "0.80 ");
    EXPECT_TRUE(stringLink.IsTriggerOnModify());
    EXPECT_STREQ(s2.GetValue(), "more"); // written on the next change only
    // The change runs through two links: the parameter is written as text into "s", and that
    // change sets off the string link.
    b.SetValue(0.5);
    EXPECT_STREQ(s2.GetValue(), "0.50 ");

    CCaptureParamLink refused(nullptr, nullptr);
    EXPECT_FALSE(wiring.ConnectLink(Attributes({{"to", "t"}}), refused));
    EXPECT_FALSE(refused.IsEnabled());
    EXPECT_EQ(wiring.GetDeferredCommandCount(), 0);
}

TEST_F(LinkWiringFixture, TimedLinkIsWiredLikeTheOthers)
{
    // The timers and the clock are declared before the link that uses them, so they outlive it.
    DataModel::Testing::CTestTimerProvider timers;
    DataModel::Testing::CTestClock clock;
    CCaptureParamTimeLink link(&timers, nullptr, nullptr, &clock);
    // With no duration the value arrives during the pass itself, without the test having to
    // advance the clock or the timers.
    link.SetDuration(0);
    ASSERT_TRUE(wiring.ConnectLink(Attributes({{"from", "c"}, {"to", "u"}}), link));
    EXPECT_EQ(wiring.RunLinkPass(), 2);
    EXPECT_EQ(u.GetValue(), 0.5);
}

TEST_F(LinkWiringFixture, ConnectionReachesSetParam1AndSetParam2)
{
    CCaptureParamConnection connection;
    ASSERT_TRUE(wiring.ConnectParamConnection(Attributes({{"id1", "a"}, {"id2", "t"}, {"trigger_condition", "modify"}}),
                                              connection));
    EXPECT_TRUE(connection.IsEnabled());
    EXPECT_EQ(wiring.RunLinkPass(), 2);
    EXPECT_EQ(connection.GetParam1(), &a);
    EXPECT_EQ(connection.GetParam2(), &t);
    // Attaching the second parameter gives it the first one's value, even with the "modify"
    // condition.
    EXPECT_EQ(t.GetValue(), 0.2);
    // A connection works both ways: a change of the second parameter is written into the first.
    t.SetValue(0.7);
    EXPECT_EQ(a.GetValue(), 0.7);

    CCaptureParamConnection refused;
    EXPECT_FALSE(wiring.ConnectParamConnection(Attributes({{"id1", "a"}}), refused));
    EXPECT_EQ(wiring.GetDeferredCommandCount(), 0);
    EXPECT_EQ(owner.log.Texts(), (Texts{": invalid link, missing id2 attribute."}));
    connection.Disconnect();
}

// Commands that never ran are released with the wiring.
TEST_F(LinkWiringFixture, UnrunCommandsAreReleasedWithTheFactory)
{
    // Declared outside the block, so the link is still there to be looked at after the wiring and
    // its three queued commands are gone. It has no source because those commands were dropped,
    // not run.
    CMultipleCaptureParamLink link;
    {
        CLinkWiring local(owner);
        ASSERT_TRUE(local.ConnectMultipleLink(Attributes({{"from", "a;b"}, {"to", "t"}}), link));
        EXPECT_EQ(local.GetDeferredCommandCount(), 3);
    }
    EXPECT_EQ(link.GetSourceCount(), 0);
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
