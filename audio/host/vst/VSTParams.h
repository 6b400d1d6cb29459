#pragma once

// A hosted VST plug-in's parameters as capture objects of the data model:
// one adapter per parameter of the effect, each a real parameter from 0 to
// 1 with the plug-in's name and unit, whose display text is the plug-in's
// own for the present value.
//
// Every change and every edit gesture crosses through the host callback, so
// that the plug-in's own automation and the system's edits reach the same
// events: SetValue hands the value to the plug-in and announces it with
// audioMasterAutomate, BeginCapture and EndCapture announce
// audioMasterBeginEdit and audioMasterEndEdit; the callback answers those
// opcodes with NotifyValueChanged, NotifyBeginEdit and NotifyEndEdit. A
// value whose float form the plug-in already holds is not set again, so
// echoes stop there.
//
// Threads: GetValue and SetValue call the plug-in from the calling thread;
// the events fire on the thread that changed the value (the audio thread for
// automation from inside processing), each under its own lock. The captured
// flag is atomic. Listeners that touch the GUI move there themselves.

#include "audio/host/HostedParam.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/PositionMapper.h"
#include "foundation/containers/Collections.h"
#include "foundation/core/CharString.h"
#include "foundation/system/MTEventProvider.h"
#include "platform/vst/VSTInterface.h"

#include <atomic>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

using PluginHost::IHostedParam;

class CVSTHostParamAdapter : public PluginHost::CHostedParamEvents
{
public:
    // The description of one parameter; it is also its own value-to-text
    // converter.
    class CVSTParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                                 public virtual DataModel::Objects::IParamValueToText
    {
    public:
        // Reads the name and the unit from the plug-in, once.
        explicit CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner);
        // A description for the same parameter (its texts copied).
        CVSTParamInfoAdapter(const CVSTParamInfoAdapter& other);
        CVSTParamInfoAdapter& operator=(const CVSTParamInfoAdapter&) = delete;
        ~CVSTParamInfoAdapter() override = default;

        const char* GetName() const override { return m_name.GetString(); }
        const char* GetComment() const override { return m_comment.GetString(); }
        Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChangedEvent; }
        DataModel::Objects::EParamType GetType() const override { return DataModel::Objects::kParamTypeReal; }
        const char* GetUnit() const override { return m_unit.GetString(); }
        const DataModel::Objects::IParamValueToText& GetValueToText() const override { return *this; }
        const DataModel::Objects::IParamPositionMapper& GetPositionMapper() const override { return m_mapper; }
        double GetMin() const override { return 0.0; }
        double GetDefault() const override { return 0.0; }
        double GetMax() const override { return 1.0; }

        // The plug-in's display text for the value it holds; any other
        // value (the plug-in only shows its present one), or an empty
        // display text, in the default form of a real value ("%.2f").
        void ValueToText(double value, char*& text) const override;
        // The default reading of a real value.
        bool TextToValue(const char* text, double& value) const override;
        // A new description of the same parameter, the caller's.
        DataModel::Objects::IParamValueToText* Clone() const override;

    private:
        const CVSTHostParamAdapter& m_owner;
        Core::CCharString m_name;
        Core::CCharString m_unit;
        Core::CCharString m_comment;
        mutable Core::CEventProvider m_infoChangedEvent;
        DataModel::Objects::CLinearPositionMapper m_mapper;
    };

    CVSTHostParamAdapter(AEffect* effect, audioMasterCallback host, int index);
    CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
    CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;
    ~CVSTHostParamAdapter() override = default;

    // The plug-in's value, normalised; read afresh on each call.
    double GetValue() const override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    const DataModel::Objects::IConstParamInfo& GetInfo() override { return m_info; }
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCaptured() const override { return m_captured.load(); }

    // What the host callback does for the plug-in's own changes and
    // gestures (and for the adapter's, which come back through it).
    void NotifyValueChanged();
    void NotifyBeginEdit();
    void NotifyEndEdit();

    int GetIndex() const { return m_index; }
    AEffect* GetEffect() const { return m_effect; }

private:
    int m_index;
    AEffect* m_effect;
    audioMasterCallback m_host;
    std::atomic<bool> m_captured;
    CVSTParamInfoAdapter m_info;
};

// The effect's numParams adapters, made once; indexes are not checked.
class CVSTHostParamsAdapter
    : public CoreUtilities::TCollection<CVSTHostParamAdapter, IHostedParam, Containers::IVector<IHostedParam>>
{
public:
    CVSTHostParamsAdapter(AEffect* effect, audioMasterCallback host);

    CVSTHostParamAdapter& GetAdapter(int index) const { return *GetItemPointer(index); }
};

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
