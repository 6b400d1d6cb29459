// The input objects of the plug-in core: reference-counted values handed to
// the audio thread without copies, released off it.

#include "audio/plugin/InputObjectFactories.h"

#include "foundation/tests/allocation/AllocationCounter.h"
#include "audio/plugin/tests/support/CoreTestSupport.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "datamodel/objects/DynamicPropertyValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::DSP::CCurveItems;
using Tavrel::Audio::DSP::CDirtyFlags;
using Tavrel::Audio::DSP::CStringItems;
using Tavrel::Audio::Plugin::Testing::CDeletionTrace;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Audio::Plugin::Testing::CTracedFunction;
using Tavrel::Audio::Plugin::Testing::Take;
using Tavrel::DataModel::Objects::CCurveInfo;
using Tavrel::DataModel::Objects::CCurveInfoCollection;
using Tavrel::DataModel::Objects::CStringInfoCollection;
using Tavrel::Math::IFunction;
using Tavrel::System::CCriticalSection;

namespace {

// The descriptions: a text with the default "default", a curve with the
// default constant -1.
struct CDescriptions
{
    CDescriptions()
    {
        strings.GetStorage().SetSize(1, true);
        strings.GetStorage()[0].SetDefaultValue("default");
        curveInfos.GetStorage().SetSize(1, true);
        curveInfos.GetStorage()[0].SetDefaultFunction(CTracedFunction(-1.0));
    }

    CStringInfoCollection strings;
    CCurveInfoCollection curveInfos;
};

// One input of each of two kinds, over a shared lock, and the slots that
// stand for the filter's property holders.
struct CInputs : CDescriptions
{

    CInputStringFactories::Factory& Text() { return textFactories.GetFactory(0); }
    CInputCurveFactories::Factory& Curve() { return curveFactories.GetFactory(0); }

    // The audio thread's pull into the filter's slots.
    bool PullCurve()
    {
        Tavrel::Core::CAutoLock guard(lock);
        return curveFactories.PullChanged(heldCurves, curveFlags);
    }
    bool PullText()
    {
        Tavrel::Core::CAutoLock guard(lock);
        return textFactories.PullChanged(heldTexts, textFlags);
    }
    double HeldCurve() const { return heldCurves.GetValue(0)->GetValue().Evaluate(0.0); }

    CCriticalSection lock;
    CInputStringFactories textFactories{strings, lock};
    CInputCurveFactories curveFactories{curveInfos, lock};
    CStringItems heldTexts{1};
    CCurveItems heldCurves{1};
    CDirtyFlags textFlags{1};
    CDirtyFlags curveFlags{1};
};

char* NewText(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

} // namespace

// The first value is the description's default, and it reaches the filter
// once (the factory is dirty from construction).
TEST(InputObjectFactoriesTest, AnUnchangedInputIsPulledOnceWithItsDefault)
{
    CInputs inputs;
    EXPECT_STREQ(Take(inputs.Text().CreateValue()).c_str(), "default");
    EXPECT_TRUE(inputs.PullCurve());
    EXPECT_EQ(inputs.HeldCurve(), -1.0);
    EXPECT_FALSE(inputs.PullCurve());
    EXPECT_EQ(inputs.Curve().GetCurrentItem(), inputs.heldCurves.GetValue(0));
    EXPECT_EQ(inputs.Curve().GetCurrentItem()->GetRefCount(), 2) << "the factory's and the filter's";
}

// The change test of each kind, and what the factory does about it.
TEST(InputObjectFactoriesTest, WritesThatChangeNothingMakeNoItem)
{
    struct CCase
    {
        const char* name;
        const char* text; // for the text input; null for a null text
        bool attach;
        bool expectNewItem;
        const char* expectCurrent;
        int expectRetired; // after the write's own scan
    } const cases[] = {
        {"equal text", "default", false, false, "default", 0},
        {"other text", "other", false, true, "other", 0},
        {"null text", nullptr, false, true, "", 0},
        // An equal attached text is wrapped, retired and freed by the write's
        // own scan: its buffer is not leaked (the address sanitizer checks).
        {"equal attached text", "default", true, false, "default", 0},
        {"other attached text", "other", true, true, "other", 0},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CInputs inputs;
        inputs.PullText();
        inputs.textFlags.GetItem(0).ClearDirty();
        CEventCounter changes(inputs.Text().GetValueChangedEvent());
        auto* before = inputs.Text().GetCurrentItem();
        if (c.attach)
            inputs.Text().AttachValue(c.text != nullptr ? NewText(c.text) : nullptr);
        else
            inputs.Text().SetValue(c.text);
        auto* after = inputs.Text().GetCurrentItem();
        EXPECT_EQ(after != before, c.expectNewItem);
        EXPECT_STREQ(after->GetValue(), c.expectCurrent);
        EXPECT_EQ(changes.count, c.expectNewItem ? 1 : 0);
        EXPECT_EQ(inputs.Text().IsDirty(), c.expectNewItem);
        // The old item stays retired while the filter holds it.
        EXPECT_EQ(inputs.Text().GetRetiredCount(), c.expectNewItem ? 1 : c.expectRetired);
    }
}

// Functions offer no comparison: only the very object the current item
// holds is the same value, and attaching it neither wraps nor frees it.
TEST(InputObjectFactoriesTest, OnlyTheHeldFunctionItselfCountsAsUnchanged)
{
    CInputs inputs;
    const int alive = CDeletionTrace::Alive().load();
    CEventCounter changes(inputs.Curve().GetValueChangedEvent());
    const IFunction& held = inputs.Curve().GetCurrentItem()->GetValue();

    inputs.Curve().SetValue(held);
    EXPECT_EQ(&inputs.Curve().GetCurrentItem()->GetValue(), &held);
    inputs.Curve().AttachValue(const_cast<IFunction*>(&held));
    EXPECT_EQ(&inputs.Curve().GetCurrentItem()->GetValue(), &held);
    EXPECT_EQ(inputs.Curve().GetRetiredCount(), 0);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);

    // An equal but distinct function is a change.
    CTracedFunction same(-1.0);
    inputs.Curve().SetValue(same);
    EXPECT_NE(&inputs.Curve().GetCurrentItem()->GetValue(), &held);
    EXPECT_EQ(changes.count, 1);
}

// Two writes between two blocks: the filter gets only the second value; the
// first new item is deleted by a scan without the filter ever holding it,
// and the item the filter holds survives every scan until a newer one has
// been pulled.
TEST(InputObjectFactoriesTest, RetiredItemsLiveUntilOnlyTheListHoldsThem)
{
    CInputs inputs;
    inputs.PullCurve();
    const int alive = CDeletionTrace::Alive().load();

    inputs.Curve().SetValue(CTracedFunction(1.0));
    inputs.Curve().SetValue(CTracedFunction(2.0));
    // The default (held by the filter) waits; the first value was freed by
    // the second write's scan.
    EXPECT_EQ(inputs.Curve().GetRetiredCount(), 1);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive + 1);
    for (int scan = 0; scan < 3; ++scan)
        inputs.Curve().ReleaseUnusedItems();
    EXPECT_EQ(inputs.Curve().GetRetiredCount(), 1);
    EXPECT_EQ(inputs.HeldCurve(), -1.0);

    EXPECT_TRUE(inputs.PullCurve());
    EXPECT_EQ(inputs.HeldCurve(), 2.0);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive + 1) << "the pull itself frees nothing";
    inputs.Curve().ReleaseUnusedItems();
    EXPECT_EQ(inputs.Curve().GetRetiredCount(), 0);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);
}

// With a release thread, writes elsewhere still swap and notify but delete
// nothing; the release thread's scan does.
TEST(InputObjectFactoriesTest, OnlyTheReleaseThreadDeletesRetiredItems)
{
    CInputs inputs;
    inputs.Curve().SetReleaseThread(Tavrel::System::CThread::GetCurrentThreadHandle());
    CEventCounter changes(inputs.Curve().GetValueChangedEvent());
    const int alive = CDeletionTrace::Alive().load();
    std::thread writer([&] {
        for (int i = 0; i < 3; ++i)
            inputs.Curve().SetValue(CTracedFunction(i));
        inputs.Curve().ReleaseUnusedItems();
    });
    writer.join();
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(inputs.Curve().GetCurrentItem()->GetValue().Evaluate(0.0), 2.0);
    EXPECT_EQ(inputs.Curve().GetRetiredCount(), 3);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive + 3);

    inputs.Curve().ReleaseUnusedItems();
    EXPECT_EQ(inputs.Curve().GetRetiredCount(), 0);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);
}

// Items the filter still holds outlive the factory and go with the
// filter's last reference.
TEST(InputObjectFactoriesTest, TheFiltersItemsOutliveTheFactory)
{
    const int alive = CDeletionTrace::Alive().load();
    CCurveItems held(1);
    {
        CInputs inputs;
        inputs.Curve().SetValue(CTracedFunction(5.0));
        inputs.PullCurve();
        inputs.Curve().SetValue(CTracedFunction(6.0));
        held.SetValue(0, inputs.heldCurves.GetValue(0));
    }
    ASSERT_NE(held.GetValue(0), nullptr);
    EXPECT_EQ(held.GetValue(0)->GetValue().Evaluate(0.0), 5.0);
    EXPECT_EQ(held.GetValue(0)->GetRefCount(), 1);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive + 1);
    held.ReleaseAll();
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);
}

// Copies for readers are the reader's own; a custom property equal by value
// is no change.
TEST(InputObjectFactoriesTest, ReadersGetCopiesAndEqualPropertiesChangeNothing)
{
    CInputs inputs;
    IFunction* copy = inputs.Curve().CreateValue();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &inputs.Curve().GetCurrentItem()->GetValue());
    EXPECT_EQ(copy->Evaluate(0.0), -1.0);
    delete copy;

    CCriticalSection lock;
    Tavrel::DataModel::Objects::CCustomPropertyInfoCollection infos;
    infos.GetStorage().SetSize(1, true);
    CInputCustomPropertyFactories properties(infos, lock);
    CEventCounter changes(properties.GetFactory(0).GetValueChangedEvent());
    auto* before = properties.GetFactory(0).GetCurrentItem();
    properties.GetFactory(0).SetValue(Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue());
    properties.GetFactory(0).AttachValue(new Tavrel::DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_EQ(properties.GetFactory(0).GetCurrentItem(), before);
    EXPECT_EQ(changes.count, 0);
}

// Of two threads beginning (or ending) a gesture at once, one changes the
// flag and notifies. Both flags are atomic, so the thread sanitizer sees no
// race either.
TEST(InputObjectFactoriesTest, ConcurrentGesturesNotifyOnce)
{
    CInputs inputs;
    CEventCounter begins(inputs.Curve().GetBeginCaptureEvent());
    CEventCounter ends(inputs.Curve().GetEndCaptureEvent());
    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> ready{0};
        auto gesture = [&](bool begin) {
            ++ready;
            while (ready.load() < 2)
            {
            }
            if (begin)
                inputs.Curve().BeginCapture();
            else
                inputs.Curve().EndCapture();
        };
        std::thread a(gesture, true), b(gesture, true);
        a.join();
        b.join();
        EXPECT_TRUE(inputs.Curve().IsCaptured());
        ready = 0;
        std::thread c(gesture, false), d(gesture, false);
        c.join();
        d.join();
        EXPECT_FALSE(inputs.Curve().IsCaptured());
    }
    EXPECT_EQ(begins.count, 50);
    EXPECT_EQ(ends.count, 50);
}

// The hand-over under load: an editor thread writes, an audio thread pulls
// into the filter's slots under the shared lock, a housekeeping thread
// scans. The audio thread allocates nothing, gives no block back and
// deletes no value; every value is freed in the end.
TEST(InputObjectFactoriesTest, TheAudioThreadNeverFreesAValue)
{
    const int alive = CDeletionTrace::Alive().load();
    std::atomic<bool> done{false};
    long long audioAllocations = -1;
    long long audioReleases = -1;
    long long writerAllocations = 0;
    std::atomic<int> pulls{0};
    {
        CInputs inputs;
        inputs.PullCurve();
        inputs.PullText();
        std::thread audio([&] {
            CDeletionTrace::Watch(Tavrel::System::CThread::GetCurrentThreadHandle());
            Tavrel::Testing::CScopedAllocationCounter counter;
            while (!done.load())
            {
                if (inputs.PullCurve())
                    ++pulls;
                inputs.PullText();
                // The filter reads what it holds.
                if (inputs.HeldCurve() < -1.0)
                    break;
            }
            audioAllocations = counter.GetCount();
            audioReleases = counter.GetReleasesCount();
            CDeletionTrace::StopWatching();
        });
        std::thread housekeeping([&] {
            while (!done.load())
            {
                inputs.Curve().ReleaseUnusedItems();
                inputs.Text().ReleaseUnusedItems();
                std::this_thread::yield();
            }
        });
        // The counter is live in this build: the writer's copies count.
        Tavrel::Testing::CScopedAllocationCounter writerCounter;
        for (int i = 0; i < 3000; ++i)
        {
            inputs.Curve().SetValue(CTracedFunction(i));
            if (i % 2 == 0)
                inputs.Curve().AttachValue(new CTracedFunction(i + 0.5));
            inputs.Text().SetValue(i % 3 == 0 ? "a" : "b");
            if (i % 16 == 0)
                std::this_thread::yield();
        }
        writerAllocations = writerCounter.GetCount();
        // On a busy machine the writer may be through before the audio
        // thread ran once: it keeps handing values over until one was
        // pulled.
        for (int i = 0; pulls.load() == 0 && i < 5000; ++i)
        {
            inputs.Curve().SetValue(CTracedFunction(3000.0 + i % 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
        audio.join();
        housekeeping.join();
    }
    EXPECT_GT(writerAllocations, 0);
    EXPECT_GT(pulls.load(), 0);
    EXPECT_EQ(audioAllocations, 0);
    EXPECT_EQ(audioReleases, 0);
    EXPECT_EQ(CDeletionTrace::DeletedOnWatched().load(), 0);
    EXPECT_EQ(CDeletionTrace::Alive().load(), alive);
}
