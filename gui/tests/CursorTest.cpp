/*
 * Checks how cursor objects share and give up a platform cursor. Clones share one record with a
 * count of its own, and the platform cursor is released when the last of them goes. The fixture
 * holds an extra reference to the platform cursor, so its retain count can still be read after
 * every cursor object is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gui/Cursor.h"
#include "gui/CustomWidget.h"
#include "platform/appkit/Services.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::Platform;

namespace {

class CursorTest : public Testing::CPlatformTest
{
protected:
    // A platform cursor of its own (one reference, handed to a cursor
    // object) and one reference the test keeps to watch it.
    NSCursor* MakeCursor()
    {
        // A new object starts with one reference and Retain adds the second. References()
        // therefore gives 2 while the cursor object's reference is outstanding and 1 once it has
        // been released.
        NSCursor* cursor = new NSCursor;
        cursor->Retain();
        m_watched.reset(cursor);
        return cursor;
    }
    long References() const { return m_watched->GetRetainCount(); }

private:
    // The object is reference counted, so the pointer gives back its reference instead of
    // deleting.
    struct CRelease
    {
        void operator()(NSCursor* cursor) const { cursor->Release(); }
    };
    std::unique_ptr<NSCursor, CRelease> m_watched;
};

} // namespace

TEST_F(CursorTest, TheLastOfThreeClonesReleasesThePlatformCursorOnce)
{
    NSCursor* native = MakeCursor();
    auto* original = new CCursor(native);
    ICursor* first = original->Clone();
    // Cloning must also work through a const pointer.
    ICursor* second = static_cast<const CCursor*>(original)->Clone();
    EXPECT_EQ(original->GetReferenceCount(), 3);
    EXPECT_EQ(first->GetNativeCursor(), static_cast<void*>(native));
    EXPECT_EQ(second->GetNativeCursor(), static_cast<void*>(native));
    // Three cursor objects, but still one platform reference between them: cloning raises the
    // shared count, not the retain count.
    EXPECT_EQ(References(), 2);
    delete original;
    delete first;
    EXPECT_EQ(References(), 2) << "one copy still holds it";
    delete second;
    EXPECT_EQ(References(), 1) << "released once, by the last";
}

TEST_F(CursorTest, ANullCursorAndItsCloneHaveNoPlatformCursor)
{
    CCursor empty(static_cast<void*>(nullptr));
    std::unique_ptr<ICursor> clone(empty.Clone());
    EXPECT_EQ(empty.GetNativeCursor(), nullptr);
    EXPECT_EQ(clone->GetNativeCursor(), nullptr);
    // The count is kept even when there is no platform cursor to share.
    EXPECT_EQ(empty.GetReferenceCount(), 2);
}

TEST_F(CursorTest, AttachChangesOnlyThatCopy)
{
    NSCursor* native = MakeCursor();
    CCursor original(native);
    std::unique_ptr<ICursor> copy(original.Clone());
    NSCursor* other = new NSCursor;
    // The original leaves the shared record and starts one of its own with a count of 1. The copy
    // becomes the sole holder of the first cursor, so resetting it below releases that cursor.
    original.Attach(other);
    EXPECT_EQ(original.GetNativeCursor(), static_cast<void*>(other));
    EXPECT_EQ(copy->GetNativeCursor(), static_cast<void*>(native));
    EXPECT_EQ(original.GetReferenceCount(), 1);
    copy.reset();
    EXPECT_EQ(References(), 1);
}

TEST_F(CursorTest, DetachHandsThePlatformCursorOverUnreleased)
{
    NSCursor* native = MakeCursor();
    CCursorAdapter adapter(native);
    std::unique_ptr<ICursor> copy(adapter.Clone());
    EXPECT_EQ(dynamic_cast<CCursorAdapter*>(copy.get()), nullptr) << "a clone is a plain cursor";
    void* taken = adapter.Detach();
    EXPECT_EQ(taken, static_cast<void*>(native));
    EXPECT_EQ(adapter.GetNativeCursor(), nullptr);
    EXPECT_EQ(adapter.Detach(), nullptr);
    EXPECT_EQ(copy->GetNativeCursor(), nullptr) << "the shared record gave it up";
    copy.reset();
    EXPECT_EQ(References(), 2) << "nobody released it";
    // Detach passed the reference to the caller, so the test must give it back itself; the
    // fixture's own reference goes last.
    native->Release();
}

TEST_F(CursorTest, AWidgetKeepsItsOwnCopy)
{
    CCustomWidget widget;
    ASSERT_NE(widget.GetCursor(), nullptr) << "the arrow by default";
    EXPECT_EQ(widget.GetCursor()->GetNativeCursor(), Send<id>(NSCursor::GetNativeClass(), "arrowCursor"));
    NSCursor* native = MakeCursor();
    {
        CCursor given(native);
        widget.SetCursor(&given);
        EXPECT_NE(widget.GetCursor(), &given);
        // The widget stored a clone, which is why the platform cursor survives the end of this
        // block.
        EXPECT_EQ(given.GetReferenceCount(), 2);
    }
    EXPECT_EQ(widget.GetCursor()->GetNativeCursor(), static_cast<void*>(native));
    // Null drops the widget's clone, by now the last holder, and with it the platform reference.
    widget.SetCursor(nullptr);
    EXPECT_EQ(widget.GetCursor(), nullptr);
    EXPECT_EQ(References(), 1);
}
