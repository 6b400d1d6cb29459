/*
 * Checks a string parameter's description, which adds a default text to the name and comment of a
 * general object description. The central rule is what a copy carries: CopyFrom and assignment
 * between string descriptions transfer the default text, whereas constructing from another
 * description, or copying through the general object interface, transfers name and comment only.
 * CListened attaches a counter to a description's change event, so the tests can also pin down how
 * often each operation notifies and that the source stays silent. Null, the object's own text and
 * self-copies are covered as edge cases.
 */
#include "datamodel/objects/StringInfo.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/core/DynamicVector.h"

using Tavrel::Core::ICommand;
using Tavrel::DataModel::CObjectInfo;
using Tavrel::DataModel::IConstObjectInfo;
using Tavrel::DataModel::Objects::CStringInfo;
using Tavrel::DataModel::Objects::IConstStringInfo;

namespace {

// Connected as a listener, it counts how often the event fires.
struct CCounter : ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// Connects a counter to a description for the lifetime of the fixture object.
struct CListened
{
    // Connecting in the constructor body guarantees that the counter is already built. A const
    // description is enough, as its event is reachable through the const interface.
    explicit CListened(const IConstObjectInfo& info) : m_info(info) { m_info.GetInfoChangedEvent().Connect(counter); }
    // The event refers to the counter inside this object, so it has to be disconnected before the
    // counter goes away. For that the description must still exist: declare the listener after it.
    ~CListened() { m_info.GetInfoChangedEvent().DisconnectAll(&counter); }
    CCounter counter;

private:
    const IConstObjectInfo& m_info;
};

// The caller owns the result. The setters run before anyone can be listening, so counters attached
// later start from 0.
CStringInfo* MakeInfo(const char* name, const char* comment, const char* defaultText)
{
    CStringInfo* info = new CStringInfo();
    info->SetName(name);
    info->SetComment(comment);
    info->SetDefaultValue(defaultText);
    return info;
}

} // namespace

TEST(StringInfoTest, FreshDescriptionHasEmptyTextsNeverNull)
{
    CStringInfo info;
    ASSERT_NE(info.GetName(), nullptr);
    ASSERT_NE(info.GetComment(), nullptr);
    ASSERT_NE(info.GetDefaultValue(), nullptr);
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetComment(), "");
    EXPECT_STREQ(info.GetDefaultValue(), "");
    // The same answer through the read interface.
    const IConstStringInfo& view = info;
    EXPECT_STREQ(view.GetDefaultValue(), "");
}

TEST(StringInfoTest, SetDefaultValueNotifiesOnEveryCallAndNullEmpties)
{
    CStringInfo info;
    CListened listened(info);

    info.SetDefaultValue("abc");
    EXPECT_STREQ(info.GetDefaultValue(), "abc");
    EXPECT_EQ(listened.counter.count, 1);

    // The same text again still notifies; there is no comparison with the stored one.
    info.SetDefaultValue("abc");
    EXPECT_EQ(listened.counter.count, 2);

    info.SetDefaultValue(nullptr);
    ASSERT_NE(info.GetDefaultValue(), nullptr);
    EXPECT_STREQ(info.GetDefaultValue(), "");
    EXPECT_EQ(listened.counter.count, 3);

    // Setting the stored text from its own buffer keeps it.
    info.SetDefaultValue("loop");
    // The argument points into the buffer that is about to be replaced, so the setter must not
    // release that buffer before it has taken the text.
    info.SetDefaultValue(info.GetDefaultValue());
    EXPECT_STREQ(info.GetDefaultValue(), "loop");
}

TEST(StringInfoTest, ConstructionFromDescriptionTakesNameAndCommentOnly)
{
    std::unique_ptr<CStringInfo> source(MakeInfo("Label", "Shown text", "hello"));
    CListened sourceListened(*source);

    // Both the copy constructor and the constructor from the object-info part
    // leave the default text empty and fire nothing.
    CStringInfo copy(*source);
    // The cast selects the constructor that takes the general interface; without it the copy
    // constructor would be called again.
    CStringInfo fromBase(static_cast<const IConstObjectInfo&>(*source));
    // The source's default text is "hello", so an empty result shows that it was left out, not
    // that there was nothing to copy.
    for (const CStringInfo* made : {&copy, &fromBase})
    {
        EXPECT_STREQ(made->GetName(), "Label");
        EXPECT_STREQ(made->GetComment(), "Shown text");
        EXPECT_STREQ(made->GetDefaultValue(), "");
    }
    EXPECT_EQ(sourceListened.counter.count, 0);

    // The copy has its own event: its changes never reach the source's
    // listeners.
    copy.SetDefaultValue("x");
    copy.SetName("y");
    EXPECT_EQ(sourceListened.counter.count, 0);

    // A description of another kind gives its name and comment.
    CObjectInfo plain("Plain", "comment");
    // The source has no default text at all here, so the new description can only start with an
    // empty one.
    CStringInfo fromPlain(plain);
    EXPECT_STREQ(fromPlain.GetName(), "Plain");
    EXPECT_STREQ(fromPlain.GetComment(), "comment");
}

TEST(StringInfoTest, CopyOperationsCopyAllFieldsAndNotifyOnce)
{
    std::unique_ptr<CStringInfo> source(MakeInfo("Name", "Comment", "Default"));

    struct SCase
    {
        const char* what;
        // Lambdas without captures convert to this pointer type, which lets one loop run every
        // form of copying.
        void (*copy)(CStringInfo& target, const CStringInfo& source);
    };
    // The casts pick the overload: without them, both CopyFrom rows and both assignment rows could
    // end up in the same function.
    const SCase cases[] = {
        {"CopyFrom(CStringInfo)", [](CStringInfo& t, const CStringInfo& s) { t.CopyFrom(s); }},
        {"CopyFrom(IConstStringInfo)",
         [](CStringInfo& t, const CStringInfo& s) { t.CopyFrom(static_cast<const IConstStringInfo&>(s)); }},
        {"operator=(CStringInfo)", [](CStringInfo& t, const CStringInfo& s) { t = s; }},
        {"operator=(IConstStringInfo)",
         [](CStringInfo& t, const CStringInfo& s) { t = static_cast<const IConstStringInfo&>(s); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CStringInfo target;
        // Gives the copy something to overwrite, and comes before the listener is attached so that
        // it is not counted.
        target.SetDefaultValue("old");
        CListened listened(target);
        CListened sourceListened(*source);

        c.copy(target, *source);
        EXPECT_STREQ(target.GetName(), "Name");
        EXPECT_STREQ(target.GetComment(), "Comment");
        EXPECT_STREQ(target.GetDefaultValue(), "Default");
        // Three fields change but listeners hear of it once, not once for each field.
        EXPECT_EQ(listened.counter.count, 1);
        EXPECT_EQ(sourceListened.counter.count, 0);
    }
}

TEST(StringInfoTest, ObjectInfoCopyTakesNameAndCommentOnly)
{
    std::unique_ptr<CStringInfo> source(MakeInfo("Name", "Comment", "Default"));
    CStringInfo target;
    target.SetDefaultValue("kept");
    CListened listened(target);

    // Seen as a general object description, the target has no default text to copy, even though
    // source and target are both string descriptions. A maintainer who copies through the base
    // type therefore keeps the target's "kept".
    CObjectInfo& base = target;
    base.CopyFrom(static_cast<const IConstObjectInfo&>(*source));
    EXPECT_STREQ(target.GetName(), "Name");
    EXPECT_STREQ(target.GetDefaultValue(), "kept");
    EXPECT_EQ(listened.counter.count, 1);

    base = static_cast<const IConstObjectInfo&>(*source);
    EXPECT_STREQ(target.GetDefaultValue(), "kept");
    EXPECT_EQ(listened.counter.count, 2);
}

TEST(StringInfoTest, CopyOntoItselfKeepsFieldsAndNotifiesOnce)
{
    std::unique_ptr<CStringInfo> info(MakeInfo("Name", "Comment", "Default"));
    CListened listened(*info);
    // As the source is the target, each text has to survive being replaced by itself.
    info->CopyFrom(*info);
    *info = *info;
    EXPECT_STREQ(info->GetName(), "Name");
    EXPECT_STREQ(info->GetComment(), "Comment");
    EXPECT_STREQ(info->GetDefaultValue(), "Default");
    // One notification for CopyFrom and one for the assignment; neither skips the self-copy.
    EXPECT_EQ(listened.counter.count, 2);
}

TEST(StringInfoTest, GrowingVectorKeepsDefaultTexts)
{
    // The copier decides how elements are carried over when the vector grows. It matters for this
    // type, because copy construction leaves the default text empty and would silently lose it.
    typedef Tavrel::Core::TDynamicVector<CStringInfo, Tavrel::Core::CExpGrowthStrategy,
                                         Tavrel::Core::TEqualOperatorCopier>
        CStringInfoVector;
    CStringInfoVector infos;
    infos.SetSize(1, false);
    infos[0].SetName("first");
    infos[0].SetDefaultValue("one");
    // Growing from 1 to 40 elements must keep both texts of the first one and leave the new
    // elements with empty defaults.
    infos.SetSize(40, false);
    EXPECT_STREQ(infos[0].GetName(), "first");
    EXPECT_STREQ(infos[0].GetDefaultValue(), "one");
    EXPECT_STREQ(infos[39].GetDefaultValue(), "");
}
