#pragma once

// What tavrel-host keeps of a plug-in session beside its audio: the
// plug-in's state chunk, the transport it plays and the MIDI the plug-in
// sends.
//
//   tavrel-host plugin chunk save SO FILE [--type ID] [--set "NAME=VALUE" ...]
//   tavrel-host plugin chunk compare SO A B [--type ID]
//   tavrel-host plugin render ... [--chunk FILE] [--transport TEXT] [--midi-out FILE]
//
// `chunk save` writes the chunk an instance saves (after the --set values)
// as a host stores it in a project: the 56-byte header and the data, the
// header's fields little-endian (platform/rtas/Chunk.h). `chunk compare`
// restores A into an instance and asks it whether B matches its state; it
// prints "equal" or "different". `render --chunk` restores the chunk once
// the instance is made, before it starts processing (so the render starts
// on the restored values, as one with the same --set values does); --set
// values apply after it.
//
// The transport text is "tempo=BPM,meter=N/D,playing=0|1,pos=SAMPLES" with
// an optional "loop=START:END" in quarter notes; keys may come in any order
// and each at most once; missing ones keep 120 BPM, 4/4, stopped, position
// 0, no loop. While playing, the position moves on with every block.
//
// The MIDI-out file has one line per event the plug-in sent, in the order
// sent: "FRAME cc CH NUM VAL" for a control change and "FRAME pc CH PROG"
// for a program change (as the --midi file reads them), else "FRAME raw"
// and the event's bytes in hexadecimal; FRAME counts from the render's
// start, CH from 1.

#include "platform/rtas/PluginEntry.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace DSP {
class IFilter;
}
namespace Plugin {
class IPackageInfo;
}
} // namespace Audio

namespace Tools {

struct CHostTransport
{
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool playing = false;
    std::int64_t position = 0;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

// False with a message for an unknown or repeated key, a value out of range
// (a tempo that is not above 0 and at most 999, a meter numerator outside
// 1 .. 64 or a denominator that is not a power of two up to 64, a play state
// other than 0 or 1, a negative position, a loop whose end is not after its
// start) or a text that is not understood.
bool ParseHostTransport(const std::string& text, CHostTransport& transport, std::string& error);

// The transport record the host hands the plug-in for a block that starts
// `frames` after the render's start: the position (moved on by `frames`
// while playing), its ticks (960,000 to the quarter note, at the tempo from
// the song's start) and its bar, beat and ticks into the beat in the meter.
TavrelRTASTransport MakeTransportRecord(const CHostTransport& transport, std::int64_t frames, double sampleRate);

// One line of the MIDI-out file (without its line end).
std::string FormatMIDIOutLine(std::int64_t frame, const TavrelRTASMIDIRecord& record);

// Reads a chunk file for the plug-in whose chunk id is `id`: false with a
// message for a file that is not a regular file (a pipe is refused without
// waiting for a writer), cannot be read, is shorter than a header and a
// zero, larger than kMaxChunkFileBytes, whose size field is not its length,
// whose id is another, whose text does not end with a zero or is not a
// saved state (read as the plug-in reads it, saying why).
constexpr std::int64_t kMaxChunkFileBytes = 64 * 1024 * 1024;
bool ReadChunkFile(const std::string& path, std::uint32_t id, std::vector<unsigned char>& bytes, std::string& error);

// The first chunk the instance registered; false when it has none.
bool GetInstanceChunkId(const TavrelRTASEntryTable& table, const TavrelRTASInstance* instance, std::uint32_t& id);
// The chunk `id` the instance saves now (header and data, cut to its size
// field); false with a message when it cannot.
bool SaveInstanceChunk(const TavrelRTASEntryTable& table, TavrelRTASInstance* instance, std::uint32_t id,
                       std::vector<unsigned char>& chunk, std::string& error);

// Whether the arguments (after "plugin") are a `chunk` command.
bool IsRTASChunkCommand(const std::vector<std::string>& arguments);
std::string GetRTASChunkCommandUsage();
// Runs `plugin chunk ...` (arguments after "plugin"); exit codes as
// RunCommandLine.
int RunRTASChunkCommand(const std::vector<std::string>& arguments,
                        const std::function<Audio::DSP::IFilter*()>& factory,
                        const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err);

} // namespace Tools
} // namespace Tavrel
