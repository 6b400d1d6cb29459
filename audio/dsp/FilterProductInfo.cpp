#include "audio/dsp/FilterProductInfo.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

const char* const kMakerWebSiteHost = "www.orvaneaudio.com";

CFilterProductInfo::CFilterProductInfo(const char* vendor, const char* name, const char* version,
                                       const char* copyright, const char* description, int category,
                                       const char* shortName)
    : m_vendor(vendor),
      m_name(name),
      m_shortName(shortName),
      m_version(version),
      m_copyright(copyright),
      m_description(description),
      m_category(category)
{
}

CFilterProductInfo::CFilterProductInfo(const CFilterProductInfo& other)
    : DataModel::IConstObjectInfo(),
      DataModel::Objects::IConstProductInfo(),
      IConstFilterProductInfo(),
      m_category(kFilterCategoryUnclassified)
{
    Assign(other);
}

CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& other)
    : m_category(kFilterCategoryUnclassified)
{
    Assign(other);
}

CFilterProductInfo& CFilterProductInfo::operator=(const CFilterProductInfo& other)
{
    Assign(other);
    return *this;
}

const char* CFilterProductInfo::GetShortName() const
{
    return m_shortName.GetLength() > 0 ? m_shortName.GetString() : m_name.GetString();
}

void CFilterProductInfo::Assign(const IConstFilterProductInfo& other)
{
    // The short name is read before the name changes: the other may be this
    // very description, whose GetShortName falls back on the name.
    SetDescription(other.GetDescription());
    SetCopyright(other.GetCopyright());
    SetVendor(other.GetVendor());
    const Core::CCharString shortName(other.GetShortName());
    SetName(other.GetName());
    // The other's visible short name is stored even where it only repeats
    // the name, so that the copy keeps it when its name changes later; a
    // notification goes out only when the visible short name changes.
    if (m_shortName != shortName)
    {
        const Core::CCharString before(GetShortName());
        m_shortName = shortName;
        if (before != GetShortName())
            m_changedEvent.Notify();
    }
    SetVersion(other.GetVersion());
    SetCategory(other.GetCategory());
    m_changedEvent.Notify();
}

void CFilterProductInfo::SetText(Core::CCharString& field, const char* text)
{
    // Comparison treats null as the empty text, so a null never counts as a
    // change against an empty field.
    if (field == text)
        return;
    field = text;
    m_changedEvent.Notify();
}

void CFilterProductInfo::SetVendor(const char* text) { SetText(m_vendor, text); }

void CFilterProductInfo::SetName(const char* text) { SetText(m_name, text); }

void CFilterProductInfo::SetShortName(const char* text) { SetText(m_shortName, text); }

void CFilterProductInfo::SetVersion(const char* text) { SetText(m_version, text); }

void CFilterProductInfo::SetCopyright(const char* text) { SetText(m_copyright, text); }

void CFilterProductInfo::SetDescription(const char* text) { SetText(m_description, text); }

void CFilterProductInfo::SetCategory(int category)
{
    if (category == m_category)
        return;
    m_category = category;
    m_changedEvent.Notify();
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
