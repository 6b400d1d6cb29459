/*
 * Implements cursor handles over one counted heap record that deletes itself when its count
 * reaches zero. Building, cloning and destroying handles moves the count, and listeners hear of
 * each change. Attach and Detach instead part a handle from its record.
 */
#include "gui/Cursor.h"

#include "platform/corefoundation/CoreFoundation.h"

namespace Tavrel {
namespace GUI {

namespace Private {

void CCursorRecord::AddReference()
{
    ++count;
    changed.Notify();
}

void CCursorRecord::Release()
{
    --count;
    // Notified before the zero test, so the record still exists for listeners even when the last
    // reference goes.
    changed.Notify();
    if (count > 0)
        return;
    if (owned && native != nullptr)
        CFRelease(native);
    delete this;
}

} // namespace Private

CCursor::CCursor(void* nativeCursor) : m_record(new Private::CCursorRecord(nativeCursor)) {}

CCursor::CCursor(Private::CCursorRecord* record) : m_record(record)
{
    if (m_record != nullptr)
        m_record->AddReference();
}

CCursor::~CCursor()
{
    if (m_record != nullptr)
        m_record->Release();
}

void* CCursor::GetNativeCursor() { return m_record != nullptr ? m_record->native : nullptr; }

const void* CCursor::GetNativeCursor() const { return m_record != nullptr ? m_record->native : nullptr; }

ICursor* CCursor::Clone()
{
    if (m_record == nullptr)
        return new CCursor(static_cast<void*>(nullptr));
    return new CCursor(m_record);
}

ICursor* CCursor::Clone() const { return const_cast<CCursor*>(this)->Clone(); }

void CCursor::Attach(void* nativeCursor)
{
    if (m_record != nullptr)
        m_record->Release();
    m_record = new Private::CCursorRecord(nativeCursor);
}

void* CCursorAdapter::Detach()
{
    if (m_record == nullptr)
        return nullptr;
    void* native = m_record->native;
    // Cleared first so that Release finds nothing to pass to CFRelease; copies sharing the record
    // answer null from here on.
    m_record->native = nullptr;
    m_record->Release();
    m_record = nullptr;
    return native;
}

} // namespace GUI
} // namespace Tavrel
