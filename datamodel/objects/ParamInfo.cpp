#include "datamodel/objects/ParamInfo.h"

#include "foundation/core/CharString.h"

#include <cmath>
#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

IParamValueToText* NewDefaultValueToText(EParamType type)
{
    const bool whole = type == kParamTypeBoolean || type == kParamTypeInteger || type == kParamTypeTrigger;
    return new CParamValueToText(whole ? "%.0f" : "%.2f", false, "{value}");
}

// A number setter changes nothing for a not-a-number argument or an equal
// value. A stored not-a-number is replaced, so a description built with one
// can still be repaired.
bool AcceptsNumber(double stored, double value) { return !std::isnan(value) && value != stored; }

} // namespace

CParamInfo::CParamInfo(EParamType type, double minimum, double maximum, double defaultValue, const char* name,
                       const char* unit, const char* comment, IParamValueToText* valueToText,
                       IParamPositionMapper* positionMapper)
    : m_type(type), m_name(Core::CCharString::DuplicateText(name)), m_unit(Core::CCharString::DuplicateText(unit)), m_comment(Core::CCharString::DuplicateText(comment)),
      m_minimum(minimum), m_maximum(maximum), m_default(defaultValue), m_builtInMapper(type, minimum, maximum),
      m_valueToText(valueToText != nullptr ? valueToText : NewDefaultValueToText(type), true),
      m_positionMapper(positionMapper != nullptr ? positionMapper : &m_builtInMapper, positionMapper != nullptr)
{
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(), IConstParamInfo(), IObjectInfo(), IParamInfo(), m_type(other.m_type),
      m_name(Core::CCharString::DuplicateText(other.m_name)), m_unit(Core::CCharString::DuplicateText(other.m_unit)), m_comment(Core::CCharString::DuplicateText(other.m_comment)),
      m_minimum(other.m_minimum), m_maximum(other.m_maximum), m_default(other.m_default),
      m_builtInMapper(other.m_builtInMapper), m_valueToText(nullptr, false), m_positionMapper(nullptr, false)
{
    CloneStrategies(other);
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : m_type(other.GetType()), m_name(Core::CCharString::DuplicateText(other.GetName())), m_unit(Core::CCharString::DuplicateText(other.GetUnit())),
      m_comment(Core::CCharString::DuplicateText(other.GetComment())), m_minimum(other.GetMin()), m_maximum(other.GetMax()),
      m_default(other.GetDefault()), m_builtInMapper(m_type, m_minimum, m_maximum), m_valueToText(nullptr, false),
      m_positionMapper(nullptr, false)
{
    CloneStrategies(other);
}

CParamInfo::~CParamInfo()
{
    delete[] m_name;
    delete[] m_unit;
    delete[] m_comment;
    m_name = m_unit = m_comment = nullptr;
    // The event, then the owned mapper and converter, go with the members.
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    CopyFrom(other);
    return *this;
}

CParamInfo& CParamInfo::operator=(const IConstParamInfo& other)
{
    CopyFrom(other);
    return *this;
}

void CParamInfo::SetType(EParamType type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_builtInMapper.SetType(type);
    Notify();
}

void CParamInfo::SetName(const char* name)
{
    Core::CCharString::ReplaceText(m_name, name);
    Notify();
}

void CParamInfo::SetUnit(const char* unit)
{
    Core::CCharString::ReplaceText(m_unit, unit);
    Notify();
}

void CParamInfo::SetComment(const char* comment)
{
    Core::CCharString::ReplaceText(m_comment, comment);
    Notify();
}

void CParamInfo::SetMin(double minimum)
{
    if (!AcceptsNumber(m_minimum, minimum))
        return;
    m_minimum = minimum;
    m_builtInMapper.SetMin(minimum);
    Notify();
}

void CParamInfo::SetDefault(double value)
{
    if (!AcceptsNumber(m_default, value))
        return;
    m_default = value;
    Notify();
}

void CParamInfo::SetMax(double maximum)
{
    if (!AcceptsNumber(m_maximum, maximum))
        return;
    m_maximum = maximum;
    m_builtInMapper.SetMax(maximum);
    Notify();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, bool owned)
{
    // Readers convert through a reference without a test: never hold null.
    if (converter == nullptr)
    {
        converter = NewDefaultValueToText(m_type);
        owned = true;
    }
    m_valueToText.Set(converter, owned);
    Notify();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, bool owned)
{
    // The built-in mapper is a member: it is never owned (deleted).
    if (mapper == nullptr || mapper == &m_builtInMapper)
    {
        mapper = &m_builtInMapper;
        owned = false;
    }
    m_positionMapper.Set(mapper, owned);
    Notify();
}

void CParamInfo::CopyFrom(const IConstParamInfo& other)
{
    CopyFields(other);
    CloneStrategies(other);
    Notify();
}

void CParamInfo::CopyFields(const IConstParamInfo& other)
{
    Core::CCharString::ReplaceText(m_comment, other.GetComment());
    m_default = other.GetDefault();
    m_maximum = other.GetMax();
    m_builtInMapper.SetMax(m_maximum);
    m_minimum = other.GetMin();
    m_builtInMapper.SetMin(m_minimum);
    Core::CCharString::ReplaceText(m_name, other.GetName());
    m_type = other.GetType();
    m_builtInMapper.SetType(m_type);
    Core::CCharString::ReplaceText(m_unit, other.GetUnit());
}

void CParamInfo::CloneStrategies(const IConstParamInfo& other)
{
    // Clone before replacing: the other may be this description.
    IParamValueToText* converter = other.GetValueToText().Clone();
    IParamPositionMapper* mapper = other.GetPositionMapper().Clone();
    if (converter == nullptr)
        converter = NewDefaultValueToText(m_type);
    m_valueToText.Set(converter, true);
    if (mapper != nullptr)
        m_positionMapper.Set(mapper, true);
    else
        m_positionMapper.Set(&m_builtInMapper, false);
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
