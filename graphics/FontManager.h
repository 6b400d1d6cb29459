#pragma once

// Sharing platform fonts: the font manager keeps one platform font per
// distinct description (by the equality of FontsEqual) and counts its
// users; a shared font takes its platform font from a manager instead of
// building its own. Fonts that differ only in quality or underline share
// the platform font built for the first of them.
//
// GUI thread only; nothing is locked.

#include <cstdint>

#include <boost/unordered_map.hpp>

#include "graphics/Font.h"

namespace Tavrel {
namespace Graphics {

// 32-bit FNV-1a over the family name's bytes; no other field counts.
std::uint32_t HashFontDescription(const IFontDescription& description);

class CFontManager
{
public:
    CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;
    // Entries still in use keep their platform fonts.
    virtual ~CFontManager();

    // The platform font of the description's entry, which stays the
    // manager's: an existing entry gains a user, otherwise one is made with
    // a new platform font (null when none could be made).
    virtual CTFontRef AcquireFont(const IFontDescription& description);
    // One user less on the description's entry; the last one releases the
    // platform font and the entry. No entry: nothing happens.
    virtual void ReleaseFont(const IFontDescription& description);

    // The users of the description's entry; 0 without one.
    int GetUserCount(const IFontDescription& description) const;
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct CEntry
    {
        bool owned = true;
        Core::CEventProvider changed;
        CTFontRef font = nullptr;
        int count = 1;
    };

    struct CHash
    {
        std::size_t operator()(const CFontDescription& description) const { return HashFontDescription(description); }
    };

    struct CEquals
    {
        bool operator()(const CFontDescription& a, const CFontDescription& b) const { return FontsEqual(a, b); }
    };

    typedef boost::unordered_map<CFontDescription, CEntry*, CHash, CEquals> CEntries;

    CEntries m_entries;
};

// The process's font manager, made at first use; it lives until the
// process ends.
CFontManager& GetDefaultFontManager();

// A font whose platform font comes from a manager, which must outlive it.
// It gives back exactly the entry it acquired, also when its description
// has changed since.
class CSharedFont : public virtual IFont
{
public:
    // The default description.
    explicit CSharedFont(CFontManager& manager);
    // A copy of the description.
    CSharedFont(CFontManager& manager, const IFontDescription& description);
    // The other font's description and manager; nothing acquired.
    CSharedFont(const CSharedFont& other);
    CSharedFont& operator=(const CSharedFont&) = delete;
    ~CSharedFont() override;

    const IFontDescription& GetDescription() const override { return m_description; }
    IFontDescription& GetDescription() override { return m_description; }
    double GetPixelSize(CGContextRef context) const override;
    IFont* Clone() const override;
    // When the description changed since the last call (or at the first),
    // gives the held entry back and acquires the current description's.
    CTFontRef GetNativeFont() const override;
    CTFontRef GetNativeFont() override;
    void CopyFrom(const IFont& font) override;
    void SetDescription(const IFontDescription& description);
    void CopyFrom(const CSharedFont& font);

    CFontManager& GetManager() const { return *m_manager; }

private:
    void MarkStale();
    void GiveBack() const;

    CFontDescription m_description;
    CFontManager* m_manager;
    mutable CTFontRef m_font;
    mutable bool m_rebuild;
    Core::TCommand<CSharedFont> m_changeCommand;
    // The description the held entry was acquired under (equal to its key
    // by FontsEqual), while one is held.
    mutable CFontDescription m_acquiredUnder;
    mutable bool m_holdsEntry;
};

} // namespace Graphics
} // namespace Tavrel
