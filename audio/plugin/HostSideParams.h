#pragma once

// The host-side parameter objects of a plug-in core: one thread-safe
// captured parameter per core input parameter ("Bypass" first) followed by
// one per output parameter, each with a copy of its description and its
// default value, and the views the core's ConnectHost takes. A host writes
// the inputs on its own thread and MIDI control on the audio thread; the
// audio thread reads them once per block.

#include "audio/plugin/GUIConnections.h"
#include "datamodel/capture/ThreadSafeParam.h"
#include "foundation/containers/VectorAdapters.h"
#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CHostSideParams
{
public:
    typedef DataModel::Objects::CMTCaptureParam CParam;
    typedef Core::TNCDynamicVector<CParam, Core::CStepGrowthStrategy> CParams;
    typedef DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> IParam;
    typedef DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo> IConstParam;

    CHostSideParams(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs);
    CHostSideParams(const CHostSideParams&) = delete;
    CHostSideParams& operator=(const CHostSideParams&) = delete;

    IHostInputParams& GetInputs() { return m_inputs; }
    IHostOutputParams& GetOutputs() { return m_outputs; }
    // Inputs first, then outputs.
    IHostInputParams& GetAll() { return m_all; }
    const IHostInputParams& GetInputs() const { return m_inputs; }
    const IHostInputParams& GetAll() const { return m_all; }
    int GetInputsCount() const { return m_inputsCount; }

private:
    CParams m_params;
    int m_inputsCount;
    Containers::TVectorAdapter<CParam, IParam, CParams, Core::TIdentityConverter<IParam, CParam>> m_inputs;
    Containers::TVectorAdapter<CParam, IConstParam, CParams, Core::TIdentityConverter<IConstParam, CParam>> m_outputs;
    Containers::TVectorAdapter<CParam, IParam, CParams, Core::TIdentityConverter<IParam, CParam>> m_all;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
