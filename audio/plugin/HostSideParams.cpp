/*
 * Copies both description lists into one array that the three views share, so a value written
 * through one view shows in any other that covers it.
 */
#include "audio/plugin/HostSideParams.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

CHostSideParams::CHostSideParams(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                                 const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs)
    : m_params(inputs.GetCount() + outputs.GetCount()),
      m_inputsCount(inputs.GetCount()),
      m_inputs(m_params, 0, inputs.GetCount()),
      m_outputs(m_params, inputs.GetCount(), outputs.GetCount()),
      m_all(m_params, 0, -1)
{
    for (int j = 0; j < m_params.GetSize(); ++j)
    {
        // With 3 inputs and 2 outputs, j = 2 is the last input and j = 3 is output 0.
        const DataModel::Objects::IConstParamInfo& info =
            j < m_inputsCount ? inputs.GetItem(j) : outputs.GetItem(j - m_inputsCount);
        m_params[j].GetInfo() = info;
        m_params[j].SetValue(info.GetDefault());
    }
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
