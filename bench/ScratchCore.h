#pragma once

// The effect's plug-in core, built from the product's definition over the
// folders of a scratch user root and connected to host-side parameters as
// a host connects it.

#include "audio/plugin/HostSideParams.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginInternals.h"
#include "audio/plugin/PluginModule.h"
#include "bench/ScratchUserRoot.h"
#include "effect/ProductDefinition.h"

#include <memory>

namespace Tavrel {
namespace Bench {

struct CScratchCore
{
    typedef Audio::Plugin::TAudioPluginConfig<Audio::Plugin::CAudioPluginDllFilePaths> CConfig;

    CScratchCore()
    {
        Audio::Plugin::CAudioPluginDefinition definition;
        Audio::Plugin::FillDefinitionFromProduct(definition);
        definition.filter = CreatePluginFilter();
        config.reset(new CConfig(definition.packageInfo));
        core.reset(new Audio::Plugin::CAudioPluginInternalsBase(definition, *config));
        host.reset(new Audio::Plugin::CHostSideParams(core->GetInputParamInfos(), core->GetOutputParamInfos()));
        core->ConnectHost(&host->GetInputs(), &host->GetOutputs(), nullptr, nullptr);
    }
    CScratchCore(const CScratchCore&) = delete;
    CScratchCore& operator=(const CScratchCore&) = delete;
    ~CScratchCore()
    {
        core.reset();
        host.reset();
        config.reset();
    }

    CScratchUserRoot root;
    std::unique_ptr<CConfig> config;
    std::unique_ptr<Audio::Plugin::CHostSideParams> host;
    std::unique_ptr<Audio::Plugin::CAudioPluginInternalsBase> core;
};

} // namespace Bench
} // namespace Tavrel
