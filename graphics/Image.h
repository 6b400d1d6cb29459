#pragma once

// Immutable platform images (CGImage) that bitmaps produce, shared between
// copies through one record (graphics/NativeRecord.h).

#include "foundation/core/Geometry.h"
#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Graphics {

class CNativeRecord;

class IImage
{
public:
    virtual CGImageRef GetNativeImage() = 0;
    virtual CGImageRef GetNativeImage() const = 0;
    // 0 x 0 without an image.
    virtual Core::C2DSize GetSize() const = 0;
    // 0 without an image.
    virtual int GetBitsPerPixel() const = 0;
    virtual ~IImage() = default;
};

class ISharedImage : public virtual IImage
{
public:
    // A new image over the same record; the caller deletes it.
    virtual ISharedImage* CloneShared() = 0;
    virtual ISharedImage* CloneShared() const = 0;
    virtual int GetReferenceCount() const = 0;
};

class CImage : public virtual IImage
{
public:
    // A new owned record holding the image (which may be null), count 1.
    explicit CImage(CGImageRef image);
    // Shares the record, adding a reference.
    explicit CImage(CNativeRecord* record);
    ~CImage() override;

    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    CGImageRef GetNativeImage() override;
    CGImageRef GetNativeImage() const override;
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;

protected:
    CNativeRecord* m_record;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
    explicit CSharedImage(CGImageRef image) : CImage(image) {}
    explicit CSharedImage(CNativeRecord* record) : CImage(record) {}

    ISharedImage* CloneShared() override;
    ISharedImage* CloneShared() const override;
    int GetReferenceCount() const override;
};

} // namespace Graphics
} // namespace Tavrel
