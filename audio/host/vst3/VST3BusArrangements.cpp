// The buses of a hosted VST3 plug-in and the configurations it accepts,
// found once when its processor is made.

#include "audio/host/vst3/VST3AudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

using Steinberg::Vst::BusInfo;
using Steinberg::Vst::SpeakerArrangement;
namespace SpeakerArr = Steinberg::Vst::SpeakerArr;

namespace {

// A negative answer from the plug-in counts as no buses, and anything above kMaxBuses is cut to
// it, so the sizes and loops derived from these counts stay bounded.
int BusCount(Steinberg::Vst::IComponent* component, Steinberg::Vst::MediaType type,
             Steinberg::Vst::BusDirection direction)
{
    const Steinberg::int32 count = component->getBusCount(type, direction);
    return std::min<int>(std::max<Steinberg::int32>(count, 0), CVST3AudioProcessor::kMaxBuses);
}

BusInfo ReadBusInfo(Steinberg::Vst::IComponent* component, Steinberg::Vst::BusDirection direction, int index)
{
    BusInfo info;
    std::memset(&info, 0, sizeof(info));
    // The record is cleared again after a refusal because the plug-in may have written part of it.
    // Such a bus then has no name, no channels and no flags, so DiscoverBuses takes it as inactive
    // by default.
    if (component->getBusInfo(Steinberg::Vst::kAudio, direction, index, info) != Steinberg::kResultOk)
        std::memset(&info, 0, sizeof(info));
    // A bus has at most one channel per speaker of an arrangement.
    info.channelCount = std::min(std::max<Steinberg::int32>(info.channelCount, 0), 64);
    return info;
}

} // namespace

SpeakerArrangement CVST3AudioProcessor::DefaultSpeakerArrangement(int channels)
{
    static const SpeakerArrangement kNamed[] = {
        SpeakerArr::kEmpty,   SpeakerArr::kMono, SpeakerArr::kStereo, SpeakerArr::k30Cine, SpeakerArr::k40Cine,
        SpeakerArr::k50,      SpeakerArr::k51,   SpeakerArr::k61Cine, SpeakerArr::k71Cine, SpeakerArr::k90,
        SpeakerArr::k91,      SpeakerArr::k101,  SpeakerArr::k111,    SpeakerArr::k130,    SpeakerArr::k131};
    const int named = static_cast<int>(sizeof(kNamed) / sizeof(kNamed[0]));
    // The table's 15 entries serve 0 to 14 channels, with the channel count as index, so 6 gives
    // k51. Counts outside 0 to 63 end here, before the shift below, since shifting a 64-bit value
    // by 64 is undefined. For 16 channels the shift gives 0x10000 - 1 = 0xFFFF, sixteen speakers.
    if (channels < 0 || channels >= 64)
        return SpeakerArr::kEmpty;
    if (channels < named)
        return kNamed[channels];
    if (channels == 24)
        return SpeakerArr::k222;
    // The lowest bits, one per channel, in 64 bits.
    return (SpeakerArrangement(1) << channels) - 1;
}

// Describes the first buses of each direction as the plug-in reports them at this moment, so after
// an accepted setBusArrangements it must run before the next attempt changes the channel counts.
void CVST3AudioProcessor::FillConfiguration(DSP::CIOConfiguration& configuration, int inputBuses, int outputBuses)
{
    const struct
    {
        Steinberg::Vst::BusDirection direction;
        int count;
        DSP::CBusInfos& buses;
    } sides[] = {{Steinberg::Vst::kInput, inputBuses, configuration.GetInputBusses()},
                 {Steinberg::Vst::kOutput, outputBuses, configuration.GetOutputBusses()}};
    int totals[2] = {0, 0};
    for (int s = 0; s < 2; ++s)
    {
        sides[s].buses.SetSize(sides[s].count);
        for (int i = 0; i < sides[s].count; ++i)
        {
            const BusInfo info = ReadBusInfo(m_component, sides[s].direction, i);
            DSP::CBusInfo& bus = sides[s].buses.GetAt(i);
            bus.SetName(Steinberg::Utf16ToUtf8(info.name, 128).c_str());
            // Channels are numbered through a whole side: a stereo bus followed by a mono bus get
            // first channels 0 and 2, and the side's total becomes 3.
            bus.SetFirstChannel(totals[s]);
            bus.SetChannelsCount(info.channelCount);
            totals[s] += info.channelCount;
        }
    }
    configuration.GetInputs().SetSize(totals[0]);
    configuration.GetOutputs().SetSize(totals[1]);
}

// Names are left out, so two layouts that differ only in bus names count as the same.
bool CVST3AudioProcessor::SameBus(const DSP::IBusInfo& x, const DSP::IBusInfo& y)
{
    return x.GetFirstChannel() == y.GetFirstChannel() && x.GetChannelsCount() == y.GetChannelsCount();
}

bool CVST3AudioProcessor::SameIOConfiguration(const DSP::IIOConfiguration& x, const DSP::IIOConfiguration& y)
{
    // Equal bus counts are settled first, because the loops below index y with x's counts.
    if (x.GetInputs().GetCount() != y.GetInputs().GetCount() ||
        x.GetOutputs().GetCount() != y.GetOutputs().GetCount() ||
        x.GetInputBusses().GetCount() != y.GetInputBusses().GetCount() ||
        x.GetOutputBusses().GetCount() != y.GetOutputBusses().GetCount())
        return false;
    for (int i = 0; i < x.GetInputBusses().GetCount(); ++i)
        if (!SameBus(x.GetInputBusses().GetItem(i), y.GetInputBusses().GetItem(i)))
            return false;
    for (int i = 0; i < x.GetOutputBusses().GetCount(); ++i)
        if (!SameBus(x.GetOutputBusses().GetItem(i), y.GetOutputBusses().GetItem(i)))
            return false;
    return true;
}

// Records what an accepted trial allows: a and b are how many leading buses have an arrangement,
// and each shorter run of active buses becomes a candidate too. With a = 2 and b = 1 the
// candidates are one input with one output, then two inputs with one output.
void CVST3AudioProcessor::AddConfigurations(const std::vector<SpeakerArrangement>& inputs, int a,
                                            const std::vector<SpeakerArrangement>& outputs, int b)
{
    DSP::CIOConfigurations& configurations = m_processInfo.GetIOConfigurations();
    for (int ai = a != 0 ? 1 : 0; ai <= a; ++ai)
    {
        for (int bi = b != 0 ? 1 : 0; bi <= b; ++bi)
        {
            DSP::CIOConfiguration candidate;
            FillConfiguration(candidate, ai, bi);
            bool known = false;
            for (int c = 0; c < configurations.GetCount() && !known; ++c)
                known = SameIOConfiguration(configurations.GetItem(c), candidate);
            if (known)
                continue;
            // The configuration and its arrangement set are appended together, so index n in one
            // list belongs to index n in the other. Adding or removing an entry in just one of
            // them would pair layouts with the wrong arrangements.
            const int index = configurations.GetCount();
            configurations.SetSize(index + 1);
            configurations.GetAt(index) = candidate;
            // The set covers every bus, inputs first and outputs from m_inputBuses on. An input
            // from ai up to a keeps the arrangement that was accepted but is marked inactive.
            CArrangementSet set(static_cast<std::size_t>(m_inputBuses + m_outputBuses));
            for (int i = 0; i < m_inputBuses; ++i)
            {
                set[i].arrangement = i < a ? inputs[i] : SpeakerArr::kEmpty;
                set[i].active = i < ai;
            }
            for (int j = 0; j < m_outputBuses; ++j)
            {
                set[m_inputBuses + j].arrangement = j < b ? outputs[j] : SpeakerArr::kEmpty;
                set[m_inputBuses + j].active = j < bi;
            }
            m_arrangementSets.push_back(set);
        }
    }
}

void CVST3AudioProcessor::DiscoverBuses()
{
    if (m_component == nullptr || m_processor == nullptr)
        return;
    const int nIn = BusCount(m_component, Steinberg::Vst::kAudio, Steinberg::Vst::kInput);
    const int nOut = BusCount(m_component, Steinberg::Vst::kAudio, Steinberg::Vst::kOutput);
    m_inputBuses = nIn;
    m_outputBuses = nOut;
    m_eventInputs = BusCount(m_component, Steinberg::Vst::kEvent, Steinberg::Vst::kInput);
    m_eventOutputs = BusCount(m_component, Steinberg::Vst::kEvent, Steinberg::Vst::kOutput);
    const Steinberg::Vst::AudioBusBuffers empty{0, 0, {nullptr}};
    m_processInputs.assign(static_cast<std::size_t>(nIn), empty);
    m_flushInputs.assign(static_cast<std::size_t>(nIn), empty);
    m_processOutputs.assign(static_cast<std::size_t>(nOut), empty);
    m_flushOutputs.assign(static_cast<std::size_t>(nOut), empty);
    m_inputPointers.assign(static_cast<std::size_t>(nIn), std::vector<float*>());
    m_flushInputPointers.assign(static_cast<std::size_t>(nIn), std::vector<float*>());
    m_outputPointers.assign(static_cast<std::size_t>(nOut), std::vector<float*>());
    m_flushOutputPointers.assign(static_cast<std::size_t>(nOut), std::vector<float*>());

    // The bus groups: main input, auxiliary inputs, main output, auxiliary
    // outputs, each only when present.
    const int groups = (nIn > 1) + (nIn != 0) + (nOut != 0) + (nOut > 1);
    // Each group has eight choices: one input and one output bus make two groups and 64 trials,
    // auxiliary buses on both sides make four groups and 4096. With no buses there is still one
    // trial.
    const int trials = static_cast<int>(std::pow(8.0, groups));
    // Room for what plug-ins usually accept; a plug-in with many buses grows
    // the list as it goes rather than reserving for every possible layout.
    const std::size_t product = static_cast<std::size_t>(std::max(nIn, 1) * std::max(nOut, 1));
    m_arrangementSets.reserve(std::min<std::size_t>(static_cast<std::size_t>(trials) + product * product + 1, 256));
    DSP::CIOConfigurations& configurations = m_processInfo.GetIOConfigurations();
    configurations.SetSize(1);
    m_arrangementSets.assign(1, CArrangementSet(static_cast<std::size_t>(nIn + nOut)));
    m_processInfo.SetDefaultConfigurationIndex(0);

    // Configuration 0: the plug-in's own layout.
    CArrangementSet& own = m_arrangementSets[0];
    // The last default-active bus decides how many buses configuration 0 has: with buses 0 and 2
    // active it has three, the inactive one between included; with none active, -1 becomes 0
    // buses. This layout has to be read before the probing below, as an accepted
    // setBusArrangements replaces it.
    int lastActive[2] = {-1, -1};
    for (int s = 0; s < 2; ++s)
    {
        const Steinberg::Vst::BusDirection direction = s == 0 ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput;
        const int count = s == 0 ? nIn : nOut;
        for (int i = 0; i < count; ++i)
        {
            // The entry refers into m_arrangementSets, so it must not be used after this loop:
            // appending during the probing may move the sets.
            BusArrangement& entry = own[static_cast<std::size_t>(s == 0 ? i : nIn + i)];
            const BusInfo info = ReadBusInfo(m_component, direction, i);
            if (m_processor->getBusArrangement(direction, i, entry.arrangement) != Steinberg::kResultOk)
                entry.arrangement = DefaultSpeakerArrangement(info.channelCount);
            entry.active = (info.flags & BusInfo::kDefaultActive) != 0;
            if (entry.active)
                lastActive[s] = i;
        }
    }
    FillConfiguration(configurations.GetAt(0), lastActive[0] + 1, lastActive[1] + 1);

    // Probing: every bus group takes one to eight channels.
    std::vector<SpeakerArrangement> trialInputs(static_cast<std::size_t>(nIn));
    std::vector<SpeakerArrangement> trialOutputs(static_cast<std::size_t>(nOut));
    std::vector<SpeakerArrangement> inputs(static_cast<std::size_t>(nIn));
    std::vector<SpeakerArrangement> outputs(static_cast<std::size_t>(nOut));
    for (int k = 0; k < trials; ++k)
    {
        SpeakerArrangement groupArrangements[4] = {0, 0, 0, 0};
        // k is read as a number in base 8, one digit for each group from the lowest up. With two
        // groups, k = 10 has the digits 2 and 1, which gives the main input 3 channels and the
        // main output 2.
        int digits = k;
        for (int g = 0; g < groups; ++g, digits /= 8)
            groupArrangements[g] = DefaultSpeakerArrangement(digits % 8 + 1);
        int g = 0;
        // An absent group takes no digit, so g advances only for groups that exist. With outputs
        // alone, the main output is group 0.
        const SpeakerArrangement mainIn = nIn != 0 ? groupArrangements[g++] : 0;
        const SpeakerArrangement auxIn = nIn > 1 ? groupArrangements[g++] : 0;
        const SpeakerArrangement mainOut = nOut != 0 ? groupArrangements[g++] : 0;
        const SpeakerArrangement auxOut = nOut > 1 ? groupArrangements[g++] : 0;
        for (int i = 0; i < nIn; ++i)
            trialInputs[i] = i == 0 ? mainIn : auxIn;
        for (int j = 0; j < nOut; ++j)
            trialOutputs[j] = j == 0 ? mainOut : auxOut;

        // Every leading run of buses is offered with the rest empty, because a plug-in may refuse
        // an arrangement on its auxiliary buses and still accept the main ones alone.
        for (int a = nIn != 0 ? 1 : 0; a <= nIn; ++a)
        {
            for (int b = nOut != 0 ? 1 : 0; b <= nOut; ++b)
            {
                for (int i = 0; i < nIn; ++i)
                    inputs[i] = i < a ? trialInputs[i] : SpeakerArr::kEmpty;
                for (int j = 0; j < nOut; ++j)
                    outputs[j] = j < b ? trialOutputs[j] : SpeakerArr::kEmpty;
                // The full bus counts are passed even for a short run, with null in place of an
                // empty list. Acceptance changes the plug-in's state, and AddConfigurations reads
                // the resulting channel counts back at once.
                if (m_processor->setBusArrangements(inputs.empty() ? nullptr : inputs.data(), nIn,
                                                    outputs.empty() ? nullptr : outputs.data(),
                                                    nOut) == Steinberg::kResultOk)
                    AddConfigurations(inputs, a, outputs, b);
            }
        }
    }

    m_arrangementSets.shrink_to_fit();
    m_processInfo.UpdateMainBusses();
    m_processInfo.UpdateMainChannels();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
