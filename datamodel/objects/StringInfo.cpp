/*
 * Fills in a string description whose name and comment live in the object-info base, while the
 * default text is kept here. Both assignment operators and both CopyFrom overloads end in the
 * interface overload of CopyFrom, the one place that copies all three texts.
 */
#include "datamodel/objects/StringInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CStringInfo::CStringInfo() : CObjectInfo(nullptr, nullptr)
{
}

CStringInfo::CStringInfo(const IConstObjectInfo& other) : CObjectInfo(other.GetName(), other.GetComment())
{
}

CStringInfo::CStringInfo(const CStringInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstStringInfo(), CObjectInfo(other.GetName(), other.GetComment())
{
}

CStringInfo::~CStringInfo()
{
}

CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
    CopyFrom(other);
    return *this;
}

CStringInfo& CStringInfo::operator=(const IConstStringInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CStringInfo::GetDefaultValue() const
{
    return m_defaultValue.GetString();
}

void CStringInfo::SetDefaultValue(const char* text)
{
    m_defaultValue.Assign(text);
    NotifyInfoChanged();
}

void CStringInfo::CopyFrom(const IConstStringInfo& other)
{
    CopyNameAndComment(other);
    // CCharString copes with a source inside its own buffer, so copying a
    // description onto itself keeps its text.
    m_defaultValue.Assign(other.GetDefaultValue());
    // Fires last, so that a listener reading the description sees all three new texts together.
    NotifyInfoChanged();
}

void CStringInfo::CopyFrom(const CStringInfo& other)
{
    // The cast selects the interface overload; without it this overload would call itself forever.
    CopyFrom(static_cast<const IConstStringInfo&>(other));
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
