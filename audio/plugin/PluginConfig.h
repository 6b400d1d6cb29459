#pragma once

// The static configuration of plug-in cores: the package file paths and the
// global settings built on them. One process-wide configuration with the
// installed layout serves every instance a host creates; cores made for a
// plug-in id share one with the development tree layout per id.
//
// A core reaches its configuration as IStaticSettings (which the core class
// also names as its nested CAudioPluginInternalsBase::IStaticSettings) and
// initialises it with its parameter descriptions; only the first call loads,
// so the settings file is read once per configuration, and cores built at
// the same time wait for that load.

#include "audio/plugin/DefaultSettings.h"
#include "audio/plugin/FilePaths.h"
#include "datamodel/objects/DescriptionCollections.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IStaticSettings
{
public:
    // The first call gives the descriptions to the settings, then loads the
    // settings file; later calls do nothing.
    virtual void Initialize(const DataModel::Objects::IConstParamInfoVector& inputs,
                            const DataModel::Objects::IConstParamInfoVector& outputs) = 0;
    virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
    virtual const IAudioPluginDataPath& GetFilePaths() const = 0;
    virtual ~IStaticSettings() = default;
};

// Paths: CAudioPluginDllFilePaths (filled by its constructor from a package
// description) or CAudioPluginDummyFilePaths (filled by Init through
// GetPaths before anyone calls Initialize).
template <class Paths>
class TAudioPluginConfig : public virtual IStaticSettings
{
public:
    template <class... Arguments>
    explicit TAudioPluginConfig(Arguments&&... arguments)
        : m_paths(std::forward<Arguments>(arguments)...), m_settings(m_paths)
    {
    }
    TAudioPluginConfig(const TAudioPluginConfig&) = delete;
    TAudioPluginConfig& operator=(const TAudioPluginConfig&) = delete;
    // The settings go first, then the paths they refer to (member order).
    ~TAudioPluginConfig() override = default;

    // Cores may be built on several host threads at once: one of them loads,
    // the others wait until the load is complete.
    void Initialize(const DataModel::Objects::IConstParamInfoVector& inputs,
                    const DataModel::Objects::IConstParamInfoVector& outputs) override
    {
        std::call_once(m_initializeOnce, [&] {
            m_settings.SetParamInfos(inputs, outputs);
            m_settings.Load();
            m_initialized.store(true);
        });
    }

    CAudioPluginDefaultSettings& GetDefaultSettings() override { return m_settings; }
    const IAudioPluginDataPath& GetFilePaths() const override { return m_paths; }
    Paths& GetPaths() { return m_paths; }
    bool IsInitialized() const { return m_initialized.load(); }

private:
    std::once_flag m_initializeOnce;
    std::atomic<bool> m_initialized{false};
    Paths m_paths;
    CAudioPluginDefaultSettings m_settings;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
