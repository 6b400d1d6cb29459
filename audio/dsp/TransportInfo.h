#pragma once

// The host's transport as a filter sees it while it processes one block:
// tempo, meter, play state, loop and song position. A host that cannot
// answer a value answers 0 (or false). Positions in quarter notes count from
// the song's start.

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {

class ITransportInfo
{
public:
    // Beats per minute.
    virtual double GetTempo() = 0;
    virtual int GetTimeSigNumerator() = 0;
    virtual int GetTimeSigDenominator() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsRecording() = 0;
    // Samples from the song's start.
    virtual std::int64_t GetSamplePosition() = 0;
    // Seconds from the song's start.
    virtual double GetTimePosition() = 0;
    // In quarter notes.
    virtual double GetQuarterNotePosition() = 0;
    virtual double GetBarStartPosition() = 0;
    virtual double GetLoopStartPosition() = 0;
    virtual double GetLoopEndPosition() = 0;
    // The frame rate's index (0: none) and the offset in frames.
    virtual int GetSMPTEFrameRate() = 0;
    virtual double GetSMPTEOffset() = 0;
    virtual ~ITransportInfo() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
