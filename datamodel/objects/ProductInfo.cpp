#include "datamodel/objects/ProductInfo.h"

#include <cstring>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

char* CopyOrNull(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The copy is made before the old text is freed: `text` may be the field's
// own text.
void ReplaceText(char*& field, const char* text)
{
    char* copy = CopyOrNull(text);
    delete[] field;
    field = copy;
}

} // namespace

CProductInfo::CProductInfo(const char* vendor, const char* name, const char* version, const char* copyright,
                           const char* description)
    : m_vendor(vendor),
      m_name(CopyOrNull(name)),
      m_version(CopyOrNull(version)),
      m_copyright(CopyOrNull(copyright)),
      m_description(CopyOrNull(description))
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
      m_name(CopyOrNull(other.m_name)),
      m_version(CopyOrNull(other.m_version)),
      m_copyright(CopyOrNull(other.m_copyright)),
      m_description(CopyOrNull(other.m_description)),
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
    ReplaceText(m_description, other.GetDescription());
    ReplaceText(m_copyright, other.GetCopyright());
    // The short name is read before the name changes: for a copy of itself
    // it may be the name.
    const Core::CCharString shortName(other.GetShortName());
    ReplaceText(m_name, other.GetName());
    m_shortName = shortName;
    ReplaceText(m_version, other.GetVersion());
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
    ReplaceText(m_name, text);
    Notify();
}

void CProductInfo::SetVersion(const char* text)
{
    ReplaceText(m_version, text);
    Notify();
}

void CProductInfo::SetCopyright(const char* text)
{
    ReplaceText(m_copyright, text);
    Notify();
}

void CProductInfo::SetDescription(const char* text)
{
    ReplaceText(m_description, text);
    Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
