/*
 * Wraps a platform image in a counted record that several image objects can share. Each object
 * holds one reference from construction to destruction, and the queries treat a missing record
 * like a record without an image.
 */
#include "graphics/Image.h"

#include "graphics/NativeRecord.h"

namespace Tavrel {
namespace Graphics {

CImage::CImage(CGImageRef image) : m_record(new CNativeRecord(image)) {}

CImage::CImage(CNativeRecord* record) : m_record(record)
{
    // Paired with the Release in the destructor; a clone made from a record with count 1 brings it
    // to 2.
    if (m_record != nullptr)
        m_record->AddReference();
}

CImage::~CImage()
{
    if (m_record != nullptr)
        m_record->Release();
}

CGImageRef CImage::GetNativeImage()
{
    return m_record != nullptr ? static_cast<CGImageRef>(const_cast<void*>(m_record->GetNative())) : nullptr;
}

CGImageRef CImage::GetNativeImage() const { return const_cast<CImage*>(this)->GetNativeImage(); }

Core::C2DSize CImage::GetSize() const
{
    CGImageRef image = GetNativeImage();
    if (image == nullptr)
        return Core::C2DSize(0, 0);
    const float width = static_cast<float>(CGImageGetWidth(image));
    const float height = static_cast<float>(CGImageGetHeight(image));
    return Core::C2DSize(static_cast<int>(width + 0.5f), static_cast<int>(height + 0.5f));
}

int CImage::GetBitsPerPixel() const
{
    CGImageRef image = GetNativeImage();
    return image != nullptr ? static_cast<int>(CGImageGetBitsPerPixel(image)) : 0;
}

ISharedImage* CSharedImage::CloneShared()
{
    // The cast selects the constructor that makes a new, empty record, so the clone of an image
    // without a record does have one.
    if (m_record == nullptr)
        return new CSharedImage(static_cast<CGImageRef>(nullptr));
    return new CSharedImage(m_record);
}

ISharedImage* CSharedImage::CloneShared() const { return const_cast<CSharedImage*>(this)->CloneShared(); }

int CSharedImage::GetReferenceCount() const { return m_record != nullptr ? m_record->GetReferenceCount() : 0; }

} // namespace Graphics
} // namespace Tavrel
