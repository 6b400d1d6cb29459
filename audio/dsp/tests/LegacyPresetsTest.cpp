/*
 * Checks that legacy presets and preset lists own deep copies of what they are built from, and
 * that they cope with odd input. Small implementations of the interfaces report any count they are
 * given, which the real classes could not be made to do. The tests move from the shared empty list
 * to single presets, then to lists, indices out of range and reported counts. The last test makes
 * allocations fail one after another and compares the blocks taken with the blocks returned.
 */
#include "audio/dsp/LegacyPresets.h"

#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

using Tavrel::Audio::DSP::CLegacyPreset;
using Tavrel::Audio::DSP::CLegacyPresets;
using Tavrel::Audio::DSP::CParamsValues;
using Tavrel::Audio::DSP::GetEmptyLegacyPresets;
using Tavrel::Audio::DSP::ILegacyPreset;
using Tavrel::Audio::DSP::ILegacyPresets;
using Tavrel::Containers::IConstValueVector;

namespace {

// The count is asserted first, so the loop cannot read past the end of expected. A failed ASSERT
// leaves only this helper, and the calling test goes on. Values are compared exactly, which suits
// copies that involve no arithmetic.
void ExpectValues(const IConstValueVector<double>& values, const std::vector<double>& expected)
{
    ASSERT_EQ(values.GetCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < values.GetCount(); ++i)
        EXPECT_EQ(values.GetValue(i), expected[static_cast<size_t>(i)]) << "value " << i;
}

// A value vector that reports whatever count it is told to, as a program
// list of another plug-in might.
class CReportedValues : public IConstValueVector<double>
{
public:
    explicit CReportedValues(int count) : m_count(count) {}
    int GetCount() const override { return m_count; }
    // Each value equals its index, so a copy of three values must read 0, 1, 2 and a wrong order
    // or offset is visible.
    double GetValue(int index) const override { return index; }

private:
    int m_count;
};

// Passes the requested count on to its values and is otherwise a plain preset of type 0 with a
// name and no comment.
class CReportedPreset : public ILegacyPreset
{
public:
    explicit CReportedPreset(int valuesCount) : m_values(valuesCount) {}
    int GetType() const override { return 0; }
    const char* GetName() const override { return "Reported"; }
    const char* GetComment() const override { return nullptr; }
    const IConstValueVector<double>& GetValues() const override { return m_values; }

private:
    CReportedValues m_values;
};

// Answers the same preset for every index and checks nothing, so the code that copies the list has
// to judge the reported count by itself.
class CReportedPresets : public ILegacyPresets
{
public:
    CReportedPresets(int count, int valuesCount) : m_count(count), m_preset(valuesCount) {}
    int GetCount() const override { return m_count; }
    int GetStandardCount() const override { return m_count; }
    const ILegacyPreset& GetPreset(int) const override
    {
        ++calls;
        return m_preset;
    }

    // Counts the calls to GetPreset. It is mutable because that method is const and the tests hold
    // these lists as const objects.
    mutable int calls = 0;

private:
    int m_count;
    CReportedPreset m_preset;
};

} // namespace

TEST(LegacyPresetsTest, DefaultListIsOneSharedEmptyList)
{
    const ILegacyPresets& presets = GetEmptyLegacyPresets();
    EXPECT_EQ(presets.GetCount(), 0);
    EXPECT_EQ(presets.GetStandardCount(), 0);
    // Equal addresses show that repeated calls return the same object rather than a new list each
    // time.
    EXPECT_EQ(&presets, &GetEmptyLegacyPresets());
}

TEST(LegacyPresetsTest, PresetCopiesItsValuesAndTexts)
{
    const double raw[] = {0.5, -3.0, 12.0};
    const CParamsValues values(3, raw);
    char name[] = "Warm";
    char comment[] = "soft drive";
    const CLegacyPreset preset(0, values, name, comment);
    // Overwrites the caller's buffers in place. Each new text is as long as the old one, so it
    // fits, and a preset that had kept the pointers would now read "Cold".
    std::strcpy(name, "Cold");
    std::strcpy(comment, "xxxx drive");

    EXPECT_EQ(preset.GetType(), 0);
    EXPECT_STREQ(preset.GetName(), "Warm");
    EXPECT_STREQ(preset.GetComment(), "soft drive");
    ExpectValues(preset.GetValues(), {0.5, -3.0, 12.0});
    EXPECT_NE(&preset.GetValues(), static_cast<const IConstValueVector<double>*>(&values));
}

TEST(LegacyPresetsTest, PresetWithoutNameGetsOneThatIsItsOwnCopy)
{
    const CParamsValues values(1, nullptr);
    CLegacyPreset preset(1, values);
    EXPECT_EQ(preset.GetName(), nullptr);
    EXPECT_EQ(preset.GetComment(), nullptr);

    {
        // The buffer is freed at the end of this block, so the check after it can only succeed on
        // a copy of the text. "Random" needs 7 of the 8 characters, the terminator included.
        std::unique_ptr<char[]> buffer(new char[8]);
        std::strcpy(buffer.get(), "Random");
        preset.SetName(buffer.get());
        EXPECT_NE(preset.GetName(), buffer.get());
    }
    EXPECT_STREQ(preset.GetName(), "Random");

    // Renaming with its own text, then clearing.
    preset.SetName(preset.GetName());
    // The argument was the preset's own stored text, so it must be copied before the old storage
    // is released; the other order would read freed memory.
    EXPECT_STREQ(preset.GetName(), "Random");
    preset.SetName(nullptr);
    // Null clears the name back to null, the state of a preset built without one, and not to an
    // empty string.
    EXPECT_EQ(preset.GetName(), nullptr);

    preset.SetComment("note");
    EXPECT_STREQ(preset.GetComment(), "note");
    preset.SetType(7);
    EXPECT_EQ(preset.GetType(), 7);
}

TEST(LegacyPresetsTest, PresetCopiesAreIndependent)
{
    const double raw[] = {1.0, 2.0};
    const CParamsValues values(2, raw);
    auto source = std::make_unique<CLegacyPreset>(0, values, "A", "first");
    const CLegacyPreset copy(*source);
    // The cast selects the constructor that reads through the interface, a different path from the
    // copy constructor used above.
    const CLegacyPreset fromInterface(static_cast<const ILegacyPreset&>(*source));
    source->SetName("Changed");
    // Destroys the source before the checks, so a copy that still pointed into it would be reading
    // released storage.
    source.reset();

    for (const CLegacyPreset* preset : {&copy, &fromInterface})
    {
        EXPECT_EQ(preset->GetType(), 0);
        EXPECT_STREQ(preset->GetName(), "A");
        EXPECT_STREQ(preset->GetComment(), "first");
        ExpectValues(preset->GetValues(), {1.0, 2.0});
    }
}

TEST(LegacyPresetsTest, ListCountsStandardPresets)
{
    // Only type 0 counts as standard. For types 5, 0, -1, 0 the list holds four presets, of which
    // two are standard; neither larger nor negative types add to the count.
    struct Case
    {
        std::vector<int> types;
        int standardCount;
    };
    const Case cases[] = {
        {{0, 1, 0}, 2},
        {{1, 1}, 0},
        {{0}, 1},
        {{5, 0, -1, 0}, 2},
    };
    const CParamsValues values(2, nullptr);
    for (const Case& c : cases)
    {
        std::vector<CLegacyPreset> presets;
        // With room reserved up front, adding presets does not reallocate the vector and so does
        // not copy or move the ones already there.
        presets.reserve(c.types.size());
        for (int type : c.types)
            presets.emplace_back(type, values, "P");
        const CLegacyPresets list(static_cast<int>(presets.size()), presets.data());
        EXPECT_EQ(list.GetCount(), static_cast<int>(c.types.size()));
        EXPECT_EQ(list.GetStandardCount(), c.standardCount);
        for (int i = 0; i < list.GetCount(); ++i)
        {
            EXPECT_EQ(list.GetPreset(i).GetType(), c.types[static_cast<size_t>(i)]);
            // Each preset is a copy, not the caller's object.
            EXPECT_NE(&list.GetPreset(i), static_cast<const ILegacyPreset*>(&presets[static_cast<size_t>(i)]));
        }
    }
}

TEST(LegacyPresetsTest, ListWithoutPresetsIsEmpty)
{
    const CParamsValues values(1, nullptr);
    // Has type 0, so if a list took it in by mistake the standard count would be wrong as well as
    // the total.
    const CLegacyPreset one(0, values, "P");
    const CLegacyPresets noArray(3, nullptr);
    const CLegacyPresets zeroCount(0, &one);
    const CLegacyPresets negativeCount(-2, &one);
    for (const CLegacyPresets* list : {&noArray, &zeroCount, &negativeCount})
    {
        EXPECT_EQ(list->GetCount(), 0);
        EXPECT_EQ(list->GetStandardCount(), 0);
    }
}

TEST(LegacyPresetsTest, CopyingAListCopiesEveryPreset)
{
    const double raw[] = {0.25, 0.75};
    const CParamsValues values(2, raw);
    const CLegacyPreset array[] = {CLegacyPreset(0, values, "One", "c1"), CLegacyPreset(1, values, "Two")};
    auto source = std::make_unique<CLegacyPresets>(2, array);

    const CLegacyPresets copy(*source);
    const CLegacyPresets fromInterface(static_cast<const ILegacyPresets&>(*source));
    // Destroys the source list first, so names and values must come from storage that each copy
    // owns.
    source.reset();

    for (const CLegacyPresets* list : {&copy, &fromInterface})
    {
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetStandardCount(), 1);
        EXPECT_STREQ(list->GetPreset(0).GetName(), "One");
        EXPECT_STREQ(list->GetPreset(0).GetComment(), "c1");
        EXPECT_STREQ(list->GetPreset(1).GetName(), "Two");
        // A missing comment remains null through the copy and does not turn into an empty string.
        EXPECT_EQ(list->GetPreset(1).GetComment(), nullptr);
        EXPECT_EQ(list->GetPreset(1).GetType(), 1);
        ExpectValues(list->GetPreset(1).GetValues(), {0.25, 0.75});
    }
}

TEST(LegacyPresetsTest, IndexOutsideTheListAnswersAPresetThatAppliesNothing)
{
    const CParamsValues values(1, nullptr);
    const CLegacyPreset one(0, values, "P");
    const CLegacyPresets list(1, &one);
    // Just before the only preset, just past it, and as far out as an int reaches.
    for (int index : {-1, 1, INT_MAX})
    {
        const ILegacyPreset& preset = list.GetPreset(index);
        // GetPreset returns a reference, so it needs an object to answer with even here. Its type
        // is neither 0 nor 1 and it has no values, which sets it apart from the list's own preset.
        EXPECT_NE(preset.GetType(), 0);
        EXPECT_NE(preset.GetType(), 1);
        EXPECT_EQ(preset.GetName(), nullptr);
        EXPECT_EQ(preset.GetValues().GetCount(), 0);
    }
}

TEST(LegacyPresetsTest, ReportedCountsAreCheckedBeforeTheyAllocateOrLoop)
{
    // A list that reports a negative count gives an empty list without
    // asking for a single preset.
    const CReportedPresets negative(-5, 2);
    const CLegacyPresets fromNegative(negative);
    EXPECT_EQ(fromNegative.GetCount(), 0);
    // The source reports -5 standard presets as well, but the copy ends up with 0.
    EXPECT_EQ(fromNegative.GetStandardCount(), 0);
    EXPECT_EQ(negative.calls, 0);

    // INT_MIN has no positive counterpart in int, so it also covers code that would negate the
    // count.
    const CReportedPresets huge(INT_MIN, 2);
    EXPECT_EQ(CLegacyPresets(huge).GetCount(), 0);

    // A preset whose values report a negative count has no values.
    const CReportedPresets badValues(2, -100);
    const CLegacyPresets fromBadValues(badValues);
    ASSERT_EQ(fromBadValues.GetCount(), 2);
    // One call per preset: each is fetched a single time while the list is copied.
    EXPECT_EQ(badValues.calls, 2);
    EXPECT_EQ(fromBadValues.GetPreset(0).GetValues().GetCount(), 0);
    EXPECT_STREQ(fromBadValues.GetPreset(1).GetName(), "Reported");

    const CReportedValues negativeValues(-1);
    const CLegacyPreset preset(0, negativeValues, "N");
    EXPECT_EQ(preset.GetValues().GetCount(), 0);

    // A sound report is copied value by value.
    const CReportedPresets sound(1, 3);
    const CLegacyPresets fromSound(sound);
    ASSERT_EQ(fromSound.GetCount(), 1);
    // Each value is its own index, so three values in the right order read 0, 1, 2.
    ExpectValues(fromSound.GetPreset(0).GetValues(), {0.0, 1.0, 2.0});
}

// An allocation that fails while a list or a preset is built leaves nothing
// behind: every block allocated up to the failure is given back. Each
// allocation of the build fails in turn, until a build goes through.
TEST(LegacyPresetsTest, FailedAllocationWhileBuildingLeaksNothing)
{
    const double raw[] = {0.25, 0.75};
    const CParamsValues values(2, raw);
    const CLegacyPreset array[] = {CLegacyPreset(0, values, "One", "c1"), CLegacyPreset(1, values, "Two", "c2"),
                                   CLegacyPreset(0, values, "Three")};
    const CLegacyPresets source(3, array);
    struct CBuild
    {
        const char* what;
        std::function<void()> build;
    };
    // Each entry builds its object and destroys it again within the call, so the counts must
    // balance for a build that succeeds too. The lambdas hold references to the locals above and
    // must not outlive them.
    const CBuild builds[] = {
        {"list from an array", [&] { const CLegacyPresets list(3, array); }},
        {"list from another list", [&] { const CLegacyPresets list(static_cast<const ILegacyPresets&>(source)); }},
        {"copied list", [&] { const CLegacyPresets list(source); }},
        {"preset", [&] { const CLegacyPreset preset(1, values, "Name", "Comment"); }},
        {"preset from another preset", [&] { const CLegacyPreset preset(static_cast<const ILegacyPreset&>(array[0])); }},
    };
    for (const CBuild& b : builds)
    {
        SCOPED_TRACE(b.what);
        // Moves the failing allocation one step further with every pass. The loop normally ends
        // through the break below; 100 is only an upper limit that keeps it finite.
        for (long long n = 0; n < 100; ++n)
        {
            Tavrel::Testing::CScopedAllocationCounter counter;
            bool failed = false;
            {
                // Lives in an inner block so that failures are switched off again before the
                // expectations run, since those may allocate memory themselves.
                Tavrel::Testing::CScopedAllocationFailure failure(n);
                try
                {
                    b.build();
                }
                catch (const std::bad_alloc&)
                {
                }
                // Read after the exception has been handled and before the failure object goes out
                // of scope. False means the build finished before reaching allocation n, so later
                // passes would add nothing.
                failed = failure.HasFailed();
            }
            const long long allocations = counter.GetCount();
            const long long releases = counter.GetReleasesCount();
            EXPECT_EQ(allocations, releases) << "allocation " << n << " failing";
            if (!failed)
                break;
        }
    }
}
