/*
 * Checks the rules shared by the capture objects: which interfaces each one offers, how the
 * interfaces are named in the type registry, and how gestures and value changes are announced. The
 * interface relations are checked at compile time. A typed fixture then runs the same gesture
 * tests on seven writable kinds, with a small traits type for each that prepares the object and
 * changes its value. The last tests check that the accessors agree on one description and that an
 * object can go while listeners are connected.
 */
#include "datamodel/capture/CaptureObject.h"

#include <cstring>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/capture/CapturedText.h"
#include "datamodel/capture/ThreadSafeParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "math/BinaryFunctions.h"
#include "math/Constants.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace {

using namespace Objects;
using Testing::CEventLog;
using Testing::Log;

// ---------------------------------------------------------------------------
// Every implementation is reachable through its interface.

static_assert(std::is_convertible<CCaptureParam*, ICaptureParam*>::value, "");
static_assert(std::is_convertible<CMTCaptureParam*, ICaptureParam*>::value, "");
static_assert(std::is_convertible<CConstCaptureString*, IConstCaptureString*>::value, "");
// The negative checks matter as much as the positive ones: a read-only object that converted to
// the writable interface could be changed by whoever receives it.
static_assert(!std::is_convertible<CConstCaptureString*, ICaptureString*>::value, "");
static_assert(std::is_convertible<CCaptureString*, ICaptureString*>::value, "");
// The writable class converts to the read-only class itself, not just to its interface, so code
// that takes the read-only class accepts both.
static_assert(std::is_convertible<CCaptureString*, CConstCaptureString*>::value, "");
static_assert(std::is_convertible<CCaptureText*, TICaptureValue<char const*>*>::value, "");
static_assert(std::is_convertible<CConstCaptureCurve*, IConstCaptureCurve*>::value, "");
static_assert(!std::is_convertible<CConstCaptureCurve*, ICaptureCurve*>::value, "");
static_assert(std::is_convertible<CCaptureCurve*, CConstCaptureCurve*>::value, "");
static_assert(std::is_convertible<CCaptureCurve*, ICaptureCurve*>::value, "");
static_assert(std::is_convertible<CCaptureSurface*, CConstCaptureSurface*>::value, "");
static_assert(std::is_convertible<CCaptureSurface*, ICaptureSurface*>::value, "");
static_assert(std::is_convertible<CCaptureCustomProperty*, CConstCaptureCustomProperty*>::value, "");
static_assert(std::is_convertible<CCaptureCustomProperty*, ICaptureCustomProperty*>::value, "");
static_assert(std::is_convertible<ICaptureParam*, Core::IValueChangedEventProvider*>::value, "");
static_assert(std::is_convertible<ICaptureParam*, Core::ICapture*>::value, "");
static_assert(std::is_convertible<ICaptureParam*, IConstCaptureParam*>::value, "");
static_assert(std::is_convertible<ICaptureParam*, TICaptureValue<double>*>::value, "");

// ---------------------------------------------------------------------------
// Type names and interface identifiers of the run-time type registry.

struct STypeRow
{
    // The first pair is what the registry reports, the second what the test expects.
    const char* actualName;
    const char* actualId;
    const char* name;
    const char* id;
};

// Types cannot be looped over at run time, so each interface is turned into a row of plain strings
// that the test can iterate.
template <class I>
STypeRow Row(const char* name, const char* id)
{
    // The order has to match the fields of STypeRow; all four are strings, so a swapped pair would
    // still compile.
    return {Runtime::TTypeInfo<I>::TypeName(), Runtime::TTypeInfo<I>::TypeId(), name, id};
}

TEST(CaptureObjectTypeInfo, InterfacesCarryTheirNamesAndIdentifiers)
{
    const STypeRow rows[] = {
        Row<ICaptureParam>("ICaptureParam", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}"),
        Row<IConstCaptureParam>("IConstCaptureParam", "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"),
        Row<ICaptureString>("ICaptureString", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}"),
        Row<IConstCaptureString>("IConstCaptureString", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}"),
        Row<ICaptureCurve>("ICaptureCurve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}"),
        Row<IConstCaptureCurve>("IConstCaptureCurve", "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}"),
        Row<ICaptureSurface>("ICaptureSurface", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}"),
        Row<IConstCaptureSurface>("IConstCaptureSurface", "{72BCFC64-1048-4321-BA13-3A56808BD2F3}"),
        Row<ICaptureCustomProperty>("ICaptureCustomProperty", "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}"),
        Row<IConstCaptureCustomProperty>("IConstCaptureCustomProperty", "{3DBC9638-F75F-40c4-866D-74377031ECC8}"),
        Row<Core::IValueChangedEventProvider>("IValueChangedEventProvider", "{DC3A7CEB-F679-4717-9E05-43AA308C0208}"),
    };
    for (const STypeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.name, row.actualName);
        // The comparison is case-sensitive, so the mixed upper and lower case of the identifiers
        // is part of what is checked.
        EXPECT_STREQ(row.id, row.actualId);
    }
    // The interfaces are spelt the same whichever alias names them.
    EXPECT_STREQ("ICaptureParam", (Runtime::TTypeInfo<TICaptureObject<double, IConstParamInfo>>::TypeName()));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_STREQ("IConstCaptureCurve",
                 (Runtime::TTypeInfo<TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>>::TypeName()));
}

// ---------------------------------------------------------------------------
// The gesture and notification rules, for every writable implementation.
// Each traits type makes an object and changes its value to a new one.

struct SParamTraits
{
    typedef CCaptureParam Object;
    // Raises the maximum so that the values 7 to 9 used by the tests lie within the range.
    static void Prepare(Object& object) { object.GetInfo().SetMax(100.0); }
    // Makes sure the value really differs: asked for 7 while holding 7, it sets 8. Setting an
    // equal value would not count as a change.
    static void Change(Object& object, int i) { object.SetValue(object.GetValue() == i ? i + 1 : i); }
};

struct SMTParamTraits
{
    typedef CMTCaptureParam Object;
    static void Prepare(Object& object) { object.GetInfo().SetMax(100.0); }
    static void Change(Object& object, int i) { object.SetValue(object.GetValue() == i ? i + 1 : i); }
};

struct SStringTraits
{
    typedef CCaptureString Object;
    static void Prepare(Object&) {}
    // Appends to the current text, so the result is always longer and therefore new: from "" the
    // calls with 7 and 8 give "x7" and then "x7x8".
    static void Change(Object& object, int i) { object.SetValue((std::string(object.GetValue()) + "x" + std::to_string(i)).c_str()); }
};

struct STextTraits
{
    typedef CCaptureText Object;
    static void Prepare(Object&) {}
    // Replaces the whole text, so two calls in a row need different numbers to produce a change.
    static void Change(Object& object, int i) { object.SetValue(std::to_string(i).c_str()); }
};

struct SCurveTraits
{
    typedef CCaptureCurve Object;
    static void Prepare(Object&) {}
    static void Change(Object& object, int i) { object.SetValue(Math::CConstantFunction(i)); }
};

struct SSurfaceTraits
{
    typedef CCaptureSurface Object;
    static void Prepare(Object&) {}
    // The number is ignored and the same function is set each time. The gesture test still expects
    // one changed entry per call, so a surface must announce a set without comparing it with the
    // old value.
    static void Change(Object& object, int) { object.SetValue(*Math::TBinaryFunction<&Math::FunctionsLibrary::Max>::GetInstance()); }
};

struct SCustomPropertyTraits
{
    typedef CCaptureCustomProperty Object;
    static void Prepare(Object&) {}
    // Each call sets another empty value, and as with surfaces every set is expected to be
    // announced.
    static void Change(Object& object, int) { object.SetValue(CEmptyDynamicPropertyValue()); }
};

template <class Traits>
class CaptureGesture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before the log is attached, so nothing the preparation raises can end up in the
        // entries.
        Traits::Prepare(object);
        // Going through the common interface lets one body serve all the kinds, whatever their own
        // classes add.
        Core::ICapture& capture = object;
        log.Watch(capture.GetBeginCaptureEvent(), "begin", [&capture] { return capture.IsCaptured() ? "on" : "off"; });
        log.Watch(capture.GetEndCaptureEvent(), "end", [&capture] { return capture.IsCaptured() ? "on" : "off"; });
        log.Watch(object.GetValueChangedEvent(), "changed");
    }
    void TearDown() override { log.DisconnectAll(); }

    typename Traits::Object object;
    CEventLog log;
};

typedef ::testing::Types<SParamTraits, SMTParamTraits, SStringTraits, STextTraits, SCurveTraits, SSurfaceTraits,
                         SCustomPropertyTraits>
    CaptureKinds;
// Each test below is instantiated once per listed type; a new writable kind needs a traits type
// and an entry in the list.
TYPED_TEST_SUITE(CaptureGesture, CaptureKinds);

TYPED_TEST(CaptureGesture, StartsNotCapturedAndGesturesDoNotNest)
{
    // In a typed test the fixture is a dependent base class, so its members have to be reached
    // through this.
    Core::ICapture& capture = this->object;
    EXPECT_FALSE(capture.IsCaptured());

    capture.BeginCapture();
    capture.BeginCapture();
    EXPECT_TRUE(capture.IsCaptured());
    // One end closes the gesture although it was begun twice: the state is a flag, not a depth.
    // The second end therefore finds nothing open and fires nothing.
    capture.EndCapture();
    EXPECT_FALSE(capture.IsCaptured());
    capture.EndCapture();

    // The state is already stored when the listeners run.
    EXPECT_EQ((Log{"begin:on", "end:off"}), this->log.Entries());
}

TYPED_TEST(CaptureGesture, EndWithoutBeginFiresNothing)
{
    Core::ICapture& capture = this->object;
    capture.EndCapture();
    EXPECT_FALSE(capture.IsCaptured());
    EXPECT_TRUE(this->log.Entries().empty());
}

TYPED_TEST(CaptureGesture, ValueIsSetAsUsualInsideAGesture)
{
    Core::ICapture& capture = this->object;
    // The three changes fall before, inside and after the gesture. Each is announced at once, so
    // the gesture neither holds back nor merges notifications.
    TypeParam::Change(this->object, 7);
    capture.BeginCapture();
    TypeParam::Change(this->object, 8);
    EXPECT_TRUE(capture.IsCaptured());
    capture.EndCapture();
    TypeParam::Change(this->object, 9);
    EXPECT_EQ((Log{"changed", "begin:on", "changed", "end:off", "changed"}), this->log.Entries());
}

// Both description accessors of every kind return the embedded description.
template <class Object>
void ExpectOneDescription(Object& object)
{
    const Object& constObject = object;
    const auto& viaConst = constObject.GetInfo();
    // Both references get the same static type, the read-only description, so that the addresses
    // can be compared even if the writable accessor returns a more derived type.
    const typename std::decay<decltype(viaConst)>::type& viaWritable = object.GetInfo();
    EXPECT_EQ(&viaConst, &viaWritable);
    // Spells the object's read-only interface from the types its own accessors return, so the
    // function works for every kind without naming the interface.
    auto& asInterface = static_cast<TIConstCaptureObject<decltype(object.GetValue()),
                                                         typename std::decay<decltype(constObject.GetInfo())>::type>&>(object);
    const auto& constInterface = asInterface;
    EXPECT_EQ(&asInterface.GetInfo(), &constInterface.GetInfo());
    // Links the two halves: the class and its interface must lead to the same description, not to
    // two that merely agree within themselves.
    EXPECT_EQ(&constObject.GetInfo(), &asInterface.GetInfo());
}

TEST(CaptureObjectInfo, BothAccessorsReturnTheSameDescription)
{
    CCaptureParam param;
    CMTCaptureParam mtParam;
    CConstCaptureString constString("a");
    CCaptureString string;
    CConstCaptureCurve constCurve;
    CCaptureCurve curve;
    CConstCaptureSurface constSurface;
    CCaptureSurface surface;
    CConstCaptureCustomProperty constProperty;
    CCaptureCustomProperty property;
    ExpectOneDescription(param);
    ExpectOneDescription(mtParam);
    ExpectOneDescription(constString);
    ExpectOneDescription(string);
    ExpectOneDescription(constCurve);
    ExpectOneDescription(curve);
    ExpectOneDescription(constSurface);
    ExpectOneDescription(surface);
    ExpectOneDescription(constProperty);
    ExpectOneDescription(property);
}

// A listener still connected when the object goes is simply not called again.
TEST(CaptureObjectLifecycle, ReleasingAnObjectWithListenersLeavesTheCommands)
{
    // Declared outside the block so that it outlives the parameter it listens to.
    CEventLog log;
    {
        CCaptureParam param;
        param.GetInfo().SetMax(1.0);
        log.Watch(param.GetValueChangedEvent(), "changed");
        log.Watch(param.GetValueSetEvent(), "set");
        log.Watch(param.GetBeginCaptureEvent(), "begin");
        param.SetValue(1.0);
    }
    // A new value raises the changed event first and the set event second; the begin listener
    // stays silent because no gesture was started.
    EXPECT_EQ((Log{"changed", "set"}), log.Entries());
    // The events were destroyed with param, so the log must give up its record of them instead of
    // trying to disconnect.
    log.Forget();
}

} // namespace
} // namespace DataModel
} // namespace Tavrel
