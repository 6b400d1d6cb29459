/*
 * Runs small scripts through CASEngine and checks evaluation, nested runs, script files, the
 * limits on time, memory and call depth, and the life of commands after shutdown. Scripts report
 * back by writing C++ variables that are registered as globals, and errors are read from an
 * in-memory log, where type 0 holds the error lines. Several tests run a plain script after a
 * failure, to show that the engine still works.
 */
#include "script/ASEngine.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <angelscript/scriptany.h>
#include <gtest/gtest.h>

#include "foundation/utilities/MemMessageLog.h"
#include "script/tests/support/ScriptFixtures.h"

using namespace Tavrel;
using namespace Tavrel::AngelScriptEngine;
using ScriptTests::Lines;

namespace {

// A new fixture is built for each test, so limits, seeds, modules and registered interfaces set in
// one test do not reach the next.
class ScriptEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Init());
        engine.SetMessageLog(&log);
        // The engine works on the variables themselves through these addresses, so a script's
        // write to trace or flag is visible here as soon as it is made.
        ASSERT_TRUE(engine.RegisterGlobalProperty("string trace", &trace));
        ASSERT_TRUE(engine.RegisterGlobalProperty("bool flag", &flag));
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& message : log.GetMessages())
                std::printf("log %d: %s\n", message.type, message.text.GetString());
    }

    bool HasLineStartingWith(int type, const std::string& start) const
    {
        for (const std::string& line : Lines(log, type))
            if (line.compare(0, start.size(), start) == 0)
                return true;
        return false;
    }

    // Declared before the engine and therefore destroyed after it, so the engine does not outlive
    // the log it was given.
    CoreUtilities::CMemMessageLog log;
    CASEngine engine;
    std::string trace;
    bool flag = false;
};

TEST_F(ScriptEngineTest, EvalOfAnExpressionHoldsItsValueWithOrWithoutSemicolon)
{
    for (const char* text : {"return eval(\"1+1\");", "return eval(\"1+1;\");", "return eval(\"return any(1+1);\");"})
    {
        SCOPED_TRACE(text);
        // The result arrives as a handle that carries a reference, which the test gives back with
        // Release once per case.
        AngelScript::CScriptAny* any = nullptr;
        ASSERT_TRUE(engine.EvaluateString(text, &any, engine.GetAnyTypeId()));
        ASSERT_NE(any, nullptr);
        AngelScript::asINT64 value = 0;
        EXPECT_TRUE(any->Retrieve(value));
        EXPECT_EQ(value, 2);
        any->Release();
    }
    // Two statements end up inside the parentheses and do not compile.
    EXPECT_TRUE(engine.ExecuteString("flag = eval(\"1; 2\") is null;"));
    EXPECT_TRUE(flag);
}

TEST_F(ScriptEngineTest, SyntaxErrorInCompileGivesNullAndErrorLinesNamingTheFirstRow)
{
    struct Case
    {
        const char* text; // as written inside the script's string literal
        std::vector<std::string> errors;
    };
    // The parser reports a bad token as what it expected and, on a second
    // line, what it found instead.
    const Case cases[] = {
        {"x y;", {"Error: Identifier 'x' is not a data type in _LocalScript_(1:1)"}},
        {"int x = 1 2;",
         {"Error: Expected ',' or ';' in _LocalScript_(1:11)",
          "Error: Instead found '<integer constant>' in _LocalScript_(1:11)"}},
    };
    // In the second case column 11 is that of the second number: "int x = 1 " takes the ten
    // columns before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        log.Clear();
        // Cleared so that the true left by the previous case cannot pass for this one's result.
        flag = false;
        // A failed compile is an ordinary null result and no exception, so the calling script
        // itself still finishes.
        ASSERT_TRUE(engine.ExecuteString(
            (std::string("bytecode@ b = compile(\"") + c.text + "\"); flag = b is null;").c_str()));
        EXPECT_TRUE(flag);
        EXPECT_EQ(Lines(log, 0), c.errors);
    }
}

TEST_F(ScriptEngineTest, NestedExecResumesTheOuterScript)
{
    // The order of the letters is the proof: b is written by the inner run, and c only after the
    // outer script has been resumed.
    EXPECT_TRUE(engine.ExecuteString("trace += \"a\"; flag = exec(\"trace += \\\"b\\\";\"); trace += \"c\";"));
    EXPECT_EQ(trace, "abc");
    EXPECT_TRUE(flag);
    trace.clear();
    EXPECT_TRUE(engine.ExecuteString("bytecode@ b = compile(\"trace += \\\"b\\\";\"); trace += \"a\"; exec(b); exec(b); "
                                     "trace += \"c\";"));
    EXPECT_EQ(trace, "abbc");
}

TEST_F(ScriptEngineTest, EvalOfBytecodeReturningNothingGivesNull)
{
    // The text in trace shows that the bytecode did run, so the null means no value rather than a
    // failed call.
    EXPECT_TRUE(engine.ExecuteString("bytecode@ b = compile(\"trace = \\\"ran\\\";\"); flag = eval(b) is null;"));
    EXPECT_TRUE(flag);
    EXPECT_EQ(trace, "ran");
    EXPECT_TRUE(engine.ExecuteString("bytecode@ b = compileEval(\"20 + 22\"); any@ a = eval(b); int64 v = 0; "
                                     "a.retrieve(v); flag = v == 42;"));
    EXPECT_TRUE(flag);
}

TEST_F(ScriptEngineTest, RequireAPIRegistersEachInterfaceOnceByItsExactName)
{
    struct Case
    {
        const char* name;
        bool result;
    };
    // The rows depend on their order, as they share one engine: the second "OpenGL" is false
    // because the first has already registered it, and "opengl" fails on its case alone.
    const Case cases[] = {{"OpenGL", true},        {"OpenGL", false}, {"opengl", false}, {"Tv::Graphics", true},
                          {"Tv::Graphics", false}, {"Other", false},  {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(engine.RequireAPI(c.name), c.result) << (c.name != nullptr ? c.name : "null");
}

TEST_F(ScriptEngineTest, RandSeededWith5489FollowsTheReferenceGenerator)
{
    // Each rand call uses up one output, so the two expectations hold only in this order straight
    // after seeding.
    engine.GetRandomGenerator().Seed(5489);
    double value = 0;
    ASSERT_TRUE(engine.EvaluateString("return rand();", &value, AngelScript::asTYPEID_DOUBLE));
    EXPECT_NEAR(value, 0.8147236921, 1e-9);
    // The next output 581869302 scaled into [10, 20].
    ASSERT_TRUE(engine.EvaluateString("return rand(10, 20);", &value, AngelScript::asTYPEID_DOUBLE));
    // About 11.3548: the output is divided by 4294967295, the largest 32-bit value, so both ends
    // of the range can be reached.
    EXPECT_NEAR(value, 10 + 10 * 581869302.0 / 4294967295.0, 1e-9);
}

TEST_F(ScriptEngineTest, ScriptFileSectionsBuildIntoTheModule)
{
    ASSERT_TRUE(engine.AddScriptFile(TAVREL_SCRIPT_FIXTURES "/counter.as"));
    ASSERT_TRUE(engine.BuildModule());
    int value = 0;
    ASSERT_TRUE(engine.EvaluateString("return Next() + Next();", &value, AngelScript::asTYPEID_INT32));
    // Two equal whole numbers would give an even sum, so 3 shows that the script keeps state
    // between the two calls.
    EXPECT_EQ(value, 3);
}

TEST_F(ScriptEngineTest, ScriptFilesAndTheirIncludesAreReadWithinTheDocumentLimit)
{
    // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/script-files-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder(pattern);
    std::ofstream(folder + "/small.as") << "int Small() { return 1; }\n";
    std::ofstream(folder + "/main.as") << "#include \"small.as\"\nint Main() { return Small() + 1; }\n";
    // Small itself, but its include is over the limit, so the error has to name the included file.
    std::ofstream(folder + "/big.as") << "#include \"huge.as\"\nint Big() { return 3; }\n";
    // One byte over the limit of a skin document, never written out.
    const std::string huge = folder + "/huge.as";
    // The comma expression first creates an empty file, and truncate then stretches it to 8388609
    // bytes without writing them.
    ASSERT_EQ(0, truncate((std::ofstream(huge), huge.c_str()), (8 << 20) + 1));
    struct SCase
    {
        const char* file;
        const char* call;
        int value;
        std::string error;
    };
    const SCase cases[] = {
        {"main.as", "return Main();", 2, ""},
        {"huge.as", nullptr, 0, "Error: " + huge + ": file larger than 8 MiB"},
        {"big.as", nullptr, 0, "Error: " + huge + ": file larger than 8 MiB"},
        {"none.as", nullptr, 0, "Error: " + folder + "/none.as: file cannot be read"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        log.Clear();
        // A module of its own for each file keeps the sections of one case out of the next.
        ASSERT_TRUE(engine.StartNewModule(c.file));
        EXPECT_EQ(c.call != nullptr, engine.AddScriptFile((folder + "/" + c.file).c_str()));
        if (c.call != nullptr)
        {
            ASSERT_TRUE(engine.BuildModule());
            int value = 0;
            ASSERT_TRUE(engine.EvaluateString(c.call, &value, AngelScript::asTYPEID_INT32));
            EXPECT_EQ(c.value, value);
            EXPECT_EQ(0, log.GetCount(0));
        }
        else
        {
            ASSERT_FALSE(Lines(log, 0).empty());
            EXPECT_EQ(c.error, Lines(log, 0)[0]);
        }
    }
    for (const char* file : {"small.as", "main.as", "big.as", "huge.as"})
        std::remove((folder + "/" + file).c_str());
    rmdir(pattern);
}

TEST_F(ScriptEngineTest, RunawayRecursionEndsInALoggedStackOverflow)
{
    ASSERT_TRUE(engine.AddScriptFile(TAVREL_SCRIPT_FIXTURES "/counter.as"));
    ASSERT_TRUE(engine.BuildModule());
    EXPECT_FALSE(engine.ExecuteString("Recurse(0);"));
    EXPECT_TRUE(HasLineStartingWith(0, "Exception: Stack overflow")) << (Lines(log, 0).empty() ? "" : Lines(log, 0)[0]);
    // The engine stays usable.
    EXPECT_TRUE(engine.ExecuteString("trace = \"again\";"));
    EXPECT_EQ(trace, "again");
}

TEST_F(ScriptEngineTest, RunawayScriptsAreAbortedAtTheTimeLimitAndLogged)
{
    EXPECT_EQ(1.0, engine.GetTimeLimit()) << "a second by default";
    // Zero, a negative value, NaN and infinity are refused; a limit has to be a positive finite
    // number.
    for (double refused : {0.0, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(engine.SetTimeLimit(refused));
    ASSERT_TRUE(engine.SetTimeLimit(0.05));
    // The loop stands in the third row, which is what tells an abort inside Spin from one in the
    // calling text.
    ASSERT_TRUE(engine.AddScriptSection("loops.as", "void Spin()\n{\n    while (true) {}\n}\n"));
    ASSERT_TRUE(engine.BuildModule());
    struct SCase
    {
        const char* text;
        const char* place;
    };
    const SCase cases[] = {
        {"while (true) {}", " in _LocalScript_(1:"},
        {"for (;;) { trace = \"x\"; }", " in _LocalScript_(1:"},
        {"Spin();", " in loops.as(3:"},
        // A nested run is aborted with its caller, and the call is reported
        // once.
        {"while (true) { exec(\"Spin();\"); }", " in loops.as(3:"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        log.Clear();
        EXPECT_FALSE(engine.ExecuteString(c.text));
        const std::vector<std::string> errors = Lines(log, 0);
        ASSERT_EQ(1u, errors.size());
        const std::string expected = std::string("Aborted: the script ran longer than 0.05 s") + c.place;
        EXPECT_EQ(expected, errors[0].substr(0, expected.size()));
        // A compiled script meets the same bound.
        log.Clear();
        // CompileScript hands over ownership, and the unique_ptr frees the script before the
        // engine goes.
        std::unique_ptr<IASScript> script(engine.CompileScript(c.text, nullptr, "actions.xml", 7));
        ASSERT_NE(script, nullptr);
        EXPECT_FALSE(script->Execute(nullptr));
        EXPECT_EQ(1, log.GetCount(0));
        // The engine stays usable.
        EXPECT_TRUE(engine.ExecuteString("trace = \"again\";"));
        EXPECT_EQ(trace, "again");
    }
}

// Memory is bounded per call as time is: a request beyond the limit is
// refused at once, and a call that gathers more than the limit ends as soon
// as it holds it; memory given back does not count.
TEST_F(ScriptEngineTest, ACallHoldingMoreThanTheMemoryLimitIsAbortedAndLogged)
{
    EXPECT_EQ(std::size_t(128) << 20, engine.GetMemoryLimit()) << "128 MiB by default";
    EXPECT_FALSE(engine.SetMemoryLimit(0));
    ASSERT_TRUE(engine.SetMemoryLimit(std::size_t(16) << 20));
    ASSERT_TRUE(engine.SetTimeLimit(100.0)) << "only the memory may end the calls";
    struct SCase
    {
        const char* text;
        bool aborted;
    };
    // With 16 MiB, or 16777216 bytes, the arrays of 800000 bytes pass the limit at the 21st
    // (16800000), and the arrays of 4000 bytes near the 4195th of 100000. The last case asks for
    // 800 MB in sum but holds about 8 MB at a time, so it has to finish.
    const SCase cases[] = {
        // 1.6 GB in one request.
        {"array<double> a(200000000); a[0] = 1;", true},
        {"array<array<double>@> all; while (true) all.insertLast(array<double>(100000));", true},
        {"array<array<int>> all; for (int i = 0; i < 100000; ++i) all.insertLast(array<int>(1000));", true},
        {"exec(\"array<array<double>@> all; while (true) all.insertLast(array<double>(100000));\");", true},
        // 8 MB a time, each given back before the next.
        {"for (int i = 0; i < 100; ++i) { array<double> a(1000000); a[0] = i; }", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        log.Clear();
        EXPECT_EQ(!c.aborted, engine.ExecuteString(c.text));
        // WasAborted tells a call ended by a limit from one that failed in another way, and it
        // speaks of the latest call, so it is read before the next script runs.
        EXPECT_EQ(c.aborted, engine.WasAborted());
        const std::vector<std::string> errors = Lines(log, 0);
        if (c.aborted)
        {
            ASSERT_EQ(1u, errors.size()) << "one line, no exception besides it";
            const std::string expected = "Aborted: the script took more than 16 MiB of memory in _LocalScript_(1:";
            EXPECT_EQ(expected, errors[0].substr(0, expected.size()));
        }
        else
        {
            EXPECT_EQ(std::vector<std::string>{}, errors);
        }
        // A compiled script meets the same bound.
        std::unique_ptr<IASScript> script(engine.CompileScript(c.text, nullptr, "actions.xml", 7));
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(!c.aborted, script->Execute(nullptr));
        EXPECT_EQ(c.aborted, engine.WasAborted());
        // The engine stays usable, and a finished call is no aborted one.
        EXPECT_TRUE(engine.ExecuteString("trace = \"again\";"));
        EXPECT_FALSE(engine.WasAborted());
        EXPECT_EQ(trace, "again");
    }
}

TEST_F(ScriptEngineTest, RunawayRecursionStopsAtTheCallDepthCap)
{
    // Counts the calls in C++ memory, so the depth reached can still be read after the script has
    // been unwound.
    int depth = 0;
    ASSERT_TRUE(engine.RegisterGlobalProperty("int depth", &depth));
    // No locals: the script stack alone would allow ten times the cap.
    ASSERT_TRUE(engine.AddScriptSection("recursion.as", "void Down() { ++depth; Down(); }"));
    ASSERT_TRUE(engine.BuildModule());
    EXPECT_FALSE(engine.ExecuteString("Down();"));
    EXPECT_TRUE(HasLineStartingWith(0, "Exception: Stack overflow in recursion.as(1:")) << Lines(log, 0)[0];
    // The cap is checked where the engine's call stack grows, ten frames at
    // a time.
    EXPECT_GT(depth, 4000);
    EXPECT_LT(depth, 4096 + 10);
}

TEST_F(ScriptEngineTest, ExceptionsAreLoggedWithTheirPlace)
{
    // The row in the log is the given offset plus the row in the text: 10 + 2 = 12 for the second
    // line.
    IASScript* script = engine.CompileScript("int[] a;\na[3] = 1;", nullptr, "actions.xml", 10);
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->Execute(nullptr));
    delete script;
    ASSERT_FALSE(Lines(log, 0).empty());
    EXPECT_EQ(Lines(log, 0)[0], "Exception: Index out of bounds in actions.xml(12:1)");
}

TEST_F(ScriptEngineTest, InitAgainGivesAFreshEngine)
{
    ASSERT_TRUE(engine.ExecuteString("trace = \"x\";"));
    ASSERT_TRUE(engine.Init());
    // The globals belong to the engine that Init has replaced, so trace is an unknown name now and
    // the script does not compile.
    EXPECT_FALSE(engine.ExecuteString("trace = \"y\";", &log));
    EXPECT_EQ(trace, "x");
}

// An engine whose application interface takes a declaration of the
// built-ins first, so that the built-in's registration is refused.
class CClashingEngine : public CASEngine
{
public:
    explicit CClashingEngine(const char* declaration) : m_declaration(declaration) {}
    bool RegisterApplicationInterface(AngelScript::asIScriptEngine* engine) override
    {
        // Registering a declaration that is already taken gives a negative code. The function
        // behind it does not matter, as the test never gets to run a script here.
        return engine->RegisterGlobalFunction(m_declaration, AngelScript::asFUNCTION(Nothing),
                                              AngelScript::asCALL_CDECL) >= 0;
    }
    static bool Nothing() { return false; }

private:
    const char* m_declaration;
};

TEST(ScriptEngineInit, EveryRefusedRegistrationFailsInitAndIsLogged)
{
    for (const char* declaration : {"void print(const string &in)", "bool exec(const string &in)",
                                    "bytecode@ compile(const string &in)"})
    {
        SCOPED_TRACE(declaration);
        CoreUtilities::CMemMessageLog log;
        CClashingEngine engine(declaration);
        // The clashing registration itself succeeds, so a false here comes from the built-in
        // refused after it.
        EXPECT_FALSE(engine.Init(&log));
        ASSERT_EQ(Lines(log, 0).size() >= 1, true);
        EXPECT_NE(Lines(log, 0).back().find(declaration), std::string::npos) << Lines(log, 0).back();
    }
}

TEST(ScriptEngineShutdown, CommandsOutlivingTheEngineDoNothingAndFreeCleanly)
{
    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<CASEngine> engine(new CASEngine);
    ASSERT_TRUE(engine->Init(&log));
    std::string trace;
    ASSERT_TRUE(engine->RegisterGlobalProperty("string trace", &trace));
    // The two commands cover both orders: later is freed between Shutdown and the engine's
    // destruction, kept after the engine is gone.
    CASCommand kept(engine->CompileScript("trace += \"k\";"), true);
    std::unique_ptr<CASCommand> later(new CASCommand(engine->CompileScript("trace += \"l\";"), true));
    kept.Execute();
    EXPECT_EQ(trace, "k");

    engine->Shutdown();
    kept.Execute();
    EXPECT_EQ(trace, "k");
    later.reset();

    engine.reset();
    kept.Execute();
    EXPECT_EQ(trace, "k");
}

} // namespace
