/*
 * Answers the host's transport questions from a copy of the transport state that each getter takes
 * with Read. A getter first tests whether the state supports its query; if not, it returns
 * kTransportQueryUnsupported and leaves the outputs untouched. Otherwise it fills the outputs that
 * are not null and returns 0, so a caller may pass null for values it does not need.
 */
#include "platform/rtas/EffectProcess.h"

namespace {

// The queries field is a bit mask: with 0b0101, query 0b0100 is answered and 0b0010 is not.
bool Answers(const STransportState& state, uint32_t query) { return (state.queries & query) != 0; }

} // namespace

int32_t CTransportAccess::GetTempo(double* tempo) const
{
    const STransportState state = Read();
    if (!Answers(state, kTransportTempoQuery))
        return kTransportQueryUnsupported;
    if (tempo != nullptr)
        *tempo = state.tempo;
    return 0;
}

int32_t CTransportAccess::GetMeter(int32_t* numerator, int32_t* denominator) const
{
    // Both numbers come from one copy, so a numerator is not paired with a denominator from a
    // later read.
    const STransportState state = Read();
    if (!Answers(state, kTransportMeterQuery))
        return kTransportQueryUnsupported;
    if (numerator != nullptr)
        *numerator = state.numerator;
    if (denominator != nullptr)
        *denominator = state.denominator;
    return 0;
}

// The result tells only whether the question was answered: a stopped transport gives 0 with
// *playing false.
int32_t CTransportAccess::IsPlaying(bool* playing) const
{
    const STransportState state = Read();
    if (!Answers(state, kTransportPlayStateQuery))
        return kTransportQueryUnsupported;
    if (playing != nullptr)
        *playing = state.playing;
    return 0;
}

int32_t CTransportAccess::GetTickPosition(int64_t* ticks) const
{
    const STransportState state = Read();
    if (!Answers(state, kTransportTickPositionQuery))
        return kTransportQueryUnsupported;
    if (ticks != nullptr)
        *ticks = state.tickPosition;
    return 0;
}

int32_t CTransportAccess::GetLoop(bool* looping, int64_t* startTicks, int64_t* endTicks) const
{
    const STransportState state = Read();
    if (!Answers(state, kTransportLoopQuery))
        return kTransportQueryUnsupported;
    // The loop bounds are written even when looping is false.
    if (looping != nullptr)
        *looping = state.looping;
    if (startTicks != nullptr)
        *startTicks = state.loopStartTicks;
    if (endTicks != nullptr)
        *endTicks = state.loopEndTicks;
    return 0;
}

int32_t CTransportAccess::GetStoppedSamplePosition(int64_t* samples) const
{
    const STransportState state = Read();
    if (!Answers(state, kTransportSamplePositionQuery))
        return kTransportQueryUnsupported;
    if (samples != nullptr)
        *samples = state.stoppedSamplePosition;
    return 0;
}

// Shares its query bit with GetStoppedSamplePosition. Neither looks at the playing flag, so the
// caller picks the position that fits.
int32_t CTransportAccess::GetPlayingSamplePosition(int64_t* samples) const
{
    const STransportState state = Read();
    if (!Answers(state, kTransportSamplePositionQuery))
        return kTransportQueryUnsupported;
    if (samples != nullptr)
        *samples = state.playingSamplePosition;
    return 0;
}

int32_t CTransportAccess::GetBarBeatPosition(int64_t samplePosition, int32_t* bars, int32_t* beats,
                                             int64_t* ticksIntoBeat) const
{
    const STransportState state = Read();
    // The state holds bar and beat for the current position only, so any other sample is refused.
    // While playing at sample 48000, a request for 48000 is answered and one for 48001 is not.
    const int64_t songPosition = state.playing ? state.playingSamplePosition : state.stoppedSamplePosition;
    if (!Answers(state, kTransportBarBeatQuery) || samplePosition != songPosition)
        return kTransportQueryUnsupported;
    if (bars != nullptr)
        *bars = state.bar;
    if (beats != nullptr)
        *beats = state.beat;
    if (ticksIntoBeat != nullptr)
        *ticksIntoBeat = state.ticksIntoBeat;
    return 0;
}
