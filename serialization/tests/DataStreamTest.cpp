// Serializer templates (lists, pairs, typed pointers) over a real stream:
// the XML data object as the full stream, and a wrapper that presents it as
// an incremental one.

#include <climits>
#include "serialization/tests/support/IncrementalView.h"
#include <cstring>
#include <list>
#include <string>

#include <gtest/gtest.h>

#include <vector>

#include "foundation/core/Array.h"
#include "foundation/core/CharString.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/DataStream.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace TestShapes {
// The type-info macros below need these names at global scope, and the class bodies further down
// use TTypeInfo of the same classes. The order must therefore stay: declarations, type info,
// definitions.
class IShape;
class CCircle;
class CSquare;
class CUnregistered;
class CAnonymous;
} // namespace TestShapes

// The ids are part of the stored form. Those of CSquare and CCircle come again as literal XML text
// in the typed pointer tests, so a change here has to be made there too.
TAVREL_TYPE_INFO(TestShapes::IShape, "IShape", "{6B1D2C3E-4F50-4a61-9B72-83C4D5E6F701}")
TAVREL_TYPE_INFO(TestShapes::CCircle, "CCircle", "{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}")
TAVREL_TYPE_INFO(TestShapes::CSquare, "CSquare", "{F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9}")
TAVREL_TYPE_INFO(TestShapes::CUnregistered, "CUnregistered", "{11111111-2222-4333-8444-555555555555}")
TAVREL_TYPE_INFO(TestShapes::CAnonymous, "CAnonymous", "{22222222-3333-4444-8555-666666666666}")

namespace TestShapes {

using namespace Tavrel::Serialization;

// A small polymorphic family, re-created through the objects factory.
class IShape : public virtual ITypeSerializable
{
public:
    virtual double GetSize() const = 0;
    virtual void SetSize(double size) = 0;
};

// Raised by the TShape constructor and lowered by its destructor. ShapeCountTest compares it
// before and after a test to find shapes that were leaked or deleted twice.
int g_liveShapes = 0;

// Self is the concrete class itself, so GetTypeId can return the id of the derived class without
// an override in each one.
template <class Self>
class TShape : public IShape
{
public:
    TShape() { ++g_liveShapes; }
    ~TShape() override { --g_liveShapes; }
    double GetSize() const override { return m_size; }
    void SetSize(double size) override { m_size = size; }
    const char* GetTypeId() const override { return Tavrel::Runtime::TTypeInfo<Self>::TypeId(); }

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("size", m_size); }
    // Follows the reading rule checked at the end of the file. Without "size", a full stream
    // resets the member to 1.0 and reports false, while an incremental one keeps the current size
    // and reports true.
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool ok = stream.ReadDouble("size", m_size);
        if (!ok && !stream.IsIncremental())
            m_size = 1.0;
        return ok || stream.IsIncremental();
    }

private:
    // The post-create callback test expects exactly this default in an object whose content has
    // not been read yet.
    double m_size = 1.0;
};

class CCircle : public TShape<CCircle>
{
};
class CSquare : public TShape<CSquare>
{
};
// Has a type id but no factory registration below, so it can be written with its type and yet
// cannot be created again on reading.
class CUnregistered : public TShape<CUnregistered>
{
};

// A shape that has no type id.
class CAnonymous : public TShape<CAnonymous>
{
public:
    // Replaces the id that TShape would return. With null, CTypeSerializer writes neither a "type"
    // entry nor any content.
    const char* GetTypeId() const override { return nullptr; }
};

} // namespace TestShapes

// Lets TRuntimeDeSerializer<IShape> create these two classes from a stored type id. CUnregistered
// is left out, because the unknown type test depends on its absence.
TAVREL_REGISTER_OBJECT_FACTORY(TestShapes::CCircle, TestShapes::IShape)
TAVREL_REGISTER_OBJECT_FACTORY(TestShapes::CSquare, TestShapes::IShape)

namespace {

using namespace Tavrel;
using namespace Tavrel::Serialization;
using TestShapes::CCircle;
using TestShapes::CSquare;
using TestShapes::CUnregistered;
using TestShapes::IShape;

typedef Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> CDoubleVector;
typedef Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> CIntVector;
typedef Core::TDynamicVector<CTypeSerializer, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CTypeSerializers;
// A reader without an outside target points at a slot inside itself. Elements must be copied by
// their own operator, since a copy of the bare bytes would still point into the old element.
typedef Core::TDynamicVector<TRuntimeDeSerializer<IShape>, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>
    CShapeDeSerializers;

using Tavrel::Serialization::Testing::CIncrementalView;

// PrintToString hands over an array that is released here with delete[], after its text has been
// copied. A null text becomes an empty string, because building a std::string from null is
// undefined; the comparison in the test then fails in the normal way.
std::string Print(CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// The printed root element follows this text directly, with no line break between them, so
// expected documents are made by plain concatenation.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// An item of object lists.
struct CItem : public ISerializable
{
    int value = 0;
    // Counts the calls of DeSerialize, which lets a test prove that an item kept in its list was
    // read exactly once.
    int reads = 0;
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt32("v", value); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        ++reads;
        // A missing "v" is a failure on a full stream only. On an incremental one it means
        // "unchanged", and value keeps what it had.
        return stream.ReadInt32("v", value) || stream.IsIncremental();
    }
};

class ShapeCountTest : public ::testing::Test
{
protected:
    // Takes the current count instead of assuming zero, so a leak in one test does not make the
    // following ones fail as well.
    void SetUp() override { m_liveAtStart = TestShapes::g_liveShapes; }
    // Runs after the test body has ended, when its local shapes are already destroyed. A count
    // above the start means a leak, one below it a shape destroyed too often.
    void TearDown() override { EXPECT_EQ(m_liveAtStart, TestShapes::g_liveShapes) << "shapes leaked or freed twice"; }
    int m_liveAtStart = 0;
};

// ---------------------------------------------------------------------------

TEST(IntToStringTest, DecimalFormsInEveryLocaleIndependentCase)
{
    struct Case
    {
        // INT_MIN is the case to watch: its positive counterpart does not fit an int, so a
        // conversion that first negates the value would overflow.
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {1234567, "1234567"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const Case& c : cases)
    {
        // The string starts with other text to show that the result replaces the content and is
        // not appended to it.
        Core::CCharString text("previous content");
        CoreUtilities::IntToString(c.value, text, false, 256);
        EXPECT_STREQ(c.text, text.GetString());
    }
}

TEST(ListKeysTest, CountAndItemKeys)
{
    // One string serves both calls, so the second key also has to replace the first. The index is
    // written in plain decimal without padding: "item" and 12 give "item12".
    Core::CCharString key;
    MakeListCountKey("item", key);
    EXPECT_STREQ("itemCount", key.GetString());
    MakeListItemKey("item", 12, key);
    EXPECT_STREQ("item12", key.GetString());
}

TEST(VectorSerializerTest, EmptyVectorIsOnlyItsCountAndEmptiesATargetOfFive)
{
    CDoubleVector empty;
    CXmlDataObject xml("L", kXmlModeAttributes);
    // The count is written even for no items. That is how a reader tells a list stored as empty
    // from one that is missing, which fails on a full stream.
    ASSERT_TRUE(TVectorSerializer<CDoubleVector>(empty, "item").Serialize(xml));
    EXPECT_EQ(std::string(kDeclaration) + "<L itemCount=\"0\"/>", Print(xml));

    CDoubleVector target(5);
    EXPECT_TRUE(TDynamicVectorDeSerializer<CDoubleVector>(target, "item").DeSerialize(xml));
    EXPECT_EQ(0, target.GetSize());
}

TEST(VectorSerializerTest, NumbersRoundTripAndResizeTheTarget)
{
    CDoubleVector doubles(3);
    // 0.1 and 1e300 have no exact binary form. Their stored text carries 20 significant digits,
    // more than the 17 a double needs, so the exact comparisons after reading hold.
    doubles[0] = 0.1;
    doubles[1] = -2.5;
    doubles[2] = 1e300;
    CIntVector ints(2);
    ints[0] = -7;
    ints[1] = 123456;

    CXmlDataObject xml("L", kXmlModeAttributes);
    ASSERT_TRUE(TVectorSerializer<CDoubleVector>(doubles, "d").Serialize(xml));
    // Both lists share one element. Their keys differ by the prefix alone (d0, i0), so two lists
    // in the same element need different prefixes.
    ASSERT_TRUE(TVectorSerializer<CIntVector>(ints, "i").Serialize(xml));
    EXPECT_EQ(std::string(kDeclaration) +
                  "<L dCount=\"3\" d0=\"0.10000000000000000555\" d1=\"-2.5\" d2=\"1.0000000000000000525e+300\""
                  " iCount=\"2\" i0=\"-7\" i1=\"123456\"/>",
              Print(xml));

    // The targets start with 1 and 9 elements for stored counts of 3 and 2, so one vector has to
    // grow and the other to shrink.
    CDoubleVector readDoubles(1);
    CIntVector readInts(9);
    EXPECT_TRUE(TDynamicVectorDeSerializer<CDoubleVector>(readDoubles, "d").DeSerialize(xml));
    EXPECT_TRUE(TDynamicVectorDeSerializer<CIntVector>(readInts, "i").DeSerialize(xml));
    ASSERT_EQ(3, readDoubles.GetSize());
    EXPECT_EQ(0.1, readDoubles[0]);
    EXPECT_EQ(-2.5, readDoubles[1]);
    EXPECT_EQ(1e300, readDoubles[2]);
    ASSERT_EQ(2, readInts.GetSize());
    EXPECT_EQ(-7, readInts[0]);
    EXPECT_EQ(123456, readInts[1]);

    // The plain array writes the same form as a vector of int.
    Core::Array<int> array(2);
    array[0] = -7;
    array[1] = 123456;
    CXmlDataObject arrayXml("L", kXmlModeAttributes);
    ASSERT_TRUE(TVectorSerializer<Core::Array<int>>(array, "i").Serialize(arrayXml));
    EXPECT_EQ(std::string(kDeclaration) + "<L iCount=\"2\" i0=\"-7\" i1=\"123456\"/>", Print(arrayXml));

    // The plain vector reader reads over the current count, no count entry.
    CIntVector one(1);
    one[0] = 0;
    // The document holds iCount="2" and i1, but the vector has one element, so i0 is the one item
    // read and the size stays 1.
    EXPECT_TRUE(TVectorDeSerializer<CIntVector>(one, "i").DeSerialize(xml));
    EXPECT_EQ(1, one.GetSize());
    EXPECT_EQ(-7, one[0]);
}

TEST(VectorSerializerTest, MissingCountFailsFullAndIncrementalStillReadsItems)
{
    CXmlDataObject xml("L", kXmlModeAttributes);
    xml.WriteInt32("i0", 5);
    xml.WriteInt32("i1", 6);

    CIntVector vector(2);
    vector[0] = 1;
    vector[1] = 2;
    // This read has to come before the incremental one: it leaves 1 and 2 in the vector, and the
    // change to 5 and 6 below can then come from the incremental read alone.
    EXPECT_FALSE(TDynamicVectorDeSerializer<CIntVector>(vector, "i").DeSerialize(xml));
    EXPECT_EQ(1, vector[0]); // full stream: unchanged

    CIncrementalView incremental(xml);
    // The result is false because the count is missing, although both items were read. After a
    // false result on an incremental stream a caller cannot assume that the vector is unchanged.
    EXPECT_FALSE(TDynamicVectorDeSerializer<CIntVector>(vector, "i").DeSerialize(incremental));
    EXPECT_EQ(5, vector[0]); // read over the current count all the same
    EXPECT_EQ(6, vector[1]);
}

TEST(VectorSerializerTest, ForgedCountsFailWithTheVectorUnchanged)
{
    struct Case
    {
        // The counts are text, stored through WriteString, and the reader parses them as numbers.
        // Two items are stored, so "3" is wrong by just one: i0 and i1 can be read and i2 is
        // missing. Even then the old single element 99 must survive, so items may not reach the
        // vector before all have been read.
        const char* count;
        bool incremental;
    } cases[] = {{"-1", false},       {"-2147483648", false}, {"2147483647", false}, {"3", false},
                 {"-5", true},        {"3", true},            {"300000000", true},   {"2147483647", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        CXmlDataObject xml("L", kXmlModeAttributes);
        xml.WriteString("iCount", c.count);
        xml.WriteInt32("i0", 10);
        xml.WriteInt32("i1", 11);

        CIntVector vector(1);
        vector[0] = 99;
        CIncrementalView view(xml);
        // The cast gives both branches a common type. CIncrementalView and CXmlDataObject do not
        // convert to each other, so without it the conditional expression would not compile.
        const IReadDataStream& stream = c.incremental ? static_cast<const IReadDataStream&>(view) : xml;
        EXPECT_FALSE(TDynamicVectorDeSerializer<CIntVector>(vector, "i").DeSerialize(stream));
        EXPECT_EQ(1, vector.GetSize());
        EXPECT_EQ(99, vector[0]);
    }
}

TEST(StdContainerSerializerTest, CountThreeIntoLongerAndShorterLists)
{
    std::list<CItem> source(3);
    int n = 0;
    for (CItem& item : source)
        item.value = 10 + n++;
    CXmlDataObject xml("L", kXmlModeAttributes);
    ASSERT_TRUE(TStdContainerSerializer<std::list<CItem>>(source, "item").Serialize(xml));

    // Five items: the first three are read in place, two erased.
    std::list<CItem> longer(5);
    // A std::list keeps the address of a node for as long as the node lives. An equal address
    // after reading proves that the item was reused and the list not rebuilt.
    CItem* first = &longer.front();
    // The extra parentheses are needed: the comma between the template arguments would otherwise
    // split the expression into two macro arguments.
    EXPECT_TRUE((TStdContainerDeSerializer<CItem, std::list<CItem>>(longer, "item").DeSerialize(xml)));
    ASSERT_EQ(3u, longer.size());
    EXPECT_EQ(first, &longer.front());
    n = 0;
    for (const CItem& item : longer)
    {
        EXPECT_EQ(10 + n++, item.value);
        EXPECT_EQ(1, item.reads);
    }

    // One item: read in place, two appended.
    std::list<CItem> shorter(1);
    first = &shorter.front();
    EXPECT_TRUE((TStdContainerDeSerializer<CItem, std::list<CItem>>(shorter, "item").DeSerialize(xml)));
    ASSERT_EQ(3u, shorter.size());
    EXPECT_EQ(first, &shorter.front());
    n = 0;
    for (const CItem& item : shorter)
        EXPECT_EQ(10 + n++, item.value);
}

TEST(StdContainerSerializerTest, IntListsAndBrokenStoredLists)
{
    std::list<int> source = {3, -1, 4};
    CXmlDataObject xml("L", kXmlModeAttributes);
    ASSERT_TRUE(TStdContainerSerializer<std::list<int>>(source, "n").Serialize(xml));
    EXPECT_EQ(std::string(kDeclaration) + "<L nCount=\"3\" n0=\"3\" n1=\"-1\" n2=\"4\"/>", Print(xml));

    std::list<int> target = {9};
    EXPECT_TRUE((TStdContainerDeSerializer<int, std::list<int>>(target, "n").DeSerialize(xml)));
    EXPECT_EQ(source, target);

    // Full stream: an item that cannot be read stops the appending.
    xml.RemoveValue("n1");
    target = {};
    // The count still says 3. n0 is appended, the missing n1 ends the read, and n2 is not reached
    // although it is stored, which leaves {3}.
    EXPECT_FALSE((TStdContainerDeSerializer<int, std::list<int>>(target, "n").DeSerialize(xml)));
    EXPECT_EQ(std::list<int>({3}), target);

    // Incremental: an absent item that the list already has keeps its value
    // and the read succeeds; an absent new item cannot be, and the read fails
    // with the list unchanged.
    CIncrementalView incremental(xml);
    target = {7, 8};
    // n0 overwrites 7 with 3, the absent n1 leaves 8 alone, and n2 is appended as 4.
    EXPECT_TRUE((TStdContainerDeSerializer<int, std::list<int>>(target, "n").DeSerialize(incremental)));
    EXPECT_EQ(std::list<int>({3, 8, 4}), target);
    target = {7};
    // Here n1 would be a new item and is absent. The 3 already read from n0 is dropped too, so the
    // list is still {7}, whereas the full stream above kept its partial result.
    EXPECT_FALSE((TStdContainerDeSerializer<int, std::list<int>>(target, "n").DeSerialize(incremental)));
    EXPECT_EQ(std::list<int>({7}), target);

    // No count in a full stream: false, list unchanged.
    xml.RemoveValue("nCount");
    target = {1, 2};
    EXPECT_FALSE((TStdContainerDeSerializer<int, std::list<int>>(target, "n").DeSerialize(xml)));
    EXPECT_EQ(std::list<int>({1, 2}), target);
}

TEST(StdContainerSerializerTest, ForgedCountsEndQuickly)
{
    const char* counts[] = {"-1", "2147483647", "300000000"};
    for (const char* count : counts)
    {
        SCOPED_TRACE(count);
        CXmlDataObject xml("L", kXmlModeAttributes);
        xml.WriteString("nCount", count);
        xml.WriteInt32("n0", 1);
        // n1 is left out on purpose. On a full stream the gap ends the read at the second item,
        // however large the count is.
        xml.WriteInt32("n2", 1);
        std::list<int> target = {7, 8};
        EXPECT_FALSE((TStdContainerDeSerializer<int, std::list<int>>(target, "n").DeSerialize(xml)));
        // Only the length is checked. A failed full read may already have overwritten items in
        // place, but it must not have appended any.
        EXPECT_LE(target.size(), 2u);

        // In an incremental stream the items it leaves out are kept, but new
        // ones must be there.
        target = {7, 8};
        CIncrementalView incremental(xml);
        // With the count 2147483647, n0 is present, the absent n1 already has an item in the list,
        // n2 is present, and the absent n3 ends the read. The work is bounded by what is stored,
        // not by the count.
        EXPECT_FALSE((TStdContainerDeSerializer<int, std::list<int>>(target, "n").DeSerialize(incremental)));
        EXPECT_EQ(std::list<int>({7, 8}), target);
    }
}

// ---------------------------------------------------------------------------
// Typed pointers

TEST_F(ShapeCountTest, NullPointerIsOnlyIsNullAndReadsBackAsNull)
{
    CXmlDataObject xml("T", kXmlModeAttributes);
    ASSERT_TRUE(CTypeSerializer().Serialize(xml));
    EXPECT_EQ(std::string(kDeclaration) + "<T isNull=\"1\"/>", Print(xml));

    CCircle circle;
    IShape* target = &circle;
    // The reader sets the pointer to null and does not delete the object it pointed to. It could
    // not do so here, as the circle lives on the stack.
    EXPECT_TRUE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(xml));
    EXPECT_EQ(nullptr, target);
}

TEST_F(ShapeCountTest, ObjectWithoutTypeIdIsWrittenWithoutTypeAndFailsToRead)
{
    TestShapes::CAnonymous anonymous;
    CXmlDataObject xml("T", kXmlModeAttributes);
    // Writing reports success although the result cannot be read back: the entry says "not null"
    // but names no type to create.
    ASSERT_TRUE(CTypeSerializer(&anonymous).Serialize(xml));
    EXPECT_EQ(std::string(kDeclaration) + "<T isNull=\"0\"/>", Print(xml));

    IShape* target = nullptr;
    EXPECT_FALSE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(xml));
    EXPECT_EQ(nullptr, target);
}

TEST_F(ShapeCountTest, WrittenFormHasTypeAndBase64ContentName)
{
    CSquare square;
    square.SetSize(2.5);
    CXmlDataObject xml("T", kXmlModeAttributes);
    ASSERT_TRUE(CTypeSerializer(&square).Serialize(xml));

    Core::CCharString name;
    MakeTypedContentName(Runtime::TTypeInfo<CSquare>::TypeId(), name);
    // The expected document below builds its element name with the same function, so a changed
    // name would pass there unnoticed. This length is the one check made on the name itself.
    EXPECT_EQ(60, name.GetLength());
    EXPECT_EQ(std::string(kDeclaration) + "<T isNull=\"0\" type=\"{F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9}\"><" +
                  name.GetString() + " size=\"2.5\"/></T>",
              Print(xml));
}

TEST_F(ShapeCountTest, SameTypeIsReusedOtherTypeIsCreated)
{
    CSquare square;
    square.SetSize(4.0);
    CXmlDataObject xml("T", kXmlModeAttributes);
    ASSERT_TRUE(CTypeSerializer(&square).Serialize(xml));

    // Same type: the object in the target is read in place.
    CSquare existing;
    IShape* target = &existing;
    EXPECT_TRUE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(xml));
    EXPECT_EQ(&existing, target);
    EXPECT_EQ(4.0, existing.GetSize());

    // Other type: a new object; the old one stays the owner's.
    CCircle circle;
    target = &circle;
    EXPECT_TRUE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(xml));
    ASSERT_NE(nullptr, target);
    // Both sides are compared as IShape pointers, since the address of a base part can differ from
    // that of the whole object.
    EXPECT_NE(static_cast<IShape*>(&circle), target);
    EXPECT_STREQ(Runtime::TTypeInfo<CSquare>::TypeId(), target->GetTypeId());
    EXPECT_EQ(4.0, target->GetSize());
    // An object created by the reader belongs to the caller. Without this delete, TearDown would
    // report a leak.
    delete target;
}

TEST_F(ShapeCountTest, UnknownTypeAndUnreadableContentGiveNull)
{
    // A class that no factory knows.
    CUnregistered unregistered;
    CXmlDataObject xml("T", kXmlModeAttributes);
    ASSERT_TRUE(CTypeSerializer(&unregistered).Serialize(xml));
    CCircle circle;
    IShape* target = &circle;
    // The target becomes null even though it pointed to a live circle. A caller that owns the old
    // object must keep its own pointer to it, or it is lost when the read fails.
    EXPECT_FALSE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(xml));
    EXPECT_EQ(nullptr, target);

    // A known class whose content is missing: the new object is deleted again.
    CXmlDataObject noContent("T", kXmlModeAttributes);
    noContent.WriteBool("isNull", false);
    noContent.WriteString("type", Runtime::TTypeInfo<CSquare>::TypeId());
    target = &circle;
    // The square is created from its type before the content is found missing. TearDown confirms
    // that it was destroyed again.
    EXPECT_FALSE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(noContent));
    EXPECT_EQ(nullptr, target);

    // Missing "isNull" in a full stream: false, target unchanged.
    CXmlDataObject empty("T", kXmlModeAttributes);
    target = &circle;
    EXPECT_FALSE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(empty));
    EXPECT_EQ(&circle, target);

    // No target at all.
    EXPECT_FALSE(TRuntimeDeSerializer<IShape>(nullptr).DeSerialize(xml));
}

// The callback sees every object the reader creates, before its content is
// read (its size is still the class default), and none that is read in place.
TEST_F(ShapeCountTest, PostCreateCallbackSeesOnlyCreatedObjectsBeforeTheirContent)
{
    struct CRecorder : public Core::TIArgCommand<IShape*>
    {
        void Execute(IShape* shape) override
        {
            seen.push_back(shape);
            // The value -1.0 marks a call with a null shape, which then shows as a wrong size and
            // does not crash the test.
            sizesSeen.push_back(shape != nullptr ? shape->GetSize() : -1.0);
        }
        std::vector<IShape*> seen;
        std::vector<double> sizesSeen;
    };
    CSquare square;
    square.SetSize(3.0);
    CXmlDataObject xml("T", kXmlModeAttributes);
    ASSERT_TRUE(CTypeSerializer(&square).Serialize(xml));

    CRecorder recorder;
    CCircle circle;
    IShape* target = &circle;
    ASSERT_TRUE(TRuntimeDeSerializer<IShape>(&target, &recorder).DeSerialize(xml));
    ASSERT_EQ(1u, recorder.seen.size());
    EXPECT_EQ(target, recorder.seen[0]);
    // The stored size is 3.0, so seeing the class default 1.0 proves that the callback ran before
    // the content was read.
    EXPECT_EQ(1.0, recorder.sizesSeen[0]);
    EXPECT_EQ(3.0, target->GetSize());

    // Same type: read in place, nothing created, nothing told.
    IShape* created = target;
    ASSERT_TRUE(TRuntimeDeSerializer<IShape>(&target, &recorder).DeSerialize(xml));
    EXPECT_EQ(created, target);
    EXPECT_EQ(1u, recorder.seen.size());
    delete created;
}

TEST_F(ShapeCountTest, PlainContentNameIsTheFallback)
{
    // The content element has the plain name "content" and not the one made from the type id. The
    // reader accepts it when there is no element of the typed name.
    const char* text = "<T isNull=\"0\" type=\"{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}\"><content size=\"7\"/></T>";
    CXmlDataObject xml("X", kXmlModeAttributes);
    ASSERT_TRUE(xml.LoadFromString(text, std::strlen(text)));
    IShape* target = nullptr;
    EXPECT_TRUE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(xml));
    ASSERT_NE(nullptr, target);
    EXPECT_STREQ(Runtime::TTypeInfo<CCircle>::TypeId(), target->GetTypeId());
    EXPECT_EQ(7.0, target->GetSize());
    delete target;
}

TEST_F(ShapeCountTest, IncrementalStreamWithoutTypeUpdatesTheCurrentObject)
{
    CCircle circle;
    circle.SetSize(3.0);
    Core::CCharString name;
    // Without a "type" entry the reader takes the type of the object in the target, so the content
    // must be stored under the name made from that type.
    MakeTypedContentName(circle.GetTypeId(), name);
    CXmlDataObject xml("T", kXmlModeAttributes);
    struct CSize : ISerialize
    {
        bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("size", 9.0); }
    } size;
    xml.WriteObject(name.GetString(), size);

    CIncrementalView incremental(xml);
    IShape* target = &circle;
    EXPECT_TRUE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(incremental));
    EXPECT_EQ(&circle, target);
    EXPECT_EQ(9.0, circle.GetSize());

    target = nullptr;
    // With neither a stored type nor a current object, nothing says which class to create, so the
    // read fails even on an incremental stream.
    EXPECT_FALSE(TRuntimeDeSerializer<IShape>(&target).DeSerialize(incremental));
    EXPECT_EQ(nullptr, target);
}

TEST_F(ShapeCountTest, TypedListRoundTripThroughVectorsOfSerializers)
{
    CCircle circle;
    circle.SetSize(1.5);
    CSquare square;
    square.SetSize(2.5);

    CTypeSerializers writers(3);
    writers[0] = CTypeSerializer(&circle);
    // A null entry keeps its place in the list. It is stored as an object with isNull="1" and
    // reads back as a null at the same index.
    writers[1] = CTypeSerializer(nullptr);
    writers[2] = CTypeSerializer(&square);
    CXmlDataObject xml("L", kXmlModeAttributes);
    ASSERT_TRUE(TVectorSerializer<CTypeSerializers>(writers, "f").Serialize(xml));

    CShapeDeSerializers readers;
    EXPECT_TRUE(TDynamicVectorDeSerializer<CShapeDeSerializers>(readers, "f").DeSerialize(xml));
    ASSERT_EQ(3, readers.GetSize());
    ASSERT_NE(nullptr, readers[0].GetObject());
    EXPECT_EQ(nullptr, readers[1].GetObject());
    ASSERT_NE(nullptr, readers[2].GetObject());
    EXPECT_STREQ(circle.GetTypeId(), readers[0].GetObject()->GetTypeId());
    EXPECT_EQ(1.5, readers[0].GetObject()->GetSize());
    EXPECT_STREQ(square.GetTypeId(), readers[2].GetObject()->GetTypeId());
    EXPECT_EQ(2.5, readers[2].GetObject()->GetSize());

    // Copies of own-slot elements point at their own slot.
    CShapeDeSerializers copy(readers);
    EXPECT_TRUE(copy[0].HasOwnTarget());
    // The copy has a slot of its own but holds the same object pointer, so the two vectors share
    // the shapes.
    EXPECT_EQ(readers[0].GetObject(), copy[0].GetObject());
    IShape* external = nullptr;
    TRuntimeDeSerializer<IShape> outside(&external);
    TRuntimeDeSerializer<IShape> outsideCopy(outside);
    EXPECT_EQ(&external, outsideCopy.GetTarget());

    // The readers do not delete what they created. Each shape is deleted once, through one of the
    // two vectors, because the copy holds the same pointers.
    delete readers[0].GetObject();
    delete readers[2].GetObject();
}

TEST(TypeDeSerializerTesterTest, RecordsWhatItSaw)
{
    CXmlDataObject xml("T", kXmlModeAttributes);
    xml.WriteBool("isNull", false);

    CTypeDeSerializerTester full;
    // The tester succeeds on a full stream that has no "type" entry: it records which entries
    // exist and does not need a complete typed pointer.
    EXPECT_TRUE(full.DeSerialize(xml));
    EXPECT_TRUE(full.HasRun());
    EXPECT_FALSE(full.IsIncremental());

    CIncrementalView incremental(xml);
    CTypeDeSerializerTester tester;
    EXPECT_TRUE(tester.DeSerialize(incremental));
    EXPECT_TRUE(tester.HasRun());
    EXPECT_TRUE(tester.IsIncremental());
    EXPECT_TRUE(tester.HasIsNull());
    EXPECT_FALSE(tester.HasType());
}

// ---------------------------------------------------------------------------
// Named pairs

TEST(NamedPairTest, ValuesRoundTripAndReportAsTheirKindsSay)
{
    CXmlDataObject xml("P", kXmlModeAttributes);
    // The "<" cannot stand as it is in an XML attribute value, so this also checks that text is
    // escaped on writing and restored on reading.
    TSerializableNamedValue<char*> text("title", "a<b");
    TSerializableNamedValue<int> number("count", -3);
    TSerializableNamedValue<double> real("gain", 0.25);
    ASSERT_TRUE(xml.WriteObject("t", text));
    ASSERT_TRUE(xml.WriteObject("n", number));
    ASSERT_TRUE(xml.WriteObject("r", real));

    TSerializableNamedValue<char*> text2;
    TSerializableNamedValue<int> number2;
    TSerializableNamedValue<double> real2;
    EXPECT_TRUE(xml.ReadObject("t", text2));
    EXPECT_TRUE(xml.ReadObject("n", number2));
    EXPECT_TRUE(xml.ReadObject("r", real2));
    EXPECT_STREQ("title", text2.GetName().GetString());
    EXPECT_STREQ("a<b", text2.GetValue().GetString());
    EXPECT_STREQ("count", number2.GetName().GetString());
    EXPECT_EQ(-3, number2.GetValue());
    EXPECT_EQ(0.25, real2.GetValue());

    // Missing "name": the text pair is true on an incremental stream, the
    // number pair reports the AND whatever the stream.
    CXmlDataObject partial("P", kXmlModeAttributes);
    partial.WriteString("value", "5");
    CIncrementalView incremental(partial);
    EXPECT_TRUE(text2.DeSerialize(incremental));
    EXPECT_STREQ("5", text2.GetValue().GetString());
    // The result is false although the value was taken over. For number pairs, false does not mean
    // that nothing changed.
    EXPECT_FALSE(number2.DeSerialize(incremental));
    EXPECT_EQ(5, number2.GetValue()); // the value was still read
    EXPECT_FALSE(text2.DeSerialize(partial));
}

TEST(NamedPairTest, ObjectValueAndBorrowedPointer)
{
    CItem item;
    item.value = 17;
    TSerializableNamedValue<CItem> byValue("item", item);
    // The pair borrows the item, which therefore has to outlive it, while the pair above was given
    // the item by value. Both write the same form, a name and a nested "value" element.
    TSerializableNamedPointer<CItem> byPointer("ptr", &item);
    CXmlDataObject xml("P", kXmlModeAttributes);
    ASSERT_TRUE(xml.WriteObject("a", byValue));
    ASSERT_TRUE(xml.WriteObject("b", byPointer));
    EXPECT_EQ(std::string(kDeclaration) +
                  "<P><a name=\"item\"><value v=\"17\"/></a><b name=\"ptr\"><value v=\"17\"/></b></P>",
              Print(xml));

    TSerializableNamedValue<CItem> value2;
    EXPECT_TRUE(xml.ReadObject("a", value2));
    EXPECT_EQ(17, value2.GetValue().value);
    CItem target;
    TSerializableNamedPointer<CItem> pointer2(nullptr, &target);
    EXPECT_TRUE(xml.ReadObject("b", pointer2));
    EXPECT_STREQ("ptr", pointer2.GetName().GetString());
    EXPECT_EQ(17, target.value);

    TSerializableNamedPointer<CItem> nullPointer;
    // The document has the entry, but the pair has no object to read it into, which counts as a
    // failure.
    EXPECT_FALSE(xml.ReadObject("b", nullPointer));
}

TEST_F(ShapeCountTest, OwnedTypedPointerReplacesAndDeletesItsObject)
{
    CSquare* square = new CSquare;
    square->SetSize(6.0);
    // The pair takes over the square and deletes it, so the test must not. The raw pointer stays
    // usable below because source lives until the end of the test.
    TSerializableNamedTypedPointer<IShape> source("shape", square);
    CXmlDataObject xml("P", kXmlModeAttributes);
    ASSERT_TRUE(source.Serialize(xml));

    // A circle is replaced by a new square; the circle is deleted.
    TSerializableNamedTypedPointer<IShape> target("old", new CCircle);
    EXPECT_TRUE(target.DeSerialize(xml));
    ASSERT_NE(nullptr, target.GetValue());
    EXPECT_STREQ(square->GetTypeId(), target.GetValue()->GetTypeId());
    EXPECT_EQ(6.0, target.GetValue()->GetSize());
    EXPECT_STREQ("shape", target.GetName().GetString());

    // Same type: kept in place.
    IShape* kept = target.GetValue();
    // A second read of the same document finds a square already in place, so its content is read
    // again into that object and pointers to it stay valid.
    EXPECT_TRUE(target.DeSerialize(xml));
    EXPECT_EQ(kept, target.GetValue());

    // A full stream without "value": null, the object deleted.
    CXmlDataObject noValue("P", kXmlModeAttributes);
    noValue.WriteString("name", "x");
    // Unlike TRuntimeDeSerializer, which leaves the old object to its owner, this pair owns its
    // object and deletes it when the value is gone.
    EXPECT_FALSE(target.DeSerialize(noValue));
    EXPECT_EQ(nullptr, target.GetValue());

    // Pairs in a list are moved, never copied.
    std::list<TSerializableNamedTypedPointer<IShape>> list;
    list.push_back(TSerializableNamedTypedPointer<IShape>("a", new CCircle));
    CXmlDataObject listXml("P", kXmlModeAttributes);
    ASSERT_TRUE((TStdContainerSerializer<std::list<TSerializableNamedTypedPointer<IShape>>>(list, "p").Serialize(listXml)));
    std::list<TSerializableNamedTypedPointer<IShape>> readList;
    EXPECT_TRUE((TStdContainerDeSerializer<TSerializableNamedTypedPointer<IShape>,
                                           std::list<TSerializableNamedTypedPointer<IShape>>>(readList, "p")
                     .DeSerialize(listXml)));
    ASSERT_EQ(1u, readList.size());
    ASSERT_NE(nullptr, readList.front().GetValue());
    EXPECT_STREQ(Runtime::TTypeInfo<CCircle>::TypeId(), readList.front().GetValue()->GetTypeId());
}

// ---------------------------------------------------------------------------
// The reading rule of a class, on full and incremental streams.

struct CSettings : public ISerializable
{
    int volume = 5;
    double gain = 1.0;
    bool Serialize(IWriteDataStream& stream) const override
    {
        // Each result is taken first and joined afterwards. With both calls inside one "&&", a
        // failure at volume would skip the writing of gain.
        const bool a = stream.WriteInt32("volume", volume);
        const bool b = stream.WriteDouble("gain", gain);
        return a && b;
    }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        bool a = stream.ReadInt32("volume", volume);
        // The value repeats the initialiser of the member, so the two must change together. The
        // reset keeps a value from before the load from surviving a full read.
        if (!a && !stream.IsIncremental())
            volume = 5;
        bool b = stream.ReadDouble("gain", gain);
        if (!b && !stream.IsIncremental())
            gain = 1.0;
        return (a && b) || stream.IsIncremental();
    }
};

TEST(ReadingRuleTest, MissingMemberResetsOnFullAndKeepsOnIncremental)
{
    CXmlDataObject xml("S", kXmlModeAttributes);
    xml.WriteDouble("gain", 0.5);

    CSettings full;
    full.volume = 9;
    // The missing volume goes from 9 back to 5 and makes the result false, yet gain is still read
    // as 0.5: one missing member does not stop the rest.
    EXPECT_FALSE(full.DeSerialize(xml));
    EXPECT_EQ(5, full.volume);
    EXPECT_EQ(0.5, full.gain);

    CSettings incremental;
    incremental.volume = 9;
    CIncrementalView view(xml);
    // The same document through the incremental view keeps the volume at 9, takes the gain 0.5 and
    // reports success.
    EXPECT_TRUE(incremental.DeSerialize(view));
    EXPECT_EQ(9, incremental.volume);
    EXPECT_EQ(0.5, incremental.gain);
}

} // namespace
