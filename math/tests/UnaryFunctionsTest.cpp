// The unary function family: identity and registration of every member,
// evaluation against the scalar library, shared instances, clones, and the
// typed-object round trip through XML text.

#include "math/UnaryFunctions.h"
#include "math/tests/support/FunctionFamilyChecks.h"
#include "serialization/tests/support/IncrementalView.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// The tests ask the factory for a class under one of these interface ids. The unary members belong
// to the second; the other two serve to show that a lookup under a foreign interface finds
// nothing.
const char* const kIConstantId = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
const char* const kIFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kIBinaryFunctionId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Picks inputs where implementations tend to part ways: both signed zeros, halves for the rounding
// functions, negative values for roots and logarithms, magnitudes whose squares overflow or
// underflow, both infinities and NaN.
const double kSweep[] = {-1e300, -100.0, -3.0, -2.5, -1.0, -0.5, -0.0, 0.0, 1e-300, 0.25,
                         0.5,    1.0,    2.0,  2.5,  3.0,  7.9,  100.0, 1e300, kInf, -kInf, kNaN};

// Stricter than ==, which treats 0.0 and -0.0 as equal and NaN as unequal to itself. Here the
// zeros differ because their bytes differ, while two NaNs match whatever their payload, so a
// member must reproduce even the sign of a zero.
bool SameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(double)) == 0;
}

// One row of the table that drives the family tests. It sets the literal name and id a member
// should have beside the means to ask the code for them, so a change on either side shows up as a
// mismatch.
struct MemberCase
{
    // Label for failure messages and traces.
    const char* member;
    const char* typeName;
    // Written out as text instead of taken from the type information. Stored streams name a class
    // by this id, so changing it would leave existing data unreadable.
    const char* classId;
    // The plain scalar function, used as the reference that the wrapping object has to match bit
    // for bit.
    double (*library)(double);
    // Gives the shared instance, which callers must not delete. Tests that need an object of their
    // own call Clone on it.
    IFunction* (*getInstance)();
    // Kept as a function pointer, like the id getter below, so the call happens while a test runs
    // and not while the table is being initialised.
    const char* (*typeInfoName)();
    const char* (*typeInfoId)();
    // A pointer and not a copied flag, so the value is read when a test looks at it, after static
    // initialisation. Taking the address also uses the static member, which makes the compiler
    // instantiate it for each listed class.
    const bool* registered;
};

// A new library function needs a row here, and the count in the first test has to grow with it.
// Within a row the same function must appear in every template argument, since one slip would test
// a member against the name, id or values of another.
const MemberCase kMembers[] = {
    {"Identity", "TFunction<&FunctionsLibrary::Identity>", "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", &FunctionsLibrary::Identity, &TFunction<&FunctionsLibrary::Identity>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Identity>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Identity>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Identity>, IFunction>::registered},
    {"Negate", "TFunction<&FunctionsLibrary::Negate>", "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", &FunctionsLibrary::Negate, &TFunction<&FunctionsLibrary::Negate>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Negate>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Negate>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Negate>, IFunction>::registered},
    {"Square", "TFunction<&FunctionsLibrary::Square>", "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", &FunctionsLibrary::Square, &TFunction<&FunctionsLibrary::Square>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Square>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Square>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Square>, IFunction>::registered},
    {"SquareRoot", "TFunction<&FunctionsLibrary::SquareRoot>", "{9BA5267D-D300-4315-8C25-BDF46423F139}", &FunctionsLibrary::SquareRoot, &TFunction<&FunctionsLibrary::SquareRoot>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::SquareRoot>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::SquareRoot>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::SquareRoot>, IFunction>::registered},
    {"Exp", "TFunction<&FunctionsLibrary::Exp>", "{40211AEA-B310-4254-BE94-B7E5B99CE707}", &FunctionsLibrary::Exp, &TFunction<&FunctionsLibrary::Exp>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Exp>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Exp>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Exp>, IFunction>::registered},
    {"Log", "TFunction<&FunctionsLibrary::Log>", "{7367BBAB-A156-48b9-A512-4F1912C56839}", &FunctionsLibrary::Log, &TFunction<&FunctionsLibrary::Log>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Log>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Log>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Log>, IFunction>::registered},
    {"NormExp", "TFunction<&FunctionsLibrary::NormExp>", "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", &FunctionsLibrary::NormExp, &TFunction<&FunctionsLibrary::NormExp>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormExp>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormExp>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormExp>, IFunction>::registered},
    {"NormLog", "TFunction<&FunctionsLibrary::NormLog>", "{94E073D9-BACD-49be-B08C-A70980F5E84E}", &FunctionsLibrary::NormLog, &TFunction<&FunctionsLibrary::NormLog>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormLog>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormLog>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormLog>, IFunction>::registered},
    {"NormExp1", "TFunction<&FunctionsLibrary::NormExp1>", "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", &FunctionsLibrary::NormExp1, &TFunction<&FunctionsLibrary::NormExp1>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormExp1>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormExp1>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormExp1>, IFunction>::registered},
    {"NormLog1", "TFunction<&FunctionsLibrary::NormLog1>", "{10DF14BD-357A-4458-905B-369AD2FD8B21}", &FunctionsLibrary::NormLog1, &TFunction<&FunctionsLibrary::NormLog1>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormLog1>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormLog1>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormLog1>, IFunction>::registered},
    {"NormExp2", "TFunction<&FunctionsLibrary::NormExp2>", "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", &FunctionsLibrary::NormExp2, &TFunction<&FunctionsLibrary::NormExp2>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormExp2>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormExp2>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormExp2>, IFunction>::registered},
    {"NormLog2", "TFunction<&FunctionsLibrary::NormLog2>", "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", &FunctionsLibrary::NormLog2, &TFunction<&FunctionsLibrary::NormLog2>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormLog2>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormLog2>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormLog2>, IFunction>::registered},
    {"NormExp3", "TFunction<&FunctionsLibrary::NormExp3>", "{F9CA1474-22AE-400b-AFC8-D9A077738A81}", &FunctionsLibrary::NormExp3, &TFunction<&FunctionsLibrary::NormExp3>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormExp3>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormExp3>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormExp3>, IFunction>::registered},
    {"NormLog3", "TFunction<&FunctionsLibrary::NormLog3>", "{7F4CF089-3DF2-40e4-83F3-736603B40160}", &FunctionsLibrary::NormLog3, &TFunction<&FunctionsLibrary::NormLog3>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::NormLog3>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::NormLog3>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::NormLog3>, IFunction>::registered},
    {"TodB", "TFunction<&FunctionsLibrary::TodB>", "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", &FunctionsLibrary::TodB, &TFunction<&FunctionsLibrary::TodB>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::TodB>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::TodB>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::TodB>, IFunction>::registered},
    {"FromdB", "TFunction<&FunctionsLibrary::FromdB>", "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", &FunctionsLibrary::FromdB, &TFunction<&FunctionsLibrary::FromdB>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::FromdB>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::FromdB>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::FromdB>, IFunction>::registered},
    {"Not", "TFunction<&FunctionsLibrary::Not>", "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", &FunctionsLibrary::Not, &TFunction<&FunctionsLibrary::Not>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Not>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Not>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Not>, IFunction>::registered},
    {"Cos", "TFunction<&FunctionsLibrary::Cos>", "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", &FunctionsLibrary::Cos, &TFunction<&FunctionsLibrary::Cos>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Cos>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Cos>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Cos>, IFunction>::registered},
    {"Sin", "TFunction<&FunctionsLibrary::Sin>", "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", &FunctionsLibrary::Sin, &TFunction<&FunctionsLibrary::Sin>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Sin>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Sin>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Sin>, IFunction>::registered},
    {"Tan", "TFunction<&FunctionsLibrary::Tan>", "{4E0F4888-B561-4e5a-9563-315B667D1E18}", &FunctionsLibrary::Tan, &TFunction<&FunctionsLibrary::Tan>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Tan>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Tan>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Tan>, IFunction>::registered},
    {"Cosh", "TFunction<&FunctionsLibrary::Cosh>", "{83C7C189-D7BB-4b92-899F-892D82545E44}", &FunctionsLibrary::Cosh, &TFunction<&FunctionsLibrary::Cosh>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Cosh>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Cosh>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Cosh>, IFunction>::registered},
    {"Sinh", "TFunction<&FunctionsLibrary::Sinh>", "{07429AE8-D018-4df8-B2F3-C9534773818F}", &FunctionsLibrary::Sinh, &TFunction<&FunctionsLibrary::Sinh>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Sinh>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Sinh>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Sinh>, IFunction>::registered},
    {"Tanh", "TFunction<&FunctionsLibrary::Tanh>", "{37350F24-0D6A-43ac-BAF2-EC78838DA237}", &FunctionsLibrary::Tanh, &TFunction<&FunctionsLibrary::Tanh>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Tanh>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Tanh>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Tanh>, IFunction>::registered},
    {"Floor", "TFunction<&FunctionsLibrary::Floor>", "{D40F8690-718C-4618-8C0F-0557C0DE4093}", &FunctionsLibrary::Floor, &TFunction<&FunctionsLibrary::Floor>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Floor>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Floor>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Floor>, IFunction>::registered},
    {"Ceil", "TFunction<&FunctionsLibrary::Ceil>", "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", &FunctionsLibrary::Ceil, &TFunction<&FunctionsLibrary::Ceil>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Ceil>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Ceil>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Ceil>, IFunction>::registered},
    {"Round", "TFunction<&FunctionsLibrary::Round>", "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", &FunctionsLibrary::Round, &TFunction<&FunctionsLibrary::Round>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Round>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Round>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Round>, IFunction>::registered},
    {"Abs", "TFunction<&FunctionsLibrary::Abs>", "{7D162F87-5903-4052-9DE6-1A40211A5812}", &FunctionsLibrary::Abs, &TFunction<&FunctionsLibrary::Abs>::GetInstance,
     &TTypeInfo<TFunction<&FunctionsLibrary::Abs>>::TypeName, &TTypeInfo<TFunction<&FunctionsLibrary::Abs>>::TypeId, &TStaticFactory<TFunction<&FunctionsLibrary::Abs>, IFunction>::registered},
};


// The cast is valid only when interfaceId is that of IFunction, because the factory picks the
// object by the ids alone. An unknown pair gives null, which passes through the cast unchanged,
// and the caller deletes what it receives.
IFunction* Create(const char* classId, const char* interfaceId)
{
    return static_cast<IFunction*>(CreateObject(classId, interfaceId));
}

// Handed as a callback to the shared family checks, so factory-made objects, clones and objects
// read from XML all meet the same test. EXPECT instead of ASSERT lets the sweep go on after a
// mismatch and report each input that fails.
void ExpectEvaluatesLike(const MemberCase& m, const IFunction& f)
{
    for (double x : kSweep)
        EXPECT_TRUE(SameDouble(m.library(x), f.Evaluate(x))) << m.member << "(" << x << ") gave " << f.Evaluate(x);
}

TEST(UnaryFunctionsTest, FamilyHasOneMemberPerLibraryFunction)
{
    // The literal count is a guard against a row being dropped or added unnoticed, which the loops
    // over the table would not reveal.
    EXPECT_EQ(27u, sizeof kMembers / sizeof kMembers[0]);
    // A stored object is re-created from its class id alone, so two members with the same id could
    // not be told apart on reading.
    ExpectDistinctClassIds(kMembers);
}

TEST(UnaryFunctionsTest, EveryMemberHasItsIdentityAndIsRegisteredUnderIFunctionOnly)
{
    // The braces list the interfaces under which the members must not be found. A member returned
    // under the binary interface would be cast to the wrong type by its caller.
    ExpectIdentityAndRegistration(kMembers, kIFunctionId, {kIBinaryFunctionId, kIConstantId});
}

TEST(UnaryFunctionsTest, FactoryMadeMembersEvaluateLikeTheLibrary)
{
    ExpectFactoryMadeMembers<IFunction>(kMembers, kIFunctionId, ExpectEvaluatesLike);
}

TEST(UnaryFunctionsTest, SharedInstanceIsOneAndClonesAreTheCallers)
{
    ExpectSharedInstanceAndClones<IFunction>(kMembers, ExpectEvaluatesLike);
}

TEST(UnaryFunctionsTest, EveryMemberSurvivesTheXmlRoundTrip)
{
    ExpectXmlRoundTrips<IFunction>(kMembers, ExpectEvaluatesLike);
}

TEST(UnaryFunctionsTest, TypedMemberIsStoredAsHeaderAndEmptyContent)
{
    CMemDataObject stream;
    // The shared instance can be stored directly: writing goes through a pointer and does not
    // require a copy.
    ASSERT_TRUE(stream.WriteObject("curve", CTypeSerializer(TFunction<&FunctionsLibrary::Tanh>::GetInstance())));

    // The member writes no value at all.
    CMemDataObject content;
    EXPECT_TRUE(TFunction<&FunctionsLibrary::Tanh>::GetInstance()->Serialize(content));
    // Members carry no state of their own, so the class id says everything about them and the
    // content part stays empty.
    EXPECT_EQ(0u, content.GetCount());

    // The stored "type" alone re-creates the member, even when the content
    // object is empty.
    IFunction* read = nullptr;
    // The reader is given the address of the pointer so that it can put a newly created object
    // there. Starting from null makes certain that the object checked below came from the stream;
    // the test owns it and deletes it at the end.
    TRuntimeDeSerializer<IFunction> reader(&read);
    ASSERT_TRUE(stream.ReadObject("curve", reader));
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("{37350F24-0D6A-43ac-BAF2-EC78838DA237}", read->GetTypeId());
    EXPECT_EQ(std::tanh(0.5), read->Evaluate(0.5));
    delete read;
}

using Tavrel::Serialization::Testing::CIncrementalView;


TEST(UnaryFunctionsTest, DeSerializeReadsNothingOnFullAndIncrementalStreams)
{
    CMemDataObject empty;
    CIncrementalView incremental(empty);
    for (const MemberCase& m : kMembers)
    {
        SCOPED_TRACE(m.member);
        // DeSerialize may change the object it is called on, and the shared instance is visible to
        // the whole process, so the test works on a clone.
        IFunction* f = m.getInstance()->Clone();
        // An empty full stream still succeeds. A class that looks for entries can report failure
        // when they are absent, but these members ask for none, so both kinds of stream give true.
        EXPECT_TRUE(f->DeSerialize(empty));
        EXPECT_TRUE(f->DeSerialize(incremental));
        // The sweep runs after both reads to show that neither of them altered how the member
        // evaluates.
        ExpectEvaluatesLike(m, *f);
        delete f;
    }
}

TEST(UnaryFunctionsTest, DocumentedMemberValues)
{
    IFunction* square = Create("{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", kIFunctionId);
    ASSERT_NE(nullptr, square);
    EXPECT_EQ(9.0, square->Evaluate(3.0));
    // The sign is lost in squaring, so -3 and 3 give the same result.
    EXPECT_EQ(9.0, square->Evaluate(-3.0));
    delete square;

    // The library defines the root of a negative number as 0, where std::sqrt would give NaN.
    // Replacing the function with a bare std::sqrt call would break this.
    EXPECT_EQ(0.0, TFunction<&FunctionsLibrary::SquareRoot>::GetInstance()->Evaluate(-4.0));
    // Zero is not clamped: the logarithm goes to negative infinity, as std::log does.
    EXPECT_EQ(-kInf, TFunction<&FunctionsLibrary::Log>::GetInstance()->Evaluate(0.0));
    // This is 20 * log10(0.5), compared exactly, so a rearranged formula that rounds differently
    // in the last bit would fail.
    EXPECT_EQ(-6.020599913279624, TFunction<&FunctionsLibrary::TodB>::GetInstance()->Evaluate(0.5));
    // The inverse direction: 10 to the power 20 / 20 is 10.
    EXPECT_EQ(10.0, TFunction<&FunctionsLibrary::FromdB>::GetInstance()->Evaluate(20.0));

    // A clone belongs to the caller and is deleted here, whereas the pointer from GetInstance must
    // never be.
    IFunction* negate = TFunction<&FunctionsLibrary::Negate>::GetInstance()->Clone();
    EXPECT_STREQ("{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", negate->GetTypeId());
    delete negate;

    IFunction* abs = Create("{7D162F87-5903-4052-9DE6-1A40211A5812}", kIFunctionId);
    ASSERT_NE(nullptr, abs);
    EXPECT_EQ(2.5, abs->Evaluate(-2.5));
    delete abs;
    // The same class id that worked above finds nothing under another interface, because a lookup
    // has to match both ids.
    EXPECT_EQ(nullptr, CreateObject("{7D162F87-5903-4052-9DE6-1A40211A5812}", kIBinaryFunctionId));
    // This interface id differs from the accepted one only in the capital C of "421C". Ids are
    // compared case-sensitively, so they have to be copied exactly.
    EXPECT_EQ(nullptr, CreateObject("{7D162F87-5903-4052-9DE6-1A40211A5812}", "{EC7456EE-AA8C-421C-B49E-3E5CA6519665}"));
}

TEST(UnaryFunctionsTest, SharedInstancesAreMadeOnceWhateverThreadAsksFirst)
{
    // Each test runs in a process of its own, so these are the first calls.
    const size_t count = sizeof kMembers / sizeof kMembers[0];
    // Every row is allocated in full before the threads start. Each thread writes only its own row
    // and no vector grows meanwhile, so the results need no lock.
    std::vector<std::vector<IFunction*>> seen(8, std::vector<IFunction*>(count, nullptr));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t, count] {
            for (size_t i = 0; i < count; ++i)
            {
                // Thread t starts at member t, so the threads ask for different members first and
                // then overlap with one another. The index wraps round the table: with 27 members,
                // i = 25 in thread 3 gives 28 % 27 = 1.
                IFunction* f = kMembers[(i + t) % count].getInstance();
                // Using the object straight away checks that a thread receives a fully built
                // instance and not merely its address.
                f->Evaluate(0.5);
                // Stored under the member's table index and not in visiting order, so that a
                // column holds what all the threads saw for one member.
                seen[t][(i + t) % count] = f;
            }
        });
    // Joining comes before the results are read: it makes the threads' writes visible here, and a
    // thread object destroyed while still joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    // Comparisons are made on the main thread after the joins. A member created twice in a race
    // would leave at least one thread with an address other than the one returned now.
    for (size_t i = 0; i < count; ++i)
        for (size_t t = 0; t < seen.size(); ++t)
            EXPECT_EQ(kMembers[i].getInstance(), seen[t][i]) << kMembers[i].member;
}

TEST(UnaryFunctionsTest, HoldersBorrowTheSharedInstanceAndOwnTheirCopies)
{
    // Fetched before the inner scope, so the pointer can be used to check the instance after both
    // holders have been destroyed.
    IFunction* shared = TFunction<&FunctionsLibrary::Square>::GetInstance();
    {
        // The false flag means that the holder only borrows the pointer. Passing true would make
        // it the owner of the shared instance and delete it at the end of the scope.
        CFunctionOwnership borrowing(shared, false);
        CFunctionOwnership copy(borrowing); // a copy owns a clone
        // Copying turns a borrowed pointer into an owned clone, so the copy does not depend on
        // what the first holder is later set to.
        EXPECT_NE(shared, copy.Get());
        EXPECT_TRUE(copy.IsOwned());
        EXPECT_EQ(9.0, copy.Get()->Evaluate(3.0));
        borrowing.Set(TFunction<&FunctionsLibrary::Abs>::GetInstance(), false); // replacing never deletes it
        EXPECT_EQ(9.0, shared->Evaluate(-3.0));
    } // nor does the holder going away
    // The holders are gone by now. The same address, together with a working Evaluate and the
    // right id, shows that the shared instance was neither deleted nor replaced.
    EXPECT_EQ(shared, TFunction<&FunctionsLibrary::Square>::GetInstance());
    EXPECT_EQ(9.0, shared->Evaluate(3.0));
    EXPECT_STREQ("{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", shared->GetTypeId());
}

} // namespace
