#pragma once

// Fonts: a font description (family, size and size mode, quality, weight,
// italic, underline, one more style flag) that announces its changes, and
// font objects that own a description and the platform font built from it.
//
// Sizes are points in size mode 1 and pixel heights in size mode 0; a
// pixel height becomes ceil(size x 0.75) points wherever points are needed
// (0 stays 0). Quality: 0 default, 1 antialiased, 2 subpixel, 3 not
// antialiased. Weight: 400 normal, 700 bold; others are kept as given.
//
// Two descriptions describe the same font when family, size (pixels
// brought to points), weight and italic agree; quality, underline, the
// extra style and the size mode do not count (FontsEqual).
//
// GUI thread only; nothing is locked.

#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "platform/coregraphics/CoreGraphics.h"
#include "platform/coretext/CoreText.h"

namespace Tavrel {
namespace Graphics {

class IFontDescription
{
public:
    // Every setter stores and notifies only a value that differs from the
    // stored one. A null name is the empty name.
    virtual void SetFamilyName(const char* name) = 0;
    // Never null.
    virtual const char* GetFamilyName() const = 0;
    // Notifies once when either value changed.
    virtual void SetSize(int size, int sizeMode) = 0;
    virtual int GetSize() const = 0;
    virtual int GetSizeMode() const = 0;
    virtual void SetQuality(int quality) = 0;
    virtual int GetQuality() const = 0;
    virtual void SetWeight(int weight) = 0;
    virtual int GetWeight() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool IsItalic() const = 0;
    virtual void SetUnderline(bool underline) = 0;
    virtual bool IsUnderline() const = 0;
    // Stored and copied; nothing compares it.
    virtual void SetExtraStyle(bool extraStyle) = 0;
    virtual bool HasExtraStyle() const = 0;
    virtual ~IFontDescription() = default;
};

// The equality of fonts described above.
bool FontsEqual(const IFontDescription& first, const IFontDescription& second);

class CFontDescription : public virtual IFontDescription
{
public:
    // Family "", size 0, quality 1, weight 400, not italic, not underlined,
    // no extra style, size mode 1.
    CFontDescription();
    // The values; the copy has its own changed event without listeners.
    CFontDescription(const CFontDescription& other);
    explicit CFontDescription(const IFontDescription& other);
    CFontDescription& operator=(const CFontDescription&) = delete;
    ~CFontDescription() override;

    void SetFamilyName(const char* name) override;
    const char* GetFamilyName() const override;
    void SetSize(int size, int sizeMode) override;
    int GetSize() const override { return m_size; }
    int GetSizeMode() const override { return m_sizeMode; }
    void SetQuality(int quality) override;
    int GetQuality() const override { return m_quality; }
    void SetWeight(int weight) override;
    int GetWeight() const override { return m_weight; }
    void SetItalic(bool italic) override;
    bool IsItalic() const override { return m_italic; }
    void SetUnderline(bool underline) override;
    bool IsUnderline() const override { return m_underline; }
    void SetExtraStyle(bool extraStyle) override;
    bool HasExtraStyle() const override { return m_extraStyle; }

    // Takes every value of the source and notifies once, unless the two
    // already describe the same font: then nothing changes, not even a
    // quality or underline that differs.
    void CopyFrom(const IFontDescription& source);
    void CopyFrom(const CFontDescription& source);

    // Notified after every change.
    Core::IEventProvider& GetChangedEvent() const { return m_changed; }

private:
    Core::CCharString m_familyName;
    int m_size;
    int m_quality;
    int m_weight;
    bool m_italic;
    bool m_underline;
    bool m_extraStyle;
    int m_sizeMode;
    mutable Core::CEventProvider m_changed;
};

class IFont
{
public:
    // Changing the description through the modifiable form makes the font
    // build a new platform font at its next use.
    virtual const IFontDescription& GetDescription() const = 0;
    virtual IFontDescription& GetDescription() = 0;
    // The platform font's point size (built when needed), 0 without one.
    // The context does not change it.
    virtual double GetPixelSize(CGContextRef context) const = 0;
    // A new font of the same class and description, owned by the caller.
    virtual IFont* Clone() const = 0;
    // The platform font, built when needed; may be null. The font keeps it.
    virtual CTFontRef GetNativeFont() const = 0;
    virtual CTFontRef GetNativeFont() = 0;
    virtual ~IFont() = default;
    // Takes that font's description as CFontDescription::CopyFrom does.
    virtual void CopyFrom(const IFont& font) = 0;
};

// The plain font: builds its own platform font from its description.
class CFont : public virtual IFont
{
public:
    // Over a platform font, whose reference the font takes over; the
    // description is read from it (a null font: the default description).
    explicit CFont(CTFontRef font = nullptr);
    // A copy of the description; the platform font is built at first use.
    explicit CFont(const IFontDescription& description);
    explicit CFont(const IFont& font);
    CFont(const CFont& font);
    CFont& operator=(const CFont&) = delete;
    ~CFont() override;

    const IFontDescription& GetDescription() const override { return m_description; }
    IFontDescription& GetDescription() override { return m_description; }
    double GetPixelSize(CGContextRef context) const override;
    IFont* Clone() const override;
    CTFontRef GetNativeFont() const override;
    CTFontRef GetNativeFont() override;
    void CopyFrom(const IFont& font) override;
    void CopyFrom(const CFont& font);

    // Releases the held platform font and takes over the given one (may be
    // null); the description is filled from it (family, size in points,
    // italic, bold, quality 2) or, for null, reset to the defaults. The
    // font counts as built afterwards.
    void SetNativeFont(CTFontRef font);
    // The platform font (built when needed), handed to the caller, who
    // releases it; the font forgets it. Null when the font holds none and
    // nothing changed since.
    CTFontRef DetachNativeFont();

private:
    void MarkStale();

    mutable CTFontRef m_font;
    mutable bool m_rebuild;
    Core::TCommand<CFont> m_changeCommand;
    CFontDescription m_description;
};

// The platform's system font at its default size (DejaVu Sans, 13 points),
// made once; each call adds one reference for the caller to release.
CTFontRef GetSystemUIFont();

// The process-wide default font: a shared font (graphics/FontManager.h) on
// the process-wide font manager, described as the system font. It lives
// until the process exits, when it gives its platform font back; callers
// that need a font of their own clone it.
IFont& GetDefaultFont();
const IFontDescription& GetDefaultFontDescription();

// Adds a font file to the process's fonts; false for null or a file that
// holds no font. A file stays added for the rest of the process.
bool RegisterFontFile(const char* path);
// Does nothing: the process's fonts keep every file once added.
void UnregisterFontFile(const char* path);

namespace Quartz {

// A new platform font for the description (the caller releases it), or
// null when the family name is not valid UTF-8. A pixel size becomes
// points; italic, underlined or bold (weight 700) descriptions then ask
// for a copy with the italic and bold traits, which replaces the font when
// the platform has one.
CTFontRef CreateFontFromDescription(const IFontDescription& description);

// Fills the description from the platform font: family, size in points
// (rounded), size mode 1, italic and bold (700, else 400) from its traits,
// quality 2, no underline, no extra style.
void GetDescriptionFromFont(CTFontRef font, IFontDescription& description);

// The font's point size; 0 without a font. The context does not change it.
double GetFontSize(CTFontRef font, CGContextRef context);

// (int)ceil(pixels x 0.75).
int PixelsToPoints(int pixels);

} // namespace Quartz

} // namespace Graphics
} // namespace Tavrel
