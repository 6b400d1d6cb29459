#pragma once

// The script engine of a skin model, as the model and the skin elements see
// it: the model only creates it through a factory, keeps it and disconnects
// it; the skin elements load scripts into it and create script commands. The
// engine itself lives in the script bindings, so the model needs no script
// library.

#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "foundation/core/MessageLog.h"

namespace Tavrel {
namespace AppEngine {

class IConstSkinDynamicObjectsDictionary;

// What a script command of the engine tells about its runs, for the looks
// that run one at every redraw and must not stall every redraw again.
class IScriptCommand : public virtual Core::ICommand
{
public:
    // True when the last run was aborted at the engine's time or memory
    // limit (it has been logged).
    virtual bool WasAborted() const = 0;
    // A count that changes whenever the command gets another script.
    virtual unsigned GetScriptChanges() const = 0;
};

class IScriptLoader
{
public:
    // Adds a script file or a script text to the module; false when it cannot
    // be read (the module is left unchanged). Problems go to the log.
    virtual bool LoadScriptFile(const char* path, Core::IMessageLog* log) = 0;
    virtual bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log) = 0;
    // Registers an optional script interface ("OpenGL", "Tv::Graphics"); true
    // only when this call registered it.
    virtual bool Require(const char* apiName) = 0;
    // A new command that runs `text` once the scripts are compiled; owned by
    // the caller. `ownerId` names the object the script belongs to. The
    // command offers IScriptCommand.
    virtual Core::ICommand* CreateScriptCommand(const char* text, const char* ownerId, const char* filePath,
                                                int lineNumber) = 0;
    // Builds the module (once) and compiles the pending commands.
    virtual bool CompileScripts(Core::IMessageLog* log) = 0;
    virtual ~IScriptLoader() = default;
};

class IAppScriptEngine : public virtual Core::IDisconnect, public virtual IScriptLoader
{
public:
    // Declares the script types of the objects to expose.
    virtual bool PreCompileScriptModel(const IConstSkinDynamicObjectsDictionary& objects) = 0;
    // Binds the exposed objects and makes them script globals.
    virtual bool BuildScriptModel(const IConstSkinDynamicObjectsDictionary& objects) = 0;
    // The log that receives what scripts report while they run (exceptions,
    // aborted calls, print) when the caller gives none: the skin model's own
    // log, which the model keeps up to date (null: none).
    virtual void SetMessageLog(Core::IMessageLog* log) = 0;
};

class IAppScriptEngineFactory
{
public:
    // A new engine owned by the caller, or null.
    virtual IAppScriptEngine* CreateScriptEngine() = 0;
    virtual ~IAppScriptEngineFactory() = default;
};

} // namespace AppEngine
} // namespace Tavrel
