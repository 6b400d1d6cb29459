#pragma once

// One instance of the product's first stereo effect type, built in this
// process as the host library builds it for a host: connected to a host
// record of its own and initialised, with its editor view and state chunk
// reachable directly.

#include "formats/rtas/RTASEffectProcess.h"
#include "formats/rtas/RTASProcessGroup.h"

#include <memory>
#include <string>

namespace TavrelExt {
namespace RTASPlugin {

class CBridgeInstance
{
public:
    explicit CBridgeInstance(bool midi = true) : m_group(CreateProcessGroup())
    {
        m_group->Initialize();
        for (int i = 0; i < m_group->GetEffectTypesCount() && m_type == nullptr; ++i)
            if (GetStemFormatChannels(m_group->GetEffectType(i)->GetInputStemFormat()) == 2)
                m_type = m_group->GetEffectType(i);
        m_process.reset(dynamic_cast<CRTASEffectProcess*>(m_type->CreateEffectProcess()));
        m_process->SetHostConnection(&m_host);
        m_process->AttachToHost(*m_type, 48000, 256, midi);
        m_process->Initialize();
    }

    CRTASEffectProcess& operator*() { return *m_process; }
    CRTASEffectProcess* operator->() { return m_process.get(); }
    CHostConnection& Host() { return m_host; }

    // The core's input parameter of that name, or -1.
    int Find(const char* name) const
    {
        const auto& infos = m_process->GetCore().GetInputParamInfos();
        for (int i = 0; i < infos.GetCount(); ++i)
            if (std::string(infos.GetItem(i).GetName()) == name)
                return i;
        return -1;
    }

    // Moves parameter `index` to the fraction `travel` of its range, as a
    // host control change does.
    void SetTravel(int index, double travel)
    {
        CRTASParamAdapter& adapter = m_process->GetInputAdapters().GetAdapter(index);
        const double value = adapter.GetInfo().GetMin() + travel * (adapter.GetInfo().GetMax() - adapter.GetInfo().GetMin());
        m_process->UpdateControlValue(index + 1, adapter.ValueToControl(value));
    }

    double GetValue(int index) { return m_process->GetInputAdapters().GetAdapter(index).GetValue(); }

private:
    CHostConnection m_host;
    std::unique_ptr<CProcessGroup> m_group;
    const CEffectType* m_type = nullptr;
    std::unique_ptr<CRTASEffectProcess> m_process;
};

} // namespace RTASPlugin
} // namespace TavrelExt
