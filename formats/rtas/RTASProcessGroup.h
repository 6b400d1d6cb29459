#pragma once

// The plug-in's description for the host: manufacturer, names, version and
// one effect type per supported channel layout, each with the callback that
// makes a new instance (RTASEffectProcess.h). The library owns the group,
// its effect types and the instances. Main thread only.

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "foundation/core/CharString.h"
#include "platform/rtas/ProcessGroup.h"

#include <cstdint>

namespace TavrelExt {
namespace RTASPlugin {

// The host's stem format of a channel count in a layout kind: kind 0 is
// the ordinary layout of 0 .. 8 channels, kind 1 the alternative one of 4,
// 6 and 7 channels; -100 for a layout that is not supported (kind 2 never
// is), -1 for an unknown kind.
int32_t GetStemFormat(int channels, int kind);

// The host category of a product category number.
int32_t GetHostCategory(int category);

// The five forms of the plug-in's name, longest first, joined by "\n".
Tavrel::Core::CCharString BuildPluginNames(const Tavrel::Audio::DSP::IConstFilterProductInfo& productInfo);

class CRTASProcessGroup : public CEffectGroupMIDI
{
public:
    CRTASProcessGroup(uint32_t productCode, TEffectProcessCreator creationCallback,
                      const Tavrel::Audio::DSP::IConstFilterProductInfo& productInfo,
                      const Tavrel::Audio::DSP::IProcessInfo& processInfo, int32_t version);
    ~CRTASProcessGroup() override;

    void SetExtraMonoType(bool extraMono) { m_extraMonoType = extraMono; }
    // Effect-type ids are the codes themselves instead of their decimal
    // digits.
    void SetPlainNumberTypeIds(bool plain) { m_plainNumberTypeIds = plain; }

protected:
    void DeclareEffectTypes() override;

private:
    void ConfigureEffectType(CEffectType& type) const;
    uint32_t MakeTypeId(int code) const;

    TEffectProcessCreator m_creationCallback;
    uint32_t m_productCode;
    Tavrel::Audio::DSP::CFilterProductInfo m_productInfo;
    Tavrel::Audio::DSP::CProcessInfo m_processInfo;
    bool m_extraMonoType;
    bool m_plainNumberTypeIds;
};

// The group of this product, for the library (which owns it).
CProcessGroup* CreateProcessGroup();
// The creation callback of every effect type.
CEffectProcess* CreateEffectProcess();
// The process info the group was built from (filled by the first
// CreateProcessGroup of the module); null before.
const Tavrel::Audio::DSP::IProcessInfo* GetModuleProcessInfo();
// The effect of a new instance (the caller owns it): the one the process
// info was learnt from, while no instance has taken it, else a new one.
Tavrel::Audio::DSP::IFilter* TakeModuleFilter();

} // namespace RTASPlugin
} // namespace TavrelExt
