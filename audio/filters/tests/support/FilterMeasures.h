#pragma once

// What the filter tests measure and read off a filter: a second-order
// section's coefficients and its response evaluated directly from z, the
// stability triangle of its poles, the amplitude of one tone in a signal,
// the text a parameter description gives a value, and the bits of a float
// for exact comparisons.

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/filters/BiquadFilter.h"
#include "datamodel/objects/ParamInfo.h"

namespace FilterTesting {

// One section's coefficients, normalised by a0, with the feedback signs
// folded in as the filters store them.
struct CCoefficients
{
    double b0, b1, b2, a1, a2;
};

inline CCoefficients Coefficients(const Tavrel::Audio::DSP::Filters::CBiquadFilter& filter)
{
    const Tavrel::Audio::DSP::Filters::CBiquadSection& s = filter.GetSection();
    return {s.b0, s.b1, s.b2, s.a1, s.a2};
}

// H(e^jw) of a section, evaluated directly from z.
inline std::complex<double> Response(const CCoefficients& c, double frequency, double sampleRate)
{
    const double pi = 3.141592653589793;
    const std::complex<double> zInv = std::polar(1.0, -2.0 * pi * frequency / sampleRate);
    return (c.b0 + c.b1 * zInv + c.b2 * zInv * zInv) / (1.0 - c.a1 * zInv - c.a2 * zInv * zInv);
}

// Poles strictly inside the unit circle (the stability triangle of
// 1 - a1 z^-1 - a2 z^-2).
inline bool IsStable(const CCoefficients& c)
{
    return std::isfinite(c.a1) && std::isfinite(c.a2) && std::fabs(c.a2) < 1.0 && std::fabs(c.a1) < 1.0 - c.a2;
}

// Each coefficient within `tolerance`, relative to its expected value where
// that is above 1 in magnitude.
inline void ExpectCoefficientsNear(const CCoefficients& actual, const CCoefficients& expected, double tolerance)
{
    EXPECT_NEAR(actual.b0, expected.b0, tolerance * std::fmax(1.0, std::fabs(expected.b0)));
    EXPECT_NEAR(actual.b1, expected.b1, tolerance * std::fmax(1.0, std::fabs(expected.b1)));
    EXPECT_NEAR(actual.b2, expected.b2, tolerance * std::fmax(1.0, std::fabs(expected.b2)));
    EXPECT_NEAR(actual.a1, expected.a1, tolerance * std::fmax(1.0, std::fabs(expected.a1)));
    EXPECT_NEAR(actual.a2, expected.a2, tolerance * std::fmax(1.0, std::fabs(expected.a2)));
}

// Amplitude of the component at `frequency` (a whole number of samples per
// period) over the last whole periods within `count` samples.
inline double MeasureAmplitude(const std::vector<float>& signal, int count, double frequency, double sampleRate)
{
    const double pi = 3.141592653589793;
    const int period = static_cast<int>(std::lround(sampleRate / frequency));
    count = count / period * period;
    double sinSum = 0.0;
    double cosSum = 0.0;
    const int first = static_cast<int>(signal.size()) - count;
    for (int n = first; n < static_cast<int>(signal.size()); ++n)
    {
        const double phase = 2.0 * pi * frequency * n / sampleRate;
        sinSum += signal[n] * std::sin(phase);
        cosSum += signal[n] * std::cos(phase);
    }
    return 2.0 * std::sqrt(sinSum * sinSum + cosSum * cosSum) / count;
}

// Amplitude of the component at w (radians per sample) in y[from..), by a
// least-squares fit of a sine and a cosine.
template <class TSample>
double Amplitude(const std::vector<TSample>& y, int from, double w)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (int n = from; n < static_cast<int>(y.size()); ++n)
    {
        const double s = std::sin(w * n);
        const double c = std::cos(w * n);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::sqrt(a * a + b * b);
}

inline std::string Text(const Tavrel::DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

inline std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace FilterTesting
