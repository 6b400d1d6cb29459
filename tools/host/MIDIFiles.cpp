/*
 * Turns a MIDI file or standard input into one list of short messages sorted by frame.
 * ReadMIDIFile loads all the bytes under a size cap, then picks the parser from the first four: a
 * Standard MIDI File has its chunk layout checked before libsmf sees it, anything else is read as
 * text line by line. Both parsers append to the caller's list and may stop halfway with an error,
 * so ReadMIDIFile empties the list on failure and sorts it on success. The parsers rely on the
 * size cap having been applied.
 */
#include "tools/host/MIDIFiles.h"

#include "tools/host/EffectHost.h"

#include <smf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace Tavrel {
namespace Tools {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The carriage return counts as blank, so lines ending in CR LF parse like plain ones. The line
// feed is absent because lines are already split on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type at = 0;
    while (at < line.size())
    {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        std::string::size_type end = at;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        // Trailing blanks leave end equal to at; without this test they would add an empty field,
        // and callers read a field's first character.
        if (end > at)
            fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// The largest frame a MIDI file may name: far beyond any render, small
// enough that no frame arithmetic overflows.
const long long kMaxEventFrame = (1LL << 53);

// Takes one or two hexadecimal digits in either case, without a prefix, and needs low <= value <=
// high. "7f" gives 7 * 16 + 15 = 127. On failure value keeps what it had.
bool ParseHexByte(const std::string& text, int low, int high, std::uint8_t& value)
{
    if (text.empty() || text.size() > 2)
        return false;
    int parsed = 0;
    for (char c : text)
    {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        parsed = parsed * 16 + digit;
    }
    if (parsed < low || parsed > high)
        return false;
    value = static_cast<std::uint8_t>(parsed);
    return true;
}

// The whole file (or standard input), at most kMaxMIDIFileBytes.
bool ReadBytes(const std::string& path, std::string& bytes, std::string& error)
{
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : Quoted(path);
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "cannot read the MIDI file " + name;
        return false;
    }
    bytes.clear();
    char buffer[65536];
    bool failed = false;
    for (;;)
    {
        const std::size_t got = std::fread(buffer, 1, sizeof(buffer), file);
        bytes.append(buffer, got);
        // Checked after each block, so an endless input stops at most one buffer past the limit
        // instead of filling memory.
        if (bytes.size() > kMaxMIDIFileBytes)
        {
            error = "the MIDI file " + name + " is larger than " + std::to_string(kMaxMIDIFileBytes) + " bytes";
            failed = true;
            break;
        }
        // fread comes up short only at the end of the input or on an error, and ferror tells the
        // two apart. An input that is an exact multiple of the buffer ends with one more read of 0
        // bytes.
        if (got < sizeof(buffer))
        {
            if (std::ferror(file))
            {
                error = "cannot read the MIDI file " + name;
                failed = true;
            }
            break;
        }
    }
    if (!standardInput)
        std::fclose(file);
    return !failed;
}

bool ReadTextLines(const std::string& path, const std::string& text, std::vector<CTimedMIDIEvent>& events,
                   std::string& error)
{
    std::string::size_type start = 0;
    int number = 0;
    while (start < text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // For a last line without a line feed this lands past the end of the text, which ends the
        // loop.
        start = end + 1;
        // Counted before blank and "#" lines are skipped, so the number in a message matches the
        // line in the file.
        ++number;
        const std::vector<std::string> fields = Fields(line);
        if (fields.empty() || fields[0][0] == '#')
            continue;
        const std::string where = (path == "-" ? std::string("-") : path) + ":" + std::to_string(number) + ": ";
        long long frame = 0;
        if (!ParseWholeNumber(fields[0], 0, kMaxEventFrame, frame))
        {
            error = where + "the frame must be a whole number from 0, not " + Quoted(fields[0]);
            return false;
        }
        CTimedMIDIEvent event;
        event.frame = frame;
        // A line holding only a frame gets an empty kind, which is not hexadecimal and so ends in
        // the message that lists the line forms.
        const std::string kind = fields.size() > 1 ? fields[1] : "";
        // The lower-case words are matched before hexadecimal is tried, so "cc" here is always a
        // control change. The status byte CC has to be written in upper case or after "raw".
        if (kind == "cc" || kind == "pc")
        {
            const bool isCC = kind == "cc";
            if (fields.size() != (isCC ? 5u : 4u))
            {
                error = where + (isCC ? "\"cc\" takes a channel, a controller number and a value"
                                      : "\"pc\" takes a channel and a program number");
                return false;
            }
            long long channel = 0;
            if (!ParseWholeNumber(fields[2], 1, 16, channel))
            {
                error = where + "the channel must be from 1 to 16, not " + Quoted(fields[2]);
                return false;
            }
            // Channels are 1 to 16 in the text but 0 to 15 in the status byte: "cc" on channel 16
            // gives 0xB0 | 15 = 0xBF.
            event.bytes[0] = static_cast<std::uint8_t>((isCC ? 0xB0 : 0xC0) | (channel - 1));
            for (std::size_t f = 3; f < fields.size(); ++f)
            {
                long long data = 0;
                if (!ParseWholeNumber(fields[f], 0, 127, data))
                {
                    error = where + "MIDI data must be from 0 to 127, not " + Quoted(fields[f]);
                    return false;
                }
                // Fields 3 and 4 go to bytes 1 and 2, after the status.
                event.bytes[f - 2] = static_cast<std::uint8_t>(data);
            }
            event.length = isCC ? 3 : 2;
        }
        else
        {
            // Bytes in hexadecimal, with or without the word "raw".
            const std::size_t first = kind == "raw" ? 2 : 1;
            // Cannot wrap below zero: there is at least the frame field, and "raw" implies two.
            // For "0 90 3C 64" first is 1 and count is 3.
            const std::size_t count = fields.size() - first;
            std::uint8_t ignored = 0;
            // Only decides which message a bad line gets: "10 42 00" is hexadecimal, so it passes
            // here and is refused below for its status.
            const bool hexadecimal = kind == "raw" || ParseHexByte(kind, 0, 0xFF, ignored);
            // The upper bound of 3 also keeps the writes below inside event.bytes. A single byte
            // is accepted only after "raw".
            if (!hexadecimal || count < (kind == "raw" ? 1u : 2u) || count > 3)
            {
                error = where + "a line is \"FRAME cc CH NUM VAL\", \"FRAME pc CH PROG\", \"FRAME raw HH [HH [HH]]\" "
                                "or \"FRAME STATUS DATA1 [DATA2]\"";
                return false;
            }
            // Unlike the Standard MIDI File path, this lets system messages from F0 up through.
            if (!ParseHexByte(fields[first], 0x80, 0xFF, event.bytes[0]))
            {
                error = where + "the status must be a byte from 80 to FF, not " + Quoted(fields[first]);
                return false;
            }
            for (std::size_t b = 1; b < count; ++b)
            {
                if (!ParseHexByte(fields[first + b], 0, 0x7F, event.bytes[b]))
                {
                    error = where + "MIDI data must be bytes from 00 to 7F, not " + Quoted(fields[first + b]);
                    return false;
                }
            }
            event.length = static_cast<int>(count);
        }
        events.push_back(event);
    }
    return true;
}

// What libsmf says while it reads, kept for the message instead of going to
// the error stream.
struct CLibraryMessages
{
    // Only the first message is kept; later ones are dropped.
    static void Keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer data)
    {
        std::string& kept = *static_cast<std::string*>(data);
        if (kept.empty() && message != nullptr)
            kept = message;
    }
    // The handler writes into the caller's string, which must outlive this object. Copying is
    // deleted because two objects would remove the same handler.
    explicit CLibraryMessages(std::string& kept)
        : m_handler(g_log_set_handler(kDomain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), &Keep, &kept))
    {
    }
    ~CLibraryMessages() { g_log_remove_handler(kDomain, m_handler); }
    CLibraryMessages(const CLibraryMessages&) = delete;
    CLibraryMessages& operator=(const CLibraryMessages&) = delete;

private:
    static constexpr const char* kDomain = "libsmf";
    guint m_handler;
};

// The caller makes sure that at + count stays within bytes. The cast to unsigned char stops bytes
// from 80 up from being sign-extended into the higher bits. The bytes 01 E0 give 1 * 256 + 224 =
// 480.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// What libsmf would refuse in the file's layout, found first: libsmf does
// not free what it made for a file it refuses. Empty when the header and
// the chunks are in order.
std::string CheckChunks(const std::string& bytes)
{
    // 14 bytes are the chunk name, its length and the 6 bytes of header data; the fixed offsets
    // read below depend on this test.
    if (bytes.size() < 14 || BigEndian(bytes, 4, 4) != 6)
        return "its header is not 6 bytes long";
    const std::uint32_t format = BigEndian(bytes, 8, 2);
    const std::uint32_t tracks = BigEndian(bytes, 10, 2);
    const std::uint32_t division = BigEndian(bytes, 12, 2);
    if (format > 2)
        return "its format is " + std::to_string(format) + ", not 0, 1 or 2";
    if (tracks == 0)
        return "it has no track";
    if ((division & 0x8000u) != 0)
        return "it is timed in SMPTE frames, which libsmf does not read";
    if (division == 0)
        return "it has no time division";
    std::size_t at = 14;
    std::uint32_t found = 0;
    while (at + 8 <= bytes.size())
    {
        const std::uint32_t length = BigEndian(bytes, at + 4, 4);
        // Subtracting from the size, which the loop condition keeps from wrapping, avoids adding
        // an untrusted length to at.
        if (length > bytes.size() - at - 8)
            return "a chunk runs past the file's end";
        // Chunks of other kinds are stepped over without being counted.
        found += bytes.compare(at, 4, "MTrk") == 0 ? 1 : 0;
        at += 8 + length;
    }
    // Also reached when 1 to 7 bytes are left over, too few for a chunk's name and length. More
    // tracks than the header names are let through.
    if (at != bytes.size() || found < tracks)
        return "it holds fewer tracks than its header says";
    return std::string();
}

bool ReadStandardMIDIFile(const std::string& path, const std::string& bytes, double sampleRate,
                          std::vector<CTimedMIDIEvent>& events, std::string& error)
{
    const std::string name = path == "-" ? "standard input" : Quoted(path);
    const std::string layout = CheckChunks(bytes);
    if (!layout.empty())
    {
        error = "the MIDI file " + name + " is not a Standard MIDI File that can be read (" + layout + ")";
        return false;
    }
    std::string said;
    std::unique_ptr<smf_t, void (*)(smf_t*)> smf(nullptr, &smf_delete);
    {
        // The handler lives only for the load, so it is removed before said is read.
        CLibraryMessages messages(said);
        // The size fits an int because ReadBytes stops at 64 MiB.
        smf.reset(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    }
    if (!smf)
    {
        error = "the MIDI file " + name + " is not a Standard MIDI File that can be read" +
                (said.empty() ? std::string() : " (" + said + ")");
        return false;
    }
    for (smf_event_t* event = smf_get_next_event(smf.get()); event != nullptr;
         event = smf_get_next_event(smf.get()))
    {
        // The length is tested first so that the first byte exists when it is read. What remains
        // is status 80 to EF, the channel messages, in at most three bytes.
        if (event->midi_buffer_length < 1 || event->midi_buffer_length > 3 || smf_event_is_metadata(event) ||
            smf_event_is_sysex(event) || (event->midi_buffer[0] & 0x80) == 0 || event->midi_buffer[0] >= 0xF0)
            continue;
        // Rounds to the nearest frame: 0.00101 s at 44100 Hz is 44.541, which becomes 45.
        const double frame = std::floor(event->time_seconds * sampleRate + 0.5);
        // Written as a negated comparison so that a NaN is skipped too, before the cast to an
        // integer.
        if (!(frame >= 0.0) || frame > static_cast<double>(kMaxEventFrame))
            continue;
        CTimedMIDIEvent timed;
        timed.frame = static_cast<std::int64_t>(frame);
        timed.length = event->midi_buffer_length;
        // Copied because the event's buffer belongs to smf, which is deleted on return.
        std::memcpy(timed.bytes, event->midi_buffer, static_cast<std::size_t>(timed.length));
        events.push_back(timed);
    }
    return true;
}

} // namespace

// The sample rate matters only for a Standard MIDI File, as text already counts in frames. An
// empty input is read as text and succeeds with no events.
bool ReadMIDIFile(const std::string& path, double sampleRate, std::vector<CTimedMIDIEvent>& events,
                  std::string& error)
{
    events.clear();
    std::string bytes;
    if (!ReadBytes(path, bytes, error))
        return false;
    const bool standard = bytes.compare(0, 4, "MThd") == 0;
    if (!(standard ? ReadStandardMIDIFile(path, bytes, sampleRate, events, error)
                   : ReadTextLines(path, bytes, events, error)))
    {
        events.clear();
        return false;
    }
    // Text lines may come in any order of frames. Stability matters where one message prepares the
    // next, such as a controller before a program change on the same frame.
    std::stable_sort(events.begin(), events.end(),
                     [](const CTimedMIDIEvent& a, const CTimedMIDIEvent& b) { return a.frame < b.frame; });
    return true;
}

} // namespace Tools
} // namespace Tavrel
