/*
 * Encodes a bitmap's pixels as PNG through cairo and then puts the finished file in place. The
 * bitmap's buffer is lent to a cairo image surface without a copy, and the encoder's output
 * gathers in memory through a stream callback. The path is written only after the whole encoding
 * has succeeded, so an earlier failure returns false with nothing written.
 */
#include "graphics/ImageSaving.h"

#include <vector>

#include <cairo.h>

#include "foundation/system/AtomicFile.h"

#include "graphics/Bitmap.h"
#include "graphics/BitmapContext.h"
#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Graphics {

namespace {

// cairo hands over the PNG in pieces, in file order, so each call adds to the end of the vector
// passed as `closure`.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(),
                                                             data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

bool SaveBitmapToPNG(const IBitmap& bitmap, const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    CGContextRef context = AsBitmapContext(bitmap.GetNativeBitmap());
    void* data = GetBitmapContextData(context);
    // A bitmap without a context also ends here, since null passes through both calls above.
    if (data == nullptr)
        return false;
    const Core::C2DSize size = GetBitmapContextSize(context);
    cairo_format_t format;
    switch (GetBitmapContextBitsPerPixel(context))
    {
    case 32:
        // 24-bit bitmaps are stored as 32-bit pixels whose first byte is
        // skipped.
        format = CGBitmapContextGetAlphaInfo(context) == kCGImageAlphaPremultipliedFirst ? CAIRO_FORMAT_ARGB32
                                                                                         : CAIRO_FORMAT_RGB24;
        break;
    case 8:
    case 1:
        format = CAIRO_FORMAT_A8;
        break;
    default:
        return false;
    }
    const int stride = static_cast<int>(CGBitmapContextGetBytesPerRow(context));
    // With shorter rows cairo would read past the end of each row. For a width of 5 it wants 20
    // bytes at 32 bits and 8 bytes at 8 bits.
    if (stride < cairo_format_stride_for_width(format, size.width))
        return false;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format,
                                                                   size.width, size.height, stride);
    // The file is encoded whole first and then put in place at once, so a
    // failed write leaves any earlier file as it was.
    std::vector<unsigned char> file;
    bool encoded = false;
    // cairo reports a refused buffer through the surface's status, not through a null pointer.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        encoded = cairo_surface_write_to_png_stream(surface, &AppendBytes, &file) == CAIRO_STATUS_SUCCESS;
    // Ends only the loan: the pixels still belong to the bitmap.
    cairo_surface_destroy(surface);
    return encoded && System::WriteFileAtomically(path, file.data(), file.size());
}

} // namespace Graphics
} // namespace Tavrel
