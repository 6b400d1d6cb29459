#pragma once

// The framework's transport view over the library's transport access of
// one instance, built on the stack of Render for one block. Host positions
// count 960,000 ticks to the quarter note. Every query the host cannot
// answer gives 0 or false. The loop and the bar start cost a host query
// each and are read at most once per block; the other values are asked for
// on every call. Audio thread; allocates nothing, takes no lock.

#include "audio/dsp/TransportInfo.h"
#include "platform/rtas/EffectProcess.h"

#include <cstdint>

namespace TavrelExt {
namespace RTASPlugin {

class CRTASTransportInfo : public Tavrel::Audio::DSP::ITransportInfo
{
public:
    static constexpr int64_t kTicksPerQuarterNote = 960000;

    // `sampleRate` is the core's current rate; the process is not used. A
    // null transport answers nothing.
    CRTASTransportInfo(const CTransportAccess* transport, double sampleRate, const void* process = nullptr);
    ~CRTASTransportInfo() override;

    double GetTempo() override;
    int GetTimeSigNumerator() override;
    int GetTimeSigDenominator() override;
    bool IsPlaying() override;
    bool IsLooping() override;
    bool IsRecording() override { return false; }
    int64_t GetSamplePosition() override;
    double GetTimePosition() override;
    double GetQuarterNotePosition() override;
    double GetBarStartPosition() override;
    double GetLoopStartPosition() override;
    double GetLoopEndPosition() override;
    int GetSMPTEFrameRate() override;
    double GetSMPTEOffset() override;

private:
    void ReadLoop();
    void ReadSMPTE();

    const CTransportAccess* m_transport;
    bool m_loopRead;
    bool m_loopValid;
    bool m_barStartRead;
    bool m_barStartValid;
    bool m_smpteRead;
    bool m_smpteValid;
    bool m_looping;
    double m_barStart;
    double m_loopStart;
    double m_loopEnd;
    int m_smpteFrameRate;
    double m_smpteOffset;
    double m_sampleRate;
    double m_ticksPerQuarterNote;
};

} // namespace RTASPlugin
} // namespace TavrelExt
