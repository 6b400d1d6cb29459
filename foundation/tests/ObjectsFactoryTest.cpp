#include "foundation/runtime/ObjectsFactory.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/CharString.h"
#include "foundation/core/StringHash.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"

namespace TestShapes {

class IShape
{
public:
    virtual int Kind() const = 0;
    virtual ~IShape() {}
};

// A second interface, so that a class can be asked for through either.
class INamed
{
public:
    virtual const char* Name() const = 0;
    virtual ~INamed() {}
};

class CCircle : public virtual IShape, public virtual INamed
{
public:
    CCircle() { ++alive; }
    ~CCircle() override { --alive; }
    int Kind() const override { return 1; }
    const char* Name() const override { return "circle"; }
    static int alive;
};
int CCircle::alive = 0;

class CSquare : public virtual IShape
{
public:
    int Kind() const override { return 2; }
};

// Registered by this test program's own static initialiser, as itself.
class CTriangle : public virtual IShape
{
public:
    int Kind() const override { return 3; }
};

} // namespace TestShapes

TAVREL_TYPE_INFO(TestShapes::IShape, "IShape", "{1F0E2D3C-4B5A-4697-8877-A6B5C4D3E2F1}")
TAVREL_TYPE_INFO(TestShapes::INamed, "INamed", "{2A3B4C5D-6E7F-4081-9A2B-3C4D5E6F7A8B}")
TAVREL_TYPE_INFO(TestShapes::CCircle, "CCircle", "{9C8B7A6F-5E4D-4c3b-A2a1-0F9E8D7C6B5A}")
TAVREL_TYPE_INFO(TestShapes::CSquare, "CSquare", "{0A1B2C3D-4E5F-4a6b-8c7d-9E0F1A2B3C4D}")
TAVREL_TYPE_INFO(TestShapes::CTriangle, "CTriangle", "{7E6D5C4B-3A29-4180-B7C6-D5E4F3A2B1C0}")

TAVREL_REGISTER_OBJECT_FACTORY(TestShapes::CTriangle, TestShapes::CTriangle)

using namespace Tavrel::Runtime;
using TestShapes::CCircle;
using TestShapes::CSquare;
using TestShapes::CTriangle;
using TestShapes::IShape;
using TestShapes::INamed;

namespace {

const char* const kShapeId = "{1F0E2D3C-4B5A-4697-8877-A6B5C4D3E2F1}";
const char* const kNamedId = "{2A3B4C5D-6E7F-4081-9A2B-3C4D5E6F7A8B}";
const char* const kCircleId = "{9C8B7A6F-5E4D-4c3b-A2a1-0F9E8D7C6B5A}";
const char* const kFloatId = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
const char* const kDoubleId = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
const char* const kCharId = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";
const char* const kFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";

std::unique_ptr<IShape> CreateShape(const char* classId, const char* interfaceId)
{
    return std::unique_ptr<IShape>(static_cast<IShape*>(CreateObject(classId, interfaceId)));
}

std::string Swapcase(const char* text)
{
    std::string s(text);
    for (char& c : s)
        c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                        : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsGuidText(const char* id)
{
    if (id == nullptr || std::strlen(id) != 38 || id[0] != '{' || id[37] != '}')
        return false;
    for (int i = 1; i < 37; ++i)
    {
        const bool hyphen = (i == 9 || i == 14 || i == 19 || i == 24);
        if (hyphen ? id[i] != '-' : !std::isxdigit(static_cast<unsigned char>(id[i])))
            return false;
    }
    return true;
}

// The registry is process-wide: every test removes what it entered.
class ObjectsFactoryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UnregisterObjectFactory(kCircleId, kShapeId);
        UnregisterObjectFactory(kCircleId, kNamedId);
        UnregisterObjectFactory(kCircleId, kCircleId);
        EXPECT_EQ(0, CCircle::alive) << "an object made by a factory was not handed to the caller";
    }

    TObjectFactory<CCircle, IShape> circleAsShape;
    TObjectFactory<CCircle, INamed> circleAsNamed;
    TObjectFactory<CSquare, IShape> squareAsShape;
};

} // namespace

// --- Registrations made by static initialisers ---------------------------------

TEST(ObjectsFactoryStatic, LibraryRegistersBuiltinTypesFromItsStaticInitialiser)
{
    EXPECT_TRUE((TStaticFactory<float, float>::registered));
    EXPECT_TRUE((TStaticFactory<double, double>::registered));
    EXPECT_TRUE((TStaticFactory<char, char>::registered));
    EXPECT_TRUE(IsObjectFactoryRegistered(kFloatId, kFloatId));
    EXPECT_TRUE(IsObjectFactoryRegistered(kDoubleId, kDoubleId));
    EXPECT_TRUE(IsObjectFactoryRegistered(kCharId, kCharId));

    std::unique_ptr<double> d(static_cast<double*>(CreateObjectByClassId(kDoubleId)));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0.0, *d);
    std::unique_ptr<float> f(static_cast<float*>(CreateObjectByClassId(kFloatId)));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0.0f, *f);
    std::unique_ptr<char> c(static_cast<char*>(CreateObject(kCharId, kCharId)));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ('\0', *c);

    // Each call makes a new object.
    std::unique_ptr<double> d2(static_cast<double*>(CreateObjectByClassId(kDoubleId)));
    ASSERT_NE(nullptr, d2);
    EXPECT_NE(d.get(), d2.get());

    // The other built-in types have descriptors but no factory.
    EXPECT_EQ(nullptr, CreateObjectByClassId(TTypeInfo<int>::TypeId()));
    EXPECT_EQ(nullptr, CreateObject(kFloatId, kDoubleId));
}

TEST(ObjectsFactoryStatic, TestProgramRegistersFromItsOwnStaticInitialiser)
{
    EXPECT_TRUE((TStaticFactory<CTriangle, CTriangle>::registered));
    std::unique_ptr<CTriangle> t(static_cast<CTriangle*>(CreateObjectByClassId(TTypeInfo<CTriangle>::TypeId())));
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(3, t->Kind());
    // The same pair cannot be registered a second time.
    TObjectFactory<CTriangle, CTriangle> another;
    EXPECT_FALSE(RegisterObjectFactory(TTypeInfo<CTriangle>::TypeId(), TTypeInfo<CTriangle>::TypeId(), &another));
}

// --- Type descriptors --------------------------------------------------------

TEST(TypeInfo, NamesAndIdentifiersOfDescriptors)
{
    struct Case
    {
        const IRTTypeInfo& info;
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {TTypeInfo<Tavrel::Math::IFunction>::GetInstance(), "IFunction", kFunctionId},
        {TTypeInfo<Tavrel::Math::IBinaryFunction>::GetInstance(), "IBinaryFunction",
         "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}"},
        {TTypeInfo<Tavrel::Math::IConstant>::GetInstance(), "IConstant", "{EAD44198-7EE3-4880-BC12-476597EF40AA}"},
        {TTypeInfo<Tavrel::Runtime::IDynamicObject>::GetInstance(), "Runtime::IDynamicObject",
         "{D8677D56-C42F-4831-BB39-F0F1036244A9}"},
        {TTypeInfo<SharedTypes::ICaptureCurve>::GetInstance(), "ICaptureCurve",
         "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}"},
        {TTypeInfo<Tavrel::Core::IEventProvider>::GetInstance(), "IEventProvider",
         "{BC06277B-720E-490E-A863-C52138618F0B}"},
        {TTypeInfo<float>::GetInstance(), "Float32", kFloatId},
        {TTypeInfo<double>::GetInstance(), "Float64", kDoubleId},
        {TTypeInfo<unsigned long>::GetInstance(), "unsigned long", "{E92FC8A6-9D03-477b-A398-00C2F51CED99}"},
        {TTypeInfo<char*>::GetInstance(), "char*", "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}"},
        {TTypeInfo<unsigned int*>::GetInstance(), "Uint32*", TTypeInfo<unsigned int*>::TypeId()},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, c.info.GetName());
        EXPECT_STREQ(c.id, c.info.GetId()) << c.name;
    }
    // One descriptor per type.
    EXPECT_EQ(&TTypeInfo<Tavrel::Math::IFunction>::GetInstance(), &TTypeInfo<Tavrel::Math::IFunction>::GetInstance());
    EXPECT_EQ(TTypeInfo<Tavrel::Math::IFunction>::TypeId(), TTypeInfo<Tavrel::Math::IFunction>::GetInstance().GetId());
}

TEST(TypeInfo, EveryIdentifierIsAGuidTextOfItsOwn)
{
    using namespace Tavrel;
    using namespace Tavrel::Runtime::SharedTypes;
    const char* const ids[] = {
        TTypeInfo<float>::TypeId(), TTypeInfo<double>::TypeId(), TTypeInfo<int>::TypeId(),
        TTypeInfo<unsigned int>::TypeId(), TTypeInfo<char>::TypeId(), TTypeInfo<unsigned char>::TypeId(),
        TTypeInfo<long>::TypeId(), TTypeInfo<unsigned long>::TypeId(), TTypeInfo<bool>::TypeId(),
        TTypeInfo<float*>::TypeId(), TTypeInfo<double*>::TypeId(), TTypeInfo<int*>::TypeId(),
        TTypeInfo<unsigned int*>::TypeId(), TTypeInfo<unsigned char*>::TypeId(), TTypeInfo<char*>::TypeId(),
        TTypeInfo<long*>::TypeId(), TTypeInfo<unsigned long*>::TypeId(), TTypeInfo<bool*>::TypeId(),
        TTypeInfo<Runtime::IDynamicObject>::TypeId(), TTypeInfo<Runtime::CDynamicObject>::TypeId(),
        TTypeInfo<Math::IConstant>::TypeId(), TTypeInfo<Math::IFunction>::TypeId(),
        TTypeInfo<Math::IBinaryFunction>::TypeId(), TTypeInfo<Core::IRefreshTime>::TypeId(),
        TTypeInfo<Core::IEventProvider>::TypeId(), TTypeInfo<Core::IValueChangedEventProvider>::TypeId(),
        TTypeInfo<DataModel::Objects::IConstAction>::TypeId(), TTypeInfo<DataModel::Objects::IConstParamInfo>::TypeId(),
        TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::TypeId(),
        TTypeInfo<DataModel::Controls::IParamControl>::TypeId(), TTypeInfo<DataModel::IConstCollection>::TypeId(),
        TTypeInfo<DataModel::ICollection>::TypeId(), TTypeInfo<DataModel::IConstObjectsGroup>::TypeId(),
        TTypeInfo<DataModel::IObjectsGroup>::TypeId(), TTypeInfo<ICaptureParam>::TypeId(),
        TTypeInfo<ICaptureCurve>::TypeId(), TTypeInfo<ICaptureSurface>::TypeId(), TTypeInfo<ICaptureString>::TypeId(),
        TTypeInfo<ICaptureCustomProperty>::TypeId(), TTypeInfo<IConstCaptureParam>::TypeId(),
        TTypeInfo<IConstCaptureCurve>::TypeId(), TTypeInfo<IConstCaptureSurface>::TypeId(),
        TTypeInfo<IConstCaptureString>::TypeId(), TTypeInfo<IConstCaptureCustomProperty>::TypeId(),
        TTypeInfo<Audio::DSP::ISampleRate>::TypeId(), TTypeInfo<Audio::DSP::IAudioInit>::TypeId(),
        TTypeInfo<Audio::DSP::IAudioInitConfig>::TypeId(), TTypeInfo<Audio::Plugin::IAudioPlugin>::TypeId(),
        TTypeInfo<Audio::Plugin::IPreferencesConnect>::TypeId(), TTypeInfo<Audio::Plugin::IMetadataConnect>::TypeId(),
        TTypeInfo<GUI::IWidget>::TypeId(),
    };
    std::set<std::string> seen;
    for (const char* id : ids)
    {
        EXPECT_TRUE(IsGuidText(id)) << id;
        // Distinct even when letter case is ignored, so no two types are
        // told apart by case alone.
        std::string folded(id);
        for (char& ch : folded)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(seen.insert(folded).second) << "identifier used twice: " << id;
    }
}

// --- Keys and hashing ----------------------------------------------------------

TEST(ObjectsFactoryKey, MakeKeyJoinsIdentifiersWithAHyphen)
{
    Tavrel::Core::CCharString key;
    CObjectsFactory::MakeKey(key, kCircleId, kFunctionId);
    EXPECT_EQ(std::string(kCircleId) + "-" + kFunctionId, key.GetString());
    EXPECT_EQ(77, key.GetLength());

    CObjectsFactory::MakeKey(key, nullptr, kFunctionId);
    EXPECT_EQ(std::string("-") + kFunctionId, key.GetString());
    CObjectsFactory::MakeKey(key, kCircleId, nullptr);
    EXPECT_EQ(std::string(kCircleId) + "-", key.GetString());
}

TEST(StringHash, Fnv1aKnownValues)
{
    using Tavrel::CoreUtilities::CCharEquals;
    using Tavrel::CoreUtilities::CCharHash;
    using Tavrel::CoreUtilities::FNV1aHash;
    // Reference values of 32-bit FNV-1a.
    EXPECT_EQ(0x811c9dc5u, FNV1aHash(""));
    EXPECT_EQ(0x811c9dc5u, FNV1aHash(static_cast<const char*>(nullptr)));
    EXPECT_EQ(0xe40c292cu, FNV1aHash("a"));
    EXPECT_EQ(0xbf9cf968u, FNV1aHash("foobar"));
    EXPECT_EQ(0xbf9cf968u, FNV1aHash("foobar", 6));
    // Bytes above 127 are hashed as unsigned values.
    const unsigned char high[] = {0xff};
    EXPECT_EQ((0x811c9dc5u ^ 0xffu) * 16777619u, FNV1aHash(reinterpret_cast<const char*>(high), 1));
    EXPECT_EQ(FNV1aHash("Gain"), CCharHash()("Gain"));

    EXPECT_TRUE(CCharEquals()("Gain", "Gain"));
    EXPECT_FALSE(CCharEquals()("Gain", "gain"));
    EXPECT_TRUE(CCharEquals()(nullptr, ""));
}

// --- The registry ------------------------------------------------------------

TEST_F(ObjectsFactoryTest, ClassRegisteredUnderItsInterfaceOnlyIsNotFoundByClassId)
{
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kShapeId, &circleAsShape));
    EXPECT_TRUE(IsObjectFactoryRegistered(kCircleId, kShapeId));
    EXPECT_FALSE(IsObjectFactoryRegistered(kCircleId, kCircleId));

    std::unique_ptr<IShape> shape = CreateShape(kCircleId, kShapeId);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(1, shape->Kind());
    EXPECT_EQ(1, CCircle::alive);

    EXPECT_EQ(nullptr, CreateObjectByClassId(kCircleId));
    EXPECT_EQ(nullptr, CreateObject(kCircleId, kNamedId));
}

TEST_F(ObjectsFactoryTest, ObjectComesBackAsTheInterfaceAskedFor)
{
    // Through the second interface the pointer must be adjusted to that base.
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kNamedId, &circleAsNamed));
    std::unique_ptr<INamed> named(static_cast<INamed*>(CreateObject(kCircleId, kNamedId)));
    ASSERT_NE(nullptr, named);
    EXPECT_STREQ("circle", named->Name());
    named.reset();
    EXPECT_EQ(0, CCircle::alive);
}

TEST_F(ObjectsFactoryTest, IdentifiersMatchExactlyWithLetterCase)
{
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kShapeId, &circleAsShape));
    const std::string classOtherCase = Swapcase(kCircleId);
    const std::string interfaceOtherCase = Swapcase(kShapeId);
    const std::string classOneLetter = std::string(kCircleId).replace(20, 1, "a"); // "A2a1" -> "a2a1"

    struct Case
    {
        const char* classId;
        const char* interfaceId;
    };
    const Case misses[] = {
        {classOtherCase.c_str(), kShapeId},
        {classOneLetter.c_str(), kShapeId},
        {kCircleId, interfaceOtherCase.c_str()},
        {kShapeId, kCircleId},
        {nullptr, kShapeId},
        {kCircleId, nullptr},
        {"", ""},
        {nullptr, nullptr},
    };
    ASSERT_NE(std::string(kCircleId), classOneLetter);
    for (const Case& c : misses)
    {
        EXPECT_EQ(nullptr, CreateObject(c.classId, c.interfaceId)) << (c.classId ? c.classId : "(null)");
        EXPECT_FALSE(IsObjectFactoryRegistered(c.classId, c.interfaceId));
    }
    EXPECT_EQ(nullptr, CreateObjectByClassId(nullptr));
    EXPECT_EQ(0, CCircle::alive);
}

TEST_F(ObjectsFactoryTest, FirstRegistrationOfAPairWins)
{
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kShapeId, &circleAsShape));
    // A different factory for the same pair is refused and changes nothing.
    EXPECT_FALSE(RegisterObjectFactory(kCircleId, kShapeId, &squareAsShape));
    EXPECT_FALSE(RegisterObjectFactory(kCircleId, kShapeId, &circleAsShape));

    std::unique_ptr<IShape> shape = CreateShape(kCircleId, kShapeId);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(1, shape->Kind());
}

TEST_F(ObjectsFactoryTest, UnregisteredPairIsGoneAndCanBeRegisteredAgain)
{
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kShapeId, &circleAsShape));
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kNamedId, &circleAsNamed));

    UnregisterObjectFactory(kCircleId, kShapeId);
    EXPECT_FALSE(IsObjectFactoryRegistered(kCircleId, kShapeId));
    EXPECT_EQ(nullptr, CreateShape(kCircleId, kShapeId));
    // The other pair of the class is untouched, and so is the factory.
    EXPECT_TRUE(IsObjectFactoryRegistered(kCircleId, kNamedId));
    std::unique_ptr<IShape> direct(static_cast<IShape*>(circleAsShape.Create(kCircleId, kShapeId)));
    EXPECT_NE(nullptr, direct);

    // Unregistering again, or a pair never registered, does nothing.
    UnregisterObjectFactory(kCircleId, kShapeId);
    UnregisterObjectFactory(kCircleId, kCircleId);
    UnregisterObjectFactory(nullptr, nullptr);

    EXPECT_TRUE(RegisterObjectFactory(kCircleId, kShapeId, &circleAsShape));
    EXPECT_NE(nullptr, CreateShape(kCircleId, kShapeId));
}

TEST_F(ObjectsFactoryTest, RegistrationWithoutIdentifiersOrFactoryIsRefused)
{
    EXPECT_FALSE(RegisterObjectFactory(nullptr, nullptr, &circleAsShape));
    EXPECT_FALSE(RegisterObjectFactory("", "", &circleAsShape));
    EXPECT_FALSE(RegisterObjectFactory(kCircleId, nullptr, &circleAsShape));
    EXPECT_FALSE(RegisterObjectFactory("", kShapeId, &circleAsShape));
    EXPECT_FALSE(RegisterObjectFactory(kCircleId, kShapeId, nullptr));
    EXPECT_FALSE(IsObjectFactoryRegistered(kCircleId, kShapeId));
    EXPECT_FALSE(IsObjectFactoryRegistered(nullptr, nullptr));
}

TEST_F(ObjectsFactoryTest, FactoryMakesOnlyItsOwnPair)
{
    EXPECT_EQ(nullptr, circleAsShape.Create(kCircleId, kNamedId));
    EXPECT_EQ(nullptr, circleAsShape.Create(kShapeId, kCircleId));
    EXPECT_EQ(nullptr, circleAsShape.Create(kCircleId));
    EXPECT_EQ(nullptr, circleAsShape.Create(nullptr, kShapeId));
    EXPECT_EQ(nullptr, circleAsShape.Create(nullptr));

    // Entered under a pair that is not its own, the factory still refuses.
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kNamedId, &circleAsShape));
    EXPECT_TRUE(IsObjectFactoryRegistered(kCircleId, kNamedId));
    EXPECT_EQ(nullptr, CreateObject(kCircleId, kNamedId));
    EXPECT_EQ(0, CCircle::alive);
}

TEST_F(ObjectsFactoryTest, ClassRegisteredAsItselfIsFoundByClassId)
{
    TObjectFactory<CCircle, CCircle> circleAsItself;
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kCircleId, &circleAsItself));
    ASSERT_TRUE(RegisterObjectFactory(kCircleId, kShapeId, &circleAsShape));

    std::unique_ptr<CCircle> circle(static_cast<CCircle*>(CreateObjectByClassId(kCircleId)));
    ASSERT_NE(nullptr, circle);
    std::unique_ptr<IShape> shape = CreateShape(kCircleId, kShapeId);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(2, CCircle::alive);
    UnregisterObjectFactory(kCircleId, kCircleId);
}

TEST(ObjectsFactoryLocal, RegistryInstanceIsItselfAFactory)
{
    // A registry of its own, apart from the process-wide one.
    CObjectsFactory registry;
    TObjectFactory<CCircle, IShape> circleAsShape;
    EXPECT_EQ(nullptr, registry.Create(kCircleId, kShapeId)); // empty registry
    EXPECT_FALSE(registry.IsRegistered(kCircleId, kShapeId));
    ASSERT_TRUE(registry.Register(kCircleId, kShapeId, &circleAsShape));
    EXPECT_FALSE(IsObjectFactoryRegistered(kCircleId, kShapeId));

    const IObjectFactory& asFactory = registry;
    std::unique_ptr<IShape> shape(static_cast<IShape*>(asFactory.Create(kCircleId, kShapeId)));
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(nullptr, asFactory.Create(kCircleId));
    // The registry goes away with its key copies; the factory is not its.
}

TEST(ObjectsFactoryThreads, ConcurrentCreationAfterRegistration)
{
    // After start-up the registry is only read, from any thread.
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures]() {
            for (int i = 0; i < 200; ++i)
            {
                std::unique_ptr<double> d(static_cast<double*>(CreateObjectByClassId(kDoubleId)));
                std::unique_ptr<CTriangle> tri(
                    static_cast<CTriangle*>(CreateObjectByClassId(TTypeInfo<CTriangle>::TypeId())));
                if (d == nullptr || *d != 0.0 || tri == nullptr || !IsObjectFactoryRegistered(kCharId, kCharId))
                    ++failures[t];
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(0, f);
}
