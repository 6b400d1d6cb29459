/*
 * Checks snapshots that reuse the value holders of the snapshot before them, and the deltas built
 * from two such snapshots. Test data comes from small writer functions that run against a stream.
 * A first snapshot is filled, then a second is chained to it by pointer and written, so the order
 * matters: a value is matched against the previous snapshot while it is being written. Reuse is
 * checked by comparing holder addresses, and BuildDelta by the names it leaves in its target and
 * by the incremental mark. The tables run one test body over many pairs of writers.
 */
#include "serialization/IncrementalMemoryDataObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/containers/NamedAttributes.h"

namespace {

using namespace Tavrel::Serialization;
typedef CIncrementalMemDataObject CSnapshot;
// The result stands for the success of the whole write. Wrapped in CWriter it becomes the result
// of Serialize, so a function that returns false plays a failing serializer.
typedef std::function<bool(IWriteDataStream&)> FWrite;

// An ISerialize made of a function.
class CWriter : public virtual ISerialize
{
public:
    // The function is taken by value and moved in, so a temporary lambda can be passed. Variables
    // that the lambda captures by reference must still outlive the write.
    explicit CWriter(FWrite write) : m_write(std::move(write)) {}
    bool Serialize(IWriteDataStream& stream) const override { return m_write(stream); }

private:
    FWrite m_write;
};

// Finds names by asking HasValue for each candidate, so an entry outside the list goes unnoticed.
// BuildDeltaCases therefore also compares GetCount with the size of the expected set.
std::set<std::string> Names(const CSnapshot& snapshot, std::initializer_list<const char*> candidates)
{
    std::set<std::string> names;
    for (const char* name : candidates)
    {
        if (snapshot.HasValue(name))
            names.insert(name);
    }
    return names;
}

// ---------------------------------------------------------------------------
// Sharing with the previous snapshot

struct SSharingCase
{
    // Printed by SCOPED_TRACE, so that a failure inside the loop names its row.
    const char* what;
    FWrite previous;
    // Runs on the snapshot chained to the one that `previous` filled. It has to write "v", because
    // the test looks up the holder under that name.
    FWrite next;
    // Expected both for IsSameAsPrevious and for the two "v" holders being one object. One column
    // serves both since `next` writes a single value.
    bool shared;
};

const unsigned char kBlock[3] = {1, 2, 3};
// Same length as kBlock and different in the last byte, so a comparison of lengths or of the first
// bytes would wrongly find them equal.
const unsigned char kOtherBlock[3] = {1, 2, 4};

// A value is shared when kind and content both match. The number 5 written as int64 and then as
// int32 is a change, and so is 0.25 written as double and then as float, although 0.25 is exact in
// both. Null text and empty text count as different too.
const SSharingCase kSharingCases[] = {
    {"same int32", [](IWriteDataStream& s) { return s.WriteInt32("v", 5); },
     [](IWriteDataStream& s) { return s.WriteInt32("v", 5); }, true},
    {"other int32", [](IWriteDataStream& s) { return s.WriteInt32("v", 5); },
     [](IWriteDataStream& s) { return s.WriteInt32("v", 6); }, false},
    {"int32 after int64 of the same number", [](IWriteDataStream& s) { return s.WriteInt64("v", 5); },
     [](IWriteDataStream& s) { return s.WriteInt32("v", 5); }, false},
    {"int64 after int32 of the same number", [](IWriteDataStream& s) { return s.WriteInt32("v", 5); },
     [](IWriteDataStream& s) { return s.WriteInt64("v", 5); }, false},
    {"same int64", [](IWriteDataStream& s) { return s.WriteInt64("v", -1099511627776LL); },
     [](IWriteDataStream& s) { return s.WriteInt64("v", -1099511627776LL); }, true},
    {"same bool", [](IWriteDataStream& s) { return s.WriteBool("v", true); },
     [](IWriteDataStream& s) { return s.WriteBool("v", true); }, true},
    {"other bool", [](IWriteDataStream& s) { return s.WriteBool("v", true); },
     [](IWriteDataStream& s) { return s.WriteBool("v", false); }, false},
    {"same float", [](IWriteDataStream& s) { return s.WriteFloat("v", 0.25f); },
     [](IWriteDataStream& s) { return s.WriteFloat("v", 0.25f); }, true},
    {"float after double of the same number", [](IWriteDataStream& s) { return s.WriteDouble("v", 0.25); },
     [](IWriteDataStream& s) { return s.WriteFloat("v", 0.25f); }, false},
    {"same double", [](IWriteDataStream& s) { return s.WriteDouble("v", 0.1); },
     [](IWriteDataStream& s) { return s.WriteDouble("v", 0.1); }, true},
    // Numbers compare by their bits: a change of sign of zero is a change,
    // a NaN written again is none.
    {"negative zero after zero", [](IWriteDataStream& s) { return s.WriteDouble("v", 0.0); },
     [](IWriteDataStream& s) { return s.WriteDouble("v", -0.0); }, false},
    {"zero after negative zero (float)", [](IWriteDataStream& s) { return s.WriteFloat("v", -0.0f); },
     [](IWriteDataStream& s) { return s.WriteFloat("v", 0.0f); }, false},
    {"same NaN", [](IWriteDataStream& s) { return s.WriteDouble("v", std::nan("")); },
     [](IWriteDataStream& s) { return s.WriteDouble("v", std::nan("")); }, true},
    {"same NaN (float)", [](IWriteDataStream& s) { return s.WriteFloat("v", std::nanf("")); },
     [](IWriteDataStream& s) { return s.WriteFloat("v", std::nanf("")); }, true},
    {"NaN of the other sign", [](IWriteDataStream& s) { return s.WriteDouble("v", std::nan("")); },
     [](IWriteDataStream& s) { return s.WriteDouble("v", -std::nan("")); }, false},
    {"same text", [](IWriteDataStream& s) { return s.WriteString("v", "abc"); },
     [](IWriteDataStream& s) { return s.WriteString("v", "abc"); }, true},
    {"longer text", [](IWriteDataStream& s) { return s.WriteString("v", "abc"); },
     [](IWriteDataStream& s) { return s.WriteString("v", "abcd"); }, false},
    {"null text twice", [](IWriteDataStream& s) { return s.WriteString("v", nullptr); },
     [](IWriteDataStream& s) { return s.WriteString("v", nullptr); }, true},
    {"null text after text", [](IWriteDataStream& s) { return s.WriteString("v", "abc"); },
     [](IWriteDataStream& s) { return s.WriteString("v", nullptr); }, false},
    {"text after null text", [](IWriteDataStream& s) { return s.WriteString("v", nullptr); },
     [](IWriteDataStream& s) { return s.WriteString("v", ""); }, false},
    {"same block", [](IWriteDataStream& s) { return s.WriteData("v", kBlock, 3); },
     [](IWriteDataStream& s) { return s.WriteData("v", kBlock, 3); }, true},
    {"other block", [](IWriteDataStream& s) { return s.WriteData("v", kBlock, 3); },
     [](IWriteDataStream& s) { return s.WriteData("v", kOtherBlock, 3); }, false},
    {"shorter block", [](IWriteDataStream& s) { return s.WriteData("v", kBlock, 3); },
     [](IWriteDataStream& s) { return s.WriteData("v", kBlock, 2); }, false},
    {"new name", [](IWriteDataStream& s) { return s.WriteInt32("w", 5); },
     [](IWriteDataStream& s) { return s.WriteInt32("v", 5); }, false},
    {"text after number", [](IWriteDataStream& s) { return s.WriteInt32("v", 5); },
     [](IWriteDataStream& s) { return s.WriteString("v", "5"); }, false},
    {"value after object",
     [](IWriteDataStream& s) { return s.WriteObject("v", CWriter([](IWriteDataStream&) { return true; })); },
     [](IWriteDataStream& s) { return s.WriteInt32("v", 5); }, false},
};

// Each row gets its own pair of snapshots, so holders from one row cannot match in another.
TEST(IncrementalMemDataObjectTest, UnchangedValuesShareTheirHolder)
{
    for (const SSharingCase& c : kSharingCases)
    {
        SCOPED_TRACE(c.what);
        // The first argument is the previous snapshot, null at the start of a chain, and the third
        // is the context that GetContext later returns.
        CSnapshot previous(nullptr, false, nullptr);
        c.previous(previous);
        CSnapshot next(&previous, false, nullptr);
        // A chained snapshot starts out as "same". Checking this before the write shows that a
        // false afterwards was caused by the write.
        EXPECT_TRUE(next.IsSameAsPrevious());
        EXPECT_TRUE(c.next(next));
        EXPECT_EQ(next.IsSameAsPrevious(), c.shared);
        // The pointer is used below, so a null must stop the test here.
        ASSERT_NE(next.GetHolder("v"), nullptr);
        EXPECT_EQ(next.GetHolder("v") == previous.GetHolder("v"), c.shared);
        if (c.shared)
        {
            // One reference belongs to each snapshot. This shared ownership is what lets either of
            // them be destroyed first.
            EXPECT_EQ(next.GetHolder("v")->GetReferenceCount(), 2);
        }
    }
}

// Follows the flag through its changes. It needs a previous snapshot to be true at all, drops at
// the first differing write or at Clear, and rises again through ResetSameAsPrevious.
TEST(IncrementalMemDataObjectTest, AFirstSnapshotIsNeverSameAsPrevious)
{
    CSnapshot first(nullptr, false, nullptr);
    EXPECT_FALSE(first.IsSameAsPrevious());
    CSnapshot second(&first, false, nullptr);
    EXPECT_TRUE(second.IsSameAsPrevious()); // nothing written yet
    // `first` has no "a", so the new name alone is a change, whatever its value.
    second.WriteInt32("a", 1);
    EXPECT_FALSE(second.IsSameAsPrevious());

    second.ResetSameAsPrevious();
    // True again although the write of "a" had been a change: the flag speaks of what happened
    // since the last reset, not of the contents.
    EXPECT_TRUE(second.IsSameAsPrevious());
    second.Clear();
    // Clear counts as a change. Whoever clears a chained snapshot to write it anew has to reset
    // the flag afterwards, or it stays false even if equal values follow.
    EXPECT_FALSE(second.IsSameAsPrevious());
    EXPECT_EQ(second.GetCount(), 0u);
    second.ResetSameAsPrevious();
    second.SetPrevious(nullptr);
    EXPECT_FALSE(second.IsSameAsPrevious());
    second.ResetSameAsPrevious();
    // A reset cannot raise the flag while there is no previous snapshot to be the same as.
    EXPECT_FALSE(second.IsSameAsPrevious());
}

TEST(IncrementalMemDataObjectTest, SharedHoldersOutliveTheSnapshotTheyCameFrom)
{
    // Held by pointer so that it can be destroyed in the middle of the test while `second` lives
    // on.
    std::unique_ptr<CSnapshot> first(new CSnapshot(nullptr, false, nullptr));
    first->WriteString("text", "kept");
    first->WriteObject("nested", CWriter([](IWriteDataStream& s) { return s.WriteDouble("x", 2.5); }));
    CSnapshot second(first.get(), false, nullptr);
    second.WriteString("text", "kept");
    second.WriteObject("nested", CWriter([](IWriteDataStream& s) { return s.WriteDouble("x", 2.5); }));
    EXPECT_TRUE(second.IsSameAsPrevious());
    // From here on `second` is only read, so nothing below compares with the previous snapshot.
    first.reset();

    // The count falls from 2 to 1 as `first` gives up its reference; the holder itself stays.
    EXPECT_EQ(second.GetHolder("text")->GetReferenceCount(), 1);
    char* text = nullptr;
    // ReadString hands out a new array that the caller owns and frees with delete[].
    EXPECT_TRUE(second.ReadString("text", text));
    EXPECT_STREQ(text, "kept");
    delete[] text;
    // Since the equal rewrite kept the earlier holder, this nested snapshot is the one made while
    // `first` was written. Reading x shows that its contents survived with it.
    const CSnapshot* nested = second.GetHolder("nested")->GetBuffer()->GetObjectValue();
    ASSERT_NE(nested, nullptr);
    double x = 0;
    EXPECT_TRUE(nested->ReadDouble("x", x));
    EXPECT_EQ(x, 2.5);
}

// ---------------------------------------------------------------------------
// Nested objects

TEST(IncrementalMemDataObjectTest, AnUnchangedNestedTreeIsSharedWhole)
{
    // Builds a writer for three levels: "top" and "middle", inside that "label" and "leaf", and
    // inside that "value". Only the number at the bottom varies. Each lambda captures `leaf` by
    // value, so the returned function does not depend on the finished call.
    auto writeTree = [](double leaf) {
        return [leaf](IWriteDataStream& s) {
            s.WriteInt32("top", 1);
            return s.WriteObject("middle", CWriter([leaf](IWriteDataStream& m) {
                                     m.WriteString("label", "mid");
                                     return m.WriteObject("leaf", CWriter([leaf](IWriteDataStream& l) {
                                                              return l.WriteDouble("value", leaf);
                                                          }));
                                 }));
        };
    };

    CSnapshot first(nullptr, false, nullptr);
    writeTree(1.0)(first);
    CSnapshot second(&first, false, nullptr);
    writeTree(1.0)(second);
    EXPECT_TRUE(second.IsSameAsPrevious());
    // One comparison covers the whole tree: if the "middle" holder is the same object, then
    // "label" and "leaf" below it are the same too.
    EXPECT_EQ(second.GetHolder("middle"), first.GetHolder("middle"));

    // A change deep inside: new holders along the path, shared elsewhere.
    CSnapshot third(&second, false, nullptr);
    // The value goes from 1.0 to 2.0, so "leaf" gets a new holder, and because of that "middle"
    // gets one as well. "top" and "label" match and keep theirs.
    writeTree(2.0)(third);
    EXPECT_FALSE(third.IsSameAsPrevious());
    EXPECT_EQ(third.GetHolder("top"), second.GetHolder("top"));
    ASSERT_NE(third.GetHolder("middle"), second.GetHolder("middle"));
    const CSnapshot* middle2 = second.GetHolder("middle")->GetBuffer()->GetObjectValue();
    const CSnapshot* middle3 = third.GetHolder("middle")->GetBuffer()->GetObjectValue();
    ASSERT_NE(middle3, nullptr);
    // The nested snapshot was chained to its counterpart in `second`. Without this link "label"
    // would have nothing to match one level down and would get a new holder.
    EXPECT_EQ(middle3->GetPrevious(), middle2);
    EXPECT_EQ(middle3->GetHolder("label"), middle2->GetHolder("label"));
    EXPECT_NE(middle3->GetHolder("leaf"), middle2->GetHolder("leaf"));
}

// A serializer that writes nothing leaves the new nested snapshot in its starting state, "same",
// and so the previous nested snapshot is kept. A reader then gets a = 3, a value this serializer
// never wrote.
TEST(IncrementalMemDataObjectTest, ANestedObjectThatWritesNothingKeepsThePreviousOne)
{
    CSnapshot first(nullptr, false, nullptr);
    first.WriteObject("n", CWriter([](IWriteDataStream& s) { return s.WriteInt32("a", 3); }));
    CSnapshot second(&first, false, nullptr);
    EXPECT_TRUE(second.WriteObject("n", CWriter([](IWriteDataStream&) { return true; })));
    EXPECT_TRUE(second.IsSameAsPrevious());
    EXPECT_EQ(second.GetHolder("n"), first.GetHolder("n"));
    struct CRead : public virtual IDeSerialize
    {
        bool DeSerialize(const IReadDataStream& s) override { return s.ReadInt32("a", a); }
        // Starts at a value other than the 3 in `first`, so a read that did nothing would show.
        std::int32_t a = 0;
    } reader;
    EXPECT_TRUE(second.ReadObject("n", reader));
    EXPECT_EQ(reader.a, 3);

    // Without a previous nested object the new one is a change.
    CSnapshot third(&first, false, nullptr);
    // `first` has no "other", so even an empty nested object is a new entry here.
    third.WriteObject("other", CWriter([](IWriteDataStream&) { return true; }));
    EXPECT_FALSE(third.IsSameAsPrevious());
}

// A false from the serializer comes back from WriteObject, and the name ends up without an entry.
// The flag depends on what was written before the failure: a = 3 matches the previous snapshot, a
// = 4 does not.
TEST(IncrementalMemDataObjectTest, AFailingNestedSerializerLeavesNoEntry)
{
    CSnapshot first(nullptr, false, nullptr);
    first.WriteObject("n", CWriter([](IWriteDataStream& s) { return s.WriteInt32("a", 3); }));

    CSnapshot same(&first, false, nullptr);
    same.WriteInt32("n", 1); // replaced, and the removal is not a change by itself
    // The number under a name that held an object has cleared the flag. The reset makes the later
    // check speak of WriteObject alone.
    same.ResetSameAsPrevious();
    EXPECT_FALSE(same.WriteObject("n", CWriter([](IWriteDataStream& s) {
        s.WriteInt32("a", 3);
        return false;
    })));
    // The number written under "n" beforehand is gone as well: a failed write does not bring the
    // earlier value back.
    EXPECT_FALSE(same.HasValue("n"));
    EXPECT_TRUE(same.IsSameAsPrevious()); // the nested values were shared

    CSnapshot changed(&first, false, nullptr);
    EXPECT_FALSE(changed.WriteObject("n", CWriter([](IWriteDataStream& s) {
        s.WriteInt32("a", 4);
        return false;
    })));
    EXPECT_FALSE(changed.HasValue("n"));
    EXPECT_FALSE(changed.IsSameAsPrevious());
}

TEST(IncrementalMemDataObjectTest, NestedSnapshotsCarryTheContext)
{
    Tavrel::Containers::CNamedAttributes context;
    context.SetValue("ApplicativeContext", "Undo");
    CSnapshot snapshot(nullptr, false, &context);
    // Null at first, so the comparison can succeed only if the lambda ran and was given the
    // context.
    const Tavrel::Containers::IConstNamedAttributes* seen = nullptr;
    snapshot.WriteObject("n", CWriter([&seen](IWriteDataStream& s) {
        seen = s.GetContext();
        return true;
    }));
    EXPECT_EQ(seen, &context);
    EXPECT_EQ(snapshot.GetContext(), &context);
    // The cast calls GetContext as a serializer does, through the writing interface; it must agree
    // with the call on the class itself.
    EXPECT_EQ(static_cast<const IWriteDataStream&>(snapshot).GetContext(), &context);
}

// ---------------------------------------------------------------------------
// Reading

TEST(IncrementalMemDataObjectTest, ReadsCheckKindAndWidth)
{
    CSnapshot s(nullptr, false, nullptr);
    s.WriteInt64("i64", 7);
    s.WriteInt32("i32", 7);
    s.WriteString("null", nullptr);
    s.WriteFloat("f", 0.5f);

    std::int32_t i32 = 1;
    // The 7 would fit into an int32, but the kind decides and not the range. The refused read
    // leaves the variable at 1.
    EXPECT_FALSE(s.ReadInt32("i64", i32));
    EXPECT_EQ(i32, 1);
    std::int64_t i64 = 1;
    EXPECT_FALSE(s.ReadInt64("i32", i64));
    EXPECT_TRUE(s.ReadInt64("i64", i64));
    EXPECT_EQ(i64, 7);
    EXPECT_TRUE(s.ReadInt32("i32", i32));
    EXPECT_EQ(i32, 7);
    double d = 3;
    // A float is not widened to a double either, and `d` keeps its 3.
    EXPECT_FALSE(s.ReadDouble("f", d));
    EXPECT_EQ(d, 3);
    EXPECT_FALSE(s.ReadDouble("absent", d));

    char sentinel = 0;
    // Points at a real character, so the null found afterwards must have been stored by
    // ReadString. A null text leaves nothing to free.
    char* text = &sentinel;
    EXPECT_TRUE(s.ReadString("null", text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(s.GetHolder("null")->GetBuffer()->Equals(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(s.GetHolder("null")->GetBuffer()->Equals(""));

    // Removing an absent name succeeds like removing a present one, so the result does not tell
    // whether there was an entry; HasValue does.
    EXPECT_TRUE(s.RemoveValue("absent"));
    EXPECT_TRUE(s.RemoveValue("f"));
    EXPECT_FALSE(s.HasValue("f"));
}

TEST(IncrementalMemDataObjectTest, GetDataSizesAndCopies)
{
    CSnapshot s(nullptr, false, nullptr);
    const unsigned char block[4] = {4, 3, 2, 1};
    s.WriteData("d", block, 4);
    s.WriteData("empty", nullptr, 0);

    unsigned int count = 0;
    // With a null target the call only reports the stored size, which a caller can use to
    // allocate.
    EXPECT_TRUE(s.ReadData("d", nullptr, count));
    EXPECT_EQ(count, 4u);
    unsigned char out[4] = {};
    // The count goes in as the capacity and comes out as the stored size. Here 2 is too small for
    // 4 bytes, so the read fails and reports the 4 it needs.
    count = 2;
    EXPECT_FALSE(s.ReadData("d", out, count));
    EXPECT_EQ(count, 4u);
    count = 4;
    EXPECT_TRUE(s.ReadData("d", out, count));
    EXPECT_EQ(std::memcmp(out, block, 4), 0);
    count = 4;
    EXPECT_TRUE(s.ReadData("empty", out, count));
    EXPECT_EQ(count, 0u);

    void* data = nullptr;
    unsigned long size = 0;
    EXPECT_TRUE(s.ReadNewData("d", data, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(data, block, 4), 0);
    // The block comes from ReadNewData as a void pointer, which cannot be deleted as it stands;
    // the caller has to free it as an array of unsigned char.
    delete[] static_cast<unsigned char*>(data);
    unsigned int size32 = 9;
    // `data` still holds the address freed above and the size starts at 9, so the checks show that
    // an empty block sets both.
    EXPECT_TRUE(s.ReadNewData("empty", data, size32));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size32, 0u);
}

TEST(IncrementalMemDataObjectTest, BufferEqualityComparesTypeLengthAndBytes)
{
    CIncrementalDataBuffer a(0, nullptr);
    CIncrementalDataBuffer b(0, nullptr);
    EXPECT_TRUE(a.Equals(b)); // both without value
    // Both buffers hold the number 5, but type and length differ, so they are not equal until `b`
    // is an int32 too.
    a.SetInt32(5);
    b.SetInt64(5);
    EXPECT_FALSE(a.Equals(b));
    b.SetInt32(5);
    EXPECT_TRUE(a.Equals(b));
    a.SetString(nullptr);
    b.SetString(nullptr);
    EXPECT_TRUE(a.Equals(b));
    b.SetString("x");
    EXPECT_FALSE(a.Equals(b));
}

// ---------------------------------------------------------------------------
// Deltas

struct SDeltaCase
{
    const char* what;
    FWrite from;
    FWrite to;
    std::set<std::string> expected; // names present in the delta
    // In these rows true means that some value of the target state was left out as unchanged. When
    // the delta holds all the target has, it is false.
    bool incremental;
};

// Both parameters are captured by value, so the returned function can be stored in the table and
// run later. The result reported is that of the last write.
FWrite Values(int a, int b)
{
    return [a, b](IWriteDataStream& s) {
        s.WriteInt32("a", a);
        return s.WriteInt32("b", b);
    };
}

FWrite WithNested(int a, int x, int y)
{
    return [a, x, y](IWriteDataStream& s) {
        s.WriteInt32("a", a);
        // The temporary CWriter lives until the end of the full expression, which is long enough
        // because WriteObject runs it during the call.
        return s.WriteObject("n", CWriter([x, y](IWriteDataStream& n) {
                                 n.WriteInt32("x", x);
                                 return n.WriteInt32("y", y);
                             }));
    };
}

// A dropped name leaves no trace in a delta. In "name dropped, the rest changed" the target holds
// just a = 5, so the delta has "a", is complete and is not incremental. In "object replaced by
// value" the "n" that went away is not mentioned either.
const SDeltaCase kDeltaCases[] = {
    {"no change", Values(1, 2), Values(1, 2), {}, true},
    {"every value changed", Values(1, 2), Values(3, 4), {"a", "b"}, false},
    {"one value changed", Values(1, 2), Values(1, 4), {"b"}, true},
    {"new name", Values(1, 2),
     [](IWriteDataStream& s) {
         Values(1, 2)(s);
         return s.WriteInt32("c", 9);
     },
     {"c"}, true},
    {"name dropped, the rest changed", Values(1, 2), [](IWriteDataStream& s) { return s.WriteInt32("a", 5); },
     {"a"}, false},
    {"nested unchanged, outer changed", WithNested(1, 2, 3), WithNested(9, 2, 3), {"a"}, true},
    {"one nested value changed", WithNested(1, 2, 3), WithNested(1, 2, 4), {"n"}, true},
    {"everything changed", WithNested(1, 2, 3), WithNested(5, 6, 7), {"a", "n"}, false},
    {"object replaced by value", WithNested(1, 2, 3), Values(1, 2), {"b"}, true},
};

TEST(IncrementalMemDataObjectTest, BuildDeltaCases)
{
    for (const SDeltaCase& c : kDeltaCases)
    {
        SCOPED_TRACE(c.what);
        CSnapshot from(nullptr, false, nullptr);
        c.from(from);
        CSnapshot to(&from, false, nullptr);
        c.to(to);

        CSnapshot delta(nullptr);
        ASSERT_TRUE(CSnapshot::BuildDelta(from, to, delta));
        EXPECT_EQ(Names(delta, {"a", "b", "c", "n"}), c.expected);
        // Catches names that are not among the four candidates above.
        EXPECT_EQ(delta.GetCount(), c.expected.size());
        EXPECT_EQ(delta.IsIncremental(), c.incremental);

        // The other direction (undo) is adjacent too.
        CSnapshot back(nullptr);
        // `to` was built on `from`, and that link is accepted with the arguments in either order.
        EXPECT_TRUE(CSnapshot::BuildDelta(to, from, back));
    }
}

TEST(IncrementalMemDataObjectTest, NestedDeltasHoldOnlyTheChangedNestedValues)
{
    CSnapshot from(nullptr, false, nullptr);
    WithNested(1, 2, 3)(from);
    CSnapshot to(&from, false, nullptr);
    WithNested(1, 2, 4)(to);

    CSnapshot delta(nullptr);
    ASSERT_TRUE(CSnapshot::BuildDelta(from, to, delta));
    const CSnapshot* nested = delta.GetHolder("n")->GetBuffer()->GetObjectValue();
    ASSERT_NE(nested, nullptr);
    // The nested delta carries its own mark. x stayed at 2 and is left out, so a reader must keep
    // the x it has and not fall back to a default.
    EXPECT_TRUE(nested->IsIncremental());
    EXPECT_FALSE(nested->HasValue("x"));
    std::int32_t y = 0;
    EXPECT_TRUE(nested->ReadInt32("y", y));
    EXPECT_EQ(y, 4);
    // Transferred values are the snapshot's own holders, not copies.
    EXPECT_EQ(nested->GetHolder("y"), to.GetHolder("n")->GetBuffer()->GetObjectValue()->GetHolder("y"));
}

// Being adjacent is a matter of the chain and not of content. `c` is two steps away from `a`, and
// `unrelated` holds the same values as `c` but has no previous snapshot.
TEST(IncrementalMemDataObjectTest, BuildDeltaOfSnapshotsNotBuiltOnEachOtherFails)
{
    CSnapshot a(nullptr, false, nullptr);
    Values(1, 2)(a);
    CSnapshot b(&a, false, nullptr);
    Values(3, 2)(b);
    CSnapshot c(&b, false, nullptr);
    Values(3, 5)(c);
    CSnapshot unrelated(nullptr, false, nullptr);
    Values(3, 5)(unrelated);

    CSnapshot delta(nullptr);
    // An entry placed beforehand, to show that a failed BuildDelta leaves its target as it was.
    delta.WriteInt32("kept", 1);
    EXPECT_FALSE(CSnapshot::BuildDelta(a, c, delta));
    EXPECT_FALSE(CSnapshot::BuildDelta(a, unrelated, delta));
    EXPECT_EQ(delta.GetCount(), 1u);
    EXPECT_TRUE(delta.HasValue("kept"));
    EXPECT_FALSE(delta.IsIncremental());
}

// BuildDelta compares holders and not values, so an equal value in another holder is carried over
// as a change. The delta is then larger than needed but still describes the target state.
TEST(IncrementalMemDataObjectTest, EqualValuesInSeparateHoldersAreTransferred)
{
    CSnapshot from(nullptr, false, nullptr);
    Values(1, 2)(from);
    CSnapshot to(&from, false, nullptr);
    Values(1, 2)(to);
    // `from` rewritten in place: same values, new holders.
    from.Clear();
    from.ResetSameAsPrevious();
    // With no previous snapshot there is nothing to share, so these writes make new holders while
    // `to` keeps the old ones. `to` still points at `from`, so the two remain adjacent.
    Values(1, 2)(from);

    CSnapshot delta(nullptr);
    ASSERT_TRUE(CSnapshot::BuildDelta(from, to, delta));
    EXPECT_EQ(Names(delta, {"a", "b"}), (std::set<std::string>{"a", "b"}));
    EXPECT_FALSE(delta.IsIncremental());
}

TEST(IncrementalMemDataObjectTest, UnchainedNestedSnapshotsGiveTheWholeNestedValue)
{
    // b is built on a, then a is rewritten in place: a's new nested snapshot
    // is not the one b's nested snapshot was built on.
    CSnapshot a(nullptr, false, nullptr);
    WithNested(1, 2, 3)(a);
    CSnapshot b(&a, false, nullptr);
    WithNested(1, 2, 4)(b);
    a.Clear();
    a.ResetSameAsPrevious();
    WithNested(1, 5, 3)(a);

    CSnapshot delta(nullptr);
    // The step runs backwards, from b (x 2, y 4) to a (x 5, y 3). The outer snapshots are linked,
    // the nested ones are not, so no smaller nested delta is built and the holder of a is passed
    // on whole.
    ASSERT_TRUE(CSnapshot::BuildDelta(b, a, delta));
    ASSERT_TRUE(delta.HasValue("n"));
    // The whole nested snapshot of the target state: reading it resets
    // nothing the state holds.
    EXPECT_EQ(delta.GetHolder("n"), a.GetHolder("n"));
    const CSnapshot* nested = delta.GetHolder("n")->GetBuffer()->GetObjectValue();
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_TRUE(nested->ReadInt32("x", x));
    EXPECT_TRUE(nested->ReadInt32("y", y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
}

TEST(IncrementalMemDataObjectTest, DeltasCarryTheirContextIntoNestedDeltas)
{
    Tavrel::Containers::CNamedAttributes context;
    CSnapshot from(nullptr, false, &context);
    WithNested(1, 2, 3)(from);
    CSnapshot to(&from, false, &context);
    WithNested(1, 2, 4)(to);

    // The delta receives its context through its own constructor, and nested deltas made in it
    // must report the same pointer.
    CSnapshot delta(&context);
    ASSERT_TRUE(CSnapshot::BuildDelta(from, to, delta));
    const Tavrel::Containers::IConstNamedAttributes* seen = nullptr;
    struct CProbe : public virtual IDeSerialize
    {
        // Keeps a reference to the caller's pointer, so `seen` has to be declared before the probe
        // and outlive it.
        explicit CProbe(const Tavrel::Containers::IConstNamedAttributes*& seen) : m_seen(seen) {}
        bool DeSerialize(const IReadDataStream& s) override
        {
            m_seen = s.GetContext();
            // Handed back as the reader's result, so that the check on ReadObject covers the
            // incremental mark too. It is true because x was left out of the nested delta.
            return s.IsIncremental();
        }
        const Tavrel::Containers::IConstNamedAttributes*& m_seen;
    } probe(seen);
    EXPECT_TRUE(delta.ReadObject("n", probe));
    EXPECT_EQ(seen, &context);
}

} // namespace
