/*
 * Shares one platform font among users whose descriptions FontsEqual calls equal, and counts the
 * users of each entry. A shared font acquires its entry when its platform font is first requested
 * and remembers the description it used. After a change it gives that entry back and acquires one
 * for the new description, again only at the next request. Each acquisition needs one release
 * under an equal description, or the entry stays counted.
 */
#include "graphics/FontManager.h"

#include "foundation/core/StringHash.h"

namespace Tavrel {
namespace Graphics {

// Only the family is hashed: 16 pixels and 12 points are equal by FontsEqual, so hashing the raw
// size would give equal descriptions different hashes. Other sizes and weights of a family collide
// here and are left to the equality test.
std::uint32_t HashFontDescription(const IFontDescription& description)
{
    return CoreUtilities::FNV1aHash(description.GetFamilyName());
}

// --- CFontManager ---------------------------------------------------------------------

CFontManager::CFontManager() { m_entries.max_load_factor(CoreUtilities::kMaxLoadFactor); }

CFontManager::~CFontManager()
{
    // Fonts still in use stay valid for whoever holds them.
    for (auto& pair : m_entries)
        delete pair.second;
}

CTFontRef CFontManager::AcquireFont(const IFontDescription& description)
{
    const CFontDescription key(description);
    auto found = m_entries.find(key);
    if (found != m_entries.end())
    {
        CEntry* entry = found->second;
        ++entry->count;
        entry->changed.Notify();
        return entry->font;
    }
    CFont temporary(key);
    CEntry* entry = new CEntry;
    // Detaching hands the reference to the entry; otherwise the temporary would release the font
    // on leaving this function.
    entry->font = temporary.DetachNativeFont();
    m_entries.emplace(key, entry);
    return entry->font;
}

void CFontManager::ReleaseFont(const IFontDescription& description)
{
    auto found = m_entries.find(CFontDescription(description));
    if (found == m_entries.end())
        return;
    CEntry* entry = found->second;
    // The last user's entry leaves the map before the listeners run, so a lookup made by one of
    // them no longer finds it. The entry itself is deleted only after the notification, which
    // still uses it.
    if (entry->count == 1)
        m_entries.erase(found);
    --entry->count;
    entry->changed.Notify();
    if (entry->count == 0)
    {
        if (entry->owned && entry->font != nullptr)
            CFRelease(entry->font);
        delete entry;
    }
}

int CFontManager::GetUserCount(const IFontDescription& description) const
{
    auto found = m_entries.find(CFontDescription(description));
    return found != m_entries.end() ? found->second->count : 0;
}

CFontManager& GetDefaultFontManager()
{
    // Never destroyed: the default font and the skins' fonts use it until
    // the process ends.
    static CFontManager* const manager = new CFontManager;
    return *manager;
}

// --- CSharedFont ----------------------------------------------------------------------

CSharedFont::CSharedFont(CFontManager& manager)
    : m_manager(&manager), m_font(nullptr), m_rebuild(true), m_changeCommand(this, &CSharedFont::MarkStale),
      m_holdsEntry(false)
{
    m_description.GetChangedEvent().Connect(m_changeCommand);
}

CSharedFont::CSharedFont(CFontManager& manager, const IFontDescription& description)
    : m_description(description), m_manager(&manager), m_font(nullptr), m_rebuild(true),
      m_changeCommand(this, &CSharedFont::MarkStale), m_holdsEntry(false)
{
    m_description.GetChangedEvent().Connect(m_changeCommand);
}

CSharedFont::CSharedFont(const CSharedFont& other) : CSharedFont(*other.m_manager, other.m_description) {}

CSharedFont::~CSharedFont()
{
    GiveBack();
    m_description.GetChangedEvent().DisconnectAll(&m_changeCommand);
}

void CSharedFont::MarkStale() { m_rebuild = true; }

void CSharedFont::GiveBack() const
{
    // An entry is given back even when its platform font is null: it was
    // counted all the same.
    if (!m_holdsEntry)
        return;
    // Not m_description, which may have changed since: after going from 12 points to 14, a release
    // under 14 would leave the 12-point entry counted.
    m_manager->ReleaseFont(m_acquiredUnder);
    m_holdsEntry = false;
    m_font = nullptr;
}

double CSharedFont::GetPixelSize(CGContextRef context) const { return Quartz::GetFontSize(GetNativeFont(), context); }

IFont* CSharedFont::Clone() const { return new CSharedFont(*m_manager, m_description); }

CTFontRef CSharedFont::GetNativeFont() const
{
    if (!m_rebuild)
        return m_font;
    // A sole user drops the entry here, so even a change the key ignores, such as the quality,
    // builds the platform font anew.
    GiveBack();
    // Equal to the current description by FontsEqual afterwards, which is
    // all the entry's key needs.
    m_acquiredUnder.CopyFrom(m_description);
    m_font = m_manager->AcquireFont(m_acquiredUnder);
    m_holdsEntry = true;
    m_rebuild = false;
    return m_font;
}

CTFontRef CSharedFont::GetNativeFont() { return static_cast<const CSharedFont*>(this)->GetNativeFont(); }

void CSharedFont::CopyFrom(const IFont& font) { m_description.CopyFrom(font.GetDescription()); }

void CSharedFont::SetDescription(const IFontDescription& description) { m_description.CopyFrom(description); }

void CSharedFont::CopyFrom(const CSharedFont& font) { CopyFrom(static_cast<const IFont&>(font)); }

} // namespace Graphics
} // namespace Tavrel
