#pragma once

// A hosted VST3 plug-in's parameters as capture objects of the data model,
// in the plug-in's own plain units: the controller keeps normalised values
// (0 to 1) and converts both ways; the value, the range, the default, the
// display texts and the positions all ask it.
//
// The collection holds one adapter per parameter index up to the last
// automatable parameter (the ones before it come along, the ones after it
// get none), the normalised value of every controller parameter (which the
// audio processor sends to the plug-in's processing) and every parameter's
// id.
//
// Edits reach the same events from both sides: SetValue (a skin control,
// undo) sets the controller and announces the change once; the plug-in's
// own edits (performEdit) store the value and announce it. A notification
// guard keeps a plug-in that answers setParamNormalized with an immediate
// performEdit from announcing twice. Edit gestures only flag and announce;
// nothing of them goes to the plug-in.
//
// Threads: host-side edits on the threads of the skins that use the
// parameters, plug-in edits wherever the plug-in calls its component
// handler, the values read by the audio thread: the values, the captured
// flag and the guard are atomics, each event notifies under its own lock.
// Disconnect and the collection's end must not overlap any other use.

#include "audio/host/HostedParam.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/PositionMapper.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/CharString.h"
#include "foundation/system/MTEventProvider.h"
#include "platform/vst3/VST3Interface.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

using PluginHost::IHostedParam;

class CVST3HostParamAdapter : public PluginHost::CHostedParamEvents
{
public:
    // Positions are the controller's normalised values.
    class CVST3PositionMapper : public DataModel::Objects::IParamPositionMapper
    {
    public:
        explicit CVST3PositionMapper(const CVST3HostParamAdapter& owner) : m_owner(owner) {}
        // plainParamToNormalized; 0 without controller.
        double ValueToPosition(double value) const override;
        // normalizedParamToPlain; 0 without controller.
        double PositionToValue(double position) const override;
        DataModel::Objects::IParamPositionMapper* Clone() const override;

    private:
        const CVST3HostParamAdapter& m_owner;
    };

    // The description; it is also its own value-to-text converter.
    class CVST3ParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                                  public virtual DataModel::Objects::IParamValueToText
    {
    public:
        explicit CVST3ParamInfoAdapter(const CVST3HostParamAdapter& owner);
        CVST3ParamInfoAdapter(const CVST3ParamInfoAdapter&) = delete;
        CVST3ParamInfoAdapter& operator=(const CVST3ParamInfoAdapter&) = delete;
        ~CVST3ParamInfoAdapter() override = default;

        const char* GetName() const override { return m_name.GetString(); }
        const char* GetComment() const override { return m_comment.GetString(); }
        Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChangedEvent; }
        // stepCount 1 boolean, 2 or more integer, 0 or less real.
        DataModel::Objects::EParamType GetType() const override;
        const char* GetUnit() const override { return m_unit.GetString(); }
        const DataModel::Objects::IParamValueToText& GetValueToText() const override { return *this; }
        const DataModel::Objects::IParamPositionMapper& GetPositionMapper() const override { return m_mapper; }
        // The plain values of 0, of the default and of 1; 0 without
        // controller.
        double GetMin() const override;
        double GetDefault() const override;
        double GetMax() const override;

        // The plug-in's text for the plain value, else the default text of
        // the parameter's type; null without controller.
        void ValueToText(double value, char*& text) const override;
        // The plain value of the plug-in's reading of the text; false (the
        // value untouched) without controller or when the plug-in cannot
        // read it.
        bool TextToValue(const char* text, double& value) const override;
        // A description on the same parameter; its texts stay empty.
        DataModel::Objects::IParamValueToText* Clone() const override;

        // The name (also the comment) and the unit of the information.
        void TakeTexts(const Steinberg::Vst::ParameterInfo& info);

    private:
        const CVST3HostParamAdapter& m_owner;
        Core::CCharString m_name;
        Core::CCharString m_unit;
        Core::CCharString m_comment;
        mutable Core::CEventProvider m_infoChangedEvent;
        CVST3PositionMapper m_mapper;
    };

    CVST3HostParamAdapter();
    CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
    CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;
    ~CVST3HostParamAdapter() override = default;

    // Binds the adapter to parameter `index` of the controller, with the
    // value entry the audio processor reads, and reads its description.
    void Connect(Steinberg::Vst::IEditController* controller, int index, std::atomic<double>* valueSink);
    // No controller and no value entry from here on.
    void Disconnect();
    // Reads the parameter's information again (its texts too); nothing
    // without controller.
    void UpdateInfo();

    // The plain form of the controller's present value; 0 without
    // controller.
    double GetValue() const override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    const DataModel::Objects::IConstParamInfo& GetInfo() override { return m_info; }
    // The host-side edit: a value the controller holds already changes
    // nothing; otherwise the controller and the processor's entry take it
    // and the change is announced once.
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCaptured() const override { return m_captured.load() == 1; }

    // The audio processor's path: the controller and the processor's entry
    // take the value, without comparison and without announcement.
    void SetValueFromHost(double value);
    // Announces a change unless one is being announced already.
    void NotifyValueChangedGuarded();

    int GetIndex() const { return m_index; }
    Steinberg::Vst::ParamID GetId() const { return m_paramInfo.id; }
    const Steinberg::Vst::ParameterInfo& GetParameterInfo() const { return m_paramInfo; }
    Steinberg::Vst::IEditController* GetController() const { return m_controller; }

private:
    int m_index;
    Steinberg::Vst::ParameterInfo m_paramInfo;
    Steinberg::Vst::IEditController* m_controller;
    std::atomic<std::int32_t> m_captured;
    std::atomic<std::int32_t> m_guard;
    CVST3ParamInfoAdapter m_info;
    std::atomic<double>* m_valueSink;
};

class CVST3HostParamsAdapter : public Containers::IVector<IHostedParam>
{
public:
    // The id stored for an index whose information could not be read.
    static constexpr Steinberg::Vst::ParamID kNoParamId = 0xFFFFFFFFu;

    // Reads the controller's parameters (a null controller: none) and takes
    // a reference on it.
    explicit CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller);
    CVST3HostParamsAdapter(const CVST3HostParamsAdapter&) = delete;
    CVST3HostParamsAdapter& operator=(const CVST3HostParamsAdapter&) = delete;
    // Disconnects, then frees everything.
    ~CVST3HostParamsAdapter() override;

    // Adapters: the last automatable parameter's index + 1; no bounds check.
    int GetCount() const override { return static_cast<int>(m_adapters.size()); }
    const IHostedParam& GetItem(int index) const override { return *m_adapters[index]; }
    IHostedParam& GetItem(int index) override { return *m_adapters[index]; }
    CVST3HostParamAdapter& GetAdapter(int index) const { return *m_adapters[index]; }

    int GetControllerParamCount() const { return m_count; }
    // No bounds checks.
    Steinberg::Vst::ParamID GetParamId(int index) const { return m_ids[index]; }
    double GetParamValue(int index) const { return m_values[index].load(std::memory_order_acquire); }
    // The index of the automatable parameter with the id, or -1.
    int FindAutomatableIndex(Steinberg::Vst::ParamID id) const;
    // The plug-in's own edit (performEdit): the value entry takes it and an
    // automatable parameter announces it. The controller is not called.
    void SetValueFromPlugin(Steinberg::Vst::ParamID id, double normalized);
    // Cuts every adapter and the collection off the controller.
    void Disconnect();

private:
    Steinberg::Vst::IEditController* m_controller;
    int m_count;
    std::unique_ptr<std::atomic<double>[]> m_values;
    std::vector<Steinberg::Vst::ParamID> m_ids;
    std::vector<std::unique_ptr<CVST3HostParamAdapter>> m_adapters;
    std::map<Steinberg::Vst::ParamID, int> m_automatable;
    std::map<Steinberg::Vst::ParamID, int> m_all;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
