#pragma once

// Writing bitmaps to image files.

namespace Tavrel {
namespace Graphics {

class IBitmap;

// Writes the bitmap's pixels as a PNG file: 32-bit pixels as RGBA (alpha
// kept), 24-bit pixels as RGB, 8-bit pixels as grey levels. False when the
// bitmap has no pixels of those depths or the file cannot be written; the
// file is replaced whole or not at all.
bool SaveBitmapToPNG(const IBitmap& bitmap, const char* path);

} // namespace Graphics
} // namespace Tavrel
