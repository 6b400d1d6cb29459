#pragma once

// The shared picture cache of skins: every picture file is loaded once and
// kept as a shared bitmap, of which callers get clones; combined pictures
// (a picture with its mask picture), grey mouse masks and alpha masks are
// derived once and kept too, until the cache is released.
//
// Every operation that returns a bitmap returns a new object that the
// caller deletes; the cache keeps its own clone, so a cached bitmap that
// nobody else holds has a reference count of 1. A picture that failed to
// load is remembered as failed and not tried again until ReleaseBitmaps
// with `all`. A null or empty path gives null.
//
// GUI thread only; nothing is locked.

#include <boost/unordered_map.hpp>

#include "foundation/core/StringHash.h"
#include "graphics/Bitmap.h"

namespace Tavrel {
namespace Graphics {

class CGraphicResourcesManager
{
public:
    CGraphicResourcesManager();
    CGraphicResourcesManager(const CGraphicResourcesManager&) = delete;
    CGraphicResourcesManager& operator=(const CGraphicResourcesManager&) = delete;
    virtual ~CGraphicResourcesManager();

    // The picture of the file (LoadImageFile), and whether it has
    // transparency.
    ISharedBitmap* GetBitmap(const char* path, bool* hasTransparency = nullptr);
    // The picture combined with its mask picture (always transparent); the
    // plain picture when the mask cannot be had (nothing is kept for the
    // pair then), and GetBitmap without a mask path.
    ISharedBitmap* GetMaskedBitmap(const char* path, const char* maskPath, bool* hasTransparency = nullptr);
    // An 8-bit grey copy of the picture, for deciding where it reacts to
    // the mouse.
    ISharedBitmap* GetMaskBitmap(const char* path);
    // The picture's alphas as an 8-bit grey bitmap; null for a picture
    // without transparency (not kept).
    ISharedBitmap* GetAlphaMask(const char* path);

    // With `all`, forgets everything, failed loads included; without, only
    // what nobody outside the cache holds any more.
    void ReleaseBitmaps(bool all);

    // Loaded and combined without the cache. `maskMissing` tells that the
    // plain picture came back because the mask could not be loaded.
    ISharedBitmap* CombineMaskedBitmap(const char* path, const char* maskPath, bool* maskMissing,
                                       bool* hasTransparency);
    static ISharedBitmap* LoadBitmap(const char* path, bool* hasTransparency = nullptr);
    static ISharedBitmap* LoadMaskedBitmap(const char* path, const char* maskPath, bool* maskMissing = nullptr,
                                           bool* hasTransparency = nullptr);

    // Entries kept, failed loads included.
    int GetPictureEntryCount() const { return static_cast<int>(m_pictures.size()); }
    int GetMaskEntryCount() const { return static_cast<int>(m_masks.size()); }

private:
    struct CPicture
    {
        ISharedBitmap* bitmap; // null: the load failed
        bool hasTransparency;
    };

    typedef boost::unordered_map<const char*, ISharedBitmap*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CMasks;
    typedef boost::unordered_map<const char*, CPicture, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CPictures;

    // Each map keeps its own new[] copy of a key.
    static const char* CopyKey(const char* key);
    void StorePicture(const char* key, const ISharedBitmap* bitmap, bool hasTransparency);
    void StoreMask(const char* key, const ISharedBitmap& bitmap);

    CMasks m_masks;
    CPictures m_pictures;
};

} // namespace Graphics
} // namespace Tavrel
