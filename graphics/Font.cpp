/*
 * Keeps font descriptions that report their changes and turns them into platform fonts on demand.
 * A change raises the description's event, which marks the owning font stale; the platform font is
 * built anew at the next request for it, not at the change itself. A platform font can also be
 * taken over from outside, and the description is then filled from it. A font releases the
 * platform font it holds when replacing it or on destruction, unless it was detached first.
 */
#include "graphics/Font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/CairoBridge.h"
#include "graphics/FontManager.h"
#include "platform/coregraphics/FontConfiguration.h"

namespace Tavrel {
namespace Graphics {

namespace {

// The size in points, for comparing sizes given in different modes.
int PointSizeOf(const IFontDescription& description)
{
    return description.GetSizeMode() == 0 ? Quartz::PixelsToPoints(description.GetSize()) : description.GetSize();
}

} // namespace

// Sizes in one mode are compared as given, so 7 and 8 pixels differ although both come to 6
// points. Across modes both are brought to points first: 16 pixels x 0.75 gives 12, equal to 12 in
// mode 1. A hash over descriptions must agree with this, so it cannot use the raw size.
bool FontsEqual(const IFontDescription& first, const IFontDescription& second)
{
    if (std::strcmp(first.GetFamilyName(), second.GetFamilyName()) != 0)
        return false;
    if (first.GetSizeMode() == second.GetSizeMode())
    {
        if (first.GetSize() != second.GetSize())
            return false;
    }
    else if (PointSizeOf(first) != PointSizeOf(second))
    {
        return false;
    }
    return first.GetWeight() == second.GetWeight() && first.IsItalic() == second.IsItalic();
}

// --- CFontDescription -----------------------------------------------------------------

CFontDescription::CFontDescription()
    : m_size(0), m_quality(1), m_weight(400), m_italic(false), m_underline(false), m_extraStyle(false), m_sizeMode(1)
{
}

CFontDescription::CFontDescription(const CFontDescription& other)
    : IFontDescription(), m_familyName(other.m_familyName), m_size(other.m_size), m_quality(other.m_quality),
      m_weight(other.m_weight), m_italic(other.m_italic), m_underline(other.m_underline),
      m_extraStyle(other.m_extraStyle), m_sizeMode(other.m_sizeMode)
{
}

CFontDescription::CFontDescription(const IFontDescription& other) : CFontDescription() { CopyFrom(other); }

CFontDescription::~CFontDescription() = default;

void CFontDescription::SetFamilyName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (m_familyName == name)
        return;
    m_familyName = name;
    m_changed.Notify();
}

const char* CFontDescription::GetFamilyName() const { return m_familyName.GetString(); }

void CFontDescription::SetSize(int size, int sizeMode)
{
    // The raw pair is compared, not the points: going from 12 in mode 1 to 16 in mode 0 still
    // notifies, though FontsEqual calls the two the same.
    if (size == m_size && sizeMode == m_sizeMode)
        return;
    m_size = size;
    m_sizeMode = sizeMode;
    m_changed.Notify();
}

void CFontDescription::SetQuality(int quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    m_changed.Notify();
}

void CFontDescription::SetWeight(int weight)
{
    if (weight == m_weight)
        return;
    m_weight = weight;
    m_changed.Notify();
}

void CFontDescription::SetItalic(bool italic)
{
    if (italic == m_italic)
        return;
    m_italic = italic;
    m_changed.Notify();
}

void CFontDescription::SetUnderline(bool underline)
{
    if (underline == m_underline)
        return;
    m_underline = underline;
    m_changed.Notify();
}

void CFontDescription::SetExtraStyle(bool extraStyle)
{
    if (extraStyle == m_extraStyle)
        return;
    m_extraStyle = extraStyle;
    m_changed.Notify();
}

void CFontDescription::CopyFrom(const IFontDescription& source)
{
    if (&source == this || FontsEqual(*this, source))
        return;
    // The fields are written directly, not through the setters, so listeners run once and find
    // every value already in place.
    m_familyName = source.GetFamilyName();
    m_size = source.GetSize();
    m_sizeMode = source.GetSizeMode();
    m_italic = source.IsItalic();
    m_quality = source.GetQuality();
    m_extraStyle = source.HasExtraStyle();
    m_underline = source.IsUnderline();
    m_weight = source.GetWeight();
    m_changed.Notify();
}

void CFontDescription::CopyFrom(const CFontDescription& source) { CopyFrom(static_cast<const IFontDescription&>(source)); }

// --- CFont ----------------------------------------------------------------------------

CFont::CFont(CTFontRef font) : m_font(nullptr), m_rebuild(false), m_changeCommand(this, &CFont::MarkStale)
{
    // Filled before the listener is connected, so the setters that run in here do not reach
    // MarkStale.
    SetNativeFont(font);
    m_description.GetChangedEvent().Connect(m_changeCommand);
}

CFont::CFont(const IFontDescription& description)
    : m_font(nullptr), m_rebuild(true), m_changeCommand(this, &CFont::MarkStale), m_description(description)
{
    m_description.GetChangedEvent().Connect(m_changeCommand);
}

CFont::CFont(const IFont& font) : CFont(font.GetDescription()) {}

CFont::CFont(const CFont& font) : CFont(font.GetDescription()) {}

CFont::~CFont()
{
    if (m_font != nullptr)
        CFRelease(m_font);
    m_description.GetChangedEvent().DisconnectAll(&m_changeCommand);
}

void CFont::MarkStale() { m_rebuild = true; }

double CFont::GetPixelSize(CGContextRef context) const { return Quartz::GetFontSize(GetNativeFont(), context); }

IFont* CFont::Clone() const { return new CFont(m_description); }

CTFontRef CFont::GetNativeFont() const
{
    if (m_rebuild)
    {
        // The old font goes before the new one is made, so a pointer returned earlier must not be
        // kept across a description change unless its holder retained it.
        if (m_font != nullptr)
            CFRelease(m_font);
        m_font = Quartz::CreateFontFromDescription(m_description);
        // Cleared even when the build gave null, so a failed build is not repeated on each call
        // but only after the next change.
        m_rebuild = false;
    }
    return m_font;
}

CTFontRef CFont::GetNativeFont() { return static_cast<const CFont*>(this)->GetNativeFont(); }

void CFont::CopyFrom(const IFont& font) { m_description.CopyFrom(font.GetDescription()); }

void CFont::CopyFrom(const CFont& font) { CopyFrom(static_cast<const IFont&>(font)); }

void CFont::SetNativeFont(CTFontRef font)
{
    // The caller's reference becomes the font's; the one held goes, even
    // when it is the same font.
    if (m_font != nullptr)
        CFRelease(m_font);
    m_font = font;
    if (font != nullptr)
        Quartz::GetDescriptionFromFont(font, m_description);
    else
        m_description.CopyFrom(CFontDescription());
    // Must stay last: once the listener is connected, the setters above mark the font stale, and
    // without this line the next request would replace the font just taken over with one built
    // from the description.
    m_rebuild = false;
}

CTFontRef CFont::DetachNativeFont()
{
    CTFontRef font = GetNativeFont();
    // Keeps the destructor from releasing what the caller now owns. With the flag clear as well,
    // later requests return null until the description changes or another font is set.
    m_font = nullptr;
    m_rebuild = false;
    return font;
}

// --- Process-wide fonts ---------------------------------------------------------------

namespace {

CTFontRef g_systemUIFont = nullptr;

void ReleaseSystemUIFont()
{
    if (g_systemUIFont != nullptr)
        CFRelease(g_systemUIFont);
    g_systemUIFont = nullptr;
}

} // namespace

CTFontRef GetSystemUIFont()
{
    static const bool made = [] {
        // Released before the font configuration goes at exit.
        EnsureCairoCleanupAtExit();
        g_systemUIFont = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr);
        // Exit handlers run in reverse order of registration, so this one runs before those
        // registered earlier. Moving it above the cleanup call could turn that order round.
        std::atexit(ReleaseSystemUIFont);
        return true;
    }();
    (void)made;
    if (g_systemUIFont != nullptr)
        CFRetain(g_systemUIFont);
    return g_systemUIFont;
}

namespace {

CSharedFont* g_defaultFont = nullptr;

// The default font gives its platform font back at exit, before the font
// configuration goes: nothing is drawn by then.
void ReleaseDefaultFont()
{
    delete g_defaultFont;
    g_defaultFont = nullptr;
}

} // namespace

IFont& GetDefaultFont()
{
    static CSharedFont* const font = [] {
        CFontManager& manager = GetDefaultFontManager();
        // The CFont takes over the reference that GetSystemUIFont adds and releases it at the end
        // of this block; only the description is passed on.
        CFont system(GetSystemUIFont());
        g_defaultFont = new CSharedFont(manager, system.GetDescription());
        std::atexit(ReleaseDefaultFont);
        return g_defaultFont;
    }();
    static const bool acquired = [] {
        font->GetNativeFont();
        return true;
    }();
    (void)acquired;
    return *font;
}

const IFontDescription& GetDefaultFontDescription() { return GetDefaultFont().GetDescription(); }

bool RegisterFontFile(const char* path) { return Platform::AddProjectFontFile(path); }

void UnregisterFontFile(const char*) {}

// --- Platform fonts -------------------------------------------------------------------

namespace Quartz {

CTFontRef CreateFontFromDescription(const IFontDescription& description)
{
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, description.GetFamilyName(), kCFStringEncodingUTF8);
    if (name == nullptr)
        return nullptr;
    int size = description.GetSize();
    if (description.GetSizeMode() == 0 && size != 0)
        size = PixelsToPoints(size);
    CTFontRef font = CTFontCreateWithName(name, static_cast<CGFloat>(size), nullptr);
    CFRelease(name);
    const bool bold = description.GetWeight() == 700;
    if (font != nullptr && (description.IsItalic() || description.IsUnderline() || bold))
    {
        // The traits serve as both value and mask below, so a trait that was not asked for keeps
        // the font's own setting. The size of 0 in that call keeps the size of the original font.
        const CTFontSymbolicTraits traits =
            (description.IsItalic() ? kCTFontItalicTrait : 0u) | (bold ? kCTFontBoldTrait : 0u);
        if (CTFontRef copy = CTFontCreateCopyWithSymbolicTraits(font, 0, nullptr, traits, traits))
        {
            CFRelease(font);
            font = copy;
        }
    }
    return font;
}

void GetDescriptionFromFont(CTFontRef font, IFontDescription& description)
{
    description.SetUnderline(false);
    description.SetExtraStyle(false);
    description.SetQuality(2);
    // Emptied first, so that a null font or a name that cannot be read below leaves the empty name
    // and not the previous family.
    description.SetFamilyName("");
    if (font == nullptr)
        return;
    if (CFStringRef family = CTFontCopyFamilyName(font))
    {
        // Core Foundation may return null here even for a plain ASCII name, so the else branch
        // copies the text instead: one byte per character plus the terminator. A name with other
        // characters fails that copy and stays empty.
        if (const char* text = CFStringGetCStringPtr(family, kCFStringEncodingASCII))
        {
            description.SetFamilyName(text);
        }
        else
        {
            const CFIndex length = CFStringGetLength(family);
            char* buffer = new char[static_cast<std::size_t>(length) + 1];
            if (CFStringGetCString(family, buffer, length + 1, kCFStringEncodingASCII))
                description.SetFamilyName(buffer);
            delete[] buffer;
        }
        CFRelease(family);
    }
    description.SetSize(static_cast<int>(CTFontGetSize(font) + 0.5), 1);
    const CTFontSymbolicTraits traits = CTFontGetSymbolicTraits(font);
    description.SetItalic((traits & kCTFontItalicTrait) != 0);
    description.SetWeight((traits & kCTFontBoldTrait) != 0 ? 700 : 400);
}

double GetFontSize(CTFontRef font, CGContextRef) { return font != nullptr ? CTFontGetSize(font) : 0.0; }

// Rounding up keeps small heights from vanishing: 1 pixel is 0.75 and gives 1 point, 17 pixels are
// 12.75 and give 13.
int PixelsToPoints(int pixels) { return static_cast<int>(std::ceil(pixels * 0.75)); }

} // namespace Quartz

} // namespace Graphics
} // namespace Tavrel
