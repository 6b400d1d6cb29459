/*
 * Drives CParamInfo through its setters, copies and destruction, and checks the values read back,
 * how often the change event fires and who deletes a converter or mapper. The traced strategies
 * report their destruction through an int owned by the test, so that int has to outlive them.
 * Their clones get a null counter, so a count covers just the objects the test made itself.
 * Converters are told apart by the text Display gets from whichever one the description holds,
 * mappers by the position they return. Notifications are counted by a command connected to the
 * description's event.
 */
#include "datamodel/objects/ParamInfo.h"

#include "foundation/core/Command.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace Tavrel::DataModel::Objects;
using Tavrel::Core::TCommand;

namespace {

// Compares unequal to everything, itself included, so a setter that merely tested for a different
// value would store it and notify.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The command is bound to this object's address, so a copied counter would hold a command that
// still counts on the one it was copied from. Tests keep the counter in place and connect its
// command member.
struct CNotificationCounter
{
    int count = 0;
    // Optional hook, run after the count has gone up and while the notification is still under
    // way, so it can look at the description as a listener would see it.
    std::function<void()> onNotify;
    void OnNotify()
    {
        ++count;
        if (onNotify)
            onNotify();
    }
    TCommand<CNotificationCounter> command{this, &CNotificationCounter::OnNotify};
};

// Formats through the converter the description currently holds. The converter allocates the text
// with new[] and hands it over, so it is copied into a string and freed here.
std::string Display(const IConstParamInfo& info, double value)
{
    // Starts as null so that a converter that leaves it untouched yields "(null)" instead of a
    // read through a wild pointer; delete[] on null does nothing.
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

// A converter that counts its destructions and tells its clones apart.
class CTracedConverter : public virtual IParamValueToText
{
public:
    // A null destroyed switches the counting off. Otherwise the int is written from the destructor
    // and must still be alive then.
    CTracedConverter(const char* label, int* destroyed) : m_label(label), m_destroyed(destroyed) {}
    ~CTracedConverter() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }
    void ValueToText(double, char*& text) const override
    {
        // One byte more than the label for the terminating zero, which the copy takes along from
        // c_str().
        text = new char[m_label.size() + 1];
        std::memcpy(text, m_label.c_str(), m_label.size() + 1);
    }
    bool TextToValue(const char*, double&) const override { return false; }
    // The clone keeps the label but not the counter. Destroying it leaves the test's count alone,
    // while its text still shows which converter it came from.
    IParamValueToText* Clone() const override { return new CTracedConverter(m_label.c_str(), nullptr); }

private:
    std::string m_label;
    int* m_destroyed;
};

// Shifts by a fixed offset and knows no range, so its results differ from those of a mapper that
// works over minimum and maximum: with offset 2, value 1 lands on position 3.
class CTracedMapper : public virtual IParamPositionMapper
{
public:
    CTracedMapper(double offset, int* destroyed) : m_offset(offset), m_destroyed(destroyed) {}
    ~CTracedMapper() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }
    double ValueToPosition(double value) const override { return value + m_offset; }
    double PositionToValue(double position) const override { return position - m_offset; }
    // As with the converter, the clone reports no destruction; the offset alone identifies it.
    IParamPositionMapper* Clone() const override { return new CTracedMapper(m_offset, nullptr); }

private:
    double m_offset;
    int* m_destroyed;
};

// A parameter description from elsewhere, reached only through the read
// interface.
class CForeignParamInfo : public virtual IConstParamInfo
{
public:
    const char* GetName() const override { return "Foreign"; }
    // A null text, which BuildsFromAnyReadInterface expects to arrive as null and not as an empty
    // string.
    const char* GetComment() const override { return nullptr; }
    Tavrel::Core::IEventProvider& GetInfoChangedEvent() const override { return m_event; }
    EParamType GetType() const override { return kParamTypeInteger; }
    const char* GetUnit() const override { return "Hz"; }
    const IParamValueToText& GetValueToText() const override { return m_converter; }
    const IParamPositionMapper& GetPositionMapper() const override { return m_mapper; }
    double GetMin() const override { return 10; }
    double GetDefault() const override { return 40; }
    double GetMax() const override { return 1000; }

private:
    // Mutable because the const getter has to hand out a non-const event.
    mutable Tavrel::Core::CEventProvider m_event;
    CTracedConverter m_converter{"foreign text", nullptr};
    // Logarithmic over the same 10 to 1000 that GetMin and GetMax report, so 100, the geometric
    // middle, maps to 0.5. It is made for a real parameter although GetType says integer.
    CLogPositionMapper m_mapper{kParamTypeReal, 10, 1000};
};

// Texts that were not given read back as null, not as empty strings. The value 0.5 lies outside
// the range 0..0 and still prints as it is, so formatting does not clamp.
TEST(ParamInfoTest, DefaultDescription)
{
    CParamInfo info;
    EXPECT_EQ(info.GetType(), kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0);
    EXPECT_EQ(info.GetMax(), 0);
    EXPECT_EQ(info.GetDefault(), 0);
    EXPECT_EQ(info.GetName(), nullptr);
    EXPECT_EQ(info.GetUnit(), nullptr);
    EXPECT_EQ(info.GetComment(), nullptr);
    EXPECT_TRUE(info.UsesBuiltInPositionMapper());
    EXPECT_EQ(Display(info, 0.5), "0.50");
}

TEST(ParamInfoTest, DefaultConverterFormatsByType)
{
    struct SCase
    {
        // Kept as a plain number so that the table can hold 4 and 0xFFFFFFFF beside the named
        // types; the cast happens when the description is built.
        uint32_t type;
        double value;
        const char* text;
    };
    // Integers are rounded, not cut off: 2.6 gives "3". The numbers 4 and 0xFFFFFFFF are expected
    // to format with two decimals like a real. The value -12.345 is below the range 0..10 used for
    // all rows, yet it prints as "-12.35", unclamped.
    const SCase cases[] = {
        {kParamTypeReal, 0.5, "0.50"},   {kParamTypeReal, -12.345, "-12.35"}, {kParamTypeInteger, 2.6, "3"},
        {kParamTypeInteger, 7, "7"},     {kParamTypeBoolean, 1, "1"},         {kParamTypeTrigger, 0, "0"},
        {4, 0.5, "0.50"},                {0xFFFFFFFFu, 1.25, "1.25"},
    };
    for (const SCase& c : cases)
    {
        const CParamInfo info(static_cast<EParamType>(c.type), 0, 10, 0);
        EXPECT_EQ(Display(info, c.value), c.text) << "type " << c.type;
    }

    // The converter made at construction stays when the type changes.
    CParamInfo info(kParamTypeInteger, 0, 10, 0);
    // A converter that followed the type would print 2.6 as "2.60" from here on.
    info.SetType(kParamTypeReal);
    EXPECT_EQ(Display(info, 2.6), "3");
}

TEST(ParamInfoTest, DefaultConverterWritesThePointUnderAnotherLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it has to be copied
    // before the locale changes.
    const std::string saved = previous != nullptr ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const CParamInfo info(kParamTypeReal, 0, 1, 0);
    // The German locale writes a decimal comma, so formatting that followed it would give "0,50".
    // The locale is process-wide; it is put back as soon as the text is in hand, since the
    // comparison needs just the string.
    const std::string text = Display(info, 0.5);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "0.50");
}

TEST(ParamInfoTest, ConstructorCopiesTextsAndTakesStrategies)
{
    // A writable array and not a literal, so that the test can change it after construction.
    char name[] = "Drive";
    int convertersDestroyed = 0;
    int mappersDestroyed = 0;
    {
        CParamInfo info(kParamTypeReal, 0, 1, 0.5, name, "dB", "Input drive",
                        new CTracedConverter("traced", &convertersDestroyed), new CTracedMapper(2, &mappersDestroyed));
        // Had the description kept the caller's pointer, the name would now read "Xrive".
        name[0] = 'X';
        EXPECT_STREQ(info.GetName(), "Drive");
        EXPECT_STREQ(info.GetUnit(), "dB");
        EXPECT_STREQ(info.GetComment(), "Input drive");
        EXPECT_EQ(info.GetDefault(), 0.5);
        EXPECT_EQ(Display(info, 0.1), "traced");
        EXPECT_FALSE(info.UsesBuiltInPositionMapper());
        // The traced mapper adds 2 and gives 3; a linear mapping over 0..1 would give 1.
        EXPECT_EQ(info.GetPositionMapper().ValueToPosition(1), 3);
    }
    // Both were owned.
    EXPECT_EQ(convertersDestroyed, 1);
    EXPECT_EQ(mappersDestroyed, 1);
}

TEST(ParamInfoTest, BuiltInMapperFollowsTypeAndRange)
{
    CParamInfo info(kParamTypeReal, 0, 10, 0);
    const IParamPositionMapper& mapper = info.GetPositionMapper();
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(2.5), 0.25);
    info.SetMax(20);
    // The value 5 lies a quarter of the way through 0..20; with the old maximum of 10 it would be
    // 0.5.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(5), 0.25);
    info.SetMin(10);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(15), 0.5);
    info.SetType(kParamTypeInteger);
    // Position 0.26 in 10..20 is 12.6, which the integer type rounds to 13.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().PositionToValue(0.26), 13);
    info.SetMin(20); // empty range
    // Minimum and maximum are both 20 now, so the result is 20 whatever the position, with no
    // rounding to hide an error.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().PositionToValue(0.7), 20);
}

TEST(ParamInfoTest, SettersNotifyAsTheConventionsSay)
{
    struct SCase
    {
        const char* what;
        // Runs on a description built afresh for its row, so the rows do not depend on their
        // order.
        std::function<void(CParamInfo&)> change;
        int events;
    };
    // Type, minimum, maximum and default stay quiet for an equal value, and the three numbers also
    // for NaN. Texts and strategies notify even when the same one is set again. A copy or an
    // assignment notifies once however many fields it replaces, while two setters in a row notify
    // twice.
    const SCase cases[] = {
        {"same type", [](CParamInfo& p) { p.SetType(kParamTypeReal); }, 0},
        {"new type", [](CParamInfo& p) { p.SetType(kParamTypeInteger); }, 1},
        {"same minimum", [](CParamInfo& p) { p.SetMin(0); }, 0},
        {"new minimum", [](CParamInfo& p) { p.SetMin(-1); }, 1},
        {"NaN minimum", [](CParamInfo& p) { p.SetMin(kNaN); }, 0},
        {"same maximum", [](CParamInfo& p) { p.SetMax(10); }, 0},
        {"new maximum", [](CParamInfo& p) { p.SetMax(11); }, 1},
        {"NaN maximum", [](CParamInfo& p) { p.SetMax(kNaN); }, 0},
        {"same default", [](CParamInfo& p) { p.SetDefault(5); }, 0},
        {"new default", [](CParamInfo& p) { p.SetDefault(6); }, 1},
        {"NaN default", [](CParamInfo& p) { p.SetDefault(kNaN); }, 0},
        {"same name", [](CParamInfo& p) { p.SetName("Gain"); }, 1},
        {"new name", [](CParamInfo& p) { p.SetName("Other"); }, 1},
        {"null name", [](CParamInfo& p) { p.SetName(nullptr); }, 1},
        {"same unit", [](CParamInfo& p) { p.SetUnit("dB"); }, 1},
        {"same comment", [](CParamInfo& p) { p.SetComment("Level"); }, 1},
        {"converter", [](CParamInfo& p) { p.SetValueToText(new CTracedConverter("x", nullptr), true); }, 1},
        {"mapper", [](CParamInfo& p) { p.SetPositionMapper(new CTracedMapper(0, nullptr), true); }, 1},
        {"built-in mapper again", [](CParamInfo& p) { p.SetPositionMapper(nullptr, false); }, 1},
        {"two changes", [](CParamInfo& p) { p.SetMin(1); p.SetMax(2); }, 2},
        {"copy", [](CParamInfo& p) { p.CopyFrom(CParamInfo(kParamTypeBoolean, 0, 1, 1, "B", "u", "c")); }, 1},
        {"assignment", [](CParamInfo& p) { p = CParamInfo(kParamTypeBoolean, 0, 1, 1, "B"); }, 1},
    };
    for (const SCase& c : cases)
    {
        // The rows named "same" repeat these values: a real over 0..10, default 5, "Gain", "dB",
        // "Level".
        CParamInfo info(kParamTypeReal, 0, 10, 5, "Gain", "dB", "Level");
        CNotificationCounter counter;
        // Connected after construction, so the count holds what the change itself caused.
        info.GetInfoChangedEvent().Connect(counter.command);
        c.change(info);
        EXPECT_EQ(counter.count, c.events) << c.what;
    }
}

TEST(ParamInfoTest, NaNSettersLeaveTheFieldsAndAStoredNaNCanBeReplaced)
{
    // The constructor stores NaN where the setters would ignore it, which is how a description can
    // come to hold one.
    CParamInfo info(kParamTypeReal, kNaN, 10, kNaN);
    CNotificationCounter counter;
    info.GetInfoChangedEvent().Connect(counter.command);
    info.SetMax(kNaN);
    EXPECT_EQ(info.GetMax(), 10);
    info.SetMin(kNaN);
    EXPECT_TRUE(std::isnan(info.GetMin()));
    EXPECT_EQ(counter.count, 0);

    // Leaving a stored NaN counts as an ordinary change, so these two setters bring two
    // notifications.
    info.SetMin(2);
    info.SetDefault(4);
    EXPECT_EQ(info.GetMin(), 2);
    EXPECT_EQ(info.GetDefault(), 4);
    EXPECT_EQ(counter.count, 2);
    // (6 - 2) / (10 - 2) = 0.5: the built-in mapper works with the new minimum and keeps nothing
    // of the NaN it started with.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(6), 0.5);
}

TEST(ParamInfoTest, TextsReadBackAndNullStaysNull)
{
    CParamInfo info(kParamTypeReal, 0, 1, 0, "Name", "Unit", "Comment");
    // The argument points into the buffer being replaced, so the new copy has to be made before
    // the old text is freed.
    info.SetName(info.GetName()); // from its own buffer
    EXPECT_STREQ(info.GetName(), "Name");
    info.SetUnit(nullptr);
    EXPECT_EQ(info.GetUnit(), nullptr);
    info.SetComment("");
    // An assertion that ends the test, because the string comparison after it needs a real
    // pointer. Empty and null are separate states: "" must not turn into null.
    ASSERT_NE(info.GetComment(), nullptr);
    EXPECT_STREQ(info.GetComment(), "");
}

TEST(ParamInfoTest, ConverterOwnership)
{
    int destroyed = 0;
    auto* c = new CTracedConverter("c", &destroyed);
    // Lives on the stack, so it may be passed in solely as not owned; deleting it would be an
    // error. Declared outside the block, it outlives the description that refers to it.
    CTracedConverter d("d", &destroyed);
    {
        CParamInfo info;
        CNotificationCounter counter;
        info.GetInfoChangedEvent().Connect(counter.command);
        info.SetValueToText(c, true);
        // Releasing the old converter without comparing pointers would delete the very object
        // being installed. The call still notifies, hence the count of 2.
        info.SetValueToText(c, true); // the same object again: kept
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(counter.count, 2);
        EXPECT_EQ(Display(info, 0), "c");
        info.SetValueToText(&d, false); // replaces the owned one
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(Display(info, 0), "d");
        // The value 0.5 prints as "0.50" afterwards, so null never leaves the description without
        // a converter.
        info.SetValueToText(nullptr, false); // back to a converter of its own
        EXPECT_EQ(Display(info, 0.5), "0.50");
        // Puts d back so that the description is destroyed while holding an object it does not
        // own; deleting it would raise the count to 2.
        info.SetValueToText(&d, false);
    }
    // Not owned: the description leaves it alone.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Display(CParamInfo(), 1), "1.00");
}

TEST(ParamInfoTest, MapperOwnership)
{
    int destroyed = 0;
    auto* m = new CTracedMapper(1, &destroyed);
    // Never handed over as owned, and it outlives the description for the same reason as d in the
    // converter test.
    CTracedMapper n(2, &destroyed);
    {
        CParamInfo info(kParamTypeReal, 0, 10, 0);
        info.SetPositionMapper(m, true);
        info.SetPositionMapper(m, true);
        EXPECT_EQ(destroyed, 0);
        // The offsets tell the mappers apart: m gives 1 + 1 = 2 here, n gives 1 + 2 = 3 further
        // down.
        EXPECT_EQ(info.GetPositionMapper().ValueToPosition(1), 2);
        info.SetPositionMapper(&n, false);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(info.GetPositionMapper().ValueToPosition(1), 3);
        info.SetPositionMapper(nullptr, true); // the built-in mapper, never owned
        EXPECT_TRUE(info.UsesBuiltInPositionMapper());
        EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(5), 0.5);
        // Handing the built-in mapper back as owned must not delete a member.
        info.SetPositionMapper(const_cast<IParamPositionMapper*>(&info.GetPositionMapper()), true);
        EXPECT_TRUE(info.UsesBuiltInPositionMapper());
    }
    // The one deletion is that of m; n is still alive at this point.
    EXPECT_EQ(destroyed, 1);
}

TEST(ParamInfoTest, CopyConstructorClonesStrategiesAndNotifiesNothing)
{
    // Both descriptions live on the heap so that the test can destroy either one first.
    auto original = std::make_unique<CParamInfo>(kParamTypeReal, 20, 20000, 1000, "Frequency", "Hz", "Cut-off",
                                                 new CTracedConverter("freq", nullptr),
                                                 new CLogPositionMapper(kParamTypeReal, 20, 20000));
    CNotificationCounter counter;
    original->GetInfoChangedEvent().Connect(counter.command);

    auto copy = std::make_unique<CParamInfo>(*original);
    EXPECT_EQ(counter.count, 0);
    EXPECT_STREQ(copy->GetName(), "Frequency");
    EXPECT_STREQ(copy->GetUnit(), "Hz");
    EXPECT_STREQ(copy->GetComment(), "Cut-off");
    EXPECT_EQ(copy->GetMin(), 20);
    EXPECT_EQ(copy->GetMax(), 20000);
    EXPECT_EQ(copy->GetDefault(), 1000);
    // Different addresses mean the strategies were cloned. Sharing them would leave one
    // description with a dangling pointer once the other had deleted its own.
    EXPECT_NE(&copy->GetValueToText(), &original->GetValueToText());
    EXPECT_NE(&copy->GetPositionMapper(), &original->GetPositionMapper());
    // The geometric mean of 20 and 20000, about 632, is the midpoint of a logarithmic scale; a
    // linear mapper would put it near 0.03.
    EXPECT_NEAR(copy->GetPositionMapper().ValueToPosition(std::sqrt(20.0 * 20000.0)), 0.5, 1e-12);

    // The copy's event is its own.
    copy->SetName("Copy");
    EXPECT_EQ(counter.count, 0);
    EXPECT_STREQ(original->GetName(), "Frequency");

    // Destroying the copy leaves the original working, and the other way round.
    copy.reset();
    EXPECT_EQ(Display(*original, 1), "freq");
    // log(2000 / 20) / log(20000 / 20) = 2 / 3.
    EXPECT_NEAR(original->GetPositionMapper().ValueToPosition(2000), 2.0 / 3.0, 1e-12);
    CParamInfo second(*original);
    original.reset();
    EXPECT_EQ(Display(second, 1), "freq");
    // 20 * 1000^(1/3) = 200, the reverse of the same scale, computed after the original is gone.
    EXPECT_NEAR(second.GetPositionMapper().PositionToValue(1.0 / 3.0), 200, 1e-9);
}

TEST(ParamInfoTest, CopyOfBuiltInMapperKeepsTheClonedRange)
{
    CParamInfo original(kParamTypeReal, 0, 10, 0);
    CParamInfo copy(original);
    // The copy holds a clone of the built-in mapper as if it were a custom one, so its later range
    // and type changes do not reach that mapper.
    EXPECT_FALSE(copy.UsesBuiltInPositionMapper());
    EXPECT_DOUBLE_EQ(copy.GetPositionMapper().ValueToPosition(5), 0.5);

    copy.SetMax(20);
    copy.SetMin(-10);
    copy.SetType(kParamTypeInteger);
    EXPECT_EQ(copy.GetMin(), -10);
    EXPECT_EQ(copy.GetMax(), 20);
    // The clone still maps over 0..10 as a real parameter.
    EXPECT_DOUBLE_EQ(copy.GetPositionMapper().ValueToPosition(5), 0.5);
    // Position 0.26 in 0..10 is 2.6 and stays unrounded. A mapper that followed the copy would
    // work over -10..20 as an integer and give -2.
    EXPECT_DOUBLE_EQ(copy.GetPositionMapper().PositionToValue(0.26), 2.6);

    // The original still uses its own built-in mapper and follows.
    original.SetMax(20);
    EXPECT_DOUBLE_EQ(original.GetPositionMapper().ValueToPosition(5), 0.25);

    // The same holds for CopyFrom.
    CParamInfo target(kParamTypeReal, 0, 1, 0);
    target.CopyFrom(original);
    target.SetMax(40);
    // The clone was taken while the original ran over 0..20, so 5 maps to 0.25. Following the new
    // maximum of 40 would give 0.125.
    EXPECT_DOUBLE_EQ(target.GetPositionMapper().ValueToPosition(5), 0.25);
}

TEST(ParamInfoTest, CopyFromCopiesEverythingThenNotifiesOnce)
{
    const CParamInfo source(kParamTypeInteger, -5, 5, 1, "Steps", "st", "Transpose",
                            new CTracedConverter("steps", nullptr), new CTracedMapper(10, nullptr));
    // Shared by the target's converter and mapper, so 2 means that both were deleted.
    int destroyed = 0;
    CParamInfo target(kParamTypeReal, 0, 1, 0, "Old", nullptr, nullptr, new CTracedConverter("old", &destroyed),
                      new CTracedMapper(0, &destroyed));

    CNotificationCounter counter;
    std::string seenAtNotify;
    // Reads the whole description from inside the notification. If the event fired before the last
    // field was copied, an old value would show up in the string.
    counter.onNotify = [&]() {
        // The target starts with a null unit and comment, and appending null to a string is
        // undefined, so this relies on both texts having been copied by now.
        seenAtNotify = std::string(target.GetName()) + "|" + target.GetUnit() + "|" + target.GetComment() + "|" +
                       std::to_string(target.GetType()) + "|" + std::to_string(target.GetMin()) + "|" +
                       std::to_string(target.GetMax()) + "|" + std::to_string(target.GetDefault()) + "|" +
                       Display(target, 0) + "|" + std::to_string(target.GetPositionMapper().ValueToPosition(0));
    };
    target.GetInfoChangedEvent().Connect(counter.command);

    target.CopyFrom(source);
    EXPECT_EQ(counter.count, 1);
    // The 1 after the texts is the number of the integer type; the last part is position 0 + 10
    // from the cloned mapper.
    EXPECT_EQ(seenAtNotify, "Steps|st|Transpose|1|-5.000000|5.000000|1.000000|steps|10.000000");
    // The old owned strategies are gone; the new ones are clones.
    EXPECT_EQ(destroyed, 2);
    EXPECT_NE(&target.GetValueToText(), &source.GetValueToText());
    EXPECT_NE(&target.GetPositionMapper(), &source.GetPositionMapper());

    // A copy of itself stays intact.
    target.CopyFrom(target);
    // Source and target were the same object, so texts and strategies have to be duplicated before
    // the old ones are released. The self-copy still notifies, which takes the count to 2.
    EXPECT_STREQ(target.GetName(), "Steps");
    EXPECT_EQ(Display(target, 0), "steps");
    EXPECT_EQ(counter.count, 2);
}

TEST(ParamInfoTest, AssignmentGoesThroughCopyFrom)
{
    // Counts calls to the virtual CopyFrom. Assigning through a base reference then shows whether
    // the base operator= reaches an override in a derived class.
    class CCountingParamInfo : public CParamInfo
    {
    public:
        using CParamInfo::operator=;
        void CopyFrom(const IConstParamInfo& other) override
        {
            ++copies;
            // The qualified name calls the base version directly; an unqualified call would
            // recurse without end.
            CParamInfo::CopyFrom(other);
        }
        int copies = 0;
    };

    CCountingParamInfo target;
    CParamInfo& base = target;
    base = CParamInfo(kParamTypeBoolean, 0, 1, 1, "Bypass");
    EXPECT_EQ(target.copies, 1);
    EXPECT_STREQ(target.GetName(), "Bypass");

    const CForeignParamInfo foreign;
    // Assignment from the plain read interface passes through the same override, raising the count
    // from 1 to 2.
    base = static_cast<const IConstParamInfo&>(foreign);
    EXPECT_EQ(target.copies, 2);
    EXPECT_STREQ(target.GetName(), "Foreign");
}

TEST(ParamInfoTest, BuildsFromAnyReadInterface)
{
    const CForeignParamInfo foreign;
    CParamInfo info(static_cast<const IConstParamInfo&>(foreign));
    EXPECT_STREQ(info.GetName(), "Foreign");
    EXPECT_EQ(info.GetComment(), nullptr);
    EXPECT_STREQ(info.GetUnit(), "Hz");
    EXPECT_EQ(info.GetType(), kParamTypeInteger);
    EXPECT_EQ(info.GetMin(), 10);
    EXPECT_EQ(info.GetMax(), 1000);
    EXPECT_EQ(info.GetDefault(), 40);
    // The traced converter ignores the value, so this text can come from nothing but a clone of
    // the foreign converter.
    EXPECT_EQ(Display(info, 3), "foreign text");
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().ValueToPosition(100), 0.5);
    // The description holds its own mapper and does not lean on the one inside foreign.
    EXPECT_NE(&info.GetPositionMapper(), &foreign.GetPositionMapper());
}

} // namespace
