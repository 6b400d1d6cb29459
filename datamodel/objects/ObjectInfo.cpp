#include "datamodel/objects/ObjectInfo.h"

namespace Tavrel {
namespace DataModel {

CObjectInfo::CObjectInfo(const char* name, const char* comment) : m_name(name), m_comment(comment) {}

CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : IConstObjectInfo(), IObjectInfo(), m_infoChangedEvent(), m_name(other.m_name), m_comment(other.m_comment)
{
}

CObjectInfo::~CObjectInfo() = default;

const char* CObjectInfo::GetName() const { return m_name.GetString(); }

const char* CObjectInfo::GetComment() const { return m_comment.GetString(); }

Core::IEventProvider& CObjectInfo::GetInfoChangedEvent() const { return m_infoChangedEvent; }

void CObjectInfo::SetName(const char* name)
{
    m_name = name;
    NotifyInfoChanged();
}

void CObjectInfo::SetComment(const char* comment)
{
    m_comment = comment;
    NotifyInfoChanged();
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& other)
{
    CopyNameAndComment(other);
    NotifyInfoChanged();
}

CObjectInfo& CObjectInfo::operator=(const IConstObjectInfo& other)
{
    CopyFrom(other);
    return *this;
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
    CopyFrom(other);
    return *this;
}

bool CObjectInfo::IsEqual(const IConstObjectInfo& other) const
{
    return Core::CCharString::AreEqual(GetName(), other.GetName()) &&
           Core::CCharString::AreEqual(GetComment(), other.GetComment());
}

void CObjectInfo::CopyNameAndComment(const IConstObjectInfo& other)
{
    if (&other == this)
        return;
    // Read both before writing, in case the other description hands out
    // texts that a write here could move.
    Core::CCharString name(other.GetName());
    Core::CCharString comment(other.GetComment());
    m_name = name;
    m_comment = comment;
}

void CObjectInfo::NotifyInfoChanged() { m_infoChangedEvent.Notify(); }

} // namespace DataModel
} // namespace Tavrel
