#include "datamodel/objects/ParamTextTemplates.h"

#include "datamodel/objects/ValueToTextConverters.h"

#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

bool IsToken(const char* token, int length, const char* name)
{
    const int nameLength = static_cast<int>(std::strlen(name));
    return length == nameLength && std::memcmp(token, name, static_cast<size_t>(length)) == 0;
}

} // namespace

CParamDataToText::CParamDataToText(const char* numberFormat, bool siPrefix, const char* textTemplate)
    : CParamValueToText(numberFormat, siPrefix, textTemplate),
      m_info(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "")
{
}

CParamDataToText::CParamDataToText(const CParamDataToText& other)
    : IParamValueToText(other),
      CParamValueToText(other),
      m_info(kParamTypeReal, 0.0, 0.0, 0.0, "", "", "")
{
}

CParamDataToText::~CParamDataToText() = default;

IParamValueToText* CParamDataToText::Clone() const
{
    return new CParamDataToText(*this);
}

void CParamDataToText::SetParamInfo(const IConstParamInfo& info)
{
    if (&info != static_cast<const IConstParamInfo*>(&m_info))
        m_info.CopyFrom(info);
    FireChanged();
}

void CParamDataToText::ValueToText(double value, char*& text) const
{
    Core::CCharString result;
    ExpandTemplate(value, result, &CParamDataToText::AppendDescriptionToken, this);
    text = Detail::NewText(result.GetString());
}

bool CParamDataToText::TextToValue(const char* text, double& value) const
{
    if (m_info.GetValueToText().TextToValue(text, value))
        return true;
    return ParamTextToValue(text, value, m_info.GetType());
}

bool CParamDataToText::AppendDescriptionToken(const void* context, const char* token, int length, double value,
                                              Core::CCharString& result)
{
    const CParamDataToText& self = *static_cast<const CParamDataToText*>(context);
    const CParamInfo& info = self.m_info;

    if (IsToken(token, length, "{unit}"))
        result.Append(info.GetUnit());
    else if (IsToken(token, length, "{min}"))
        self.AppendFormattedNumber(info.GetMin(), result);
    else if (IsToken(token, length, "{max}"))
        self.AppendFormattedNumber(info.GetMax(), result);
    else if (IsToken(token, length, "{default}"))
        self.AppendFormattedNumber(info.GetDefault(), result);
    else if (IsToken(token, length, "{comment}"))
        result.Append(info.GetComment());
    else if (IsToken(token, length, "{name}"))
        result.Append(info.GetName());
    else if (IsToken(token, length, "{text_value}"))
    {
        char* text = nullptr;
        info.GetValueToText().ValueToText(value, text);
        result.Append(text);
        delete[] text;
    }
    else
        return false; // "{value}" and unknown tokens: the base rules
    return true;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
