/*
 * Checks how captured curves, surfaces and custom properties take over, replace and announce the
 * value they hold. One typed fixture runs the same tests for the three kinds: a kind struct
 * supplies the read-only class, the writable class, a value class that counts its instances, and a
 * way to read the number back. The counters are static, so the fixture zeroes them before each
 * test and expects no live instance after it. The untyped tests at the end cover default values,
 * listeners and edits of the description.
 */
#include "datamodel/capture/CapturedCurve.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "math/Constants.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

// Live instances and clones of the tracked value classes below.
struct SCounts
{
    // Raised by the constructor and lowered by the destructor, so a leak leaves it above zero and
    // a second release takes it below.
    int live = 0;
    int clones = 0;
};

// A function y = k (a curve), z = k (a surface) or a property holding k,
// counting its instances so that ownership mistakes show.
class CTrackedFunction : public virtual Math::IFunction
{
public:
    // Pass tracked values by reference or through Clone: the implicit copy constructor does not
    // raise live, but the copy's destructor would lower it.
    explicit CTrackedFunction(double k) : m_k(k) { ++counts.live; }
    ~CTrackedFunction() override { --counts.live; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-000000000001}"; }
    double Evaluate(double) const override { return m_k; }
    Math::IFunction* Clone() const override
    {
        ++counts.clones;
        return new CTrackedFunction(m_k);
    }
    static SCounts counts;

private:
    double m_k;
};
SCounts CTrackedFunction::counts;

class CTrackedBinaryFunction : public virtual Math::IBinaryFunction
{
public:
    explicit CTrackedBinaryFunction(double k) : m_k(k) { ++counts.live; }
    ~CTrackedBinaryFunction() override { --counts.live; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-000000000002}"; }
    double Evaluate(double, double) const override { return m_k; }
    Math::IBinaryFunction* Clone() const override
    {
        ++counts.clones;
        return new CTrackedBinaryFunction(m_k);
    }
    static SCounts counts;

private:
    double m_k;
};
SCounts CTrackedBinaryFunction::counts;

class CTrackedProperty : public virtual IDynamicPropertyValue
{
public:
    explicit CTrackedProperty(double k) : m_k(k) { ++counts.live; }
    ~CTrackedProperty() override { --counts.live; }
    Runtime::IDynamicObject* GetObject(const char*) override { return nullptr; }
    const Runtime::IDynamicObject* GetObject(const char*) const override { return nullptr; }
    IDynamicPropertyValue* Clone() const override
    {
        ++counts.clones;
        return new CTrackedProperty(m_k);
    }
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        // The pointer form of the cast gives null for another value type, so such a value compares
        // unequal instead of throwing.
        auto* tracked = dynamic_cast<const CTrackedProperty*>(&other);
        return tracked != nullptr && tracked->m_k == m_k;
    }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-000000000003}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    double Value() const { return m_k; }
    static SCounts counts;

private:
    double m_k;
};
SCounts CTrackedProperty::counts;

// What differs between the three kinds, for the shared tests.
struct SCurveKind
{
    // The typed tests use these four names, so a further kind has to supply all of them and be
    // listed in ObjectKinds.
    typedef CConstCaptureCurve Const;
    typedef CCaptureCurve Writable;
    typedef CTrackedFunction Tracked;
    static double Read(const Math::IFunction& f) { return f.Evaluate(0.0); }
};

struct SSurfaceKind
{
    typedef CConstCaptureSurface Const;
    typedef CCaptureSurface Writable;
    typedef CTrackedBinaryFunction Tracked;
    static double Read(const Math::IBinaryFunction& f) { return f.Evaluate(0.0, 0.0); }
};

struct SCustomPropertyKind
{
    typedef CConstCaptureCustomProperty Const;
    typedef CCaptureCustomProperty Writable;
    typedef CTrackedProperty Tracked;
    // The reference cast throws std::bad_cast for a value of another type, so Read works only once
    // a tracked value has been set, not on the default one.
    static double Read(const IDynamicPropertyValue& v) { return dynamic_cast<const CTrackedProperty&>(v).Value(); }
};

template <class Kind>
class CapturedObjectValue : public ::testing::Test
{
protected:
    typedef typename Kind::Tracked Tracked;
    void SetUp() override { Tracked::counts = SCounts(); }
    // Runs after the test body, when its local objects are already gone; whatever is still counted
    // belongs to nobody.
    void TearDown() override { EXPECT_EQ(0, Tracked::counts.live) << "a value leaked or was released twice"; }
};

typedef ::testing::Types<SCurveKind, SSurfaceKind, SCustomPropertyKind> ObjectKinds;
TYPED_TEST_SUITE(CapturedObjectValue, ObjectKinds);

TYPED_TEST(CapturedObjectValue, SetValueStoresACloneAndNotifiesEveryCall)
{
    typedef typename TypeParam::Tracked Tracked;
    typename TypeParam::Writable object;
    CEventLog log;
    // The lambda reads the object at the time of the event, so the log holds what a listener sees.
    // The cast to int gives "3" where std::to_string of a double would give "3.000000".
    log.Watch(object.GetValueChangedEvent(), "changed",
              [&object] { return std::to_string(static_cast<int>(TypeParam::Read(object.GetValue()))); });

    {
        Tracked given(3.0);
        object.SetValue(given);
        EXPECT_NE(static_cast<const void*>(&given), static_cast<const void*>(&object.GetValue()));
        EXPECT_EQ(3.0, TypeParam::Read(object.GetValue()));
    } // the caller's object goes; the clone stays
    EXPECT_EQ(1, Tracked::counts.live);
    EXPECT_EQ(3.0, TypeParam::Read(object.GetValue()));

    // Equal values are not compared: two sets, two notifications.
    Tracked same(3.0);
    object.SetValue(same);
    EXPECT_EQ(2, Tracked::counts.live); // the old clone was released
    EXPECT_EQ((Log{"changed:3", "changed:3"}), log.Entries());
}

TYPED_TEST(CapturedObjectValue, SetValueWithItsOwnValueClonesBeforeReleasing)
{
    typedef typename TypeParam::Tracked Tracked;
    typename TypeParam::Writable object;
    object.SetValue(Tracked(5.0));
    // Kept to tell the old object from the new one; it is compared but not dereferenced, since
    // SetValue releases what it points to.
    const void* before = &object.GetValue();
    int notified = 0;
    Testing::CFunctionCommand count([&notified] { ++notified; });
    object.GetValueChangedEvent().Connect(count);

    // The argument refers to the very object that is about to be replaced. Releasing it first
    // would leave nothing valid to clone, so the clone has to exist before the old value goes;
    // that also forces a different address.
    object.SetValue(object.GetValue());

    // count is destroyed before object, so it must leave the event first.
    object.GetValueChangedEvent().DisconnectAll(&count);
    EXPECT_EQ(1, notified);
    EXPECT_NE(before, static_cast<const void*>(&object.GetValue()));
    EXPECT_EQ(5.0, TypeParam::Read(object.GetValue()));
    EXPECT_EQ(1, Tracked::counts.live);
}

TYPED_TEST(CapturedObjectValue, ConstructionOwnershipIsKept)
{
    typedef typename TypeParam::Tracked Tracked;
    Tracked borrowed(1.0);
    {
        // The second argument tells whether the capture object releases the pointer: false
        // borrows, true takes ownership.
        typename TypeParam::Const object(&borrowed, false);
        EXPECT_EQ(static_cast<const void*>(&borrowed), static_cast<const void*>(&object.GetValue()));
    }
    EXPECT_EQ(1, Tracked::counts.live); // not released by the capture object

    {
        typename TypeParam::Const object(new Tracked(2.0), true);
        EXPECT_EQ(2.0, TypeParam::Read(object.GetValue()));
        EXPECT_EQ(2, Tracked::counts.live);
    }
    EXPECT_EQ(1, Tracked::counts.live); // the owned value went with it
    // Construction keeps the given pointer in both modes; cloning belongs to SetValue.
    EXPECT_EQ(0, Tracked::counts.clones);
}

TYPED_TEST(CapturedObjectValue, ABorrowedValueIsLeftAloneBySetValue)
{
    typedef typename TypeParam::Tracked Tracked;
    Tracked borrowed(1.0);
    // Only a derived class can put a borrowed value into a writable object;
    // SetValue must then drop it without releasing it.
    struct CWritableBorrowing : public TypeParam::Writable
    {
        // The base class depends on a template parameter, so this-> is needed for the compiler to
        // look m_value up in it.
        explicit CWritableBorrowing(const Tracked* value) { this->m_value.Set(value, false); }
    } object(&borrowed);
    object.SetValue(Tracked(4.0));
    EXPECT_EQ(1.0, TypeParam::Read(borrowed)); // still alive and unchanged
    EXPECT_EQ(4.0, TypeParam::Read(object.GetValue()));
}

TEST(CapturedObjectDefaults, DefaultValuesOfEachKind)
{
    CCaptureCurve curve;
    CConstCaptureCurve constCurve(nullptr, false);
    for (double x : {-2.0, 0.0, 0.5, 7.0})
    {
        // The default curve is y = x; exact comparison works because x comes back unchanged.
        EXPECT_EQ(x, curve.GetValue().Evaluate(x));
        EXPECT_EQ(x, constCurve.GetValue().Evaluate(x));
    }

    CCaptureSurface surface;
    CConstCaptureSurface constSurface;
    // Both results fit the mean of the two arguments: (1 + 3) / 2 = 2 and (-2 + 1) / 2 = -0.5.
    EXPECT_EQ(2.0, surface.GetValue().Evaluate(1.0, 3.0));
    EXPECT_EQ(-0.5, constSurface.GetValue().Evaluate(-2.0, 1.0));

    CCaptureCustomProperty property;
    CConstCaptureCustomProperty constProperty;
    EXPECT_STREQ(Runtime::TTypeInfo<CEmptyDynamicPropertyValue>::TypeId(), property.GetValue().GetTypeId());
    EXPECT_TRUE(constProperty.GetValue().IsEqual(CEmptyDynamicPropertyValue()));

    // Each object has a default of its own, never the shared instance.
    CCaptureCurve otherCurve;
    EXPECT_NE(&curve.GetValue(), &otherCurve.GetValue());
    EXPECT_NE(&curve.GetValue(), &constCurve.GetValue());

    // The descriptions start with empty texts.
    EXPECT_STREQ("", curve.GetInfo().GetName());
    EXPECT_STREQ("", surface.GetInfo().GetComment());
    EXPECT_STREQ("", property.GetInfo().GetName());
}

TEST(CapturedObjectDefaults, ListenerReadsTheNewFunction)
{
    CCaptureCurve curve;
    std::vector<double> seen;
    // Samples at 10, where the two functions differ: the constant gives 4 and the identity 10. A
    // listener run before the new function is stored would see the default y = x first and record
    // 10, 4 instead of 4, 10.
    Testing::CFunctionCommand read([&] { seen.push_back(curve.GetValue().Evaluate(10.0)); });
    curve.GetValueChangedEvent().Connect(read);
    curve.SetValue(Math::CConstantFunction(4.0));
    curve.SetValue(*Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance());
    curve.GetValueChangedEvent().DisconnectAll(&read);
    EXPECT_EQ((std::vector<double>{4.0, 10.0}), seen);
}

TEST(CapturedObjectDefaults, DescriptionChangesLeaveTheValueAlone)
{
    CCaptureCurve curve;
    int changed = 0;
    Testing::CFunctionCommand count([&changed] { ++changed; });
    curve.GetValueChangedEvent().Connect(count);
    curve.GetInfo().SetName("Transfer");
    // An edit one level down in the description must not raise the value event either.
    curve.GetInfo().GetXInfo().SetMax(1.0);
    curve.GetValueChangedEvent().DisconnectAll(&count);
    EXPECT_EQ(0, changed);
    EXPECT_STREQ("Transfer", curve.GetInfo().GetName());
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
