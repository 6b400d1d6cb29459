/*
 * Exercises the constant objects of the math library: plain values, functions that ignore their
 * arguments, and two composites that apply a function to one constant or a combining function to
 * two. Objects are made directly or through the runtime object factory, evaluated, cloned, written
 * to XML data objects and read back. Instance-counting helper classes show which members a
 * composite deletes, and an unregistered class shows what a read does when a stored type cannot be
 * created. Many reads are made twice, once from a full stream and once through an incremental view
 * of the same data, because missing entries are treated differently in the two cases. Composites
 * built with a true last argument own what they are given, so shared function instances are cloned
 * before being handed to them.
 */
#include "math/Constants.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"
#include "math/tests/support/XmlRoundTrip.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using namespace Tavrel;
using namespace Tavrel::Math;
using namespace Tavrel::Serialization;

// The factory test picks its branch by comparing these pointers, not their text, so table rows
// have to name these constants instead of repeating the literal.
const char* const kIConstantId = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kIBinaryFunctionId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

// The letter case is part of each identifier: a lookup with the same digits in another case is
// expected to find nothing.
const char* const kConstantId = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";
const char* const kConstantFunctionId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";
const char* const kConstantBinaryFunctionId = "{D21815E0-885C-4996-B493-90E08E953055}";
const char* const kCompositionId = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";
const char* const kCombinationId = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";
const char* const kAverageId = "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}";
const char* const kSquareRootId = "{9BA5267D-D300-4315-8C25-BDF46423F139}";

// Each typedef wraps one library function as an object type with a shared GetInstance(). Pass
// GetInstance()->Clone() to an owning composite; the bare instance is only for borrowing, since an
// owner deletes its members.
typedef TFunction<&FunctionsLibrary::Identity> CIdentity;
typedef TFunction<&FunctionsLibrary::SquareRoot> CSquareRoot;
typedef TFunction<&FunctionsLibrary::Negate> CNegate;
typedef TBinaryFunction<&FunctionsLibrary::Average> CAverage;
typedef TBinaryFunction<&FunctionsLibrary::Power> CPower;
typedef TBinaryFunction<&FunctionsLibrary::Division> CDivision;

using Tavrel::Serialization::Testing::CIncrementalView;

// Runs a callback on the nested stream it is handed.
struct CProbe : public IDeSerialize
{
    // The body usually captures locals of the test by reference, so a probe must not outlive the
    // scope that created it.
    explicit CProbe(std::function<bool(const IReadDataStream&)> body) : m_body(std::move(body)) {}
    bool DeSerialize(const IReadDataStream& stream) override { return m_body(stream); }
    std::function<bool(const IReadDataStream&)> m_body;
};

// PrintToString hands back an array the caller must release with delete[], so the text is copied
// into a string first. A failed print is recorded with EXPECT because ASSERT needs a function
// returning void; a null buffer then becomes an empty string.
std::string Print(CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.PrintToString(text));
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// A constant that counts its live instances, so tests see exactly which
// members a composite deletes. Registered under IConstant so that streams can
// re-create it.
class CTrackedConstant : public virtual IConstant
{
public:
    // Shared by all instances and not reset between tests, so tests take a snapshot first and
    // compare differences from it.
    static int s_alive;

    CTrackedConstant() : m_value(0.0) { ++s_alive; }
    explicit CTrackedConstant(double value) : m_value(value) { ++s_alive; }
    // Written out because an implicit copy would skip the increment while the destructor still
    // decrements, leaving the count one too low after each Clone. The virtual base is named since
    // the most derived class initialises it.
    CTrackedConstant(const CTrackedConstant& other) : IConstant(), m_value(other.m_value) { ++s_alive; }
    ~CTrackedConstant() override { --s_alive; }

    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("tracked", m_value); }
    // Only declared here: the body uses TTypeInfo<CTrackedConstant>, which the type info macro
    // further down has to provide first.
    const char* GetTypeId() const override;
    double Evaluate() const override { return m_value; }
    IConstant* Clone() const override { return new CTrackedConstant(*this); }
    bool DeSerialize(const IReadDataStream& stream) override
    {
        // A missing entry is an error in a full stream but acceptable in an incremental one, the
        // same rule the plain constants are tested against.
        return stream.ReadDouble("tracked", m_value) || stream.IsIncremental();
    }

private:
    double m_value;
};
int CTrackedConstant::s_alive = 0;

// A function that counts its live instances (x + offset); not registered.
class CTrackedFunction : public virtual IFunction
{
public:
    // Counted separately from the constants, so a composition that deletes only one of its two
    // members is noticed.
    static int s_alive;

    explicit CTrackedFunction(double offset) : m_offset(offset) { ++s_alive; }
    CTrackedFunction(const CTrackedFunction& other) : IFunction(), m_offset(other.m_offset) { ++s_alive; }
    ~CTrackedFunction() override { --s_alive; }

    // The offset is not written, so this class suits ownership tests and cannot carry its state
    // through a stream.
    bool Serialize(IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return "{1B3C5D7E-9F10-4a2b-8c4d-6E8F0A1B2C3D}"; }
    double Evaluate(double x) const override { return x + m_offset; }
    IFunction* Clone() const override { return new CTrackedFunction(*this); }
    bool DeSerialize(const IReadDataStream&) override { return true; }

private:
    double m_offset;
};
int CTrackedFunction::s_alive = 0;

// A constant whose class no factory knows.
class CUnknownConstant : public virtual IConstant
{
public:
    bool Serialize(IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return "{00000000-1111-4222-8333-444444444444}"; }
    // Differs from the 0 of a default constant, so a test can tell this object from the fallback
    // that replaces it.
    double Evaluate() const override { return 42.0; }
    IConstant* Clone() const override { return new CUnknownConstant(); }
    bool DeSerialize(const IReadDataStream&) override { return true; }
};

} // namespace

// The macros are used at global scope, between the two unnamed namespace blocks. CTrackedConstant
// can still be named here because members of an unnamed namespace are visible in the enclosing
// scope.
TAVREL_TYPE_INFO(CTrackedConstant, "CTrackedConstant", "{6E1B0D42-7C55-4c1e-9A3B-0C8F1D2E3A41}")
TAVREL_REGISTER_OBJECT_FACTORY(CTrackedConstant, Tavrel::Math::IConstant)

const char* CTrackedConstant::GetTypeId() const
{
    return Runtime::TTypeInfo<CTrackedConstant>::TypeId();
}

namespace {

using Tavrel::Math::Testing::RoundTripTyped;

// ---------------------------------------------------------------------------

TEST(ConstantsFactory, EachClassIsMadeUnderItsInterfaceOnly)
{
    // otherInterfaceId is an interface the class is not registered under, so asking for that
    // pairing must yield null.
    struct Row
    {
        const char* classId;
        const char* interfaceId;
        const char* otherInterfaceId;
        const char* typeName;
    };
    const Row rows[] = {
        {kConstantId, kIConstantId, kIFunctionId, "CConstant"},
        {kConstantFunctionId, kIFunctionId, kIConstantId, "CConstantFunction"},
        {kConstantBinaryFunctionId, kIBinaryFunctionId, kIFunctionId, "CConstantBinaryFunction"},
        {kCompositionId, kIConstantId, kIFunctionId, "CConstantComposition"},
        {kCombinationId, kIConstantId, kIBinaryFunctionId, "CConstantsCombination"},
    };
    // Parallel to rows and indexed by the same i. A new class needs an entry at the same position
    // in both arrays, otherwise names are compared with the wrong row or read past the end.
    const char* const names[] = {
        Runtime::TTypeInfo<CConstant>::TypeName(),
        Runtime::TTypeInfo<CConstantFunction>::TypeName(),
        Runtime::TTypeInfo<CConstantBinaryFunction>::TypeName(),
        Runtime::TTypeInfo<CConstantComposition>::TypeName(),
        Runtime::TTypeInfo<CConstantsCombination>::TypeName(),
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.typeName);
        EXPECT_STREQ(row.typeName, names[i]);
        EXPECT_TRUE(Runtime::IsObjectFactoryRegistered(row.classId, row.interfaceId));
        // A class identifier is not itself a valid interface identifier, even for its own class.
        EXPECT_FALSE(Runtime::IsObjectFactoryRegistered(row.classId, row.classId));
        EXPECT_EQ(nullptr, Runtime::CreateObject(row.classId, row.otherInterfaceId));

        // The identifiers are exact byte strings: another letter case is
        // another class.
        std::string upper = row.classId, lower = row.classId;
        // The cast to unsigned char is required: toupper and tolower have undefined behaviour for
        // negative char values.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Some identifiers contain no lower-case letters, so their upper-case form is the
        // registered one and creation would succeed. Every identifier in the table has an
        // upper-case letter, so the lower-case check needs no such guard.
        if (upper != row.classId)
        {
            EXPECT_EQ(nullptr, Runtime::CreateObject(upper.c_str(), row.interfaceId));
        }
        EXPECT_EQ(nullptr, Runtime::CreateObject(lower.c_str(), row.interfaceId));

        // A new object in its default state: every class evaluates to 0.
        void* made = Runtime::CreateObject(row.classId, row.interfaceId);
        ASSERT_NE(nullptr, made);
        // A pointer comparison, valid because the rows use the same constants. The void pointer
        // has to be cast to exactly the interface that was requested: static_cast from void*
        // adjusts no address, and an interface that is a virtual base may lie at another address
        // than the whole object.
        if (row.interfaceId == kIConstantId)
        {
            std::unique_ptr<IConstant> object(static_cast<IConstant*>(made));
            EXPECT_STREQ(row.classId, object->GetTypeId());
            EXPECT_EQ(0.0, object->Evaluate());
        }
        else if (row.interfaceId == kIFunctionId)
        {
            std::unique_ptr<IFunction> object(static_cast<IFunction*>(made));
            EXPECT_STREQ(row.classId, object->GetTypeId());
            EXPECT_EQ(0.0, object->Evaluate(5.0));
        }
        else
        {
            std::unique_ptr<IBinaryFunction> object(static_cast<IBinaryFunction*>(made));
            EXPECT_STREQ(row.classId, object->GetTypeId());
            EXPECT_EQ(0.0, object->Evaluate(5.0, -2.0));
        }
    }
}

TEST(ConstantValues, SetValueCloneAndEvaluation)
{
    std::unique_ptr<IConstant> made(static_cast<IConstant*>(Runtime::CreateObject(kConstantId, kIConstantId)));
    ASSERT_NE(nullptr, made);
    // SetValue is called on the concrete class, and the cast also proves that the factory built a
    // CConstant. Ownership stays with made.
    CConstant* constant = dynamic_cast<CConstant*>(made.get());
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0.0, constant->Evaluate());
    constant->SetValue(2.5);
    EXPECT_EQ(2.5, constant->Evaluate());
    // Cloned while the value is 2.5 and before it changes to 7, so a clone that shared state with
    // its source would show 7 below.
    std::unique_ptr<IConstant> clone(constant->Clone());
    constant->SetValue(7.0);
    EXPECT_EQ(2.5, clone->Evaluate());
    EXPECT_STREQ(kConstantId, clone->GetTypeId());

    CConstantFunction flat(3.0);
    // NaN shows that the argument takes no part in the arithmetic: something like 3 + 0 * x would
    // give NaN instead of 3.
    for (double x : {-1e9, 0.0, 1e9, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(3.0, flat.Evaluate(x));
    CConstantBinaryFunction surface(3.0);
    // Infinity plays the same role here, since 0 * infinity is NaN.
    for (double x : {-1e9, 0.0, 1e9})
        for (double y : {-5.0, 0.0, std::numeric_limits<double>::infinity()})
            EXPECT_EQ(3.0, surface.Evaluate(x, y));
    EXPECT_EQ(3.0, surface.GetValue());

    CConstantFunction same(3.0), other(4.0);
    // Both operators are called explicitly, because EXPECT_EQ would use only operator==.
    EXPECT_TRUE(flat == same);
    EXPECT_FALSE(flat != same);
    EXPECT_TRUE(flat != other);
    CConstantFunction assigned;
    assigned = other;
    EXPECT_EQ(4.0, assigned.GetValue());

    // NaN and infinities pass through unchanged.
    CConstant nan(std::numeric_limits<double>::quiet_NaN());
    // NaN compares unequal to itself, so an equality check could not succeed here.
    EXPECT_TRUE(std::isnan(nan.Evaluate()));
    CConstantFunction inf(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), inf.Evaluate(1.0));
}

TEST(ConstantValues, MissingValueFailsFullStreamAndIsKeptInIncrementalOne)
{
    CXmlDataObject empty("State", kXmlModeAttributes);
    // Presents the contents of empty as an incremental stream. It is built on that object, which
    // therefore has to stay alive as long as the view is used.
    CIncrementalView incremental(empty);

    CConstant constant(2.5);
    // The incremental read comes first, while 2.5 is still there to be kept. The full read that
    // follows fails and also resets the value to 0, so in the other order the kept value could not
    // be seen.
    EXPECT_TRUE(constant.DeSerialize(incremental));
    EXPECT_EQ(2.5, constant.Evaluate());
    EXPECT_FALSE(constant.DeSerialize(empty));
    EXPECT_EQ(0.0, constant.Evaluate());

    CConstantFunction function(2.5);
    EXPECT_TRUE(function.DeSerialize(incremental));
    EXPECT_EQ(2.5, function.GetValue());
    EXPECT_FALSE(function.DeSerialize(empty));
    EXPECT_EQ(0.0, function.GetValue());

    CConstantBinaryFunction surface(2.5);
    EXPECT_TRUE(surface.DeSerialize(incremental));
    EXPECT_EQ(2.5, surface.GetValue());
    EXPECT_FALSE(surface.DeSerialize(empty));
    EXPECT_EQ(0.0, surface.GetValue());

    // A stored value is read from either kind of stream.
    CXmlDataObject stored("State", kXmlModeAttributes);
    ASSERT_TRUE(stored.WriteDouble("value", -8.25));
    CIncrementalView storedIncremental(stored);
    EXPECT_TRUE(constant.DeSerialize(stored));
    EXPECT_EQ(-8.25, constant.Evaluate());
    // Overwrites the result of the first read, so that -8.25 below can only come from the
    // incremental one.
    constant.SetValue(1.0);
    EXPECT_TRUE(constant.DeSerialize(storedIncremental));
    EXPECT_EQ(-8.25, constant.Evaluate());
}

TEST(ConstantValues, XmlTextKeepsEveryDoubleExactly)
{
    // Chosen to strain text conversion: fractions with no finite binary form, the smallest
    // positive denormal, the largest finite double, and negative zero, whose sign is easily lost.
    const double values[] = {0.1, -1.0 / 3.0, 1e-300, 5e-324, 1.7976931348623157e308, -0.0, 123456789.125};
    for (double value : values)
    {
        SCOPED_TRACE(value);
        CConstant constant(value);
        CXmlDataObject written("State", kXmlModeAttributes);
        ASSERT_TRUE(constant.Serialize(written));
        EXPECT_NE(nullptr, written.GetValueText("value"));
        const std::string text = Print(written);

        CXmlDataObject read("State", kXmlModeAttributes);
        ASSERT_TRUE(read.LoadFromString(text.c_str(), text.size()));
        // 99 is not among the tested values, so a read that reported success without storing
        // anything would be caught.
        CConstant back(99.0);
        ASSERT_TRUE(back.DeSerialize(read));
        const double result = back.Evaluate();
        // Compares bytes because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(0, std::memcmp(&value, &result, sizeof(double)));
    }
}

TEST(ConstantsTyped, EveryClassRoundTripsThroughXmlAndTheFactory)
{
    // Shared by the blocks for the two kinds of function: the one-argument function is checked at
    // 7 points, the two-argument one at all 49 pairs.
    const double xs[] = {-1e6, -3.5, -1.0, 0.0, 0.25, 2.0, 1e9};

    {
        CConstant constant(0.1);
        std::unique_ptr<IConstant> back = RoundTripTyped<IConstant>(constant);
        ASSERT_NE(nullptr, back);
        EXPECT_STREQ(kConstantId, back->GetTypeId());
        EXPECT_EQ(0.1, back->Evaluate());
    }
    {
        CConstantFunction flat(-2.75);
        std::unique_ptr<IFunction> back = RoundTripTyped<IFunction>(flat);
        ASSERT_NE(nullptr, back);
        EXPECT_STREQ(kConstantFunctionId, back->GetTypeId());
        for (double x : xs)
            EXPECT_EQ(-2.75, back->Evaluate(x));
    }
    {
        CConstantBinaryFunction surface(4.5);
        std::unique_ptr<IBinaryFunction> back = RoundTripTyped<IBinaryFunction>(surface);
        ASSERT_NE(nullptr, back);
        EXPECT_STREQ(kConstantBinaryFunctionId, back->GetTypeId());
        for (double x : xs)
            for (double y : xs)
                EXPECT_EQ(4.5, back->Evaluate(x, y));
    }
    {
        // sqrt(2) and -(4): compositions of a function and a constant.
        CConstantComposition root(CSquareRoot::GetInstance()->Clone(), new CConstant(2.0), true);
        std::unique_ptr<IConstant> back = RoundTripTyped<IConstant>(root);
        ASSERT_NE(nullptr, back);
        EXPECT_STREQ(kCompositionId, back->GetTypeId());
        EXPECT_EQ(std::sqrt(2.0), back->Evaluate());
    }
    {
        // pow(1.5, -(4)) / 2 built as nested combinations and compositions.
        CConstantsCombination power(new CConstant(1.5),
                                    new CConstantComposition(CNegate::GetInstance()->Clone(), new CConstant(4.0), true),
                                    CPower::GetInstance()->Clone(), true);
        // power lives on the stack while ratio deletes its members, so ratio must get a clone;
        // passing &power would delete a local object.
        CConstantsCombination ratio(power.Clone(), new CConstant(2.0), CDivision::GetInstance()->Clone(), true);
        std::unique_ptr<IConstant> back = RoundTripTyped<IConstant>(ratio);
        ASSERT_NE(nullptr, back);
        EXPECT_STREQ(kCombinationId, back->GetTypeId());
        // By hand: 1.5 to the 4th is 5.0625, its reciprocal is about 0.1975, and half of that is
        // about 0.0988. Swapped operands at either level would give a different number.
        EXPECT_EQ(std::pow(1.5, -4.0) / 2.0, back->Evaluate());
        EXPECT_EQ(ratio.Evaluate(), back->Evaluate());
    }
}

// ---------------------------------------------------------------------------
// Composition

TEST(ConstantComposition, EvaluatesFunctionOfConstantAndClonesIndependently)
{
    // Held by a raw pointer so it can be destroyed before the clone is used. A clone that shared
    // the function or the constant would then evaluate deleted objects.
    CConstantComposition* root = new CConstantComposition(CSquareRoot::GetInstance()->Clone(), new CConstant(4.0), true);
    EXPECT_EQ(2.0, root->Evaluate());
    std::unique_ptr<IConstant> clone(root->Clone());
    delete root;
    EXPECT_EQ(2.0, clone->Evaluate());
    EXPECT_STREQ(kCompositionId, clone->GetTypeId());

    // A factory-made composition is identity(0).
    CConstantComposition made;
    EXPECT_EQ(0.0, made.Evaluate());
    // Same type but a different object: a default-constructed composition owns a private identity.
    // This differs from the fallback in DeSerialize, which installs the shared instance as a
    // borrowed member.
    EXPECT_STREQ(Runtime::TTypeInfo<CIdentity>::TypeId(), made.GetFunction()->GetTypeId());
    EXPECT_NE(CIdentity::GetInstance(), made.GetFunction());
    EXPECT_TRUE(made.IsFunctionOwned());
    EXPECT_TRUE(made.IsConstFunctionOwned());
}

TEST(ConstantComposition, OwnedMembersAreDeletedBorrowedOnesNever)
{
    // Snapshots taken before anything is created; every later count is an offset from them.
    const int before = CTrackedConstant::s_alive;
    const int beforeFunctions = CTrackedFunction::s_alive;
    {
        // The composition evaluates as 2 + 1 = 3 and becomes the only owner of both new objects,
        // so leaving the block must bring both counters back to their snapshots.
        CConstantComposition owning(new CTrackedFunction(1.0), new CTrackedConstant(2.0), true);
        EXPECT_EQ(3.0, owning.Evaluate());
        EXPECT_EQ(before + 1, CTrackedConstant::s_alive);
    }
    EXPECT_EQ(before, CTrackedConstant::s_alive);
    EXPECT_EQ(beforeFunctions, CTrackedFunction::s_alive);

    // Locals on the stack, so a composition that deleted them would be destroying automatic
    // objects. They account for one instance of each kind until the test ends.
    CTrackedFunction function(10.0);
    CTrackedConstant constant(5.0);
    {
        CConstantComposition borrowing(&function, &constant, false);
        EXPECT_EQ(15.0, borrowing.Evaluate());
        std::unique_ptr<IConstant> clone(borrowing.Clone());
        // The clone owns clones of both members.
        EXPECT_EQ(before + 2, CTrackedConstant::s_alive);
        // One local plus one clone. Clone copies deeply and takes ownership even when its source
        // only borrows.
        EXPECT_EQ(beforeFunctions + 2, CTrackedFunction::s_alive);
        EXPECT_EQ(15.0, clone->Evaluate());
    }
    // The clone has taken its own two members with it, and the borrowed locals remain.
    EXPECT_EQ(before + 1, CTrackedConstant::s_alive);
    EXPECT_EQ(beforeFunctions + 1, CTrackedFunction::s_alive);
    EXPECT_EQ(15.0, function.Evaluate(5.0));

    // Null arguments never leave an empty member.
    CConstantComposition defaults(nullptr, nullptr, false);
    EXPECT_EQ(0.0, defaults.Evaluate());
    EXPECT_EQ(CIdentity::GetInstance(), defaults.GetFunction());
}

TEST(ConstantComposition, FullStreamInstallsDefaultsForMissingOrUnreadableMembers)
{
    // "constFunction" without "function": identity of the constant, false.
    CConstantComposition source(CNegate::GetInstance()->Clone(), new CConstant(6.0), true);
    // Both members are written first and one entry is then removed, which leaves a valid
    // "constFunction" without its partner.
    CXmlDataObject xml("State", kXmlModeAttributes);
    ASSERT_TRUE(source.Serialize(xml));
    ASSERT_TRUE(xml.RemoveValue("function"));

    CConstantComposition target(CSquareRoot::GetInstance()->Clone(), new CConstant(9.0), true);
    // A false result still leaves a usable object. The value 6 is identity(6); keeping the old
    // members would give sqrt(9) = 3, and the source itself evaluates to -6.
    EXPECT_FALSE(target.DeSerialize(xml));
    EXPECT_EQ(CIdentity::GetInstance(), target.GetFunction());
    EXPECT_FALSE(target.IsFunctionOwned());
    EXPECT_EQ(6.0, target.Evaluate());

    // Both members missing: identity(0).
    CXmlDataObject empty("State", kXmlModeAttributes);
    // The same target is read again while it borrows the shared identity, so replacing its members
    // must not delete that instance. The default constant, in contrast, is owned by the
    // composition.
    EXPECT_FALSE(target.DeSerialize(empty));
    EXPECT_EQ(0.0, target.Evaluate());
    EXPECT_TRUE(target.IsConstFunctionOwned());

    // A member stored as null is unreadable: the default is installed.
    CXmlDataObject nulls("State", kXmlModeAttributes);
    // Serialising a null pointer still writes an entry, so this covers "present but empty", as
    // distinct from a name that is absent.
    ASSERT_TRUE(nulls.WriteObject("function", CTypeSerializer(nullptr)));
    CConstant seven(7.0);
    ASSERT_TRUE(nulls.WriteObject("constFunction", CTypeSerializer(&seven)));
    CConstantComposition fromNulls(CSquareRoot::GetInstance()->Clone(), new CConstant(9.0), true);
    EXPECT_FALSE(fromNulls.DeSerialize(nulls));
    ASSERT_NE(nullptr, fromNulls.GetFunction());
    EXPECT_EQ(CIdentity::GetInstance(), fromNulls.GetFunction());
    // The readable member is still used: identity(7) = 7, where a kept square root would give
    // about 2.65.
    EXPECT_EQ(7.0, fromNulls.Evaluate());

    // A stored class no factory knows: the default constant, false.
    CXmlDataObject unknown("State", kXmlModeAttributes);
    CUnknownConstant stranger;
    ASSERT_TRUE(unknown.WriteObject("function", CTypeSerializer(CSquareRoot::GetInstance())));
    ASSERT_TRUE(unknown.WriteObject("constFunction", CTypeSerializer(&stranger)));
    CConstantComposition fromUnknown(CNegate::GetInstance()->Clone(), new CConstant(16.0), true);
    EXPECT_FALSE(fromUnknown.DeSerialize(unknown));
    // sqrt(0) = 0. Keeping the old constant 16 would give 4, and an object with the stranger's
    // value 42 would give about 6.48, so the zero identifies the fallback.
    EXPECT_EQ(0.0, fromUnknown.Evaluate());
    // Failure to read one member does not discard the other: the stored square root has replaced
    // the negation.
    EXPECT_STREQ(kSquareRootId, fromUnknown.GetFunction()->GetTypeId());
}

TEST(ConstantComposition, ReadsInPlaceAndNeverTouchesBorrowedMembers)
{
    CConstant stored(25.0);
    CXmlDataObject xml("State", kXmlModeAttributes);
    ASSERT_TRUE(xml.WriteObject("function", CTypeSerializer(CSquareRoot::GetInstance())));
    ASSERT_TRUE(xml.WriteObject("constFunction", CTypeSerializer(&stored)));

    // Owned constant of the stored class: read in place.
    CConstant* owned = new CConstant(1.0);
    // The raw pointer is kept only to compare addresses later; the composition owns the object and
    // deletes it.
    CConstantComposition composition(CNegate::GetInstance()->Clone(), owned, true);
    EXPECT_TRUE(composition.DeSerialize(xml));
    // An unchanged address proves that the existing constant was refilled and not replaced. The
    // function did change class, from negation to square root, so the result is sqrt(25) = 5 and
    // not -25.
    EXPECT_EQ(owned, composition.GetConstFunction());
    EXPECT_EQ(5.0, composition.Evaluate());

    // Borrowed members: new objects are made, the borrowed ones stay.
    CTrackedFunction function(1.0);
    CTrackedConstant constant(2.0);
    CConstantComposition borrowing(&function, &constant, false);
    EXPECT_TRUE(borrowing.DeSerialize(xml));
    // The flags switch from borrowed to owned because the read allocated replacements, which the
    // composition must now delete.
    EXPECT_TRUE(borrowing.IsFunctionOwned());
    EXPECT_TRUE(borrowing.IsConstFunctionOwned());
    EXPECT_EQ(5.0, borrowing.Evaluate());
    // The caller's objects keep their state: the constant is still 2, and the function still adds
    // 1, so 2 gives 3.
    EXPECT_EQ(2.0, constant.Evaluate());
    EXPECT_EQ(3.0, function.Evaluate(2.0));
}

TEST(ConstantComposition, IncrementalStreamReportsMissingMembersAndKeepsThem)
{
    CConstant* constant = new CConstant(4.0);
    CConstantComposition composition(CSquareRoot::GetInstance()->Clone(), constant, true);
    // Remembered so that the check after the read compares object identity, not just an equal
    // result.
    const IFunction* function = composition.GetFunction();

    CXmlDataObject empty("State", kXmlModeAttributes);
    CIncrementalView incremental(empty);
    // False here does not mean the state changed: both addresses stay the same and the result is
    // still sqrt(4) = 2. Callers cannot use the result to tell whether members were replaced.
    EXPECT_FALSE(composition.DeSerialize(incremental));
    EXPECT_EQ(function, composition.GetFunction());
    EXPECT_EQ(constant, composition.GetConstFunction());
    EXPECT_EQ(2.0, composition.Evaluate());

    // A member stored as null is unreadable in an incremental stream too:
    // the defaults (shared identity, constant 0) are installed.
    CXmlDataObject nulls("State", kXmlModeAttributes);
    ASSERT_TRUE(nulls.WriteObject("function", CTypeSerializer(nullptr)));
    ASSERT_TRUE(nulls.WriteObject("constFunction", CTypeSerializer(nullptr)));
    CIncrementalView incrementalNulls(nulls);
    // Reports true although both members fell back to defaults, whereas the full stream with a
    // null function above reported false. Absent entries and null entries thus give opposite
    // results in an incremental stream.
    EXPECT_TRUE(composition.DeSerialize(incrementalNulls));
    EXPECT_EQ(CIdentity::GetInstance(), composition.GetFunction());
    ASSERT_NE(nullptr, composition.GetConstFunction());
    EXPECT_EQ(0.0, composition.Evaluate());

    // Borrowed members read from an incremental stream: the shared identity
    // (no "type" stored) is cloned and the clone read; the borrowed constant
    // is replaced by the stored class. Neither borrowed object is touched.
    CConstant borrowedConstant(3.0);
    // Borrows the shared identity on purpose. Reading straight into it would alter an object that
    // other users of GetInstance() also hold.
    CConstantComposition borrowing(CIdentity::GetInstance(), &borrowedConstant, false);
    CXmlDataObject content("State", kXmlModeAttributes);
    CConstant eight(8.0);
    ASSERT_TRUE(content.WriteObject("function", CTypeSerializer(CIdentity::GetInstance())));
    ASSERT_TRUE(content.WriteObject("constFunction", CTypeSerializer(&eight)));
    CIncrementalView incrementalContent(content);
    EXPECT_TRUE(borrowing.DeSerialize(incrementalContent));
    // The function is an identity as before, so only the address shows that a private copy was
    // read.
    EXPECT_NE(CIdentity::GetInstance(), borrowing.GetFunction());
    EXPECT_NE(&borrowedConstant, borrowing.GetConstFunction());
    EXPECT_TRUE(borrowing.IsFunctionOwned());
    EXPECT_TRUE(borrowing.IsConstFunctionOwned());
    EXPECT_EQ(8.0, borrowing.Evaluate());
    EXPECT_EQ(3.0, borrowedConstant.Evaluate());
}

// ---------------------------------------------------------------------------
// Combination

TEST(ConstantsCombination, EvaluatesCombineFunctionOfBothConstants)
{
    CConstantsCombination power(new CConstant(1.0), new CConstant(3.0), CPower::GetInstance()->Clone(), true);
    EXPECT_EQ(std::pow(1.0, 3.0), power.Evaluate());
    // Division by zero follows floating-point rules and yields infinity; evaluation has no failure
    // path of its own here.
    CConstantsCombination ratio(new CConstant(1.0), new CConstant(0.0), CDivision::GetInstance()->Clone(), true);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), ratio.Evaluate());
    // Tests the operand order: 2 to the 10th is 1024, while swapped operands would give 100.
    CConstantsCombination order(new CConstant(2.0), new CConstant(10.0), CPower::GetInstance()->Clone(), true);
    EXPECT_EQ(1024.0, order.Evaluate());

    // The temporary combination is gone at the end of this statement, so the returned constant has
    // to be independent of it, and the caller deletes it.
    std::unique_ptr<IConstant> defaultDefault(CConstantsCombination().CreateDefaultFunction());
    EXPECT_STREQ(kConstantId, defaultDefault->GetTypeId());
    EXPECT_EQ(0.0, defaultDefault->Evaluate());
}

TEST(ConstantsCombination, FactoryDefaultOwnsItsMembersAndLeavesSharedAverageAlone)
{
    // Kept to check, after the made object is destroyed, that the shared instance was neither
    // replaced nor deleted.
    const IBinaryFunction* average = CAverage::GetInstance();
    {
        std::unique_ptr<IConstant> made(
            static_cast<IConstant*>(Runtime::CreateObject(kCombinationId, kIConstantId)));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(0.0, made->Evaluate());
        CConstantsCombination* combination = dynamic_cast<CConstantsCombination*>(made.get());
        ASSERT_NE(nullptr, combination);
        EXPECT_EQ(1, combination->GetOwned());
        // The type matches Average but the address differs: an owning combination would delete its
        // combining function, so it has to hold a clone.
        EXPECT_NE(average, combination->GetCombineFunction());
        EXPECT_STREQ(kAverageId, combination->GetCombineFunction()->GetTypeId());
    }
    EXPECT_EQ(average, CAverage::GetInstance());
    // Calling the instance shows that it still works after the combination has been deleted: (2 +
    // 4) / 2 = 3.
    EXPECT_EQ(3.0, CAverage::GetInstance()->Evaluate(2.0, 4.0));
}

TEST(ConstantsCombination, OwnedMembersAreDeletedBorrowedOnesNever)
{
    const int before = CTrackedConstant::s_alive;
    {
        CConstantsCombination owning(new CTrackedConstant(1.0), new CTrackedConstant(2.0),
                                     CAverage::GetInstance()->Clone(), true);
        EXPECT_EQ(1.5, owning.Evaluate());
        EXPECT_EQ(before + 2, CTrackedConstant::s_alive);
    }
    EXPECT_EQ(before, CTrackedConstant::s_alive);

    CTrackedConstant a(1.0), b(5.0);
    {
        CConstantsCombination borrowing(&a, &b, CAverage::GetInstance(), false);
        EXPECT_EQ(3.0, borrowing.Evaluate());
        std::unique_ptr<IConstant> clone(borrowing.Clone());
        // The locals a and b plus a clone of each make four. Evaluating the clone then gives (1 +
        // 5) / 2 = 3 again.
        EXPECT_EQ(before + 4, CTrackedConstant::s_alive);
        EXPECT_EQ(3.0, clone->Evaluate());
        CConstantsCombination* copy = dynamic_cast<CConstantsCombination*>(clone.get());
        ASSERT_NE(nullptr, copy);
        // The borrowing source does not pass on its mode: the copy owns everything, including its
        // own combining function.
        EXPECT_EQ(1, copy->GetOwned());
        EXPECT_NE(CAverage::GetInstance(), copy->GetCombineFunction());
    }
    // Only the two locals are left; the clone removed its pair and the borrowing combination
    // removed nothing.
    EXPECT_EQ(before + 2, CTrackedConstant::s_alive);
    EXPECT_EQ(1.0, a.Evaluate());
}

TEST(ConstantsCombination, WritesItsThreeMembersInOrderAsTypedObjects)
{
    CConstantsCombination combination(new CConstant(1.0), new CConstant(3.0), CPower::GetInstance()->Clone(), true);
    CXmlDataObject xml("State", kXmlModeAttributes);
    ASSERT_TRUE(combination.Serialize(xml));

    // names and types run in parallel, and the third identifier has to be the one stored for
    // CPower, the combining function used above.
    const char* const names[] = {"func1", "func2", "combineFunction"};
    const char* const types[] = {kConstantId, kConstantId, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        // Starts as true so that a probe that never ran, or failed to read the flag, cannot pass
        // the check below.
        bool isNull = true;
        std::string type;
        // Captures isNull and type by reference, which works because ReadObject is called within
        // the same loop pass. If the flag cannot be read, && skips ReadString, text stays null,
        // and delete[] on null does nothing.
        CProbe probe([&](const IReadDataStream& nested) {
            char* text = nullptr;
            const bool ok = nested.ReadBool("isNull", isNull) && nested.ReadString("type", text);
            type = text != nullptr ? text : "";
            delete[] text;
            return ok;
        });
        ASSERT_TRUE(xml.ReadObject(names[i], probe));
        EXPECT_FALSE(isNull);
        EXPECT_EQ(types[i], type);
    }
    // Reading by name says nothing about the order of the entries, so the order is checked in the
    // printed text.
    const std::string text = Print(xml);
    const size_t first = text.find("<func1");
    const size_t second = text.find("<func2");
    const size_t third = text.find("<combineFunction");
    ASSERT_NE(std::string::npos, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Needed because npos is the largest size_t: a missing third element would still satisfy
    // second < third. A missing second one already fails that comparison.
    EXPECT_NE(std::string::npos, third);
}

TEST(ConstantsCombination, UnreadableMembersGetDefaultsFromAFullStream)
{
    // Only "func2" stored: func1 becomes a constant 0, the combining
    // function a clone of Average; the stored func2 is read.
    CXmlDataObject xml("State", kXmlModeAttributes);
    CConstant four(4.0);
    ASSERT_TRUE(xml.WriteObject("func2", CTypeSerializer(&four)));
    CConstantsCombination combination(new CConstant(1.0), new CConstant(3.0), CPower::GetInstance()->Clone(), true);
    EXPECT_FALSE(combination.DeSerialize(xml));
    // The average of 0 and 4 is 2. Had the old power function been kept, 0 to the 4th would give
    // 0; had the old second constant been kept, the average would be 1.5.
    EXPECT_EQ(2.0, combination.Evaluate());
    EXPECT_STREQ(kAverageId, combination.GetCombineFunction()->GetTypeId());
    // A clone is installed here, unlike the composition, whose fallback function is the shared
    // instance.
    EXPECT_NE(CAverage::GetInstance(), combination.GetCombineFunction());

    // Members stored as null are unreadable too.
    CXmlDataObject nulls("State", kXmlModeAttributes);
    ASSERT_TRUE(nulls.WriteObject("func1", CTypeSerializer(nullptr)));
    ASSERT_TRUE(nulls.WriteObject("func2", CTypeSerializer(&four)));
    ASSERT_TRUE(nulls.WriteObject("combineFunction", CTypeSerializer(nullptr)));
    EXPECT_FALSE(combination.DeSerialize(nulls));
    // Null entries must not leave null members, since Evaluate needs all three; these assertions
    // stop the test before it is called.
    ASSERT_NE(nullptr, combination.GetFunc1());
    ASSERT_NE(nullptr, combination.GetCombineFunction());
    EXPECT_EQ(2.0, combination.Evaluate());
}

// The reading rule and its one exception: every class reports success for
// an incremental stream that lacks its entries, except the constant
// composition, which reports false (and keeps its members).
TEST(ConstantsReadingRule, EmptyStreamsFullAndIncremental)
{
    struct Row
    {
        const char* name;
        // Makes a new object per call, owned by the caller. Each row needs two, because a failed
        // full read may already have replaced the starting state.
        std::function<Serialization::IDeSerialize*()> make;
        bool incrementalResult;
    };
    const Row rows[] = {
        {"CConstant", [] { return new CConstant(1.0); }, true},
        {"CConstantFunction", [] { return new CConstantFunction(1.0); }, true},
        {"CConstantBinaryFunction", [] { return new CConstantBinaryFunction(1.0); }, true},
        {"CConstantComposition", [] { return new CConstantComposition(); }, false},
        {"CConstantsCombination", [] { return new CConstantsCombination(); }, true},
    };
    CXmlDataObject empty("State", kXmlModeAttributes);
    CIncrementalView incremental(empty);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Serialization::IDeSerialize> full(row.make());
        // Fails for every class in the table, even a default-constructed composite whose members
        // already equal the fallbacks: the result reports missing entries, not a change of state.
        EXPECT_FALSE(full->DeSerialize(empty));
        std::unique_ptr<Serialization::IDeSerialize> partial(row.make());
        EXPECT_EQ(row.incrementalResult, partial->DeSerialize(incremental));
    }
}

} // namespace
