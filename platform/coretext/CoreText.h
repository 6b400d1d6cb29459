#pragma once

// The text layer of the platform frameworks: fonts by family name and
// size, their bold and italic copies, the system's interface font, and the
// graphics font that cairo draws a font with.
//
// A font is one face of the project's font configuration
// (platform/coregraphics/FontConfiguration.h), matched by fontconfig: a
// family that no face has falls back to DejaVu Sans, and the family a font
// answers is the matched one. Only the faces the configuration ships exist:
// the DejaVu core faces have bold faces and no italic ones, so an italic
// copy is refused, never synthesised.
//
// Every handle is a counted object: CFRelease gives it back.

#include <cstdint>

#include "platform/corefoundation/CFString.h"
#include "platform/coregraphics/CoreGraphics.h"

extern "C" {

typedef const struct CTFont* CTFontRef;
typedef std::uint32_t CTFontSymbolicTraits;
typedef std::uint32_t CTFontUIFontType;

enum : CTFontSymbolicTraits
{
    kCTFontItalicTrait = 1u << 0,
    kCTFontBoldTrait = 1u << 1
};

enum : CTFontUIFontType
{
    kCTFontUIFontSystem = 2
};

// The size a font gets when 0 (or less) is asked for.
const CGFloat kCTFontDefaultSize = 12.0f;
// The system interface font's size when 0 (or less) is asked for.
const CGFloat kCTFontSystemFontSize = 13.0f;

// A new font (one reference, the caller's) of the family at the size in
// points; null for a name that is not a string. The matrix is not used.
CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix);

// A new font of the same family whose traits under `mask` are those of
// `value` and whose other traits stay; the font's own size for a size of 0
// (or less). Null when the family has no face with those traits, or for
// null. The matrix is not used.
CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask);

// The system interface font: DejaVu Sans, 13 points for a size of 0 (or
// less). Null for another type. The language is not used.
CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType type, CGFloat size, CFStringRef language);

// A new string of the matched family; null for null.
CFStringRef CTFontCopyFamilyName(CTFontRef font);

// The size in points; 0 for null.
CGFloat CTFontGetSize(CTFontRef font);

// Bold when the face is bold, italic when it slants; 0 for null.
CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font);

// A new graphics font of the font's face; null for null. Fonts carry no
// attributes: `attributes`, when given, is set to null.
CGFontRef CTFontCopyGraphicsFont(CTFontRef font, const void** attributes);

} // extern "C"
