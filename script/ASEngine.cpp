#include "script/ASEngine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include "SkinEngine/reader/DocumentFile.h"
#include "foundation/system/FilePath.h"
#include "script/GraphicsScriptAPI.h"
#include "script/OpenGLScriptAPI.h"

#include <malloc.h>
#include <unistd.h>

using namespace AngelScript;

namespace Tavrel {
namespace AngelScriptEngine {

namespace {

const char kLocalName[] = "_LocalScript_";
// The largest script stack, in bytes: deep enough for any skin, small enough
// that runaway recursion ends in a script exception instead of exhausting
// memory.
const asPWORD kMaxStackSize = 1024 * 1024;
// The deepest nesting of script calls. The engine's call stack grows ten
// frames at a time by copying, so recursion without a bound takes time that
// grows with the square of its depth long before the script stack is full;
// at this depth it ends at once, far deeper than any skin script needs.
const asPWORD kMaxCallDepth = 4096;
// Line callbacks between two readings of the clock: a loop's iteration
// costs less than the reading.
const unsigned kCallbacksPerClockReading = 16;

// What the outermost script call under way on this thread may still
// allocate through the script library; null while no call runs.
thread_local CASEngine::CMemoryBudget* t_budget = nullptr;

// The script library's allocator. Blocks are the C library's own, so a
// block allocated before the hooks were installed is freed as well; their
// sizes are what the C library reserved for them.
void* AllocateForScripts(std::size_t size)
{
    CASEngine::CMemoryBudget* budget = t_budget;
    // A single request beyond the whole limit is refused at once (the
    // array type raises "Out of memory"); smaller ones are served, and
    // the call ends as soon as it holds more than the limit, so it never
    // holds more than twice the limit.
    if (budget != nullptr && size > budget->limit)
    {
        budget->Exceed();
        return nullptr;
    }
    void* block = std::malloc(size);
    if (block != nullptr && budget != nullptr)
    {
        budget->used += malloc_usable_size(block);
        if (budget->used > budget->limit)
            budget->Exceed();
    }
    return block;
}

void FreeForScripts(void* block)
{
    CASEngine::CMemoryBudget* budget = t_budget;
    if (block != nullptr && budget != nullptr)
    {
        const std::size_t size = malloc_usable_size(block);
        budget->used = budget->used > size ? budget->used - size : 0;
    }
    std::free(block);
}

void PrepareLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Before any engine exists, so that every script allocation is seen.
        asSetGlobalMemoryFunctions(&AllocateForScripts, &FreeForScripts);
        asPrepareMultithread();
        std::atexit([] { asUnprepareMultithread(); });
    });
}

// The place a running context is at, as the messages give it: " in
// section(line:column)" of the innermost script function on its stack
// (inside a call of the application, such as an allocation of the array
// type, the stack's top is no script), or nothing.
std::string PlaceOf(asIScriptContext* context)
{
    const asUINT levels = context != nullptr ? context->GetCallstackSize() : 0;
    for (asUINT level = 0; level < levels; ++level)
    {
        int column = 0;
        const char* section = nullptr;
        const int line = context->GetLineNumber(level, &column, &section);
        if (section != nullptr && *section != 0)
            return std::string(" in ") + section + "(" + std::to_string(line) + ":" + std::to_string(column) +
                   ")";
    }
    return std::string();
}

// The "return any(...)" form of an expression for eval and compileEval.
std::string RewriteForEval(const std::string& text)
{
    if (text.find("return") != std::string::npos)
        return text;
    std::string result = "return any(" + text;
    const std::size_t last = result.rfind(';');
    if (last != std::string::npos && last == result.size() - 1)
        result.erase(last);
    result += ");";
    return result;
}

// The absolute, normalised form of a script file's path: relative paths
// are taken from `directory` (the working directory when null).
std::string ScriptFilePath(const char* path, const char* directory)
{
    System::CFilePath file(path);
    file.Normalize();
    if (!file.IsAbsolute())
    {
        std::string base;
        if (directory != nullptr)
            base = directory;
        else
        {
            char buffer[4096];
            base = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
        }
        file.MakeAbsolute(base.c_str());
    }
    return file.GetString();
}

} // namespace

void RaiseScriptException(const char* text)
{
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(text);
}

// ---------------------------------------------------------------------------

void CASBytecode::Release()
{
    if (--m_count == 0)
        delete this;
}

CASBytecode::~CASBytecode() { delete m_script; }

// Uses a given log instead of the engine's own for one call.
class CASEngine::CLogScope
{
public:
    CLogScope(CASEngine& engine, Core::IMessageLog* log) : m_engine(engine), m_saved(engine.m_log)
    {
        if (log != nullptr)
            engine.m_log = log;
    }
    ~CLogScope() { m_engine.m_log = m_saved; }
    CLogScope(const CLogScope&) = delete;
    CLogScope& operator=(const CLogScope&) = delete;

private:
    CASEngine& m_engine;
    Core::IMessageLog* m_saved;
};

// One run of a script function. The outermost run of a call starts the
// clock and the memory budget; runs nested in it (exec, eval, event
// callbacks) share them.
class CASEngine::CRunScope
{
public:
    explicit CRunScope(CASEngine& engine) : m_engine(engine)
    {
        if (m_engine.m_runDepth++ == 0)
        {
            m_engine.m_deadline = std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(m_engine.m_timeLimit));
            m_engine.m_callbacks = 0;
            m_engine.m_aborted = false;
            m_engine.m_budget.used = 0;
            m_engine.m_budget.limit = m_engine.m_memoryLimit;
            m_outer = true;
            m_previous = t_budget;
            t_budget = &m_engine.m_budget;
        }
    }
    ~CRunScope()
    {
        --m_engine.m_runDepth;
        if (m_outer)
            t_budget = m_previous;
    }
    CRunScope(const CRunScope&) = delete;
    CRunScope& operator=(const CRunScope&) = delete;

private:
    CASEngine& m_engine;
    bool m_outer = false;
    CMemoryBudget* m_previous = nullptr;
};

void CASEngine::CMemoryBudget::Exceed()
{
    if (engine == nullptr)
        return;
    const std::string amount = limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                                       : std::to_string(limit) + " bytes";
    engine->AbortCall(asGetActiveContext(), "took more than " + amount + " of memory");
}

void CASEngine::AbortCall(asIScriptContext* context, const std::string& why)
{
    if (context != nullptr)
        context->Abort();
    // Reported once, where the call was when it went past the limit.
    if (m_aborted)
        return;
    m_aborted = true;
    if (m_log != nullptr)
        m_log->Log(Core::IMessageLog::kError, ("Aborted: the script " + why + PlaceOf(context)).c_str(), 0);
}

CASEngine::CASEngine()
{
    m_random.Seed();
    m_budget.engine = this;
}

bool CASEngine::SetTimeLimit(double seconds)
{
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return false;
    m_timeLimit = seconds;
    return true;
}

bool CASEngine::SetMemoryLimit(std::size_t bytes)
{
    if (bytes == 0)
        return false;
    m_memoryLimit = bytes;
    return true;
}

asIScriptContext* CASEngine::CreateContext()
{
    asIScriptContext* context = m_engine->CreateContext();
    if (context == nullptr)
        return nullptr;
    context->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, asCALL_CDECL);
    context->SetLineCallback(asFUNCTION(LineCallback), this, asCALL_CDECL);
    return context;
}

// Called at every loop iteration and function entry of a running script.
void CASEngine::LineCallback(asIScriptContext* context, void* object)
{
    CASEngine* engine = static_cast<CASEngine*>(object);
    if (engine->m_runDepth == 0)
        return;
    // Once the time is out, every run of the call ends at its next callback
    // (the outer runs of a nested one too); the call is reported once, where
    // it was when the time ran out.
    if (engine->m_aborted)
    {
        context->Abort();
        return;
    }
    if (++engine->m_callbacks % kCallbacksPerClockReading != 0 ||
        std::chrono::steady_clock::now() < engine->m_deadline)
        return;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", engine->m_timeLimit);
    engine->AbortCall(context, std::string("ran longer than ") + limit + " s");
}

CASEngine::~CASEngine() { Shutdown(); }

int CASEngine::CollectGarbageStep()
{
    return m_engine != nullptr ? m_engine->GarbageCollect(asGC_ONE_STEP) : 0;
}

int CASEngine::CollectGarbage()
{
    return m_engine != nullptr ? m_engine->GarbageCollect(asGC_FULL_CYCLE) : 0;
}

bool CASEngine::RegisterApplicationInterface(asIScriptEngine*) { return true; }

void CASEngine::Shutdown()
{
    // Scripts still out would give their functions back to a dead engine:
    // they give them back now and do nothing from then on.
    while (m_scripts != nullptr)
    {
        CASScript* script = m_scripts;
        script->ReleaseFunction();
        Forget(script);
        script->m_engine = nullptr;
    }
    if (m_context != nullptr)
    {
        m_context->Release();
        m_context = nullptr;
    }
    if (m_engine != nullptr)
    {
        m_engine->ShutDownAndRelease();
        m_engine = nullptr;
    }
    delete m_builder;
    m_builder = nullptr;
    m_module = nullptr;
    m_openGLRegistered = false;
    m_graphicsRegistered = false;
    m_anyTypeId = 0;
    asThreadCleanup();
}

bool CASEngine::Check(int result, const char* what)
{
    if (result >= 0)
        return true;
    if (m_log != nullptr)
    {
        std::string text = "Error: the script engine refused \"";
        text += what;
        text += "\" (" + std::to_string(result) + ")";
        m_log->Log(0, text.c_str(), 0);
    }
    return false;
}

bool CASEngine::Init(Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    Shutdown();
    PrepareLibraryOnce();

    m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (m_engine == nullptr)
        return false;
    if (m_engine->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL) < 0)
        return false;

    m_engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, 0);
    m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
    const int characterLiterals = m_engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
    m_engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, 1);
    // Accessors are recognised by their get_/set_ names, as the drawing
    // interface declares them.
    m_engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
    m_engine->SetEngineProperty(asEP_MAX_STACK_SIZE, kMaxStackSize);
    m_engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallDepth);
    if (characterLiterals < 0)
        return false;

    RegisterStdString(m_engine);
    RegisterScriptArray(m_engine, true);
    RegisterStdStringUtils(m_engine);
    RegisterScriptMath(m_engine);
    RegisterScriptFile(m_engine);
    RegisterScriptHandle(m_engine);
    RegisterScriptAny(m_engine);
    RegisterScriptDictionary(m_engine);

    m_anyTypeId = m_engine->GetTypeIdByDecl("any@");
    if (!RegisterApplicationInterface(m_engine))
        return false;

    struct CGlobal
    {
        const char* declaration;
        asSFuncPtr function;
    };
    const CGlobal builtins[] = {
        {"void print(const string &in)", asMETHOD(CASEngine, Print)},
        {"double rand(double min=0,double max=1)", asMETHOD(CASEngine, Random)},
    };
    for (const CGlobal& global : builtins)
        if (!Check(m_engine->RegisterGlobalFunction(global.declaration, global.function, asCALL_THISCALL_ASGLOBAL,
                                                    this),
                   global.declaration))
            return false;

    if (!Check(m_engine->RegisterObjectType("bytecode", 0, asOBJ_REF), "bytecode"))
        return false;
    if (!Check(m_engine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()",
                                                 asMETHOD(CASBytecode, AddRef), asCALL_THISCALL),
               "bytecode add-reference"))
        return false;
    if (!Check(m_engine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE, "void f()",
                                                 asMETHOD(CASBytecode, Release), asCALL_THISCALL),
               "bytecode release"))
        return false;

    const CGlobal functions[] = {
        {"bool exec(const string &in)", asMETHOD(CASEngine, ExecText)},
        {"bool exec(const bytecode &in)", asMETHOD(CASEngine, ExecBytecode)},
        {"bytecode@ compile(const string &in)", asMETHOD(CASEngine, CompileText)},
        {"any@ eval(const string &in)", asMETHOD(CASEngine, EvalText)},
        {"any@ eval(const bytecode &in)", asMETHOD(CASEngine, EvalBytecode)},
        {"bytecode@ compileEval(const string &in)", asMETHOD(CASEngine, CompileEvalText)},
    };
    for (const CGlobal& global : functions)
        if (!Check(m_engine->RegisterGlobalFunction(global.declaration, global.function, asCALL_THISCALL_ASGLOBAL,
                                                    this),
                   global.declaration))
            return false;

    m_context = CreateContext();
    if (m_context == nullptr)
        return false;
    m_builder = new CScriptBuilder;
    m_builder->SetIncludeCallback(&IncludeCallback, this);
    return true;
}

bool CASEngine::RegisterGlobalProperty(const char* declaration, void* address, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (m_engine == nullptr)
        return false;
    return m_engine->RegisterGlobalProperty(declaration, address) >= 0;
}

bool CASEngine::StartNewModule(const char* name, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    m_module = nullptr;
    if (m_builder == nullptr || m_engine == nullptr)
        return false;
    if (m_builder->StartNewModule(m_engine, name != nullptr ? name : "") < 0)
        return false;
    m_module = m_builder->GetModule();
    return m_module != nullptr;
}

bool CASEngine::EnsureModule() { return m_module != nullptr || StartNewModule(nullptr); }

// Script files are read as skin documents are: regular files of at most
// 8 MiB, so that a huge or endless file is refused before it is held in
// memory. The same holds for the files their #include directives name.
int CASEngine::AddSectionFromScriptFile(const std::string& path)
{
    std::string bytes;
    const AppEngine::EDocumentRead read = AppEngine::ReadDocumentBytes(path.c_str(), bytes);
    if (read != AppEngine::EDocumentRead::kRead)
    {
        if (m_log != nullptr)
        {
            const std::string text = "Error: " + path + ": " + AppEngine::DescribeDocumentRead(read);
            m_log->Log(Core::IMessageLog::kError, text.c_str(), 0);
        }
        return -1;
    }
    return m_builder->AddSectionFromMemory(path.c_str(), bytes.c_str(), static_cast<unsigned int>(bytes.size()));
}

int CASEngine::IncludeCallback(const char* include, const char* from, CScriptBuilder*, void* object)
{
    CASEngine* engine = static_cast<CASEngine*>(object);
    std::string directory;
    if (from != nullptr)
    {
        System::CFilePath file(from);
        char* folder = file.GetDirectory();
        directory = folder != nullptr ? folder : "";
        delete[] folder;
    }
    return engine->AddSectionFromScriptFile(
        ScriptFilePath(include != nullptr ? include : "", directory.empty() ? nullptr : directory.c_str()));
}

bool CASEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule() || path == nullptr)
        return false;
    return AddSectionFromScriptFile(ScriptFilePath(path, nullptr)) >= 0;
}

bool CASEngine::AddScriptSection(const char* name, const char* text, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule() || text == nullptr)
        return false;
    return m_builder->AddSectionFromMemory(name != nullptr ? name : "", text) >= 0;
}

bool CASEngine::BuildModule(Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule())
        return false;
    return m_builder->BuildModule() >= 0;
}

asIScriptFunction* CASEngine::CompileLocal(const char* text, int typeId, const char* sectionName, int firstLine)
{
    if (m_engine == nullptr || m_module == nullptr)
        return nullptr;
    std::string code = typeId == 0 ? std::string("void") : std::string(m_engine->GetTypeDeclaration(typeId, true));
    code += " _LocalScript_() {\n";
    const std::string body = text != nullptr ? text : "";
    code += body;
    // The closing ";" ends a last statement written without one; after a
    // final return it would be a statement the return cannot reach, which
    // the compiler refuses in a function that returns a value.
    const std::size_t last = body.find_last_not_of(" \t\r\n");
    const bool closed = last != std::string::npos && (body[last] == ';' || body[last] == '}');
    code += typeId != 0 && closed ? "\n}" : "\n;}";
    asITypeInfo* type = nullptr;
    if ((typeId & asTYPEID_MASK_OBJECT) != 0)
    {
        type = m_engine->GetTypeInfoById(typeId);
        if (type != nullptr)
            type->AddRef();
    }
    const char* section = sectionName != nullptr && *sectionName != 0 ? sectionName : kLocalName;
    asIScriptFunction* function = nullptr;
    const int result = m_module->CompileFunction(section, code.c_str(), firstLine - 1, 0, &function);
    if (type != nullptr)
        type->Release();
    if (result < 0)
    {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    return function;
}

IASScript* CASEngine::CompileScript(const char* text, Core::IMessageLog* log, const char* sectionName, int firstLine)
{
    CLogScope scope(*this, log);
    if (!EnsureModule() || m_engine == nullptr || m_context == nullptr)
        return nullptr;
    asIScriptFunction* function = CompileLocal(text, 0, sectionName, firstLine);
    return function != nullptr ? new CASScript(*this, function) : nullptr;
}

IASScript* CASEngine::CompileExpression(const char* text, int typeId, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule() || m_engine == nullptr || m_context == nullptr)
        return nullptr;
    asIScriptFunction* function = CompileLocal(text, typeId, nullptr, 0);
    return function != nullptr ? new CASScript(*this, function) : nullptr;
}

void CASEngine::TakeReturnValue(asIScriptContext* context, void* destination, int typeId, int& result)
{
    if (destination == nullptr || typeId == 0)
        return;
    if ((typeId & asTYPEID_OBJHANDLE) != 0)
    {
        void* object = context->GetReturnObject();
        *static_cast<void**>(destination) = object;
        if (object != nullptr)
            m_engine->AddRefScriptObject(object, m_engine->GetTypeInfoById(typeId));
    }
    else if ((typeId & asTYPEID_MASK_OBJECT) != 0)
    {
        void* object = context->GetReturnObject();
        if (object == nullptr)
            result = -1;
        else
            m_engine->AssignScriptObject(destination, object, m_engine->GetTypeInfoById(typeId));
    }
    else
    {
        void* address = context->GetAddressOfReturnValue();
        if (address == nullptr)
            result = -1;
        else
            std::memcpy(destination, address, static_cast<std::size_t>(m_engine->GetSizeOfPrimitiveType(typeId)));
    }
}

int CASEngine::Run(asIScriptFunction* function, void* destination, int typeId)
{
    asIScriptContext* context = asGetActiveContext();
    bool pushed = false;
    bool own = false;
    if (context != nullptr && context->GetEngine() == m_engine)
    {
        if (context->PushState() < 0)
            return -1;
        pushed = true;
    }
    else
    {
        context = m_context;
        if (context == nullptr || context->GetState() == asEXECUTION_ACTIVE)
        {
            context = CreateContext();
            if (context == nullptr)
                return -1;
            own = true;
        }
    }
    int result = context->Prepare(function);
    if (result >= 0)
    {
        CRunScope run(*this);
        result = context->Execute();
        // A run nested in this one may have been aborted at a limit: the
        // call is, whatever this run did after it.
        if (result == asEXECUTION_FINISHED && m_aborted)
            result = asEXECUTION_ABORTED;
        if (result == asEXECUTION_FINISHED)
        {
            result = 0;
            TakeReturnValue(context, destination, typeId, result);
        }
    }
    if (pushed)
        context->PopState();
    else
        context->Unprepare();
    // The run this one was nested in ends too.
    if (pushed && m_aborted)
        context->Abort();
    if (own)
        context->Release();
    return result;
}

int CASEngine::ExecuteLocal(const char* text, void* destination, int typeId)
{
    asIScriptFunction* function = CompileLocal(text, typeId, nullptr, 0);
    if (function == nullptr)
        return -1;
    const int result = Run(function, destination, typeId);
    function->Release();
    return result;
}

bool CASEngine::ExecuteString(const char* text, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule())
        return false;
    return ExecuteLocal(text, nullptr, 0) == 0;
}

bool CASEngine::EvaluateString(const char* text, void* destination, int typeId, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule())
        return false;
    return ExecuteLocal(text, destination, typeId) == 0;
}

bool CASEngine::RequireAPI(const char* name)
{
    if (name == nullptr || m_engine == nullptr)
        return false;
    if (std::strcmp(name, "OpenGL") == 0 && !m_openGLRegistered)
    {
        RegisterOpenGLScriptAPI(m_engine);
        m_openGLRegistered = true;
        return true;
    }
    if (std::strcmp(name, "Tv::Graphics") == 0 && !m_graphicsRegistered)
    {
        RegisterGraphicsScriptAPI(m_engine);
        m_graphicsRegistered = true;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Built-ins

void CASEngine::Print(const std::string& text)
{
    if (m_log != nullptr)
        m_log->Log(2, text.c_str(), 0);
    else if (!text.empty())
        std::fputs(text.c_str(), stdout);
}

double CASEngine::Random(double minimum, double maximum) { return m_random.UniformDouble(minimum, maximum); }

bool CASEngine::ExecText(const std::string& text) { return ExecuteString(text.c_str()); }

bool CASEngine::ExecBytecode(const CASBytecode& code) { return code.GetScript().Execute(nullptr); }

CASBytecode* CASEngine::CompileText(const std::string& text)
{
    // The compiler's messages go to the engine's own log.
    IASScript* script = CompileScript(text.c_str(), nullptr, nullptr, 0);
    return script != nullptr ? new CASBytecode(script) : nullptr;
}

CScriptAny* CASEngine::EvalText(const std::string& text)
{
    if (!EnsureModule())
        return nullptr;
    CScriptAny* result = nullptr;
    const std::string code = RewriteForEval(text);
    if (ExecuteLocal(code.c_str(), &result, m_anyTypeId) != 0)
    {
        if (result != nullptr)
            result->Release();
        return nullptr;
    }
    return result;
}

CScriptAny* CASEngine::EvalBytecode(const CASBytecode& code)
{
    CScriptAny* result = nullptr;
    if (!code.GetScript().Evaluate(&result, m_anyTypeId, nullptr))
    {
        if (result != nullptr)
            result->Release();
        return nullptr;
    }
    return result;
}

CASBytecode* CASEngine::CompileEvalText(const std::string& text)
{
    const std::string code = RewriteForEval(text);
    IASScript* script = CompileExpression(code.c_str(), m_anyTypeId, nullptr);
    return script != nullptr ? new CASBytecode(script) : nullptr;
}

// ---------------------------------------------------------------------------
// Messages

void CASEngine::MessageCallback(const asSMessageInfo* message, void* object)
{
    CASEngine* engine = static_cast<CASEngine*>(object);
    if (engine->m_log == nullptr || message == nullptr)
        return;
    std::string text;
    int type = 2;
    if (message->type == asMSGTYPE_ERROR)
    {
        text = "Error: ";
        type = 0;
    }
    else if (message->type == asMSGTYPE_WARNING)
    {
        text = "Warning: ";
        type = 1;
    }
    text += message->message != nullptr ? message->message : "";
    if (message->section != nullptr && *message->section != 0)
        text += std::string(" in ") + message->section + "(" + std::to_string(message->row) + ":" +
                std::to_string(message->col) + ")";
    engine->m_log->Log(type, text.c_str(), 0);
}

void CASEngine::ExceptionCallback(asIScriptContext* context, void* object)
{
    CASEngine* engine = static_cast<CASEngine*>(object);
    // The "Out of memory" of a refused request is the abort already logged.
    if (engine->m_log == nullptr || context == nullptr || engine->m_aborted)
        return;
    std::string text = "Exception: ";
    const char* exception = context->GetExceptionString();
    text += exception != nullptr ? exception : "";
    int column = 0;
    const char* section = nullptr;
    const int line = context->GetExceptionLineNumber(&column, &section);
    if (section != nullptr && *section != 0)
        text += std::string(" in ") + section + "(" + std::to_string(line) + ":" + std::to_string(column) + ")";
    engine->m_log->Log(0, text.c_str(), 0);
}

// ---------------------------------------------------------------------------
// Compiled scripts

void CASEngine::Forget(CASScript* script)
{
    if (script->m_previous != nullptr)
        script->m_previous->m_next = script->m_next;
    else if (m_scripts == script)
        m_scripts = script->m_next;
    if (script->m_next != nullptr)
        script->m_next->m_previous = script->m_previous;
    script->m_previous = nullptr;
    script->m_next = nullptr;
}

CASEngine::CASScript::CASScript(CASEngine& engine, asIScriptFunction* function) : m_function(function), m_engine(&engine)
{
    m_next = engine.m_scripts;
    if (m_next != nullptr)
        m_next->m_previous = this;
    engine.m_scripts = this;
}

CASEngine::CASScript::~CASScript()
{
    ReleaseFunction();
    if (m_engine != nullptr)
        m_engine->Forget(this);
}

void CASEngine::CASScript::ReleaseFunction()
{
    if (m_function != nullptr)
    {
        m_function->Release();
        m_function = nullptr;
    }
}

int CASEngine::CASScript::Run(void* destination, int typeId, bool compareType)
{
    if (m_function == nullptr || m_engine == nullptr || m_engine->m_context == nullptr)
        return -1;
    asIScriptContext* context = m_engine->m_context;
    const bool nested = asGetActiveContext() == context;
    if (nested && context->PushState() < 0)
        return -1;
    int result = context->Prepare(m_function);
    if (result >= 0)
    {
        CRunScope run(*m_engine);
        // A run nested in this one may have been aborted at a limit.
        result = context->Execute() == asEXECUTION_FINISHED && !m_engine->m_aborted ? 0 : -1;
        m_aborted = m_engine->m_aborted;
        if (result == 0 && compareType)
        {
            if (m_function->GetReturnTypeId() != typeId)
                result = -1;
            else
                m_engine->TakeReturnValue(context, destination, typeId, result);
        }
    }
    if (nested)
        context->PopState();
    else
        context->Unprepare();
    if (nested && m_engine->m_aborted)
        context->Abort();
    return result;
}

bool CASEngine::CASScript::Execute(Core::IMessageLog* log)
{
    if (m_engine == nullptr)
        return false;
    CLogScope scope(*m_engine, log);
    return Run(nullptr, 0, false) == 0;
}

bool CASEngine::CASScript::Evaluate(void* destination, int typeId, Core::IMessageLog* log)
{
    if (m_engine == nullptr)
        return false;
    CLogScope scope(*m_engine, log);
    return Run(destination, typeId, true) == 0;
}

// ---------------------------------------------------------------------------

void CASCommand::Execute()
{
    if (IASScript* script = m_script.Get())
        script->Execute(m_log);
}

void CASCommand::SetScript(IASScript* script, bool owned)
{
    m_script.Set(script, owned);
    ++m_changes;
}

} // namespace AngelScriptEngine
} // namespace Tavrel
