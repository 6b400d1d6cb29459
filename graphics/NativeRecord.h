#pragma once

// The record that bitmap and image objects share: one platform handle, an
// owned flag and a plain reference count (bitmaps and images belong to one
// thread at a time). The record's event is notified after every change of
// the count; no operation hands it out.

#include "foundation/core/EventProvider.h"
#include "platform/corefoundation/CoreFoundation.h"

namespace Tavrel {
namespace Graphics {

class CNativeRecord
{
public:
    // Owned, count 1.
    explicit CNativeRecord(CFTypeRef native);

    CNativeRecord(const CNativeRecord&) = delete;
    CNativeRecord& operator=(const CNativeRecord&) = delete;

    void AddReference();
    // The release that takes the count to 0 releases the handle (when the
    // record owns it) and deletes the record.
    void Release();
    int GetReferenceCount() const { return m_count; }

    CFTypeRef GetNative() const { return m_native; }
    // Forgets the handle without releasing it.
    void ClearNative() { m_native = nullptr; }
    bool IsOwned() const { return m_owned; }
    void SetOwned(bool owned) { m_owned = owned; }

private:
    ~CNativeRecord() = default;

    bool m_owned;
    Core::CEventProvider m_event;
    CFTypeRef m_native;
    int m_count;
};

} // namespace Graphics
} // namespace Tavrel
