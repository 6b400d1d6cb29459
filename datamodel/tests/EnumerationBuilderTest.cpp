/*
 * Checks a string object that turns a list such as "Low;Mid;High" into the words a parameter
 * description shows for its numbers. Setting the text installs an enumeration converter on the
 * description, and an empty text brings back the fall-back converter. While connected, the builder
 * follows the description's minimum, which gives the number of the first word. Disconnecting or
 * destroying the builder must leave the description with a usable converter that no longer depends
 * on it.
 */
#include "datamodel/controls/EnumerationBuilder.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

// The converter allocates the text and the caller releases it, so it is copied before the
// delete[].
std::string Show(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result(text != nullptr ? text : "(null)");
    delete[] text;
    return result;
}

// Makes a new object on every call, so no two builders share a fall-back. One decimal makes its
// output easy to tell from words: 1 shows as "1.0".
CParamValueToText* NewFallBack() { return new CParamValueToText("%.1f", false, "{value}"); }

// The description outlives the builder, as the model releases them.
class EnumerationBuilderTest : public ::testing::Test
{
protected:
    // The range 0 to 2 has room for three words, numbered from the minimum.
    EnumerationBuilderTest() : description(kParamTypeInteger, 0.0, 2.0, 0.0, "Mode") {}

    CParamInfo description;
};

TEST_F(EnumerationBuilderTest, WordsReplaceNumbersAndBack)
{
    CParamTextEnumValueBuilderString builder(&description, NewFallBack());
    EXPECT_STREQ("", builder.GetValue());
    EXPECT_EQ("1.0", Show(description, 1.0));

    builder.SetValue("Low;Mid;High");
    EXPECT_EQ("Low", Show(description, 0.0));
    EXPECT_EQ("Mid", Show(description, 1.0));
    EXPECT_EQ("High", Show(description, 2.0));
    // Three words from 0 cover 0, 1 and 2, so 3 has no word.
    EXPECT_EQ("Out Of Bounds", Show(description, 3.0));
    // Set to a number no word has, so that a result really written by the converter can be
    // recognised.
    double value = -1.0;
    EXPECT_TRUE(description.GetValueToText().TextToValue("high", value));
    EXPECT_EQ(2.0, value);

    // Takes effect on the converter already installed, without setting the list again: "high"
    // matched before and is refused now.
    builder.SetCaseSensitive(true);
    value = -1.0;
    EXPECT_FALSE(description.GetValueToText().TextToValue("high", value));
    EXPECT_TRUE(description.GetValueToText().TextToValue("High", value));
    EXPECT_EQ(2.0, value);

    builder.SetValue("");
    EXPECT_EQ("1.0", Show(description, 1.0));
    // The description uses the fall-back object itself and not a clone. That is why the end of the
    // builder needs the care tested further down.
    EXPECT_EQ(builder.GetFallBackConverter(), &description.GetValueToText());
}

TEST_F(EnumerationBuilderTest, AnUnchangedListIsNotAppliedAgain)
{
    CParamTextEnumValueBuilderString builder(&description, NewFallBack());
    // Watching starts after the builder is connected, so whatever its construction announces is
    // not in the log.
    CEventLog log;
    log.Watch(description.GetInfoChangedEvent(), "description");
    log.Watch(builder.GetValueChangedEvent(), "value", [&]() { return std::string(builder.GetValue()); });

    builder.SetValue("A;B;C");
    builder.SetValue("A;B;C");
    // Installing the converter announces the description first, then the
    // string announces its text.
    EXPECT_EQ((Log{"description", "value:A;B;C"}), log.Entries());
}

TEST_F(EnumerationBuilderTest, WordsFollowTheMinimum)
{
    CParamTextEnumValueBuilderString builder(&description, NewFallBack());
    builder.SetValue("A;B");
    const IParamValueToText* installed = &description.GetValueToText();

    description.SetMin(1.0);
    // The first word moves with the minimum: A goes from 0 to 1 and B from 1 to 2, which leaves 0
    // without a word.
    EXPECT_EQ(1, builder.GetEnumeration().GetFirstValue());
    EXPECT_EQ("A", Show(description, 1.0));
    EXPECT_EQ("B", Show(description, 2.0));
    EXPECT_EQ("Out Of Bounds", Show(description, 0.0));
    // The installed converter stays the same object.
    EXPECT_EQ(installed, &description.GetValueToText());
}

TEST(EnumerationBuilderFirstValueTest, MinimumRoundsHalvesAwayFromZero)
{
    struct SCase
    {
        double minimum;
        int32_t first;
    };
    // Halves go away from zero, so 0.5 gives 1 and -0.5 gives -1. Values beyond the 32-bit range,
    // infinity included, stop at its limits, and NaN counts as 0, because converting such doubles
    // directly would be undefined.
    const SCase cases[] = {
        {0.0, 0},
        {0.4, 0},
        {0.5, 1},
        {-0.4, 0},
        {-0.5, -1},
        {-1.5, -2},
        {2.6, 3},
        {1e300, std::numeric_limits<int32_t>::max()},
        {-1e300, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.minimum);
        EXPECT_EQ(c.first, CParamTextEnumValueBuilderString::FirstValueOf(c.minimum));

        CParamInfo description(kParamTypeInteger, c.minimum, c.minimum + 2.0);
        CParamTextEnumValueBuilderString builder(&description, nullptr);
        builder.SetValue("First;Second");
        // The same rule must hold on the real path, where the number is taken from the
        // description's minimum.
        EXPECT_EQ(c.first, builder.GetEnumeration().GetFirstValue());
    }

    // Numbered from -1: -1 shows the first word.
    CParamInfo description(kParamTypeInteger, -0.5, 1.0);
    CParamTextEnumValueBuilderString builder(&description, nullptr);
    builder.SetValue("First;Second");
    EXPECT_EQ("First", Show(description, -1.0));
    EXPECT_EQ("Second", Show(description, 0.0));
}

TEST_F(EnumerationBuilderTest, WithoutFallBackTheEmptyListShowsOutOfBounds)
{
    description.SetValueToText(new CParamValueToText("%.2f", false, "{value} x"), true);
    CParamTextEnumValueBuilderString builder(&description, nullptr);
    // Until a list is set the description keeps the converter it had.
    EXPECT_EQ("1.00 x", Show(description, 1.0));

    builder.SetValue("On;Off");
    EXPECT_EQ("Off", Show(description, 1.0));
    builder.SetValue("");
    // With no fall-back to return to, the enumeration stays installed without words, so every
    // number is out of bounds.
    for (double value : {-1.0, 0.0, 1.0, 2.0})
        EXPECT_EQ("Out Of Bounds", Show(description, value));
}

TEST_F(EnumerationBuilderTest, AfterDisconnectTheDescriptionIsLeftAlone)
{
    CParamTextEnumValueBuilderString builder(&description, NewFallBack());
    builder.SetValue("Low;Mid;High");
    // Disconnects through the base type, as code that knows nothing of builders would; the
    // description must be let go on that path too.
    TICaptureObjectWrapper<char const*, IConstStringInfo>& wrapper = builder;
    wrapper.Disconnect();
    EXPECT_EQ(nullptr, builder.GetDescription());

    CEventLog log;
    log.Watch(description.GetInfoChangedEvent(), "description");
    log.Watch(builder.GetValueChangedEvent(), "value", [&]() { return std::string(builder.GetValue()); });
    builder.SetValue("One;Two;Three");
    builder.SetValue("");
    // Only the string's own announcements appear. The text can still change, but it no longer
    // reaches the description.
    EXPECT_EQ((Log{"value:One;Two;Three", "value:"}), log.Entries());
    // The words from before the disconnect stay, neither replaced by the later lists nor emptied.
    EXPECT_EQ("Mid", Show(description, 1.0));

    // The description no longer refers to the builder's converters at all.
    EXPECT_NE(static_cast<const IParamValueToText*>(&builder.GetEnumeration()), &description.GetValueToText());
    description.SetMin(1.0);
    // Changes no longer flow the other way either: the builder's numbering stays at 0 although the
    // minimum is now 1.
    EXPECT_EQ(0, builder.GetEnumeration().GetFirstValue());
    // A repeated disconnect must be accepted.
    wrapper.Disconnect();
}

// The builder goes first while the description still shows its words or its
// fall-back: the description keeps working on a converter of its own.
TEST_F(EnumerationBuilderTest, TearDownLeavesTheDescriptionAWorkingConverter)
{
    struct SCase
    {
        const char* name;
        const char* list;
        bool fallBack;
        const char* expected; // the text of 1
    };
    const SCase cases[] = {
        {"words", "Low;Mid;High", true, "Mid"},
        {"fall-back", "", true, "1.0"},
        {"empty words", "", false, "Out Of Bounds"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamInfo description(kParamTypeInteger, 0.0, 2.0);
        {
            CParamTextEnumValueBuilderString builder(&description, c.fallBack ? NewFallBack() : nullptr);
            // A first list makes the next call a real change. The builder starts with an empty
            // text, and setting an equal text is not applied, so the rows with "" would otherwise
            // test nothing.
            builder.SetValue("X;Y;Z");
            builder.SetValue(c.list);
        }
        EXPECT_EQ(c.expected, Show(description, 1.0));
        // Further changes of the description reach no builder: the words
        // keep their numbers.
        description.SetMin(1.0);
        // A builder still following would have moved "Low" to 1; "Mid" proves that the numbering
        // from 0 was kept.
        EXPECT_EQ(c.expected, Show(description, 1.0));
    }
}

TEST_F(EnumerationBuilderTest, IsAStringObject)
{
    CParamTextEnumValueBuilderString builder(&description, NewFallBack());
    builder.GetInfo().SetName("Enum Values");
    ICaptureString& asString = builder;
    CEventLog log;
    log.Watch(asString.GetBeginCaptureEvent(), "begin");
    log.Watch(asString.GetEndCaptureEvent(), "end");
    asString.BeginCapture();
    asString.SetValue("Dry;Wet");
    asString.EndCapture();
    // The log watches the capture events alone, so the value change between them leaves no entry.
    EXPECT_EQ((Log{"begin", "end"}), log.Entries());
    EXPECT_STREQ("Enum Values", asString.GetInfo().GetName());
    EXPECT_EQ("Wet", Show(description, 1.0));
}

TEST(EnumerationBuilderNoDescriptionTest, FollowsNothing)
{
    // Without a description there is nowhere to install a converter, yet the text is stored and
    // disconnecting must still work.
    CParamTextEnumValueBuilderString builder(nullptr, NewFallBack());
    builder.SetValue("A;B");
    EXPECT_STREQ("A;B", builder.GetValue());
    builder.Disconnect();
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
