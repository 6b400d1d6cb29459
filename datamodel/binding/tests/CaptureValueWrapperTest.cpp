#include "datamodel/binding/CaptureValueWrapper.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "foundation/system/MTEventProvider.h"

namespace Tavrel {
namespace DataModel {
namespace {

using Objects::CParamInfo;
using Objects::CStringInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;
using Testing::CEventLog;
using Testing::Log;

enum EShape
{
    kShapeSquare = 3,
    kShapeRound = 7
};

enum class EMode : short
{
    kBelow = -2,
    kAbove = 5
};

// An owner as widgets are: setters store and announce a change (when it
// announces at all) only when the value differs; the gesture functions
// announce only a change of their state. Everything it receives is kept.
class COwner
{
public:
    double GetLevel() const { return m_level; }
    void SetLevel(double level)
    {
        ++sets;
        if (level == m_level)
            return;
        m_level = level;
        changed.Notify();
    }

    float GetGain() const { return gain; }
    void SetGain(float value) { gain = value; }
    int GetCount() const { return count; }
    void SetCount(int value) { count = value; }
    bool IsOn() const { return on; }
    void SetOn(bool value) { on = value; }
    EShape GetShape() const { return shape; }
    void SetShape(int value) { shapeReceived = value; }
    EMode GetMode() const { return mode; }

    const char* GetTitle() const { return title; }
    void SetTitle(const char* text) { title = text; }

    // A capture function with a result, which the wrapper drops.
    bool Grab()
    {
        ++grabs;
        if (!m_grabbed && announcesGestures)
        {
            m_grabbed = true;
            begin.Notify();
        }
        return true;
    }
    void Let()
    {
        ++releases;
        if (m_grabbed && announcesGestures)
        {
            m_grabbed = false;
            end.Notify();
        }
    }

    Core::CEventProvider changed;
    Core::CEventProvider begin;
    Core::CEventProvider end;
    bool announcesGestures = true;
    int sets = 0;
    int grabs = 0;
    int releases = 0;
    float gain = 0.0f;
    int count = 0;
    bool on = false;
    EShape shape = kShapeRound;
    int shapeReceived = 0;
    EMode mode = EMode::kBelow;
    const char* title = nullptr;

private:
    double m_level = 0.0;
    bool m_grabbed = false;
};

typedef TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, double, double> CLevelWrapper;

struct SRelayCase
{
    const char* name;
    bool relaysOwnerEvents;
    // After SetValue(0.5) three times, starting from 0.
    int notificationsOfThreeEqualWrites;
    // After the owner changed its value by other means.
    int notificationsOfAnOwnerChange;
};

const SRelayCase kRelayCases[] = {
    {"owner without events", false, 3, 0},
    {"owner with events", true, 1, 1},
};

std::unique_ptr<CLevelWrapper> MakeLevelWrapper(COwner& owner, bool relays)
{
    std::unique_ptr<CLevelWrapper> wrapper(new CLevelWrapper(
        &owner, &COwner::GetLevel, &COwner::SetLevel, nullptr, nullptr, relays ? &owner.changed : nullptr,
        relays ? &owner.begin : nullptr, relays ? &owner.end : nullptr));
    wrapper->GetWritableInfo().CopyFrom(CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.25, "Level", "", ""));
    return wrapper;
}

TEST(CaptureValueWrapperTest, NotifiesOnEveryWriteOrExactlyWithTheOwner)
{
    for (const SRelayCase& c : kRelayCases)
    {
        SCOPED_TRACE(c.name);
        COwner owner;
        std::unique_ptr<CLevelWrapper> wrapper = MakeLevelWrapper(owner, c.relaysOwnerEvents);
        CEventLog log;
        log.Watch(wrapper->GetValueChangedEvent(), "value", [&] { return std::to_string(wrapper->GetValue()); });

        for (int i = 0; i < 3; ++i)
            wrapper->SetValue(0.5);
        EXPECT_EQ(3, owner.sets);
        EXPECT_EQ(0.5, owner.GetLevel());
        EXPECT_EQ(static_cast<std::size_t>(c.notificationsOfThreeEqualWrites), log.Entries().size());
        if (!log.Entries().empty())
        {
            EXPECT_EQ("value:0.500000", log.Entries().front()) << "the listener reads the new value";
        }

        log.Clear();
        owner.SetLevel(0.75);
        EXPECT_EQ(static_cast<std::size_t>(c.notificationsOfAnOwnerChange), log.Entries().size());
        EXPECT_EQ(0.75, wrapper->GetValue());
        log.DisconnectAll();
    }
}

TEST(CaptureValueWrapperTest, DisconnectedReadsTheDefaultAndWritesOnlyNotify)
{
    for (const SRelayCase& c : kRelayCases)
    {
        SCOPED_TRACE(c.name);
        COwner owner;
        std::unique_ptr<CLevelWrapper> wrapper = MakeLevelWrapper(owner, c.relaysOwnerEvents);
        owner.SetLevel(0.75);
        wrapper->BeginCapture();
        CEventLog log;
        log.Watch(wrapper->GetValueChangedEvent(), "value");
        log.Watch(wrapper->GetBeginCaptureEvent(), "begin");
        log.Watch(wrapper->GetEndCaptureEvent(), "end");

        wrapper->Disconnect();
        EXPECT_TRUE(log.Entries().empty()) << "Disconnect announces nothing";
        EXPECT_FALSE(wrapper->IsCaptured());
        EXPECT_EQ(0.25, wrapper->GetValue()) << "the copied-in default";
        EXPECT_EQ(nullptr, wrapper->GetOwner());

        const int sets = owner.sets;
        wrapper->SetValue(0.9);
        EXPECT_EQ(sets, owner.sets);
        EXPECT_EQ(0.75, owner.GetLevel());
        owner.changed.Notify();
        owner.begin.Notify();
        wrapper->BeginCapture();
        wrapper->EndCapture();
        EXPECT_EQ((Log{"value", "begin", "end"}), log.Entries());
        log.DisconnectAll();
    }
}

struct SGestureCase
{
    const char* name;
    bool functions;
    bool ownerEvents;
    bool ownerAnnounces;
    // BeginCapture twice, then EndCapture twice.
    Log log;
    bool capturedAfterBegin;
    int ownerCalls;
};

TEST(CaptureValueWrapperTest, GesturesOnTheOwnPathOrThroughTheOwner)
{
    const SGestureCase cases[] = {
        {"own flag only", false, false, true, {"begin", "end"}, true, 0},
        {"functions, owner events not given", true, false, true, {"begin", "end"}, true, 2},
        {"owner events, no functions", false, true, true, {"begin", "end"}, true, 0},
        {"functions and owner events", true, true, true, {"begin", "end"}, true, 2},
        {"functions and a silent owner", true, true, false, {}, false, 2},
    };
    for (const SGestureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        COwner owner;
        owner.announcesGestures = c.ownerAnnounces;
        CLevelWrapper wrapper(&owner, &COwner::GetLevel, &COwner::SetLevel, c.functions ? &COwner::Grab : nullptr,
                              c.functions ? &COwner::Let : nullptr, nullptr, c.ownerEvents ? &owner.begin : nullptr,
                              c.ownerEvents ? &owner.end : nullptr);
        CEventLog log;
        log.Watch(wrapper.GetBeginCaptureEvent(), "begin");
        log.Watch(wrapper.GetEndCaptureEvent(), "end");

        wrapper.BeginCapture();
        EXPECT_EQ(c.capturedAfterBegin, wrapper.IsCaptured());
        wrapper.BeginCapture();
        wrapper.EndCapture();
        EXPECT_FALSE(wrapper.IsCaptured());
        wrapper.EndCapture();
        EXPECT_EQ(c.log, log.Entries());
        EXPECT_EQ(c.ownerCalls, owner.grabs);
        EXPECT_EQ(c.ownerCalls, owner.releases);
        log.DisconnectAll();
    }
}

TEST(CaptureValueWrapperTest, RelaysEveryOwnerGestureEvent)
{
    COwner owner;
    CLevelWrapper wrapper(&owner, &COwner::GetLevel, &COwner::SetLevel, nullptr, nullptr, nullptr, &owner.begin,
                          &owner.end);
    CEventLog log;
    log.Watch(wrapper.GetBeginCaptureEvent(), "begin");
    log.Watch(wrapper.GetEndCaptureEvent(), "end");

    wrapper.BeginCapture();
    owner.begin.Notify();
    EXPECT_TRUE(wrapper.IsCaptured());
    owner.end.Notify();
    owner.end.Notify();
    EXPECT_FALSE(wrapper.IsCaptured());
    EXPECT_EQ((Log{"begin", "begin", "end", "end"}), log.Entries()) << "relays test nothing";
    log.DisconnectAll();
}

TEST(CaptureValueWrapperTest, TeardownLeavesTheOwnerEvents)
{
    COwner owner;
    std::unique_ptr<CLevelWrapper> wrapper = MakeLevelWrapper(owner, true);
    wrapper.reset();
    // The relays are gone from the owner's events: notifying reaches nothing.
    owner.SetLevel(0.5);
    owner.begin.Notify();
    owner.end.Notify();
    EXPECT_FALSE(owner.changed.HasListeners());
    EXPECT_FALSE(owner.begin.HasListeners());
    EXPECT_FALSE(owner.end.HasListeners());
}

// ---------------------------------------------------------------------------
// Conversions

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(CaptureValueWrapperTest, ANumberSetsABool)
{
    struct SCase
    {
        double value;
        bool expected;
    };
    const SCase cases[] = {{0.5, true},   {-1.0, true},  {1e9, true}, {kInfinity, true}, {1e-300, true},
                           {0.0, false},  {-0.0, false}, {kNaN, false}, {-kNaN, false}};
    COwner owner;
    TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, bool, bool> wrapper(
        &owner, &COwner::IsOn, &COwner::SetOn, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        owner.on = !c.expected;
        wrapper.SetValue(c.value);
        EXPECT_EQ(c.expected, owner.on);
        EXPECT_EQ(c.expected ? 1.0 : 0.0, wrapper.GetValue());
    }
}

TEST(CaptureValueWrapperTest, ANumberSetsAnIntTruncatedAndSaturated)
{
    struct SCase
    {
        double value;
        int expected;
    };
    const SCase cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.999, 0},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {kInfinity, INT_MAX},
        {-kInfinity, INT_MIN},
        {kNaN, 0},
    };
    COwner owner;
    TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, int, int> count(
        &owner, &COwner::GetCount, &COwner::SetCount, nullptr, nullptr, nullptr, nullptr, nullptr);
    TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, EShape, int> shape(
        &owner, &COwner::GetShape, &COwner::SetShape, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        owner.count = 12345;
        count.SetValue(c.value);
        EXPECT_EQ(c.expected, owner.count);
        EXPECT_EQ(static_cast<double>(c.expected), count.GetValue());
        owner.shapeReceived = 12345;
        shape.SetValue(c.value);
        EXPECT_EQ(c.expected, owner.shapeReceived) << "an enumeration is set through the same conversion";
    }
}

// The float received is the nearest one: no float lies closer to the value.
TEST(CaptureValueWrapperTest, ANumberSetsTheNearestFloat)
{
    const double values[] = {0.1, 1.0 / 3.0, -2.718281828459045, 1e-40, 16777217.0, 3.0e38, 123456.789};
    COwner owner;
    TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, float, float> gain(
        &owner, &COwner::GetGain, &COwner::SetGain, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (double value : values)
    {
        SCOPED_TRACE(value);
        gain.SetValue(value);
        const float received = owner.gain;
        const double error = std::fabs(static_cast<double>(received) - value);
        const float below = std::nextafter(received, -std::numeric_limits<float>::infinity());
        const float above = std::nextafter(received, std::numeric_limits<float>::infinity());
        EXPECT_LE(error, std::fabs(static_cast<double>(below) - value));
        EXPECT_LE(error, std::fabs(static_cast<double>(above) - value));
        EXPECT_EQ(static_cast<double>(received), gain.GetValue()) << "read back widened, unchanged";
    }
}

TEST(CaptureValueWrapperTest, OwnerValuesReadAsNumbers)
{
    COwner owner;
    owner.count = -7;
    owner.on = true;
    owner.shape = kShapeRound;
    owner.mode = EMode::kBelow;
    TConstCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, int> count(&owner, &COwner::GetCount, nullptr,
                                                                              nullptr, nullptr);
    TConstCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, bool> on(&owner, &COwner::IsOn, nullptr, nullptr,
                                                                            nullptr);
    TConstCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, EShape> shape(&owner, &COwner::GetShape, nullptr,
                                                                                 nullptr, nullptr);
    TConstCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, EMode> mode(&owner, &COwner::GetMode, nullptr,
                                                                               nullptr, nullptr);
    EXPECT_EQ(-7.0, count.GetValue());
    EXPECT_EQ(1.0, on.GetValue());
    owner.on = false;
    EXPECT_EQ(0.0, on.GetValue());
    EXPECT_EQ(7.0, shape.GetValue());
    EXPECT_EQ(-2.0, mode.GetValue());
}

// ---------------------------------------------------------------------------
// Descriptions and texts

TEST(CaptureValueWrapperTest, StartsWithAnEmptyRealDescription)
{
    TConstCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, double> wrapper(nullptr, &COwner::GetLevel, nullptr,
                                                                                   nullptr, nullptr);
    const IConstParamInfo& info = wrapper.GetInfo();
    EXPECT_EQ(&info, &static_cast<const decltype(wrapper)&>(wrapper).GetInfo());
    EXPECT_EQ(&info, &wrapper.GetWritableInfo());
    EXPECT_EQ(Objects::kParamTypeReal, wrapper.GetWritableInfo().GetType());
    EXPECT_EQ(0.0, info.GetMin());
    EXPECT_EQ(0.0, info.GetMax());
    EXPECT_EQ(0.0, info.GetDefault());
    EXPECT_STREQ("", info.GetName());
    EXPECT_STREQ("", info.GetUnit());
    EXPECT_STREQ("", info.GetComment());
    EXPECT_EQ(0.0, wrapper.GetValue()) << "no owner: the default";
}

TEST(CaptureValueWrapperTest, ATextWrapperPassesPointersAndReadsTheDefaultWithoutOwner)
{
    typedef TCaptureValueWrapper<COwner, IConstStringInfo, CStringInfo, const char*, const char*> CTitleWrapper;
    CTitleWrapper ownerless(nullptr, &COwner::GetTitle, &COwner::SetTitle, nullptr, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(nullptr, ownerless.GetValue());
    EXPECT_STREQ("", ownerless.GetValue());

    COwner owner;
    const char* text = "Title";
    owner.title = text;
    CTitleWrapper wrapper(&owner, &COwner::GetTitle, &COwner::SetTitle, nullptr, nullptr, nullptr, nullptr, nullptr);
    CStringInfo description;
    description.SetDefaultValue("untitled");
    wrapper.GetWritableInfo().CopyFrom(description);
    EXPECT_EQ(text, wrapper.GetValue()) << "the owner's pointer, unchanged";
    const char* other = "Other";
    wrapper.SetValue(other);
    EXPECT_EQ(other, owner.title) << "the caller's pointer, unchanged";
    wrapper.Disconnect();
    EXPECT_STREQ("untitled", wrapper.GetValue());
}

// The MIDI settings' instances name the locked event provider; the
// wrapper's own events stay plain and behave the same.
TEST(CaptureValueWrapperTest, TheEventProviderParameterChangesNothing)
{
    COwner owner;
    TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, int, int, System::CMTEventProvider> wrapper(
        &owner, &COwner::GetCount, &COwner::SetCount, nullptr, nullptr, nullptr, nullptr, nullptr);
    TICaptureObjectWrapper<double, IConstParamInfo>& object = wrapper;
    CEventLog log;
    log.Watch(object.GetValueChangedEvent(), "value");
    object.SetValue(4.0);
    object.SetValue(4.0);
    EXPECT_EQ(4, owner.count);
    EXPECT_EQ(2u, log.Entries().size());
    log.DisconnectAll();
}

} // namespace
} // namespace DataModel
} // namespace Tavrel
