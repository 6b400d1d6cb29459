/*
 * Checks two captured text objects that differ in when they notify: CCaptureString compares the
 * request with the stored text and stays silent if they match, while CCaptureText announces every
 * set. When the text differs, CCaptureString stores it through the virtual ApplyValue and then
 * fires the event. A listener reads the text back during each event, so the logs show what was
 * stored by then. Both classes turn null into the empty text and accept pointers into their own
 * buffer.
 */
#include "datamodel/capture/CapturedString.h"

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedText.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

// Counts the hook's calls and stores the text upper-cased, as a derived class
// that reshapes the text would.
class CUpperCaseString : public CCaptureString
{
public:
    using CCaptureString::CCaptureString;
    int applied = 0;

protected:
    void ApplyValue(const char* text) override
    {
        ++applied;
        // A std::string cannot be built from null, so null becomes the empty text.
        std::string upper(text != nullptr ? text : "");
        // toupper is undefined for negative char values, hence the detour through unsigned char.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The pointer leads into a local string and is valid only during this call.
        CCaptureString::ApplyValue(upper.c_str());
    }
};

// The log is declared after the objects it watches, so it lets go of their
// events before they are destroyed.
template <class Object>
void Watch(CEventLog& log, Object& object)
{
    // object is captured by reference and has to outlive the connection; its text is copied, as a
    // later set may replace the buffer.
    log.Watch(object.GetValueChangedEvent(), "changed", [&object] { return std::string(object.GetValue()); });
}

TEST(CapturedString, ConstructionNeverGivesANullText)
{
    CConstCaptureString fromNull(nullptr);
    CConstCaptureString fromText("abc");
    CCaptureString writable;
    CCaptureText text(nullptr);
    ASSERT_NE(nullptr, fromNull.GetValue());
    EXPECT_STREQ("", fromNull.GetValue());
    EXPECT_STREQ("abc", fromText.GetValue());
    EXPECT_STREQ("", writable.GetValue());
    ASSERT_NE(nullptr, text.GetValue());
    EXPECT_STREQ("", text.GetValue());

    // The description starts empty, default text included.
    const IConstStringInfo& info = fromText.GetInfo();
    EXPECT_STREQ("", info.GetName());
    EXPECT_STREQ("", info.GetComment());
    ASSERT_NE(nullptr, info.GetDefaultValue());
    EXPECT_STREQ("", info.GetDefaultValue());
    EXPECT_FALSE(fromText.IsCaptured());
}

struct SStringSetCase
{
    const char* initial;
    const char* request;
    const char* stored;
    // Whether exactly one value-changed event is expected; otherwise none.
    bool fires;
};

TEST(CapturedString, StringObjectNotifiesOnlyWhenTheTextChanges)
{
    const SStringSetCase cases[] = {
        {"", nullptr, "", false},   // null counts as the empty text
        {"", "", "", false},
        {"abc", nullptr, "", true}, // null empties a text
        {"abc", "abc", "abc", false},
        {"abc", "abd", "abd", true},
        {"abc", "ab", "ab", true},
        {"abc", "ABC", "ABC", true}, // byte-wise: case matters
    };
    for (const SStringSetCase& c : cases)
    {
        // Adding a null char pointer to a std::string is undefined, so null gets a readable name.
        SCOPED_TRACE(std::string(c.initial) + " <- " + (c.request != nullptr ? c.request : "(null)"));
        CCaptureString string(c.initial);
        CEventLog log;
        Watch(log, string);
        string.SetValue(c.request);
        EXPECT_STREQ(c.stored, string.GetValue());
        EXPECT_EQ(c.fires ? Log{std::string("changed:") + c.stored} : Log{}, log.Entries());
    }
}

TEST(CapturedString, HookRunsOnlyForAChangedTextAndBeforeTheEvent)
{
    // Given in upper case already, because a virtual call in a base constructor would not reach
    // this class's ApplyValue.
    CUpperCaseString string("ABC");
    CEventLog log;
    Watch(log, string);

    string.SetValue("ABC");
    EXPECT_EQ(0, string.applied);

    string.SetValue("abc"); // differs from "ABC": the hook stores "ABC" again, and still fires
    string.SetValue("xyz");
    EXPECT_EQ(2, string.applied);
    EXPECT_STREQ("XYZ", string.GetValue());
    EXPECT_EQ((Log{"changed:ABC", "changed:XYZ"}), log.Entries());
}

TEST(CapturedString, TextsFromTheObjectsOwnBuffer)
{
    CCaptureString string("hello");
    CCaptureText text("world");
    CEventLog log;
    Watch(log, string);
    string.SetValue(string.GetValue());     // equal: nothing
    // The source "llo" lies inside the buffer being replaced, so it has to be copied before that
    // buffer is freed or overwritten.
    string.SetValue(string.GetValue() + 2); // a tail of its own buffer
    EXPECT_STREQ("llo", string.GetValue());

    Watch(log, text);
    text.SetValue(text.GetValue() + 1);
    // Setting the same text again still adds an entry here, unlike the equal set on string above.
    text.SetValue(text.GetValue());
    EXPECT_STREQ("orld", text.GetValue());
    EXPECT_EQ((Log{"changed:llo", "changed:orld", "changed:orld"}), log.Entries());
}

TEST(CapturedString, DescriptionChangesDoNotTouchTheValue)
{
    CCaptureString string("value");
    CEventLog log;
    Watch(log, string);
    int infoChanges = 0;
    Testing::CFunctionCommand countInfo([&infoChanges] { ++infoChanges; });
    string.GetInfo().GetInfoChangedEvent().Connect(countInfo);

    CStringInfo& info = string.GetInfo();
    info.SetName("Title");
    info.SetComment("Shown on top");
    info.SetDefaultValue("untitled");
    string.GetInfo().GetInfoChangedEvent().DisconnectAll(&countInfo);

    EXPECT_EQ(3, infoChanges);
    EXPECT_STREQ("value", string.GetValue());
    // The const overload gives the read-only view of the same description, so the edit shows
    // there.
    EXPECT_STREQ("untitled", static_cast<const CCaptureString&>(string).GetInfo().GetDefaultValue());
    EXPECT_TRUE(log.Entries().empty());
}

TEST(CapturedString, CapturedTextNotifiesOnEverySet)
{
    CCaptureText text("abc");
    CEventLog log;
    Watch(log, text);
    text.SetValue("abc");
    text.SetValue("abc");
    text.SetValue(nullptr);
    text.SetValue(nullptr);
    // A long text and then a short one: nothing of the long one may remain behind the "x".
    text.SetValue("a much longer text than before");
    text.SetValue("x");
    EXPECT_EQ((Log{"changed:abc", "changed:abc", "changed:", "changed:", "changed:a much longer text than before",
                   "changed:x"}),
              log.Entries());
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
