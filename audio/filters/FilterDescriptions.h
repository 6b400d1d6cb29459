#pragma once

// The parameter and response-curve descriptions the filters publish, made
// from rows: each filter lists what is its own, and a frequency reads and
// maps alike in every filter, and every frequency response lies on the same
// axis. Descriptions are built once, off the audio path (static lists on
// first use, or at construction), and copied into each filter.

#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamValueToText.h"

#include <initializer_list>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

// How a real parameter's value reads and where it sits on a control.
enum EValueScale
{
    // The value reads in the row's number format; the description's own
    // linear position mapper.
    kValueScaleLinear,
    // Frequencies and widths: three significant digits with an SI prefix
    // after a space ("1.23 k"), trailing zeros dropped; equal position steps
    // give equal value ratios.
    kValueScaleFrequency
};

// One real parameter; its comment is empty.
struct CRealParamRow
{
    const char* name;
    const char* unit;
    double minimum;
    double maximum;
    double defaultValue;
    EValueScale scale;
    // The number format of a linear value ("%+.1f"); unused for frequencies.
    const char* format;
};

DataModel::Objects::CParamInfo MakeParamInfo(const CRealParamRow& row);

// The value text of frequencies and widths (see kValueScaleFrequency), new
// and owned by the caller.
DataModel::Objects::CParamValueToText* NewFrequencyText();

// A parameter list made from its rows, in order.
struct CParamInfoTable
{
    explicit CParamInfoTable(std::initializer_list<CRealParamRow> rows);
    CParamInfoTable(const CRealParamRow* begin, const CRealParamRow* end);

    DataModel::Objects::CParamInfoCollection list;
};

// One frequency response: the curve's name and its values' description
// (real, empty comment, the description's own text and mapper).
struct CResponseCurveRow
{
    const char* name;
    const char* yName;
    const char* yUnit;
    double yMinimum;
    double yMaximum;
    double yDefault;
};

// "Frequency Response (Gain)": the linear magnitude, over the magnitudes of
// -40 dB to +40 dB, 0 dB by default.
CResponseCurveRow GainResponseRow();
// "Frequency Response (Gain dB)": the magnitude in dB, -40 to +40, 0 by
// default.
CResponseCurveRow GaindBResponseRow();

// Response curve descriptions made from their rows, in order, each over the
// frequency axis that every filter's response shares ("Frequency" in Hz,
// 20 to 22000, 20 by default) and with an empty comment.
struct CResponseCurveTable
{
    explicit CResponseCurveTable(std::initializer_list<CResponseCurveRow> rows);

    DataModel::Objects::CCurveInfoCollection list;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
