#pragma once

// The product description that every filter hands out: vendor, name, short
// name, version, copyright text, description and a category number that the
// host adapters translate into their own plug-in categories.
//
// Filter classes keep one static instance each, built on first use with
// literal texts and never changed afterwards, so it may be read from any
// thread. Instances owned by aggregates, the plug-in core and hosted-plug-in
// adapters are filled through Assign and the setters while their owner is set
// up, on one thread.

#include "datamodel/objects/ProductInfo.h"
#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

// The host name of the maker's web site, where every product's pages lie
// (its skins, its updates) and which its about box names.
extern const char* const kMakerWebSiteHost;

// The category numbers as the host adapters read and declare them.
enum EFilterCategory
{
    kFilterCategoryAnalyzer = 0,
    kFilterCategoryDynamics = 1,
    kFilterCategoryEffect = 2,
    kFilterCategoryEQ = 3,
    kFilterCategoryFilter = 4,
    kFilterCategoryDistortion = 5,
    kFilterCategoryDelay = 6,
    kFilterCategoryReverb = 7,
    kFilterCategoryModulation = 8,
    kFilterCategoryUnassigned = 9,
    kFilterCategoryInstrument = 10,
    kFilterCategoryGenerator = 11,
    kFilterCategoryMIDIProcessor = 12,
    // Aggregates, library filters, hosted plug-ins without a category.
    kFilterCategoryUnclassified = 13,
    kFilterCategoryOther = 14
};

class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo
{
public:
    virtual int GetCategory() const = 0;
    ~IConstFilterProductInfo() override = default;
};

// Every text getter answers the stored text, never null (empty when none was
// given). Setters store and notify only when the value differs.
class CFilterProductInfo : public virtual IConstFilterProductInfo
{
public:
    // The short name comes last. Texts are copied.
    explicit CFilterProductInfo(const char* vendor = nullptr, const char* name = nullptr,
                                const char* version = nullptr, const char* copyright = nullptr,
                                const char* description = nullptr, int category = kFilterCategoryUnclassified,
                                const char* shortName = nullptr);
    // Both start empty and Assign from the other, so a copy of a description
    // without a short name holds the name as its short name. The copy has
    // its own event without listeners.
    CFilterProductInfo(const CFilterProductInfo& other);
    explicit CFilterProductInfo(const IConstFilterProductInfo& other);
    // Assign.
    CFilterProductInfo& operator=(const CFilterProductInfo& other);
    ~CFilterProductInfo() override = default;

    // IConstObjectInfo
    const char* GetName() const override { return m_name.GetString(); }
    // The description.
    const char* GetComment() const override { return m_description.GetString(); }
    Core::IEventProvider& GetInfoChangedEvent() const override { return m_changedEvent; }

    // IConstProductInfo
    const char* GetVendor() const override { return m_vendor.GetString(); }
    // The short name when it is not empty, otherwise the name.
    const char* GetShortName() const override;
    const char* GetVersion() const override { return m_version.GetString(); }
    const char* GetCopyright() const override { return m_copyright.GetString(); }

    // IConstFilterProductInfo
    int GetCategory() const override { return m_category; }

    // Copies description, copyright, vendor, name, short name (through
    // GetShortName), version and category, each notifying only when it
    // differs, then notifies once more in any case.
    void Assign(const IConstFilterProductInfo& other);

    void SetVendor(const char* text);
    void SetName(const char* text);
    void SetShortName(const char* text);
    void SetVersion(const char* text);
    void SetCopyright(const char* text);
    void SetDescription(const char* text);
    void SetCategory(int category);

private:
    // Stores a copy of `text` and notifies when it differs from `field`.
    void SetText(Core::CCharString& field, const char* text);

    Core::CCharString m_vendor;
    Core::CCharString m_name;
    Core::CCharString m_shortName;
    Core::CCharString m_version;
    Core::CCharString m_copyright;
    Core::CCharString m_description;
    int m_category;
    mutable Core::CEventProvider m_changedEvent;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
