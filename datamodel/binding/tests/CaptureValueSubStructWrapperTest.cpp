/*
 * Checks wrappers that present one integer member of an owner's structure property as a double
 * value of its own. A write reads the whole structure, replaces the one member and hands the whole
 * structure back, so the owner here counts reads and records writes to make that round trip
 * visible. The tests then cover number conversion, who announces a change, and what remains when
 * the owner or an accessor is absent.
 */
#include "datamodel/binding/CaptureValueSubStructWrapper.h"

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "foundation/core/Geometry.h"

namespace Tavrel {
namespace DataModel {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Core::C2DVector;
using Objects::CParamInfo;
using Objects::IConstParamInfo;
using Testing::CEventLog;

// An owner with one structure property of each kind; every whole-structure
// write is recorded.
class CPlacedThing
{
public:
    C2DPoint GetPosition() const
    {
        // Counted in a const getter, hence the mutable counter.
        ++reads;
        return position;
    }
    void SetPosition(const C2DPoint& value)
    {
        writes.push_back(value);
        position = value;
    }
    C2DSize GetSize() const { return size; }
    void SetSize(const C2DSize& value) { size = value; }
    C2DVector GetOffset() const { return offset; }
    void SetOffset(const C2DVector& value) { offset = value; }

    // All six starting numbers differ, so a mixed-up member or structure shows in the result.
    C2DPoint position{40, 70};
    C2DSize size{100, 30};
    C2DVector offset{-2, 5};
    mutable int reads = 0;
    std::vector<C2DPoint> writes;
    // The setters do not raise this event; tests notify it by hand to play an owner that announces
    // its changes.
    Core::CEventProvider moved;
};

typedef TCaptureValueSubStructWrapper<CPlacedThing, IConstParamInfo, CParamInfo, C2DPoint, int, int> CPointMember;
typedef TCaptureValueSubStructWrapper<CPlacedThing, IConstParamInfo, CParamInfo, C2DSize, int, int> CSizeMember;
typedef TCaptureValueSubStructWrapper<CPlacedThing, IConstParamInfo, CParamInfo, C2DVector, int, int> CVectorMember;
typedef TConstCaptureValueSubStructWrapper<CPlacedThing, IConstParamInfo, CParamInfo, C2DPoint, int> CConstPointMember;

// The caller owns the result. Without an event the wrapper announces its own writes; with one, it
// leaves the announcing to the owner.
CPointMember* MakeX(CPlacedThing& thing, Core::IEventProvider* changed = nullptr)
{
    return new CPointMember(&thing, &CPlacedThing::GetPosition, &CPlacedThing::SetPosition, &C2DPoint::GetX,
                            &C2DPoint::SetX, nullptr, nullptr, changed, nullptr, nullptr);
}

CPointMember* MakeY(CPlacedThing& thing)
{
    return new CPointMember(&thing, &CPlacedThing::GetPosition, &CPlacedThing::SetPosition, &C2DPoint::GetY,
                            &C2DPoint::SetY, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(SubStructWrapper, WritingOneMemberKeepsTheOtherAsJustRead)
{
    CPlacedThing thing;
    std::unique_ptr<CPointMember> x(MakeX(thing));
    std::unique_ptr<CPointMember> y(MakeY(thing));
    EXPECT_EQ(40.0, x->GetValue());
    EXPECT_EQ(70.0, y->GetValue());

    // Someone else moves y between the two writes: the x write carries the y
    // it reads at that moment, not the one seen earlier.
    thing.position.y = 75;
    const int readsBefore = thing.reads;
    x->SetValue(12.0);
    // One read per write: the structure is fetched afresh, and only once.
    EXPECT_EQ(readsBefore + 1, thing.reads);
    ASSERT_EQ(1u, thing.writes.size());
    // 12 is the value written and 75 the y read during the write; a structure remembered from the
    // first reads would have put 70 back.
    EXPECT_EQ(C2DPoint(12, 75), thing.writes[0]);
    EXPECT_EQ(75.0, y->GetValue());
}

// Writes the second member of one structure and the first of another, and checks that the
// neighbours, 100 and 5, stay as they were.
TEST(SubStructWrapper, MembersOfEveryStructureTruncateTowardZeroAndSaturate)
{
    struct SCase
    {
        double written;
        int stored;
    };
    // Fractions are cut, so -3.5 gives -3 and not -4. Values beyond the int range stop at its
    // limits and NaN becomes 0; a plain cast of these to int would be undefined behaviour.
    const SCase cases[] = {{10.7, 10},       {-3.5, -3},        {-0.9, 0},
                           {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::numeric_limits<double>::infinity(), INT_MAX},
                           {std::nan(""), 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.written);
        CPlacedThing thing;
        CSizeMember height(&thing, &CPlacedThing::GetSize, &CPlacedThing::SetSize, &C2DSize::GetHeight,
                           &C2DSize::SetHeight, nullptr, nullptr, nullptr, nullptr, nullptr);
        CVectorMember dx(&thing, &CPlacedThing::GetOffset, &CPlacedThing::SetOffset, &C2DVector::GetDx,
                         &C2DVector::SetDx, nullptr, nullptr, nullptr, nullptr, nullptr);
        height.SetValue(c.written);
        dx.SetValue(c.written);
        EXPECT_EQ(C2DSize(100, c.stored), thing.size);
        EXPECT_EQ(C2DVector(c.stored, 5), thing.offset);
        // Reading back gives the stored integer, so a written 10.7 returns as 10.
        EXPECT_EQ(static_cast<double>(c.stored), height.GetValue());
    }
}

TEST(SubStructWrapper, NotifiesEveryWriteUnlessTheOwnerAnnounces)
{
    CPlacedThing thing;
    std::unique_ptr<CPointMember> own(MakeX(thing));
    std::unique_ptr<CPointMember> relayed(MakeX(thing, &thing.moved));
    CEventLog log;
    log.Watch(own->GetValueChangedEvent(), "own");
    log.Watch(relayed->GetValueChangedEvent(), "relayed");

    own->SetValue(40.0); // unchanged, still announced
    own->SetValue(41.0);
    relayed->SetValue(42.0); // the owner did not announce: nothing
    // Reaches only the wrapper that was given this event, which adds the single "relayed" entry.
    thing.moved.Notify();
    EXPECT_EQ((std::vector<std::string>{"own", "own", "relayed"}), log.Entries());
}

TEST(SubStructWrapper, DisconnectedReadsTheDefaultAndWritesOnlyNotify)
{
    CPlacedThing thing;
    std::unique_ptr<CPointMember> x(MakeX(thing));
    // Gives the info a default of 33, which differs from the owner's 40, so the read below shows
    // where the value came from.
    x->GetWritableInfo().CopyFrom(CParamInfo(Objects::kParamTypeInteger, 0, 500, 33, "X", "", ""));
    CEventLog log;
    log.Watch(x->GetValueChangedEvent(), "changed");
    x->Disconnect();

    EXPECT_EQ(33.0, x->GetValue());
    // With no owner to write to, the value 5 reaches nobody, yet listeners are still told once.
    x->SetValue(5.0);
    EXPECT_TRUE(thing.writes.empty());
    EXPECT_EQ(1u, log.Entries().size());
}

// Changing the field directly tells no one; the wrapper announces when the owner's event fires,
// and a listener reading it then already gets 9.
TEST(SubStructWrapper, ReadOnlyFormFollowsTheOwnerEvent)
{
    CPlacedThing thing;
    CConstPointMember y(&thing, &CPlacedThing::GetPosition, &C2DPoint::GetY, &thing.moved, nullptr, nullptr);
    CEventLog log;
    log.Watch(y.GetValueChangedEvent(), "changed", [&] { return std::to_string(static_cast<int>(y.GetValue())); });
    thing.position.y = 9;
    thing.moved.Notify();
    EXPECT_EQ((std::vector<std::string>{"changed:9"}), log.Entries());
    // No capture events were passed in, and the wrapper then reports no gesture.
    EXPECT_FALSE(y.IsCaptured());
}

// A write needs every accessor of the round trip. Without the member setter there is nothing to
// change in the structure, and without the structure getter the other member would be unknown, so
// in both cases the owner's setter is not called.
TEST(SubStructWrapper, MissingAccessorsReadTheDefaultAndSkipTheOwner)
{
    CPlacedThing thing;
    CPointMember noMemberSetter(&thing, &CPlacedThing::GetPosition, &CPlacedThing::SetPosition, &C2DPoint::GetX,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CPointMember noStructGetter(&thing, nullptr, &CPlacedThing::SetPosition, &C2DPoint::GetX, &C2DPoint::SetX, nullptr,
                                nullptr, nullptr, nullptr, nullptr);
    noStructGetter.GetWritableInfo().SetDefault(0.0);
    noMemberSetter.SetValue(3.0);
    noStructGetter.SetValue(3.0);
    EXPECT_TRUE(thing.writes.empty());
    // Reading does not need the member setter, so the owner's value still comes through.
    EXPECT_EQ(40.0, noMemberSetter.GetValue());
    EXPECT_EQ(0.0, noStructGetter.GetValue());
}

} // namespace
} // namespace DataModel
} // namespace Tavrel
