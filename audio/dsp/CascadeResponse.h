#pragma once

// Response functions of first-order sections and of filter cascades.
//
//   CMonoQuadGain                |H| of H(z) = (b0 + b1 z^-1) / (1 - a1 z^-1)
//   CMonoQuadPhaseShift          the phase of a first-order section, in turns
//   CFilterCascadeGainResponse   the product of the magnitudes of a list of
//                                biquad sections and an optional first-order
//                                stage (the odd stage of odd filter orders)
//
// The two first-order functions take the feedback coefficient with opposite
// signs: the gain's denominator is 1 - a1 cos w, the phase's 1 + a1 cos w. A
// curve shown with both must be fed accordingly (the biquad functions follow
// the same pair of conventions).
//
// All three are registered with the objects factory under their class GUID
// for the IFunction interface.

#include "audio/dsp/BiquadResponse.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Functions {

// The coefficients of a first-order section and the reciprocal of the sample
// rate, stored as "inputCoeff0", "inputCoeff1", "outputCoeff1",
// "invSampleRate". All 0 when constructed.
class CMonoQuadFrequencyResponse : public virtual Math::IFunction
{
public:
    CMonoQuadFrequencyResponse() : inputCoeff0(0.0), inputCoeff1(0.0), outputCoeff1(0.0), invSampleRate(0.0) {}
    CMonoQuadFrequencyResponse(const CMonoQuadFrequencyResponse& other)
        : Math::IFunction(), inputCoeff0(other.inputCoeff0), inputCoeff1(other.inputCoeff1),
          outputCoeff1(other.outputCoeff1), invSampleRate(other.invSampleRate)
    {
    }
    CMonoQuadFrequencyResponse& operator=(const CMonoQuadFrequencyResponse& other)
    {
        inputCoeff0 = other.inputCoeff0;
        inputCoeff1 = other.inputCoeff1;
        outputCoeff1 = other.outputCoeff1;
        invSampleRate = other.invSampleRate;
        return *this;
    }
    ~CMonoQuadFrequencyResponse() override {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A missing value is 0 on a full stream and stays on an incremental one.
    // True when all four were read, otherwise IsIncremental().
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    double inputCoeff0;   // b0
    double inputCoeff1;   // b1
    double outputCoeff1;  // a1
    double invSampleRate; // 1 / sample rate
};

// The magnitude of the section at a frequency in Hz; held at its Nyquist
// value above half the sample rate.
class CMonoQuadGain : public CMonoQuadFrequencyResponse
{
public:
    CMonoQuadGain() {}
    CMonoQuadGain(const CMonoQuadGain& other) : Math::IFunction(), CMonoQuadFrequencyResponse(other) {}
    CMonoQuadGain& operator=(const CMonoQuadGain& other)
    {
        CMonoQuadFrequencyResponse::operator=(other);
        return *this;
    }
    ~CMonoQuadGain() override {}

    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    Math::IFunction* Clone() const override;
};

// The phase of the section at a frequency in Hz, in turns (between -1 and
// 1); 0 above half the sample rate.
class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse
{
public:
    CMonoQuadPhaseShift() {}
    CMonoQuadPhaseShift(const CMonoQuadPhaseShift& other) : Math::IFunction(), CMonoQuadFrequencyResponse(other) {}
    CMonoQuadPhaseShift& operator=(const CMonoQuadPhaseShift& other)
    {
        CMonoQuadFrequencyResponse::operator=(other);
        return *this;
    }
    ~CMonoQuadPhaseShift() override {}

    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    Math::IFunction* Clone() const override;
};

// The magnitude of a cascade: the odd stage's gain when it is used (else 1)
// times the gain of every biquad, in list order.
//
// Stored as the nested object "biquads" (the list under the prefix "filter":
// "filterCount", "filter0", "filter1", ...), the bool "useOddStage" and the
// nested object "oddFilter".
class CFilterCascadeGainResponse : public virtual Math::IFunction
{
public:
    typedef Core::TDynamicVector<CBiquadGain, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CBiquadsVector;

    CFilterCascadeGainResponse() : m_useOddStage(false), m_invSampleRate(0.0) {}
    CFilterCascadeGainResponse(const CFilterCascadeGainResponse& other)
        : Math::IFunction(), m_biquads(other.m_biquads), m_useOddStage(other.m_useOddStage),
          m_oddStage(other.m_oddStage), m_invSampleRate(other.m_invSampleRate)
    {
    }
    CFilterCascadeGainResponse& operator=(const CFilterCascadeGainResponse& other)
    {
        if (this != &other)
        {
            m_biquads = other.m_biquads;
            m_useOddStage = other.m_useOddStage;
            m_oddStage = other.m_oddStage;
            m_invSampleRate = other.m_invSampleRate;
        }
        return *this;
    }
    ~CFilterCascadeGainResponse() override {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    Math::IFunction* Clone() const override;
    // "biquads" (the list is resized to the stored count, which is checked
    // against the items really stored), then "useOddStage" (false when missing
    // from a full stream), then "oddFilter". True when all three were read,
    // otherwise IsIncremental().
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // Writes 1 / rate (0 for a rate of 0) into the odd stage and every biquad.
    void SetSampleRate(double rate);
    double GetInvSampleRate() const { return m_invSampleRate; }

    CBiquadsVector& GetBiquads() { return m_biquads; }
    const CBiquadsVector& GetBiquads() const { return m_biquads; }

    bool IsOddStageUsed() const { return m_useOddStage; }
    void SetUseOddStage(bool use) { m_useOddStage = use; }

    CMonoQuadGain& GetOddStage() { return m_oddStage; }
    const CMonoQuadGain& GetOddStage() const { return m_oddStage; }

private:
    CBiquadsVector m_biquads;
    bool m_useOddStage;
    CMonoQuadGain m_oddStage;
    double m_invSampleRate;
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Audio::DSP::Functions::CMonoQuadGain, "CMonoQuadGain", "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}")
TAVREL_TYPE_INFO(Tavrel::Audio::DSP::Functions::CMonoQuadPhaseShift, "CMonoQuadPhaseShift",
                 "{48B0C70A-D795-4688-B588-A030C7283963}")
TAVREL_TYPE_INFO(Tavrel::Audio::DSP::Functions::CFilterCascadeGainResponse, "CFilterCascadeGainResponse",
                 "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CMonoQuadGain, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CMonoQuadPhaseShift, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Audio::DSP::Functions::CFilterCascadeGainResponse, Tavrel::Math::IFunction)
