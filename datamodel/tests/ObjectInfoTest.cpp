/*
 * Checks how CObjectInfo stores, copies, compares and announces its two texts. Each notification
 * test connects a CNotificationCounter to the changed event and reads the running total after
 * every step, so an expected count includes the events of earlier steps. CForeignInfo supplies
 * sources that are not CObjectInfo and can answer null, while CDerivedInfo reveals whether an
 * operation goes through the virtual CopyFrom.
 */
#include "datamodel/objects/ObjectInfo.h"

#include "foundation/core/Command.h"

#include <gtest/gtest.h>

using Tavrel::Core::TCommand;
using Tavrel::DataModel::CObjectInfo;
using Tavrel::DataModel::IConstObjectInfo;

namespace {

// The command is bound to this object's address, so a connected counter has to stay where it was
// built.
struct CNotificationCounter
{
    int count = 0;
    void OnNotify() { ++count; }
    TCommand<CNotificationCounter> command{this, &CNotificationCounter::OnNotify};
};

// A description from elsewhere that may answer null texts.
class CForeignInfo : public virtual IConstObjectInfo
{
public:
    // Keeps the bare pointers, so the texts must outlive the object; the string literals used here
    // do.
    CForeignInfo(const char* name, const char* comment) : m_name(name), m_comment(comment) {}
    const char* GetName() const override { return m_name; }
    const char* GetComment() const override { return m_comment; }
    Tavrel::Core::IEventProvider& GetInfoChangedEvent() const override { return m_event; }

private:
    const char* m_name;
    const char* m_comment;
    // Mutable because the const getter hands out a non-const reference to it.
    mutable Tavrel::Core::CEventProvider m_event;
};

class CDerivedInfo : public CObjectInfo
{
public:
    using CObjectInfo::CObjectInfo;
    using CObjectInfo::operator=;
    void CopyFrom(const IConstObjectInfo& other) override
    {
        // Counts only calls that arrive by virtual dispatch; a call qualified with CObjectInfo::
        // bypasses this and leaves the count alone.
        ++copyCalls;
        CObjectInfo::CopyFrom(other);
    }
    void CopyTextsQuietly(const IConstObjectInfo& other) { CopyNameAndComment(other); }
    int copyCalls = 0;
};

TEST(ObjectInfoTest, NullTextsReadAsEmptyStrings)
{
    CObjectInfo info(nullptr, nullptr);
    ASSERT_NE(info.GetName(), nullptr);
    ASSERT_NE(info.GetComment(), nullptr);
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetComment(), "");

    info.SetName("Gain");
    info.SetComment("Output level");
    EXPECT_STREQ(info.GetName(), "Gain");
    EXPECT_STREQ(info.GetComment(), "Output level");
    // Null after a real text has to clear it: the name must read "" again, not "Gain".
    info.SetName(nullptr);
    info.SetComment(nullptr);
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetComment(), "");
}

TEST(ObjectInfoTest, TextSettersNotifyOnEveryCall)
{
    CObjectInfo info("Gain", "Level");
    CNotificationCounter counter;
    info.GetInfoChangedEvent().Connect(counter.command);

    info.SetName("Gain"); // unchanged: still one event
    EXPECT_EQ(counter.count, 1);
    info.SetName("Drive");
    EXPECT_EQ(counter.count, 2);
    // Both calls write the text already held and still count, so the total goes from 2 to 4.
    info.SetComment("Level");
    info.SetComment("Level");
    EXPECT_EQ(counter.count, 4);
    EXPECT_STREQ(info.GetName(), "Drive");
}

TEST(ObjectInfoTest, CopyFromNotifiesOnceAndQuietCopyNever)
{
    CDerivedInfo target("a", "b");
    CNotificationCounter counter;
    target.GetInfoChangedEvent().Connect(counter.command);

    CObjectInfo source("Frequency", "Cut-off");
    // The qualified call runs the base version directly. Two texts change, yet one event is
    // expected, unlike two separate setter calls.
    target.CObjectInfo::CopyFrom(source);
    EXPECT_EQ(counter.count, 1);
    EXPECT_STREQ(target.GetName(), "Frequency");
    EXPECT_STREQ(target.GetComment(), "Cut-off");

    CObjectInfo other("Q", "Resonance");
    target.CopyTextsQuietly(other);
    // Still the 1 from CopyFrom: the texts were replaced without an event.
    EXPECT_EQ(counter.count, 1);
    EXPECT_STREQ(target.GetName(), "Q");
    EXPECT_STREQ(target.GetComment(), "Resonance");

    // Copying from itself keeps the texts.
    target.CObjectInfo::CopyFrom(target);
    EXPECT_STREQ(target.GetName(), "Q");
    // Copying from itself notifies like any other copy: 1 before, 2 now.
    EXPECT_EQ(counter.count, 2);
}

TEST(ObjectInfoTest, CopyConstructorTakesNoListenersAndNotifiesNobody)
{
    CObjectInfo source("Mix", "Dry/wet");
    CNotificationCounter sourceCounter;
    source.GetInfoChangedEvent().Connect(sourceCounter.command);

    CObjectInfo copy(source);
    EXPECT_STREQ(copy.GetName(), "Mix");
    EXPECT_STREQ(copy.GetComment(), "Dry/wet");
    // A listener carried over by the copy would be called by this write and raise sourceCounter
    // above 0.
    copy.SetName("Other");
    EXPECT_EQ(sourceCounter.count, 0);
    EXPECT_STREQ(source.GetName(), "Mix");
}

TEST(ObjectInfoTest, AssignmentKeepsTargetListenersAndNotifiesOnceThroughCopyFrom)
{
    CDerivedInfo target("old", "old comment");
    CNotificationCounter targetCounter;
    target.GetInfoChangedEvent().Connect(targetCounter.command);

    CObjectInfo source("new", "new comment");
    CNotificationCounter sourceCounter;
    source.GetInfoChangedEvent().Connect(sourceCounter.command);

    // Assigning through the base reference selects CObjectInfo's operator, while CopyFrom is still
    // dispatched to CDerivedInfo; that is how copyCalls reaches 1.
    CObjectInfo& base = target;
    base = source; // copy assignment between CObjectInfo objects
    EXPECT_EQ(target.copyCalls, 1);
    EXPECT_EQ(targetCounter.count, 1);
    EXPECT_EQ(sourceCounter.count, 0);
    EXPECT_STREQ(target.GetName(), "new");

    CForeignInfo foreign("foreign", "text");
    // The cast makes the source a plain IConstObjectInfo, so this exercises assignment from the
    // interface. It too must go through the virtual CopyFrom and fire once.
    base = static_cast<const IConstObjectInfo&>(foreign);
    EXPECT_EQ(target.copyCalls, 2);
    EXPECT_EQ(targetCounter.count, 2);
    EXPECT_STREQ(target.GetComment(), "text");

    // A null text of the source arrives as the empty string.
    CForeignInfo empty(nullptr, nullptr);
    base = static_cast<const IConstObjectInfo&>(empty);
    EXPECT_STREQ(target.GetName(), "");
    EXPECT_STREQ(target.GetComment(), "");
}

TEST(ObjectInfoTest, IsEqualComparesTextsWhateverTheClass)
{
    struct SCase
    {
        const char* name;
        const char* comment;
        bool equal;
    };
    // Each unequal row differs in one text only: by letter case, by a missing last letter, or by a
    // null.
    const SCase cases[] = {
        {"Gain", "Level", true},   {"Gain", "level", false}, {"Gai", "Level", false},
        {nullptr, "Level", false}, {"Gain", nullptr, false},
    };
    const CObjectInfo info("Gain", "Level");
    for (const SCase& c : cases)
    {
        const CForeignInfo other(c.name, c.comment);
        EXPECT_EQ(info.IsEqual(other), c.equal) << (c.name ? c.name : "(null)") << " / "
                                                << (c.comment ? c.comment : "(null)");
    }

    // An empty name differs from a name that is null.
    const CObjectInfo unnamed(nullptr, nullptr);
    // Although unnamed was built from nulls, it holds empty strings, so it equals "" but not a
    // foreign null. Two CObjectInfo objects cannot differ this way, as the last check shows.
    EXPECT_FALSE(unnamed.IsEqual(CForeignInfo(nullptr, nullptr)));
    EXPECT_TRUE(unnamed.IsEqual(CForeignInfo("", "")));
    EXPECT_TRUE(unnamed.IsEqual(CObjectInfo("", nullptr)));
}

} // namespace
