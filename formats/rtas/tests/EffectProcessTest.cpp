// One plug-in instance in the host, built in this process over the host
// library stand-in: host controls and their adapters, MIDI, side chain,
// the page table and the real-time road.

#include "formats/rtas/RTASEffectProcess.h"
#include "formats/rtas/RTASProcessGroup.h"

#include "foundation/tests/allocation/AllocationCounter.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {
namespace {

const int kRate = 48000;
const int kBlock = 256;

// The product's group with an instance of one of its effect types, as the
// library makes it for a host.
class CInstance
{
public:
    // The first effect type with that many channels.
    explicit CInstance(int channels, int maxBlock = kBlock, bool midi = true) : m_group(CreateProcessGroup())
    {
        m_group->Initialize();
        for (int i = 0; i < m_group->GetEffectTypesCount() && m_type == nullptr; ++i)
            if (GetStemFormatChannels(m_group->GetEffectType(i)->GetInputStemFormat()) == channels)
                m_type = m_group->GetEffectType(i);
        m_process.reset(dynamic_cast<CRTASEffectProcess*>(m_type->CreateEffectProcess()));
        m_process->SetHostConnection(&m_host);
        m_process->AttachToHost(*m_type, kRate, maxBlock, midi);
        m_process->Initialize();
        m_in.assign(static_cast<size_t>(channels + 1), std::vector<float>(static_cast<size_t>(maxBlock), 0.0f));
        m_out.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(maxBlock), 0.0f));
        for (auto& channel : m_in)
            m_inPointers.push_back(channel.data());
        for (auto& channel : m_out)
            m_outPointers.push_back(channel.data());
    }

    CRTASEffectProcess& operator*() { return *m_process; }
    CRTASEffectProcess* operator->() { return m_process.get(); }
    CHostConnection& Host() { return m_host; }
    std::vector<std::vector<float>>& In() { return m_in; }
    std::vector<std::vector<float>>& Out() { return m_out; }
    void Render(int frames) { m_process->Render(m_inPointers.data(), m_outPointers.data(), frames); }

    std::vector<SAutomationEntry> TakeLog()
    {
        std::vector<SAutomationEntry> entries;
        SAutomationEntry entry;
        while (m_host.TakeAutomation(entry))
            entries.push_back(entry);
        return entries;
    }

    // The core's input parameter of that name.
    int Find(const char* name) const
    {
        const auto& infos = m_process->GetCore().GetInputParamInfos();
        for (int i = 0; i < infos.GetCount(); ++i)
            if (std::string(infos.GetItem(i).GetName()) == name)
                return i;
        return -1;
    }

private:
    CHostConnection m_host;
    std::unique_ptr<CProcessGroup> m_group;
    const CEffectType* m_type = nullptr;
    std::unique_ptr<CRTASEffectProcess> m_process;
    std::vector<std::vector<float>> m_in;
    std::vector<std::vector<float>> m_out;
    std::vector<float*> m_inPointers;
    std::vector<float*> m_outPointers;
};

struct CCounter
{
    int count = 0;
    void Count() { ++count; }
};

TEST(RTASParamAdapterTest, ControlValuesSpanTheSettingsTravel)
{
    CInstance instance(2);
    const int gain = instance.Find("In Gain");
    ASSERT_GT(gain, 0);
    const CRTASParamAdapter& adapter = instance->GetInputAdapters().GetAdapter(gain);
    const double low = adapter.GetInfo().GetMin();
    const double high = adapter.GetInfo().GetMax();
    struct
    {
        double value;
        int32_t control;
    } const cases[] = {{low, std::numeric_limits<int32_t>::min()},
                       {high, std::numeric_limits<int32_t>::max()},
                       {(low + high) / 2, 0},
                       {low - 100, std::numeric_limits<int32_t>::min()},
                       {high + 100, std::numeric_limits<int32_t>::max()}};
    for (const auto& c : cases)
        EXPECT_EQ(adapter.ValueToControl(c.value), c.control) << c.value;
    // The ends come back exactly: the lowest control value plus its offset
    // does not fit 32 bits.
    EXPECT_EQ(adapter.ControlToValue(std::numeric_limits<int32_t>::min()), low);
    EXPECT_EQ(adapter.ControlToValue(std::numeric_limits<int32_t>::max()), high);
    EXPECT_NEAR(adapter.ControlToValue(0), (low + high) / 2, 1e-6);
}

TEST(RTASPluginControlTest, StepsAndContinuityFollowTheParameterType)
{
    using namespace Tavrel::DataModel::Objects;
    struct
    {
        EParamType type;
        double minimum;
        double maximum;
        int32_t steps;
        bool continuous;
    } const cases[] = {{kParamTypeBoolean, 0, 1, 2, false},  {kParamTypeInteger, -12, 12, 25, false},
                       {kParamTypeInteger, 3, 3, 1, false},  {kParamTypeReal, -1, 1, 1024, true},
                       {kParamTypeTrigger, 0, 1, 2, false},  {static_cast<EParamType>(7), 0, 1, 1024, true}};
    for (const auto& c : cases)
    {
        CRTASParamAdapter adapter;
        adapter.SetInfo(CParamInfo(c.type, c.minimum, c.maximum, c.minimum, "Level", "", "dB", nullptr, nullptr));
        CRTASPluginControl control(adapter, false);
        EXPECT_EQ(control.GetStepsCount(), c.steps) << c.type;
        EXPECT_EQ(control.IsContinuous(), c.continuous) << c.type;
        EXPECT_TRUE(control.IsAutomatable());
    }
}

TEST(RTASPluginControlTest, OutputNamesTakeTheirPrefixOnlyWhenThereIsRoom)
{
    using namespace Tavrel::DataModel::Objects;
    CRTASParamAdapter adapter;
    adapter.SetInfo(CParamInfo(kParamTypeReal, 0, 1, 0, "Meter", "", "", nullptr, nullptr));
    CRTASPluginControl output(adapter, true);
    CRTASPluginControl input(adapter, false);
    struct
    {
        const CRTASPluginControl* control;
        int32_t length;
        const char* name;
    } const cases[] = {{&output, 31, "OUT:Meter"}, {&output, 13, "OUT:Meter"}, {&output, 12, "Meter"},
                       {&input, 31, "Meter"},      {&output, 3, "Mtr"}};
    for (const auto& c : cases)
    {
        char buffer[40];
        std::fill(buffer, buffer + sizeof(buffer), 'x');
        c.control->WriteName(buffer, c.length);
        EXPECT_STREQ(buffer, c.name) << c.length;
    }
    // A null buffer or a length below 1 leaves the host's buffer alone.
    char untouched[4] = {'a', 'b', 'c', '\0'};
    output.WriteName(untouched, 0);
    EXPECT_STREQ(untouched, "abc");
    output.WriteName(nullptr, 10);
}

TEST(RTASPluginControlTest, ValueTextsCarryTheUnitAndTypedTextsConvertBack)
{
    CInstance instance(2);
    const int gain = instance.Find("In Gain");
    CRTASParamAdapter& adapter = instance->GetInputAdapters().GetAdapter(gain);
    const CPluginControl* control = instance->GetControl(gain + 1);
    ASSERT_NE(control, nullptr);
    char text[32];
    control->WriteValueText(text, 31, adapter.ValueToControl(adapter.GetInfo().GetMax()));
    EXPECT_EQ(std::string(text).substr(std::string(text).size() - 3), " dB") << text;
    int32_t value = 0;
    ASSERT_TRUE(control->TextToControlValue("0", &value));
    EXPECT_EQ(value, 0);
    // A text the parameter cannot read leaves the value as it was.
    value = 17;
    EXPECT_FALSE(control->TextToControlValue("loud", &value));
    EXPECT_EQ(value, 17);
}

TEST(RTASParamAdapterTest, HostEchoChangesNothingAndGesturesTouchOnce)
{
    CInstance instance(2);
    const int gain = instance.Find("In Gain");
    CRTASParamAdapter& adapter = instance->GetInputAdapters().GetAdapter(gain);
    CCounter changes;
    Tavrel::Core::TCommand<CCounter> listener(&changes, &CCounter::Count);
    adapter.GetValueChangedEvent().Connect(listener);
    instance.TakeLog();

    adapter.BeginCapture();
    adapter.BeginCapture();
    adapter.SetValue(12.0);
    adapter.SetValue(12.0);
    adapter.EndCapture();
    adapter.EndCapture();
    const std::vector<SAutomationEntry> log = instance.TakeLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, SAutomationEntry::kTouch);
    EXPECT_EQ(log[1].kind, SAutomationEntry::kValue);
    EXPECT_EQ(log[1].value, adapter.ValueToControl(12.0));
    EXPECT_EQ(log[2].kind, SAutomationEntry::kRelease);
    for (const SAutomationEntry& entry : log)
        EXPECT_EQ(entry.control, gain + 1);
    EXPECT_EQ(changes.count, 1);

    // The host answers with what it recorded: nothing changes.
    instance->UpdateControlValue(gain + 1, log[1].value);
    EXPECT_EQ(adapter.GetValue(), 12.0);
    EXPECT_EQ(changes.count, 1);
    // A value of its own does.
    instance->UpdateControlValue(gain + 1, 0);
    EXPECT_NEAR(adapter.GetValue(), 0.0, 1e-6);
    EXPECT_EQ(changes.count, 2);
    EXPECT_TRUE(instance.TakeLog().empty());
    adapter.GetValueChangedEvent().DisconnectAll(&listener);
}

TEST(RTASEffectProcessTest, BypassControlSetsTheHostFlagAndTheBypassParameter)
{
    CInstance instance(2);
    EXPECT_EQ(instance->GetBypassControl(), 1);
    EXPECT_EQ(instance->GetControl(1)->GetID(), 0x62797061u);
    instance->UpdateControlValue(1, 5);
    EXPECT_TRUE(instance->IsBypassed());
    EXPECT_EQ(instance->GetInputAdapters().GetAdapter(0).GetValue(), 1.0);
    instance->UpdateControlValue(1, std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(instance->IsBypassed());
    EXPECT_EQ(instance->GetInputAdapters().GetAdapter(0).GetValue(), 0.0);
}

TEST(RTASEffectProcessTest, ControlNumbersOutsideTheControlsReachNoAdapter)
{
    CInstance instance(2);
    const int inputs = instance->GetInputAdapters().GetCount();
    const int outputs = instance->GetOutputAdapters().GetCount();
    std::vector<double> before;
    for (int i = 0; i < inputs; ++i)
        before.push_back(instance->GetInputAdapters().GetAdapter(i).GetValue());
    for (int i = 0; i < outputs; ++i)
        before.push_back(instance->GetOutputAdapters().GetAdapter(i).GetValue());
    const int32_t controls[] = {0, -1, std::numeric_limits<int32_t>::min(), inputs + outputs + 1,
                                std::numeric_limits<int32_t>::max()};
    for (int32_t control : controls)
        instance->UpdateControlValue(control, 12345);
    std::vector<double> after;
    for (int i = 0; i < inputs; ++i)
        after.push_back(instance->GetInputAdapters().GetAdapter(i).GetValue());
    for (int i = 0; i < outputs; ++i)
        after.push_back(instance->GetOutputAdapters().GetAdapter(i).GetValue());
    EXPECT_EQ(before, after);
    EXPECT_FALSE(instance->IsBypassed());
}

TEST(RTASEffectProcessTest, ControlsAreBypassThenInputsThenOutputs)
{
    CInstance instance(2);
    const int inputs = instance->GetInputAdapters().GetCount();
    const int outputs = instance->GetOutputAdapters().GetCount();
    ASSERT_EQ(instance->GetControlsCount(), inputs + outputs);
    for (int control = 2; control <= inputs + outputs; ++control)
        EXPECT_EQ(instance->GetControl(control)->GetID(), static_cast<uint32_t>(control));
    // The library keeps the bypass and every output identifier apart.
    std::vector<uint32_t> apart = {0x62797061u};
    for (int j = 0; j < outputs; ++j)
        apart.push_back(static_cast<uint32_t>(inputs + 1 + j));
    EXPECT_EQ(instance->GetReservedControlIds(), apart);
    // Every control starts on its parameter's value.
    for (int i = 1; i < inputs; ++i)
    {
        const CRTASParamAdapter& adapter = instance->GetInputAdapters().GetAdapter(i);
        EXPECT_EQ(instance->GetControl(i + 1)->GetValue(), adapter.ValueToControl(adapter.GetValue())) << i;
    }
}

TEST(RTASEffectProcessTest, PageTableListsEightControlsAPage)
{
    CInstance instance(2);
    int32_t count = 0;
    const int16_t* table = instance->GetControlPageTable(CRTASEffectProcess::kPageTableType, &count);
    ASSERT_NE(table, nullptr);
    const int controls = instance->GetControlsCount();
    const int pages = (controls + 7) / 8;
    ASSERT_EQ(count, 16 * pages + 5);
    std::vector<int16_t> expected = {16, static_cast<int16_t>(pages), static_cast<int16_t>(16 * pages)};
    for (int page = 0; page < pages; ++page)
        for (int slot = 0; slot < 16; ++slot)
        {
            const int control = page * 8 + slot + 1;
            expected.push_back(static_cast<int16_t>(slot < 8 && control <= controls ? control : 0));
        }
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(std::vector<int16_t>(table, table + count), expected);
    // Built once; other types get the library's answer.
    EXPECT_EQ(instance->GetControlPageTable(CRTASEffectProcess::kPageTableType, &count), table);
    EXPECT_EQ(instance->GetControlPageTable(0x41424344u, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// 2,500 control changes in one block: the filter gets the 2,048 its buffer
// holds, MIDI control every one, and receiving them allocates nothing.
TEST(RTASEffectProcessTest, ManyEventsInOneBlockAllReachMIDIControl)
{
    CInstance instance(2);
    const int gain = instance.Find("In Gain");
    Tavrel::Audio::Plugin::IMIDICCSetting& setting =
        instance->GetCore().GetMIDIController().GetInputCCSettings().GetItem(gain);
    setting.SetNumber(20);
    setting.SetMIDIEnabled(true);
    CEffectMIDIOtherBufferedNode* node = instance->GetMIDIContext()->GetInputNode();
    ASSERT_NE(node, nullptr);
    instance.TakeLog();
    const int events = 2500;
    for (int i = 0; i < events; ++i)
    {
        SMIDIRecord record = {static_cast<uint32_t>(i % kBlock), 3, {0xB0, 20, static_cast<uint8_t>(i % 2 ? 100 : 20), 0}, {0, 0, 0, 0}};
        ASSERT_TRUE(node->QueueRecord(record));
    }
    Tavrel::Testing::CScopedAllocationCounter counter;
    instance->ReceiveMIDI(kBlock);
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(instance->GetBlockEventsCount(), CRTASEffectProcess::kMaxBlockEvents);
    int values = 0;
    for (const SAutomationEntry& entry : instance.TakeLog())
        values += entry.kind == SAutomationEntry::kValue && entry.control == gain + 1 ? 1 : 0;
    EXPECT_EQ(values, events);
    EXPECT_FALSE(node->HasPendingRecords());
}

TEST(RTASEffectProcessTest, RecordLengthsBeyondFourBytesAreNotTrusted)
{
    CInstance instance(2);
    CEffectMIDIOtherBufferedNode* node = instance->GetMIDIContext()->GetInputNode();
    const int32_t lengths[] = {200, -5, 4, 2};
    const int expected[] = {4, 0, 4, 2};
    for (int32_t length : lengths)
    {
        SMIDIRecord record = {7, length, {0x90, 60, 100, 0}, {0xEE, 0xEE, 0xEE, 0xEE}};
        node->QueueRecord(record);
    }
    instance->ReceiveMIDI(kBlock);
    ASSERT_EQ(instance->GetBlockEventsCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(instance->GetBlockEvent(i).GetLength(), expected[i]) << i;
        EXPECT_EQ(instance->GetBlockEvent(i).GetTime(), 7.0);
        EXPECT_EQ(instance->GetBlockEvent(i).GetData()[0], 0x90);
    }
}

TEST(RTASEffectProcessTest, StreamsCoverTheWidestConfiguration)
{
    CInstance instance(2);
    const auto& info = instance->GetCore().GetFilter()->GetProcessInfo();
    int widest = info.GetInputs().GetCount();
    for (int i = 0; i < info.GetIOConfigurations().GetCount(); ++i)
        widest = std::max(widest, info.GetIOConfigurations().GetItem(i).GetInputs().GetCount());
    EXPECT_EQ(instance->GetInputStreamsCount(), widest);
    // The stereo type's configuration has a side-chain bus beyond the main
    // configuration's channels.
    EXPECT_TRUE(instance->IsSideChainPresent());
    EXPECT_GT(widest, 2);
}

TEST(RTASEffectProcessTest, StreamArraysTakeTheWidestAlternative)
{
    using Tavrel::Audio::DSP::CIOConfiguration;
    using Tavrel::Audio::DSP::CProcessInfo;
    const CIOConfiguration alternatives[] = {CIOConfiguration(1, 1), CIOConfiguration(6, 2), CIOConfiguration(2, 8)};
    struct
    {
        CProcessInfo info;
        int inputs;
        int outputs;
    } const cases[] = {{CProcessInfo(2, 2), 2, 2},
                       {CProcessInfo(CIOConfiguration(2, 2), 3, alternatives, 0), 6, 8},
                       {CProcessInfo(CIOConfiguration(7, 1), 1, alternatives, 0), 7, 1}};
    for (const auto& c : cases)
    {
        int inputs = -1;
        int outputs = -1;
        GetStreamArraySizes(c.info, inputs, outputs);
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(outputs, c.outputs);
    }
}

// The side chain drives the core when connected and reads silence when not.
TEST(RTASEffectProcessTest, SideChainReadsTheHostsBufferOnlyWhenConnected)
{
    const auto renderWith = [](bool connected, float sideChainLevel) {
        CInstance instance(2);
        const int selector = instance.Find("Side Chain");
        instance->UpdateControlValue(selector + 1, std::numeric_limits<int32_t>::max()); // External
        // The dynamics move the curve between a flat "Down" curve and the
        // plain one, so the side chain's level shows in the output.
        instance->UpdateControlValue(instance.Find("Dyn Range") + 1, std::numeric_limits<int32_t>::max());
        instance->UpdateControlValue(instance.Find("Y+ Down") + 1, std::numeric_limits<int32_t>::min() / 2);
        instance->SetSideChainInput(connected ? 3 : 0);
        std::vector<float> result;
        for (int block = 0; block < 40; ++block)
        {
            for (int i = 0; i < kBlock; ++i)
            {
                const float phase = static_cast<float>(block * kBlock + i) * 0.05f;
                instance.In()[0][i] = 0.5f * std::sin(phase);
                instance.In()[1][i] = 0.5f * std::sin(phase);
                instance.In()[2][i] = sideChainLevel * std::sin(phase * 0.1f);
            }
            instance.Render(kBlock);
            result.insert(result.end(), instance.Out()[0].begin(), instance.Out()[0].end());
        }
        return result;
    };
    const std::vector<float> silent = renderWith(true, 0.0f);
    const std::vector<float> loud = renderWith(true, 0.9f);
    const std::vector<float> unplugged = renderWith(false, 0.9f);
    EXPECT_NE(silent, loud);
    EXPECT_EQ(silent, unplugged);
}

TEST(RTASEffectProcessTest, BlocksAllocateNothingWithMIDIAndAutomation)
{
    CInstance instance(2);
    const int gain = instance.Find("In Gain");
    Tavrel::Audio::Plugin::IMIDICCSetting& setting =
        instance->GetCore().GetMIDIController().GetInputCCSettings().GetItem(gain);
    setting.SetNumber(21);
    setting.SetMIDIEnabled(true);
    CEffectMIDIOtherBufferedNode* node = instance->GetMIDIContext()->GetInputNode();
    for (int i = 0; i < kBlock; ++i)
        instance.In()[0][i] = instance.In()[1][i] = 0.3f * std::sin(0.1f * static_cast<float>(i));
    instance.Render(kBlock);
    for (int block = 0; block < 20; ++block)
    {
        SMIDIRecord record = {static_cast<uint32_t>(block), 3, {0xB0, 21, static_cast<uint8_t>(block * 5), 0}, {0, 0, 0, 0}};
        node->QueueRecord(record);
        instance->UpdateControlValue(gain + 2, block * 1000000);
        Tavrel::Testing::CScopedAllocationCounter counter;
        instance.Render(kBlock);
        const long long allocations = counter.GetCount();
        EXPECT_EQ(allocations, 0) << "block " << block;
    }
}

// The host changes controls on its main thread while the audio thread
// renders and MIDI control moves a parameter: what they share is atomic.
TEST(RTASEffectProcessTest, HostChangesWhileTheAudioThreadRenders)
{
    CInstance instance(2);
    const int gain = instance.Find("In Gain");
    Tavrel::Audio::Plugin::IMIDICCSetting& setting =
        instance->GetCore().GetMIDIController().GetInputCCSettings().GetItem(gain);
    setting.SetNumber(22);
    setting.SetMIDIEnabled(true);
    CEffectMIDIOtherBufferedNode* node = instance->GetMIDIContext()->GetInputNode();
    std::atomic<bool> hostDone(false);
    std::atomic<int> blocks(0);
    std::thread audio([&] {
        while (!hostDone || blocks < 50)
        {
            instance.Render(kBlock);
            ++blocks;
        }
    });
    for (int round = 0; round < 2000; ++round)
    {
        SMIDIRecord record = {0, 3, {0xB0, 22, static_cast<uint8_t>(round % 128), 0}, {0, 0, 0, 0}};
        node->QueueRecord(record);
        instance->UpdateControlValue(gain + 1, round * 1000003);
        instance->UpdateControlValue(1, round % 2 ? 1 : -1);
        SAutomationEntry entry;
        while (instance.Host().TakeAutomation(entry))
            if (entry.kind == SAutomationEntry::kValue)
                instance->UpdateControlValue(entry.control, entry.value);
    }
    hostDone = true;
    audio.join();
    EXPECT_GE(blocks.load(), 50);
}

TEST(RTASEffectProcessTest, LatencyIsTheBypassManagers)
{
    CInstance instance(2);
    int32_t latency = -1;
    EXPECT_EQ(instance->GetLatency(&latency), 0);
    EXPECT_EQ(latency, instance->GetCore().GetBypassManager().GetLatency());
}

TEST(RTASEffectProcessTest, TheChunkIsRegisteredUnderTheMakersCode)
{
    CInstance instance(1);
    EXPECT_TRUE(instance->HasChunk(0x6F72766Eu));
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
