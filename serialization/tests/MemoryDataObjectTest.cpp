/*
 * Checks the in-memory stream object, its value buffers, and the ways its entries travel to and
 * from XML. The sample types come first, with a patch object that uses each value kind, a nested
 * object, a list and a member made by the factory. A typical round trip fills a patch, serializes
 * it to memory, writes that to XML text, loads the text into a new memory object and reads a
 * second patch for comparison. Later tests feed hand-written, inconsistent or cut-off stored data
 * to DeSerialize and check the result, the number of entries and what can still be read.
 */
#include "serialization/MemoryDataObject.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/utilities/TextEncoders.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace MemTest {

using namespace Tavrel::Serialization;

// A typed member: stored with its class GUID and re-created by the factory.
class IShape : public virtual ITypeSerializable
{
};

class CShape : public virtual IShape
{
public:
    bool Serialize(IWriteDataStream& stream) const override
    {
        // The results are kept in variables so that both writes run. Joined directly with &&, a
        // failed first write would skip the second.
        bool a = stream.WriteInt32("sides", sides);
        bool b = stream.WriteDouble("size", size);
        return a && b;
    }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        // The reading rule: defaults on a full stream, kept on an
        // incremental one.
        bool a = stream.ReadInt32("sides", sides);
        // A failed read leaves the variable alone, so without this branch an object read from a
        // full stream would keep its old `sides`.
        if (!a && !stream.IsIncremental())
            sides = 3;
        bool b = stream.ReadDouble("size", size);
        if (!b && !stream.IsIncremental())
            size = 1.0;
        // On an incremental stream an absent value means "unchanged" and is no failure. On a full
        // stream the default has been filled in, but the result is still false.
        return (a && b) || stream.IsIncremental();
    }
    // Defined further down, after the type information of CShape that it reads has been set up.
    const char* GetTypeId() const override;

    int sides = 3;
    double size = 1.0;
};

class CEnvelope : public virtual ISerializable
{
public:
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool a = stream.WriteDouble("attack", attack);
        bool b = stream.WriteDouble("release", release);
        return a && b;
    }
    // Has no defaults to fall back on: an absent value leaves the member as it was and makes the
    // result false.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool a = stream.ReadDouble("attack", attack);
        bool b = stream.ReadDouble("release", release);
        return a && b;
    }

    double attack = 0.0;
    double release = 0.0;
};

typedef Tavrel::Core::TDynamicVector<double, Tavrel::Core::CStepGrowthStrategy, Tavrel::Core::TEqualOperatorCopier>
    CCurve;

// An object with every value kind, a nested object, a list and a typed
// member.
class CPatch : public virtual ISerializable
{
public:
    CPatch() = default;
    // Copying is ruled out because `shape` is an owned raw pointer; a memberwise copy would have
    // two patches delete the same object.
    CPatch(const CPatch&) = delete;
    CPatch& operator=(const CPatch&) = delete;
    ~CPatch() override { delete shape; }

    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteBool("on", on);
        // The call stands to the left of `&& ok` so that it runs even after an earlier failure. In
        // the other order the first failure would skip the remaining writes. DeSerialize follows
        // the same pattern.
        ok = stream.WriteInt32("program", program) && ok;
        ok = stream.WriteInt64("stamp", stamp) && ok;
        ok = stream.WriteFloat("level", level) && ok;
        ok = stream.WriteDouble("gain", gain) && ok;
        ok = stream.WriteString("name", name.c_str()) && ok;
        ok = stream.WriteData("blob", blob.data(), static_cast<unsigned int>(blob.size())) && ok;
        ok = stream.WriteObject("envelope", envelope) && ok;
        // DeSerialize must use the same item name, "point", and the same list type, or it would
        // not find the items written here.
        ok = stream.WriteObject("curve", TVectorSerializer<CCurve>(curve, "point")) && ok;
        ok = stream.WriteObject("shape", CTypeSerializer(shape)) && ok;
        return ok;
    }

    // Values are read independently of each other. One that cannot be read makes the result false,
    // but those after it are still taken.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool ok = stream.ReadBool("on", on);
        ok = stream.ReadInt32("program", program) && ok;
        ok = stream.ReadInt64("stamp", stamp) && ok;
        ok = stream.ReadFloat("level", level) && ok;
        ok = stream.ReadDouble("gain", gain) && ok;
        char* text = nullptr;
        if (stream.ReadString("name", text))
        {
            // A successful read can yield a null text, which std::string cannot be built from, so
            // it becomes an empty name.
            name = text != nullptr ? text : "";
            delete[] text;
        }
        else
            ok = false;
        void* data = nullptr;
        unsigned int count = 0;
        if (stream.ReadNewData("blob", data, count))
        {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            // The vector takes a copy, after which the block is freed as the unsigned char array
            // it was allocated as. For an empty block the pointer is null and the count 0, which
            // gives an empty range and a delete[] without effect.
            blob.assign(bytes, bytes + count);
            delete[] bytes;
        }
        else
            ok = false;
        ok = stream.ReadObject("envelope", envelope) && ok;
        TDynamicVectorDeSerializer<CCurve> points(curve, "point");
        ok = stream.ReadObject("curve", points) && ok;
        // The reader starts from the present object and may leave the pointer alone or put another
        // in its place, so ownership is settled after the read.
        IShape* read = shape;
        TRuntimeDeSerializer<IShape> shapeReader(&read);
        ok = stream.ReadObject("shape", shapeReader) && ok;
        // The old shape is deleted only if another pointer came back. Without the comparison, an
        // object that was kept would be deleted while still in use.
        if (read != shape)
        {
            delete shape;
            shape = read;
        }
        return ok;
    }

    // Values are picked to show losses on the way. The stamp needs more than 32 bits, the name has
    // characters that XML must escape, the blob contains a zero and bytes above 127, and 1e300 is
    // far outside the range of a float.
    void Fill()
    {
        on = true;
        program = -42;
        stamp = -1234567890123LL;
        level = 0.1f;
        // 0.1 has no exact binary form, and the nearest float and the nearest double differ.
        // `level` and `gain` therefore show whether each kind keeps its own precision.
        gain = 0.1;
        name = "a <b> & \"c\"";
        blob = {0, 1, 2, 255, 128};
        envelope.attack = 0.005;
        envelope.release = 1.25;
        curve.SetSize(3, true);
        curve[0] = -1.0;
        curve[1] = 0.3333333333333333;
        curve[2] = 1e300;
        // The pointer is set without deleting an earlier shape, so Fill belongs on a new patch and
        // is called once.
        CShape* s = new CShape();
        s->sides = 7;
        s->size = 2.5;
        shape = s;
    }

    // Numbers are compared exactly, without tolerance, since a round trip must not change a bit
    // that matters. A failing ASSERT leaves this function only; the calling test goes on.
    void ExpectEqual(const CPatch& other) const
    {
        EXPECT_EQ(on, other.on);
        EXPECT_EQ(program, other.program);
        EXPECT_EQ(stamp, other.stamp);
        EXPECT_EQ(level, other.level);
        EXPECT_EQ(gain, other.gain);
        EXPECT_EQ(name, other.name);
        EXPECT_EQ(blob, other.blob);
        EXPECT_EQ(envelope.attack, other.envelope.attack);
        EXPECT_EQ(envelope.release, other.envelope.release);
        // Must stop here on a difference, because the loop indexes both curves up to the size of
        // this one.
        ASSERT_EQ(curve.GetSize(), other.curve.GetSize());
        for (int i = 0; i < curve.GetSize(); ++i)
            EXPECT_EQ(curve[i], other.curve[i]) << i;
        // Either both shapes are null or neither is, so testing this one below is enough before
        // both are cast.
        ASSERT_EQ(shape == nullptr, other.shape == nullptr);
        if (shape != nullptr)
        {
            // A dynamic_cast is needed because IShape is a virtual base of CShape, and static_cast
            // cannot go down from a virtual base.
            const CShape* a = dynamic_cast<const CShape*>(shape);
            const CShape* b = dynamic_cast<const CShape*>(other.shape);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(a->sides, b->sides);
            EXPECT_EQ(a->size, b->size);
        }
    }

    bool on = false;
    int program = 0;
    std::int64_t stamp = 0;
    float level = 0.0f;
    double gain = 0.0;
    std::string name;
    std::vector<unsigned char> blob;
    CEnvelope envelope;
    CCurve curve;
    IShape* shape = nullptr;
};

// Writes a few values and reports a chosen result.
class CFixedWriter : public virtual ISerialize
{
public:
    explicit CFixedWriter(bool result) : m_result(result) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        // Written whatever result is reported, so a test can tell a serializer that failed from
        // one that did nothing.
        stream.WriteInt32("written", 5);
        return m_result;
    }

private:
    bool m_result;
};

// Records the context of the stream it is handed.
class CContextProbe : public virtual ISerializable
{
public:
    bool Serialize(IWriteDataStream& stream) const override
    {
        written = stream.GetContext();
        return true;
    }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        read = stream.GetContext();
        return true;
    }
    // Mutable because Serialize is const but has to record what it saw.
    mutable const Tavrel::Containers::IConstNamedAttributes* written = nullptr;
    const Tavrel::Containers::IConstNamedAttributes* read = nullptr;
};

} // namespace MemTest

// These lines have to come before GetTypeId below, which reads TTypeInfo<CShape>. The registration
// pairs the class with IShape, so that reading a stored shape can create a new CShape behind an
// IShape pointer.
TAVREL_TYPE_INFO(MemTest::IShape, "IShape", "{0B7E5C4A-9D21-4f3e-8A6B-2C1D3E4F5A60}")
TAVREL_TYPE_INFO(MemTest::CShape, "CShape", "{6F1A2B3C-4D5E-4f60-9172-8394A5B6C7D8}")
TAVREL_REGISTER_OBJECT_FACTORY(MemTest::CShape, MemTest::IShape)

const char* MemTest::CShape::GetTypeId() const
{
    return Tavrel::Runtime::TTypeInfo<CShape>::TypeId();
}

namespace {

using namespace Tavrel::Serialization;
using MemTest::CPatch;

// Copies the printed text and frees the array, so callers have nothing to release. A null text
// becomes an empty string.
std::string PrintXml(CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// ---------------------------------------------------------------------------
// Kinds

enum EKind
{
    // These numbers belong to the tests and are not the stored type codes: kInt32 is 1 here, while
    // a stored int32 has type 2.
    kBool,
    kInt32,
    kInt64,
    kFloat,
    kDouble,
    kString,
    kData,
    // Must stay last, as it is both the size of kKindNames and the bound of the loops over the
    // kinds.
    kKindCount
};

// In the order of EKind, since it is indexed by its values.
const char* const kKindNames[kKindCount] = {"bool", "int32", "int64", "float", "double", "string", "data"};

// The number kinds and the text all hold a one, so a refused read is due to the kind and not to a
// value that would not fit.
void WriteKind(CMemDataObject& mem, EKind kind)
{
    static const unsigned char block[3] = {9, 8, 7};
    switch (kind)
    {
    case kBool: mem.WriteBool("v", true); break;
    case kInt32: mem.WriteInt32("v", 1); break;
    case kInt64: mem.WriteInt64("v", 1); break;
    case kFloat: mem.WriteFloat("v", 1.0f); break;
    case kDouble: mem.WriteDouble("v", 1.0); break;
    case kString: mem.WriteString("v", "1"); break;
    case kData: mem.WriteData("v", block, 3); break;
    default: break;
    }
}

// Reads "v" with a kind; on failure checks that the out-parameter is
// untouched.
bool ReadKind(const CMemDataObject& mem, EKind kind)
{
    bool result = false;
    switch (kind)
    {
    case kBool:
    {
        // A bool has no third value to mark "untouched". The stored value is true and this starts
        // as false, so it must end up equal to the result.
        bool v = false;
        result = mem.ReadBool("v", v);
        EXPECT_EQ(v, result);
        break;
    }
    case kInt32:
    {
        // 77 differs from the stored 1, so a failed read that wrote to the variable would show.
        std::int32_t v = 77;
        result = mem.ReadInt32("v", v);
        EXPECT_EQ(v, result ? 1 : 77);
        break;
    }
    case kInt64:
    {
        std::int64_t v = 77;
        result = mem.ReadInt64("v", v);
        EXPECT_EQ(v, result ? 1 : 77);
        break;
    }
    case kFloat:
    {
        float v = 77.0f;
        result = mem.ReadFloat("v", v);
        EXPECT_EQ(v, result ? 1.0f : 77.0f);
        break;
    }
    case kDouble:
    {
        double v = 77.0;
        result = mem.ReadDouble("v", v);
        EXPECT_EQ(v, result ? 1.0 : 77.0);
        break;
    }
    case kString:
    {
        char sentinel = 0;
        // A successful read replaces this address with a new array to be freed; after a failed one
        // it must still be the sentinel's, which must not be deleted.
        char* v = &sentinel;
        result = mem.ReadString("v", v);
        if (result)
        {
            EXPECT_STREQ(v, "1");
            delete[] v;
        }
        else
            EXPECT_EQ(v, &sentinel);
        break;
    }
    case kData:
    {
        unsigned int count = 55;
        // A null target asks for the size alone. With another kind the count stays at 55, unlike a
        // read into too small a block, which does report the stored size.
        result = mem.ReadData("v", nullptr, count);
        EXPECT_EQ(count, result ? 3u : 55u);
        break;
    }
    default: break;
    }
    return result;
}

// Tries the 49 pairs of written and read kind, each on a new object. Only the 7 pairs with equal
// kinds may succeed, so there is no conversion, not even from int32 to int64.
TEST(MemDataObjectTest, ValuesReadOnlyWithTheKindTheyWereWrittenWith)
{
    for (int written = 0; written < kKindCount; ++written)
    {
        for (int read = 0; read < kKindCount; ++read)
        {
            SCOPED_TRACE(std::string(kKindNames[written]) + " read as " + kKindNames[read]);
            CMemDataObject mem;
            WriteKind(mem, static_cast<EKind>(written));
            EXPECT_EQ(ReadKind(mem, static_cast<EKind>(read)), written == read);
        }
    }
}

TEST(MemDataObjectTest, AbsentNamesFailAndWritesReplaceAnyKind)
{
    CMemDataObject mem;
    std::int32_t v = 3;
    EXPECT_FALSE(mem.ReadInt32("x", v));
    EXPECT_FALSE(mem.HasValue("x"));
    EXPECT_EQ(v, 3);

    mem.WriteInt32("x", 1);
    mem.WriteObject("x", MemTest::CFixedWriter(true));
    EXPECT_FALSE(mem.ReadInt32("x", v));
    MemTest::CEnvelope envelope;
    mem.WriteString("x", "text");
    EXPECT_FALSE(mem.ReadObject("x", envelope));
    // A number, an object and a text were written under "x", and each replaced the one before, so
    // a single entry remains.
    EXPECT_EQ(mem.GetCount(), 1u);

    EXPECT_TRUE(mem.RemoveValue("x"));
    EXPECT_FALSE(mem.HasValue("x"));
    EXPECT_TRUE(mem.RemoveValue("x"));
}

TEST(MemDataObjectTest, NullStringsAndEmptyBlocks)
{
    CMemDataObject mem;
    EXPECT_TRUE(mem.WriteString("s", nullptr));
    char sentinel = 0;
    char* text = &sentinel;
    EXPECT_TRUE(mem.ReadString("s", text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(mem.HasValue("s"));
    // The cast selects the text version of Equals among its overloads.
    EXPECT_TRUE(mem.GetBuffer("s")->Equals(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(mem.GetBuffer("s")->Equals("x"));

    const unsigned char block[2] = {1, 2};
    // The count decides and not the pointer: a block of 0 bytes is stored as an empty entry that
    // can be read back, not refused.
    EXPECT_TRUE(mem.WriteData("d", block, 0));
    unsigned int count = 99;
    EXPECT_TRUE(mem.ReadData("d", nullptr, count));
    EXPECT_EQ(count, 0u);
    // Any non-null address will do here; the null read back must then come from ReadNewData.
    void* data = &count;
    count = 99;
    EXPECT_TRUE(mem.ReadNewData("d", data, count));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(mem.GetBuffer("d")->Equals(nullptr, 0));
}

TEST(MemDataObjectTest, NullStringsCopyAsNullStrings)
{
    CMemDataObject mem;
    mem.WriteString("s", nullptr);
    mem.WriteInt32("n", 3);

    // Copies keep the null text.
    CMemDataObject copy(mem);
    CMemDataObject assigned;
    assigned = mem;
    CMemDataObject copied;
    EXPECT_TRUE(mem.CopyTo(copied));
    // The copy constructor, the assignment and CopyTo must agree. Checking "n" as well shows that
    // the null text did not cost the other entry.
    for (const CMemDataObject* target : {&copy, &assigned, &copied})
    {
        char sentinel = 0;
        char* text = &sentinel;
        EXPECT_TRUE(target->ReadString("s", text));
        EXPECT_EQ(text, nullptr);
        EXPECT_TRUE(target->HasValue("n"));
    }

    // A text stream has no null text: the entry is there, empty.
    CXmlDataObject xml("Root", kXmlModeAttributes);
    EXPECT_TRUE(mem.CopyTo(xml));
    char* text = nullptr;
    ASSERT_TRUE(xml.ReadString("s", text));
    EXPECT_STREQ(text, "");
    delete[] text;
    CXmlDataObject outer("Root", kXmlModeAttributes);
    EXPECT_TRUE(outer.WriteObject("state", CMemDataObjectWriter(&mem)));
}

TEST(MemDataObjectTest, ReadDataSizesAndCopies)
{
    CMemDataObject mem;
    const unsigned char block[4] = {1, 2, 3, 4};
    mem.WriteData("d", block, 4);

    unsigned char out[4] = {0, 0, 0, 0};
    unsigned int count = 3;
    // The room is one byte short. Nothing is copied, not even the part that would fit, and the
    // count reports the 4 bytes needed.
    EXPECT_FALSE(mem.ReadData("d", out, count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(out[0], 0);

    count = 4;
    EXPECT_TRUE(mem.ReadData("d", out, count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::memcmp(out, block, 4), 0);

    const CDataBuffer* buffer = mem.GetBuffer("d");
    EXPECT_TRUE(buffer->Equals(block, 4));
    EXPECT_FALSE(buffer->Equals(block, 3));
    const unsigned char other[4] = {1, 2, 3, 5};
    EXPECT_FALSE(buffer->Equals(other, 4));
}

// The result of the nested Serialize is not passed on: WriteObject returns true and keeps what was
// written. This differs from the incremental snapshot, where a failing serializer leaves no entry,
// so callers here cannot learn of the failure from WriteObject.
TEST(MemDataObjectTest, WriteObjectSucceedsWhateverTheObjectReturned)
{
    CMemDataObject mem;
    EXPECT_TRUE(mem.WriteObject("failed", MemTest::CFixedWriter(false)));
    ASSERT_TRUE(mem.HasValue("failed"));
    const CMemDataObject* nested = mem.GetBuffer("failed")->GetMemDataObject();
    ASSERT_NE(nested, nullptr);
    std::int32_t v = 0;
    EXPECT_TRUE(nested->ReadInt32("written", v));
    EXPECT_EQ(v, 5);
}

TEST(MemDataObjectTest, BufferStoresNumbersLittleEndian)
{
    CDataBuffer buffer;
    // Four different bytes make the order visible: the lowest, 0x04, must be stored first and the
    // highest, 0x01, last, whatever the byte order of the machine.
    buffer.SetInt32(0x01020304);
    CMemDataObject stored;
    ASSERT_TRUE(buffer.Serialize(stored));
    std::int32_t type = -5;
    EXPECT_TRUE(stored.ReadInt32("type", type));
    EXPECT_EQ(type, 2);
    unsigned char bytes[8] = {};
    unsigned int count = sizeof bytes;
    ASSERT_TRUE(stored.ReadData("value", bytes, count));
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);

    buffer.SetDouble(1.0); // 0x3FF0000000000000
    stored.Clear();
    buffer.Serialize(stored);
    // The count holds 4 from the read above. Without setting it back to 8, the double would not
    // fit and the read would fail.
    count = sizeof bytes;
    ASSERT_TRUE(stored.ReadData("value", bytes, count));
    ASSERT_EQ(count, 8u);
    EXPECT_EQ(bytes[7], 0x3F);
    EXPECT_EQ(bytes[6], 0xF0);
    EXPECT_EQ(bytes[0], 0x00);

    CDataBuffer copy;
    EXPECT_TRUE(copy.DeSerialize(stored));
    double d = 0;
    EXPECT_TRUE(copy.GetDouble(d));
    EXPECT_EQ(d, 1.0);
    float f = 0;
    // The type travels with the bytes, so the restored buffer refuses to give its double as a
    // float.
    EXPECT_FALSE(copy.GetFloat(f));
}

TEST(MemDataObjectTest, BufferIsCreatedByTheFactory)
{
    const char* id = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
    EXPECT_STREQ(Tavrel::Runtime::TTypeInfo<CDataBuffer>::TypeName(), "Serialization::CDataBuffer");
    CDataBuffer* buffer = static_cast<CDataBuffer*>(Tavrel::Runtime::CreateObject(id, id));
    ASSERT_NE(buffer, nullptr);
    // -1 is the type of a buffer without a value. It is also accepted as a stored type, as
    // BufferReadsOnlyTheTypeCodesItKnows shows.
    EXPECT_EQ(buffer->GetType(), -1);
    EXPECT_EQ(buffer->GetCount(), 0u);
    EXPECT_EQ(buffer->GetContext(), nullptr);
    EXPECT_STREQ(buffer->GetTypeId(), id);
    CMemDataObject target;
    EXPECT_FALSE(buffer->WriteTo(target, "x")); // nothing to write
    EXPECT_FALSE(target.HasValue("x"));
    // The object made by the factory belongs to the caller.
    delete buffer;
}

TEST(MemDataObjectTest, CopiesAreDeepAndKeepTheContext)
{
    Tavrel::Containers::CNamedAttributes context;
    CMemDataObject original(&context);
    CPatch patch;
    patch.Fill();
    patch.Serialize(original);

    CMemDataObject copy(original);
    // The copy reports the same pointer, so the context itself is not duplicated and has to
    // outlive the copies as well.
    EXPECT_EQ(copy.GetContext(), &context);
    EXPECT_EQ(copy.GetCount(), original.GetCount());

    // Changing the original's nested object leaves the copy alone.
    original.WriteObject("envelope", MemTest::CFixedWriter(true));
    // If the copy shared its entries with the original, the envelope read here would hold
    // "written" in place of attack and release.
    CPatch read;
    EXPECT_TRUE(read.DeSerialize(copy));
    patch.ExpectEqual(read);

    CMemDataObject assigned;
    // Shows that assignment replaces the old contents and does not merge the two sets of entries.
    assigned.WriteInt32("stale", 1);
    assigned = copy;
    EXPECT_FALSE(assigned.HasValue("stale"));
    CPatch again;
    EXPECT_TRUE(again.DeSerialize(assigned));
    patch.ExpectEqual(again);
}

TEST(MemDataObjectTest, NestedObjectsInheritTheContext)
{
    Tavrel::Containers::CNamedAttributes context;
    CMemDataObject mem(&context);
    MemTest::CContextProbe probe;
    mem.WriteObject("probe", probe);
    EXPECT_EQ(probe.written, &context);
    EXPECT_TRUE(mem.ReadObject("probe", probe));
    EXPECT_EQ(probe.read, &context);

    // A nested object made while reading the list form gets it too.
    CXmlDataObject xml("Root", kXmlModeAttributes);
    mem.Serialize(xml);
    // The context is a pointer and is not part of the stored text, so nested objects can get it
    // only from the object that is being read into.
    CMemDataObject back(&context);
    EXPECT_TRUE(back.DeSerialize(xml));
    ASSERT_NE(back.GetBuffer("probe"), nullptr);
    ASSERT_NE(back.GetBuffer("probe")->GetMemDataObject(), nullptr);
    EXPECT_EQ(back.GetBuffer("probe")->GetMemDataObject()->GetContext(), &context);
}

// ---------------------------------------------------------------------------
// Round trips through other streams

TEST(MemDataObjectTest, ObjectThroughMemoryAndXmlTextBackToObject)
{
    CPatch patch;
    patch.Fill();
    CMemDataObject mem;
    EXPECT_TRUE(patch.Serialize(mem));

    CXmlDataObject xml("Preset", kXmlModeAttributes);
    EXPECT_TRUE(mem.Serialize(xml));
    std::string text = PrintXml(xml);

    CXmlDataObject loaded("Preset", kXmlModeAttributes);
    // Loads the printed text instead of reading `xml` directly, so that escaping and number
    // formatting are part of the round trip.
    ASSERT_TRUE(loaded.LoadFromString(text.c_str(), text.size()));
    CMemDataObject back;
    EXPECT_TRUE(back.DeSerialize(loaded));
    EXPECT_EQ(back.GetCount(), mem.GetCount());

    CPatch read;
    EXPECT_TRUE(read.DeSerialize(back));
    patch.ExpectEqual(read);
    ASSERT_NE(read.shape, nullptr);
    EXPECT_NE(read.shape, patch.shape); // re-created through the factory
}

TEST(MemDataObjectTest, ListFormInXml)
{
    CMemDataObject mem;
    mem.WriteDouble("gain", 0.5);
    CXmlDataObject xml("Root", kXmlModeAttributes);
    EXPECT_TRUE(mem.Serialize(xml));

    // In the list form the entry names are values (ItemName0 is "gain") and the elements are
    // numbered from 0. A reader depends on these fixed names, so changing one makes stored data
    // unreadable.
    const char* count = xml.GetValueText("ItemsCount");
    ASSERT_NE(count, nullptr);
    EXPECT_STREQ(count, "1");
    EXPECT_STREQ(xml.GetValueText("ItemName0"), "gain");

    // Item0 holds the type and the Base64 text of the eight little-endian
    // bytes of 0.5 (0x3FE0000000000000).
    struct CItemProbe : public virtual IDeSerialize
    {
        bool DeSerialize(const IReadDataStream& stream) override
        {
            // GetValueText is not part of the stream interface, hence the cast. On a reference it
            // throws std::bad_cast if the stream is not an XML one.
            const CXmlBaseDataObject& xmlStream = dynamic_cast<const CXmlBaseDataObject&>(stream);
            // The text is null when the value is absent, and std::string cannot be built from
            // null.
            type = xmlStream.GetValueText("type") ? xmlStream.GetValueText("type") : "";
            value = xmlStream.GetValueText("value") ? xmlStream.GetValueText("value") : "";
            return true;
        }
        std::string type;
        std::string value;
    } probe;
    ASSERT_TRUE(xml.ReadObject("Item0", probe));
    EXPECT_EQ(probe.type, "4");
    const unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    char* expected = Tavrel::CoreUtilities::EncodeBase64(bytes, 8);
    EXPECT_EQ(probe.value, expected);
    // EncodeBase64 returns a new array that the caller frees.
    delete[] expected;
}

TEST(MemDataObjectTest, NestedMemoryObjectsThroughXmlKeepEqualValues)
{
    CMemDataObject mem;
    mem.WriteString("name", "outer");
    mem.WriteObject("inner", MemTest::CFixedWriter(true));

    CXmlDataObject xml("Root", kXmlModeAttributes);
    mem.Serialize(xml);
    CMemDataObject back;
    EXPECT_TRUE(back.DeSerialize(xml));

    char* name = nullptr;
    EXPECT_TRUE(back.ReadString("name", name));
    EXPECT_STREQ(name, "outer");
    delete[] name;
    // The nested object is reached through its buffer, as the list form restores it as a memory
    // object and not as the class that wrote it.
    const CDataBuffer* inner = back.GetBuffer("inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->GetMemDataObject(), nullptr);
    std::int32_t v = 0;
    EXPECT_TRUE(inner->GetMemDataObject()->ReadInt32("written", v));
    EXPECT_EQ(v, 5);
}

TEST(MemDataObjectTest, EntriesCopiedIntoAnotherStreamReadBackAsTheObject)
{
    CPatch patch;
    patch.Fill();
    CMemDataObject mem;
    patch.Serialize(mem);

    // CopyTo: the entries become the target's own entries.
    CXmlDataObject flat("Preset", kXmlModeAttributes);
    // CopyTo writes the entries under their own names, as if the patch had serialized itself. That
    // is why a patch can read from `loaded` directly, whereas the list form has to pass through a
    // memory object first.
    EXPECT_TRUE(mem.CopyTo(flat));
    std::string text = PrintXml(flat);
    CXmlDataObject loaded("Preset", kXmlModeAttributes);
    ASSERT_TRUE(loaded.LoadFromString(text.c_str(), text.size()));
    CPatch read;
    EXPECT_TRUE(read.DeSerialize(loaded));
    patch.ExpectEqual(read);

    // The writer: the entries become a nested object of the target.
    CXmlDataObject outer("Preset", kXmlModeAttributes);
    // The writer keeps a pointer to the memory object, which therefore has to live until the write
    // is done.
    EXPECT_TRUE(outer.WriteObject("state", CMemDataObjectWriter(&mem)));
    CPatch nested;
    EXPECT_TRUE(outer.ReadObject("state", nested));
    patch.ExpectEqual(nested);

    // Into another memory object, which then holds the same values.
    CMemDataObject second;
    EXPECT_TRUE(mem.CopyTo(second));
    CPatch fromSecond;
    EXPECT_TRUE(fromSecond.DeSerialize(second));
    patch.ExpectEqual(fromSecond);

    // Without a source object the writer reports failure.
    EXPECT_FALSE(CMemDataObjectWriter(nullptr).Serialize(second));
}

TEST(MemDataObjectTest, CopyToOfAnEmptyObjectWritesNothing)
{
    CMemDataObject empty;
    CXmlDataObject xml("Root", kXmlModeAttributes);
    // The printed text is compared before and after, so an added attribute or element of whatever
    // name would show.
    std::string before = PrintXml(xml);
    EXPECT_TRUE(empty.CopyTo(xml));
    EXPECT_EQ(PrintXml(xml), before);
}

TEST(MemDataObjectTest, AnEmptyObjectResetsAReaderToItsDefaults)
{
    CMemDataObject empty;
    MemTest::CShape shape;
    shape.sides = 9;
    shape.size = 4.0;
    EXPECT_FALSE(empty.IsIncremental());
    // False is expected here: neither value is present on a full stream. The members still go from
    // 9 and 4.0 to the defaults 3 and 1.0.
    EXPECT_FALSE(shape.DeSerialize(empty));
    EXPECT_EQ(shape.sides, 3);
    EXPECT_EQ(shape.size, 1.0);
}

// ---------------------------------------------------------------------------
// Reading stored (possibly hostile) data

// The list form written by hand into a memory stream: items are written as
// buffers, so duplicate names can be made.
TEST(MemDataObjectTest, DuplicateItemNamesKeepTheFirst)
{
    CMemDataObject stream;
    // Has to be an int64, since a memory stream gives a value back only as the kind it was written
    // with and the list reader asks for that kind.
    stream.WriteInt64("ItemsCount", 2);
    CDataBuffer first;
    first.SetInt32(1);
    CDataBuffer second;
    second.SetInt32(2);
    stream.WriteString("ItemName0", "a");
    // A buffer is serializable itself and writes its "type" and "value" into the nested object,
    // which is the layout of an item.
    stream.WriteObject("Item0", first);
    stream.WriteString("ItemName1", "a");
    stream.WriteObject("Item1", second);

    CMemDataObject mem;
    // A repeated name does not fail the read. The second item, with value 2, is passed over and
    // one entry remains.
    EXPECT_TRUE(mem.DeSerialize(stream));
    EXPECT_EQ(mem.GetCount(), 1u);
    std::int32_t v = 0;
    EXPECT_TRUE(mem.ReadInt32("a", v));
    EXPECT_EQ(v, 1);
}

// The claimed count is checked against its range and against the items present. 4294967296 is 2 to
// the power of 32, which cut to 32 bits would be 0 and pass for an empty object. A count of
// 2000000000 with one item gives that item and then fails.
struct SHostileCase
{
    const char* what;
    const char* xml;
    bool result;
    // Entries left after the read. This can be above 0 with a false result, because items read
    // before the failing one are kept.
    std::size_t entries;
};

// "AQAAAA==" is the int32 1; "YWJj" is "abc" without terminator; "YWJjAA=="
// is "abc" with it; "Bw==" is the byte 7.
const SHostileCase kHostileCases[] = {
    {"no count", "<R/>", false, 0},
    {"count only", "<R ItemsCount=\"0\"/>", true, 0},
    {"negative count", "<R ItemsCount=\"-1\" ItemName0=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/></R>", false, 0},
    {"huge count", "<R ItemsCount=\"9223372036854775807\"/>", false, 0},
    {"count beyond int", "<R ItemsCount=\"4294967296\"/>", false, 0},
    {"count above stored items",
     "<R ItemsCount=\"2000000000\" ItemName0=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/></R>", false, 1},
    {"valid item", "<R ItemsCount=\"1\" ItemName0=\"a\"><Item0 type=\"2\" value=\"AQAAAA==\"/></R>", true, 1},
    {"name without item", "<R ItemsCount=\"1\" ItemName0=\"a\"/>", false, 0},
    {"item without name", "<R ItemsCount=\"1\"><Item0 type=\"2\" value=\"AQAAAA==\"/></R>", false, 0},
    {"unterminated text", "<R ItemsCount=\"1\" ItemName0=\"s\"><Item0 type=\"5\" value=\"YWJj\"/></R>", false, 0},
    {"terminated text", "<R ItemsCount=\"1\" ItemName0=\"s\"><Item0 type=\"5\" value=\"YWJjAA==\"/></R>", true, 1},
    {"item without value", "<R ItemsCount=\"1\" ItemName0=\"a\"><Item0 type=\"2\"/></R>", false, 0},
    {"object without nested", "<R ItemsCount=\"1\" ItemName0=\"o\"><Item0 type=\"0\"/></R>", false, 0},
    {"nested object with forged count",
     "<R ItemsCount=\"1\" ItemName0=\"o\"><Item0 type=\"0\"><value ItemsCount=\"999999999\"/></Item0></R>", false, 0},
    {"second item unreadable",
     "<R ItemsCount=\"2\" ItemName0=\"a\" ItemName1=\"b\"><Item0 type=\"2\" value=\"AQAAAA==\"/>"
     "<Item1 type=\"0\"/></R>",
     false, 1},
};

TEST(MemDataObjectTest, StoredDataIsCheckedBeforeItIsTrusted)
{
    for (const SHostileCase& c : kHostileCases)
    {
        SCOPED_TRACE(c.what);
        CXmlDataObject xml("R", kXmlModeAttributes);
        // The rows are well-formed XML, so a false later on comes from reading the list and not
        // from parsing.
        ASSERT_TRUE(xml.LoadFromString(c.xml, std::strlen(c.xml)));
        CMemDataObject mem;
        // DeSerialize must drop this entry even when it fails, so old contents never mix with what
        // was read.
        mem.WriteInt32("stale", 1);
        EXPECT_EQ(mem.DeSerialize(xml), c.result);
        EXPECT_EQ(mem.GetCount(), c.entries);
        EXPECT_FALSE(mem.HasValue("stale"));
        // Whatever was read copies out without fault.
        CMemDataObject copy;
        // The result is ignored, as just getting through the copy is being checked.
        mem.CopyTo(copy);
    }
}

TEST(MemDataObjectTest, InconsistentStoredValuesReadAsNothing)
{
    // A 3-byte "int32", a bool byte of 7 and an unknown type code, which
    // fails the read of its item.
    const char* text =
        "<R ItemsCount=\"3\" ItemName0=\"short\" ItemName1=\"flag\" ItemName2=\"odd\">"
        "<Item0 type=\"2\" value=\"AQID\"/><Item1 type=\"1\" value=\"Bw==\"/><Item2 type=\"99\" value=\"AQID\"/></R>";
    CXmlDataObject xml("R", kXmlModeAttributes);
    ASSERT_TRUE(xml.LoadFromString(text, std::strlen(text)));
    CMemDataObject mem;
    EXPECT_FALSE(mem.DeSerialize(xml));
    // "short" and "flag" become entries, since the length of a number is not checked while the
    // list is read. "odd" has an unknown type, gets no entry and makes the whole read return
    // false.
    ASSERT_EQ(mem.GetCount(), 2u);
    EXPECT_FALSE(mem.HasValue("odd"));

    std::int32_t v = 11;
    // The length is checked at this point: 3 bytes do not make an int32, so the read fails and
    // leaves 11 in place.
    EXPECT_FALSE(mem.ReadInt32("short", v));
    EXPECT_EQ(v, 11);
    bool flag = false;
    // The stored byte is 7 and not 1, yet it reads as true and also compares equal to true.
    EXPECT_TRUE(mem.ReadBool("flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(mem.GetBuffer("flag")->Equals(true));

    // Values that cannot be written as their kind are not copied.
    CMemDataObject copy;
    // "short" cannot be read as an int32 and so cannot be written, which makes the result false.
    // The other entry is copied all the same.
    EXPECT_FALSE(mem.CopyTo(copy));
    EXPECT_FALSE(copy.HasValue("short"));
    EXPECT_TRUE(copy.HasValue("flag"));
}

TEST(MemDataObjectTest, BufferReadsOnlyTheTypeCodesItKnows)
{
    struct Case
    {
        std::int32_t type;
        // The rows test the edges of the range: -1 and 7 are accepted, -2 and 8 are not. Type 0 is
        // not among them because it needs a nested object, and here the value is a block of bytes.
        bool known;
    } const cases[] = {{-1, true}, {1, true}, {5, true}, {7, true}, {8, false}, {99999, false}, {-2, false},
                       {INT32_MIN, false}};
    const unsigned char bytes[] = {1, 0, 0, 0, 0, 0, 0, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        CMemDataObject stored;
        stored.WriteInt32("type", c.type);
        // Type 1, the bool, gets a single byte. The other rows get all eight, which end in zeros,
        // so type 5, the text, finds its terminator.
        stored.WriteData("value", bytes, c.type == 1 ? 1 : sizeof bytes);
        CDataBuffer buffer;
        // Gives the buffer a value beforehand, so the kNone check shows that a rejected type also
        // clears what was there.
        buffer.SetInt32(5);
        EXPECT_EQ(buffer.DeSerialize(stored), c.known);
        if (!c.known)
        {
            EXPECT_EQ(buffer.GetType(), CDataBuffer::kNone);
            CMemDataObject copy;
            EXPECT_FALSE(buffer.WriteTo(copy, "x"));
        }
    }
}

// Nested memory objects as stored text: each level is an item element and
// its value element.
std::string NestedText(int levels)
{
    // With one level, the root's "n" is an object whose own "n" is the innermost number. The
    // opening parts come first, then the number, then as many closing parts, so that the elements
    // balance.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<Item0 type=\"0\"><value ItemsCount=\"1\" ItemName0=\"n\">";
    text += "<Item0 type=\"2\" value=\"AQAAAA==\"/>";
    for (int i = 0; i < levels; ++i)
        text += "</value></Item0>";
    return "<R ItemsCount=\"1\" ItemName0=\"n\">" + text + "</R>";
}

TEST(MemDataObjectTest, DeeplyNestedStoredObjectsAreReadOrRejected)
{
    std::string readable = NestedText(20);
    CXmlDataObject xml("R", kXmlModeAttributes);
    ASSERT_TRUE(xml.LoadFromString(readable.c_str(), readable.size()));
    CMemDataObject mem;
    EXPECT_TRUE(mem.DeSerialize(xml));
    // Steps down through "n" once per level. A level that was not restored gives null, which ends
    // the loop and is reported by the ASSERT after it.
    const CMemDataObject* level = &mem;
    for (int i = 0; i < 20 && level != nullptr; ++i)
        level = level->GetBuffer("n") != nullptr ? level->GetBuffer("n")->GetMemDataObject() : nullptr;
    ASSERT_NE(level, nullptr);
    std::int32_t v = 0;
    EXPECT_TRUE(level->ReadInt32("n", v));
    EXPECT_EQ(v, 1);

    // Deeper than the XML reader accepts: the text is refused as a whole.
    std::string deep = NestedText(5000);
    CXmlDataObject refused("R", kXmlModeAttributes);
    // Each level adds two elements, so this text nests more than 10000 deep. The XML reader turns
    // it down, and the memory object never has to follow that depth.
    EXPECT_FALSE(refused.LoadFromString(deep.c_str(), deep.size()));
    CMemDataObject none;
    // After the refusal the stream offers no item count, so the read fails just like the row
    // without one.
    EXPECT_FALSE(none.DeSerialize(refused));
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(MemDataObjectTest, EveryTruncationOfAStoredObjectFailsCleanly)
{
    CPatch patch;
    patch.Fill();
    CMemDataObject mem;
    patch.Serialize(mem);
    CXmlDataObject xml("Preset", kXmlModeAttributes);
    mem.Serialize(xml);
    std::string text = PrintXml(xml);

    // Stops one short of the full text, so each step has at least its last character cut off. The
    // text is parsed again for each length, so the time grows with the square of its size.
    for (std::size_t length = 0; length < text.size(); ++length)
    {
        CXmlDataObject loaded("Preset", kXmlModeAttributes);
        bool parsed = loaded.LoadFromString(text.c_str(), length);
        CMemDataObject back;
        bool read = back.DeSerialize(loaded);
        // A prefix that does parse may still be complete, for instance if just white space after
        // the root element was cut, so nothing is demanded of `read` in that case.
        if (!parsed)
        {
            EXPECT_FALSE(read) << length;
            EXPECT_EQ(back.GetCount(), 0u) << length;
        }
        CPatch target;
        // The result does not matter. The patch has to cope with an object that is empty or partly
        // filled, including its list and the shape made by the factory.
        target.DeSerialize(back);
    }
}

} // namespace
