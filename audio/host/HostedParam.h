#pragma once

// A hosted plug-in's parameter as the framework sees it, and what the
// three formats' parameter adapters keep alike: the events of a value that
// changed and of a gesture that began or ended, which the plug-in's own
// changes reach from any thread. Each format's adapter derives from it and
// keeps its value, its description and its gestures.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/system/MTEventProvider.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

typedef DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> IHostedParam;

class CHostedParamEvents : public virtual IHostedParam
{
public:
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }

protected:
    CHostedParamEvents() = default;

    mutable System::CMTEventProvider m_valueChangedEvent;
    mutable System::CMTEventProvider m_beginCaptureEvent;
    mutable System::CMTEventProvider m_endCaptureEvent;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
