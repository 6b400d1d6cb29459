/*
 * Implements font handles on top of fontconfig patterns. A family name and traits go through Match
 * to one pattern, and a CTFont keeps that pattern with the size and with the family and traits
 * read from it. A trait copy shares the pattern when nothing changes; otherwise it asks HasFace
 * first, because Match settles for the nearest face. The functions that take a font cast it with
 * ObjectCast and answer null or 0 when the cast gives null.
 */
#include "platform/coretext/CoreText.h"

#include <string>

#include <fontconfig/fontconfig.h>

#include "platform/coregraphics/FontConfiguration.h"
#include "platform/coregraphics/GraphicsFont.h"
#include "platform/objc/Object.h"

// Holds one reference on `pattern` for its whole life. Family and traits describe the face that
// was matched, not what was asked for: a request for Helvetica that falls back answers DejaVu
// Sans.
struct CTFont : public Tavrel::Platform::CObject
{
    // Takes over the caller's reference on the matched pattern.
    CTFont(FcPattern* pattern_, CGFloat size_) : pattern(pattern_), size(size_)
    {
        // The text belongs to the pattern, so it is copied into `family`.
        FcChar8* name = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr)
            family = reinterpret_cast<const char*>(name);
        // A pattern without one of these properties leaves the variable untouched, so such a face
        // counts as regular and upright.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
        // Any weight from FC_WEIGHT_BOLD up is bold, so a demi-bold face is not; any slant other
        // than roman, oblique included, is italic.
        traits = (weight >= FC_WEIGHT_BOLD ? kCTFontBoldTrait : 0u) | (slant != FC_SLANT_ROMAN ? kCTFontItalicTrait : 0u);
    }
    ~CTFont() override { FcPatternDestroy(pattern); }

    FcPattern* const pattern;
    const CGFloat size;
    std::string family;
    CTFontSymbolicTraits traits = 0;
};

namespace {

using Tavrel::Platform::ObjectCast;

bool IsBold(CTFontSymbolicTraits traits) { return (traits & kCTFontBoldTrait) != 0; }

bool IsItalic(CTFontSymbolicTraits traits) { return (traits & kCTFontItalicTrait) != 0; }

// The face of the configuration that fontconfig chooses for the family
// with those traits (a new pattern for the caller), or null.
FcPattern* Match(const char* family, CTFontSymbolicTraits traits)
{
    // Comes before the calls that pass a null configuration, which fontconfig takes to mean the
    // current one.
    Tavrel::Platform::UseProjectFontConfiguration();
    FcPattern* request = FcPatternCreate();
    if (request == nullptr)
        return nullptr;
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(request, FC_WEIGHT, IsBold(traits) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, IsItalic(traits) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects a request that has been through both steps: first the configuration's
    // rules, such as family aliases, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, request, &result);
    // The match is a pattern of its own, so the request can go.
    FcPatternDestroy(request);
    return match;
}

// Whether the configuration has a face of the family with exactly those
// traits; faces are listed as they are, before the configuration could
// slant an upright face for an italic request.
bool HasFace(const std::string& family, CTFontSymbolicTraits traits)
{
    Tavrel::Platform::UseProjectFontConfiguration();
    FcPattern* request = FcPatternCreate();
    // Only weight and slant are fetched for each face. The argument list is variadic and ends at
    // the null pointer.
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, static_cast<char*>(nullptr));
    bool found = false;
    if (request != nullptr && objects != nullptr)
    {
        // The request gets no substitution, so aliases and fallbacks play no part: the family has
        // to be the name of a real face, as the matched family in a CTFont is.
        FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        if (FcFontSet* faces = FcFontList(nullptr, request, objects))
        {
            for (int i = 0; i < faces->nfont && !found; ++i)
            {
                int weight = FC_WEIGHT_REGULAR;
                int slant = FC_SLANT_ROMAN;
                FcPatternGetInteger(faces->fonts[i], FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(faces->fonts[i], FC_SLANT, 0, &slant);
                // Both bits must agree, so a bold upright face does not satisfy bold italic. The
                // thresholds have to stay those of the CTFont constructor, or a face accepted here
                // could report other traits once it is made into a font.
                found = (weight >= FC_WEIGHT_BOLD) == IsBold(traits) && (slant != FC_SLANT_ROMAN) == IsItalic(traits);
            }
            FcFontSetDestroy(faces);
        }
    }
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (request != nullptr)
        FcPatternDestroy(request);
    return found;
}

// The reference that Match returns passes to the new font, which itself starts with one reference
// for the caller.
CTFontRef MakeFont(const char* family, CTFontSymbolicTraits traits, CGFloat size)
{
    FcPattern* match = Match(family, traits);
    return match != nullptr ? new CTFont(match, size > 0 ? size : kCTFontDefaultSize) : nullptr;
}

} // namespace

extern "C" {

CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform*)
{
    const char* family = CFStringGetCStringPtr(name, kCFStringEncodingUTF8);
    return family != nullptr ? MakeFont(family, 0, size) : nullptr;
}

CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform*,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask)
{
    const CTFont* f = ObjectCast<CTFont>(font);
    if (f == nullptr)
        return nullptr;
    const CGFloat newSize = size > 0 ? size : f->size;
    // Bits under the mask come from `value`, the others from the font. For a plain font with value
    // 3 and mask 2 this is (0 & ~2) | (3 & 2) = 2: bold, with the italic bit ignored.
    const CTFontSymbolicTraits traits = (f->traits & ~mask) | (value & mask);
    if (traits == f->traits)
    {
        // The copy's destructor gives back a reference, so it needs one besides the original's.
        FcPatternReference(f->pattern);
        return new CTFont(f->pattern, newSize);
    }
    // Without this check an italic request would come back as the nearest face instead of null.
    if (!HasFace(f->family, traits))
        return nullptr;
    return MakeFont(f->family.c_str(), traits, newSize);
}

CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType type, CGFloat size, CFStringRef)
{
    if (type != kCTFontUIFontSystem)
        return nullptr;
    // The size is settled here because MakeFont would turn 0 into 12, not 13.
    return MakeFont("DejaVu Sans", 0, size > 0 ? size : kCTFontSystemFontSize);
}

CFStringRef CTFontCopyFamilyName(CTFontRef font)
{
    const CTFont* f = ObjectCast<CTFont>(font);
    return f != nullptr ? CFStringCreateWithCString(kCFAllocatorDefault, f->family.c_str(), kCFStringEncodingUTF8)
                        : nullptr;
}

CGFloat CTFontGetSize(CTFontRef font)
{
    const CTFont* f = ObjectCast<CTFont>(font);
    return f != nullptr ? f->size : 0;
}

CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font)
{
    const CTFont* f = ObjectCast<CTFont>(font);
    return f != nullptr ? f->traits : 0;
}

CGFontRef CTFontCopyGraphicsFont(CTFontRef font, const void** attributes)
{
    // Done before the font is looked at, so the caller's pointer is cleared for a null font too.
    if (attributes != nullptr)
        *attributes = nullptr;
    const CTFont* f = ObjectCast<CTFont>(font);
    return f != nullptr ? Tavrel::Platform::CreateGraphicsFontForPattern(f->pattern) : nullptr;
}

} // extern "C"
