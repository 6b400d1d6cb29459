/*
 * Checks the two functions that evaluate a second-order filter section over frequency, one giving
 * its gain and the other its phase lag in turns. Expected values come from evaluating the transfer
 * function with complex numbers, independently of the tested classes. Helpers design a section and
 * load its coefficients into either class; the result is then compared at frequencies up to, at
 * and beyond half the sample rate. The remaining tests cover copying, creation through the objects
 * factory, and storage in XML, where a stored function is re-created from its type id.
 */
#include "audio/dsp/BiquadResponse.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cctype>
#include <cmath>
#include <complex>
#include <cstring>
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

// The factory compares ids as text including case, so the mixed case here has to be kept as it is.
const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kGainId = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";
const char* const kPhaseId = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";

using Tavrel::Serialization::Testing::CIncrementalView;

// A section's coefficients in the library's convention
// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
struct CSection
{
    double b0, b1, b2, a1, a2;
};

// H(e^jw) straight from the transfer function.
std::complex<double> Transfer(const CSection& s, double f, double sampleRate)
{
    const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * f / sampleRate);
    // The feedback terms are added in the difference equation, so they appear with minus signs in
    // the denominator.
    return (s.b0 + s.b1 * zInv + s.b2 * zInv * zInv) / (1.0 - s.a1 * zInv - s.a2 * zInv * zInv);
}

// The peaking equaliser section (gain in dB at fc, quality q).
CSection PeakSection(double fc, double gainDb, double q, double sampleRate)
{
    // This is the square root of the linear gain. The numerator carries alpha * a and the
    // denominator alpha / a, whose ratio at the centre frequency is a * a, the full gain.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * fc / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    // Dividing the coefficients by a0 makes the factor of the current output 1, as the difference
    // equation requires.
    const double a0 = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / a0, -2.0 * std::cos(w0) / a0, (1.0 - alpha * a) / a0, 2.0 * std::cos(w0) / a0,
            -(1.0 - alpha / a) / a0};
}

// The second-order low-pass section.
CSection LowPassSection(double fc, double q, double sampleRate)
{
    const double w0 = 2.0 * M_PI * fc / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, 2.0 * c / a0, -(1.0 - alpha) / a0};
}

// A template because the gain and phase classes are loaded through the same field names.
template <class T>
void Load(T& function, const CSection& s, double sampleRate)
{
    function.inputCoeff0 = s.b0;
    function.inputCoeff1 = s.b1;
    function.inputCoeff2 = s.b2;
    function.outputCoeff1 = s.a1;
    function.outputCoeff2 = s.a2;
    // A rate of 0 is stored as an inverse of 0 rather than divided by, and the functions then
    // treat each frequency as DC.
    function.invSampleRate = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
}

// Distance between two phases in turns, modulo whole turns.
double TurnDistance(double a, double b)
{
    // fmod keeps the sign of its argument, so d lies between -1 and 1 and one correction is
    // enough: 0.95 becomes -0.05, a distance of 0.05.
    double d = std::fmod(a - b, 1.0);
    if (d < -0.5)
        d += 1.0;
    if (d > 0.5)
        d -= 1.0;
    return std::fabs(d);
}

std::string Print(CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result = text != nullptr ? text : "";
    // PrintToString hands over an array allocated with new[], which the caller has to release.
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
    // Stays null if reading creates nothing, so callers check the result before using it. The new
    // object belongs to the returned unique_ptr.
    IFunction* created = nullptr;
    TRuntimeDeSerializer<IFunction> reader(&created);
    EXPECT_TRUE(read.ReadObject("curve", reader));
    return std::unique_ptr<IFunction>(created);
}

const double kRate = 48000.0;

// ---------------------------------------------------------------------------

TEST(BiquadGain, MatchesTheTransferFunctionMagnitude)
{
    const CSection sections[] = {
        PeakSection(1000.0, 12.0, 0.7, kRate),
        PeakSection(8000.0, -9.0, 3.0, kRate),
        LowPassSection(2000.0, 0.707, kRate),
        {0.3, -0.2, 0.1, 0.5, -0.25},
    };
    // Both ends are included: 0 is DC and 24000 is exactly half the rate, the last frequency at
    // which the formula still applies.
    const double frequencies[] = {0.0, 20.0, 440.0, 1000.0, 5000.0, 12345.0, 23999.0, 24000.0};
    for (const CSection& s : sections)
    {
        CBiquadGain gain;
        Load(gain, s, kRate);
        for (double f : frequencies)
            EXPECT_NEAR(gain.Evaluate(f), std::abs(Transfer(s, f, kRate)), 1e-12) << f;
    }
}

TEST(BiquadGain, PeakSectionReachesItsGainAtTheCentreFrequency)
{
    for (double gainDb : {-18.0, -6.0, 3.0, 15.0})
    {
        CBiquadGain gain;
        Load(gain, PeakSection(2500.0, gainDb, 1.4, kRate), kRate);
        // The dB value is converted with 20 here and with 40 in the design helper, because the
        // helper's amplitude is squared at the centre.
        EXPECT_NEAR(gain.Evaluate(2500.0), std::pow(10.0, gainDb / 20.0), 1e-12) << gainDb;
        // Far from the centre the section is flat.
        EXPECT_NEAR(gain.Evaluate(0.0), 1.0, 1e-12);
        EXPECT_NEAR(gain.Evaluate(24000.0), 1.0, 1e-12);
    }
}

TEST(BiquadGain, AboveHalfTheSampleRateHoldsTheNyquistValue)
{
    CBiquadGain gain;
    Load(gain, LowPassSection(15000.0, 2.0, kRate), kRate);
    const double nyquist = gain.Evaluate(24000.0);
    EXPECT_NEAR(nyquist, std::abs(Transfer(LowPassSection(15000.0, 2.0, kRate), 24000.0, kRate)), 1e-12);
    // Exact equality is intended: beyond half the rate the value is held, not computed from a
    // folded frequency. 24000.5 tests it just past the limit.
    for (double f : {24000.5, 30000.0, 96000.0, 1e9})
        EXPECT_EQ(gain.Evaluate(f), nyquist) << f;
}

TEST(BiquadPhaseShift, IsThePhaseLagOfTheTransferFunctionInTurns)
{
    const CSection sections[] = {
        PeakSection(1000.0, 12.0, 0.7, kRate),
        LowPassSection(3000.0, 0.707, kRate),
        {0.3, -0.2, 0.1, 0.5, -0.25},
    };
    for (const CSection& s : sections)
    {
        CBiquadPhaseShift phase;
        Load(phase, s, kRate);
        for (double f : {10.0, 440.0, 1000.0, 3000.0, 9000.0, 20000.0})
        {
            const double value = phase.Evaluate(f);
            EXPECT_GT(value, -1.0);
            EXPECT_LT(value, 1.0);
            // arg lies within half a turn either way, while the tested value may be anywhere
            // between -1 and 1. A result of 0.7 and a lag of -0.3 are the same phase, hence the
            // comparison modulo whole turns.
            const double lag = -std::arg(Transfer(s, f, kRate)) / (2.0 * M_PI);
            // acos is coarse near the ends of its range: a small fraction of
            // a microturn.
            EXPECT_LT(TurnDistance(value, lag), 1e-7) << f;
        }
        // Above half the rate the phase drops to 0, unlike the gain, which keeps its last value.
        EXPECT_EQ(phase.Evaluate(24001.0), 0.0);
        EXPECT_EQ(phase.Evaluate(1e7), 0.0);
    }
}

TEST(BiquadResponse, DefaultsAreFlat)
{
    CBiquadGain gain;
    CBiquadPhaseShift phase;
    EXPECT_EQ(gain.inputCoeff0, 1.0);
    EXPECT_EQ(gain.invSampleRate, 0.0);
    for (double f : {0.0, 1.0, 1000.0, 1e6})
    {
        EXPECT_EQ(gain.Evaluate(f), 1.0);
        EXPECT_EQ(phase.Evaluate(f), 0.0);
    }
    // Even with a sample rate the default section is flat.
    gain.invSampleRate = phase.invSampleRate = 1.0 / kRate;
    // With a rate set the values go through real arithmetic, so a tiny tolerance replaces the
    // exact comparison used above.
    for (double f : {100.0, 12000.0, 30000.0})
    {
        EXPECT_NEAR(gain.Evaluate(f), 1.0, 1e-15);
        EXPECT_NEAR(phase.Evaluate(f), 0.0, 1e-15);
    }
}

TEST(BiquadResponse, WithoutSampleRateEveryFrequencyIsDC)
{
    struct Row
    {
        CSection section;
        double phase;
    };
    // At DC the response is a real number, so its phase depends on signs alone. A negative
    // numerator adds half a turn and a negative denominator takes one away: in the last row 1 -
    // 0.9 - 0.6 = -0.5.
    const Row rows[] = {
        {{0.5, 0.2, 0.1, 0.3, 0.1}, 0.0},    // both sums positive
        {{-0.5, -0.2, 0.1, 0.3, 0.1}, 0.5},  // numerator sum negative
        {{0.5, 0.2, 0.1, 0.9, 0.6}, -0.5},   // denominator 1 - a1 - a2 negative
    };
    for (const Row& row : rows)
    {
        const CSection& s = row.section;
        CBiquadGain gain;
        CBiquadPhaseShift phase;
        Load(gain, s, 0.0);
        Load(phase, s, 0.0);
        // The delays drop out at DC, leaving plain sums: the first row gives 0.8 / 0.6, about
        // 1.333.
        const double dc = std::fabs(s.b0 + s.b1 + s.b2) / std::fabs(1.0 - s.a1 - s.a2);
        for (double f : {0.0, 500.0, 1e5})
        {
            EXPECT_NEAR(gain.Evaluate(f), dc, 1e-15);
            EXPECT_NEAR(phase.Evaluate(f), row.phase, 1e-15);
        }
    }
}

TEST(BiquadResponse, CopiesAndClonesAreIndependentValues)
{
    CBiquadGain gain;
    Load(gain, PeakSection(700.0, 6.0, 1.0, kRate), kRate);
    CBiquadGain copy(gain);
    std::unique_ptr<IFunction> clone(gain.Clone());
    // Changed after copying, so a copy that still referred to the source would show 5. The clone
    // is compared with the copy below because the source no longer has the old response.
    gain.inputCoeff0 = 5.0;
    EXPECT_NE(copy.inputCoeff0, 5.0);
    EXPECT_STREQ(clone->GetTypeId(), kGainId);
    EXPECT_EQ(clone->Evaluate(700.0), copy.Evaluate(700.0));

    CBiquadPhaseShift phase;
    Load(phase, PeakSection(700.0, 6.0, 1.0, kRate), kRate);
    std::unique_ptr<IFunction> phaseClone(phase.Clone());
    EXPECT_STREQ(phaseClone->GetTypeId(), kPhaseId);
    EXPECT_EQ(phaseClone->Evaluate(300.0), phase.Evaluate(300.0));

    CBiquadGain assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Evaluate(1234.0), copy.Evaluate(1234.0));
}

// ---------------------------------------------------------------------------
// Identity, factory, serialisation

TEST(BiquadResponseFactory, CreatesOnlyForTheExactPair)
{
    struct Row
    {
        const char* classId;
        const char* typeName;
        double flatValue;
    };
    const Row rows[] = {{kGainId, "CBiquadGain", 1.0}, {kPhaseId, "CBiquadPhaseShift", 0.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.typeName);
        // The factory returns an object the caller owns. The cast to IFunction matches the
        // interface id that was asked for.
        std::unique_ptr<IFunction> made(static_cast<IFunction*>(Runtime::CreateObject(row.classId, kIFunctionId)));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetTypeId(), row.classId);
        EXPECT_EQ(made->Evaluate(1000.0), row.flatValue);

        std::string lower = row.classId;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The same id in lower case finds nothing, and neither does the right class paired with
        // another interface id or a lookup by class id alone.
        EXPECT_EQ(Runtime::CreateObject(lower.c_str(), kIFunctionId), nullptr);
        EXPECT_EQ(Runtime::CreateObject(row.classId, "{EAD44198-7EE3-4880-BC12-476597EF40AA}"), nullptr);
        EXPECT_EQ(Runtime::CreateObjectByClassId(row.classId), nullptr);
    }
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((Runtime::TStaticFactory<CBiquadGain, IFunction>::registered));
    EXPECT_TRUE((Runtime::TStaticFactory<CBiquadPhaseShift, IFunction>::registered));
    EXPECT_STREQ(Runtime::TTypeInfo<CBiquadGain>::GetInstance().GetName(), "CBiquadGain");
    EXPECT_STREQ(Runtime::TTypeInfo<CBiquadPhaseShift>::GetInstance().GetId(), kPhaseId);
}

TEST(BiquadResponseSerialization, XmlRoundTripRecreatesAnEqualFunction)
{
    // The design yields coefficients without short decimal forms, so the exact comparisons below
    // hold only if the text carries full double precision.
    const CSection s = PeakSection(1234.5678, -7.25, 0.3333, 44100.0);
    CBiquadGain gain;
    CBiquadPhaseShift phase;
    Load(gain, s, 44100.0);
    Load(phase, s, 44100.0);
    const IFunction* functions[] = {&gain, &phase};
    for (const IFunction* function : functions)
    {
        std::unique_ptr<IFunction> read = RoundTrip(*function);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetTypeId(), function->GetTypeId());
        // Casting to a reference throws if the re-created object is of another type, which fails
        // the test before any value is compared.
        const CBiquadFrequencyResponse& values = dynamic_cast<const CBiquadFrequencyResponse&>(*read);
        EXPECT_EQ(values.inputCoeff0, s.b0);
        EXPECT_EQ(values.inputCoeff1, s.b1);
        EXPECT_EQ(values.inputCoeff2, s.b2);
        EXPECT_EQ(values.outputCoeff1, s.a1);
        EXPECT_EQ(values.outputCoeff2, s.a2);
        EXPECT_EQ(values.invSampleRate, 1.0 / 44100.0);
        for (double f : {0.0, 100.0, 1234.5678, 20000.0, 30000.0})
            EXPECT_EQ(read->Evaluate(f), function->Evaluate(f)) << f;
    }
}

TEST(BiquadResponseSerialization, WritesTheSixKeys)
{
    CBiquadGain gain;
    // These values are exact in binary, so reading one back can be compared without a tolerance.
    Load(gain, {0.5, 0.25, 0.125, -0.5, 0.0625}, 48000.0);
    CXmlDataObject xml("Gain", kXmlModeAttributes);
    EXPECT_TRUE(gain.Serialize(xml));
    const char* keys[] = {"inputCoeff0", "inputCoeff1", "inputCoeff2", "outputCoeff1", "outputCoeff2", "invSampleRate"};
    for (const char* key : keys)
        EXPECT_TRUE(xml.HasValue(key)) << key;
    double value = 0.0;
    EXPECT_TRUE(xml.ReadDouble("outputCoeff1", value));
    EXPECT_EQ(value, -0.5);
}

TEST(BiquadResponseSerialization, MissingValueDefaultsOnAFullStreamAndStaysOnAnIncrementalOne)
{
    // The value for outputCoeff2 is left out on purpose, and both objects below start with 0.7 in
    // that field to show whether it is reset or kept.
    CXmlDataObject xml("Gain", kXmlModeAttributes);
    xml.WriteDouble("inputCoeff0", 0.5);
    xml.WriteDouble("inputCoeff1", 0.25);
    xml.WriteDouble("inputCoeff2", 0.125);
    xml.WriteDouble("outputCoeff1", 0.3);
    xml.WriteDouble("invSampleRate", 0.001);

    CBiquadGain full;
    full.outputCoeff2 = 0.7;
    // False reports the incomplete data, but the values that are present have still been read.
    EXPECT_FALSE(full.DeSerialize(xml));
    EXPECT_EQ(full.outputCoeff2, 0.0);
    EXPECT_EQ(full.inputCoeff0, 0.5);
    EXPECT_EQ(full.outputCoeff1, 0.3);
    EXPECT_EQ(full.invSampleRate, 0.001);

    CBiquadPhaseShift incremental;
    incremental.outputCoeff2 = 0.7;
    CIncrementalView view(xml);
    // On an incremental stream an absent value means unchanged, so the call succeeds and 0.7
    // stays.
    EXPECT_TRUE(incremental.DeSerialize(view));
    EXPECT_EQ(incremental.outputCoeff2, 0.7);
    EXPECT_EQ(incremental.inputCoeff2, 0.125);

    // An empty full stream restores the flat defaults (b0 = 1).
    CXmlDataObject empty("Gain", kXmlModeAttributes);
    CBiquadGain reset;
    // None of these values equals its default, so a field that was not reset would be noticed.
    Load(reset, {3.0, 2.0, 1.0, 0.5, 0.25}, 1000.0);
    EXPECT_FALSE(reset.DeSerialize(empty));
    EXPECT_EQ(reset.inputCoeff0, 1.0);
    EXPECT_EQ(reset.inputCoeff1, 0.0);
    EXPECT_EQ(reset.outputCoeff2, 0.0);
    EXPECT_EQ(reset.invSampleRate, 0.0);
    EXPECT_EQ(reset.Evaluate(100.0), 1.0);
}

} // namespace
