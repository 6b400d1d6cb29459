/*
 * Tests the behaviour a filter inherits from CBaseCoreDSPFilter, using a small gain filter that
 * logs each hook the base calls. The tests configure it with Init, pass it loud or silent blocks
 * of up to 256 samples, and then compare the log, the recorded values and the output samples.
 * Parameter changes travel through a variations object: edit the end set, compute, process,
 * commit. The lock functions of the C library are replaced for the whole program, so one test can
 * show that the per-block path takes no lock and allocates nothing.
 */
#include "audio/dsp/CoreFilterBase.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "math/Constants.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace Tavrel::Audio::DSP;
using Tavrel::Containers::IConstValueVector;
using Tavrel::DataModel::Objects::CCurveInfo;
using Tavrel::DataModel::Objects::CParamInfo;
using Tavrel::DataModel::Objects::CParamInfoCollection;
using Tavrel::DataModel::Objects::CStringInfo;
using Tavrel::DataModel::Objects::kParamTypeInteger;
using Tavrel::DataModel::Objects::kParamTypeReal;

// ---------------------------------------------------------------------------
// Lock counting: the lock functions of the C library are replaced for this
// program; each counts on the calling thread while counting is switched on,
// then runs the library's own implementation.

namespace {
// Both variables are per thread, so locks of other threads do not disturb a measurement. They have
// constant initial values, so a lock function can read them without running any initialisation
// code.
thread_local bool t_countLocks = false;
thread_local long long t_locks = 0;

void CountLock()
{
    if (t_countLocks)
        ++t_locks;
}

// Locks taken by the constructing thread while it lives.
class CScopedLockCounter
{
public:
    // The running total is never set back; a count is the difference from the total at
    // construction. Two counters must not overlap on one thread, because the destructor of either
    // one switches counting off for both.
    CScopedLockCounter() : m_start(t_locks) { t_countLocks = true; }
    ~CScopedLockCounter() { t_countLocks = false; }
    long long GetCount() const { return t_locks - m_start; }

private:
    long long m_start;
};
} // namespace

namespace {

typedef int (*MutexFunction)(pthread_mutex_t*);
typedef int (*RwlockFunction)(pthread_rwlock_t*);

// Set while dlsym runs on this thread. The lookup may itself ask for a lock and so come back into
// the functions below; without the flag it would start another lookup and recurse without end.
thread_local bool t_resolving = false;

// The next definition in the lookup order (the C library's, or a
// sanitizer's in front of it), looked up on first use. A lock asked for by
// the lookup itself is not taken: nothing else can run inside it.
template <class F>
F Resolve(F& cached, const char* name)
{
    if (cached == nullptr && !t_resolving)
    {
        t_resolving = true;
        // RTLD_NEXT searches after the object that contains this code. A default lookup could find
        // the replacement itself, which would then call itself forever.
        cached = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
        t_resolving = false;
    }
    return cached;
}

// Shared body of the four replacements: count, find the real function, call it. The deduced lock
// type lets the same code serve mutexes and read-write locks.
template <class F, class Lock>
int Forward(F& cached, const char* name, Lock* lock)
{
    CountLock();
    F function = Resolve(cached, name);
    // The function is null for a lock requested during the lookup. That request is answered with
    // 0, the success code of the pthread functions.
    return function != nullptr ? function(lock) : 0;
}

// One cached address for each replaced function. They are constant-initialised, so a lock taken
// while static objects are being constructed already finds a valid null and triggers the lookup.
MutexFunction g_mutexLock = nullptr;
MutexFunction g_mutexTrylock = nullptr;
RwlockFunction g_rwlockRdlock = nullptr;
RwlockFunction g_rwlockWrlock = nullptr;

} // namespace

extern "C" {
// C linkage gives these definitions the names that callers of the library use. Unlocking is not
// replaced, so a lock and unlock pair counts as one.
int pthread_mutex_lock(pthread_mutex_t* mutex) { return Forward(g_mutexLock, "pthread_mutex_lock", mutex); }
int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    return Forward(g_mutexTrylock, "pthread_mutex_trylock", mutex);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    return Forward(g_rwlockRdlock, "pthread_rwlock_rdlock", lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    return Forward(g_rwlockWrlock, "pthread_rwlock_wrlock", lock);
}
}

namespace {

// ---------------------------------------------------------------------------
// A small filter: parameters "Gain" (real, default 1) and "Mode" (integer,
// default 2), an input string and an input curve. It multiplies its inputs
// by the gain, ramping over the block like the frame loop does: start values
// first, the per-sample step of variation point 0, end values after the last
// sample. Every hook call is logged without allocating.

enum EHook
{
    kHookOnInit,
    kHookOnReset,
    kHookUpdateParams,
    kHookSkipSilence,
    kHookDoProcess,
    kHookAnalyzeInput,
    kHookUpdateOutputParamValues,
    kHookUpdateDisplayData
};

// The base calls the protected overrides, and each one records what it received in the public
// fields, where the tests read it. The setters write straight into state held by the base, so a
// test can create a tail or a silence count without processing audio.
class CTestFilter : public CBaseCoreDSPFilter
{
public:
    // Size of the stored log. Later calls still raise logCount but are not stored, so logging in a
    // long run needs no memory.
    static constexpr int kMaxLog = 64;

    // The main configuration has two inputs and two outputs and is chosen by a negative index. The
    // two alternatives added here have indices 0 and 1.
    CTestFilter() : m_processInfo(2, 2)
    {
        // Alternatives: mono, and four inputs to two outputs.
        m_processInfo.GetIOConfigurations().SetSize(2);
        m_processInfo.GetIOConfigurations().GetAt(0) = CIOConfiguration(1, 1, "Mono");
        m_processInfo.GetIOConfigurations().GetAt(1) = CIOConfiguration(4, 2, "Quad");

        CParamInfoCollection params(2);
        // The order matters: UpdateParams reads the gain at index 0 and the mode at index 1.
        params.GetStorage()[0] = CParamInfo(kParamTypeReal, 0.0, 2.0, 1.0, "Gain");
        params.GetStorage()[1] = CParamInfo(kParamTypeInteger, 0.0, 3.0, 2.0, "Mode");
        SetInputParamInfos(params);

        m_inputStringInfos.GetStorage().SetSize(1, true);
        m_inputStringInfos.GetStorage()[0].SetName("Label");
        m_inputStringInfos.GetStorage()[0].SetDefaultValue("init");

        const Tavrel::Math::CConstantFunction flat(0.5);
        m_inputCurveInfos.GetStorage().SetSize(1, true);
        m_inputCurveInfos.GetStorage()[0] =
            CCurveInfo("Shape", nullptr, CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, "x"),
                       CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, "y"), &flat);
    }
    // The default copy also takes the log and the recorded values along. Clone relies on it.
    CTestFilter(const CTestFilter& other) = default;

    // The caller owns the returned object; the clone test puts it into a unique_ptr.
    IFilter* Clone() const override { return new CTestFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        // Created once on first use and never deleted, so the reference remains valid even while
        // other static objects are destroyed at program exit.
        static const CFilterProductInfo& info =
            *new CFilterProductInfo("Vendor", "Test Gain", "1.0", "(c) Vendor", "", kFilterCategoryUnclassified);
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    // A tail of 0 means none, and -1 means a tail that never ends.
    void SetTail(int samples) { m_tailSize = samples; }
    void SetProcessesSilence(bool processes) { m_processesSilence = processes; }
    void SetSilentCount(std::int64_t count) { m_silentSamplesCount = count; }
    void SetDescriptions(const IConstParamInfos& inputs, const IConstParamInfos& outputs)
    {
        SetInputParamInfos(inputs);
        SetOutputParamInfos(outputs);
    }

    // Old entries stay in the array; Count does not look beyond logCount, so they are not seen.
    void ClearLog() { logCount = 0; }
    bool Logged(EHook hook) const { return Count(hook) > 0; }
    int Count(EHook hook) const
    {
        int count = 0;
        // Both limits are needed: logCount can exceed the capacity, and entries past logCount are
        // left over from before the last clear.
        for (int i = 0; i < logCount && i < kMaxLog; ++i)
            count += log[i] == hook ? 1 : 0;
        return count;
    }

    // Starts at 0 although the parameter defaults to 1, so a test can tell whether the defaults
    // were ever delivered.
    double gain = 0.0;
    double mode = 0.0;
    int paramsUpdates = 0;
    long long skipped = 0;
    int lastSkip = 0;
    int skipCalls = 0;
    bool skipsIdleAfterCall = false;
    // -1 stands for no DoProcess call yet, or for a block without an input list. An empty list
    // would give 0.
    int processedInputsCount = -1;
    bool processedInputsSilent = false;
    int analyzedInputsCount = -1;
    EHook log[kMaxLog] = {};
    int logCount = 0;

protected:
    void UpdateParams(const IConstValueVector<double>& values) override
    {
        Log(kHookUpdateParams);
        ++paramsUpdates;
        // Both values are read on each call, whichever of them was flagged dirty.
        gain = values.GetValue(0);
        mode = values.GetValue(1);
    }
    void SkipSilence(int samplesCount) override
    {
        Log(kHookSkipSilence);
        skipped += samplesCount;
        lastSkip = samplesCount;
        ++skipCalls;
        // The base's hook: further silence has nothing to change.
        if (skipsIdleAfterCall)
            CBaseCoreDSPFilter::SkipSilence(samplesCount);
    }
    void UpdateOutputParamValues() override { Log(kHookUpdateOutputParamValues); }
    void UpdateDisplayData() override { Log(kHookUpdateDisplayData); }
    void OnInit(const CAudioInitSettings&) override { Log(kHookOnInit); }
    void OnReset() override { Log(kHookOnReset); }
    bool ProcessesSilence() const override { return m_processesSilence; }
    void AnalyzeInput(const IAudioStreams& inputs, IAudioStreams&, int,
                      const IConstFilterPropertiesVariations*) override
    {
        Log(kHookAnalyzeInput);
        analyzedInputsCount = inputs.GetCount();
    }

    // Works in a fixed order: apply the start set, read the step, record the inputs, write the
    // outputs, apply the end set. The start set has to come first because the ramp begins at the
    // gain it leaves behind.
    void DoProcess(const CProcessingBlock& block) override
    {
        Log(kHookDoProcess);
        const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
        if (variations != nullptr)
            SetProperties(variations->GetStartProperties());
        double step = 0.0;
        // Point 0, parameter 0 is the change in gain per sample. Without parameter variation
        // points the step stays 0 and the gain is constant over the block.
        if (variations != nullptr && variations->GetVariationPoints(kParamValues).GetCount() > 0)
            step = variations->GetVariationPoints(kParamValues).GetItem(0).GetValue(0);

        processedInputsCount = block.inputs != nullptr ? block.inputs->GetCount() : -1;
        // Begins as true when there is an input list, and one stream not flagged silent turns it
        // false in the loop.
        processedInputsSilent = block.inputs != nullptr;
        for (int c = 0; block.inputs != nullptr && c < block.inputs->GetCount(); ++c)
            processedInputsSilent = processedInputsSilent && block.inputs->GetItem(c).IsSilent();

        if (block.inputs != nullptr && block.outputs != nullptr)
        {
            // Limited by the list as well as by the configured count, so a wider list keeps its
            // extra channels untouched.
            const int channels = std::min(block.outputs->GetCount(), m_outputsCount);
            for (int c = 0; c < channels && block.inputs->GetCount() > 0; ++c)
            {
                // With fewer inputs than outputs the last input feeds the remaining outputs. One
                // input and two outputs gives the same signal twice. The loop condition excludes
                // an empty input list, for which this index would be -1.
                const IAudioStream& in = block.inputs->GetItem(std::min(c, block.inputs->GetCount() - 1));
                IAudioStream& out = block.outputs->GetItem(c);
                const float* source = in.GetData();
                float* target = out.GetData();
                // Restarted for each channel, so all channels follow the same ramp. Carrying it
                // over would start the second channel at the end value.
                double g = gain;
                for (int i = 0; i < block.samplesCount; ++i)
                {
                    // The stride is the distance between neighbouring samples of one channel, and
                    // it may differ between input and output.
                    target[i * out.GetStride()] = static_cast<float>(source[i * in.GetStride()] * g);
                    g += step;
                }
            }
        }

        if (variations != nullptr)
            SetProperties(variations->GetEndProperties());
    }

private:
    void Log(EHook hook)
    {
        // The counter rises even when the entry is dropped, so logCount remains the true number of
        // calls.
        if (logCount < kMaxLog)
            log[logCount] = hook;
        ++logCount;
    }

    CProcessInfo m_processInfo;
    bool m_processesSilence = false;
};

// An index of -1 selects the main configuration and a count of -1 asks for all its channels. The
// block size equals the fixture's kBlock, the largest block the tests send.
CAudioInitSettings Settings(int index = -1, int inputs = -1, int outputs = -1, bool applyDefaults = false)
{
    CAudioInitSettings settings;
    settings.applyDefaults = applyDefaults;
    settings.maxBlockSize = 256;
    settings.ioConfigurationIndex = index;
    settings.inputsCount = inputs;
    settings.outputsCount = outputs;
    return settings;
}

// Writes neighbouring elements without using the stride, so it suits streams whose samples lie
// directly one after another.
void FillStreams(CAudioStreams& streams, float value)
{
    for (int c = 0; c < streams.GetCount(); ++c)
    {
        IAudioStream& stream = streams.GetItem(c);
        float* data = stream.GetData();
        for (int i = 0; i < stream.GetSamplesCount(); ++i)
            data[i] = value;
    }
}

// The flag and the samples are checked separately, since a stream can be flagged silent while its
// buffer still holds old audio.
bool AllSilentAndZero(const IAudioStreams& streams)
{
    for (int c = 0; c < streams.GetCount(); ++c)
    {
        const IAudioStream& stream = streams.GetItem(c);
        if (!stream.IsSilent())
            return false;
        for (int i = 0; i < stream.GetSamplesCount(); ++i)
            if (stream.GetData()[i] != 0.0f)
                return false;
    }
    return true;
}

// GoogleTest builds a new fixture for each test, so the filter is unconfigured and the streams are
// fresh at the start of every one.
class CoreFilterBaseTest : public ::testing::Test
{
protected:
    static constexpr int kBlock = 256;

    CoreFilterBaseTest() : inputs(CAudioStreams::Create(2, kBlock)), outputs(CAudioStreams::Create(2, kBlock)) {}

    CProcessingBlock Block(const IConstFilterPropertiesVariations* variations = nullptr, int samples = kBlock)
    {
        CProcessingBlock block;
        // The block borrows the streams, which remain owned by the fixture.
        block.inputs = inputs.get();
        block.outputs = outputs.get();
        block.samplesCount = samples;
        block.propertiesVariations = variations;
        return block;
    }

    // One silent block: the input is flagged silent, the outputs hold
    // stale samples.
    bool Silent(const IConstFilterPropertiesVariations* variations = nullptr)
    {
        for (int c = 0; c < inputs->GetCount(); ++c)
            inputs->GetItem(c).SetSilent(true);
        // Without these old values a skip that forgot to clear the outputs could go unnoticed.
        FillStreams(*outputs, 0.25f);
        // True means that the block was processed, false that it was skipped.
        return filter.ProcessSilentInput(Block(variations));
    }

    CTestFilter filter;
    std::unique_ptr<CAudioStreams> inputs;
    std::unique_ptr<CAudioStreams> outputs;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction, descriptions and copies

TEST_F(CoreFilterBaseTest, NewFilterStartsEmptyAndUnconfigured)
{
    EXPECT_EQ(filter.GetSampleRate(), 0.0);
    // The channel counts are 0 until Init picks a configuration, although the descriptions set in
    // the constructor can already be read.
    EXPECT_EQ(filter.GetInputsCount(), 0);
    EXPECT_EQ(filter.GetOutputsCount(), 0);
    EXPECT_EQ(filter.GetTailSize(), 0);
    EXPECT_EQ(filter.GetLatency(), 0);
    EXPECT_FALSE(filter.IsBypassed());
    EXPECT_EQ(filter.GetIOConfigurationIndex(), -1);
    EXPECT_EQ(filter.GetSilentSamplesCount(), 0);

    ASSERT_EQ(filter.GetInputParamInfos().GetCount(), 2);
    EXPECT_STREQ(filter.GetInputParamInfos().GetItem(0).GetName(), "Gain");
    EXPECT_EQ(filter.GetInputParamInfos().GetItem(1).GetDefault(), 2.0);
    ASSERT_EQ(filter.GetInputStringInfos().GetCount(), 1);
    EXPECT_STREQ(filter.GetInputStringInfos().GetItem(0).GetDefaultValue(), "init");
    ASSERT_EQ(filter.GetInputCurveInfos().GetCount(), 1);
    EXPECT_EQ(filter.GetInputCurveInfos().GetItem(0).GetDefaultFunction().Evaluate(0.3), 0.5);
    EXPECT_EQ(filter.GetInputSurfaceInfos().GetCount(), 0);
    EXPECT_EQ(filter.GetInputCustomPropertyInfos().GetCount(), 0);
    for (int count : {filter.GetOutputParamInfos().GetCount(), filter.GetPrivateOutputParamInfos().GetCount(),
                      filter.GetOutputStringInfos().GetCount(), filter.GetOutputCurveInfos().GetCount(),
                      filter.GetOutputSurfaceInfos().GetCount(), filter.GetOutputCustomPropertyInfos().GetCount()})
        EXPECT_EQ(count, 0);
}

TEST_F(CoreFilterBaseTest, DefaultOutputsAreSharedEmptyLists)
{
    CTestFilter other;
    EXPECT_EQ(filter.GetOutputParamValues().GetCount(), 0);
    EXPECT_EQ(filter.GetPrivateOutputParamValues().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputStrings().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputCurves().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputSurfaces().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputCustomProperties().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputStringsDirty().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputCurvesDirty().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputSurfacesDirty().GetCount(), 0);
    EXPECT_EQ(filter.GetOutputCustomPropertiesDirty().GetCount(), 0);
    // Comparing addresses shows that the empty lists are shared between filters and not held by
    // each one.
    EXPECT_EQ(&filter.GetOutputCurves(), &other.GetOutputCurves());
    EXPECT_EQ(&filter.GetOutputCurvesDirty(), &other.GetOutputCurvesDirty());

    EXPECT_EQ(filter.GetLegacyPresets().GetCount(), 0);
    EXPECT_EQ(filter.GetLegacyPresets().GetStandardCount(), 0);
    EXPECT_EQ(&filter.GetLegacyPresets(), &GetEmptyLegacyPresets());
    EXPECT_EQ(filter.GetInternalState(), nullptr);
    EXPECT_EQ(filter.GetOutputDataSync(), nullptr);
    EXPECT_FALSE(filter.HandlesBypass());
    // The bypass state is stored even for a filter that reports it does not handle bypass itself.
    filter.SetBypass(true);
    EXPECT_TRUE(filter.IsBypassed());
}

TEST_F(CoreFilterBaseTest, DescriptionSettersResizeAndCopyEachDescription)
{
    CParamInfoCollection three(3);
    // The maxima are 10, 11 and 12, so the check of item 2 also shows that the order was kept.
    for (int i = 0; i < 3; ++i)
        three.GetStorage()[i] = CParamInfo(kParamTypeReal, 0.0, 10.0 + i, 1.0, "P");
    CParamInfoCollection one(1);
    one.GetStorage()[0] = CParamInfo(kParamTypeInteger, -1.0, 1.0, 0.0, "Only");

    filter.SetDescriptions(three, three);
    ASSERT_EQ(filter.GetInputParamInfos().GetCount(), 3);
    EXPECT_EQ(filter.GetInputParamInfos().GetItem(2).GetMax(), 12.0);
    EXPECT_EQ(filter.GetOutputParamInfos().GetCount(), 3);

    // Going from three descriptions to one shows that the setter shrinks the list and leaves no
    // old entries behind.
    filter.SetDescriptions(one, one);
    ASSERT_EQ(filter.GetInputParamInfos().GetCount(), 1);
    ASSERT_EQ(filter.GetOutputParamInfos().GetCount(), 1);
    EXPECT_STREQ(filter.GetOutputParamInfos().GetItem(0).GetName(), "Only");
    EXPECT_EQ(filter.GetOutputParamInfos().GetItem(0).GetType(), kParamTypeInteger);

    // The filter holds copies.
    one.GetStorage()[0].SetName("Changed");
    EXPECT_STREQ(filter.GetInputParamInfos().GetItem(0).GetName(), "Only");
}

TEST_F(CoreFilterBaseTest, CloneAndAssignmentCopyEveryFieldAndDescription)
{
    filter.SetTail(1000);
    filter.SetBypass(true);
    // Configuration 1 has four inputs and two outputs; asking for all inputs and one output gives
    // 4 and 1.
    filter.Init(48000.0, Settings(1, -1, 1));
    // Has to follow Init, which would set the count back to 0.
    filter.SetSilentCount(300);

    std::unique_ptr<IFilter> clone(filter.Clone());
    auto& copy = dynamic_cast<CTestFilter&>(*clone);
    CTestFilter assigned;
    assigned = filter;
    for (CTestFilter* other : {&copy, &assigned})
    {
        EXPECT_EQ(other->GetSampleRate(), 48000.0);
        EXPECT_EQ(other->GetTailSize(), 1000);
        EXPECT_TRUE(other->IsBypassed());
        EXPECT_EQ(other->GetIOConfigurationIndex(), 1);
        EXPECT_EQ(other->GetInputsCount(), 4);
        EXPECT_EQ(other->GetOutputsCount(), 1);
        EXPECT_EQ(other->GetSilentSamplesCount(), 300);
        ASSERT_EQ(other->GetInputParamInfos().GetCount(), 2);
        // Different addresses with equal contents: each copy has its own descriptions, so changing
        // one filter cannot alter another.
        EXPECT_NE(&other->GetInputParamInfos().GetItem(0), &filter.GetInputParamInfos().GetItem(0));
        EXPECT_STREQ(other->GetInputParamInfos().GetItem(0).GetName(), "Gain");
        EXPECT_STREQ(other->GetInputStringInfos().GetItem(0).GetDefaultValue(), "init");
        EXPECT_EQ(other->GetInputCurveInfos().GetItem(0).GetDefaultFunction().Evaluate(0.0), 0.5);
        EXPECT_STREQ(other->GetIOConfiguration().GetName(), "Quad");
    }
}

// ---------------------------------------------------------------------------
// Init

TEST_F(CoreFilterBaseTest, InitChoosesConfigurationAndChannelCounts)
{
    // Each row gives the request and then the expected result. A requested count can lower the
    // configuration's number but not raise it, and -1 leaves it as it is.
    struct Case
    {
        int index, inputs, outputs;
        const char* configuration;
        int expectedInputs, expectedOutputs;
    };
    const Case cases[] = {
        {-1, -1, -1, "Main", 2, 2},  // all channels of the main configuration
        {-1, 8, 5, "Main", 2, 2},    // lowered to the configuration
        {-1, 1, 0, "Main", 1, 0},    // fewer are kept
        {0, -1, -1, "Mono", 1, 1},   // an alternative
        {1, 8, 1, "Quad", 4, 1},     // lowered on one side only
        {2, -1, -1, "Main", 2, 2},   // beyond the list: the main configuration
        {-7, 3, -1, "Main", 2, 2},   // any negative index: the main one
    };
    // One filter goes through all rows, so each Init must also undo the one before: after the row
    // that leaves 1 input and 0 outputs, Mono gets its single output back.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " inputs " << c.inputs << " outputs " << c.outputs);
        filter.Init(44100.0, Settings(c.index, c.inputs, c.outputs));
        // The index is reported as requested, even where it matches no alternative and the main
        // configuration is used: index 2 stays 2.
        EXPECT_EQ(filter.GetIOConfigurationIndex(), c.index);
        EXPECT_STREQ(filter.GetIOConfiguration().GetName(), c.configuration);
        EXPECT_EQ(filter.GetInputsCount(), c.expectedInputs);
        EXPECT_EQ(filter.GetOutputsCount(), c.expectedOutputs);
        EXPECT_EQ(filter.GetSampleRate(), 44100.0);
    }
}

TEST_F(CoreFilterBaseTest, InitRunsHooksInOrderAndAppliesDefaultsOnlyWhenAsked)
{
    filter.Init(48000.0, Settings());
    ASSERT_EQ(filter.logCount, 2);
    EXPECT_EQ(filter.log[0], kHookOnInit);
    EXPECT_EQ(filter.log[1], kHookOnReset);
    EXPECT_EQ(filter.paramsUpdates, 0);

    filter.ClearLog();
    // The defaults are delivered between OnInit and OnReset, so the reset already sees the
    // parameter values.
    filter.Init(48000.0, Settings(-1, -1, -1, true));
    ASSERT_EQ(filter.logCount, 3);
    EXPECT_EQ(filter.log[0], kHookOnInit);
    EXPECT_EQ(filter.log[1], kHookUpdateParams);
    EXPECT_EQ(filter.log[2], kHookOnReset);
    EXPECT_EQ(filter.paramsUpdates, 1);
    EXPECT_EQ(filter.gain, 1.0);
    EXPECT_EQ(filter.mode, 2.0);
}

TEST_F(CoreFilterBaseTest, InitAndProcessClearTheSilenceCount)
{
    filter.SetTail(1000);
    filter.Init(48000.0, Settings());
    Silent();
    // The tail of 1000 is longer than this block of 256, so the block is processed; it counts as
    // silence all the same.
    EXPECT_EQ(filter.GetSilentSamplesCount(), kBlock);
    filter.Init(48000.0, Settings());
    EXPECT_EQ(filter.GetSilentSamplesCount(), 0);
    Silent();
    filter.Process(Block());
    EXPECT_EQ(filter.GetSilentSamplesCount(), 0);
}

// ---------------------------------------------------------------------------
// Properties

TEST_F(CoreFilterBaseTest, SetPropertiesUpdatesParametersOnlyWhenOneIsDirty)
{
    // A plain set is read in place, any other through its interface: the
    // filter sees the same either way.
    for (bool plain : {true, false})
    {
        SCOPED_TRACE(plain ? "plain set" : "adapter");
        filter.Init(48000.0, Settings());
        // The filter is used for both passes, so updates are counted from here and not from zero.
        const int updates = filter.paramsUpdates;
        CFilterProperties properties;
        properties.Init(filter);
        // Removes the flags left by the initialisation, so that the ones raised below are the only
        // ones.
        properties.ClearAllDirty();
        // Changing a value does not raise its flag. The first SetProperties below therefore leaves
        // the filter alone although 0.75 is already stored.
        properties.GetParamValues().SetValue(0, 0.75);
        const CFilterPropertiesAdapter view(properties);
        const IConstFilterProperties& plainSource = properties;
        const IConstFilterProperties& source = plain ? plainSource : view;

        // Strings and curves flagged dirty do not count.
        properties.GetDirtyFlags(kStringValues).GetItem(0).SetDirty();
        properties.GetDirtyFlags(kCurveValues).GetItem(0).SetDirty();
        filter.SetProperties(source);
        EXPECT_EQ(filter.paramsUpdates, updates);

        // Flagging the mode alone delivers the new gain too, because one dirty flag causes the
        // whole list of values to be passed on.
        properties.GetDirtyFlags(kParamValues).GetItem(1).SetDirty();
        filter.SetProperties(source);
        EXPECT_EQ(filter.paramsUpdates, updates + 1);
        EXPECT_EQ(filter.gain, 0.75);
        EXPECT_EQ(filter.mode, 2.0);
    }
}

TEST_F(CoreFilterBaseTest, DrivenThroughVariationsRampsOverTheBlockAndEndsOnTheEndValues)
{
    filter.Init(48000.0, Settings());
    CFilterPropertiesVariations variations;
    variations.Init(filter, 1);
    // The start set holds the defaults with every flag set.
    filter.SetProperties(variations.GetStartProperties());
    EXPECT_EQ(filter.gain, 1.0);
    FillStreams(*inputs, 1.0f);

    // Block 1: the gain moves from 1 to 0.5. (The sets exchange roles at
    // every commit, so the end set is asked for each block.)
    CFilterProperties* end = &variations.GetEndProperties();
    end->GetParamValues().SetValue(0, 0.5);
    end->GetDirtyFlags(kParamValues).GetItem(0).SetDirty();
    // Must come after the values and flags are set and before Process, which reads the step
    // computed here.
    variations.ComputeVariations(kBlock);
    filter.Process(Block(&variations));
    // -0.5 / 256 = -0.001953125 per sample. Sample 128 has a gain of 0.75 and sample 255 about
    // 0.50195, so 0.5 itself is reached just after the block.
    const double step = (0.5 - 1.0) / kBlock;
    for (int c = 0; c < 2; ++c)
    {
        const float* out = outputs->GetItem(c).GetData();
        EXPECT_FLOAT_EQ(out[0], 1.0f);
        EXPECT_FLOAT_EQ(out[128], static_cast<float>(1.0 + 128 * step));
        EXPECT_FLOAT_EQ(out[kBlock - 1], static_cast<float>(1.0 + (kBlock - 1) * step));
    }
    // The end values are in force after the block, applied once.
    EXPECT_EQ(filter.gain, 0.5);
    // The three updates are the direct call above, the start set and the end set. The start set
    // counts again because its flags remain set until the first commit.
    EXPECT_EQ(filter.Count(kHookUpdateParams), 3);
    // Turns the end set into the next start set. Doing this before Process would take away the
    // values the block is meant to ramp between.
    variations.CommitChanges();

    // Block 2 without variations keeps the gain.
    const int updates = filter.paramsUpdates;
    filter.Process(Block());
    EXPECT_FLOAT_EQ(outputs->GetItem(1).GetData()[0], 0.5f);
    EXPECT_FLOAT_EQ(outputs->GetItem(1).GetData()[kBlock - 1], 0.5f);
    EXPECT_EQ(filter.paramsUpdates, updates);

    // Block 3: only the string and the curve change; the parameters are left
    // alone.
    end = &variations.GetEndProperties();
    IStringItem* label = new CStringItem("changed");
    end->GetStrings().SetValue(0, label);
    // Releases the reference from creation. The item lives on through the set, which is read again
    // after the commit.
    label->Release();
    // The item takes over the new function; the test keeps no pointer to it and does not delete
    // it.
    ICurveItem* shape = new CCurveItem(new Tavrel::Math::CConstantFunction(0.9));
    end->GetCurves().SetValue(0, shape);
    shape->Release();
    end->GetDirtyFlags(kStringValues).GetItem(0).SetDirty();
    end->GetDirtyFlags(kCurveValues).GetItem(0).SetDirty();
    variations.ComputeVariations(kBlock);
    // No parameter changed, so there is no variation point, and DoProcess uses a step of 0.
    EXPECT_EQ(variations.GetVariationPoints(kParamValues).GetCount(), 0);
    filter.Process(Block(&variations));
    EXPECT_EQ(filter.paramsUpdates, updates);
    EXPECT_FLOAT_EQ(outputs->GetItem(0).GetData()[kBlock - 1], 0.5f);
    variations.CommitChanges();
    // The former end set is now the start set, so the string and curve changes have survived the
    // exchange.
    EXPECT_STREQ(variations.GetStartProperties().GetStrings().GetValue(0)->GetValue(), "changed");
    EXPECT_EQ(variations.GetStartProperties().GetCurves().GetValue(0)->GetValue().Evaluate(0.0), 0.9);
}

// ---------------------------------------------------------------------------
// Processing and the silent path

TEST_F(CoreFilterBaseTest, ProcessAnalyzesOnlyWithBothStreamLists)
{
    filter.Init(48000.0, Settings());
    filter.ClearLog();
    filter.Process(Block());
    ASSERT_EQ(filter.logCount, 2);
    EXPECT_EQ(filter.log[0], kHookAnalyzeInput);
    EXPECT_EQ(filter.log[1], kHookDoProcess);
    EXPECT_EQ(filter.analyzedInputsCount, 2);

    filter.ClearLog();
    // Without outputs there is nothing to analyse into, but DoProcess still runs, which gives a
    // filter the chance to follow parameter changes.
    CProcessingBlock noOutputs = Block();
    noOutputs.outputs = nullptr;
    filter.Process(noOutputs);
    ASSERT_EQ(filter.logCount, 1);
    EXPECT_EQ(filter.log[0], kHookDoProcess);
}

TEST_F(CoreFilterBaseTest, SilentBlocksAreProcessedWhileTheTailLastsThenSkipped)
{
    struct Case
    {
        const char* what;
        int tail;
        bool processesSilence;
        // Expected result for each successive silent block: true for processed, false for skipped.
        std::vector<bool> processed;
    };
    // A block is processed while the silence counted before it is shorter than the tail. With 1000
    // samples the counts 0, 256, 512 and 768 pass and 1024 does not. With exactly 256, the second
    // block is already skipped.
    const std::vector<Case> cases = {
        {"tail of 1000 samples", 1000, false, {true, true, true, true, false, false}},
        {"tail of exactly one block", kBlock, false, {true, false, false}},
        {"no tail", 0, false, {false, false, false}},
        {"endless tail", -1, false, {true, true, true, true, true, true}},
        {"filter that processes silence", 0, true, {true, true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestFilter tested;
        tested.SetTail(c.tail);
        tested.SetProcessesSilence(c.processesSilence);
        tested.Init(48000.0, Settings());
        FillStreams(*inputs, 1.0f);
        CProcessingBlock loud = Block();
        // A loud block first, so the silence is counted from zero.
        tested.Process(loud);

        long long expectedSkipped = 0;
        for (size_t b = 0; b < c.processed.size(); ++b)
        {
            SCOPED_TRACE(testing::Message() << "silent block " << b);
            for (int i = 0; i < inputs->GetCount(); ++i)
                inputs->GetItem(i).SetSilent(true);
            FillStreams(*outputs, 0.25f);
            tested.ClearLog();
            const bool processed = tested.ProcessSilentInput(Block());
            EXPECT_EQ(processed, c.processed[b]);
            // Processed and skipped blocks both add to the count, so it grows by 256 each time.
            EXPECT_EQ(tested.GetSilentSamplesCount(), static_cast<std::int64_t>(b + 1) * kBlock);
            if (processed)
            {
                // Processed from a silent list as wide as the configuration.
                EXPECT_TRUE(tested.Logged(kHookAnalyzeInput));
                EXPECT_TRUE(tested.Logged(kHookDoProcess));
                EXPECT_FALSE(tested.Logged(kHookSkipSilence));
                EXPECT_EQ(tested.analyzedInputsCount, 2);
                EXPECT_EQ(tested.processedInputsCount, 2);
                EXPECT_TRUE(tested.processedInputsSilent);
            }
            else
            {
                // Adding up the skipped samples lets the check after the loop show that the hook
                // missed none and heard none twice.
                expectedSkipped += kBlock;
                EXPECT_FALSE(tested.Logged(kHookDoProcess));
                EXPECT_FALSE(tested.Logged(kHookAnalyzeInput));
                EXPECT_EQ(tested.lastSkip, kBlock);
                EXPECT_TRUE(AllSilentAndZero(*outputs));
            }
        }
        EXPECT_EQ(tested.skipped, expectedSkipped);
    }
}

// Skips that follow a discarded one without any other call are settled:
// the hook hears each of them until it says (through the base's hook) that
// more silence changes nothing, and hears the first skip again after any
// other call. The silence count adds every skip either way.
TEST_F(CoreFilterBaseTest, SettledSkipsReachTheHookUntilItSaysMoreSilenceChangesNothing)
{
    enum EBetween
    {
        kNothing,
        kProcessed,
        kReset,
        kPropertiesSet,
        kBypassSet
    };
    struct
    {
        const char* what;
        bool idle;
        EBetween between;
        // Each row makes seven skips of 16 samples. A listening hook hears all seven; an idle one
        // hears the first, and one more if another call came between.
        int hookCalls;
        // 7 * 16 = 112 when the count runs through, and 3 * 16 = 48 when Process cleared it after
        // the fourth skip. A reset, new properties or a bypass change do not clear it.
        std::int64_t silentAfter;
    } cases[] = {
        // Four skips, a call between, three skips.
        {"hook that listens, nothing between", false, kNothing, 7, 7 * 16},
        {"hook that listens, processed between", false, kProcessed, 7, 3 * 16},
        {"idle hook, nothing between", true, kNothing, 1, 7 * 16},
        {"idle hook, processed between", true, kProcessed, 2, 3 * 16},
        {"idle hook, reset between", true, kReset, 2, 7 * 16},
        {"idle hook, properties set between", true, kPropertiesSet, 2, 7 * 16},
        {"idle hook, bypass set between", true, kBypassSet, 2, 7 * 16},
    };
    const int kSkip = 16;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestFilter tested;
        tested.Init(48000.0, Settings());
        tested.skipsIdleAfterCall = c.idle;
        // Refused, because no discarded skip has come before it. The total of four skips checked
        // below shows that a refusal adds nothing to the count.
        ASSERT_FALSE(tested.SkipSettledSilence(kSkip));
        // Opens the run: after this call the shorter SkipSettledSilence is accepted until some
        // other call comes between.
        ASSERT_TRUE(tested.SkipDiscardedSilence(kSkip));
        for (int b = 0; b < 3; ++b)
            ASSERT_TRUE(tested.SkipSettledSilence(kSkip));
        EXPECT_EQ(tested.GetSilentSamplesCount(), 4 * kSkip);
        // Prepared before the switch, as a jump to a later case label may not pass over the
        // initialisation of a variable. Reading the filter's descriptions does not end a settled
        // run, as the row with nothing between confirms.
        CFilterProperties values;
        values.Init(tested);
        switch (c.between)
        {
        case kNothing:
            break;
        case kProcessed:
            FillStreams(*inputs, 1.0f);
            tested.Process(Block(nullptr, kSkip));
            break;
        case kReset:
            tested.Reset();
            break;
        case kPropertiesSet:
            tested.SetProperties(values);
            break;
        case kBypassSet:
            tested.SetBypass(true);
            break;
        }
        if (c.between != kNothing)
        {
            // Settled no more: asked again.
            EXPECT_FALSE(tested.SkipSettledSilence(kSkip));
            // The run has to be opened again in the same way, and this is the second call that an
            // idle hook hears.
            ASSERT_TRUE(tested.SkipDiscardedSilence(kSkip));
        }
        else
            ASSERT_TRUE(tested.SkipSettledSilence(kSkip));
        for (int b = 0; b < 2; ++b)
            ASSERT_TRUE(tested.SkipSettledSilence(kSkip));
        EXPECT_EQ(tested.skipCalls, c.hookCalls);
        EXPECT_EQ(tested.GetSilentSamplesCount(), c.silentAfter);
    }
}

TEST_F(CoreFilterBaseTest, ProcessAfterSilenceCountsTheTailAgainFromZero)
{
    // Two blocks of tail: two silent blocks are processed and the next two skipped. The second
    // pass shows that a processed block restarts the count.
    filter.SetTail(2 * kBlock);
    filter.Init(48000.0, Settings());
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        filter.Process(Block());
        EXPECT_TRUE(Silent());
        EXPECT_TRUE(Silent());
        EXPECT_FALSE(Silent());
        EXPECT_FALSE(Silent());
    }
}

TEST_F(CoreFilterBaseTest, SilentBlockWithoutOutputsDoesNothing)
{
    // With an endless tail this block would be processed if it had outputs, so the refusal comes
    // from the missing list alone.
    filter.SetTail(-1);
    filter.Init(48000.0, Settings());
    filter.ClearLog();
    CProcessingBlock block = Block();
    block.outputs = nullptr;
    EXPECT_FALSE(filter.ProcessSilentInput(block));
    EXPECT_EQ(filter.logCount, 0);
    EXPECT_EQ(filter.GetSilentSamplesCount(), 0);
}

TEST_F(CoreFilterBaseTest, SkippedBlockLeavesTheFilterOnTheEndValues)
{
    filter.Init(48000.0, Settings());
    CFilterPropertiesVariations variations;
    variations.Init(filter, 1);
    filter.SetProperties(variations.GetStartProperties());
    // Makes the defaults the start set with no flags left, so the start set causes no update in
    // the block below.
    variations.CommitChanges();

    // Asked for after the commit, because the two sets have just changed places.
    CFilterProperties& end = variations.GetEndProperties();
    end.GetParamValues().SetValue(0, 1.75);
    end.GetDirtyFlags(kParamValues).GetItem(0).SetDirty();
    variations.ComputeVariations(kBlock);
    filter.ClearLog();
    const int updates = filter.paramsUpdates;
    // The filter has no tail, so this block is skipped even though it carries a parameter change.
    EXPECT_FALSE(Silent(&variations));
    EXPECT_EQ(filter.gain, 1.75);
    // Start values first (nothing dirty there after the commit), then the end
    // values, around the skip.
    EXPECT_EQ(filter.paramsUpdates, updates + 1);
    ASSERT_EQ(filter.logCount, 2);
    EXPECT_EQ(filter.log[0], kHookSkipSilence);
    EXPECT_EQ(filter.log[1], kHookUpdateParams);
    variations.CommitChanges();

    // Processing resumes from there.
    FillStreams(*inputs, 1.0f);
    filter.Process(Block());
    EXPECT_FLOAT_EQ(outputs->GetItem(0).GetData()[0], 1.75f);
}

// A host points its streams at new buffers for every block and the flags
// stay as they were: a flag raised by the last skipped block says nothing
// about the buffer behind it now.
TEST_F(CoreFilterBaseTest, SkippedBlockWritesZerosIntoOutputsAlreadyFlaggedSilent)
{
    filter.Init(48000.0, Settings());
    EXPECT_FALSE(Silent());
    ASSERT_TRUE(AllSilentAndZero(*outputs));

    std::vector<float> left(kBlock, 0.5f);
    std::vector<float> right(kBlock, -0.5f);
    float* channels[2] = {left.data(), right.data()};
    // Gives the streams new memory full of sound while their silent flags stay raised. The
    // assertion after it confirms that this starting point really exists.
    outputs->SetBuffers(channels, kBlock);
    ASSERT_TRUE(outputs->GetItem(0).IsSilent());
    EXPECT_FALSE(filter.ProcessSilentInput(Block()));
    EXPECT_TRUE(AllSilentAndZero(*outputs));
}

TEST_F(CoreFilterBaseTest, SilenceCountSaturatesInsteadOfWrapping)
{
    filter.Init(48000.0, Settings());
    // Only 10 below the largest value, so adding a block of 256 would overflow a signed integer,
    // which is undefined behaviour. The count is expected to stay where it is, not to move up to
    // the maximum.
    const std::int64_t nearlyFull = std::numeric_limits<std::int64_t>::max() - 10;
    filter.SetSilentCount(nearlyFull);
    EXPECT_FALSE(Silent());
    EXPECT_EQ(filter.GetSilentSamplesCount(), nearlyFull);

    // An endless tail keeps processing without wrapping either.
    filter.SetTail(-1);
    EXPECT_TRUE(Silent());
    EXPECT_EQ(filter.GetSilentSamplesCount(), nearlyFull);
}

TEST_F(CoreFilterBaseTest, ResetAndOutputUpdatesReachTheHooks)
{
    filter.Init(48000.0, Settings());
    filter.ClearLog();
    filter.Reset();
    filter.UpdateOutputParams();
    filter.UpdateOutputData();
    filter.Terminate();
    // Four calls but three entries: Terminate reaches none of the logged hooks.
    ASSERT_EQ(filter.logCount, 3);
    EXPECT_EQ(filter.log[0], kHookOnReset);
    EXPECT_EQ(filter.log[1], kHookUpdateOutputParamValues);
    EXPECT_EQ(filter.log[2], kHookUpdateDisplayData);
}

// ---------------------------------------------------------------------------
// The per-block path after Init

TEST_F(CoreFilterBaseTest, ThousandsOfBlocksAfterInitAllocateNothingAndTakeNoLock)
{
    // A tail of three blocks makes both silent paths run in each round of the loop.
    filter.SetTail(3 * kBlock);
    filter.Init(48000.0, Settings(-1, -1, -1, true));
    CFilterPropertiesVariations variations;
    variations.Init(filter, 1);
    filter.SetProperties(variations.GetStartProperties());
    // From here on the start set has no dirty flags, so each ramp in the loop causes one update
    // and not two.
    variations.CommitChanges();
    // Warm every path once: the shared empty outputs are made on first use.
    filter.GetOutputParamValues();
    filter.GetOutputCurves();
    filter.GetOutputCurvesDirty();
    filter.GetLegacyPresets();
    Silent();

    const int updatesBefore = filter.paramsUpdates;
    long long allocations = 0;
    long long locks = 0;
    int processed = 0;
    int skipped = 0;
    {
        // The counters live in their own scope and the results are copied out, so the assertions,
        // which may allocate, run after counting has ended.
        Tavrel::Testing::CScopedAllocationCounter allocationCounter;
        CScopedLockCounter lockCounter;
        for (int b = 0; b < 5000; ++b)
        {
            // A round has four loud blocks and then six silent ones, of which the tail covers
            // three.
            const int phase = b % 10;
            if (phase < 4)
            {
                // Loud blocks, every other one with a parameter ramp.
                if (phase % 2 == 0)
                {
                    CFilterProperties& end = variations.GetEndProperties();
                    // The value runs from 0 to 1.5 and may equal the one before. The flag is
                    // raised regardless, so each ramp still reaches the filter.
                    end.GetParamValues().SetValue(0, (b % 7) * 0.25);
                    end.GetDirtyFlags(kParamValues).GetItem(0).SetDirty();
                    variations.ComputeVariations(kBlock);
                    filter.Process(Block(&variations));
                    variations.CommitChanges();
                }
                else
                    filter.Process(Block());
            }
            else if (filter.ProcessSilentInput(Block()))
                ++processed;
            else
                ++skipped;
            if (phase == 9)
                filter.UpdateOutputParams();
        }
        allocations = allocationCounter.GetCount();
        locks = lockCounter.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    // Every ramp reached the filter, and both silent paths ran.
    EXPECT_EQ(filter.paramsUpdates - updatesBefore, 1000);
    EXPECT_EQ(processed, 1500);
    EXPECT_EQ(skipped, 1500);
}

// Guards the test above: if the replaced lock functions were not the ones being called, its count
// of 0 would prove nothing.
TEST(CoreFilterBaseLockCounterTest, CountsTheLocksOfThisThread)
{
    // The lock counter used above sees a plain mutex.
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    // Declared outside the scope so the count outlives the counter and the check runs with
    // counting switched off.
    long long locks = 0;
    {
        CScopedLockCounter counter;
        pthread_mutex_lock(&mutex);
        pthread_mutex_unlock(&mutex);
        locks = counter.GetCount();
    }
    EXPECT_EQ(locks, 1);
}
