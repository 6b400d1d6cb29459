// The binary function family: identity and registration of every member,
// evaluation against the scalar library over a grid, shared instances,
// clones, and the typed-object round trip through XML text.

#include "math/BinaryFunctions.h"
#include "math/tests/support/FunctionFamilyChecks.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace {

using namespace Tavrel::Math;
using namespace Tavrel::Serialization;
using Tavrel::Runtime::CreateObject;
using Tavrel::Runtime::TStaticFactory;
using Tavrel::Runtime::TTypeInfo;
using namespace Tavrel::Math::Testing;

// Checks that wrapping a scalar library function in TBinaryFunction changes neither its results
// nor how it is named and found. One constant table ties the bare function to the wrapper's
// accessors, and most tests hand that table to shared checking templates, with ExpectEvaluatesLike
// passed along as the step that compares values. Two tests build data objects themselves to pin
// what a member writes and what it accepts when read. Comparing wrapper with library cannot reveal
// a mistake in the library, so the last test sets both against literal numbers.
const char* const kIConstantId = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
// The ids mix upper and lower case within one text, and they must be kept letter for letter
// because the factory is looked up by the text itself.
const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kIBinaryFunctionId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

// Also serves as the expected result of 1 divided by 0 in the literal value table at the end.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Chosen for edges rather than coverage: both signed zeros, fractions just below a whole number
// such as 3.9 and 7.9, and magnitudes whose product leaves the range of double (1e300 times 1e300
// becomes infinity). NaN and both infinities are included as arguments, so a wrapper that filtered
// or altered special values would show up. Each value is used on both sides, which gives 18 times
// 18, or 324 pairs per member.
const double kSweep[] = {-1e300, -7.0, -3.0, -2.5, -0.5, -0.0, 0.0, 0.5, 1.0, 2.0, 3.0, 3.9, 4.0, 7.9, 1e300, kInf, -kInf, kNaN};

// Stricter than == in one way and looser in another. The byte comparison tells -0.0 from 0.0,
// which == would accept as equal, while two NaNs match whatever their sign or payload bits, which
// == would reject.
bool SameDouble(double a, double b)
{
    // The NaN test has to stand beside memcmp, because two NaN results may carry different bits
    // and would then fail as bytes.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(double)) == 0;
}

// One row per library function. Rows are filled by position, so a reordered or inserted field must
// be matched in every row of kMembers; neighbouring fields of the same type, such as typeName and
// classId, would swap without a compile error.
struct MemberCase
{
    const char* member;
    const char* typeName;
    const char* classId;
    // The bare function is the reference: its result is taken as the expected value when a wrapper
    // is evaluated.
    double (*library)(double, double);
    // Held as a function pointer, so building the table creates no instance; the call happens
    // inside a test.
    IBinaryFunction* (*getInstance)();
    // The two accessors give what the runtime type information reports, to be set against the
    // texts written by hand in typeName and classId.
    const char* (*typeInfoName)();
    const char* (*typeInfoId)();
    // A pointer rather than a copied bool, so the flag is read when a test runs and not while
    // static objects are still being initialised. Taking the address also makes the compiler
    // instantiate that static member of the factory template.
    const bool* registered;
};

// Each row repeats the same library function in all its template arguments. A row that mixed two
// of them would compare one function with the wrapper of another, so copy a row with care. The
// class ids are literals and not taken from TTypeInfo, since otherwise the identity check would
// compare a value with itself.
const MemberCase kMembers[] = {
    {"Average", "TBinaryFunction<&FunctionsLibrary::Average>", "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", &FunctionsLibrary::Average, &TBinaryFunction<&FunctionsLibrary::Average>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Average>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Average>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Average>, IBinaryFunction>::registered},
    {"Max", "TBinaryFunction<&FunctionsLibrary::Max>", "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", &FunctionsLibrary::Max, &TBinaryFunction<&FunctionsLibrary::Max>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Max>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Max>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Max>, IBinaryFunction>::registered},
    {"Min", "TBinaryFunction<&FunctionsLibrary::Min>", "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", &FunctionsLibrary::Min, &TBinaryFunction<&FunctionsLibrary::Min>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Min>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Min>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Min>, IBinaryFunction>::registered},
    {"Sum", "TBinaryFunction<&FunctionsLibrary::Sum>", "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", &FunctionsLibrary::Sum, &TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Sum>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Sum>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Sum>, IBinaryFunction>::registered},
    {"Difference", "TBinaryFunction<&FunctionsLibrary::Difference>", "{B32E9916-D75D-4a9f-B240-C07B49A87E16}", &FunctionsLibrary::Difference, &TBinaryFunction<&FunctionsLibrary::Difference>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Difference>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Difference>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Difference>, IBinaryFunction>::registered},
    {"Product", "TBinaryFunction<&FunctionsLibrary::Product>", "{6CD1764A-CCA1-4872-B522-E5D286388A08}", &FunctionsLibrary::Product, &TBinaryFunction<&FunctionsLibrary::Product>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Product>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Product>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Product>, IBinaryFunction>::registered},
    {"Power", "TBinaryFunction<&FunctionsLibrary::Power>", "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", &FunctionsLibrary::Power, &TBinaryFunction<&FunctionsLibrary::Power>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Power>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Power>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Power>, IBinaryFunction>::registered},
    {"Division", "TBinaryFunction<&FunctionsLibrary::Division>", "{B5669294-5F80-4c67-B405-5D4B61363532}", &FunctionsLibrary::Division, &TBinaryFunction<&FunctionsLibrary::Division>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Division>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Division>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Division>, IBinaryFunction>::registered},
    {"Module", "TBinaryFunction<&FunctionsLibrary::Module>", "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", &FunctionsLibrary::Module, &TBinaryFunction<&FunctionsLibrary::Module>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Module>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Module>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Module>, IBinaryFunction>::registered},
    {"Distance", "TBinaryFunction<&FunctionsLibrary::Distance>", "{9704DD1D-629D-45ea-AB62-D54657D47EC9}", &FunctionsLibrary::Distance, &TBinaryFunction<&FunctionsLibrary::Distance>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Distance>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Distance>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Distance>, IBinaryFunction>::registered},
    {"Equality", "TBinaryFunction<&FunctionsLibrary::Equality>", "{63B8D979-D152-438a-87B6-B48231AA2B6E}", &FunctionsLibrary::Equality, &TBinaryFunction<&FunctionsLibrary::Equality>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Equality>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Equality>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Equality>, IBinaryFunction>::registered},
    {"NotEqual", "TBinaryFunction<&FunctionsLibrary::NotEqual>", "{BA4B3571-18B4-41af-90BE-C43889CFB186}", &FunctionsLibrary::NotEqual, &TBinaryFunction<&FunctionsLibrary::NotEqual>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::NotEqual>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::NotEqual>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::NotEqual>, IBinaryFunction>::registered},
    {"LowerThan", "TBinaryFunction<&FunctionsLibrary::LowerThan>", "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", &FunctionsLibrary::LowerThan, &TBinaryFunction<&FunctionsLibrary::LowerThan>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::LowerThan>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::LowerThan>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::LowerThan>, IBinaryFunction>::registered},
    {"LowerThanEqual", "TBinaryFunction<&FunctionsLibrary::LowerThanEqual>", "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", &FunctionsLibrary::LowerThanEqual, &TBinaryFunction<&FunctionsLibrary::LowerThanEqual>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::LowerThanEqual>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::LowerThanEqual>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::LowerThanEqual>, IBinaryFunction>::registered},
    {"GreaterThan", "TBinaryFunction<&FunctionsLibrary::GreaterThan>", "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", &FunctionsLibrary::GreaterThan, &TBinaryFunction<&FunctionsLibrary::GreaterThan>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::GreaterThan>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::GreaterThan>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::GreaterThan>, IBinaryFunction>::registered},
    {"GreaterThanEqual", "TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>", "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", &FunctionsLibrary::GreaterThanEqual, &TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>, IBinaryFunction>::registered},
    {"And", "TBinaryFunction<&FunctionsLibrary::And>", "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", &FunctionsLibrary::And, &TBinaryFunction<&FunctionsLibrary::And>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::And>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::And>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::And>, IBinaryFunction>::registered},
    {"Or", "TBinaryFunction<&FunctionsLibrary::Or>", "{31547569-62DE-4f2d-817B-E272ACD7E188}", &FunctionsLibrary::Or, &TBinaryFunction<&FunctionsLibrary::Or>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Or>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Or>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Or>, IBinaryFunction>::registered},
    {"Modulo", "TBinaryFunction<&FunctionsLibrary::Modulo>", "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", &FunctionsLibrary::Modulo, &TBinaryFunction<&FunctionsLibrary::Modulo>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Modulo>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Modulo>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Modulo>, IBinaryFunction>::registered},
    {"X", "TBinaryFunction<&FunctionsLibrary::X>", "{665E9CCB-3130-40d1-A010-CF45501EF826}", &FunctionsLibrary::X, &TBinaryFunction<&FunctionsLibrary::X>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::X>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::X>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::X>, IBinaryFunction>::registered},
    {"Y", "TBinaryFunction<&FunctionsLibrary::Y>", "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", &FunctionsLibrary::Y, &TBinaryFunction<&FunctionsLibrary::Y>::GetInstance,
     &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Y>>::TypeName, &TTypeInfo<TBinaryFunction<&FunctionsLibrary::Y>>::TypeId, &TStaticFactory<TBinaryFunction<&FunctionsLibrary::Y>, IBinaryFunction>::registered},
};


// The common evaluation step, called directly here and passed as a callback to the shared checks.
// It takes the function through the interface, so it works alike for a shared instance, a clone or
// a deserialized object, and it neither changes nor frees it.
void ExpectEvaluatesLike(const MemberCase& m, const IBinaryFunction& f)
{
    // EXPECT_TRUE does not stop the loop, so one run reports every failing pair. The message names
    // the member and both arguments because the bare condition would print only true or false.
    for (double x : kSweep)
        for (double y : kSweep)
            EXPECT_TRUE(SameDouble(m.library(x, y), f.Evaluate(x, y)))
                << m.member << "(" << x << ", " << y << ") gave " << f.Evaluate(x, y);
}

// Guards the table itself, on which the other family tests depend: a forgotten row would otherwise
// simply go unchecked.
TEST(BinaryFunctionsTest, FamilyHasOneMemberPerLibraryFunction)
{
    // The number is written by hand on purpose of comparison with the array length. Adding a
    // member means adding its row and raising this count together.
    EXPECT_EQ(21u, sizeof kMembers / sizeof kMembers[0]);
    ExpectDistinctClassIds(kMembers);
}

TEST(BinaryFunctionsTest, EveryMemberHasItsIdentityAndIsRegisteredUnderIBinaryFunctionOnly)
{
    // The second argument is the interface the members belong to; the braces hold the other two
    // interface ids, under which they are not expected.
    ExpectIdentityAndRegistration(kMembers, kIBinaryFunctionId, {kIFunctionId, kIConstantId});
}

TEST(BinaryFunctionsTest, FactoryMadeMembersEvaluateLikeTheLibrary)
{
    // Objects here come from the factory by id text, not from GetInstance, so this covers the path
    // by which a stored id becomes a working function.
    ExpectFactoryMadeMembers<IBinaryFunction>(kMembers, kIBinaryFunctionId, ExpectEvaluatesLike);
}

TEST(BinaryFunctionsTest, SharedInstanceIsOneAndClonesAreTheCallers)
{
    // The template argument names the interface through which instances and clones are handled;
    // the values are compared by the same callback as for factory-made objects.
    ExpectSharedInstanceAndClones<IBinaryFunction>(kMembers, ExpectEvaluatesLike);
}

TEST(BinaryFunctionsTest, EveryMemberSurvivesTheXmlRoundTrip)
{
    // Evaluating after the round trip matters because an object of the wrong class could still be
    // read without an error; only its values over the grid tell it apart.
    ExpectXmlRoundTrips<IBinaryFunction>(kMembers, ExpectEvaluatesLike);
}

using Tavrel::Serialization::Testing::CIncrementalView;


// Members carry no data of their own in a stream: writing adds nothing, and reading succeeds from
// an object without entries. The evaluation at the end shows that none of these calls altered the
// function.
TEST(BinaryFunctionsTest, SerializeAndDeSerializeChangeNothing)
{
    // Shared by all rows because it is only read from; it is declared before the view built on it,
    // so it is destroyed after it.
    CMemDataObject empty;
    CIncrementalView incremental(empty);
    for (const MemberCase& m : kMembers)
    {
        SCOPED_TRACE(m.member);
        // Works on a clone, which the test owns and deletes, so the instance shared by the whole
        // program is not the one being deserialized into.
        IBinaryFunction* f = m.getInstance()->Clone();
        // A new object for each member, so a count of zero speaks for this member alone.
        CMemDataObject written;
        EXPECT_TRUE(f->Serialize(written));
        EXPECT_EQ(0u, written.GetCount());
        // Reads back first what the member wrote itself, then a separate empty object, then the
        // same emptiness through the incremental view. All three must be accepted.
        EXPECT_TRUE(f->DeSerialize(written));
        EXPECT_TRUE(f->DeSerialize(empty));
        EXPECT_TRUE(f->DeSerialize(incremental));
        ExpectEvaluatesLike(m, *f);
        delete f;
    }
}

// Fixes the stored layout independently of the writer: a round trip would still pass if writer and
// reader changed together, while this stream would then no longer be readable.
TEST(BinaryFunctionsTest, TypeWithEmptyContentReadsBackAsThatMember)
{
    // Written by hand: the header and an empty content object.
    CMemDataObject stream;
    CMemDataObject empty;
    Tavrel::Core::CCharString contentName;
    // The content entry has a name derived from the class id, so it is built by the same helper
    // instead of being spelled out here.
    MakeTypedContentName("{B32E9916-D75D-4a9f-B240-C07B49A87E16}", contentName);
    // Stands for the body of a member without data. It returns true without writing, so the
    // content object exists but has no entries.
    struct CNothing : public virtual ISerialize
    {
        bool Serialize(IWriteDataStream&) const override { return true; }
    } nothing;
    // Writes the typed-object header by hand. A local struct cannot use the automatic variables of
    // the test around it, so the content name and the body are passed in as fields. Both are plain
    // pointers that own nothing, and must stay valid until WriteObject has returned.
    struct CHeader : public virtual ISerialize
    {
        const char* content;
        const ISerialize* body;
        bool Serialize(IWriteDataStream& s) const override
        {
            // The chained && writes the null flag, the type and the content in that order and
            // stops at the first failure, which is then the result of the whole header.
            return s.WriteBool("isNull", false) && s.WriteString("type", "{B32E9916-D75D-4a9f-B240-C07B49A87E16}") &&
                   s.WriteObject(content, *body);
        }
    } header;
    // Points into the buffer of contentName, so that string must not be changed or destroyed
    // before the stream is written.
    header.content = contentName.GetString();
    header.body = &nothing;
    ASSERT_TRUE(stream.WriteObject("surface", header));

    // Starts as null so that the later check proves the reader really stored an object. The reader
    // is given the address of this pointer and fills it during ReadObject.
    IBinaryFunction* read = nullptr;
    TRuntimeDeSerializer<IBinaryFunction> reader(&read);
    ASSERT_TRUE(stream.ReadObject("surface", reader));
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("{B32E9916-D75D-4a9f-B240-C07B49A87E16}", read->GetTypeId());
    // 2 minus 4 is -2. The order of arguments counts here: swapped operands would give 2, and so
    // would an absolute distance.
    EXPECT_EQ(-2.0, read->Evaluate(2.0, 4.0));
    // The object made by the reader belongs to the caller, unlike one obtained from GetInstance.
    delete read;
}

// Carries the expected number as a literal, so neither the library nor the wrapper serves as
// reference for the other.
struct ValueCase
{
    double (*library)(double, double);
    IBinaryFunction* (*getInstance)();
    double x, y, expected;
};

TEST(BinaryFunctionsTest, DocumentedMemberValues)
{
    // Rows that need a closer look: Module of 3 and 4 is the square root of 9 + 16, so 5, while
    // Distance is the gap of 1. Equality has no tolerance, as 0.1 + 0.2 is not exactly 0.3 in
    // double. And and Or treat any nonzero value as true, even -3. Modulo of 7.9 and 3.9 gives 1,
    // as 7 % 3 does, where a floating remainder would be about 0.1; for -7 and 3 the result keeps
    // the sign of the dividend.
    const ValueCase cases[] = {
        {&FunctionsLibrary::Average, &TBinaryFunction<&FunctionsLibrary::Average>::GetInstance, 2, 4, 3},
        {&FunctionsLibrary::Difference, &TBinaryFunction<&FunctionsLibrary::Difference>::GetInstance, 2, 4, -2},
        {&FunctionsLibrary::Division, &TBinaryFunction<&FunctionsLibrary::Division>::GetInstance, 1, 0, kInf},
        {&FunctionsLibrary::Power, &TBinaryFunction<&FunctionsLibrary::Power>::GetInstance, 2, 0.5, std::sqrt(2.0)},
        {&FunctionsLibrary::Module, &TBinaryFunction<&FunctionsLibrary::Module>::GetInstance, 3, 4, 5},
        {&FunctionsLibrary::Distance, &TBinaryFunction<&FunctionsLibrary::Distance>::GetInstance, 3, 4, 1},
        {&FunctionsLibrary::Max, &TBinaryFunction<&FunctionsLibrary::Max>::GetInstance, 1, 1, 1},
        {&FunctionsLibrary::Min, &TBinaryFunction<&FunctionsLibrary::Min>::GetInstance, 1, 1, 1},
        {&FunctionsLibrary::Equality, &TBinaryFunction<&FunctionsLibrary::Equality>::GetInstance, 0.1 + 0.2, 0.3, 0},
        {&FunctionsLibrary::LowerThanEqual, &TBinaryFunction<&FunctionsLibrary::LowerThanEqual>::GetInstance, 2, 2, 1},
        {&FunctionsLibrary::LowerThan, &TBinaryFunction<&FunctionsLibrary::LowerThan>::GetInstance, 2, 2, 0},
        {&FunctionsLibrary::And, &TBinaryFunction<&FunctionsLibrary::And>::GetInstance, 2, -3, 1},
        {&FunctionsLibrary::And, &TBinaryFunction<&FunctionsLibrary::And>::GetInstance, 2, 0, 0},
        {&FunctionsLibrary::Or, &TBinaryFunction<&FunctionsLibrary::Or>::GetInstance, 0, -3, 1},
        {&FunctionsLibrary::Or, &TBinaryFunction<&FunctionsLibrary::Or>::GetInstance, 0, 0, 0},
        {&FunctionsLibrary::X, &TBinaryFunction<&FunctionsLibrary::X>::GetInstance, 7, 9, 7},
        {&FunctionsLibrary::Y, &TBinaryFunction<&FunctionsLibrary::Y>::GetInstance, 7, 9, 9},
        {&FunctionsLibrary::Modulo, &TBinaryFunction<&FunctionsLibrary::Modulo>::GetInstance, 7.9, 3.9, 1},
        {&FunctionsLibrary::Modulo, &TBinaryFunction<&FunctionsLibrary::Modulo>::GetInstance, -7, 3, -1},
    };
    for (const ValueCase& c : cases)
    {
        // The shared instance is borrowed, so nothing is deleted in this loop.
        const IBinaryFunction* f = c.getInstance();
        // Compares with ==, which suits these rows: infinity equals itself, and no row expects
        // NaN, which could not pass. The sign of a zero is not checked here, unlike in SameDouble.
        EXPECT_EQ(c.expected, f->Evaluate(c.x, c.y)) << f->GetTypeId() << " at " << c.x << ", " << c.y;
        EXPECT_EQ(c.expected, c.library(c.x, c.y));
    }
    // Module is a vector length, Modulo a remainder: two different members.
    EXPECT_STRNE(TBinaryFunction<&FunctionsLibrary::Module>::GetInstance()->GetTypeId(),
                 TBinaryFunction<&FunctionsLibrary::Modulo>::GetInstance()->GetTypeId());
    // A valid class id is not enough: Y is registered as a binary function, so asking for it under
    // the constant interface gives null instead of an object of the wrong type.
    EXPECT_EQ(nullptr, CreateObject("{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", "{EAD44198-7EE3-4880-BC12-476597EF40AA}"));
}

} // namespace
