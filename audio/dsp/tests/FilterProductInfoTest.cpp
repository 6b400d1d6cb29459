/*
 * Checks how CFilterProductInfo stores its texts and category, answers them through the read-only
 * interface and reports changes through an event. A small command connected to that event counts
 * notifications, so the tests can tell a real change from a repeated value. Particular attention
 * goes to the short name, which falls back on the name while none is stored, and to how copying
 * and Assign treat that fallback.
 */
#include "audio/dsp/FilterProductInfo.h"

#include "foundation/core/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Tavrel::Audio::DSP::CFilterProductInfo;
using Tavrel::Audio::DSP::IConstFilterProductInfo;

namespace {

// Counts the notifications of one description's change event.
class CNotificationCounter : public Tavrel::Core::ICommand
{
public:
    // Registers itself with the event, so the description has to outlive the counter. Declaring
    // the description first achieves that, as locals are destroyed in reverse order.
    explicit CNotificationCounter(const CFilterProductInfo& info) : m_info(info)
    {
        m_info.GetChangedEvent().Connect(this);
    }
    // Disconnects before the counter goes away; otherwise the event would still refer to a
    // destroyed command.
    ~CNotificationCounter() override { m_info.GetChangedEvent().DisconnectAll(this); }

    void Execute() override { ++count; }

    int count = 0;

private:
    const CFilterProductInfo& m_info;
};

// The texts all differ, so two swapped constructor arguments cannot go unnoticed. The category
// stands between the description and the short name.
CFilterProductInfo MakeEffectInfo()
{
    return CFilterProductInfo("Vendor", "Flexible Distortion", "1.2.0", "(c) Vendor", "A distortion effect", 5,
                              "FlexDist");
}

} // namespace

TEST(FilterProductInfoTest, ConstructorStoresEveryFieldInArgumentOrder)
{
    const CFilterProductInfo info = MakeEffectInfo();
    const IConstFilterProductInfo& read = info;
    EXPECT_STREQ(read.GetVendor(), "Vendor");
    EXPECT_STREQ(read.GetName(), "Flexible Distortion");
    EXPECT_STREQ(read.GetVersion(), "1.2.0");
    EXPECT_STREQ(read.GetCopyright(), "(c) Vendor");
    EXPECT_STREQ(read.GetDescription(), "A distortion effect");
    EXPECT_STREQ(read.GetShortName(), "FlexDist");
    EXPECT_EQ(read.GetCategory(), 5);
}

TEST(FilterProductInfoTest, TextsAreCopiedAndNeverNull)
{
    char name[] = "Gain";
    const CFilterProductInfo info(nullptr, name, nullptr, nullptr, nullptr, 13, nullptr);
    // Changing the caller's buffer after construction shows whether the text was copied or only
    // pointed to.
    name[0] = 'X';
    EXPECT_STREQ(info.GetName(), "Gain");
    // The short name is left out of this list because a null one does not read as empty here: it
    // answers the name.
    for (const char* text : {info.GetVendor(), info.GetVersion(), info.GetCopyright(), info.GetDescription()})
    {
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
    }

    const CFilterProductInfo empty;
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_STREQ(empty.GetShortName(), "");
    EXPECT_EQ(empty.GetCategory(), 13);
}

TEST(FilterProductInfoTest, EmptyShortNameAnswersTheName)
{
    CFilterProductInfo info("Vendor", "Peak Meter", "1.0", "", "", 13, "");
    EXPECT_STREQ(info.GetShortName(), "Peak Meter");
    // Without a stored short name it follows the name.
    info.SetName("Meter");
    EXPECT_STREQ(info.GetShortName(), "Meter");
    // A stored short name takes precedence over the name.
    info.SetShortName("PM");
    EXPECT_STREQ(info.GetShortName(), "PM");
}

TEST(FilterProductInfoTest, SettersNotifyOnlyWhenTheValueDiffers)
{
    struct Case
    {
        const char* what;
        void (CFilterProductInfo::*set)(const char*);
        const char* current;
    };
    // The third column must repeat what MakeEffectInfo stores, as the first call below relies on
    // setting an equal value.
    const Case cases[] = {
        {"vendor", &CFilterProductInfo::SetVendor, "Vendor"},
        {"name", &CFilterProductInfo::SetName, "Flexible Distortion"},
        {"short name", &CFilterProductInfo::SetShortName, "FlexDist"},
        {"version", &CFilterProductInfo::SetVersion, "1.2.0"},
        {"copyright", &CFilterProductInfo::SetCopyright, "(c) Vendor"},
        {"description", &CFilterProductInfo::SetDescription, "A distortion effect"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFilterProductInfo info = MakeEffectInfo();
        CNotificationCounter counter(info);

        // The same text from another buffer is no change.
        const std::string same(c.current);
        (info.*c.set)(same.c_str());
        EXPECT_EQ(counter.count, 0);

        (info.*c.set)("Other");
        EXPECT_EQ(counter.count, 1);
        (info.*c.set)("Other");
        EXPECT_EQ(counter.count, 1);
    }

    // The category takes an int and does not fit the table of text setters, so it is tested on its
    // own: 5 is the current value, 13 a new one.
    CFilterProductInfo info = MakeEffectInfo();
    CNotificationCounter counter(info);
    info.SetCategory(5);
    EXPECT_EQ(counter.count, 0);
    info.SetCategory(13);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(info.GetCategory(), 13);
}

TEST(FilterProductInfoTest, SetterCopiesTheCallersText)
{
    CFilterProductInfo info = MakeEffectInfo();
    char buffer[] = "Changed";
    info.SetVendor(buffer);
    // The new text is shorter than the array, 5 bytes with its terminator against 8, so it fits.
    std::strcpy(buffer, "Gone");
    EXPECT_STREQ(info.GetVendor(), "Changed");
}

TEST(FilterProductInfoTest, AssignNotifiesOncePerChangedFieldAndOnceAtTheEnd)
{
    const CFilterProductInfo source = MakeEffectInfo();

    CFilterProductInfo identical = MakeEffectInfo();
    CNotificationCounter identicalCounter(identical);
    identical.Assign(source);
    // No field differs, so the count is just the closing notification.
    EXPECT_EQ(identicalCounter.count, 1);

    CFilterProductInfo differing("Vendor", "Other Name", "2.0", "(c) Vendor", "A distortion effect", 13,
                                 "FlexDist");
    CNotificationCounter differingCounter(differing);
    differing.Assign(source);
    // Name, version and category differ, which makes three notifications plus the closing one.
    EXPECT_EQ(differingCounter.count, 4);
    EXPECT_STREQ(differing.GetName(), "Flexible Distortion");
    EXPECT_STREQ(differing.GetVersion(), "1.2.0");
    EXPECT_EQ(differing.GetCategory(), 5);
}

TEST(FilterProductInfoTest, AssignStoresTheNameAsShortNameOfADescriptionWithoutOne)
{
    const CFilterProductInfo source("Vendor", "Gate", "1.0", "", "", 13, nullptr);
    CFilterProductInfo copy;
    // Assign reads the source through its getters, so the fallback "Gate" arrives as an ordinary
    // short name and is stored. From then on it no longer follows the name, unlike in a
    // description that never had one.
    copy.Assign(source);
    EXPECT_STREQ(copy.GetShortName(), "Gate");

    copy.SetName("Renamed");
    EXPECT_STREQ(copy.GetName(), "Renamed");
    EXPECT_STREQ(copy.GetShortName(), "Gate");

    // Two descriptions that read the same are identical for Assign, whether
    // the short name is stored or falls back on the name.
    const CFilterProductInfo sameWithoutShortName("Vendor", "Gate", "1.0", "", "", 13, nullptr);
    CFilterProductInfo target("Vendor", "Gate", "1.0", "", "", 13, nullptr);
    CNotificationCounter counter(target);
    target.Assign(sameWithoutShortName);
    // Both sides read "Gate" as short name, so storing it sends no notification of its own. That
    // it was stored nevertheless shows after the rename below.
    EXPECT_EQ(counter.count, 1);
    target.SetName("Renamed");
    EXPECT_STREQ(target.GetShortName(), "Gate");
}

TEST(FilterProductInfoTest, CopiesTakeEveryFieldButNoListener)
{
    const CFilterProductInfo withoutShortName("Vendor", "Limiter", "3.1", "(c)", "Brickwall", 1, nullptr);
    // Connected before the copies are made, so a copy that took over the listeners would be found
    // out by HasListeners.
    CNotificationCounter sourceCounter(withoutShortName);

    const CFilterProductInfo copy(withoutShortName);
    // The cast selects the constructor taking the interface instead of the copy constructor.
    const CFilterProductInfo fromInterface(static_cast<const IConstFilterProductInfo&>(withoutShortName));
    for (const CFilterProductInfo* info : {&copy, &fromInterface})
    {
        EXPECT_STREQ(info->GetVendor(), "Vendor");
        EXPECT_STREQ(info->GetName(), "Limiter");
        EXPECT_STREQ(info->GetShortName(), "Limiter");
        EXPECT_STREQ(info->GetVersion(), "3.1");
        EXPECT_STREQ(info->GetCopyright(), "(c)");
        EXPECT_STREQ(info->GetDescription(), "Brickwall");
        EXPECT_EQ(info->GetCategory(), 1);
        // HasListeners belongs to the concrete provider, hence the cast; on a reference it throws
        // if the event is of another type.
        EXPECT_FALSE(dynamic_cast<Tavrel::Core::CEventProvider&>(info->GetChangedEvent()).HasListeners());
    }
    EXPECT_EQ(sourceCounter.count, 0);
}

TEST(FilterProductInfoTest, AssignFromItselfKeepsEveryField)
{
    CFilterProductInfo info("Vendor", "Comb", "1.0", "(c)", "Comb filter", 4, nullptr);
    CNotificationCounter counter(info);
    // The short name falls back on the name here, so Assign reads text owned by the very object it
    // writes to. The fields have to survive that, and only the closing notification is sent.
    info.Assign(info);
    EXPECT_STREQ(info.GetName(), "Comb");
    EXPECT_STREQ(info.GetShortName(), "Comb");
    EXPECT_STREQ(info.GetDescription(), "Comb filter");
    EXPECT_EQ(info.GetCategory(), 4);
    EXPECT_EQ(counter.count, 1);
}
