#pragma once

// The MIDI input of a render, read from a file in one of two forms:
//
// - a Standard MIDI File (".mid", recognised by its "MThd" header whatever
//   its name), read through libsmf: every channel message (note, controller,
//   program change, ...) of every track, at the sample position its time
//   has by the file's tempo map (or its SMPTE time division) at the
//   render's rate; meta events and system exclusive messages are skipped;
// - text, one event a line, fields apart by blanks, FRAME counting samples
//   from the render's start, CH from 1 to 16, the other numbers 0 to 127:
//     FRAME cc CH NUM VAL         a control change
//     FRAME pc CH PROG            a program change
//     FRAME raw HH [HH [HH]]      any message, its bytes in hexadecimal
//     FRAME STATUS DATA1 [DATA2]  the same without the word "raw": a status
//                                 byte 80 to FF, data bytes 00 to 7F
//   Blank lines and lines starting with "#" are skipped.
//
// "-" reads standard input. The events come sorted by frame (a stable sort:
// events of one frame keep their order, a file's tracks in track order).

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

// A MIDI event at a frame of the render.
struct CTimedMIDIEvent
{
    std::int64_t frame = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
    int length = 3;
};

// The largest file read (a MIDI file of a render is far smaller).
const std::size_t kMaxMIDIFileBytes = 64u * 1024u * 1024u;

// False with "FILE:LINE: why" for a text line that is not understood, and
// with a message for a file that cannot be read, is too large, or is a
// Standard MIDI File that libsmf refuses (with what it said).
bool ReadMIDIFile(const std::string& path, double sampleRate, std::vector<CTimedMIDIEvent>& events,
                  std::string& error);

} // namespace Tools
} // namespace Tavrel
