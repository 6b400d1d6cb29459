#include "datamodel/objects/ProductInfo.h"

#include "foundation/core/CharString.h"

#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

CProductInfo::CProductInfo(const char* vendor, const char* name, const char* version, const char* copyright,
                           const char* description)
    : m_vendor(vendor),
      m_name(Core::CCharString::DuplicateText(name)),
      m_version(Core::CCharString::DuplicateText(version)),
      m_copyright(Core::CCharString::DuplicateText(copyright)),
      m_description(Core::CCharString::DuplicateText(description))
{
}

CProductInfo::CProductInfo(const IConstProductInfo& other)
{
    CopyFrom(other);
}

CProductInfo::CProductInfo(const CProductInfo& other)
    : IConstObjectInfo(other),
      IConstProductInfo(other),
      m_vendor(other.m_vendor),
      m_name(Core::CCharString::DuplicateText(other.m_name)),
      m_version(Core::CCharString::DuplicateText(other.m_version)),
      m_copyright(Core::CCharString::DuplicateText(other.m_copyright)),
      m_description(Core::CCharString::DuplicateText(other.m_description)),
      m_shortName(other.GetShortName()),
      m_changedEvent()
{
}

CProductInfo& CProductInfo::operator=(const CProductInfo& other)
{
    CopyFrom(other);
    return *this;
}

CProductInfo::~CProductInfo()
{
    delete[] m_name;
    delete[] m_version;
    delete[] m_copyright;
    delete[] m_description;
}

const char* CProductInfo::GetShortName() const
{
    return m_shortName.GetLength() > 0 ? m_shortName.GetString() : m_name;
}

void CProductInfo::CopyFrom(const IConstProductInfo& other)
{
    // Every field first, then one notification, so that listeners never see
    // a half-copied description.
    Core::CCharString::ReplaceText(m_description, other.GetDescription());
    Core::CCharString::ReplaceText(m_copyright, other.GetCopyright());
    // The short name is read before the name changes: for a copy of itself
    // it may be the name.
    const Core::CCharString shortName(other.GetShortName());
    Core::CCharString::ReplaceText(m_name, other.GetName());
    m_shortName = shortName;
    Core::CCharString::ReplaceText(m_version, other.GetVersion());
    m_vendor = other.GetVendor();
    Notify();
}

void CProductInfo::SetVendor(const char* text)
{
    if (m_vendor == text)
        return;
    m_vendor = text;
    Notify();
}

void CProductInfo::SetShortName(const char* text)
{
    if (m_shortName == text)
        return;
    m_shortName = text;
    Notify();
}

void CProductInfo::SetName(const char* text)
{
    Core::CCharString::ReplaceText(m_name, text);
    Notify();
}

void CProductInfo::SetVersion(const char* text)
{
    Core::CCharString::ReplaceText(m_version, text);
    Notify();
}

void CProductInfo::SetCopyright(const char* text)
{
    Core::CCharString::ReplaceText(m_copyright, text);
    Notify();
}

void CProductInfo::SetDescription(const char* text)
{
    Core::CCharString::ReplaceText(m_description, text);
    Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
