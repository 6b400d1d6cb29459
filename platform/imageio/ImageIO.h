#pragma once

// The image reader of the platform frameworks: image sources over files,
// which give their pictures as images.
//
// PNG is the one format read. A file is taken for PNG by its content (the
// PNG signature), whatever its name says; any other content has no image,
// and neither has a PNG that cannot be decoded or is larger than
// kCGImageSourceMaxSide on a side. Images come in the 32-bit layout of
// premultiplied alpha first (bytes B, G, R, A) over the device RGB space.

#include <cstddef>

#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/CFURL.h"
#include "platform/coregraphics/CoreGraphics.h"

extern "C" {

typedef struct CGImageSource* CGImageSourceRef;

// Option keys. Images are always decoded in full when asked for and never
// kept by the source, whatever the options say.
extern const CFStringRef kCGImageSourceShouldCache;

const std::size_t kCGImageSourceMaxSide = 16384;
// The largest file a source reads.
const std::size_t kCGImageSourceMaxFileBytes = 256u * 1024 * 1024;

// A new source (one reference, the caller's) over the file's bytes as they
// are now; null when the URL is not a file URL or the file cannot be read,
// is not a regular file (a device or a pipe is never read) or is larger than
// kCGImageSourceMaxFileBytes.
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);

// 1 for PNG content, 0 for anything else.
std::size_t CGImageSourceGetCount(CGImageSourceRef source);

// A new image of picture `index` (one reference, the caller's); null when
// there is none or it cannot be decoded.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, std::size_t index, CFDictionaryRef options);

} // extern "C"
