/*
 * Checks a comb filter's gain, the magnitude of a dry path plus a delayed wet path, against the
 * complex-number formula and its known peaks and notches. MakeComb turns a sample rate into the
 * stored reciprocal, and Magnitude computes the expected value independently. RoundTrip and Print
 * take an object through XML text and back, so creation by class id is covered as well as the
 * stored numbers. The last test fixes what a read does when values are absent, for a plain and for
 * an incremental stream.
 */
#include "audio/dsp/CombFilterResponse.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cmath>
#include <complex>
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
const char* const kCombId = "{79A2BB67-F753-4ab1-AB12-B4F6B41116AD}";

using Tavrel::Serialization::Testing::CIncrementalView;

// PrintToString hands over an array that the caller must release with delete[], so the text is
// copied into a string first. A null result becomes an empty string.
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
    // The checks in this helper are EXPECT, not ASSERT, because a fatal assertion cannot be used
    // in a function that returns a value.
    CXmlDataObject written("Curve", kXmlModeAttributes);
    EXPECT_TRUE(written.WriteObject("curve", CTypeSerializer(&function)));
    const std::string text = Print(written);
    CXmlDataObject read("Curve", kXmlModeAttributes);
    EXPECT_TRUE(read.LoadFromString(text.c_str(), text.size()));
    // The reader stores the new object through this pointer. If nothing is created it stays null,
    // which the caller has to test before using the result.
    IFunction* created = nullptr;
    TRuntimeDeSerializer<IFunction> reader(&created);
    EXPECT_TRUE(read.ReadObject("curve", reader));
    return std::unique_ptr<IFunction>(created);
}

CCombFilterGain MakeComb(double dry, double wet, double delay, double sampleRate)
{
    CCombFilterGain comb;
    comb.dry = dry;
    comb.wet = wet;
    comb.delay = delay;
    // A rate of zero or below becomes a reciprocal of 0 instead of a division by zero; 1000 Hz
    // becomes 0.001.
    comb.invSampleRate = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    return comb;
}

// |dry + wet e^(-i 2 pi f delay / rate)| straight from the definition.
double Magnitude(double dry, double wet, double delay, double f, double rate)
{
    // The delay is in samples. With both gains 0.5 and half a turn of phase this is |0.5 - 0.5| =
    // 0.
    return std::abs(dry + wet * std::polar(1.0, -2.0 * M_PI * f * delay / rate));
}

// ---------------------------------------------------------------------------

TEST(CombFilterGain, DefaultIsFlatUnity)
{
    CCombFilterGain comb;
    EXPECT_EQ(comb.dry, 1.0);
    EXPECT_EQ(comb.wet, 0.0);
    EXPECT_EQ(comb.delay, 0.0);
    EXPECT_EQ(comb.invSampleRate, 0.0);
    for (double f : {0.0, 100.0, 1e5})
        EXPECT_EQ(comb.Evaluate(f), 1.0);
}

TEST(CombFilterGain, PeaksAndNotchesFallWhereTheDelaySaysAndMatchTheDefinition)
{
    const double rate = 48000.0;
    for (double delay : {1.0, 12.0, 37.5, 480.0})
    {
        SCOPED_TRACE(delay);
        const CCombFilterGain comb = MakeComb(0.5, 0.5, delay, rate);
        // Peaks at multiples of rate / delay, notches half-way between.
        EXPECT_NEAR(comb.Evaluate(0.0), 1.0, 1e-15);
        // For a delay of 12 samples at 48000 Hz the peak is at 4000 Hz and the notches below are
        // at 2000 and 6000 Hz.
        EXPECT_NEAR(comb.Evaluate(rate / delay), 1.0, 1e-12);
        // The tolerance is wider than at the peaks: if a magnitude is taken as the root of a
        // squared sum, a rounding error near 1e-16 grows to about 1e-8.
        EXPECT_NEAR(comb.Evaluate(rate / (2.0 * delay)), 0.0, 1e-7);
        EXPECT_NEAR(comb.Evaluate(3.0 * rate / (2.0 * delay)), 0.0, 1e-7);
        EXPECT_FALSE(std::isnan(comb.Evaluate(rate / (2.0 * delay))));
    }
    const struct
    {
        // Unequal, negative and fractional settings, where the paths need not cancel: gains 1.0
        // and 0.7 swing between 1.7 and 0.3.
        double dry, wet, delay;
    } cases[] = {{1.0, 0.7, 10.0}, {0.3, -0.9, 3.25}, {0.8, 0.8, 100.0}, {-1.0, 0.4, 7.0}};
    for (const auto& c : cases)
    {
        const CCombFilterGain comb = MakeComb(c.dry, c.wet, c.delay, rate);
        for (double f : {0.0, 33.0, 440.0, 1234.5, 9000.0, 23999.0})
            EXPECT_NEAR(comb.Evaluate(f), Magnitude(c.dry, c.wet, c.delay, f, rate), 1e-12) << f;
    }
}

TEST(CombFilterGain, WithoutDelayOrSampleRateTheGainIsTheSumOfThePaths)
{
    // With no phase shift the result is |dry + wet| at every frequency: 0.75 + 0.5 = 1.25 here,
    // 0.75 - 0.5 = 0.25 below.
    const CCombFilterGain noRate = MakeComb(0.75, 0.5, 12.0, 0.0);
    const CCombFilterGain noDelay = MakeComb(0.75, -0.5, 0.0, 44100.0);
    // Paths that cancel exactly give 0, never NaN.
    const CCombFilterGain cancelling = MakeComb(1.0, -1.0, 0.0, 44100.0);
    for (double f : {0.0, 1000.0, 20000.0})
    {
        EXPECT_NEAR(noRate.Evaluate(f), 1.25, 1e-15);
        EXPECT_NEAR(noDelay.Evaluate(f), 0.25, 1e-15);
        EXPECT_EQ(cancelling.Evaluate(f), 0.0);
    }
}

TEST(CombFilterGain, FactoryCloneAndXmlRoundTrip)
{
    std::unique_ptr<IFunction> made(static_cast<IFunction*>(Runtime::CreateObject(kCombId, kIFunctionId)));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeId(), kCombId);
    EXPECT_EQ(made->Evaluate(500.0), 1.0);
    // Class ids are matched with their exact letter case, so the same id in lower case creates
    // nothing.
    EXPECT_EQ(Runtime::CreateObject("{79a2bb67-f753-4ab1-ab12-b4f6b41116ad}", kIFunctionId), nullptr);
    EXPECT_EQ(Runtime::CreateObject(kCombId, kCombId), nullptr);
    EXPECT_EQ(Runtime::CreateObjectByClassId(kCombId), nullptr);
    EXPECT_TRUE((Runtime::TStaticFactory<CCombFilterGain, IFunction>::registered));
    EXPECT_STREQ(Runtime::TTypeInfo<CCombFilterGain>::GetInstance().GetName(), "CCombFilterGain");

    // Long decimals and a reciprocal of 44100 make any digits lost in the text visible to the
    // exact comparisons below.
    const CCombFilterGain comb = MakeComb(0.123456789012345, -0.987654321098765, 33.3333333333333, 44100.0);
    std::unique_ptr<IFunction> clone(comb.Clone());
    std::unique_ptr<IFunction> read = RoundTrip(comb);
    ASSERT_NE(read, nullptr);
    const CCombFilterGain& values = dynamic_cast<const CCombFilterGain&>(*read);
    EXPECT_EQ(values.dry, comb.dry);
    EXPECT_EQ(values.wet, comb.wet);
    EXPECT_EQ(values.delay, comb.delay);
    EXPECT_EQ(values.invSampleRate, comb.invSampleRate);
    for (double f : {0.0, 10.0, 661.5, 15000.0})
    {
        EXPECT_EQ(read->Evaluate(f), comb.Evaluate(f));
        EXPECT_EQ(clone->Evaluate(f), comb.Evaluate(f));
    }
}

TEST(CombFilterGain, ReadingRules)
{
    CXmlDataObject empty("Comb", kXmlModeAttributes);

    CCombFilterGain full = MakeComb(0.2, 0.3, 4.0, 1000.0);
    // Absent values fall back to the defaults instead of keeping the old ones, and the read
    // returns false.
    EXPECT_FALSE(full.DeSerialize(empty));
    EXPECT_EQ(full.dry, 1.0);
    EXPECT_EQ(full.wet, 0.0);
    EXPECT_EQ(full.delay, 0.0);
    EXPECT_EQ(full.invSampleRate, 0.0);

    // An incremental stream keeps every value, and the read still reports
    // that not all four were there.
    CCombFilterGain kept = MakeComb(0.2, 0.3, 4.0, 1000.0);
    CIncrementalView incremental(empty);
    EXPECT_FALSE(kept.DeSerialize(incremental));
    EXPECT_EQ(kept.dry, 0.2);
    EXPECT_EQ(kept.wet, 0.3);
    EXPECT_EQ(kept.delay, 4.0);
    EXPECT_EQ(kept.invSampleRate, 0.001);

    CXmlDataObject partial("Comb", kXmlModeAttributes);
    // Two of four values are stored. They are taken over, the other two return to their defaults,
    // and the result is still false.
    partial.WriteDouble("wet", 0.25);
    partial.WriteDouble("delay", 8.0);
    CCombFilterGain some = MakeComb(0.2, 0.3, 4.0, 1000.0);
    EXPECT_FALSE(some.DeSerialize(partial));
    EXPECT_EQ(some.dry, 1.0);
    EXPECT_EQ(some.wet, 0.25);
    EXPECT_EQ(some.delay, 8.0);
    EXPECT_EQ(some.invSampleRate, 0.0);

    CXmlDataObject stored("Comb", kXmlModeAttributes);
    // All four values are written, so this is the one read in the test that reports success.
    EXPECT_TRUE(MakeComb(0.5, 0.5, 2.0, 8000.0).Serialize(stored));
    CCombFilterGain all;
    EXPECT_TRUE(all.DeSerialize(stored));
    EXPECT_EQ(all.delay, 2.0);
}

} // namespace
