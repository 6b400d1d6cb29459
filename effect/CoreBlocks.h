#pragma once

// The distortion core's stages over runs of samples, for blocks whose
// parameters hold still: the core then takes each stage over a run of frames
// (the envelope, the phase shifter, the histograms, the shaping at 1, 2 or 4
// times the rate, the decimators, the mix) instead of every stage for one
// frame, so that the pointwise stages (the transfer function, the histogram
// bins) fill the lanes of a register with consecutive samples, and the
// recursive ones (the half-band filters) keep their memories in registers
// for the whole run.
//
// Every function gives exactly the values of the per-sample steps it stands
// for (CTransferFunction::Evaluate, CValueHistogram::BinOf,
// CHalfBandFilter's polyphase forms), bit for bit, in four-double lanes
// (`wide`, where the processor has them: Lanes::WideLanes) and in two-double
// lanes alike; but for the transfer of ramping runs in four-double lanes,
// which fuses its products and sums (EvaluateFused: one rounding where the
// per-sample steps round twice) and takes each knee as base + d (slope + d
// curve), the knee's division made once for a transfer. Nothing allocates.

#include "effect/Oversampling.h"

#include <cstddef>
#include "effect/TransferCurve.h"

namespace PluginsFilters {
namespace CoreBlocks {

// The most frames one run takes: the core's scratch is sized for it.
constexpr int kRunFrames = 64;

// The fields of one curve half, in the order the lane steps load them.
struct CCurveFields
{
    double upKnee, downKnee, xUp, yUp, upRatio, midRatio, xDown, yDown, downRatio, upKneeCurvature, upKneeSlope,
        downKneeCurvature, downKneeSlope;
};

// What the lane steps need of a transfer function.
struct CTransferFields
{
    CCurveFields positive;
    CCurveFields negative;
    // The two halves hold the same fields, bit for bit: no lane needs the
    // other half's.
    bool sameHalves;
    // A half whose knees have no width never enters them.
    bool knees;
    double rectify;
    double levels;
    bool quantizes;
    double shapeAmount;
};

// A transfer's fields, its shape amount included, written into `fields`
// (in place: a ramping run records every frame's).
void FieldsOf(const DrevakCoreCurves::CTransferFunction& transfer, CTransferFields& fields);

// sameHalves, knees and quantizes of `fields` from its halves and levels,
// as FieldsOf sets them.
void FlagsOf(CTransferFields& fields);
// The quantizes flag of transfer levels `levels`.
bool Quantizes(double levels);

// One frame's curve values in the value sets' order from "X+ Down" to
// "Drive" (DrevakCoreParams, in processing units): the positive half's
// x and y down, x and y up and y max from kPositivePoints on, the negative
// half's (in positive coordinates) from kNegativePoints on, the smoothing
// at kSmoothPoint and the drive gain at kDrivePoint (the values between
// are not read).
struct CCurvePoints
{
    static constexpr int kPositivePoints = 0;
    static constexpr int kNegativePoints = 5;
    static constexpr int kSmoothPoint = 11;
    static constexpr int kDrivePoint = 15;
    double values[16];
};

// fields[s].positive and fields[s].negative = the halves SetPointsPair makes
// of points[s] (the same values, bit for bit), with FlagsOf's sameHalves and
// knees from them, for s below n, two frames in each four-double register;
// the other fields are left as they are. For processors with AVX2 only
// (Lanes::WideLanes).
void CurveFieldsOf(const CCurvePoints* points, CTransferFields* fields, int n);

// x[i] = transfer.Evaluate (x[i]) with the shape amount p[i] in place of the
// transfer's own, for i below n; p null: the transfer's shape amount for
// every value.
void Evaluate(bool wide, const DrevakCoreCurves::CTransferFunction& transfer, double* x, const double* p, int n);

// Evaluate in four-double lanes with the products and sums fused, as a
// channel pair's ramping run shapes (CShapingRun::frameTransfers with
// `wide`): the frame loop's form of those runs. For processors with AVX2
// and FMA only (Lanes::WideLanes).
void EvaluateFused(const DrevakCoreCurves::CTransferFunction& transfer, double* x, const double* p, int n);

// bins[i] = CValueHistogram::BinOf (x[i]) for i below n.
void BinsOf(bool wide, const double* x, int* bins, int n);

// A run of one channel pair's frames through an oversampler at 2^level
// times the rate (level 1 or 2) and the transfer, as
// ShapeOversampledPair (or ShapeOversampled on a lone channel) gives it
// frame after frame: in[c][s] is channel c's (c = 0, 1 of the pair; 1 only
// when `both`) sample of frame s, out[c][s] receives its shaped value.
// `p` (null: the transfer's shape amount) holds the shape amount of every
// frame. `transfer` null runs the filters alone (the identity path).
// Channel `channel` (even) and, when `both`, channel + 1 of the
// oversampler's filters carry the memories. Runs of up to kRunFrames.
struct CShapingRun
{
    COversampler* oversampler;
    const DrevakCoreCurves::CTransferFunction* transfer;
    int channel;
    bool both;
    int level;
    int frames;
    const double* in[2];
    double* out[2];
    const double* p;
    // The values at the top rate, before the transfer, in frame order
    // (per frame and channel the interpolator's outputs in time order);
    // null: not wanted.
    double* top[2];
    // Each frame's own transfer (a ramp rebuilds it after every frame), in
    // place of `transfer`, with `p` the frames' shape amounts; null: not
    // used. Takes effect only with `transfer` set; a pair in four-double
    // lanes then shapes as EvaluateFused.
    const CTransferFields* frameTransfers = nullptr;
};

// False, having run nothing, when the oversampler's stages up to `level`
// do not all have the same section count in both their filters (the core's
// designs always do): CanShape tells beforehand.
bool CanShape(const COversampler& oversampler, int level);
bool ShapeRun(bool wide, const CShapingRun& run);

// The identity path of a run fed with the interpolated values another
// oversampler (with the same designs) produced from the same input:
// `top` as CShapingRun::top gives them; runs only the decimators of
// `oversampler`.
bool DecimateRun(bool wide, COversampler& oversampler, int channel, bool both, int level, int frames,
                 const double* const top[2], double* const out[2]);

// The interpolators of the oversampler's first stage alone over a run:
// in[c][s] gives top[c][2s] and top[c][2s + 1] (the form ShapeRun takes
// for level 1, without the transfer and the decimators). False, having run
// nothing, when the stage's filters differ in section count.
bool InterpolateFirstStageRun(bool wide, COversampler& oversampler, int channel, bool both, int frames,
                              const double* const in[2], double* const top[2]);

// CDecimator::CPairFilters over `paired`'s first stage, channels 0 and 1
// side by side: in four-double lanes when `wide` points to true (only
// where Lanes::WideLanes says the processor has them), else in two-double
// lanes.
void DecimatorPairFilters(COversampler& paired, bool antiAlias, int count, const double* const pairs[2],
                          double* const up[2], const void* wide);

// ProcessFrame's mix and the frame loop's output step over a run: out[s x
// stride] = the nearest float to (flushed wet - dry) x mix + dry, zeros and
// subnormal floats written as +0.
void MixOut(const double* wet, const double* dry, double mix, float* out, std::ptrdiff_t stride, int n);

// MixOut with each frame's own mix, mix[s].
void MixOutFrames(const double* wet, const double* dry, const double* mix, float* out, std::ptrdiff_t stride, int n);

// out[s] = (sum over k of values[k][s], or of their magnitudes) x scale,
// each sum taken from 0 in the order of k.
void Sums(const double* const* values, int count, bool magnitudes, double scale, double* out, int n);

// Sums of the magnitudes of the samples in[k][s x strides[k]] as the frame
// loop reads them (a sample that is not finite reads 0), straight from the
// samples: the same values.
void MagnitudeSums(const float* const* in, const std::ptrdiff_t* strides, int count, double scale, double* out,
                   int n);

} // namespace CoreBlocks
} // namespace PluginsFilters
