#pragma once

// Pictures from files and the routines that combine them: PNG files
// through libpng into premultiplied 32-bit pixels, every other file
// through the platform's image reader; copying one bitmap into another;
// a picture combined with a mask picture; a picture's alpha as a grey
// mask.
//
// Loaders return a 32-bit premultiplied bitmap context (graphics/
// BitmapContext.h) whose buffer was made with new[]: the caller wraps it
// in a bitmap that owns it, or frees the buffer and releases the context.
// Every failure gives null and no transparency; the PNG reader writes why
// (libpng's own messages among them) to the system's log
// (foundation/system/SystemLog.h), never to standard error.

#include "foundation/core/Geometry.h"
#include "graphics/Bitmap.h"
#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Graphics {

// By the extension (the text from the last "." on, in any letter case):
// ".png" through LoadPNGFile, anything else through the platform reader,
// with no second attempt. Null for a null or empty path.
CGContextRef LoadImageFile(const char* path, bool* hasTransparency = nullptr);

// The PNG file's pixels: palettes, grey and 16-bit samples all become
// 8-bit A, R, G, B (grey of 1, 2 and 4 bits scaled to the full range),
// premultiplied as (C x A + 127) / 255. `hasTransparency` tells whether
// some pixel has an alpha below 255. Null for a file that cannot be read
// or decoded, that is not a regular file, whose header declares more pixels
// than its bytes can hold (nothing is allocated for them), or whose size
// CreateBitmapContext refuses.
CGContextRef LoadPNGFile(const char* path, bool* hasTransparency = nullptr);

namespace Quartz {

// Through the platform's image reader; never reports transparency.
CGContextRef LoadImageWithImageIO(const char* path, bool* hasTransparency = nullptr);

} // namespace Quartz

// The whole source drawn into the target at the position (over what is
// there); the compatible surface is not used.
void CopyBitmapInto(const IBitmap& source, const IBitmap& target, IDrawSurface* compatible,
                    const Core::C2DPoint& position);
// The same at an 8-bit alpha.
void CopyBitmapIntoWithAlpha(const IBitmap& source, const IBitmap& target, IDrawSurface* compatible,
                             const Core::C2DPoint& position, int alpha);

// A new 32-bit bitmap of the picture's size whose alpha is the mask's
// luminance (B + 2G + R) / 4 and whose colours are the picture's scaled by
// it: a white mask keeps the colours at alpha 255, a black one clears the
// pixel. The mask is cut or padded (with black) to the picture's size.
CDIBBitmap* CombineImageWithMask(const IBitmap& picture, const IBitmap& mask);

// A new 8-bit grey bitmap of the picture's size whose values are the
// picture's alphas.
CDIBBitmap* ExtractAlphaMask(const IBitmap& picture);

} // namespace Graphics
} // namespace Tavrel
