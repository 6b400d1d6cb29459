/*
 * Looks a picture up under a text key, loads or derives it on a miss, stores a clone and hands the
 * caller a separate object. Plain and combined pictures share one map, grey and alpha masks the
 * other. Derived bitmaps are built from what GetBitmap returns, so their sources end up cached as
 * well. LoadBitmap and LoadMaskedBitmap touch neither map. Entries stay until ReleaseBitmaps drops
 * them, which the destructor asks for all of them.
 */
#include "graphics/GraphicResourcesManager.h"

#include <cstring>
#include <string>

#include "graphics/ImageLoading.h"

namespace Tavrel {
namespace Graphics {

namespace {

bool IsEmpty(const char* path) { return path == nullptr || *path == 0; }

// Lets callers pass null for an answer they do not need.
void SetFlag(bool* flag, bool value)
{
    if (flag != nullptr)
        *flag = value;
}

} // namespace

CGraphicResourcesManager::CGraphicResourcesManager()
{
    m_masks.max_load_factor(CoreUtilities::kMaxLoadFactor);
    m_pictures.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

CGraphicResourcesManager::~CGraphicResourcesManager() { ReleaseBitmaps(true); }

// The maps store only the pointer, so a key has to outlive the caller's string. Copying length + 1
// bytes takes the terminating zero along, and ReleaseBitmaps frees the copy with delete[].
const char* CGraphicResourcesManager::CopyKey(const char* key)
{
    const std::size_t length = std::strlen(key);
    char* copy = new char[length + 1];
    std::memcpy(copy, key, length + 1);
    return copy;
}

// A null bitmap is stored as null and marks a failed load; otherwise the entry gets a clone of its
// own, so the caller may delete the bitmap passed in.
void CGraphicResourcesManager::StorePicture(const char* key, const ISharedBitmap* bitmap, bool hasTransparency)
{
    m_pictures.emplace(CopyKey(key), CPicture{bitmap != nullptr ? bitmap->CloneShared() : nullptr, hasTransparency});
}

void CGraphicResourcesManager::StoreMask(const char* key, const ISharedBitmap& bitmap)
{
    m_masks.emplace(CopyKey(key), bitmap.CloneShared());
}

ISharedBitmap* CGraphicResourcesManager::LoadBitmap(const char* path, bool* hasTransparency)
{
    SetFlag(hasTransparency, false);
    if (IsEmpty(path))
        return nullptr;
    bool transparent = false;
    CGContextRef context = LoadImageFile(path, &transparent);
    if (context == nullptr)
        return nullptr;
    SetFlag(hasTransparency, transparent);
    return new CSharedBitmap(context);
}

ISharedBitmap* CGraphicResourcesManager::GetBitmap(const char* path, bool* hasTransparency)
{
    // Cleared first, so that the early returns for an empty path or a failed picture leave the
    // answer false.
    SetFlag(hasTransparency, false);
    if (IsEmpty(path))
        return nullptr;
    auto found = m_pictures.find(path);
    if (found != m_pictures.end())
    {
        // A remembered failure is answered here without going to the file again.
        if (found->second.bitmap == nullptr)
            return nullptr;
        SetFlag(hasTransparency, found->second.hasTransparency);
        return found->second.bitmap->CloneShared();
    }
    // A local flag is needed because the cache must record the transparency even when the caller
    // passed no pointer for it.
    bool transparent = false;
    ISharedBitmap* bitmap = LoadBitmap(path, &transparent);
    // Stored even when the bitmap is null, which is what keeps a failed file from being tried at
    // each call.
    StorePicture(path, bitmap, transparent);
    SetFlag(hasTransparency, transparent);
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManager::GetMaskedBitmap(const char* path, const char* maskPath,
                                                         bool* hasTransparency)
{
    if (IsEmpty(maskPath))
        return GetBitmap(path, hasTransparency);
    SetFlag(hasTransparency, false);
    if (IsEmpty(path))
        return nullptr;
    // The pair shares the map with plain pictures, so the separator keeps its key apart from
    // either path: "a.png" with "b.png" is kept under "a.png<+>b.png".
    const std::string key = std::string(path) + "<+>" + maskPath;
    auto found = m_pictures.find(key.c_str());
    if (found != m_pictures.end())
    {
        if (found->second.bitmap == nullptr)
            return nullptr;
        SetFlag(hasTransparency, found->second.hasTransparency);
        return found->second.bitmap->CloneShared();
    }
    bool transparent = false;
    ISharedBitmap* picture = GetBitmap(path, &transparent);
    if (picture == nullptr)
    {
        // The failure is remembered for the pair too, so the next call ends at the lookup above.
        StorePicture(key.c_str(), nullptr, false);
        return nullptr;
    }
    ISharedBitmap* mask = GetBitmap(maskPath);
    // Without an entry for the pair, later calls come this way again; GetBitmap remembers the
    // failed mask, however, so its file is not read each time.
    if (mask == nullptr)
    {
        SetFlag(hasTransparency, transparent);
        return picture;
    }
    CDIBBitmap* combined = CombineImageWithMask(*picture, *mask);
    // These are this call's own clones; the cache still holds the entries for both sources.
    delete picture;
    delete mask;
    StorePicture(key.c_str(), combined, true);
    SetFlag(hasTransparency, true);
    return combined;
}

ISharedBitmap* CGraphicResourcesManager::GetMaskBitmap(const char* path)
{
    if (IsEmpty(path))
        return nullptr;
    auto found = m_masks.find(path);
    if (found != m_masks.end())
        return found->second->CloneShared();
    ISharedBitmap* picture = GetBitmap(path);
    // No mask entry marks the failure, since the picture's own entry already does; the entries of
    // this map are therefore never null.
    if (picture == nullptr)
        return nullptr;
    // The platform turns the colours into grey on the way.
    CDIBBitmap* grey = new CDIBBitmap(picture->GetSize(), 1);
    CopyBitmapInto(*picture, *grey, nullptr, Core::C2DPoint(0, 0));
    delete picture;
    StoreMask(path, *grey);
    return grey;
}

ISharedBitmap* CGraphicResourcesManager::GetAlphaMask(const char* path)
{
    if (IsEmpty(path))
        return nullptr;
    // Grey copies are kept in the same map under the bare path, so the suffix tells the two kinds
    // of mask apart.
    const std::string key = std::string(path) + ":alpha";
    auto found = m_masks.find(key.c_str());
    if (found != m_masks.end())
        return found->second->CloneShared();
    bool transparent = false;
    ISharedBitmap* picture = GetBitmap(path, &transparent);
    // Null stands both for a picture that failed and for one without transparency; either way the
    // next call asks GetBitmap again, which answers from its entry.
    CDIBBitmap* mask = picture != nullptr && transparent ? ExtractAlphaMask(*picture) : nullptr;
    delete picture;
    if (mask != nullptr)
        StoreMask(key.c_str(), *mask);
    return mask;
}

void CGraphicResourcesManager::ReleaseBitmaps(bool all)
{
    for (auto it = m_masks.begin(); it != m_masks.end();)
    {
        // A count of 1 means that only the cache's own clone is left.
        if (all || it->second->GetReferenceCount() == 1)
        {
            // The key is taken out before the erase, which invalidates the iterator, and freed
            // after it, so the map never holds a pointer to freed text.
            const char* key = it->first;
            delete it->second;
            it = m_masks.erase(it);
            delete[] key;
        }
        else
        {
            ++it;
        }
    }
    for (auto it = m_pictures.begin(); it != m_pictures.end();)
    {
        ISharedBitmap* bitmap = it->second.bitmap;
        // Failed loads stay remembered unless everything goes.
        if (all || (bitmap != nullptr && bitmap->GetReferenceCount() == 1))
        {
            const char* key = it->first;
            delete bitmap;
            it = m_pictures.erase(it);
            delete[] key;
        }
        else
        {
            ++it;
        }
    }
}

namespace {

// The picture with its mask, taking both; the plain picture when there is
// no mask.
ISharedBitmap* Combine(ISharedBitmap* picture, bool transparent, ISharedBitmap* mask, bool* maskMissing,
                       bool* hasTransparency)
{
    if (picture == nullptr)
    {
        delete mask;
        return nullptr;
    }
    // An empty mask path ends here as well, because both ways of getting the mask answer it with
    // null.
    if (mask == nullptr)
    {
        SetFlag(maskMissing, true);
        SetFlag(hasTransparency, transparent);
        return picture;
    }
    CDIBBitmap* combined = CombineImageWithMask(*picture, *mask);
    delete picture;
    delete mask;
    SetFlag(hasTransparency, true);
    return combined;
}

} // namespace

// Both sources come from GetBitmap and so enter the cache, while the combination is built anew at
// each call.
ISharedBitmap* CGraphicResourcesManager::CombineMaskedBitmap(const char* path, const char* maskPath,
                                                             bool* maskMissing, bool* hasTransparency)
{
    SetFlag(maskMissing, false);
    SetFlag(hasTransparency, false);
    bool transparent = false;
    ISharedBitmap* picture = GetBitmap(path, &transparent);
    ISharedBitmap* mask = picture != nullptr ? GetBitmap(maskPath) : nullptr;
    return Combine(picture, transparent, mask, maskMissing, hasTransparency);
}

ISharedBitmap* CGraphicResourcesManager::LoadMaskedBitmap(const char* path, const char* maskPath, bool* maskMissing,
                                                          bool* hasTransparency)
{
    SetFlag(maskMissing, false);
    SetFlag(hasTransparency, false);
    bool transparent = false;
    ISharedBitmap* picture = LoadBitmap(path, &transparent);
    // The mask is tried only once the picture is there, so a missing picture returns null with
    // `maskMissing` still false.
    ISharedBitmap* mask = picture != nullptr ? LoadBitmap(maskPath) : nullptr;
    return Combine(picture, transparent, mask, maskMissing, hasTransparency);
}

} // namespace Graphics
} // namespace Tavrel
