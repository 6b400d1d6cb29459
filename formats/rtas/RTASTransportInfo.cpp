/*
 * Answers the framework's questions about tempo, meter, play state, loop and position from the
 * host's transport, turning ticks into quarter notes and samples into seconds. A host value counts
 * when its call returned 0; otherwise the getter falls back to 0 or false. The loop getters share
 * one cached read and the bar start keeps its own, with nothing to reset them, so a later loop or
 * bar needs a new object. The SMPTE getters give constants without asking the host.
 */
#include "formats/rtas/RTASTransportInfo.h"

#include <cmath>

namespace TavrelExt {
namespace RTASPlugin {

CRTASTransportInfo::CRTASTransportInfo(const CTransportAccess* transport, double sampleRate, const void*)
    : m_transport(transport),
      m_loopRead(false),
      m_loopValid(false),
      m_barStartRead(false),
      m_barStartValid(false),
      m_smpteRead(false),
      m_smpteValid(false),
      m_looping(false),
      m_barStart(0.0),
      m_loopStart(0.0),
      m_loopEnd(0.0),
      m_smpteFrameRate(0),
      m_smpteOffset(0.0),
      m_sampleRate(sampleRate),
      m_ticksPerQuarterNote(static_cast<double>(kTicksPerQuarterNote))
{
}

CRTASTransportInfo::~CRTASTransportInfo() = default;

double CRTASTransportInfo::GetTempo()
{
    double tempo = 0.0;
    return m_transport != nullptr && m_transport->GetTempo(&tempo) == 0 ? tempo : 0.0;
}

int CRTASTransportInfo::GetTimeSigNumerator()
{
    int32_t numerator = 0;
    int32_t denominator = 0;
    return m_transport != nullptr && m_transport->GetMeter(&numerator, &denominator) == 0 ? numerator : 0;
}

int CRTASTransportInfo::GetTimeSigDenominator()
{
    int32_t numerator = 0;
    int32_t denominator = 0;
    return m_transport != nullptr && m_transport->GetMeter(&numerator, &denominator) == 0 ? denominator : 0;
}

bool CRTASTransportInfo::IsPlaying()
{
    bool playing = false;
    return m_transport != nullptr && m_transport->IsPlaying(&playing) == 0 && playing;
}

void CRTASTransportInfo::ReadLoop()
{
    if (m_loopRead)
        return;
    // Set before the query, so that a refused query is not repeated by the next getter;
    // m_loopValid then stays false and the getters give their fallbacks.
    m_loopRead = true;
    bool looping = false;
    int64_t start = 0;
    int64_t end = 0;
    if (m_transport != nullptr && m_transport->GetLoop(&looping, &start, &end) == 0)
    {
        // Ticks become quarter notes: 1,920,000 / 960,000 = 2.0.
        m_loopStart = static_cast<double>(start) / m_ticksPerQuarterNote;
        m_loopEnd = static_cast<double>(end) / m_ticksPerQuarterNote;
        m_looping = looping;
        m_loopValid = true;
    }
}

bool CRTASTransportInfo::IsLooping()
{
    ReadLoop();
    return m_loopValid && m_looping;
}

double CRTASTransportInfo::GetLoopStartPosition()
{
    ReadLoop();
    return m_loopValid ? m_loopStart : 0.0;
}

double CRTASTransportInfo::GetLoopEndPosition()
{
    ReadLoop();
    return m_loopValid ? m_loopEnd : 0.0;
}

int64_t CRTASTransportInfo::GetSamplePosition()
{
    int64_t position = 0;
    if (m_transport == nullptr)
        return 0;
    // Running and stopped positions come from different host calls, so the play state is asked
    // first; a failed play query counts as stopped.
    const int32_t result = IsPlaying() ? m_transport->GetPlayingSamplePosition(&position)
                                       : m_transport->GetStoppedSamplePosition(&position);
    return result == 0 ? position : 0;
}

double CRTASTransportInfo::GetTimePosition()
{
    // A rate of zero would make the division below give infinity or NaN.
    if (m_sampleRate == 0.0)
        return 0.0;
    return static_cast<double>(GetSamplePosition()) / m_sampleRate;
}

double CRTASTransportInfo::GetQuarterNotePosition()
{
    int64_t ticks = 0;
    if (m_transport == nullptr || m_transport->GetTickPosition(&ticks) != 0)
        return 0.0;
    return static_cast<double>(ticks) / m_ticksPerQuarterNote;
}

double CRTASTransportInfo::GetBarStartPosition()
{
    if (!m_barStartRead)
    {
        m_barStartRead = true;
        int64_t ticks = 0;
        int32_t bars = 0;
        int32_t beats = 0;
        int64_t ticksIntoBeat = 0;
        if (m_transport != nullptr && m_transport->GetTickPosition(&ticks) == 0 &&
            m_transport->GetBarBeatPosition(GetSamplePosition(), &bars, &beats, &ticksIntoBeat) == 0)
        {
            m_barStartValid = true;
            // Beats count from 1, so beat 3 lies two whole beats, 1,920,000 ticks, after the bar
            // start. At tick 6,000,000 with 240,000 ticks into that beat, the bar starts at
            // 6,000,000 - 240,000 - 1,920,000 = 3,840,000 ticks, or 4.0 quarter notes.
            const int64_t beatTicks =
                static_cast<int64_t>(std::trunc((static_cast<double>(beats) - 1.0) * m_ticksPerQuarterNote + 0.5));
            m_barStart = static_cast<double>(ticks - ticksIntoBeat - beatTicks) / m_ticksPerQuarterNote;
        }
    }
    return m_barStartValid ? m_barStart : 0.0;
}

void CRTASTransportInfo::ReadSMPTE()
{
    if (m_smpteRead)
        return;
    m_smpteRead = true;
    m_smpteValid = true;
    m_smpteFrameRate = 0;
    m_smpteOffset = 0.0;
}

int CRTASTransportInfo::GetSMPTEFrameRate()
{
    ReadSMPTE();
    return 0;
}

double CRTASTransportInfo::GetSMPTEOffset()
{
    ReadSMPTE();
    return 0.0;
}

} // namespace RTASPlugin
} // namespace TavrelExt
