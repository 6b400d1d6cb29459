// The parameter and curve descriptions the equalisers, the comb, the
// Butterworth and the gain filters publish: hosts, skins and stored presets read them, so
// every field of every entry, in order, stays exactly as written here.

#include "audio/filters/BiquadFilter.h"
#include "audio/filters/ButterworthFilters.h"
#include "audio/filters/CombFilter.h"
#include "audio/filters/GainFilter.h"
#include "audio/filters/ShelfFilters.h"
#include "audio/filters/tests/support/FilterMeasures.h"

#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/objects/PositionMapper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CButterworthFilter;
using Tavrel::Audio::DSP::Filters::CButterworthHighPassFilter;
using Tavrel::Audio::DSP::Filters::CButterworthLowPassFilter;
using Tavrel::Audio::DSP::Filters::CCombFilter;
using Tavrel::Audio::DSP::Filters::CGain;
using Tavrel::Audio::DSP::Filters::CHighShelfFilter;
using Tavrel::Audio::DSP::Filters::CLowShelfFilter;
using Tavrel::Audio::DSP::Filters::CPeakFilter;
using Tavrel::DataModel::Objects::CEnumToText;
using Tavrel::DataModel::Objects::CLinearPositionMapper;
using Tavrel::DataModel::Objects::CLogPositionMapper;
using Tavrel::DataModel::Objects::CParamValueToText;
using Tavrel::DataModel::Objects::IConstCurveInfo;
using Tavrel::DataModel::Objects::IConstParamInfo;
using Tavrel::DataModel::Objects::kParamTypeInteger;
using Tavrel::DataModel::Objects::kParamTypeReal;

namespace {

using FilterTesting::Text;

// Seventeen significant digits are enough to tell any two doubles apart, so equal text means an
// equal value. Values close to a short decimal still print short: 0.01 gives "0.01" and 22000
// gives "22000", which is why the expected strings below can spell them plainly. A value such as
// 0.1 would come out as 0.10000000000000001.
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// A null pointer prints as the bare word null and an empty text as two quotes, so a description
// that swaps one for the other no longer matches.
std::string Quoted(const char* text) { return text != nullptr ? "\"" + std::string(text) + "\"" : "null"; }

// Every published field of a description on one line: type, range and
// default, the three texts, the converter with all its settings (or, for a
// list of words, the word of every step of the range) and the position
// mapper's kind and range.
std::string Describe(const IConstParamInfo& info)
{
    std::string line;
    // A type that is neither real nor integer prints as "other", a word no expected line contains,
    // so it fails the comparison instead of passing unnoticed.
    line += info.GetType() == kParamTypeReal ? "real" : info.GetType() == kParamTypeInteger ? "integer" : "other";
    line += " " + Number(info.GetMin()) + ".." + Number(info.GetMax()) + " =" + Number(info.GetDefault());
    line += " " + Quoted(info.GetName()) + " " + Quoted(info.GetUnit()) + " " + Quoted(info.GetComment());

    const Tavrel::DataModel::Objects::IParamValueToText& converter = info.GetValueToText();
    // The pointer form of dynamic_cast yields null for another class, so the chain simply moves on
    // to the next kind of converter. A kind that is not known here ends up as "other text".
    if (const CParamValueToText* number = dynamic_cast<const CParamValueToText*>(&converter))
    {
        // The si, drop and space words appear only when their flag is set, so a flag that changes
        // alters the line. For the frequency parameters the result is the text held in
        // kFrequencyText.
        line += " number(" + Quoted(number->GetFormat()) + (number->GetValueSuffix() ? " si" : "") + " digits " +
                std::to_string(number->GetSignificantDigits()) + (number->GetDropTrailingZeros() ? " drop" : "") +
                (number->GetAddSpaceAfterValue() ? " space" : "") + " " + Quoted(number->GetTemplate()) + ")";
    }
    else if (const CEnumToText* words = dynamic_cast<const CEnumToText*>(&converter))
    {
        line += " words(from " + std::to_string(words->GetFirstValue()) + ":";
        // The bound is inclusive and whole numbers are exact in a double, so the last step is
        // reached: a range of 0..3 asks for four words, at 0, 1, 2 and 3.
        for (double value = info.GetMin(); value <= info.GetMax(); value += 1.0)
            line += " " + Text(info, value);
        line += ")";
    }
    else
        line += " other text";

    // The mapper holds a range apart from the parameter's own, so it is printed as well. A mapper
    // that drifted away from the range at the start of the line would show here.
    const Tavrel::DataModel::Objects::IParamPositionMapper& mapper = info.GetPositionMapper();
    if (const CLogPositionMapper* log = dynamic_cast<const CLogPositionMapper*>(&mapper))
        line += " log(" + Number(log->GetMin()) + ".." + Number(log->GetMax()) + ")";
    else if (const CLinearPositionMapper* linear = dynamic_cast<const CLinearPositionMapper*>(&mapper))
        line += " linear(" + Number(linear->GetMin()) + ".." + Number(linear->GetMax()) + ")";
    else
        line += " other mapper";
    return line;
}

// Both axes go through the parameter overload above, so an axis is compared as closely as an input
// parameter, converter and mapper included.
std::string Describe(const IConstCurveInfo& info)
{
    return Quoted(info.GetName()) + " " + Quoted(info.GetComment()) + " x: " + Describe(info.GetXInfo()) +
           " y: " + Describe(info.GetYInfo());
}

// One line per description, in order.
template <class TInfos>
std::vector<std::string> DescribeAll(const TInfos& infos)
{
    // Keeping one string per description makes a failed vector comparison print the entries side
    // by side, and a missing, extra or reordered entry also fails.
    std::vector<std::string> lines;
    for (int i = 0; i < infos.GetCount(); ++i)
        lines.push_back(Describe(infos.GetItem(i)));
    return lines;
}

std::vector<std::string> Params(const IFilter& filter) { return DescribeAll(filter.GetInputParamInfos()); }

std::vector<std::string> Curves(const IFilter& filter) { return DescribeAll(filter.GetOutputCurveInfos()); }

// Frequencies: three significant digits with an SI prefix, on a logarithmic
// scale over the range.
const char* const kFrequencyText = "number(\"%.2f\" si digits 3 drop space \"{value}\")";
// The description's own converter and mapper.
const char* const kPlainText = "number(\"%.2f\" digits -1 \"{value}\")";

// The upper limit of 22000 is fixed, and the minimum goes into both the parameter's range and the
// mapper's range. Frequency("Freq", 20.0, 20.0) starts with real 20..22000 =20 "Freq" and ends
// with log(20..22000).
std::string Frequency(const char* name, double minimum, double def)
{
    return "real " + Number(minimum) + "..22000 =" + Number(def) + " \"" + name + "\" \"Hz\" \"\" " + kFrequencyText +
           " log(" + Number(minimum) + "..22000)";
}

// The x axis that Curve puts into each expected curve. These namespace-scope strings are
// initialised from top to bottom, so this one must stay above the curve constants: Curve reads it
// while they are being built.
const std::string kAxis = "real 20..22000 =20 \"Frequency\" \"Hz\" \"\" " + std::string(kPlainText) + " linear(20..22000)";

std::string Curve(const char* name, const std::string& y) { return "\"" + std::string(name) + "\" \"\" x: " + kAxis + " y: " + y; }

const std::string kGainCurve =
    Curve("Frequency Response (Gain)", "real 0.01..100 =1 \"Gain\" \"dB\" \"\" " + std::string(kPlainText) +
                                           " linear(0.01..100)");
// The same span as the gain curve above, in decibels: 20 * log10(0.01) is -40 and 20 * log10(100)
// is 40.
const std::string kGaindBCurve = Curve("Frequency Response (Gain dB)", "real -40..40 =0 \"Gain\" \"dB\" \"\" " +
                                                                           std::string(kPlainText) + " linear(-40..40)");
const std::string kPhaseCurve =
    Curve("Frequency Response (Phase)", "real 0..1 =0 \"Phase\" \"-\" \"\" " + std::string(kPlainText) + " linear(0..1)");
// Shared by the peak filter, both shelves and the gain stage configured with 40 and "%+.1f", so a
// change here touches four cases at once.
const std::string kGainText = "real -40..40 =0 \"Gain\" \"dB\" \"\" number(\"%+.1f\" digits -1 \"{value}\") linear(-40..40)";

// Besides its use in the filter, maxOrder decides the range of the published slope parameter,
// which is why the cases try both 20 and 3.
CButterworthFilter::CSettings ButterworthSettings(int maxOrder)
{
    CButterworthFilter::CSettings settings;
    settings.channelsCount = 2;
    settings.maxOrder = maxOrder;
    return settings;
}

// The range is symmetric: 40.0 gives -40..40, the limits that kGainText expects.
CGain::CSettings GainSettings(double range, const char* format)
{
    CGain::CSettings settings;
    settings.channelsCount = 2;
    settings.minGain = -range;
    settings.maxGain = range;
    settings.valueFormat = format;
    return settings;
}

// Each order adds 6 dB per octave and order 0 is part of the list, so there are maxOrder + 1
// words. Slopes(3) lists "0 6 12 18" over the integer range 0..3.
std::string Slopes(int maxOrder)
{
    std::string words;
    for (int k = 0; k <= maxOrder; ++k)
        words += " " + std::to_string(6 * k);
    return "integer 0.." + std::to_string(maxOrder) + " =0 \"Slope\" \"dB/oct\" \"\" words(from 0:" + words +
           ") linear(0.." + std::to_string(maxOrder) + ")";
}

} // namespace

TEST(FilterDescriptionsTest, EveryFilterPublishesItsParametersAndCurvesExactly)
{
    CCombFilter::CSettings combSettings;
    combSettings.channelsCount = 2;

    struct Case
    {
        const char* what;
        std::shared_ptr<IFilter> filter;
        std::vector<std::string> params;
        std::vector<std::string> curves;
    };
    const std::vector<std::string> biquadCurves = {kGainCurve, kGaindBCurve, kPhaseCurve};
    const std::vector<std::string> butterworthCurves = {kGainCurve, kGaindBCurve};
    // The gain filter's phase curve has an empty unit where kPhaseCurve has "-", so it is written
    // out here and must not be replaced by that constant.
    const std::vector<std::string> gainCurves = {
        kGainCurve,
        Curve("Frequency Response (Phase)", "real 0..1 =0 \"Phase\" \"\" \"\" " + std::string(kPlainText) + " linear(0..1)")};
    const std::vector<std::string> shelfParams = {Frequency("Frequency", 10.0, 500.0), kGainText};
    // The "gain" case uses default settings and so pins the defaults, -60..60 with two decimals,
    // while "gain stage" shows that the settings reach the description. The two Butterworth types
    // differ in their default frequency: 20 for the high-pass, 22000 for the low-pass.
    const Case cases[] = {
        {"peak",
         std::make_shared<CPeakFilter>(2),
         {Frequency("Frequency", 20.0, 650.0),
          "real 0.01..5 =1 \"Bandwidth\" \"Oct\" \"\" " + std::string(kFrequencyText) + " log(0.01..5)", kGainText},
         biquadCurves},
        {"low shelf", std::make_shared<CLowShelfFilter>(2), shelfParams, biquadCurves},
        {"high shelf", std::make_shared<CHighShelfFilter>(2), shelfParams, biquadCurves},
        {"comb",
         std::make_shared<CCombFilter>(combSettings),
         {Frequency("Freq", 20.0, 20.0),
          "real -100..100 =0 \"Mix\" \"%\" \"\" number(\"%+.0f\" digits -1 \"{value}\") linear(-100..100)"},
         {Curve("Frequency Response (Gain)",
                "real 0..2 =1 \"Gain\" \"\" \"\" " + std::string(kPlainText) + " linear(0..2)"),
          kGaindBCurve}},
        {"Butterworth high-pass",
         std::make_shared<CButterworthHighPassFilter>(ButterworthSettings(20)),
         {Frequency("Frequency", 20.0, 20.0), Slopes(20)},
         butterworthCurves},
        {"Butterworth low-pass",
         std::make_shared<CButterworthLowPassFilter>(ButterworthSettings(20)),
         {Frequency("Frequency", 20.0, 22000.0), Slopes(20)},
         butterworthCurves},
        {"Butterworth low-pass of order 3",
         std::make_shared<CButterworthLowPassFilter>(ButterworthSettings(3)),
         {Frequency("Frequency", 20.0, 22000.0), Slopes(3)},
         butterworthCurves},
        {"gain",
         std::make_shared<CGain>(CGain::CSettings()),
         {"real -60..60 =0 \"Gain\" \"dB\" \"\" number(\"%+.2f\" digits -1 \"{value}\") linear(-60..60)"},
         gainCurves},
        {"gain stage",
         std::make_shared<CGain>(GainSettings(40.0, "%+.1f")),
         {kGainText},
         gainCurves},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Params(*c.filter), c.params);
        EXPECT_EQ(Curves(*c.filter), c.curves);
        // A copy publishes the same.
        const std::unique_ptr<IFilter> clone(c.filter->Clone());
        // The clone is compared with the expected lists themselves, not with its source, so a
        // mismatch is reported against the written text.
        EXPECT_EQ(Params(*clone), c.params);
        EXPECT_EQ(Curves(*clone), c.curves);
    }
}
