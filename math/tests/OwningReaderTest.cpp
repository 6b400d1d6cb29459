// The owning typed-object reader: in-place reads of owned members,
// replacement by the stored class, private copies of borrowed members in
// incremental streams, failures that leave the holder as it was, and the
// ownership of every object involved (counted by live instances).

#include "math/OwningReader.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "foundation/core/CharString.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/BinaryFunctions.h"
#include "math/Function.h"
#include "math/UnaryFunctions.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace OwningReaderTestTypes {

using namespace Tavrel::Math;
using namespace Tavrel::Serialization;

// Live-instance counts of the test classes, to see every creation and
// deletion the reader makes.
struct Counts
{
    // Constructors, copy constructors included, add one and destructors subtract one, so the value
    // is the number of objects alive right now. Tests compare it before and after a read instead
    // of expecting a fixed number.
    static int scaled;
    static int offset;
    static int constant;
};
int Counts::scaled = 0;
int Counts::offset = 0;
int Counts::constant = 0;

// f(x) = factor * x; "factor" read by the reading rule (default 1).
class CScaled : public virtual IFunction
{
public:
    explicit CScaled(double factor = 1.0) : m_factor(factor) { ++Counts::scaled; }
    // Clone goes through this constructor, so it has to count as well: without the increment the
    // clone's destructor would still subtract one and the balance checks would be off. The virtual
    // bases are default constructed here, so the factor is the only value carried over.
    CScaled(const CScaled& other)
        : ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), IFunction(), m_factor(other.m_factor)
    {
        ++Counts::scaled;
    }
    ~CScaled() override { --Counts::scaled; }

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("factor", m_factor); }
    const char* GetTypeId() const override;
    double Evaluate(double x) const override { return m_factor * x; }
    // Returns a new heap object that the caller must delete. A holder that ends up owning a clone
    // does this, which the counters confirm.
    IFunction* Clone() const override { return new CScaled(*this); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        // The name must match the one used in Serialize, or a written object could not be read
        // back.
        const bool ok = stream.ReadDouble("factor", m_factor);
        // A missing factor means different things in the two stream kinds. In a full stream the
        // member falls back to 1.0 and the read fails; in an incremental stream the current factor
        // stays and the read succeeds, since absence there means "unchanged".
        if (!ok && !stream.IsIncremental())
            m_factor = 1.0;
        return ok || stream.IsIncremental();
    }

    // Public so that tests can check the stored value on the object itself, for example that a
    // borrowed object still has factor 2.0 after a read.
    double m_factor;
};

// f(x) = x + offset.
class COffset : public virtual IFunction
{
public:
    explicit COffset(double offset = 0.0) : m_offset(offset) { ++Counts::offset; }
    // Counts copies for the same reason as in CScaled: every destruction must have a matching
    // increment.
    COffset(const COffset& other)
        : ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), IFunction(), m_offset(other.m_offset)
    {
        ++Counts::offset;
    }
    ~COffset() override { --Counts::offset; }

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("offset", m_offset); }
    const char* GetTypeId() const override;
    double Evaluate(double x) const override { return x + m_offset; }
    IFunction* Clone() const override { return new COffset(*this); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool ok = stream.ReadDouble("offset", m_offset);
        // Same rule as in CScaled, with 0.0 as the fallback. The failure in a full stream is what
        // the "other class unreadable" cases rely on: a COffset offered only "unrelated" returns
        // false.
        if (!ok && !stream.IsIncremental())
            m_offset = 0.0;
        return ok || stream.IsIncremental();
    }

    double m_offset;
};

// A constant "value".
class CValue : public virtual IConstant
{
public:
    explicit CValue(double value = 0.0) : m_value(value) { ++Counts::constant; }
    // Copies are counted here too, so that a cloned constant is balanced by its destructor.
    CValue(const CValue& other)
        : ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), IConstant(), m_value(other.m_value)
    {
        ++Counts::constant;
    }
    ~CValue() override { --Counts::constant; }

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("value", m_value); }
    const char* GetTypeId() const override;
    double Evaluate() const override { return m_value; }
    IConstant* Clone() const override { return new CValue(*this); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        const bool ok = stream.ReadDouble("value", m_value);
        // In a full stream a missing value resets to 0.0 and fails; in an incremental stream the
        // old value stays and the call succeeds.
        if (!ok && !stream.IsIncremental())
            m_value = 0.0;
        return ok || stream.IsIncremental();
    }

    double m_value;
};

} // namespace OwningReaderTestTypes

// The factories are registered per interface: CScaled and COffset as IFunction, CValue as
// IConstant. The macros stand at global scope, and the GetTypeId bodies come after them because
// they obtain the id from the type information declared here.
TAVREL_TYPE_INFO(OwningReaderTestTypes::CScaled, "CScaled", "{2B0E6A51-7C44-4d1e-9A3F-5E8C1D7B6A20}")
TAVREL_TYPE_INFO(OwningReaderTestTypes::COffset, "COffset", "{6F3D2C18-A9B7-4e65-8D41-0C2B9E7F5A31}")
TAVREL_TYPE_INFO(OwningReaderTestTypes::CValue, "CValue", "{C4A81E37-52D9-4b0f-B6E2-93F7A0D1C842}")
TAVREL_REGISTER_OBJECT_FACTORY(OwningReaderTestTypes::CScaled, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(OwningReaderTestTypes::COffset, Tavrel::Math::IFunction)
TAVREL_REGISTER_OBJECT_FACTORY(OwningReaderTestTypes::CValue, Tavrel::Math::IConstant)

namespace OwningReaderTestTypes {

const char* CScaled::GetTypeId() const { return Tavrel::Runtime::TTypeInfo<CScaled>::TypeId(); }
const char* COffset::GetTypeId() const { return Tavrel::Runtime::TTypeInfo<COffset>::TypeId(); }
const char* CValue::GetTypeId() const { return Tavrel::Runtime::TTypeInfo<CValue>::TypeId(); }

// These strings repeat the ids given to TAVREL_TYPE_INFO above and must be changed together with
// them: the tests use them both to build stored objects and to compare with GetTypeId.
const char* const kScaledId = "{2B0E6A51-7C44-4d1e-9A3F-5E8C1D7B6A20}";
const char* const kOffsetId = "{6F3D2C18-A9B7-4e65-8D41-0C2B9E7F5A31}";
const char* const kValueId = "{C4A81E37-52D9-4b0f-B6E2-93F7A0D1C842}";
// Not registered in this file, so it stands for a class the reader cannot create.
const char* const kUnknownId = "{00000000-1111-4222-8333-444444444444}";

using Tavrel::Serialization::Testing::CIncrementalView;


// One named value as the content of a typed object.
class CDoubleEntry : public virtual ISerialize
{
public:
    // Keeps the name pointer without copying the text, so the name must outlive the entry. The
    // tests pass string literals.
    CDoubleEntry(const char* name, double value) : m_name(name), m_value(value) {}
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble(m_name, m_value); }

private:
    const char* m_name;
    double m_value;
};

// Content that is present but has no entries. This differs from a CTypedObject with null content,
// for which no content object is written at all.
class CEmpty : public virtual ISerialize
{
public:
    bool Serialize(IWriteDataStream&) const override { return true; }
};

// A typed object written entry by entry, so tests can leave any part out.
struct CTypedObject : public virtual ISerialize
{
    // By default the object is written as "not null". Clearing this flag leaves the "isNull" entry
    // out entirely, which a full stream rejects and an incremental one accepts.
    bool writeNull = true;
    bool isNull = false;
    const char* type = nullptr;        // "type"; null: not written
    const char* contentType = nullptr; // names the content object; null: no content
    // Not owned. Copies of the struct share the pointer, so the content must live until the object
    // has been written.
    const ISerialize* content = nullptr;

    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = true;
        // The write call stands before "&& ok" in each step, so later entries are still written
        // after an earlier one failed, while the failure stays in the result.
        if (writeNull)
            ok = stream.WriteBool("isNull", isNull) && ok;
        if (type != nullptr)
            ok = stream.WriteString("type", type) && ok;
        // Both fields are needed to write content. Setting only the type gives an object that
        // names a class but has nothing to read into it.
        if (contentType != nullptr && content != nullptr)
        {
            // The content's entry name is derived from contentType, not from type, so a test can
            // store the content while leaving "type" out. The string object must stay alive
            // through the WriteObject call that uses its buffer.
            Tavrel::Core::CCharString name;
            MakeTypedContentName(contentType, name);
            ok = stream.WriteObject(name.GetString(), *content) && ok;
        }
        return ok;
    }
};

class OwningReaderTest : public ::testing::Test
{
protected:
    // Takes the starting counts instead of assuming zero, so each test is judged by its own
    // creations and deletions.
    void SetUp() override
    {
        m_scaled = Counts::scaled;
        m_offset = Counts::offset;
        m_constant = Counts::constant;
    }
    // Runs after the test body has returned, so the holders and stack objects declared there are
    // already destroyed. A count above the start means a leaked object, one below it means an
    // extra deletion.
    void TearDown() override
    {
        // Nothing leaked, nothing deleted twice.
        EXPECT_EQ(m_scaled, Counts::scaled);
        EXPECT_EQ(m_offset, Counts::offset);
        EXPECT_EQ(m_constant, Counts::constant);
    }

    // Reads `typed` (stored as "member") into the holder, through a full or
    // an incremental view of the stream.
    static bool Read(CFunctionOwnership& holder, const CTypedObject& typed, bool incremental)
    {
        CMemDataObject stream;
        // EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(stream.WriteObject("member", typed));
        // The reader works on the caller's holder, so the outcome is seen in the holder after this
        // function returns, as well as in the result.
        TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
        if (incremental)
            return CIncrementalView(stream).ReadObject("member", reader);
        return stream.ReadObject("member", reader);
    }

    // Hands out the shared instance. Holders in these tests take it with false as the ownership
    // flag, because it must not be deleted by them.
    static const IFunction* Identity() { return TFunction<&FunctionsLibrary::Identity>::GetInstance(); }

    int m_scaled = 0;
    int m_offset = 0;
    int m_constant = 0;
};

TEST_F(OwningReaderTest, OwnedMemberOfTheStoredClassIsReadInPlace)
{
    for (bool incremental : {false, true})
    {
        SCOPED_TRACE(incremental ? "incremental" : "full");
        // The raw pointer is kept next to the owning holder so the test can tell an in-place read
        // from a replacement by an equal object.
        CScaled* scaled = new CScaled(5.0);
        CFunctionOwnership holder(scaled, true);
        // Taken after the holder's object exists, so any further construction that is not undone
        // would show as a difference.
        const int before = Counts::scaled;
        CDoubleEntry seven("factor", 7.0);
        CTypedObject typed;
        typed.type = kScaledId;
        typed.contentType = kScaledId;
        typed.content = &seven;
        EXPECT_TRUE(Read(holder, typed, incremental));
        EXPECT_EQ(scaled, holder.Get());
        EXPECT_TRUE(holder.IsOwned());
        EXPECT_EQ(7.0, scaled->m_factor);
        EXPECT_EQ(before, Counts::scaled); // no object was created
    }
}

TEST_F(OwningReaderTest, OwnedMemberOfAnotherClassIsReplacedAndDeleted)
{
    CFunctionOwnership holder(new CScaled(5.0), true);
    const int scaledBefore = Counts::scaled;
    CDoubleEntry offset("offset", 3.0);
    CTypedObject typed;
    typed.type = kOffsetId;
    typed.contentType = kOffsetId;
    typed.content = &offset;
    EXPECT_TRUE(Read(holder, typed, false));
    // One CScaled fewer: the replaced object was deleted by the read itself, before the holder
    // goes out of scope.
    EXPECT_EQ(scaledBefore - 1, Counts::scaled);
    ASSERT_NE(nullptr, holder.Get());
    EXPECT_STREQ(kOffsetId, holder.Get()->GetTypeId());
    EXPECT_TRUE(holder.IsOwned());
    // 2 + 3 = 5 comes from the new COffset; the old CScaled with factor 5 would have given 10.
    EXPECT_EQ(5.0, holder.Get()->Evaluate(2.0));
}

TEST_F(OwningReaderTest, BorrowedMemberIsReadIntoAPrivateCloneInAnIncrementalStream)
{
    // The shared identity: the content is empty, the holder ends owning a copy.
    {
        CFunctionOwnership holder(Identity(), false);
        CEmpty empty;
        CTypedObject typed;
        // With neither "isNull" nor "type" in the stream, the content can be found only through
        // the class the holder already points to.
        typed.writeNull = false;
        typed.contentType = Identity()->GetTypeId();
        typed.content = &empty;
        EXPECT_TRUE(Read(holder, typed, true));
        ASSERT_NE(nullptr, holder.Get());
        EXPECT_NE(Identity(), holder.Get());
        EXPECT_TRUE(holder.IsOwned());
        EXPECT_STREQ(Identity()->GetTypeId(), holder.Get()->GetTypeId());
        EXPECT_EQ(Identity(), TFunction<&FunctionsLibrary::Identity>::GetInstance());
        EXPECT_EQ(4.0, Identity()->Evaluate(4.0));
    }
    // An object with state: the change reaches the clone only.
    {
        // Lives on the stack, so the holder must never delete it; the ownership flag below is
        // false for that reason.
        CScaled borrowed(2.0);
        CFunctionOwnership holder(&borrowed, false);
        CDoubleEntry nine("factor", 9.0);
        CTypedObject typed;
        typed.writeNull = false;
        typed.contentType = kScaledId;
        typed.content = &nine;
        EXPECT_TRUE(Read(holder, typed, true));
        ASSERT_NE(nullptr, holder.Get());
        EXPECT_NE(&borrowed, holder.Get());
        EXPECT_TRUE(holder.IsOwned());
        // The clone has the stored factor: 9 * 2 = 18. The borrowed object would give 2 * 2 = 4.
        EXPECT_EQ(18.0, holder.Get()->Evaluate(2.0));
        EXPECT_EQ(2.0, borrowed.m_factor);
    }
}

TEST_F(OwningReaderTest, BorrowedMemberIsNeverReadInPlaceFromAFullStream)
{
    CScaled borrowed(2.0);
    CFunctionOwnership holder(&borrowed, false);
    CDoubleEntry four("factor", 4.0);
    CTypedObject typed;
    typed.type = kScaledId; // the borrowed object's own class
    typed.contentType = kScaledId;
    typed.content = &four;
    EXPECT_TRUE(Read(holder, typed, false));
    // A matching class is not enough for an in-place read; the object must be owned too. Otherwise
    // the factor 4 would be written into an object that belongs to someone else.
    EXPECT_NE(&borrowed, holder.Get());
    EXPECT_TRUE(holder.IsOwned());
    // 4 * 2 = 8 from the new object, while the borrowed one keeps factor 2.
    EXPECT_EQ(8.0, holder.Get()->Evaluate(2.0));
    EXPECT_EQ(2.0, borrowed.m_factor);
}

TEST_F(OwningReaderTest, FailedReadsLeaveTheHolderAsItWasAndReportTheStreamKind)
{
    CDoubleEntry four("factor", 4.0);
    CDoubleEntry offset("offset", 1.0);
    CDoubleEntry unrelated("unrelated", 1.0);
    CEmpty empty;

    // Holds its own copy of the typed object, but the content pointers inside still refer to the
    // local entries above, which outlive the loop.
    struct Case
    {
        const char* what;
        bool owned;
        CTypedObject typed;
    };
    CTypedObject unknownType;
    unknownType.type = kUnknownId;
    unknownType.contentType = kUnknownId;
    unknownType.content = &empty;
    CTypedObject noNullFull; // a full stream needs "isNull"
    noNullFull.writeNull = false;
    noNullFull.type = kScaledId;
    noNullFull.contentType = kScaledId;
    noNullFull.content = &four;
    CTypedObject noType; // a full stream cannot tell what to create
    noType.contentType = kScaledId;
    noType.content = &four;
    // The holder contains a CScaled, so the stored class calls for a replacement, yet there is no
    // content to fill it. The existing object must survive.
    CTypedObject otherClassWithoutContent;
    otherClassWithoutContent.type = kOffsetId;
    CTypedObject otherClassUnreadable; // COffset misses "offset" in a full stream
    otherClassUnreadable.type = kOffsetId;
    otherClassUnreadable.contentType = kOffsetId;
    otherClassUnreadable.content = &unrelated;

    const Case cases[] = {
        {"unknown type, borrowed", false, unknownType},
        {"unknown type, owned", true, unknownType},
        {"no isNull, borrowed", false, noNullFull},
        {"no isNull, owned", true, noNullFull},
        {"no type, borrowed", false, noType},
        {"no type, owned", true, noType},
        {"other class without content, owned", true, otherClassWithoutContent},
        {"other class unreadable, owned", true, otherClassUnreadable},
        {"other class unreadable, borrowed", false, otherClassUnreadable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CScaled borrowed(2.0);
        CScaled* owned = new CScaled(3.0);
        // The cast gives both branches of the conditional a common pointer type, const IFunction*.
        const IFunction* object = c.owned ? static_cast<const IFunction*>(owned) : &borrowed;
        // In the borrowed cases this object is not used, so it is deleted before the baseline
        // counts are taken. In the owned cases the holder takes it over and deletes it.
        if (!c.owned)
            delete owned;
        CFunctionOwnership holder(object, c.owned);
        const int scaled = Counts::scaled;
        const int offsets = Counts::offset;
        // The full stream reports the failure to the caller. The next test shows the incremental
        // counterpart, which returns true.
        EXPECT_FALSE(Read(holder, c.typed, false));
        EXPECT_EQ(object, holder.Get());
        EXPECT_EQ(c.owned, holder.IsOwned());
        EXPECT_EQ(scaled, Counts::scaled);
        // In the "other class unreadable" cases a COffset may exist during the read; an equal
        // count shows that none remains after the failure.
        EXPECT_EQ(offsets, Counts::offset);
        EXPECT_EQ(2.0, borrowed.m_factor);
    }
}

TEST_F(OwningReaderTest, UnknownTypeInAnIncrementalStreamFailsQuietly)
{
    CFunctionOwnership holder(Identity(), false);
    CEmpty empty;
    CTypedObject typed;
    typed.type = kUnknownId;
    typed.contentType = kUnknownId;
    typed.content = &empty;
    // The same unknown id makes a full read return false. Here the result is true, so a caller has
    // to look at the holder to see that nothing was replaced.
    EXPECT_TRUE(Read(holder, typed, true));
    EXPECT_EQ(Identity(), holder.Get());
    EXPECT_FALSE(holder.IsOwned());
}

TEST_F(OwningReaderTest, UnreadableContentOfABorrowedMemberDropsTheClone)
{
    CScaled borrowed(2.0);
    CFunctionOwnership holder(&borrowed, false);
    const int before = Counts::scaled;
    CTypedObject typed; // incremental, no "type", no content at all
    typed.writeNull = false;
    // Success although nothing was read: missing content in an incremental stream is not an error.
    // The holder goes back to borrowing instead of keeping an unchanged copy.
    EXPECT_TRUE(Read(holder, typed, true));
    EXPECT_EQ(&borrowed, holder.Get());
    EXPECT_FALSE(holder.IsOwned());
    EXPECT_EQ(before, Counts::scaled); // the clone was deleted
    EXPECT_EQ(2.0, borrowed.m_factor);
}

TEST_F(OwningReaderTest, StoredNullEmptiesTheHolderWithoutTouchingABorrowedObject)
{
    CTypedObject typed;
    // writeNull keeps its default of true, so the entry "isNull" is actually stored, with the
    // value true.
    typed.isNull = true;
    // Borrowed, incremental, no "type": no copy is made.
    {
        CScaled borrowed(2.0);
        CFunctionOwnership holder(&borrowed, false);
        const int before = Counts::scaled;
        EXPECT_TRUE(Read(holder, typed, true));
        EXPECT_EQ(nullptr, holder.Get());
        // An emptied holder reports itself as owning even though it borrowed before, so ownership
        // alone does not mean there is an object; Get has to be checked for null.
        EXPECT_TRUE(holder.IsOwned());
        EXPECT_EQ(before, Counts::scaled);
        EXPECT_EQ(2.0, borrowed.m_factor);
    }
    // Owned, full: the previous object is deleted. The caller (a composite)
    // sees the empty holder and installs its default.
    {
        CFunctionOwnership holder(new CScaled(3.0), true);
        const int before = Counts::scaled;
        EXPECT_TRUE(Read(holder, typed, false));
        EXPECT_EQ(nullptr, holder.Get());
        EXPECT_TRUE(holder.IsOwned());
        // The count falls by one during the read, while the holder is still in scope, so the
        // deletion is not merely the work of its destructor.
        EXPECT_EQ(before - 1, Counts::scaled);
    }
}

TEST_F(OwningReaderTest, OwnedMemberWithoutTypeIsUpdatedInPlaceInAnIncrementalStream)
{
    CScaled* scaled = new CScaled(5.0);
    CFunctionOwnership holder(scaled, true);
    CDoubleEntry six("factor", 6.0);
    CTypedObject typed;
    typed.writeNull = false;
    typed.contentType = kScaledId;
    typed.content = &six;
    EXPECT_TRUE(Read(holder, typed, true));
    // The same pointer as before: an owned object needs no private copy, so the factor goes from 5
    // to 6 in the object itself.
    EXPECT_EQ(scaled, holder.Get());
    EXPECT_EQ(6.0, scaled->m_factor);

    // Without its content the owned member keeps its value.
    CTypedObject nothing;
    nothing.writeNull = false;
    // The holder now has factor 6 from the first read. Neither a type nor content is stored, so
    // the read succeeds and changes nothing.
    EXPECT_TRUE(Read(holder, nothing, true));
    EXPECT_EQ(scaled, holder.Get());
    EXPECT_EQ(6.0, scaled->m_factor);
}

TEST_F(OwningReaderTest, MemberWrittenToXmlIsReadBackIntoABorrowingHolder)
{
    CScaled written(2.5);
    CXmlDataObject out("Root", kXmlModeAttributes);
    // CTypeSerializer writes the object together with its type, which lets the reader below create
    // the right class without being told.
    ASSERT_TRUE(out.WriteObject("member", CTypeSerializer(&written)));
    char* text = nullptr;
    ASSERT_TRUE(out.PrintToString(text));
    // Uses the same root name and XML mode as the writer.
    CXmlDataObject in("Root", kXmlModeAttributes);
    const bool loaded = in.LoadFromString(text, std::strlen(text));
    // The printed text is an array the caller must release. It is freed before the ASSERT on the
    // load result, because a failing ASSERT returns from the test at once and would leak it.
    delete[] text;
    ASSERT_TRUE(loaded);

    // Starts from an unrelated borrowed function, so the CScaled found afterwards can only have
    // come from the XML.
    CFunctionOwnership holder(Identity(), false);
    TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
    EXPECT_TRUE(in.ReadObject("member", reader));
    ASSERT_NE(nullptr, holder.Get());
    EXPECT_TRUE(holder.IsOwned());
    EXPECT_STREQ(kScaledId, holder.Get()->GetTypeId());
    // 2.5 * 2 = 5, so the factor survived the trip through text; the identity would have returned
    // 2.
    EXPECT_EQ(5.0, holder.Get()->Evaluate(2.0));

    // A copy of the holder owns a clone, independent of the original.
    CFunctionOwnership copy(holder);
    EXPECT_NE(holder.Get(), copy.Get());
    EXPECT_TRUE(copy.IsOwned());
    // Equal results from different pointers: the clone took over the factor 2.5.
    EXPECT_EQ(5.0, copy.Get()->Evaluate(2.0));
}

TEST_F(OwningReaderTest, ConstantAndBinaryInstancesAndWritableHolders)
{
    // IConstant: an owned constant of the stored class is read in place.
    {
        CValue* value = new CValue(5.0);
        CConstantOwnership holder(value, true);
        CMemDataObject stream;
        CValue seven(7.0);
        ASSERT_TRUE(stream.WriteObject("constant", CTypeSerializer(&seven)));
        TOwnershipWithCloneTypeDeSerializer<IConstant> reader(holder);
        EXPECT_TRUE(stream.ReadObject("constant", reader));
        // The pointer is unchanged while the value went from 5 to 7, so the constant was updated
        // without a replacement.
        EXPECT_EQ(value, holder.Get());
        EXPECT_EQ(7.0, value->Evaluate());
    }
    // IBinaryFunction: the shared Average is replaced by the stored class,
    // never deleted.
    {
        IBinaryFunction* average = TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
        CBinaryFunctionOwnership holder(average, false);
        CMemDataObject stream;
        // The function being stored is itself a shared instance; what the reader puts in the
        // holder must be a separate object of that class.
        ASSERT_TRUE(stream.WriteObject("surface", CTypeSerializer(TBinaryFunction<&FunctionsLibrary::Product>::GetInstance())));
        TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> reader(holder);
        EXPECT_TRUE(stream.ReadObject("surface", reader));
        ASSERT_NE(nullptr, holder.Get());
        EXPECT_NE(TBinaryFunction<&FunctionsLibrary::Product>::GetInstance(), holder.Get());
        EXPECT_TRUE(holder.IsOwned());
        // Product gives 2 * 4 = 8, while the average of the same arguments is 3, so the two
        // functions cannot be confused. The check below repeats the arguments on the borrowed
        // instance to show it still works.
        EXPECT_EQ(8.0, holder.Get()->Evaluate(2.0, 4.0));
        EXPECT_EQ(3.0, average->Evaluate(2.0, 4.0));
        EXPECT_EQ(average, TBinaryFunction<&FunctionsLibrary::Average>::GetInstance());
    }
    // A holder of writable members works the same way.
    {
        // This holder is declared for plain IFunction, and the same reader template accepts it.
        Tavrel::Core::TOwnershipWithClone<IFunction> holder(new CScaled(1.0), true);
        CMemDataObject stream;
        COffset offset(2.0);
        ASSERT_TRUE(stream.WriteObject("member", CTypeSerializer(&offset)));
        TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
        EXPECT_TRUE(stream.ReadObject("member", reader));
        EXPECT_STREQ(kOffsetId, holder.Get()->GetTypeId());
        // 3 + 2 = 5 from the stored COffset; the replaced CScaled with factor 1 would have
        // returned 3.
        EXPECT_EQ(5.0, holder.Get()->Evaluate(3.0));
    }
}

} // namespace OwningReaderTestTypes
