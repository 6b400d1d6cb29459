// Every class GUID of the function objects is a stored format: presets and
// skins name classes by these texts. This table is kept apart from the code
// on purpose, so that a changed or mistyped identifier fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "serialization/XMLDataObject.h"

using namespace Tavrel;

namespace {

// Holds the expected class and interface identifiers as literals and checks the runtime against
// them in both directions: each listed pair must yield an object that reports the same id, and
// near misses must find nothing. The interface texts are verified first against the type
// information, then used as the interface column of the class table. That column does double duty,
// since its pointers also decide which interface a new object is cast to.
const char* const kF = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char* const kB = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
const char* const kC = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";

// One expected registration: a class and the single interface under which it can be made.
struct ClassIdentity
{
    // Only labels the trace when a check fails; it is not compared with the name the class
    // reports.
    const char* typeName;
    const char* classId;
    // Must be one of the three constants above and not a literal of the same text, because the
    // code below compares this pointer by address.
    const char* interfaceId;
};

// Add a row for each new class, with its id copied exactly, letter case included. A row naming the
// wrong interface fails, because the pair of class and interface is what gets looked up.
const ClassIdentity kClasses[] = {
    {"TFunction<&FunctionsLibrary::Identity>", "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", kF},
    {"TFunction<&FunctionsLibrary::Negate>", "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", kF},
    {"TFunction<&FunctionsLibrary::Square>", "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", kF},
    {"TFunction<&FunctionsLibrary::SquareRoot>", "{9BA5267D-D300-4315-8C25-BDF46423F139}", kF},
    {"TFunction<&FunctionsLibrary::Exp>", "{40211AEA-B310-4254-BE94-B7E5B99CE707}", kF},
    {"TFunction<&FunctionsLibrary::Log>", "{7367BBAB-A156-48b9-A512-4F1912C56839}", kF},
    {"TFunction<&FunctionsLibrary::NormExp>", "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", kF},
    {"TFunction<&FunctionsLibrary::NormLog>", "{94E073D9-BACD-49be-B08C-A70980F5E84E}", kF},
    {"TFunction<&FunctionsLibrary::NormExp1>", "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", kF},
    {"TFunction<&FunctionsLibrary::NormLog1>", "{10DF14BD-357A-4458-905B-369AD2FD8B21}", kF},
    {"TFunction<&FunctionsLibrary::NormExp2>", "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", kF},
    {"TFunction<&FunctionsLibrary::NormLog2>", "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", kF},
    {"TFunction<&FunctionsLibrary::NormExp3>", "{F9CA1474-22AE-400b-AFC8-D9A077738A81}", kF},
    {"TFunction<&FunctionsLibrary::NormLog3>", "{7F4CF089-3DF2-40e4-83F3-736603B40160}", kF},
    {"TFunction<&FunctionsLibrary::TodB>", "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", kF},
    {"TFunction<&FunctionsLibrary::FromdB>", "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", kF},
    {"TFunction<&FunctionsLibrary::Not>", "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", kF},
    {"TFunction<&FunctionsLibrary::Cos>", "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", kF},
    {"TFunction<&FunctionsLibrary::Sin>", "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", kF},
    {"TFunction<&FunctionsLibrary::Tan>", "{4E0F4888-B561-4e5a-9563-315B667D1E18}", kF},
    {"TFunction<&FunctionsLibrary::Cosh>", "{83C7C189-D7BB-4b92-899F-892D82545E44}", kF},
    {"TFunction<&FunctionsLibrary::Sinh>", "{07429AE8-D018-4df8-B2F3-C9534773818F}", kF},
    {"TFunction<&FunctionsLibrary::Tanh>", "{37350F24-0D6A-43ac-BAF2-EC78838DA237}", kF},
    {"TFunction<&FunctionsLibrary::Floor>", "{D40F8690-718C-4618-8C0F-0557C0DE4093}", kF},
    {"TFunction<&FunctionsLibrary::Ceil>", "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", kF},
    {"TFunction<&FunctionsLibrary::Round>", "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", kF},
    {"TFunction<&FunctionsLibrary::Abs>", "{7D162F87-5903-4052-9DE6-1A40211A5812}", kF},
    {"TBinaryFunction<&FunctionsLibrary::Average>", "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Max>", "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Min>", "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Sum>", "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Difference>", "{B32E9916-D75D-4a9f-B240-C07B49A87E16}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Product>", "{6CD1764A-CCA1-4872-B522-E5D286388A08}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Power>", "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Division>", "{B5669294-5F80-4c67-B405-5D4B61363532}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Module>", "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Distance>", "{9704DD1D-629D-45ea-AB62-D54657D47EC9}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Equality>", "{63B8D979-D152-438a-87B6-B48231AA2B6E}", kB},
    {"TBinaryFunction<&FunctionsLibrary::NotEqual>", "{BA4B3571-18B4-41af-90BE-C43889CFB186}", kB},
    {"TBinaryFunction<&FunctionsLibrary::LowerThan>", "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", kB},
    {"TBinaryFunction<&FunctionsLibrary::LowerThanEqual>", "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", kB},
    {"TBinaryFunction<&FunctionsLibrary::GreaterThan>", "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", kB},
    {"TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>", "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", kB},
    {"TBinaryFunction<&FunctionsLibrary::And>", "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Or>", "{31547569-62DE-4f2d-817B-E272ACD7E188}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Modulo>", "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", kB},
    {"TBinaryFunction<&FunctionsLibrary::X>", "{665E9CCB-3130-40d1-A010-CF45501EF826}", kB},
    {"TBinaryFunction<&FunctionsLibrary::Y>", "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", kB},
    {"CFunctionsComposition", "{C6B18AB7-10C4-46c3-975E-91255060ECA9}", kF},
    {"CFunctionsDiff", "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", kF},
    {"CFunctionsProduct", "{3D5E106B-C306-476c-8817-24E755168A5C}", kF},
    {"CFunctionsRatio", "{41B8F3B2-540C-4c85-B874-FFA435C71129}", kF},
    {"CFunctionsSum", "{B8280134-87FF-44ae-809E-1B645160B214}", kF},
    {"CFunctionProxy", "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}", kF},
    {"CFunctionsCombination", "{FA439331-DF20-4e00-8922-1FEEE83F9B39}", kF},
    {"CBinaryFunctionComposition", "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}", kB},
    {"CBinaryFunctionProxy", "{3F409A8F-20F5-4531-80DA-99441215C125}", kB},
    {"CBinaryFunctionsCombination", "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}", kB},
    {"CConstant", "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", kC},
    {"CConstantFunction", "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", kF},
    {"CConstantBinaryFunction", "{D21815E0-885C-4996-B493-90E08E953055}", kB},
    {"CConstantComposition", "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}", kC},
    {"CConstantsCombination", "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}", kC},
    {"CConstantsChain", "{7EACEBD6-517E-41f3-8280-D33892340E5A}", kC},
    {"CFunctionsChain", "{270F3366-A9A9-4317-B961-F363E06B35EE}", kF},
    {"CBinaryFunctionsChain", "{E36CBE2E-A036-48e2-9264-605D24374B3A}", kB},
};

// The type id of whatever the factory made, seen through its interface.
std::string TypeIdOfNewObject(const ClassIdentity& entry)
{
    // The factory returns an untyped pointer, so the interface requested here has to be the very
    // one it is cast to below. A null result leaves before any cast or call, and the caller then
    // reports a mismatch instead of crashing.
    void* made = Runtime::CreateObject(entry.classId, entry.interfaceId);
    if (made == nullptr)
        return std::string();
    // A string of its own, since the object that supplies the id is destroyed at the end of its
    // branch.
    std::string id;
    // An address comparison, valid because rows store the constant itself. An equal text at
    // another address would fall through to the last branch and be cast to the wrong interface.
    if (entry.interfaceId == kF)
    {
        // Takes ownership at once, so the object is deleted through its interface when the block
        // ends.
        std::unique_ptr<Math::IFunction> object(static_cast<Math::IFunction*>(made));
        id = object->GetTypeId();
    }
    else if (entry.interfaceId == kB)
    {
        std::unique_ptr<Math::IBinaryFunction> object(static_cast<Math::IBinaryFunction*>(made));
        id = object->GetTypeId();
    }
    else
    {
        // Reached for the constant interface, the only one left once the other two have been ruled
        // out.
        std::unique_ptr<Math::IConstant> object(static_cast<Math::IConstant*>(made));
        id = object->GetTypeId();
    }
    return id;
}

} // namespace

// Ties the three literals to the interfaces they stand for. If one differs, failures in the class
// table below may come from the interface id and not from the classes. STREQ compares the
// characters, not the pointers.
TEST(MathClassIdentity, InterfaceIdentifiers)
{
    EXPECT_STREQ(kF, Runtime::TTypeInfo<Math::IFunction>::TypeId());
    EXPECT_STREQ(kB, Runtime::TTypeInfo<Math::IBinaryFunction>::TypeId());
    EXPECT_STREQ(kC, Runtime::TTypeInfo<Math::IConstant>::TypeId());
}

// Follows each id the whole way round: listed once, registered, able to make an object, and
// reported again by that object. The last step catches two classes whose ids were exchanged, which
// registration alone would not show.
TEST(MathClassIdentity, EveryClassIsMadeFromItsPairAndNamesItself)
{
    // Collects ids across all interfaces, so a text used by both a function and a constant counts
    // as a duplicate too. Strings are stored, not pointers, so equal texts from different rows are
    // recognised.
    std::set<std::string> seen;
    for (const ClassIdentity& entry : kClasses)
    {
        SCOPED_TRACE(entry.typeName);
        // insert returns a pair whose second part is false if the id was already present.
        EXPECT_TRUE(seen.insert(entry.classId).second) << "identifier listed twice";
        EXPECT_TRUE(Runtime::IsObjectFactoryRegistered(entry.classId, entry.interfaceId));
        // One side is a std::string, so this compares text. A class that cannot be made gives no
        // matching id and fails here as well.
        EXPECT_EQ(entry.classId, TypeIdOfNewObject(entry));
    }
}

// The negative half of the test above: the same ids are tried without an interface, under the
// wrong interfaces and in altered spelling, and none of these may succeed.
TEST(MathClassIdentity, ClassesAreFoundOnlyUnderTheirOwnInterfaceAndExactText)
{
    for (const ClassIdentity& entry : kClasses)
    {
        SCOPED_TRACE(entry.typeName);
        // Math classes are registered under their interface only.
        EXPECT_EQ(nullptr, Runtime::CreateObjectByClassId(entry.classId));
        // Goes through all three interfaces and skips the row's own, leaving two wrong ones.
        // CConstant, for example, is listed under kC and so is tried under kF and kB.
        for (const char* other : {kF, kB, kC})
            if (other != entry.interfaceId) {
                EXPECT_FALSE(Runtime::IsObjectFactoryRegistered(entry.classId, other));
            }
        // Identifiers are matched byte for byte: another letter case is another class.
        std::string flipped(entry.classId);
        // Changes the copy in place, since c is a reference. Letters swap case while digits,
        // dashes and braces stay, so {C6B18AB7 becomes {c6b18ab7 and 46c3 becomes 46C3. An id
        // without any letter would come out unchanged and still be found. The casts to unsigned
        // char are needed because the cctype functions are undefined for negative values other
        // than EOF.
        for (char& c : flipped)
            c = std::islower(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                                             : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Keeps the correct interface, so the changed letter case is the only reason left for the
        // lookup to fail.
        EXPECT_FALSE(Runtime::IsObjectFactoryRegistered(flipped.c_str(), entry.interfaceId));
    }
}
