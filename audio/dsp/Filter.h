#pragma once

// The interface of every DSP processor: single filters, aggregates, chains
// and the effect as a whole. The plug-in core reads a filter's descriptions,
// initialises it for a sample rate and a channel layout, hands it the values
// of its inputs, runs it block by block on the audio thread and collects its
// outputs.
//
// Threads: the operations that touch processing state (Init, SetProperties,
// Process, ProcessSilentInput, Reset, UpdateOutputParams, UpdateOutputData)
// are called on the audio thread or under the caller's processing lock; a
// filter takes no lock of its own. Descriptions are fixed from construction
// on.

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/OutputDataSync.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/ProcessInfo.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/Dirty.h"
#include "math/Function.h"

namespace Tavrel {
namespace Serialization {
class ISerializable;
}
namespace Audio {
namespace MIDI {
class IConstMIDIEvent;
class IMIDITarget;
} // namespace MIDI

namespace DSP {

class IConstFilterProperties;
class IConstFilterPropertiesVariations;
class IConstFilterProductInfo;
class ILegacyPresets;
class ITransportInfo;
struct CResolvedRouting;

// One block of processing.
struct CProcessingBlock
{
    // Input channels; may be null.
    Containers::IVector<IAudioStream>* inputs = nullptr;
    // Output channels; may be null. A filter may work in place when inputs
    // and outputs share streams.
    Containers::IVector<IAudioStream>* outputs = nullptr;
    int samplesCount = 0;
    // The input values at the start and the end of the block with the ramps
    // between them; null when nothing changed.
    const IConstFilterPropertiesVariations* propertiesVariations = nullptr;
    // The block's MIDI events, each with its time in samples; may be null.
    const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiInput = nullptr;
    // Receives the MIDI events the filter produces; may be null.
    MIDI::IMIDITarget* midiOutput = nullptr;
    // The host transport for this block; may be null.
    ITransportInfo* transport = nullptr;
    // The routing tables the block's owner filled for it (a chain for its
    // members), with their streams resolved; null when there are none. A
    // member reads them only for the lists above that are one of them.
    const CResolvedRouting* routing = nullptr;
};

// What Init is given with the sample rate. The host bridge passes
// {false, -1, 1, the configuration the host chose, -1, -1}.
struct CAudioInitSettings
{
    // Load the default values of all inputs after initialising.
    bool applyDefaults = false;
    // Largest block the caller will pass; -1 when not known.
    int maxBlockSize = -1;
    // Intermediate value sets per block that the caller's properties
    // variations hold.
    int variationPointsCount = 1;
    // Index into the process info's alternative configurations; -1 selects
    // the main configuration.
    int ioConfigurationIndex = -1;
    // Channels to use; -1 means all of the selected configuration.
    int inputsCount = -1;
    int outputsCount = -1;
};

// The highest sample rate the system supports, in Hz. Buffers sized from the
// sample rate (delay lines, display histories, analysis frames) are sized
// for at most this rate, so a forged rate cannot make a filter allocate
// without bound.
constexpr double kMaxSampleRate = 768000.0;

// The rate such buffers are sized for: the sample rate held to
// [0, kMaxSampleRate] (0 for a rate that is not a number).
inline double BufferSizingRate(double sampleRate)
{
    if (!(sampleRate > 0.0))
        return 0.0;
    return sampleRate < kMaxSampleRate ? sampleRate : kMaxSampleRate;
}

// The input value kinds, numbered the same everywhere (properties,
// variations, aggregate mappings).
enum EValueKind
{
    kParamValues = 0,
    kStringValues = 1,
    kCurveValues = 2,
    kSurfaceValues = 3,
    kCustomPropertyValues = 4,
    kValueKindsCount = 5
};

class IFilter
{
public:
    typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstParamInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstStringInfo> IConstStringInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstCurveInfo> IConstCurveInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> IConstSurfaceInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> IConstCustomPropertyInfos;
    typedef Containers::IVector<Core::IDirty> IDirtyFlags;

    // A new filter of the same class with the same descriptions and
    // settings, owned by the caller.
    virtual IFilter* Clone() const = 0;
    virtual const IConstFilterProductInfo& GetProductInfo() const = 0;
    // Prepares processing for the rate and the channel layout; called before
    // the first block and again on any change of either.
    virtual void Init(double sampleRate, const CAudioInitSettings& settings) = 0;
    virtual void Terminate() = 0;

    // Input descriptions; value i of a kind belongs to description i.
    virtual const IConstParamInfos& GetInputParamInfos() const = 0;
    virtual const IConstStringInfos& GetInputStringInfos() const = 0;
    virtual const IConstCurveInfos& GetInputCurveInfos() const = 0;
    virtual const IConstSurfaceInfos& GetInputSurfaceInfos() const = 0;
    virtual const IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const = 0;
    // Takes the values whose dirty flags are set.
    virtual void SetProperties(const IConstFilterProperties& properties) = 0;

    virtual const IProcessInfo& GetProcessInfo() const = 0;
    // The configuration chosen by the last Init.
    virtual const IIOConfiguration& GetIOConfiguration() const = 0;
    // Samples of output after the input falls silent; -1 for an endless tail.
    virtual int GetTailSize() const = 0;
    // Processing delay in samples.
    virtual int GetLatency() const = 0;

    virtual void Process(const CProcessingBlock& block) = 0;
    // Instead of Process when every input sample of the block is silent: true
    // when the outputs were produced by processing, false when they were only
    // cleared (all zero and flagged silent).
    virtual bool ProcessSilentInput(const CProcessingBlock& block) = 0;
    // Clears the processing state (delay lines, envelopes, filter memories).
    virtual void Reset() = 0;
    // True when the filter implements bypass itself.
    virtual bool HandlesBypass() const = 0;
    virtual void SetBypass(bool bypass) = 0;
    // Extra state saved with the plug-in state; may be null.
    virtual Serialization::ISerializable* GetInternalState() = 0;
    // When non-null, decides when outputs are due; null lets the caller count
    // processed samples.
    virtual IOutputDataSync* GetOutputDataSync() = 0;
    // Brings the (private) output parameter values up to date.
    virtual void UpdateOutputParams() = 0;
    // Brings output strings, curves, surfaces and custom properties and their
    // dirty flags up to date.
    virtual void UpdateOutputData() = 0;

    virtual const IConstParamInfos& GetOutputParamInfos() const = 0;
    virtual const Containers::IConstValueVector<double>& GetOutputParamValues() const = 0;
    // Outputs shown by the editor only, never host parameters.
    virtual const IConstParamInfos& GetPrivateOutputParamInfos() const = 0;
    virtual const Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const = 0;
    // Readers publish an item only when its flag is set, and clear the flag.
    virtual const IConstStringInfos& GetOutputStringInfos() const = 0;
    virtual const Containers::IConstValueVector<const char*>& GetOutputStrings() const = 0;
    virtual IDirtyFlags& GetOutputStringsDirty() = 0;
    virtual const IConstCurveInfos& GetOutputCurveInfos() const = 0;
    virtual const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const = 0;
    virtual IDirtyFlags& GetOutputCurvesDirty() = 0;
    virtual const IConstSurfaceInfos& GetOutputSurfaceInfos() const = 0;
    virtual const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfaces() const = 0;
    virtual IDirtyFlags& GetOutputSurfacesDirty() = 0;
    virtual const IConstCustomPropertyInfos& GetOutputCustomPropertyInfos() const = 0;
    virtual const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomProperties() const = 0;
    virtual IDirtyFlags& GetOutputCustomPropertiesDirty() = 0;
    // The filter's built-in program list for hosts.
    virtual const ILegacyPresets& GetLegacyPresets() const = 0;

    virtual ~IFilter();
};

// Told by a filter whose latency cannot change between one Init and the
// next: what GetLatency answers after Init holds until the filter is
// initialised again. Owners ask once, after Init (through dynamic_cast), and
// may then keep the answer instead of reading the latency every block; a
// filter that does not derive from this, or answers false, is read anew.
class IConstantLatency
{
public:
    virtual bool HasConstantLatency() const = 0;

protected:
    ~IConstantLatency() = default;
};

// The number of input descriptions of a kind (0 for a kind outside 0 to 4).
int GetInputInfosCount(const IFilter& filter, int kind);

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
