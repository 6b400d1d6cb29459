#pragma once

// A hosted Audio Unit's global parameters as capture objects of the data
// model, in the unit's own values.
//
// Each adapter reads and writes its parameter on the unit and listens to
// the unit's parameter events on the main run loop: value changes and edit
// gestures that come from the unit's own editor, from automation or from
// the adapter itself (SetValue, BeginCapture and EndCapture only tell the
// unit's listeners, their own included) are announced when the main run
// loop delivers them, in its default mode.
//
// The description is read once, when the adapter is bound: name, unit
// text and type by the unit field, range and default; positions map
// logarithmically only for a parameter shown logarithmically whose range
// is 0 < minimum < maximum, linearly otherwise (also when the unit gives no
// description). Texts come from the unit's value names, then from its own
// conversion, then from the framework's default by type.
//
// Threads: SetValue and the gestures from any thread; the listener on the
// main thread; the captured flag is atomic and every event notifies under
// its own lock. Binding and the list's end must not overlap other use.

#include "audio/host/HostedParam.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/PositionMapper.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/CharString.h"
#include "foundation/system/MTEventProvider.h"
#include "platform/audiounit/AudioUnit.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace AUHost {

using PluginHost::IHostedParam;

// The text of a string of the platform, "" for null.
Core::CCharString TextOf(CFStringRef text);

class CAUHostParamAdapter : public PluginHost::CHostedParamEvents
{
public:
    class CAUParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                                public virtual DataModel::Objects::IParamValueToText
    {
    public:
        explicit CAUParamInfoAdapter(const CAUHostParamAdapter& owner);
        CAUParamInfoAdapter(const CAUParamInfoAdapter&) = delete;
        CAUParamInfoAdapter& operator=(const CAUParamInfoAdapter&) = delete;
        // Releases the value names.
        ~CAUParamInfoAdapter() override;

        const char* GetName() const override { return m_name.GetString(); }
        const char* GetComment() const override { return m_comment.GetString(); }
        Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChangedEvent; }
        DataModel::Objects::EParamType GetType() const override { return m_type; }
        const char* GetUnit() const override { return m_unit.GetString(); }
        const DataModel::Objects::IParamValueToText& GetValueToText() const override { return *this; }
        const DataModel::Objects::IParamPositionMapper& GetPositionMapper() const override { return *m_mapper; }
        double GetMin() const override { return m_min; }
        double GetDefault() const override { return m_default; }
        double GetMax() const override { return m_max; }

        void ValueToText(double value, char*& text) const override;
        bool TextToValue(const char* text, double& value) const override;
        // The same parameter's description: unit text, range, default and
        // type, the value names shared, a copy of the mapper; no name.
        DataModel::Objects::IParamValueToText* Clone() const override;

        // Reads the description from the unit (nothing without one).
        void UpdateInfo();

    private:
        const CAUHostParamAdapter& m_owner;
        Core::CCharString m_name;
        Core::CCharString m_unit;
        Core::CCharString m_comment;
        double m_min = 0.0;
        double m_max = 0.0;
        double m_default = 0.0;
        mutable Core::CEventProvider m_infoChangedEvent;
        std::unique_ptr<DataModel::Objects::IParamPositionMapper> m_mapper;
        DataModel::Objects::EParamType m_type = DataModel::Objects::kParamTypeReal;
        CFArrayRef m_valueStrings = nullptr;
    };

    CAUHostParamAdapter();
    CAUHostParamAdapter(const CAUHostParamAdapter&) = delete;
    CAUHostParamAdapter& operator=(const CAUHostParamAdapter&) = delete;
    // Disposes the listener.
    ~CAUHostParamAdapter() override;

    // Binds the adapter to the unit's global parameter `id`, with a
    // listener of its own, and reads the description; a null unit detaches
    // it (the listener goes, the description stays).
    void SetParameter(AudioUnit unit, AudioUnitParameterID id);

    // The unit's value; 0 without a unit.
    double GetValue() const override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    const DataModel::Objects::IConstParamInfo& GetInfo() override { return m_info; }
    // A value the unit holds already changes nothing; otherwise the unit
    // takes it and its listeners are told.
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCaptured() const override { return m_captured.load(); }

    AudioUnit GetUnit() const { return m_unit; }
    AudioUnitParameterID GetId() const { return m_id; }
    bool HasListener() const { return m_listener != nullptr; }

private:
    static void OnParameterEvent(void* userData, void* object, const AudioUnitEvent* event, UInt64 hostTime,
                                 AudioUnitParameterValue value);
    void Notify(AudioUnitEventType type) const;
    void DisposeListener();

    AudioUnitParameterID m_id;
    AudioUnit m_unit;
    AUEventListenerRef m_listener;
    std::atomic<bool> m_captured;
    CAUParamInfoAdapter m_info;
};

class CAUHostParamsAdapter : public Containers::IVector<IHostedParam>
{
public:
    // One adapter per global parameter of the unit, in its order; none for
    // a null unit.
    explicit CAUHostParamsAdapter(AudioUnit unit);
    CAUHostParamsAdapter(const CAUHostParamsAdapter&) = delete;
    CAUHostParamsAdapter& operator=(const CAUHostParamsAdapter&) = delete;

    int GetCount() const override { return static_cast<int>(m_adapters.size()); }
    const IHostedParam& GetItem(int index) const override { return *m_adapters[index]; }
    IHostedParam& GetItem(int index) override { return *m_adapters[index]; }
    CAUHostParamAdapter& GetAdapter(int index) const { return *m_adapters[index]; }
    // Detaches every adapter from the unit.
    void Detach();

private:
    std::vector<std::unique_ptr<CAUHostParamAdapter>> m_adapters;
};

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel
