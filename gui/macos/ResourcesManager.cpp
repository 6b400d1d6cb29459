/*
 * Creates the process's shared resource manager on first use and serves cursors from a path-keyed
 * cache that owns both its key texts and its cursor objects. A miss creates a cursor and caches a
 * clone of it, a hit clones the cached one, so the caller deletes its cursor independently of the
 * cache. Destruction goes through ReleaseResources as well.
 */
#include "gui/macos/ResourcesManager.h"

#include <cstring>

#include "gui/NativeFacade.h"

namespace Tavrel {
namespace GUI {

CResourcesManager& CResourcesManager::GetInstance()
{
    static CResourcesManager instance;
    return instance;
}

CResourcesManager::CResourcesManager() { m_cursors.max_load_factor(CoreUtilities::kMaxLoadFactor); }

CResourcesManager::~CResourcesManager() { ReleaseResources(true); }

Graphics::CFontManager& CResourcesManager::GetFontManager() { return Graphics::GetDefaultFontManager(); }

ICursor* CResourcesManager::GetCursor(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    auto found = m_cursors.find(path);
    if (found != m_cursors.end())
        return found->second->Clone();
    ICursor* cursor = CreateImageFileCursor(path);
    if (cursor == nullptr)
        return nullptr;
    // The map stores just the pointer, so it needs a copy that outlives the caller's text,
    // terminator included.
    const std::size_t length = std::strlen(path);
    char* key = new char[length + 1];
    std::memcpy(key, path, length + 1);
    m_cursors.emplace(key, cursor->Clone());
    return cursor;
}

ICursor* CResourcesManager::CreateImageFileCursor(const char* path)
{
    void* native = GUI::CreateImageFileCursor(path);
    return native != nullptr ? new CCursor(native) : nullptr;
}

void CResourcesManager::ReleaseResources(bool all)
{
    graphicResources.ReleaseBitmaps(all);
    // The flag affects the bitmaps alone; cached cursors go either way.
    for (auto& entry : m_cursors)
    {
        delete entry.second;
        delete[] entry.first;
    }
    m_cursors.clear();
}

ICursor* CreateSystemCursor(int systemCursor)
{
    void* native = RetainSystemCursor(systemCursor);
    return native != nullptr ? new CCursor(native) : nullptr;
}

} // namespace GUI
} // namespace Tavrel
