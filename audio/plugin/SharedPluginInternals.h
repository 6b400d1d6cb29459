#pragma once

// Plug-in cores made for a plug-in id (a plug-in face built without a core of
// its own) share one configuration per key instead of the process-wide one:
// the development tree layout of the file paths and the global settings
// built on them. The key is the plug-in id followed by the package's variant
// name (the id alone without a package description).
//
// The configuration is counted by a process-wide registry and lives exactly
// as long as at least one holder of its key does; a later holder of the
// same key makes a fresh one (paths and folders again, settings read again
// by its first core). The settings are never saved here.
//
// The registry is guarded by a mutex, so holders may come and go on any
// thread; the configuration itself guards its settings as they say.

#include "audio/plugin/FilePaths.h"
#include "audio/plugin/PackageInfo.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginDefinition.h"
#include "audio/plugin/PluginInternals.h"
#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

typedef TAudioPluginConfig<CAudioPluginDummyFilePaths> CSharedAudioPluginConfig;

class CAudioPluginConfigHolder
{
public:
    // Stores the id (null counts as empty), builds the key and acquires the
    // key's configuration; the package may be null.
    CAudioPluginConfigHolder(const char* pluginId, const IPackageInfo* package);
    CAudioPluginConfigHolder(const CAudioPluginConfigHolder&) = delete;
    CAudioPluginConfigHolder& operator=(const CAudioPluginConfigHolder&) = delete;
    // Releases the configuration.
    virtual ~CAudioPluginConfigHolder();

    const char* GetPluginId() const { return m_pluginId.GetString(); }
    const char* GetKey() const { return m_key.GetString(); }
    // The held configuration; null once released.
    CSharedAudioPluginConfig* GetConfig() const { return m_config; }
    CAudioPluginInternalsBase::IStaticSettings& GetStaticSettings() const { return *m_config; }

    // Gives the reference back (the configuration goes with the last one);
    // a second call does nothing.
    void ReleaseConfig();

    // The configuration registered under `key` and its count of holders;
    // null (and a count of 0) when there is none.
    static CSharedAudioPluginConfig* FindSharedConfig(const char* key, int* count = nullptr);

private:
    void AcquireConfig(const IPackageInfo* package);

    Core::CCharString m_pluginId;
    Core::CCharString m_key;
    CSharedAudioPluginConfig* m_config;
};

// A plug-in core over the shared configuration of its plug-in id: the
// holder is built first, so the configuration exists when the core part
// initialises it (only the first core of a key reads the settings file), and
// torn down last.
class CSharedAudioPluginInternals : public CAudioPluginConfigHolder, public CAudioPluginInternalsBase
{
public:
    CSharedAudioPluginInternals(const char* pluginId, const CAudioPluginDefinition& definition);
    ~CSharedAudioPluginInternals() override = default;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
