#include "foundation/core/Value.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "datamodel/binding/tests/support/BindingTestDoubles.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace {

using Testing::CEventLog;
using Testing::CTagFunction;
using Testing::CTagProperty;
using Testing::CTagSurface;
using Testing::LiveTaggedValues;
using Testing::TagOf;

// The object form, once for each interface it serves.
template <class Tagged, class X>
struct TObjectKind
{
    typedef Tagged TaggedType;
    typedef X Interface;
};

template <class Kind>
class ObjectHolderTest : public ::testing::Test
{
};

typedef ::testing::Types<TObjectKind<CTagFunction, Math::IFunction>, TObjectKind<CTagSurface, Math::IBinaryFunction>,
                         TObjectKind<CTagProperty, Objects::IDynamicPropertyValue>>
    ObjectKinds;
TYPED_TEST_SUITE(ObjectHolderTest, ObjectKinds);

TYPED_TEST(ObjectHolderTest, EverySetNotifiesAndKeepsOneClone)
{
    typedef typename TypeParam::Interface X;
    const int live = LiveTaggedValues().load();
    {
        Core::TValue<const X&, Core::CEventProvider> holder;
        EXPECT_FALSE(holder.HasValue());
        CEventLog log;
        log.Watch(holder.GetValueChangedEvent(), "value", [&] { return std::to_string(TagOf(holder.GetValue())); });

        const typename TypeParam::TaggedType value(2.0);
        holder.SetValue(value);
        holder.SetValue(value);
        EXPECT_EQ((Testing::Log{"value:2.000000", "value:2.000000"}), log.Entries());
        EXPECT_NE(static_cast<const X*>(&value), &holder.GetValue()) << "a clone, not the caller's object";
        EXPECT_EQ(live + 2, LiveTaggedValues().load()) << "the caller's value and one clone";

        // The caller frees its value at once; the clone stays.
        auto* passed = new typename TypeParam::TaggedType(5.0);
        holder.SetValue(*passed);
        delete passed;
        EXPECT_EQ(5.0, TagOf(holder.GetValue()));

        // The held clone itself, set again: cloned before it goes.
        holder.SetValue(holder.GetValue());
        EXPECT_EQ(5.0, TagOf(holder.GetValue()));
        EXPECT_EQ(live + 2, LiveTaggedValues().load());
        log.DisconnectAll();
    }
    EXPECT_EQ(live, LiveTaggedValues().load()) << "teardown frees the clone";
}

TYPED_TEST(ObjectHolderTest, AdoptTakesACopyOverWithoutCopyingOrNotifying)
{
    typedef typename TypeParam::Interface X;
    const int live = LiveTaggedValues().load();
    Core::TValue<const X&, Core::CEventProvider> holder;
    CEventLog log;
    log.Watch(holder.GetValueChangedEvent(), "value");
    holder.Adopt(new typename TypeParam::TaggedType(3.0));
    EXPECT_EQ(live + 1, LiveTaggedValues().load());
    EXPECT_EQ(3.0, TagOf(holder.GetValue()));
    holder.Clear();
    EXPECT_FALSE(holder.HasValue());
    EXPECT_EQ(live, LiveTaggedValues().load());
    EXPECT_TRUE(log.Entries().empty());
    log.DisconnectAll();
}

TEST(TextHolderTest, OnlyADifferentTextCounts)
{
    Core::TValue<const char*, Core::CEventProvider> holder;
    EXPECT_EQ(nullptr, holder.GetValue());
    CEventLog log;
    log.Watch(holder.GetValueChangedEvent(), "value",
              [&] { return holder.GetValue() != nullptr ? std::string(holder.GetValue()) : std::string("(null)"); });

    holder.SetValue(nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "null on an empty holder";

    char first[] = "abc";
    holder.SetValue(first);
    EXPECT_NE(first, holder.GetValue()) << "a copy";
    char second[] = "abc";
    holder.SetValue(second);
    holder.SetValue(holder.GetValue());
    holder.SetValue("");
    holder.SetValue(nullptr);
    EXPECT_EQ(nullptr, holder.GetValue());
    EXPECT_EQ((Testing::Log{"value:abc", "value:", "value:(null)"}), log.Entries());
    log.DisconnectAll();
}

TEST(TextHolderTest, TheCallerMayFreeOrChangeItsTextAtOnce)
{
    Core::TValue<const char*, Core::CEventProvider> holder;
    char* text = new char[4];
    std::strcpy(text, "abc");
    holder.SetValue(text);
    text[0] = 'x';
    delete[] text;
    EXPECT_STREQ("abc", holder.GetValue());

    // A text inside the held copy is copied before the copy goes.
    holder.SetValue(holder.GetValue() + 1);
    EXPECT_STREQ("bc", holder.GetValue());
}

TEST(TextHolderTest, AdoptTakesANewTextOver)
{
    Core::TValue<const char*, Core::CEventProvider> holder;
    CEventLog log;
    log.Watch(holder.GetValueChangedEvent(), "value");
    char* text = new char[3];
    std::strcpy(text, "hi");
    holder.Adopt(text);
    EXPECT_EQ(text, holder.GetValue()) << "adopted, not copied";
    holder.Adopt(text);
    holder.Adopt(nullptr);
    EXPECT_EQ(nullptr, holder.GetValue());
    EXPECT_TRUE(log.Entries().empty());
    log.DisconnectAll();
}

} // namespace
} // namespace DataModel
} // namespace Tavrel
