#pragma once

// Mouse cursors of widgets. A cursor object wraps one platform cursor and is
// copied cheaply: copies (Clone) share one counted record, and the platform
// cursor is released when the last copy goes. A widget keeps its own copy of
// the cursor it is given. GUI thread only.

#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace GUI {

namespace Private {

// Shared by the copies of one cursor.
struct CCursorRecord
{
    // Releases the platform cursor with the last reference.
    bool owned = true;
    // Notified after every change of the count.
    Core::CEventProvider changed;
    void* native = nullptr;
    int count = 1;

    explicit CCursorRecord(void* native_) : native(native_) {}
    void AddReference();
    // Frees the record (and releases the cursor when owned) at 0.
    void Release();
};

} // namespace Private

class ICursor
{
public:
    // The platform cursor; null when there is none.
    virtual void* GetNativeCursor() = 0;
    virtual const void* GetNativeCursor() const = 0;
    // A new cursor sharing this one's platform cursor; the caller deletes it.
    virtual ICursor* Clone() = 0;
    virtual ICursor* Clone() const = 0;
    virtual ~ICursor() = default;
};

class CCursor : public virtual ICursor
{
public:
    // Takes over one reference of the cursor (may be null).
    explicit CCursor(void* nativeCursor);
    // Shares the record (may be null).
    explicit CCursor(Private::CCursorRecord* record);
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    ~CCursor() override;

    void* GetNativeCursor() override;
    const void* GetNativeCursor() const override;
    // A plain CCursor over the same record; without a record, one with an
    // empty owned record.
    ICursor* Clone() override;
    ICursor* Clone() const override;

    // This copy alone takes a new record with the cursor; the others keep
    // theirs.
    virtual void Attach(void* nativeCursor);

    // The count of the shared record; 0 without one.
    int GetReferenceCount() const { return m_record != nullptr ? m_record->count : 0; }

protected:
    Private::CCursorRecord* m_record;
};

class CCursorAdapter : public CCursor
{
public:
    explicit CCursorAdapter(void* nativeCursor) : CCursor(nativeCursor) {}

    // Takes the platform cursor out of the record without releasing it and
    // leaves the adapter without a record; null when there is none.
    virtual void* Detach();
};

} // namespace GUI
} // namespace Tavrel
