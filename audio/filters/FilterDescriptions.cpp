/*
 * Turns compact rows into the parameter and curve descriptions that filters publish. Both table
 * constructors size their list from the row count, then overwrite its entries by index, so a row's
 * position is its index in the list. Parameter rows go through MakeParamInfo, while curve rows are
 * paired with one common frequency axis.
 */
#include "audio/filters/FilterDescriptions.h"

#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/PositionMapper.h"
#include "math/FunctionsLibrary.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;
using Math::FunctionsLibrary;

// Passes no value text or mapper, so unlike a frequency parameter the axis does not get
// NewFrequencyText or the logarithmic mapper.
CParamInfo FrequencyAxis() { return CParamInfo(kParamTypeReal, 20.0, 22000.0, 20.0, "Frequency", "Hz", ""); }

} // namespace

CParamValueToText* NewFrequencyText()
{
    CParamValueToText* text = new CParamValueToText("%.2f", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

CParamInfo MakeParamInfo(const CRealParamRow& row)
{
    // The mapper takes the same limits as the description, so the two must change together. The
    // row's format is not read on this path.
    if (row.scale == kValueScaleFrequency)
        return CParamInfo(kParamTypeReal, row.minimum, row.maximum, row.defaultValue, row.name, row.unit, "",
                          NewFrequencyText(), new CLogPositionMapper(kParamTypeReal, row.minimum, row.maximum));
    return CParamInfo(kParamTypeReal, row.minimum, row.maximum, row.defaultValue, row.name, row.unit, "",
                      new CParamValueToText(row.format, false, "{value}"));
}

CParamInfoTable::CParamInfoTable(std::initializer_list<CRealParamRow> rows)
    : CParamInfoTable(rows.begin(), rows.end())
{
}

// Both pointers must belong to one array, as their difference sets the size; equal pointers give
// an empty list.
CParamInfoTable::CParamInfoTable(const CRealParamRow* begin, const CRealParamRow* end)
    : list(static_cast<int>(end - begin))
{
    for (int index = 0; begin + index != end; ++index)
        list.GetStorage()[index] = MakeParamInfo(begin[index]);
}

CResponseCurveRow GainResponseRow()
{
    // The limits are converted because this curve's values are linear factors: 0 dB becomes 1, and
    // the two limits are reciprocals.
    return CResponseCurveRow{"Frequency Response (Gain)", "Gain", "dB", FunctionsLibrary::FromdB(-40.0),
                             FunctionsLibrary::FromdB(40.0), FunctionsLibrary::FromdB(0.0)};
}

CResponseCurveRow GaindBResponseRow()
{
    return CResponseCurveRow{"Frequency Response (Gain dB)", "Gain", "dB", -40.0, 40.0, 0.0};
}

CResponseCurveTable::CResponseCurveTable(std::initializer_list<CResponseCurveRow> rows)
    : list(static_cast<int>(rows.size()))
{
    int index = 0;
    for (const CResponseCurveRow& row : rows)
        list.GetStorage()[index++] =
            CCurveInfo(row.name, "", FrequencyAxis(),
                       CParamInfo(kParamTypeReal, row.yMinimum, row.yMaximum, row.yDefault, row.yName, row.yUnit, ""));
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel
