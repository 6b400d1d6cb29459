/*
 * Hands holders of the same key one shared configuration, counted in a process-wide map.
 * Construction builds the key and either joins the existing entry or creates one; release lowers
 * the count, and the last holder's release deletes the configuration. Lookups, count changes and
 * erasures all happen under the registry's lock.
 */
#include "audio/plugin/SharedPluginInternals.h"

#include "foundation/core/StringHash.h"

#include <boost/unordered_map.hpp>

#include <mutex>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

struct CSharedConfigEntry
{
    CSharedAudioPluginConfig* config;
    int count;
};

typedef boost::unordered_map<Core::CCharString, CSharedConfigEntry, CoreUtilities::CCharStringHash,
                             CoreUtilities::CCharStringEquals>
    CSharedConfigMap;

struct CSharedConfigRegistry
{
    CSharedConfigRegistry() { map.max_load_factor(CoreUtilities::kMaxLoadFactor); }
    std::mutex lock;
    CSharedConfigMap map;
};

CSharedConfigRegistry& Registry()
{
    static CSharedConfigRegistry registry;
    return registry;
}

} // namespace

CAudioPluginConfigHolder::CAudioPluginConfigHolder(const char* pluginId, const IPackageInfo* package)
    : m_pluginId(pluginId != nullptr ? pluginId : ""), m_key(m_pluginId), m_config(nullptr)
{
    // Id "echo" with variant "pro" gives the key "echopro". The key must be complete before
    // AcquireConfig runs and stay unchanged afterwards, because release searches the map by it
    // again.
    if (package != nullptr && package->GetVariantName() != nullptr)
        m_key.Append(package->GetVariantName());
    AcquireConfig(package);
}

CAudioPluginConfigHolder::~CAudioPluginConfigHolder() { ReleaseConfig(); }

void CAudioPluginConfigHolder::AcquireConfig(const IPackageInfo* package)
{
    CSharedConfigRegistry& registry = Registry();
    // Held through creation as well, so two threads asking for a new key cannot both build a
    // configuration.
    std::lock_guard<std::mutex> guard(registry.lock);
    CSharedConfigMap::iterator found = registry.map.find(m_key);
    if (found != registry.map.end())
    {
        ++found->second.count;
        m_config = found->second.config;
        return;
    }
    // The settings are built over paths that are still empty; the first
    // core's Initialize loads them once the paths are filled.
    CSharedAudioPluginConfig* config = new CSharedAudioPluginConfig();
    config->GetPaths().Init(m_pluginId.GetString(), package);
    registry.map.emplace(m_key, CSharedConfigEntry{config, 1});
    m_config = config;
}

void CAudioPluginConfigHolder::ReleaseConfig()
{
    if (m_config == nullptr)
        return;
    m_config = nullptr;
    CSharedAudioPluginConfig* retired = nullptr;
    {
        CSharedConfigRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        CSharedConfigMap::iterator found = registry.map.find(m_key);
        if (found == registry.map.end())
            return;
        if (--found->second.count <= 0)
        {
            // Only the pointer leaves the locked block. The entry is gone before the deletion, so
            // a new holder of the key meanwhile builds its own configuration instead of finding a
            // dying one.
            retired = found->second.config;
            registry.map.erase(found);
        }
    }
    // Settings first, then the paths (member order); nothing is written.
    delete retired;
}

// The returned pointer is not counted, so it stays valid only while some holder of the key keeps
// its reference.
CSharedAudioPluginConfig* CAudioPluginConfigHolder::FindSharedConfig(const char* key, int* count)
{
    CSharedConfigRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    CSharedConfigMap::iterator found = registry.map.find(Core::CCharString(key != nullptr ? key : ""));
    if (count != nullptr)
        *count = found != registry.map.end() ? found->second.count : 0;
    return found != registry.map.end() ? found->second.config : nullptr;
}

// Bases are built in the class's declaration order, whatever this list says; GetStaticSettings
// dereferences the pointer the holder base has acquired.
CSharedAudioPluginInternals::CSharedAudioPluginInternals(const char* pluginId,
                                                         const CAudioPluginDefinition& definition)
    : CAudioPluginConfigHolder(pluginId, definition.packageInfo),
      CAudioPluginInternalsBase(definition, CAudioPluginConfigHolder::GetStaticSettings())
{
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
