#pragma once

// The package description of a plug-in: the maker (vendor), the product and
// an optional variant. Besides naming the product, the three texts name the
// folders of the plug-in's user files (FilePaths.h).

#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IPackageInfo
{
public:
    // Each getter returns a text owned by the object, never null (an empty
    // text for a missing value).
    virtual const char* GetVendor() const = 0;
    virtual const char* GetProductName() const = 0;
    // A further folder inside the product's documents folder and a suffix of
    // configuration keys; empty for a product without variants.
    virtual const char* GetVariantName() const = 0;
    virtual ~IPackageInfo() = default;
};

class CPackageInfo : public virtual IPackageInfo
{
public:
    // Null texts give empty ones.
    CPackageInfo(const char* vendor = nullptr, const char* productName = nullptr, const char* variantName = nullptr);
    CPackageInfo(const CPackageInfo& other);
    CPackageInfo& operator=(const CPackageInfo& other);
    ~CPackageInfo() override = default;

    // Replaces the three texts with those of another description.
    void CopyFrom(const IPackageInfo& other);

    const char* GetVendor() const override { return m_vendor.GetString(); }
    const char* GetProductName() const override { return m_productName.GetString(); }
    const char* GetVariantName() const override { return m_variantName.GetString(); }

private:
    Core::CCharString m_vendor;
    Core::CCharString m_productName;
    Core::CCharString m_variantName;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
