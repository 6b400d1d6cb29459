#pragma once

// The embedded script engine of the framework: one AngelScript engine with
// its context, its current module and the standard add-ons, a few built-in
// script functions (print, rand, exec, eval, compile, compileEval) and the
// script type `bytecode`, compiler messages and script exceptions turned
// into message-log lines, pieces of script text compiled into callable
// functions, and the optional drawing and OpenGL interfaces registered when
// a script asks for them.
//
// Messages: "Error: " / "Warning: " + text + " in " + section + "(row:col)"
// for compiler messages (types 0, 1; others as information without prefix),
// "Exception: " + text + " in " + section + "(line:col)" for exceptions.
//
// One thread at a time uses an engine and the scripts it compiled. A script
// call runs at most a bounded time (SetTimeLimit, a second by default): past
// it the call is aborted, with runs nested in it, and "Aborted: the script
// ran longer than ... s in section(line:col)" is logged. A call holds at
// most a bounded amount of the memory the script library allocates for it
// (arrays, script objects, handles; SetMemoryLimit, 128 MiB by default),
// counted from its start, what it frees given back: a single request
// beyond the limit is refused (the array type raises "Out of memory"), and
// once the call holds more it is aborted the same way, "Aborted: the script
// took more than ... of memory in section(line:col)". Strings and the
// entries of dictionaries live in the standard library's memory, which the
// script library does not see; the time limit bounds them. The script
// stack is limited to 1 MiB and the nesting of script calls to 4096, so
// runaway recursion ends at once in a logged "Stack overflow".

#include <chrono>
#include <cstddef>
#include <string>

#include <angelscript.h>

#include "foundation/core/Command.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/Ownership.h"
#include "math/RandomGenerator.h"

namespace AngelScript {
class CScriptBuilder;
class CScriptAny;
} // namespace AngelScript

namespace Tavrel {
namespace AngelScriptEngine {

// A compiled script function. A null log means the engine's own log; a
// non-null one replaces it for the duration of the call.
class IASScript
{
public:
    virtual bool Execute(Core::IMessageLog* log) = 0;
    // Runs the function and copies its return value into `destination`
    // when its return type is `typeId`; false otherwise.
    virtual bool Evaluate(void* destination, int typeId, Core::IMessageLog* log) = 0;
    virtual ~IASScript() = default;
};

class CASEngine;

// The script type `bytecode`: a reference-counted holder of one compiled
// script (count 1 when made; the last Release deletes holder and script).
class CASBytecode
{
public:
    explicit CASBytecode(IASScript* script) : m_script(script) {}
    CASBytecode(const CASBytecode&) = delete;
    CASBytecode& operator=(const CASBytecode&) = delete;

    void AddRef() { ++m_count; }
    void Release();
    int GetRefCount() const { return m_count; }
    IASScript& GetScript() const { return *m_script; }

private:
    ~CASBytecode();

    IASScript* m_script;
    int m_count = 1;
};

class CASEngine
{
public:
    CASEngine();
    CASEngine(const CASEngine&) = delete;
    CASEngine& operator=(const CASEngine&) = delete;
    virtual ~CASEngine();
    // One incremental step / one full cycle of the garbage collector; 0
    // without engine.
    virtual int CollectGarbageStep();
    virtual int CollectGarbage();
    // Registers what a derived engine adds to every engine, after the
    // add-ons and before the built-ins; false fails Init.
    virtual bool RegisterApplicationInterface(AngelScript::asIScriptEngine* engine);

    // Releases the scripts this engine still has out (their later runs do
    // nothing), the context and the engine; deletes the builder; forgets
    // the module; clears the optional-interface flags; ends the calling
    // thread's use of the script library.
    void Shutdown();
    // Builds a configured engine; false (with a logged reason when a
    // registration was refused) when a step fails.
    bool Init(Core::IMessageLog* log = nullptr);

    void SetMessageLog(Core::IMessageLog* log) { m_log = log; }
    // The longest a script call may run, in seconds; false (and no change)
    // unless positive and finite.
    bool SetTimeLimit(double seconds);
    double GetTimeLimit() const { return m_timeLimit; }
    // The most a script call may hold of the script library's memory, in
    // bytes; false (and no change) for 0.
    bool SetMemoryLimit(std::size_t bytes);
    std::size_t GetMemoryLimit() const { return m_memoryLimit; }
    // True when the last call (with the calls nested in it) was aborted at
    // the time or the memory limit, until the next call starts.
    bool WasAborted() const { return m_aborted; }
    Core::IMessageLog* GetMessageLog() const { return m_log; }
    AngelScript::asIScriptEngine* GetEngine() const { return m_engine; }
    AngelScript::asIScriptContext* GetContext() const { return m_context; }
    AngelScript::asIScriptModule* GetModule() const { return m_module; }
    int GetAnyTypeId() const { return m_anyTypeId; }
    Math::CMersenneTwister& GetRandomGenerator() { return m_random; }

    // True when the engine accepts the variable (a property index >= 0).
    bool RegisterGlobalProperty(const char* declaration, void* address, Core::IMessageLog* log = nullptr);
    bool StartNewModule(const char* name, Core::IMessageLog* log = nullptr);
    bool AddScriptFile(const char* path, Core::IMessageLog* log = nullptr);
    bool AddScriptSection(const char* name, const char* text, Core::IMessageLog* log = nullptr);
    bool BuildModule(Core::IMessageLog* log = nullptr);
    // A new script owned by the caller (delete it before Shutdown), or null.
    IASScript* CompileScript(const char* text, Core::IMessageLog* log = nullptr, const char* sectionName = nullptr,
                             int firstLine = 0);
    IASScript* CompileExpression(const char* text, int typeId, Core::IMessageLog* log = nullptr);
    bool ExecuteString(const char* text, Core::IMessageLog* log = nullptr);
    bool EvaluateString(const char* text, void* destination, int typeId, Core::IMessageLog* log = nullptr);
    // "OpenGL" or "Tv::Graphics": true when this call registered it.
    bool RequireAPI(const char* name);

    // Script-side built-ins (called by the script engine).
    void Print(const std::string& text);
    double Random(double minimum, double maximum);
    bool ExecText(const std::string& text);
    bool ExecBytecode(const CASBytecode& code);
    CASBytecode* CompileText(const std::string& text);
    AngelScript::CScriptAny* EvalText(const std::string& text);
    AngelScript::CScriptAny* EvalBytecode(const CASBytecode& code);
    CASBytecode* CompileEvalText(const std::string& text);

    class CASScript;

    // The memory the outermost call under way holds through the script
    // library, and its limit.
    struct CMemoryBudget
    {
        CASEngine* engine = nullptr;
        std::size_t used = 0;
        std::size_t limit = 0;
        // Aborts the call, once.
        void Exceed();
    };

private:
    class CLogScope;
    class CRunScope;

    // Starts the unnamed module when there is none; false when that fails.
    bool EnsureModule();
    AngelScript::asIScriptFunction* CompileLocal(const char* text, int typeId, const char* sectionName, int firstLine);
    int ExecuteLocal(const char* text, void* destination, int typeId);
    // Runs a prepared-to-be function on the active context (pushed) or the
    // engine's; copies the return value. 0 when the run finished.
    int Run(AngelScript::asIScriptFunction* function, void* destination, int typeId);
    void TakeReturnValue(AngelScript::asIScriptContext* context, void* destination, int typeId, int& result);
    bool Check(int result, const char* what);
    // Adds a script file (an absolute path) as a section of the module; the
    // builder's result, or -1 (logged) when the file cannot be read.
    int AddSectionFromScriptFile(const std::string& path);
    static int IncludeCallback(const char* include, const char* from, AngelScript::CScriptBuilder* builder,
                               void* engine);
    void Forget(CASScript* script);

    static void MessageCallback(const AngelScript::asSMessageInfo* message, void* engine);
    static void ExceptionCallback(AngelScript::asIScriptContext* context, void* engine);
    static void LineCallback(AngelScript::asIScriptContext* context, void* engine);
    // Aborts the call under way and logs why, once per call.
    void AbortCall(AngelScript::asIScriptContext* context, const std::string& why);
    // A context of the engine with the exception and time-limit callbacks.
    AngelScript::asIScriptContext* CreateContext();

    AngelScript::asIScriptEngine* m_engine = nullptr;
    AngelScript::asIScriptContext* m_context = nullptr;
    AngelScript::asIScriptModule* m_module = nullptr;
    AngelScript::CScriptBuilder* m_builder = nullptr;
    Core::IMessageLog* m_log = nullptr;
    bool m_openGLRegistered = false;
    bool m_graphicsRegistered = false;
    int m_anyTypeId = 0;
    Math::CMersenneTwister m_random;
    // The scripts compiled by this engine and not yet deleted.
    CASScript* m_scripts = nullptr;
    double m_timeLimit = 1.0;
    std::size_t m_memoryLimit = 128u << 20;
    CMemoryBudget m_budget;
    // Runs under way on this engine's contexts (nested ones included), the
    // deadline of the outermost one, line callbacks since it started, and
    // whether it was aborted (at the time or the memory limit).
    int m_runDepth = 0;
    std::chrono::steady_clock::time_point m_deadline;
    unsigned m_callbacks = 0;
    bool m_aborted = false;
};

class CASEngine::CASScript : public virtual IASScript
{
public:
    CASScript(CASEngine& engine, AngelScript::asIScriptFunction* function);
    ~CASScript() override;

    bool Execute(Core::IMessageLog* log) override;
    bool Evaluate(void* destination, int typeId, Core::IMessageLog* log) override;

    AngelScript::asIScriptFunction* GetFunction() const { return m_function; }
    // Gives the function back; later runs do nothing.
    void ReleaseFunction();
    // True when the last run ended at the engine's time or memory limit
    // (or a run nested in it did).
    bool WasAborted() const { return m_aborted; }

private:
    friend class CASEngine;
    int Run(void* destination, int typeId, bool compareType);

    AngelScript::asIScriptFunction* m_function;
    CASEngine* m_engine;
    CASScript* m_previous = nullptr;
    CASScript* m_next = nullptr;
    bool m_aborted = false;
};

// The command that runs one compiled script with a fixed log.
class CASCommand : public virtual Core::ICommand
{
public:
    explicit CASCommand(IASScript* script = nullptr, bool owned = false, Core::IMessageLog* log = nullptr)
        : m_script(script, owned), m_log(log)
    {
    }
    ~CASCommand() override = default;

    void Execute() override;
    // Deletes the previous script when it was owned and differs.
    void SetScript(IASScript* script, bool owned);
    bool HasScript() const { return m_script.Get() != nullptr; }
    IASScript* GetScript() const { return m_script.Get(); }
    // Counts the scripts set.
    unsigned GetScriptChanges() const { return m_changes; }

private:
    Core::TOwnership<IASScript> m_script;
    Core::IMessageLog* m_log;
    unsigned m_changes = 0;
};

// Raises a script exception on the context active on this thread (nothing
// when no script runs).
void RaiseScriptException(const char* text);

} // namespace AngelScriptEngine
} // namespace Tavrel
