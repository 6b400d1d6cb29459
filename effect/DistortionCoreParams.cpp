/*
 * Builds the descriptions that tell a host and an editor what the distortion core offers:
 * parameters, private outputs, curves, product and channel layouts. Small helpers assemble single
 * descriptions, and three local structs fill their lists while being constructed. The getters hold
 * these structs in function-local statics and return references to them, so later calls build
 * nothing. MakeProcessInfo and GetTailSize keep no state and compute their answer from the
 * argument on each call.
 */
#include "effect/DistortionCoreParams.h"

#include "audio/dsp/IOConfiguration.h"
#include "audio/filters/FilterDescriptions.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/objects/PositionMapper.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <climits>

namespace PluginsFilters {
namespace DrevakCoreParams {

namespace {

using Tavrel::Audio::DSP::CBusInfo;
using Tavrel::Audio::DSP::CFilterProductInfo;
using Tavrel::Audio::DSP::CIOConfiguration;
using Tavrel::Audio::DSP::CIOConfigurations;
using Tavrel::Audio::DSP::CProcessInfo;
// Frequencies read as in the filters.
using Tavrel::Audio::DSP::Filters::NewFrequencyText;
using Tavrel::DataModel::Objects::CCurveInfo;
using Tavrel::DataModel::Objects::CCurveInfoOwnedCollection;
using Tavrel::DataModel::Objects::CEnumToText;
using Tavrel::DataModel::Objects::CFunctionPositionMapper;
using Tavrel::DataModel::Objects::CLogPositionMapper;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CParamInfoOwnedCollection;
using Tavrel::DataModel::Objects::CParamValueToText;
using Tavrel::DataModel::Objects::EParamType;
using Tavrel::DataModel::Objects::IParamPositionMapper;
using Tavrel::DataModel::Objects::IParamValueToText;
using Tavrel::DataModel::Objects::kParamTypeBoolean;
using Tavrel::DataModel::Objects::kParamTypeInteger;
using Tavrel::DataModel::Objects::kParamTypeReal;
using Tavrel::Math::FunctionsLibrary;
using Tavrel::Math::TFunction;

// The 32 texts match the range 1 to 32 of kBitDepth one for one. The list is used with first value
// 1, so 1 reads "1 bit", 31 reads "31 bits" and 32 reads "Off". Adding or removing a text shifts
// the ones after it.
const char* const kBitDepthTexts =
    "1 bit;2 bits;3 bits;4 bits;5 bits;6 bits;7 bits;8 bits;9 bits;10 bits;11 bits;12 bits;13 bits;14 bits;"
    "15 bits;16 bits;17 bits;18 bits;19 bits;20 bits;21 bits;22 bits;23 bits;24 bits;25 bits;26 bits;27 bits;"
    "28 bits;29 bits;30 bits;31 bits;Off";

// A number text with the template "{value}" and no SI multiplier.
IParamValueToText* NumberText(const char* format) { return new CParamValueToText(format, false, "{value}"); }

// Times: 1001^p spread over [0, max], so that the short times get most of
// the control's travel.
IParamPositionMapper* ExponentialMapper(double maximum)
{
    // The two functions have to stay inverses of each other, or a position turned into a value and
    // back would move the control. By the law above, half the travel gives about 3% of the
    // maximum: roughly 15 ms of 500, or 153 ms of 5000.
    return new CFunctionPositionMapper(kParamTypeReal, 0.0, maximum,
                                       TFunction<&FunctionsLibrary::NormExp3>::GetInstance()->Clone(),
                                       TFunction<&FunctionsLibrary::NormLog3>::GetInstance()->Clone());
}

// Text and mapper are optional and stay null where a caller leaves them out. Nothing in this
// function releases them: the raw pointers go into the description, and the description goes into
// an owned collection.
CParamInfo* Param(EParamType type, double minimum, double maximum, double defaultValue, const char* name,
                  const char* unit, IParamValueToText* text = nullptr, IParamPositionMapper* mapper = nullptr)
{
    return new CParamInfo(type, minimum, maximum, defaultValue, name, unit, "", text, mapper);
}

struct CInputParamInfos
{
    // The list gets its full size first, and each SetItem then fills the slot named by its
    // enumerator. The order of the lines therefore doesn't matter, but an enumerator added before
    // kInputParamsCount needs a line of its own here.
    CInputParamInfos() : list(kInputParamsCount)
    {
        list.SetItem(kDynRange, Param(kParamTypeReal, 0, 100, 0, "Dyn Range", "%", NumberText("%.0f")));
        list.SetItem(kDynAttack,
                     Param(kParamTypeReal, 0, 500, 5, "Dyn Attack", "ms", NumberText("%.1f"), ExponentialMapper(500)));
        list.SetItem(kDynRelease, Param(kParamTypeReal, 0, 5000, 1000, "Dyn Release", "ms", NumberText("%.1f"),
                                        ExponentialMapper(5000)));
        // The plus sign in the format shows the direction of a two-sided amount: 25 reads "+25"
        // and -25 reads "-25".
        list.SetItem(kDynAttackShape, Param(kParamTypeReal, -100, 100, 0, "Dyn Attack Shape", "%", NumberText("%+.0f")));
        list.SetItem(kDynReleaseShape,
                     Param(kParamTypeReal, -100, 100, 0, "Dyn Release Shape", "%", NumberText("%+.0f")));
        list.SetItem(kDynThreshold, Param(kParamTypeReal, 0, 100, 0, "Dyn Threshold", "%", NumberText("%.0f")));
        list.SetItem(kDynCeiling, Param(kParamTypeReal, 0, 100, 100, "Dyn Ceiling", "%", NumberText("%.0f")));
        list.SetItem(kOversample, Param(kParamTypeInteger, 0, 2, 0, "Oversample", "", new CEnumToText("None;2x;4x", 0)));
        // A logarithmic scale needs a minimum above zero. Half the travel lands on the geometric
        // mean of the limits, sqrt(20 x 22000), about 663 Hz.
        list.SetItem(kShiftFreq, Param(kParamTypeReal, 20, 22000, 20, "Shift Freq", "Hz", NewFrequencyText(),
                                       new CLogPositionMapper(kParamTypeReal, 20, 22000)));
        list.SetItem(kShiftAmount, Param(kParamTypeInteger, 0, 100, 0, "Shift Amount", ""));
        // The defaults put the lower point at (0, 0) and the upper one at (1, 1), both on the line
        // where output equals input. The negative side mirrors this with ranges from -1 to 0.
        list.SetItem(kXPlusDown, Param(kParamTypeReal, 0, 1, 0, "X+ Down", ""));
        list.SetItem(kYPlusDown, Param(kParamTypeReal, 0, 1, 0, "Y+ Down", ""));
        list.SetItem(kXPlusUp, Param(kParamTypeReal, 0, 1, 1, "X+ Up", ""));
        list.SetItem(kYPlusUp, Param(kParamTypeReal, 0, 1, 1, "Y+ Up", ""));
        list.SetItem(kYPlusMax, Param(kParamTypeReal, 0, 1, 1, "Y+ Max", ""));
        list.SetItem(kXMinusDown, Param(kParamTypeReal, -1, 0, 0, "X- Down", ""));
        list.SetItem(kYMinusDown, Param(kParamTypeReal, -1, 0, 0, "Y- Down", ""));
        list.SetItem(kXMinusUp, Param(kParamTypeReal, -1, 0, -1, "X- Up", ""));
        list.SetItem(kYMinusUp, Param(kParamTypeReal, -1, 0, -1, "Y- Up", ""));
        list.SetItem(kYMinusMax, Param(kParamTypeReal, -1, 0, -1, "Y- Max", ""));
        list.SetItem(kSymmetric, Param(kParamTypeBoolean, 0, 1, 1, "Symmetric", "", new CEnumToText("No;Yes", 0)));
        list.SetItem(kSmooth, Param(kParamTypeReal, 0, 100, 0, "Smooth", "%", NumberText("%.0f")));
        list.SetItem(kRectify, Param(kParamTypeReal, 0, 100, 0, "Rectify", "%", NumberText("%.0f")));
        list.SetItem(kBitDepth, Param(kParamTypeInteger, 1, 32, 32, "Bit Depth", "", new CEnumToText(kBitDepthTexts, 1)));
        list.SetItem(kShapeMix, Param(kParamTypeReal, 0, 100, 100, "Shape Mix", "%", NumberText("%.0f")));
        list.SetItem(kDrive, Param(kParamTypeReal, 0, 11, 0, "Drive", "", NumberText("%.1f")));
        // Nine texts cover the values 0 to 8, where the value is the exponent: 3 selects "8x",
        // since 2^3 = 8. The maximum and the text list have to change together.
        list.SetItem(kDecimation, Param(kParamTypeInteger, 0, 8, 0, "Decimation", "",
                                        new CEnumToText("None;2x;4x;8x;16x;32x;64x;128x;256x", 0)));
        list.SetItem(kAntiAlias, Param(kParamTypeInteger, 0, 6, 0, "Anti Alias", "",
                                       new CEnumToText("None;Weak;Light;Normal;Medium;Strong;Full", 0)));
        list.SetItem(kMix, Param(kParamTypeReal, 0, 100, 100, "Mix", "%", NumberText("%.0f")));
    }

    CParamInfoOwnedCollection list;
};

struct CPrivateOutputParamInfos
{
    CPrivateOutputParamInfos() : list(kPrivateOutputsCount)
    {
        // No text or mapper is given, as these values are only shown. The range 0 to 100 fits a
        // level from 0 to 1 scaled by 100.
        list.SetItem(kDynLevel, Param(kParamTypeReal, 0, 100, 0, "Dyn Level", "%"));
        list.SetItem(kDistLevel, Param(kParamTypeReal, 0, 100, 0, "Dist Level", "%"));
    }

    CParamInfoOwnedCollection list;
};

// An axis of a curve: a real description with default 0 and no comment.
CParamInfo Axis(double minimum, double maximum, const char* name, const char* unit = "")
{
    // The default of 0 lies inside or at the edge of every range used below, including -0.2 to 0.
    return CParamInfo(kParamTypeReal, minimum, maximum, 0.0, name, unit, "");
}

CCurveInfo* Curve(const char* name, const CParamInfo& x, const CParamInfo& y)
{
    return new CCurveInfo(name, "", x, y, nullptr);
}

struct COutputCurveInfos
{
    COutputCurveInfos() : list(kOutputCurvesCount)
    {
        // The time axis repeats the display's kWindowSeconds as a literal. A change to that window
        // has to be made here too, or the axis no longer fits the points.
        list.SetItem(kInputWaveformCurve, Curve("Input Waveform", Axis(-0.2, 0.0, "time", "s"), Axis(-1, 1, "value")));
        // The count axis ends at 1 because the histogram's gain scales its largest bin to 1.
        list.SetItem(kInputValuesCurve, Curve("Input Values", Axis(-1, 1, ""), Axis(0, 1, "count")));
        list.SetItem(kResponseCurve, Curve("Response", Axis(-1, 1, "In"), Axis(-1, 1, "Out")));
        list.SetItem(kFullResponseCurve, Curve("Full Response", Axis(-1, 1, "In"), Axis(-1, 1, "Out")));
        list.SetItem(kOutputValuesCurve, Curve("Output Values", Axis(-1, 1, ""), Axis(0, 1, "count")));
    }

    CCurveInfoOwnedCollection list;
};

// The unnamed main bus and the "Side Chain" bus, `channels` channels each;
// the configuration constructors number them consecutively, so the side
// chain starts where the main channels end.
struct CCoreBusses
{
    explicit CCoreBusses(int channels) : items{CBusInfo("", 0, channels), CBusInfo("Side Chain", 0, channels)} {}

    CBusInfo items[2];
};

} // namespace

const CParamInfoOwnedCollection& GetInputParamInfos()
{
    // The returned reference points into this static and is shared by all callers, so the list
    // stays const after construction.
    static const CInputParamInfos infos;
    return infos.list;
}

const CParamInfoOwnedCollection& GetPrivateOutputParamInfos()
{
    static const CPrivateOutputParamInfos infos;
    return infos.list;
}

const CCurveInfoOwnedCollection& GetOutputCurveInfos()
{
    static const COutputCurveInfos infos;
    return infos.list;
}

const CFilterProductInfo& GetProductInfo()
{
    static const CFilterProductInfo info("Orvane Audio", "DrevakCore", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         Tavrel::Audio::DSP::kFilterCategoryUnclassified, "");
    return info;
}

CProcessInfo MakeProcessInfo(int channelsCount)
{
    const int n = channelsCount > 0 ? channelsCount : 0;
    const CCoreBusses busses(n);
    // Inputs are twice the outputs because the side chain brings as many channels as the main bus.
    // The 2 is the length of busses.items. For n = 2 this gives 4 inputs and 2 outputs.
    CProcessInfo info(2 * n, n, nullptr, nullptr, 2, 0, busses.items, nullptr);
    // With one channel the main configuration is already the only layout, so no alternatives are
    // added.
    if (n >= 2)
    {
        CIOConfigurations& alternatives = info.GetIOConfigurations();
        // The slots must exist before the loop assigns to them through GetAt.
        alternatives.SetSize(n);
        for (int k = 1; k <= n; ++k)
        {
            // The busses are built anew in each pass, as their channel count follows k. For n = 2,
            // index 0 gets 2 inputs and 1 output, and index 1 gets 4 and 2, the same counts as the
            // main configuration.
            const CCoreBusses alternativeBusses(k);
            alternatives.GetAt(k - 1) =
                CIOConfiguration(2 * k, k, "", nullptr, nullptr, 2, 0, alternativeBusses.items, nullptr);
        }
    }
    return info;
}

int GetTailSize(double sampleRate)
{
    // Held within int for any rate a caller may pass.
    const double samples = 2.0 * sampleRate + 0.5;
    // Written as a negated comparison so that not-a-number also ends here, since every ordered
    // comparison with it is false.
    if (!(samples > 0.0))
        return 0;
    // The limit is tested before the cast, because converting a double beyond the int range is
    // undefined. The added 0.5 makes the truncation round to nearest: 44100 gives 88200.5 and so
    // 88200.
    return samples < static_cast<double>(INT_MAX) ? static_cast<int>(samples) : INT_MAX;
}

} // namespace DrevakCoreParams
} // namespace PluginsFilters
