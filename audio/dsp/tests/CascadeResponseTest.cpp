#include "audio/dsp/CascadeResponse.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using namespace Tavrel;
using namespace Tavrel::Audio::DSP::Functions;
using namespace Tavrel::Serialization;
using Tavrel::Math::IFunction;

const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kMonoGainId = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";
const char* const kMonoPhaseId = "{48B0C70A-D795-4688-B588-A030C7283963}";
const char* const kCascadeId = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";

using Tavrel::Serialization::Testing::CIncrementalView;

std::string Print(CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// Stores the function as a typed object in XML text and re-creates it from
// the text through the objects factory.
std::unique_ptr<IFunction> RoundTrip(const IFunction& function)
{
    CXmlDataObject written("Curve", kXmlModeAttributes);
    EXPECT_TRUE(written.WriteObject("curve", CTypeSerializer(&function)));
    const std::string text = Print(written);
    CXmlDataObject read("Curve", kXmlModeAttributes);
    EXPECT_TRUE(read.LoadFromString(text.c_str(), text.size()));
    IFunction* created = nullptr;
    TRuntimeDeSerializer<IFunction> reader(&created);
    EXPECT_TRUE(read.ReadObject("curve", reader));
    return std::unique_ptr<IFunction>(created);
}

const double kRate = 44100.0;

// Runs a callback on the nested stream it is handed.
struct CProbeReader : public IDeSerialize
{
    explicit CProbeReader(std::function<bool(const IReadDataStream&)> body) : m_body(std::move(body)) {}
    bool DeSerialize(const IReadDataStream& stream) override { return m_body(stream); }
    std::function<bool(const IReadDataStream&)> m_body;
};

// The "biquads" list of a cascade with a forged count.
struct CForgedBiquads : public ISerialize
{
    CForgedBiquads(const CFilterCascadeGainResponse& source, std::int32_t count) : m_source(source), m_count(count) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool result = stream.WriteInt32("filterCount", m_count);
        for (int i = 0; i < m_source.GetBiquads().GetSize(); ++i)
            result = stream.WriteObject(("filter" + std::to_string(i)).c_str(), m_source.GetBiquads()[i]) && result;
        return result;
    }
    const CFilterCascadeGainResponse& m_source;
    std::int32_t m_count;
};

std::complex<double> ZInverse(double f, double rate)
{
    return std::polar(1.0, -2.0 * M_PI * f / rate);
}

// (b0 + b1 z^-1) / (1 - a1 z^-1).
std::complex<double> FirstOrder(double b0, double b1, double a1, double f, double rate)
{
    const std::complex<double> z = ZInverse(f, rate);
    return (b0 + b1 * z) / (1.0 - a1 * z);
}

// (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2).
std::complex<double> SecondOrder(const CBiquadGain& s, double f, double rate)
{
    const std::complex<double> z = ZInverse(f, rate);
    return (s.inputCoeff0 + s.inputCoeff1 * z + s.inputCoeff2 * z * z) /
           (1.0 - s.outputCoeff1 * z - s.outputCoeff2 * z * z);
}

CMonoQuadGain MonoGain(double b0, double b1, double a1, double rate)
{
    CMonoQuadGain gain;
    gain.inputCoeff0 = b0;
    gain.inputCoeff1 = b1;
    gain.outputCoeff1 = a1;
    gain.invSampleRate = rate > 0.0 ? 1.0 / rate : 0.0;
    return gain;
}

// Angle of a point in turns, in [0, 1).
double Turns(std::complex<double> z)
{
    double t = std::arg(z) / (2.0 * M_PI);
    return t < 0.0 ? t + 1.0 : t;
}

// The sections of a fourth-order low-pass at 1 kHz and one first-order
// stage: a fifth-order cascade.
void FillFifthOrder(CFilterCascadeGainResponse& cascade)
{
    const double qs[] = {0.618, 1.618};
    cascade.GetBiquads().SetSize(2, true);
    for (int i = 0; i < 2; ++i)
    {
        const double w0 = 2.0 * M_PI * 1000.0 / kRate;
        const double alpha = std::sin(w0) / (2.0 * qs[i]);
        const double c = std::cos(w0);
        const double a0 = 1.0 + alpha;
        CBiquadGain& s = cascade.GetBiquads()[i];
        s.inputCoeff0 = (1.0 - c) / 2.0 / a0;
        s.inputCoeff1 = (1.0 - c) / a0;
        s.inputCoeff2 = (1.0 - c) / 2.0 / a0;
        s.outputCoeff1 = 2.0 * c / a0;
        s.outputCoeff2 = -(1.0 - alpha) / a0;
    }
    const double k = std::tan(M_PI * 1000.0 / kRate);
    CMonoQuadGain& odd = cascade.GetOddStage();
    odd.inputCoeff0 = k / (1.0 + k);
    odd.inputCoeff1 = k / (1.0 + k);
    odd.outputCoeff1 = (1.0 - k) / (1.0 + k);
    cascade.SetUseOddStage(true);
    cascade.SetSampleRate(kRate);
}

// ---------------------------------------------------------------------------
// First-order sections

TEST(MonoQuadGain, MatchesTheTransferFunction)
{
    const struct
    {
        double b0, b1, a1;
    } cases[] = {{1.0, 0.0, 0.0}, {0.5, 0.5, 0.0}, {0.2, 0.2, 0.6}, {0.9, -0.9, 0.8}, {-0.3, 1.2, -0.4}};
    for (const auto& c : cases)
    {
        const CMonoQuadGain gain = MonoGain(c.b0, c.b1, c.a1, kRate);
        for (double f : {0.0, 20.0, 1000.0, 11025.0, 22050.0})
            EXPECT_NEAR(gain.Evaluate(f), std::abs(FirstOrder(c.b0, c.b1, c.a1, f, kRate)), 1e-12) << f;
    }
}

TEST(MonoQuadGain, TwoPointAverageAndTheNyquistHold)
{
    const CMonoQuadGain identity = MonoGain(1.0, 0.0, 0.0, kRate);
    const CMonoQuadGain average = MonoGain(0.5, 0.5, 0.0, kRate);
    for (double f : {0.0, 5000.0, 30000.0})
        EXPECT_EQ(identity.Evaluate(f), 1.0);
    EXPECT_EQ(average.Evaluate(0.0), 1.0);
    EXPECT_NEAR(average.Evaluate(kRate / 2), 0.0, 1e-15);
    EXPECT_NEAR(average.Evaluate(kRate / 4), std::sqrt(0.5), 1e-15);
    for (double f : {22050.1, 40000.0, 1e8})
        EXPECT_EQ(average.Evaluate(f), average.Evaluate(kRate / 2)) << f;

    // Without a sample rate every frequency is DC.
    const CMonoQuadGain noRate = MonoGain(0.3, 0.1, 0.5, 0.0);
    for (double f : {0.0, 1000.0})
        EXPECT_NEAR(noRate.Evaluate(f), 0.4 / 0.5, 1e-15);
}

TEST(MonoQuadPhaseShift, AnglesOfNumeratorAndDenominatorInTurns)
{
    const struct
    {
        double b0, b1, a1;
    } cases[] = {{0.2, 0.2, 0.6}, {0.9, -0.9, 0.8}, {-0.3, 1.2, -0.4}};
    for (const auto& c : cases)
    {
        CMonoQuadPhaseShift phase;
        phase.inputCoeff0 = c.b0;
        phase.inputCoeff1 = c.b1;
        phase.outputCoeff1 = c.a1;
        phase.invSampleRate = 1.0 / kRate;
        for (double f : {30.0, 1000.0, 7000.0, 15000.0})
        {
            // Both points evaluated at e^{+jw}; the denominator with +a1.
            const std::complex<double> e = std::polar(1.0, 2.0 * M_PI * f / kRate);
            const double expected = Turns(c.b0 + c.b1 * e) - Turns(1.0 + c.a1 * e);
            EXPECT_NEAR(phase.Evaluate(f), expected, 1e-7) << f;
        }
        EXPECT_EQ(phase.Evaluate(22051.0), 0.0);
    }
    // A point at the origin has angle 0.
    CMonoQuadPhaseShift origin;
    origin.inputCoeff0 = 0.0;
    origin.inputCoeff1 = 0.0;
    origin.outputCoeff1 = 0.0;
    origin.invSampleRate = 1.0 / kRate;
    EXPECT_EQ(origin.Evaluate(1000.0), 0.0);
    origin.outputCoeff1 = -1.0;
    origin.inputCoeff0 = 1.0;
    EXPECT_EQ(origin.Evaluate(0.0), 0.0); // denominator 1 - 1 = 0 at DC
}

// ---------------------------------------------------------------------------
// Cascades

TEST(FilterCascadeGainResponse, EmptyAndOddStageEdges)
{
    CFilterCascadeGainResponse cascade;
    EXPECT_EQ(cascade.GetBiquads().GetSize(), 0);
    EXPECT_FALSE(cascade.IsOddStageUsed());
    EXPECT_EQ(cascade.Evaluate(1000.0), 1.0);
    cascade.SetUseOddStage(true);
    EXPECT_EQ(cascade.Evaluate(1000.0), 0.0); // odd stage left at zero coefficients
}

TEST(FilterCascadeGainResponse, IsTheProductOfTheSectionMagnitudes)
{
    CFilterCascadeGainResponse cascade;
    FillFifthOrder(cascade);
    const CMonoQuadGain& odd = cascade.GetOddStage();
    for (double f : {0.0, 100.0, 1000.0, 2000.0, 10000.0, 22050.0})
    {
        std::complex<double> h = FirstOrder(odd.inputCoeff0, odd.inputCoeff1, odd.outputCoeff1, f, kRate);
        for (int i = 0; i < 2; ++i)
            h *= SecondOrder(cascade.GetBiquads()[i], f, kRate);
        EXPECT_NEAR(cascade.Evaluate(f), std::abs(h), 1e-12) << f;
    }
    // A fifth-order Butterworth low-pass is 1 at DC and 1/sqrt(2) at its cut-off.
    EXPECT_NEAR(cascade.Evaluate(0.0), 1.0, 1e-12);
    EXPECT_NEAR(cascade.Evaluate(1000.0), std::sqrt(0.5), 1e-3);

    cascade.SetUseOddStage(false);
    EXPECT_NEAR(cascade.Evaluate(3000.0),
                std::abs(SecondOrder(cascade.GetBiquads()[0], 3000.0, kRate) *
                         SecondOrder(cascade.GetBiquads()[1], 3000.0, kRate)),
                1e-12);
}

TEST(FilterCascadeGainResponse, SetSampleRateReachesEveryStage)
{
    CFilterCascadeGainResponse cascade;
    cascade.GetBiquads().SetSize(3, true);
    cascade.SetSampleRate(96000.0);
    EXPECT_EQ(cascade.GetOddStage().invSampleRate, 1.0 / 96000.0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cascade.GetBiquads()[i].invSampleRate, 1.0 / 96000.0);
        EXPECT_EQ(cascade.GetBiquads()[i].inputCoeff0, 1.0); // new sections are flat
    }
    cascade.SetSampleRate(0.0);
    EXPECT_EQ(cascade.GetInvSampleRate(), 0.0);
    EXPECT_EQ(cascade.GetOddStage().invSampleRate, 0.0);
    EXPECT_EQ(cascade.GetBiquads()[2].invSampleRate, 0.0);
}

TEST(FilterCascadeGainResponse, StoredFormHoldsTheListUnderBiquads)
{
    CFilterCascadeGainResponse cascade;
    FillFifthOrder(cascade);
    CXmlDataObject xml("Cascade", kXmlModeAttributes);
    EXPECT_TRUE(cascade.Serialize(xml));

    bool useOdd = false;
    EXPECT_TRUE(xml.ReadBool("useOddStage", useOdd));
    EXPECT_TRUE(useOdd);
    EXPECT_TRUE(xml.HasValue("oddFilter"));
    std::int32_t count = -1;
    bool sawFilters = false;
    CProbeReader probe([&](const IReadDataStream& biquads) {
        biquads.ReadInt32("filterCount", count);
        sawFilters = biquads.HasValue("filter0") && biquads.HasValue("filter1") && !biquads.HasValue("filter2");
        return true;
    });
    EXPECT_TRUE(xml.ReadObject("biquads", probe));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(sawFilters);
}

TEST(FilterCascadeGainResponse, XmlRoundTripThroughTheFactory)
{
    CFilterCascadeGainResponse cascade;
    FillFifthOrder(cascade);
    std::unique_ptr<IFunction> read = RoundTrip(cascade);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetTypeId(), kCascadeId);
    const CFilterCascadeGainResponse& copy = dynamic_cast<const CFilterCascadeGainResponse&>(*read);
    EXPECT_EQ(copy.GetBiquads().GetSize(), 2);
    EXPECT_TRUE(copy.IsOddStageUsed());
    std::unique_ptr<IFunction> clone(cascade.Clone());
    for (double f : {0.0, 50.0, 999.0, 5000.0, 22050.0, 30000.0})
    {
        EXPECT_EQ(read->Evaluate(f), cascade.Evaluate(f)) << f;
        EXPECT_EQ(clone->Evaluate(f), cascade.Evaluate(f)) << f;
    }
    // The clone is independent.
    cascade.GetBiquads()[0].inputCoeff0 = 10.0;
    EXPECT_NE(clone->Evaluate(100.0), cascade.Evaluate(100.0));
}

TEST(FilterCascadeGainResponse, ReadingRules)
{
    CFilterCascadeGainResponse stored;
    FillFifthOrder(stored);

    // Without "useOddStage" a full stream turns the odd stage off.
    {
        CXmlDataObject xml("Cascade", kXmlModeAttributes);
        EXPECT_TRUE(stored.Serialize(xml));
        xml.RemoveValue("useOddStage");
        CFilterCascadeGainResponse full;
        full.SetUseOddStage(true);
        EXPECT_FALSE(full.DeSerialize(xml));
        EXPECT_FALSE(full.IsOddStageUsed());
        EXPECT_EQ(full.GetBiquads().GetSize(), 2);

        CFilterCascadeGainResponse incremental;
        incremental.SetUseOddStage(true);
        CIncrementalView view(xml);
        EXPECT_TRUE(incremental.DeSerialize(view));
        EXPECT_TRUE(incremental.IsOddStageUsed());
    }

    // Stored counts are checked before they size the list: a negative count
    // or one above the sections really stored fails the read and leaves the
    // list as it was.
    for (std::int32_t forged : {-1, 3, 1000000000})
    {
        SCOPED_TRACE(forged);
        CXmlDataObject rewritten("Cascade", kXmlModeAttributes);
        EXPECT_TRUE(rewritten.WriteObject("biquads", CForgedBiquads(stored, forged)));
        EXPECT_TRUE(rewritten.WriteBool("useOddStage", true));
        EXPECT_TRUE(rewritten.WriteObject("oddFilter", stored.GetOddStage()));

        CFilterCascadeGainResponse target;
        target.GetBiquads().SetSize(1, true);
        target.GetBiquads()[0].inputCoeff0 = 0.25;
        EXPECT_FALSE(target.DeSerialize(rewritten));
        EXPECT_EQ(target.GetBiquads().GetSize(), 1);
        EXPECT_EQ(target.GetBiquads()[0].inputCoeff0, 0.25);
    }
}

TEST(CascadeResponseFactory, EachClassIsMadeForItsExactPair)
{
    struct Row
    {
        const char* classId;
        double valueAt1k; // of a default object
    };
    const Row rows[] = {{kMonoGainId, 0.0}, {kMonoPhaseId, 0.0}, {kCascadeId, 1.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.classId);
        std::unique_ptr<IFunction> made(static_cast<IFunction*>(Runtime::CreateObject(row.classId, kIFunctionId)));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetTypeId(), row.classId);
        EXPECT_EQ(made->Evaluate(1000.0), row.valueAt1k);
        EXPECT_EQ(Runtime::CreateObject(row.classId, "{EAD44198-7EE3-4880-BC12-476597EF40AA}"), nullptr);
        EXPECT_EQ(Runtime::CreateObjectByClassId(row.classId), nullptr);
    }
    EXPECT_STREQ(Runtime::TTypeInfo<CMonoQuadGain>::GetInstance().GetName(), "CMonoQuadGain");
    EXPECT_STREQ(Runtime::TTypeInfo<CMonoQuadPhaseShift>::GetInstance().GetName(), "CMonoQuadPhaseShift");
    EXPECT_STREQ(Runtime::TTypeInfo<CFilterCascadeGainResponse>::GetInstance().GetName(),
                 "CFilterCascadeGainResponse");

    // A stored first-order stage comes back with its four values.
    CMonoQuadPhaseShift phase;
    phase.inputCoeff0 = 0.3;
    phase.inputCoeff1 = -0.7;
    phase.outputCoeff1 = 0.45;
    phase.invSampleRate = 1.0 / kRate;
    std::unique_ptr<IFunction> read = RoundTrip(phase);
    ASSERT_NE(read, nullptr);
    for (double f : {100.0, 5000.0, 21000.0})
        EXPECT_EQ(read->Evaluate(f), phase.Evaluate(f));
}

} // namespace
