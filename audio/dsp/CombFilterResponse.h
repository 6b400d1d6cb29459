#pragma once

// The frequency response of a feed-forward comb filter: a direct path of
// gain `dry` plus a path of gain `wet` delayed by `delay` samples.
//
//   |H(f)| = |dry + wet e^(-i 2 pi f delay / sampleRate)|
//
// The owning filter writes the four values directly. Stored as the doubles
// "dry", "wet", "delay", "invSampleRate"; registered with the objects factory
// under its class GUID for the IFunction interface.

#include "audio/dsp/ResponseFunction.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

// The four numbers of the response and their serialisation.
class CCombFilterFrequencyResponse : public virtual Math::IFunction
{
public:
    // The four values; true when every write succeeded.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // The four values; a missing one takes its default on a full stream and
    // stays on an incremental one. True only when all four were read.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    double dry = 1.0;           // gain of the direct path
    double wet = 0.0;           // gain of the delayed path
    double delay = 0.0;         // delay of the wet path in samples (fractional allowed)
    double invSampleRate = 0.0; // 1 / sample rate
};

// The linear magnitude of the response at a frequency in Hz.
class CCombFilterGain : public TResponseFunction<CCombFilterFrequencyResponse, CCombFilterGain>
{
public:
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::DSP::Functions::CCombFilterGain, "CCombFilterGain",
                 "{79A2BB67-F753-4ab1-AB12-B4F6B41116AD}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CCombFilterGain, Tavrel::Math::IFunction)
