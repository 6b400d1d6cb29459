#pragma once

// The script engine of one skin model. The dotted ids of the exposed
// objects become a tree of script objects: each top-level name a script
// global, each further segment a member, each indexed segment (name[3]) an
// item of a collection. Nodes with members or items get script classes of
// their own (_Param_Class1 and the like) whose members sit at fixed offsets
// after the node's own proxy, and all proxies of the tree live in one
// reference-counted block; collection items live in blocks of their own.
// The engine also loads the skin's scripts, builds the module, compiles the
// scripts of script actions into commands and, when the model disconnects,
// leaves every proxy dead so that scripts holding one meet dead objects,
// never freed memory.
//
// Choices where the model leaves things open:
// - BuildScriptModel runs once per engine; a second call returns false and
//   changes nothing (the globals point into the first root block).
// - Of two item keys naming one index ([1] and [01]) the first in key order
//   is built.
// - A proxy whose object leaves the exposed dictionary is disconnected.
// - Script callbacks of events run only while a script runs.
// - When the module does not build (a broken script file), the pending
//   commands are compiled anyway, against the empty module.
// - What scripts report while they run goes to the engine's log, which the
//   skin model keeps equal to its own (SetMessageLog).
//
// No locks: one thread at a time (the skin model's) uses the engine.

#include <map>
#include <string>

#include <boost/unordered_map.hpp>

#include "SkinEngine/reader/AppScriptEngine.h"
#include "SkinEngine/reader/ObjectsDictionary.h"
#include "foundation/core/Command.h"
#include "foundation/core/StringHash.h"
#include "script/ASEngine.h"
#include "script/ASProxies.h"

namespace Tavrel {
namespace AppEngineAngelScript {

class CASAppScriptEngine : public virtual AppEngine::IAppScriptEngine
{
public:
    explicit CASAppScriptEngine(Core::IMessageLog* log = nullptr);
    CASAppScriptEngine(const CASAppScriptEngine&) = delete;
    CASAppScriptEngine& operator=(const CASAppScriptEngine&) = delete;
    ~CASAppScriptEngine() override;

    // Disconnect, a new script engine and the base script types.
    bool Init();

    void Disconnect() override;
    bool PreCompileScriptModel(const AppEngine::IConstSkinDynamicObjectsDictionary& objects) override;
    bool BuildScriptModel(const AppEngine::IConstSkinDynamicObjectsDictionary& objects) override;
    bool LoadScriptFile(const char* path, Core::IMessageLog* log) override;
    bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log) override;
    bool Require(const char* apiName) override;
    bool CompileScripts(Core::IMessageLog* log) override;
    Core::ICommand* CreateScriptCommand(const char* text, const char* ownerId, const char* filePath,
                                        int lineNumber) override;
    void SetMessageLog(Core::IMessageLog* log) override { m_engine.SetMessageLog(log); }

    void BeginModelUpdate();
    void EndModelUpdate();

    AngelScriptEngine::CASEngine& GetScriptEngine() { return m_engine; }
    CASProxyBlock* GetRootBlock() const { return m_rootBlock; }
    int GetRootSize() const { return m_rootSize; }
    // The byte size of one item of the collection at the path (0: none).
    int GetItemSize(const char* path) const;

    // The owner-id rewrite of script command texts: every whole-word
    // "this" becomes the owner id.
    static std::string ReplaceThis(const std::string& text, const std::string& ownerId);

    struct ObjectNode;
    struct CLayout;
    class CCommand;

private:
    friend class CCommand;
    struct CPendingCommand
    {
        std::string ownerId;
        std::string text;
        std::string filePath;
        int line;
        CCommand* command;
    };

    struct CTextHash
    {
        std::size_t operator()(const std::string& text) const { return CoreUtilities::FNV1aHash(text.c_str()); }
    };
    typedef boost::unordered_map<std::string, std::string, CTextHash> CTypesMap;
    typedef boost::unordered_map<std::string, int, CTextHash> CSizesMap;

    static ObjectNode* BuildTree(const AppEngine::IConstSkinDynamicObjectsDictionary& objects);
    // Declares the node's script type and returns its layout.
    CLayout* Declare(const ObjectNode& node);
    int BuildRoot(const ObjectNode& root, CASProxyBlock& block, bool refresh);
    int Build(const CLayout& layout, const ObjectNode* node, CASProxyBlock& block, int offset);
    int Refresh(const CLayout& layout, const ObjectNode* node, CASProxyBlock& block, int offset);
    // Builds (or refreshes) the items of the collection proxy from the
    // node's item keys.
    void UpdateItems(const CLayout& layout, const ObjectNode* node, CASCollectionProxy& collection, bool refresh);
    void OnEntryRemoved(AppEngine::IConstSkinDynamicObjectsDictionary::Entry& entry);
    void Unbind();
    void Forget(CCommand* command);

    int m_typeCounter = 0;
    CTypesMap m_topLevelTypes;
    CSizesMap m_itemSizes;
    AngelScriptEngine::CASEngine m_engine;
    CASProxyBlock* m_rootBlock = nullptr;
    int m_rootSize = 0;
    const AppEngine::IConstSkinDynamicObjectsDictionary* m_dictionary = nullptr;
    Core::TCommand<CASAppScriptEngine> m_beginUpdate;
    Core::TCommand<CASAppScriptEngine> m_endUpdate;
    Core::TArgCommand<CASAppScriptEngine, AppEngine::IConstSkinDynamicObjectsDictionary::Entry&> m_entryRemoved;
    int m_pendingUpdates = 0;
    std::vector<CPendingCommand> m_pendingCommands;
    bool m_moduleBuilt = false;
    bool m_modelBuilt = false;
    // The layout declared by PreCompileScriptModel: proxies are always built
    // after it, so that every script type meets the memory it was declared
    // for, whatever the dictionary holds later.
    CLayout* m_layout = nullptr;
};

class CASAppScriptEngineFactory : public virtual AppEngine::IAppScriptEngineFactory
{
public:
    // A new initialised engine without log, owned by the caller; null when
    // it cannot be initialised.
    AppEngine::IAppScriptEngine* CreateScriptEngine() override;

    // The one factory that skin models share.
    static CASAppScriptEngineFactory& GetShared();
};

} // namespace AppEngineAngelScript
} // namespace Tavrel
