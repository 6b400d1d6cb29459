#pragma once

// The description of a piece of software for display: vendor, name, short
// name, version, copyright and description. The name and the description are
// the name and the comment of the object description.

#include "datamodel/objects/ObjectInfo.h"
#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class IConstProductInfo : public virtual IConstObjectInfo
{
public:
    // The product description: the comment of the object description (null
    // when none).
    const char* GetDescription() const { return GetComment(); }
    Core::IEventProvider& GetChangedEvent() const { return GetInfoChangedEvent(); }

    ~IConstProductInfo() override = default;

    // Never null; empty when there is no vendor.
    virtual const char* GetVendor() const = 0;
    // The short name when it is not empty, otherwise the product name.
    virtual const char* GetShortName() const = 0;
    // Null when none.
    virtual const char* GetVersion() const = 0;
    // Null when none.
    virtual const char* GetCopyright() const = 0;
};

// Null texts stay null (the vendor and the short name are empty instead).
// SetVendor and SetShortName notify only when the text changes, the other
// text setters on every call; CopyFrom and assignment notify once, after every
// field is copied; the constructors notify nothing.
class CProductInfo : public virtual IConstProductInfo
{
public:
    explicit CProductInfo(const char* vendor = nullptr, const char* name = nullptr, const char* version = nullptr,
                          const char* copyright = nullptr, const char* description = nullptr);
    // Starts empty and copies the other description.
    explicit CProductInfo(const IConstProductInfo& other);
    // The short name is taken through GetShortName, so a copy of a
    // description without one holds the name as its short name.
    CProductInfo(const CProductInfo& other);
    CProductInfo& operator=(const CProductInfo& other);
    ~CProductInfo() override;

    // IConstObjectInfo
    const char* GetName() const override { return m_name; }
    const char* GetComment() const override { return m_description; }
    Core::IEventProvider& GetInfoChangedEvent() const override { return m_changedEvent; }

    // IConstProductInfo
    const char* GetVendor() const override { return m_vendor.GetString(); }
    const char* GetShortName() const override;
    const char* GetVersion() const override { return m_version; }
    const char* GetCopyright() const override { return m_copyright; }

    // Copies description, copyright, name, short name, version and vendor,
    // then notifies once.
    void CopyFrom(const IConstProductInfo& other);

    void SetVendor(const char* text);
    void SetShortName(const char* text);
    void SetName(const char* text);
    void SetVersion(const char* text);
    void SetCopyright(const char* text);
    void SetDescription(const char* text);

private:
    void Notify() { m_changedEvent.Notify(); }

    Core::CCharString m_vendor;
    char* m_name = nullptr;
    char* m_version = nullptr;
    char* m_copyright = nullptr;
    char* m_description = nullptr;
    Core::CCharString m_shortName;
    mutable Core::CEventProvider m_changedEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
