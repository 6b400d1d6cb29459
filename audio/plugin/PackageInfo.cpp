/*
 * Keeps three texts in string members of its own; assignment goes through CopyFrom, which reads
 * another description through its IPackageInfo getters.
 */
#include "audio/plugin/PackageInfo.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

CPackageInfo::CPackageInfo(const char* vendor, const char* productName, const char* variantName)
    : m_vendor(vendor), m_productName(productName), m_variantName(variantName)
{
}

CPackageInfo::CPackageInfo(const CPackageInfo& other)
    : IPackageInfo(), m_vendor(other.m_vendor), m_productName(other.m_productName), m_variantName(other.m_variantName)
{
}

CPackageInfo& CPackageInfo::operator=(const CPackageInfo& other)
{
    CopyFrom(other);
    return *this;
}

void CPackageInfo::CopyFrom(const IPackageInfo& other)
{
    // Compares addresses as IPackageInfo; on a self-copy each string would otherwise be assigned
    // from its own text.
    if (&other == this)
        return;
    m_vendor = other.GetVendor();
    m_productName = other.GetProductName();
    m_variantName = other.GetVariantName();
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
