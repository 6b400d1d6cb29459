/*
 * Counts the sharers of one platform handle; the last release frees the handle, if owned, and then
 * the record itself.
 */
#include "graphics/NativeRecord.h"

#include "graphics/BitmapContext.h"

namespace Tavrel {
namespace Graphics {

CNativeRecord::CNativeRecord(CFTypeRef native) : m_owned(true), m_native(native), m_count(1) {}

void CNativeRecord::AddReference()
{
    ++m_count;
    m_event.Notify();
}

void CNativeRecord::Release()
{
    --m_count;
    // Must precede the delete, as the event is a member.
    m_event.Notify();
    if (m_count > 0)
        return;
    if (m_owned)
        SafeRelease(m_native);
    delete this;
}

} // namespace Graphics
} // namespace Tavrel
