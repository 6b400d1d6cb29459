#pragma once

// The public face of the distortion core (CDrevakCore): its 29 input
// parameters, its two private output values, its five output curves, its
// product and process descriptions and its tail.
//
// The descriptions are made once per process, on first use (the first core
// that is built), under the thread-safe initialisation of function-local
// statics, and released at exit. Every core copies the collections into its
// own lists: SetInputParamInfos (GetInputParamInfos ()) and
// SetOutputCurveInfos (GetOutputCurveInfos ()); its GetPrivateOutputParamInfos
// and GetProductInfo answer the shared statics themselves.
//
// The indices below are the core's parameter layout: value sets, parameter
// vectors and the private output values are indexed by them.

#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "datamodel/objects/DescriptionCollections.h"

namespace PluginsFilters {
namespace DrevakCoreParams {

// Input parameters, in host order.
enum EInputParam
{
    kDynRange = 0,        // "Dyn Range", %
    kDynAttack = 1,       // "Dyn Attack", ms
    kDynRelease = 2,      // "Dyn Release", ms
    kDynAttackShape = 3,  // "Dyn Attack Shape", %
    kDynReleaseShape = 4, // "Dyn Release Shape", %
    kDynThreshold = 5,    // "Dyn Threshold", %
    kDynCeiling = 6,      // "Dyn Ceiling", %
    kOversample = 7,      // "Oversample": 0 None, 1 2x, 2 4x
    kShiftFreq = 8,       // "Shift Freq", Hz
    kShiftAmount = 9,     // "Shift Amount", 0 to 100
    kXPlusDown = 10,      // "X+ Down"
    kYPlusDown = 11,      // "Y+ Down"
    kXPlusUp = 12,        // "X+ Up"
    kYPlusUp = 13,        // "Y+ Up"
    kYPlusMax = 14,       // "Y+ Max"
    kXMinusDown = 15,     // "X- Down"
    kYMinusDown = 16,     // "Y- Down"
    kXMinusUp = 17,       // "X- Up"
    kYMinusUp = 18,       // "Y- Up"
    kYMinusMax = 19,      // "Y- Max"
    kSymmetric = 20,      // "Symmetric": 0 No, 1 Yes
    kSmooth = 21,         // "Smooth", %
    kRectify = 22,        // "Rectify", %
    kBitDepth = 23,       // "Bit Depth": 1 to 31 bits, 32 Off
    kShapeMix = 24,       // "Shape Mix", %
    kDrive = 25,          // "Drive", 0 to 11
    kDecimation = 26,     // "Decimation": 2^value, 0 None
    kAntiAlias = 27,      // "Anti Alias": 0 None to 6 Full
    kMix = 28,            // "Mix", %
    kInputParamsCount = 29
};

// Private output values (shown by the editor, not host parameters).
enum EPrivateOutput
{
    kDynLevel = 0,  // "Dyn Level": 100 x the envelope level
    kDistLevel = 1, // "Dist Level": 100 x the current shape amount
    kPrivateOutputsCount = 2
};

// Output curves, in publication order.
enum EOutputCurve
{
    kInputWaveformCurve = 0, // "Input Waveform": the waveform display copy
    kInputValuesCurve = 1,   // "Input Values": the input values display
    kResponseCurve = 2,      // "Response": the display curve (no drive)
    kFullResponseCurve = 3,  // "Full Response": the processing transfer function
    kOutputValuesCurve = 4,  // "Output Values": the output values display
    kOutputCurvesCount = 5
};

// The 29 input parameter descriptions, indexed by EInputParam.
const Tavrel::DataModel::Objects::CParamInfoOwnedCollection& GetInputParamInfos();

// The 2 private output descriptions, indexed by EPrivateOutput.
const Tavrel::DataModel::Objects::CParamInfoOwnedCollection& GetPrivateOutputParamInfos();

// The 5 output curve descriptions, indexed by EOutputCurve.
const Tavrel::DataModel::Objects::CCurveInfoOwnedCollection& GetOutputCurveInfos();

// The core's product description.
const Tavrel::Audio::DSP::CFilterProductInfo& GetProductInfo();

// The process description of a core of `channelsCount` main channels N: the
// main configuration "Main" with 2N inputs (N main, then N side-chain) and N
// outputs, in an unnamed input bus and the input bus "Side Chain" of N
// channels each; for N >= 2 also N alternatives, alternative k (at index
// k - 1) with 2k inputs and k outputs laid out the same way. The default
// configuration index stays -1. A negative count is taken as 0.
Tavrel::Audio::DSP::CProcessInfo MakeProcessInfo(int channelsCount);

// The tail: two seconds of samples, (int)(2 x sampleRate + 0.5).
int GetTailSize(double sampleRate);

} // namespace DrevakCoreParams
} // namespace PluginsFilters
