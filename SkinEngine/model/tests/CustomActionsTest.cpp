// Action types registered by the application: the registry, the pre-parse
// pass that declares the ids an action needs, the model pass that registers
// it, and the link phase that connects it.

#include "SkinEngine/model/CustomActions.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "SkinEngine/model/tests/support/TestEchoAction.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;
using DataModel::Objects::IConstAction;

namespace {

// The tests register a recording echo factory with the rig's model factory, parse small bodies of
// markup, and then read from the shared CEchoRecord which actions were created, connected,
// executed, disconnected and destroyed. The second argument of Parse adds the pre-parse pass, so
// one element then gives two short-lived or lasting actions instead of one. A record, and a log
// lent to a factory, are declared before the rig and therefore outlive the actions that still
// point at them. The registry and the typed lookup are also tested directly, without an action in
// between.
const char* const kEcho = "<ACTION type='TestEcho' id='echo' first='a' second='b'/>"
                          "<PARAM id='a'/><PARAM id='b'/>";

// Follows the ownership flag through each outcome. An owned factory is deleted when it is refused
// or unregistered, a borrowed one is left alone. "TestEcho" is unregistered before the test ends
// because the flags are declared after the rig and are gone by the time the rig is destroyed.
TEST(CustomActions, TheRegistryKeepsTheFirstFactoryOfAName)
{
    CEchoRecord record;
    CModelRig rig;
    bool firstDeleted = false;
    bool secondDeleted = false;
    bool emptyDeleted = false;
    EXPECT_TRUE(rig.factory.RegisterCustomActionFactory("TestEcho", new CEchoFactory(record, nullptr, &firstDeleted),
                                                        true));
    EXPECT_FALSE(rig.factory.RegisterCustomActionFactory("TestEcho",
                                                         new CEchoFactory(record, nullptr, &secondDeleted), true));
    EXPECT_TRUE(secondDeleted) << "a refused owned factory goes at once";
    EXPECT_FALSE(rig.factory.RegisterCustomActionFactory("", new CEchoFactory(record, nullptr, &emptyDeleted), true));
    EXPECT_TRUE(emptyDeleted);
    // Two of the three registrations were refused, so neither may have left an entry behind.
    EXPECT_EQ(1u, rig.factory.GetCustomActionFactories().GetCount());
    EXPECT_EQ(nullptr, rig.factory.GetCustomActionFactories().Find("testecho")) << "names match exactly";

    // A borrowed factory outlives its entry.
    bool borrowedDeleted = false;
    CEchoFactory borrowed(record, nullptr, &borrowedDeleted);
    EXPECT_TRUE(rig.factory.RegisterCustomActionFactory("Borrowed", &borrowed, false));
    EXPECT_TRUE(rig.factory.UnregisterCustomActionFactory("Borrowed"));
    EXPECT_FALSE(borrowedDeleted);

    EXPECT_FALSE(rig.factory.UnregisterCustomActionFactory(nullptr));
    EXPECT_FALSE(rig.factory.UnregisterCustomActionFactory("Other"));
    // Still false after the two failed calls above: an unregister that finds no entry must not
    // disturb the others.
    EXPECT_FALSE(firstDeleted);
    EXPECT_TRUE(rig.factory.UnregisterCustomActionFactory("TestEcho"));
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(rig.factory.UnregisterCustomActionFactory("TestEcho"));
}

TEST(CustomActions, NamesHashWithFnv1a)
{
    CModelRig rig;
    const AppEngine::CCustomActionRegistry& registry = rig.factory.GetCustomActionFactories();
    // One round by hand: 0x811c9dc5 xor 0x61 gives 0x811c9da4, and multiplying by 0x01000193
    // modulo 2^32 gives 0xe40c292c.
    EXPECT_EQ(0xe40c292cu, registry.HashOf("a"));
    EXPECT_EQ(0x811c9dc5u, registry.HashOf(""));
    EXPECT_EQ(0xbf9cf968u, registry.HashOf("foobar"));
}

// The two passes treat the action differently. In the pre-parse it is created, connected so that
// its lookups mark "a" and "b" as required, and destroyed. In the model pass it is created again,
// found to be unrequired and destroyed without a connection, hence two creations but one connect.
TEST(CustomActions, AnUnrequiredActionStillDeclaresTheIdsItNeeds)
{
    CEchoRecord record;
    CoreUtilities::CMemMessageLog own;
    CModelRig rig;
    rig.factory.RegisterCustomActionFactory("TestEcho", new CEchoFactory(record, &own), true);
    ASSERT_TRUE(rig.Parse(kEcho, true)) << rig.AllMessages();

    EXPECT_EQ(nullptr, rig.Action("echo")) << "nothing requires the action";
    EXPECT_EQ(2, record.created) << "one action in each pass";
    EXPECT_EQ(2, record.destroyed);
    ASSERT_EQ(1u, record.connects.size()) << "only the pre-parse pass connects it";
    EXPECT_EQ(nullptr, record.connects[0].log) << "the pre-parse pass is silent";
    EXPECT_FALSE(record.connects[0].foundFirst) << "and finds nothing";
    EXPECT_NE(nullptr, rig.Param("a")) << "the ids it asked for were required";
    EXPECT_NE(nullptr, rig.Param("b"));
    // One entry for each destroyed action. The pre-parse replaces the action's log with null while
    // connecting, so the first entry shows that the old log was put back before destruction.
    EXPECT_EQ(std::vector<IMessageLog*>({&own, &own}), record.logsWhenDestroyed) << "its own log was given back";
}

TEST(CustomActions, ARequiredActionIsConnectedInTheLinkPhaseWithTheFactorysLog)
{
    CEchoRecord record;
    CoreUtilities::CMemMessageLog own;
    CModelRig rig;
    rig.factory.RegisterCustomActionFactory("TestEcho", new CEchoFactory(record, &own), true);
    // Must come before the parse. Without this id the model pass would drop the action, as in the
    // test above.
    rig.factory.GetRequiredIds().AddId("echo");
    ASSERT_TRUE(rig.Parse(kEcho, true)) << rig.AllMessages();

    // Entry 0 comes from the pre-parse and entry 1 from the link phase; the checks below rely on
    // that order.
    ASSERT_EQ(2u, record.connects.size());
    EXPECT_EQ(nullptr, record.connects[0].log);
    // The factory's log: the parser's face of the rig's log, which holds
    // back repeats of one message.
    EXPECT_EQ(rig.factory.GetMessageLog(), record.connects[1].log);
    EXPECT_EQ(&rig.log, rig.parser.GetTargetLog());
    EXPECT_TRUE(record.connects[1].foundFirst);
    EXPECT_TRUE(record.connects[1].foundSecond);

    IConstAction* echo = rig.Action("echo");
    ASSERT_NE(nullptr, echo);
    echo->Execute();
    EXPECT_EQ(std::vector<std::string>{"echo"}, record.executed);
    EXPECT_EQ(std::vector<IMessageLog*>{&own}, record.logsWhenExecuted) << "the factory's log was only lent";

    // Taken as a baseline, so that only the disconnect made by the model is counted and not any
    // made during parsing.
    const int disconnected = record.disconnected;
    rig.model.DisconnectAll();
    EXPECT_EQ(disconnected + 1, record.disconnected);
}

TEST(CustomActions, TheWrapperIsAModelAction)
{
    CEchoRecord record;
    CModelRig rig;
    rig.factory.RegisterCustomActionFactory("TestEcho", new CEchoFactory(record, nullptr), true);
    // Without a pre-parse, unrequired elements are built as well, so both actions exist although
    // nothing asks for them.
    ASSERT_TRUE(rig.Parse(std::string(kEcho) + "<ACTION type='TestEcho' id='off' first='a' second='b' "
                                                "enabled='false' name='Off' comment='never'/>",
                          false))
        << rig.AllMessages();
    IConstAction* off = rig.Action("off");
    ASSERT_NE(nullptr, off);
    EXPECT_STREQ("Off", off->GetInfo().GetName());
    EXPECT_STREQ("never", off->GetInfo().GetComment());
    EXPECT_FALSE(off->IsEnabled());
    off->Execute();
    EXPECT_TRUE(record.executed.empty());
    // The wrapper publishes the enabled state as a parameter named after the action's id. Writing
    // 1 to it turns the action on, which the next Execute shows.
    AppEngine::CParamFaces::Writable* enabled = rig.Param("off.enabled");
    ASSERT_NE(nullptr, enabled);
    enabled->SetValue(1.0);
    off->Execute();
    // A single entry: the Execute made while the action was disabled is dropped, not kept for
    // later.
    EXPECT_EQ(std::vector<std::string>{"off"}, record.executed);
}

TEST(CustomActions, Failures)
{
    // `errors` lists the messages expected before the closing fatal error, and `registered` says
    // whether the action is still in the model after the failed build.
    const struct
    {
        const char* element;
        std::vector<std::string> errors;
        bool registered;
    } cases[] = {
        {"<ACTION type='TestEcho' id=''/>", {"Cannot create action of type TestEcho: id field is empty."}, false},
        {"<ACTION type='TestEcho'/>", {"Cannot create action of type TestEcho: id field is empty."}, false},
        // A failed connection fails the build; the action stays.
        {"<ACTION type='TestEcho' id='echo' first='a' second='missing'/><PARAM id='a'/>", {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        CEchoRecord record;
        CModelRig rig;
        rig.factory.RegisterCustomActionFactory("TestEcho", new CEchoFactory(record, nullptr), true);
        EXPECT_FALSE(rig.Parse(c.element, false));
        std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ("Fatal error: model parsing failed", errors.back());
        // The closing message is the same for every case, so it is checked once and removed before
        // the rest is compared.
        errors.pop_back();
        EXPECT_EQ(c.errors, errors);
        EXPECT_EQ(c.registered, rig.Action("echo") != nullptr);
        // The balance of ownership: an action that is not registered has already been destroyed,
        // while a registered one is still alive in the rig, so created exceeds destroyed by one.
        EXPECT_EQ(record.created, record.destroyed + (c.registered ? 1 : 0));
    }
}

TEST(CustomActions, TheTypedLookupOfTheLinkPhaseSaysWhyNothingCame)
{
    using AppEngine::GetDictionaryObject;
    typedef AppEngine::CParamFaces::Writable IParam;
    typedef AppEngine::CStringFaces::Writable IString;
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='gain' max='1'/>", false)) << rig.AllMessages();
    AppEngine::CLinkAppModel access(rig.factory);
    CoreUtilities::CMemMessageLog log;
    EXPECT_NE(nullptr, GetDictionaryObject<IParam>(access, "gain", &log, "writable parameter"));
    EXPECT_EQ(nullptr, GetDictionaryObject<IParam>(access, "missing", &log, "writable parameter"));
    EXPECT_EQ(nullptr, GetDictionaryObject<IString>(access, "gain", &log, "writable string"));
    // A null log is allowed: the lookup fails in the same way but reports nothing, which is why
    // only two messages are expected below.
    EXPECT_EQ(nullptr, GetDictionaryObject<IString>(access, "gain", nullptr, "writable string"));
    std::vector<std::string> texts;
    for (const auto& message : log.GetMessages())
        texts.push_back(message.text.GetString());
    // The last argument of the lookup is woven into the message for a wrong type, but plays no
    // part when the id does not exist.
    EXPECT_EQ(std::vector<std::string>({"missing: Unknown identifier (object does not exist).",
                                        "gain: Unknown writable string identifier (wrong object type)."}),
              texts);
    // "gain" does exist in this model, so the null comes from the pre-parse access itself and not
    // from a missing object.
    EXPECT_EQ(nullptr, AppEngine::CPreProAppModel(rig.factory).GetObject("gain")) << "the pre-parse finds nothing";
}

} // namespace
