/*
 * Maps attribute words to the data model's enums by comparing the text with fixed lists; the two
 * readers share no state, so they can be called in any order.
 */
#include "SkinEngine/model/AttributeWords.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

using namespace DataModel::Objects;

DataModel::Objects::EParamValueCurve ReadResponseCurveAttribute(const Containers::IConstNamedAttributes& attributes,
                                                                const char* name)
{
    struct SWord
    {
        const char* text;
        EParamValueCurve curve;
    };
    static const SWord kWords[] = {
        {"exp", kParamValueCurveExp},   {"log", kParamValueCurveLog},   {"exp1", kParamValueCurveExp1},
        {"log1", kParamValueCurveLog1}, {"exp2", kParamValueCurveExp2}, {"log2", kParamValueCurveLog2},
        {"exp3", kParamValueCurveExp3}, {"log3", kParamValueCurveLog3}, {"square", kParamValueCurveSquare},
        {"square_root", kParamValueCurveSquareRoot},
    };
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return kParamValueCurveLinear;
    for (const SWord& word : kWords)
    {
        // The whole word is compared, so "exp" does not catch "exp1" and the order of the table
        // does not matter.
        if (std::strcmp(text, word.text) == 0)
            return word.curve;
    }
    return kParamValueCurveLinear;
}

DataModel::Objects::EParamType ReadParamTypeAttribute(const Containers::IConstNamedAttributes& attributes,
                                                      const char* name)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return kParamTypeReal;
    if (std::strcmp(text, "boolean") == 0)
        return kParamTypeBoolean;
    // An enumeration comes back as the integer type, so a caller that must tell the two apart has
    // to read the attribute itself.
    if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0)
        return kParamTypeInteger;
    return kParamTypeReal;
}

} // namespace AppEngine
} // namespace Tavrel
