/*
 * Builds a script model from a dictionary of dotted ids and checks what scripts can do with it.
 * PreCompileScriptModel turns the ids into script types, BuildScriptModel places proxies for the
 * objects in a root block and exposes them as globals, and scripts then read and write the model
 * through those proxies. Once an object leaves the dictionary or the engine is disconnected, its
 * proxy is dead: a script that uses it ends with "Dead object access" and the object keeps its
 * value. The remaining tests cover commands, which are queued and compiled later, and event
 * callbacks.
 */
#include "script/ASAppScriptEngine.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "script/tests/support/ScriptFixtures.h"

using namespace Tavrel;
using namespace Tavrel::AppEngineAngelScript;
using namespace ScriptTests;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

namespace {

// The type of a script global and the address it points to.
struct CGlobal
{
    std::string type;
    void* address = nullptr;
};

CGlobal FindGlobal(AngelScript::asIScriptEngine* engine, const char* name)
{
    CGlobal global;
    const int index = engine->GetGlobalPropertyIndexByName(name);
    if (index < 0)
        return global;
    int typeId = 0;
    engine->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId, nullptr, nullptr, &global.address);
    global.type = engine->GetTypeDeclaration(typeId, true);
    return global;
}

// The type and offset of a member of a script type, or an empty type.
std::pair<std::string, int> FindMember(AngelScript::asIScriptEngine* engine, const char* type, const char* member)
{
    AngelScript::asITypeInfo* info = engine->GetTypeInfoByDecl(type);
    if (info == nullptr)
        return {"", -1};
    for (AngelScript::asUINT i = 0; i < info->GetPropertyCount(); ++i)
    {
        const char* name = nullptr;
        int typeId = 0;
        int offset = 0;
        info->GetProperty(i, &name, &typeId, nullptr, nullptr, &offset);
        if (std::string(name) == member)
            return {engine->GetTypeDeclaration(typeId, true), offset};
    }
    // The offset is -1 here because 0 is a valid offset for a first member.
    return {"", -1};
}

// The exposed ids of the model's own example: a group with a gain and its
// default, and a collection of two presets with names.
class ScriptModelTest : public ::testing::Test
{
protected:
    // The order matters: the objects enter the dictionary first, PreCompileScriptModel derives the
    // script types from their ids, and BuildScriptModel then makes the proxies and globals over
    // those types.
    void SetUp() override
    {
        gain = MakeParam(0, 1, 0.25);
        gainDefault = MakeParam(0, 1, 0.1);
        dictionary.AddObject("dsp", EmptyEntry(), true);
        dictionary.AddObject("dsp.gain", ParamEntry(*gain, true), true);
        dictionary.AddObject("dsp.gain.default", ParamEntry(*gainDefault, false), true);
        dictionary.AddObject("presets", CollectionEntry(presets), true);
        dictionary.AddObject("presets[0]", EmptyEntry(), true);
        dictionary.AddObject("presets[1]", EmptyEntry(), true);
        dictionary.AddObject("presets[0].name", StringEntry(name0), true);
        dictionary.AddObject("presets[1].name", StringEntry(name1), true);
        presets.SetCount(2);
        ASSERT_TRUE(engine.Init());
        engine.GetScriptEngine().SetMessageLog(&log);
        ASSERT_TRUE(engine.PreCompileScriptModel(dictionary));
        ASSERT_TRUE(engine.BuildScriptModel(dictionary));
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& message : log.GetMessages())
                std::printf("log %d: %s\n", message.type, message.text.GetString());
    }

    // True only when the text compiles and runs to its end; an exception in the script gives
    // false.
    bool Run(const std::string& text) { return engine.GetScriptEngine().ExecuteString(text.c_str()); }

    // Every proxy dead except the collection's, so that items are still
    // reached.
    void KillProxies()
    {
        for (CASProxyBase* proxy : engine.GetRootBlock()->GetProxies())
            if (auto* collection = dynamic_cast<CASCollectionProxy*>(proxy))
            {
                // Items have proxy blocks of their own, which the root block's list does not
                // include, so they are disconnected one item at a time.
                for (int i = 0; i < collection->GetItemCount(); ++i)
                    collection->GetItemBlock(i)->DisconnectAll();
            }
            else
                proxy->Disconnect();
    }

    std::vector<std::string> Exceptions() const
    {
        std::vector<std::string> found;
        // Cuts the message out between the 11 characters of "Exception: " and the place:
        // "Exception: Index out of bounds in actions.xml(12:1)" gives "Index out of bounds".
        for (const std::string& line : Lines(log, 0))
            if (line.compare(0, 11, "Exception: ") == 0)
                found.push_back(line.substr(11, line.find(" in ") - 11));
        return found;
    }

    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<CCaptureParam> gain;
    std::unique_ptr<CCaptureParam> gainDefault;
    CCaptureString name0{"first"};
    CCaptureString name1{"second"};
    CFakeCollection presets;
    AppEngine::CDynamicObjectsDictionary dictionary;
    // Declared last and so destroyed first, while the parameters, strings, collection and
    // dictionary its proxies refer to still exist.
    CASAppScriptEngine engine;
};

TEST_F(ScriptModelTest, TreeOfIdsGivesClassesMembersAndGlobalsAtTheirOffsets)
{
    AngelScript::asIScriptEngine* script = engine.GetScriptEngine().GetEngine();
    // A node's own proxy comes first in its class and the members follow, so defaultValue lies at
    // the size of a parameter proxy and gain at the size of an object proxy.
    const int object = GetProxySize(kProxyObject);
    const int param = GetProxySize(kProxyParam);
    const int constParam = GetProxySize(kProxyConstParam);
    const int string = GetProxySize(kProxyString);

    // The numbers in the class names run from the inside out: gain is 1, dsp that holds it 2, the
    // item of presets 3 and the collection 4.
    EXPECT_EQ(FindMember(script, "Tv::_Param_Class1", "defaultValue"), std::make_pair(std::string("Tv::ConstParam"), param));
    EXPECT_EQ(FindMember(script, "Tv::_Object_Class2", "gain"), std::make_pair(std::string("Tv::_Param_Class1"), object));
    EXPECT_EQ(FindMember(script, "Tv::_Object_Class3", "name"), std::make_pair(std::string("Tv::String"), object));
    EXPECT_NE(script->GetTypeInfoByDecl("Tv::_Collection_Class4"), nullptr);
    EXPECT_EQ(engine.GetItemSize("presets"), object + string);
    // The root holds the proxies in one run: dsp, its gain, the default of gain, then presets. The
    // items are not in this sum, since their size is asked for separately.
    EXPECT_EQ(engine.GetRootSize(), object + param + constParam + GetProxySize(kProxyCollection));

    const CGlobal dsp = FindGlobal(script, "dsp");
    const CGlobal list = FindGlobal(script, "presets");
    EXPECT_EQ(dsp.type, "Tv::_Object_Class2");
    EXPECT_EQ(list.type, "Tv::_Collection_Class4");
    EXPECT_EQ(dsp.address, engine.GetRootBlock()->GetAddress(0));
    EXPECT_EQ(list.address, engine.GetRootBlock()->GetAddress(object + param + constParam));
}

TEST_F(ScriptModelTest, ScriptsSetModelValuesWithoutAnEditGesture)
{
    // Counts begin-capture events, the sign of an edit gesture; a script's assignment has to
    // change the values without raising one.
    CCounter gestures;
    gain->GetBeginCaptureEvent().Connect(gestures);
    name1.GetBeginCaptureEvent().Connect(gestures);
    ASSERT_TRUE(Run("dsp.gain = 0.5; presets[1].name = \"x\";"));
    EXPECT_DOUBLE_EQ(gain->GetValue(), 0.5);
    EXPECT_STREQ(name1.GetValue(), "x");
    EXPECT_STREQ(name0.GetValue(), "first");
    EXPECT_EQ(gestures.count, 0);
    // The counter is a local, while the events live on in the fixture, so it is disconnected
    // before it goes out of scope.
    gain->GetBeginCaptureEvent().DisconnectAll(&gestures);
    name1.GetBeginCaptureEvent().DisconnectAll(&gestures);
}

TEST_F(ScriptModelTest, OwnerIdRewriteTakesOnlyWholeWords)
{
    // A letter or underscore next to the word makes it another word, as in thistle, this_x and
    // athis, while a dot or a parenthesis does not.
    EXPECT_EQ(CASAppScriptEngine::ReplaceThis("this = this + 1; thistle; this_x", "dsp.gain"),
              "dsp.gain = dsp.gain + 1; thistle; this_x");
    EXPECT_EQ(CASAppScriptEngine::ReplaceThis("athis this.x (this)", "p"), "athis p.x (p)");
    EXPECT_EQ(CASAppScriptEngine::ReplaceThis("this = 1;", ""), "this = 1;");

    // The rewritten command runs against the owner.
    Core::ICommand* command = engine.CreateScriptCommand("this = this + 0.25;", "dsp.gain", "model.xml", 3);
    ASSERT_TRUE(engine.CompileScripts(&log));
    command->Execute();
    EXPECT_DOUBLE_EQ(gain->GetValue(), 0.5);
    delete command;
}

// One table of operators, each run on a live and on a dead proxy: the live
// result, then "Dead object access" and 0 or the empty text.
TEST_F(ScriptModelTest, OperatorsOnLiveAndDeadProxies)
{
    double number = -1;
    std::string text = "unset";
    ASSERT_TRUE(engine.GetScriptEngine().RegisterGlobalProperty("double number", &number));
    ASSERT_TRUE(engine.GetScriptEngine().RegisterGlobalProperty("string text", &text));
    struct Case
    {
        const char* script;
        double liveNumber;   // NAN: the case reads text
        const char* liveText;
        double deadNumber;
        const char* deadText;
    };
    const Case cases[] = {
        {"number = dsp.gain;", 0.25, nullptr, 0, nullptr},
        {"number = dsp.gain + 2;", 2.25, nullptr, 2, nullptr},
        {"number = dsp.gain - 1;", -0.75, nullptr, -1, nullptr},
        {"number = dsp.gain * 2;", 0.5, nullptr, 0, nullptr},
        {"number = dsp.gain / 2;", 0.125, nullptr, 0, nullptr},
        {"number = dsp.gain.defaultValue;", 0.1, nullptr, 0, nullptr},
        {"text = presets[0].name;", NAN, "first", NAN, ""},
        {"text = presets[0].name + \"!\";", NAN, "first!", NAN, "!"},
        {"text = presets[0].name + presets[1].name;", NAN, "firstsecond", NAN, ""},
    };
    // The live pass comes first, because nothing in this test connects the proxies again after
    // KillProxies.
    for (int dead = 0; dead < 2; ++dead)
    {
        if (dead == 1)
            KillProxies();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.script) + (dead ? " (dead)" : " (live)"));
            log.Clear();
            // Neither start value is a live result in the table, so an assignment that did not
            // happen shows up in both passes.
            number = -1;
            text = "unset";
            const bool finished = Run(c.script);
            if (dead == 0)
            {
                EXPECT_TRUE(finished);
                if (std::isnan(c.liveNumber))
                    EXPECT_EQ(text, c.liveText);
                else
                    EXPECT_DOUBLE_EQ(number, c.liveNumber);
            }
            else
            {
                // The exception ends the script before the assignment.
                EXPECT_FALSE(finished);
                ASSERT_FALSE(Exceptions().empty());
                EXPECT_EQ(Exceptions()[0], "Dead object access");
                EXPECT_EQ(number, -1);
                EXPECT_EQ(text, "unset");
            }
        }
        if (dead == 0)
        {
            // Writes, live.
            ASSERT_TRUE(Run("dsp.gain = true; number = dsp.gain;"));
            EXPECT_DOUBLE_EQ(number, 1.0);
            // A bool is written as 1 or 0, so after false the increment gives 1 and adding 0 keeps
            // it.
            ASSERT_TRUE(Run("dsp.gain = false; dsp.gain++; dsp.gain += 0; number = dsp.gain;"));
            EXPECT_DOUBLE_EQ(number, 1.0);
            // Step by step: 1 * 0.5 = 0.5, then 0.5 - 0.25 = 0.25, then 0.25 / 0.5 = 0.5.
            ASSERT_TRUE(Run("dsp.gain *= 0.5; dsp.gain -= 0.25; dsp.gain /= 0.5; number = dsp.gain;"));
            EXPECT_DOUBLE_EQ(number, 0.5);
            ASSERT_TRUE(Run("presets[0].name += \"!\"; presets[1].name = presets[0].name;"));
            EXPECT_STREQ(name1.GetValue(), "first!");
        }
    }
    // Outside a script a dead proxy reads 0 or the empty text.
    for (CASProxyBase* proxy : engine.GetRootBlock()->GetProxies())
        if (auto* param = dynamic_cast<CASConstCaptureParamProxy*>(proxy)) {
            EXPECT_EQ(param->Read(), 0.0);
        }
    auto* items = dynamic_cast<CASCollectionProxy*>(engine.GetRootBlock()->GetProxies().back());
    ASSERT_NE(items, nullptr);
    for (CASProxyBase* proxy : items->GetItemBlock(0)->GetProxies())
        if (auto* name = dynamic_cast<CASConstCaptureStringProxy*>(proxy)) {
            EXPECT_EQ(name->Read(), "");
        }
    // Writes to dead proxies change nothing.
    const double before = gain->GetValue();
    EXPECT_FALSE(Run("dsp.gain = 0.75;"));
    EXPECT_DOUBLE_EQ(gain->GetValue(), before);
}

TEST_F(ScriptModelTest, CollectionIndexingReportsBoundsAndGaps)
{
    std::string text;
    ASSERT_TRUE(engine.GetScriptEngine().RegisterGlobalProperty("string text", &text));
    struct Case
    {
        const char* script;
        const char* exception;
    };
    // Three items: index 3 is beyond them.
    std::unique_ptr<CCaptureString> name2(new CCaptureString("third"));
    std::unique_ptr<CCaptureString> name4(new CCaptureString("fifth"));
    // The id goes into the dictionary before the count grows, so it is already there when the
    // collection reports its new size.
    dictionary.AddObject("presets[2].name", StringEntry(*name2), true);
    presets.SetCount(3);
    const Case three[] = {
        {"text = presets[2].name;", nullptr},
        {"text = presets[3].name;", "Index out of bounds"},
    };
    // An id for index 4 and none for 3: a gap.
    dictionary.AddObject("presets[4].name", StringEntry(*name4), true);
    // Five items but ids for 0, 1, 2 and 4: index 3 lies within the count and has nothing to show,
    // which is another error than an index past the end.
    presets.SetCount(5);
    const Case gap[] = {
        {"text = presets[4].name;", nullptr},
        {"text = presets[3].name;", "Uninitialized element at Index"},
        {"text = presets[5].name;", "Index out of bounds"},
    };
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.script);
        log.Clear();
        const bool finished = Run(c.script);
        EXPECT_EQ(finished, c.exception == nullptr);
        if (c.exception != nullptr)
        {
            ASSERT_FALSE(Exceptions().empty());
            EXPECT_EQ(Exceptions()[0], c.exception);
        }
    };
    // The gap cases run first, while index 4 is still in the dictionary; the cases for three items
    // need it removed.
    for (const Case& c : gap)
        check(c);
    EXPECT_EQ(text, "fifth");
    presets.SetCount(3);
    dictionary.RemoveObject("presets[4].name");
    presets.SetCount(3);
    for (const Case& c : three)
        check(c);
    EXPECT_EQ(text, "third");
    // name2 is a local of this test, so its id leaves the dictionary before the string is
    // destroyed.
    dictionary.RemoveObject("presets[2].name");
}

TEST_F(ScriptModelTest, ItemHandleKeptOverAShrinkIsDeadNotFreed)
{
    AngelScriptEngine::CASEngine& script = engine.GetScriptEngine();
    // Globals of a module keep their value between ExecuteString calls, which lets the handle
    // outlive the script that set it.
    ASSERT_TRUE(script.AddScriptSection("keep", "Tv::Object@ kept; Tv::String@ keptName;"));
    ASSERT_TRUE(script.BuildModule());
    ASSERT_TRUE(Run("@keptName = presets[1].name;"));
    // The hook takes the ids of item 1 out of the dictionary as the collection shrinks from two
    // items to one.
    presets.onResize = [this](int count) {
        if (count < 2)
        {
            dictionary.RemoveObject("presets[1].name");
            dictionary.RemoveObject("presets[1]");
        }
    };
    presets.SetCount(1);
    log.Clear();
    EXPECT_FALSE(Run("keptName = \"changed\";"));
    ASSERT_FALSE(Exceptions().empty());
    EXPECT_EQ(Exceptions()[0], "Dead object access");
    EXPECT_STREQ(name1.GetValue(), "second");
    log.Clear();
    // A fresh lookup fails earlier, at the index, and so reports the bounds and no dead object.
    EXPECT_FALSE(Run("presets[1].name = \"x\";"));
    ASSERT_FALSE(Exceptions().empty());
    EXPECT_EQ(Exceptions()[0], "Index out of bounds");
    ASSERT_TRUE(Run("@keptName = null;"));
}

TEST_F(ScriptModelTest, ProxyOfAnObjectLeavingTheDictionaryIsDead)
{
    // The parameter itself still exists; leaving the dictionary is enough to disconnect its proxy.
    dictionary.RemoveObject("dsp.gain");
    const double before = gain->GetValue();
    log.Clear();
    EXPECT_FALSE(Run("dsp.gain = 0.9;"));
    ASSERT_FALSE(Exceptions().empty());
    EXPECT_EQ(Exceptions()[0], "Dead object access");
    EXPECT_DOUBLE_EQ(gain->GetValue(), before);
    // The untouched members stay alive.
    EXPECT_TRUE(Run("presets[0].name = \"kept\";"));
    EXPECT_STREQ(name0.GetValue(), "kept");
}

TEST_F(ScriptModelTest, SecondBuildIsRefused)
{
    EXPECT_FALSE(engine.BuildScriptModel(dictionary));
    EXPECT_TRUE(Run("dsp.gain = 0.5;"));
    EXPECT_DOUBLE_EQ(gain->GetValue(), 0.5);
}

TEST_F(ScriptModelTest, HandleKeptOverDisconnectMeetsDeadObjects)
{
    AngelScriptEngine::CASEngine& script = engine.GetScriptEngine();
    ASSERT_TRUE(script.AddScriptSection("keep", "Tv::Param@ kept;"));
    ASSERT_TRUE(script.BuildModule());
    ASSERT_TRUE(Run("@kept = dsp.gain;"));
    CASProxyBlock* block = engine.GetRootBlock();
    // Without this extra reference the block could be freed inside Disconnect, and the checks
    // below would read freed memory.
    block->AddRef();
    engine.Disconnect();
    // The script's handle went with the engine; the block lives on our
    // reference only, its proxies dead.
    EXPECT_EQ(block->GetReferences(), 1);
    for (CASProxyBase* proxy : block->GetProxies())
        if (auto* param = dynamic_cast<CASConstCaptureParamProxy*>(proxy)) {
            EXPECT_EQ(param->GetConstObject(), nullptr);
        }
    block->Release();
}

TEST(ScriptModelSingle, LoneWritableParameterIsAPlainParamGlobal)
{
    std::unique_ptr<CCaptureParam> gain = MakeParam(0, 10, 1);
    AppEngine::CDynamicObjectsDictionary dictionary;
    dictionary.AddObject("gain", ParamEntry(*gain, true), true);
    CASAppScriptEngine engine;
    ASSERT_TRUE(engine.Init());
    ASSERT_TRUE(engine.PreCompileScriptModel(dictionary));
    ASSERT_TRUE(engine.BuildScriptModel(dictionary));
    // With no child ids there are no members to hold, so the global has the plain type instead of
    // a generated class like that of dsp.gain in the fixture.
    EXPECT_EQ(FindGlobal(engine.GetScriptEngine().GetEngine(), "gain").type, "Tv::Param");
    ASSERT_TRUE(engine.GetScriptEngine().ExecuteString("gain++; gain++;"));
    EXPECT_DOUBLE_EQ(gain->GetValue(), 3.0);
}

TEST(ScriptModelSingle, BuildWithoutPreCompileBuildsNothing)
{
    std::unique_ptr<CCaptureParam> gain = MakeParam(0, 10, 1);
    AppEngine::CDynamicObjectsDictionary dictionary;
    dictionary.AddObject("gain", ParamEntry(*gain, true), true);
    CASAppScriptEngine engine;
    ASSERT_TRUE(engine.Init());
    // The call succeeds on an empty model: no types were derived, so no proxy is placed and no
    // global registered.
    ASSERT_TRUE(engine.BuildScriptModel(dictionary));
    EXPECT_EQ(engine.GetRootBlock()->GetAddress(0), nullptr);
    EXPECT_LT(engine.GetScriptEngine().GetEngine()->GetGlobalPropertyIndexByName("gain"), 0);
}

TEST(ScriptModelCommands, FailedModuleBuildStillCompilesTheCommandsOnce)
{
    CoreUtilities::CMemMessageLog log;
    AppEngine::CDynamicObjectsDictionary dictionary;
    CASAppScriptEngine engine;
    ASSERT_TRUE(engine.Init());
    std::string trace;
    ASSERT_TRUE(engine.GetScriptEngine().RegisterGlobalProperty("string trace", &trace));
    // Loading accepts the broken text; the syntax error shows up only when the module is built.
    ASSERT_TRUE(engine.LoadScriptText("broken", "int f( {", &log));
    std::unique_ptr<Core::ICommand> command(engine.CreateScriptCommand("trace += \"run\";", "", "", 0));
    // Calls a function of the broken module, so it cannot compile. With an offset of 3 its first
    // row is reported as row 4.
    std::unique_ptr<Core::ICommand> needsModule(engine.CreateScriptCommand("f();", "", "skin.xml", 3));
    std::unique_ptr<Core::ICommand> dropped(engine.CreateScriptCommand("trace += \"never\";", "", "", 0));
    dropped.reset(); // deleted before compiling: it leaves the queue
    // The build fails, and the commands are compiled all the same: the one
    // that needs nothing of the module runs, the other reports its place.
    EXPECT_FALSE(engine.CompileScripts(&log));
    command->Execute();
    EXPECT_EQ(trace, "run");
    bool reported = false;
    for (const std::string& line : Lines(log, 0))
        reported = reported || line.find(" in skin.xml(4:") != std::string::npos;
    EXPECT_TRUE(reported);
    // Nothing is left to build or compile.
    log.Clear();
    // The queue is empty and the broken section is no longer waiting, so the call returns true
    // without a message, and the command compiled before keeps working.
    EXPECT_TRUE(engine.CompileScripts(&log));
    EXPECT_EQ(0, log.GetCount());
    command->Execute();
    EXPECT_EQ(trace, "runrun");
}

// Fire is registered as a plain function without an object, so the event reaches it through this
// pointer, which has to be set before a script calls Fire.
Core::CEventProvider* s_firedEvent = nullptr;
void Fire() { s_firedEvent->Notify(); }

TEST(ScriptModelEvents, CallbacksRunOncePerAddLessRemovesAndOnlyWhileAScriptRuns)
{
    Core::CEventProvider changed;
    s_firedEvent = &changed;
    AppEngine::CDynamicObjectsDictionary dictionary;
    dictionary.AddObject("changed", EventEntry(changed), true);
    CASAppScriptEngine engine;
    ASSERT_TRUE(engine.Init());
    int calls = 0;
    AngelScriptEngine::CASEngine& script = engine.GetScriptEngine();
    ASSERT_TRUE(script.RegisterGlobalProperty("int calls", &calls));
    // Lets a script raise the event from inside its own run, the state in which callbacks are
    // allowed to run.
    ASSERT_GE(script.GetEngine()->RegisterGlobalFunction("void Fire()", AngelScript::asFUNCTION(Fire),
                                                         AngelScript::asCALL_CDECL),
              0);
    ASSERT_TRUE(engine.PreCompileScriptModel(dictionary));
    ASSERT_TRUE(engine.BuildScriptModel(dictionary));
    ASSERT_TRUE(script.AddScriptSection("callbacks", "void OnChange() { calls++; } void Other() { calls += 100; }"));
    ASSERT_TRUE(script.BuildModule());

    // Two adds and one remove of f leave one call. Removing o, which was never added, changes
    // nothing, and a run of Other would show as 100.
    ASSERT_TRUE(script.ExecuteString("Tv::CallbackFunc@ f = @OnChange; Tv::CallbackFunc@ o = @Other;"
                                     "changed += f; changed += f; changed -= f; changed -= o;"));
    ASSERT_TRUE(script.ExecuteString("Fire();"));
    EXPECT_EQ(calls, 1);
    // Fired outside any script: nothing runs.
    changed.Notify();
    EXPECT_EQ(calls, 1);
    // The handle is a new variable, but it names the same function, and that is what the removal
    // goes by: the last callback goes and Fire adds nothing.
    ASSERT_TRUE(script.ExecuteString("Tv::CallbackFunc@ f = @OnChange; changed -= f; Fire();"));
    EXPECT_EQ(calls, 1);

    CoreUtilities::CMemMessageLog log;
    engine.GetRootBlock()->DisconnectAll();
    EXPECT_FALSE(script.ExecuteString("Tv::CallbackFunc@ f = @OnChange; changed += f;", &log));
    ASSERT_FALSE(Lines(log, 0).empty());
    // 29 is the length of the expected text, so the place after it is not compared.
    EXPECT_EQ(Lines(log, 0)[0].compare(0, 29, "Exception: Dead object access"), 0);
    s_firedEvent = nullptr;
}

TEST(ScriptModelSingle, MalformedIdsStopTheirWalkAndTheFirstItemKeyDefinesTheItemType)
{
    std::unique_ptr<CCaptureParam> param = MakeParam(0, 10, 1);
    CCaptureString text("t");
    CFakeCollection list;
    AppEngine::CDynamicObjectsDictionary dictionary;
    // Each id breaks at another point: a leading index, an index without a name, text after the
    // bracket, an empty name and an unclosed bracket.
    for (const char* id : {"[2]", "a.[2]", "b[2]x", "c..d", "e[1"})
        dictionary.AddObject(id, ParamEntry(*param, true), true);
    // [10] sorts before [2]: its shape (a string) is the item type.
    dictionary.AddObject("list", CollectionEntry(list), true);
    dictionary.AddObject("list[10].name", StringEntry(text), true);
    dictionary.AddObject("list[2].value", ParamEntry(*param, true), true);
    CASAppScriptEngine engine;
    ASSERT_TRUE(engine.Init());
    ASSERT_TRUE(engine.PreCompileScriptModel(dictionary));
    ASSERT_TRUE(engine.BuildScriptModel(dictionary));
    AngelScript::asIScriptEngine* script = engine.GetScriptEngine().GetEngine();
    // Only the nodes before a bad segment exist, without objects.
    for (const char* name : {"a", "b", "c", "e"})
        EXPECT_EQ(FindGlobal(script, name).type, "Tv::Object") << name;
    // The size is an object plus a string, the shape of [10]; the parameter in [2] does not count.
    EXPECT_EQ(engine.GetItemSize("list"), GetProxySize(kProxyObject) + GetProxySize(kProxyString));
    EXPECT_TRUE(engine.GetScriptEngine().ExecuteString("list[10].name = \"ten\";"));
    EXPECT_STREQ(text.GetValue(), "ten");
    // Item [2] has another shape: built over the declared one, its name is
    // a dead string, never the parameter's proxy read as a string.
    CoreUtilities::CMemMessageLog log;
    EXPECT_FALSE(engine.GetScriptEngine().ExecuteString("list[2].name = \"two\";", &log));
    ASSERT_FALSE(Lines(log, 0).empty());
    EXPECT_EQ(Lines(log, 0)[0].compare(0, 29, "Exception: Dead object access"), 0) << Lines(log, 0)[0];
    EXPECT_DOUBLE_EQ(param->GetValue(), 1.0);
}

} // namespace
