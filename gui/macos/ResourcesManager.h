#pragma once

// The GUI's shared resources, one object per process: the graphic resources
// manager with its picture and mask caches (reachable directly, as the skin
// interface builder uses it), a cache of cursors made from image files, and
// the process-wide font manager. Skin widgets load their pictures through it
// and let go of what nobody uses any more once a skin has loaded and when a
// skin widget goes. What callers were handed (cursor clones, shared
// pictures) outlives the caches' entries.
//
// Cursors are not made from image files on this platform: GetCursor and
// CreateImageFileCursor answer null and keep nothing.
//
// Made on first use (thread-safe), destroyed at process exit; otherwise GUI
// thread only, without locks.

#include <boost/unordered_map.hpp>

#include "foundation/core/StringHash.h"
#include "graphics/FontManager.h"
#include "graphics/GraphicResourcesManager.h"
#include "gui/Cursor.h"

namespace Tavrel {
namespace GUI {

class CResourcesManager
{
public:
    static CResourcesManager& GetInstance();

    CResourcesManager();
    CResourcesManager(const CResourcesManager&) = delete;
    CResourcesManager& operator=(const CResourcesManager&) = delete;
    virtual ~CResourcesManager();

    Graphics::CFontManager& GetFontManager();
    // A new cursor (the caller's) made from the image file, kept under the
    // path for the next call; null for a null or empty path or when no
    // cursor can be made.
    ICursor* GetCursor(const char* path);
    // The same without the cache.
    ICursor* CreateImageFileCursor(const char* path);
    // Pictures that nobody holds (all of them with `all`), and every cached
    // cursor.
    void ReleaseResources(bool all);

    int GetCursorEntryCount() const { return static_cast<int>(m_cursors.size()); }

private:
    boost::unordered_map<const char*, ICursor*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals> m_cursors;

public:
    Graphics::CGraphicResourcesManager graphicResources;
};

// A new cursor (the caller's) holding one reference of the platform's cursor
// for the system cursor id (0 is the arrow); null when there is none.
ICursor* CreateSystemCursor(int systemCursor);

} // namespace GUI
} // namespace Tavrel
