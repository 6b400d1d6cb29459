#pragma once

// Graphics fonts over fontconfig patterns: how the text layer makes the
// graphics font of one of its fonts. Nothing outside the frameworks'
// own layers includes this file.

#include "platform/coregraphics/CoreGraphics.h"

typedef struct _FcPattern FcPattern;

namespace Tavrel {
namespace Platform {

// A new graphics font (one reference, the caller's) over a matched pattern,
// which it references; null for null.
CGFontRef CreateGraphicsFontForPattern(FcPattern* pattern);

// The font's pattern (not referenced for the caller); null for null.
FcPattern* GetGraphicsFontPattern(CGFontRef font);

} // namespace Platform
} // namespace Tavrel
