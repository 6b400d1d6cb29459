/*
 * Handles what a tavrel-host run keeps of a plug-in besides its sound: state chunks, the transport
 * text and outgoing MIDI, plus the chunk save and compare commands. Free functions parse, check
 * and format, while the CRTASPluginDriver methods apply them to one live instance through its
 * entry table. LoadPreset turns a preset into a chunk held in m_presetChunk, which RestoreChunk
 * later hands over; SavePreset goes the other way through the local core. SendTransport and
 * CollectMIDIOut work block by block from the driver's frame counters, and WriteMIDIOut writes the
 * gathered lines at the end.
 */
#include "tools/host/RTASPluginSession.h"

#include "audio/plugin/Presets.h"
#include "foundation/system/RegularFile.h"
#include "foundation/system/ReplacingFile.h"
#include "serialization/XMLDataObject.h"
#include "serialization/XMLReadDataObject.h"
#include "platform/rtas/Chunk.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/CommandLine.h"
#include "tools/host/EffectHost.h"
#include "tools/host/RTASPluginHost.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace Tavrel {
namespace Tools {

namespace {

const char* const kProgram = "tavrel-host";
// Divides evenly by each meter denominator ParseHostTransport accepts: a whole note is 3,840,000
// ticks, so even a 64th is exactly 60,000. MakeTransportRecord relies on this for its integer bar
// and beat arithmetic.
const std::int64_t kTicksPerQuarterNote = 960000;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Accepts a text only when all of it is one finite number, and leaves value untouched otherwise.
// std::from_chars ignores the locale and takes no leading space or plus sign, so " 120" and "+120"
// are refused.
bool ParseDouble(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(begin, end, parsed);
    // The end pointer test refuses trailing text such as "120bpm", which from_chars alone would
    // read as 120. The isfinite test is needed because from_chars also reads "inf" and "nan".
    if (begin == end || result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Keeps empty parts, so the result has one entry more than there are separators: "4/4" gives two,
// "a," gives "a" and an empty part, and an empty text gives one empty part. Callers depend on this
// to refuse stray separators.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;)
    {
        const std::string::size_type at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// A power of two has a single bit set, so clearing its lowest bit leaves zero: 8 & 7 is 0, while 6
// & 5 is 4. The range test comes first because zero would pass the bit test too.
bool IsPowerOfTwoUpTo64(long long value) { return value >= 1 && value <= 64 && (value & (value - 1)) == 0; }

} // namespace

bool ParseHostTransport(const std::string& text, CHostTransport& transport, std::string& error)
{
    // Values are gathered here and copied out only after the last item has passed, so a refused
    // text leaves the caller's transport as it was, even when its first items were valid.
    CHostTransport parsed;
    std::vector<std::string> seen;
    const std::string context = "--transport " + Quoted(text) + ": ";
    for (const std::string& item : Split(text, ','))
    {
        const std::string::size_type equals = item.find('=');
        // An empty item has no equals sign and ends here, so an empty text, a doubled comma and a
        // trailing comma are all errors. The split is at the first equals sign; a second one stays
        // in the value and fails the value's own check.
        if (equals == std::string::npos || equals == 0)
        {
            error = context + "each item is KEY=VALUE, not " + Quoted(item);
            return false;
        }
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        // Looked up before the key is interpreted, so a repeat is refused even when both values
        // agree. Unknown keys end the parse, which keeps this list to a handful of entries.
        for (const std::string& earlier : seen)
        {
            if (earlier == key)
            {
                error = context + Quoted(key) + " is given twice";
                return false;
            }
        }
        seen.push_back(key);
        long long whole = 0;
        if (key == "tempo")
        {
            if (!ParseDouble(value, parsed.tempo) || !(parsed.tempo > 0.0) || parsed.tempo > 999.0)
            {
                error = context + "the tempo is a number above 0 and at most 999, not " + Quoted(value);
                return false;
            }
        }
        else if (key == "meter")
        {
            const std::vector<std::string> parts = Split(value, '/');
            long long numerator = 0;
            long long denominator = 0;
            // The size test must come first, since it guards the two index accesses after it: "4"
            // gives one part and "4/4/4" three. The range 1 to 64 also keeps both casts to int
            // lossless and both divisors in MakeTransportRecord above zero.
            if (parts.size() != 2 || !ParseWholeNumber(parts[0], 1, 64, numerator) ||
                !ParseWholeNumber(parts[1], 1, 64, denominator) || !IsPowerOfTwoUpTo64(denominator))
            {
                error = context + "the meter is N/D with N from 1 to 64 and D a power of two up to 64, not " +
                        Quoted(value);
                return false;
            }
            parsed.numerator = static_cast<int>(numerator);
            parsed.denominator = static_cast<int>(denominator);
        }
        else if (key == "playing")
        {
            if (!ParseWholeNumber(value, 0, 1, whole))
            {
                error = context + "playing is 0 or 1, not " + Quoted(value);
                return false;
            }
            parsed.playing = whole == 1;
        }
        else if (key == "pos")
        {
            // The upper bound of 2 to the 50th lies below 2 to the 53rd, up to which a double
            // holds whole numbers exactly, so the start position loses nothing when
            // MakeTransportRecord converts it.
            if (!ParseWholeNumber(value, 0, (1LL << 50), whole))
            {
                error = context + "the position is a whole number of samples from 0, not " + Quoted(value);
                return false;
            }
            parsed.position = whole;
        }
        else if (key == "loop")
        {
            const std::vector<std::string> parts = Split(value, ':');
            // A half-read loop may leave loopStart changed in parsed, which does no harm because
            // the failure discards parsed as a whole. The 1e9 limit keeps the later tick values
            // near 9.6e14, well inside 64 bits.
            if (parts.size() != 2 || !ParseDouble(parts[0], parsed.loopStart) ||
                !ParseDouble(parts[1], parsed.loopEnd) || parsed.loopStart < 0.0 ||
                !(parsed.loopEnd > parsed.loopStart) || parsed.loopEnd > 1e9)
            {
                error = context + "the loop is START:END in quarter notes, END after START, not " + Quoted(value);
                return false;
            }
            // Looping has no key of its own: giving a loop range is what turns it on.
            parsed.looping = true;
        }
        else
        {
            error = context + "unknown key " + Quoted(key) + " (tempo, meter, playing, pos, loop)";
            return false;
        }
    }
    transport = parsed;
    return true;
}

// Expects a numerator and denominator of at least 1, as the defaults and the parser supply,
// because both end up in divisors. For example, 6/8 at 120 BPM and 44,100 Hz with position 88,200
// is 2 seconds or 4 quarter notes, 3,840,000 ticks. A beat is 480,000 ticks and a bar 2,880,000,
// so the record says bar 2, beat 3, 0 ticks into the beat.
TavrelRTASTransport MakeTransportRecord(const CHostTransport& transport, std::int64_t frames, double sampleRate)
{
    TavrelRTASTransport record;
    // Clears the whole record first, so that a field not assigned below reaches the plug-in as
    // zero and not as leftover stack contents.
    std::memset(&record, 0, sizeof(record));
    record.queries = kTavrelRTASTransportAll;
    record.tempo = transport.tempo;
    record.numerator = transport.numerator;
    record.denominator = transport.denominator;
    record.playing = transport.playing ? 1 : 0;
    record.looping = transport.looping ? 1 : 0;
    // A stopped transport stays at its given position however many frames have been rendered. The
    // playing and stopped positions in the record get this same value.
    const std::int64_t position = transport.position + (transport.playing ? frames : 0);
    record.playingSamplePosition = position;
    record.stoppedSamplePosition = position;
    // Samples to seconds to quarter notes. A sample rate of zero or less yields the song's start,
    // which avoids a division by zero and a meaningless value going into llround.
    const double quarterNotes = sampleRate > 0.0 ? static_cast<double>(position) / sampleRate * transport.tempo / 60.0 : 0.0;
    const std::int64_t ticks = static_cast<std::int64_t>(std::llround(quarterNotes * kTicksPerQuarterNote));
    record.tickPosition = ticks;
    record.loopStartTicks = static_cast<std::int64_t>(std::llround(transport.loopStart * kTicksPerQuarterNote));
    record.loopEndTicks = static_cast<std::int64_t>(std::llround(transport.loopEnd * kTicksPerQuarterNote));
    // A beat is one denominator note, not always a quarter: 4/4 gives 960,000 ticks and 6/8 gives
    // 480,000.
    const std::int64_t beatTicks = kTicksPerQuarterNote * 4 / transport.denominator;
    const std::int64_t barTicks = beatTicks * transport.numerator;
    // Bars and beats count from 1, hence the added ones; the ticks into the beat count from 0.
    record.bar = static_cast<std::int32_t>(ticks / barTicks + 1);
    record.beat = static_cast<std::int32_t>(ticks % barTicks / beatTicks + 1);
    record.ticksIntoBeat = ticks % beatTicks;
    return record;
}

// With frame 512, the bytes b0 07 64 become "512 cc 1 7 100", c2 05 becomes "512 pc 3 5", and 90
// 3c 40 becomes "512 raw 90 3c 40".
std::string FormatMIDIOutLine(std::int64_t frame, const TavrelRTASMIDIRecord& record)
{
    // The length comes from the plug-in, so it is clamped to 0 to 4 before it is used to index the
    // data bytes.
    const int length = record.length < 0 ? 0 : (record.length > 4 ? 4 : record.length);
    // An empty record gets status 0, which matches neither form below and ends as a bare "raw"
    // line.
    const std::uint8_t status = length > 0 ? record.data[0] : 0;
    const int channel = (status & 0x0F) + 1;
    std::string line = std::to_string(frame);
    // The exact length is part of the test: a control change status with any other number of bytes
    // is written as raw, so no byte is dropped or made up. The low half of the status is the
    // channel, from 0 in the byte and from 1 in the text.
    if (length == 3 && (status & 0xF0) == 0xB0)
        return line + " cc " + std::to_string(channel) + " " + std::to_string(record.data[1] & 0x7F) + " " +
               std::to_string(record.data[2] & 0x7F);
    if (length == 2 && (status & 0xF0) == 0xC0)
        return line + " pc " + std::to_string(channel) + " " + std::to_string(record.data[1] & 0x7F);
    line += " raw";
    static const char* const kDigits = "0123456789abcdef";
    for (int i = 0; i < length; ++i)
    {
        line += ' ';
        line += kDigits[record.data[i] >> 4];
        line += kDigits[record.data[i] & 0x0F];
    }
    return line;
}

namespace {

// The bytes of a chunk file: a regular file (a pipe or a device would block
// the host) of at most kMaxChunkFileBytes.
bool ReadChunkBytes(const std::string& path, std::vector<unsigned char>& data, std::string& error)
{
    std::string read;
    switch (System::ReadRegularFile(path.c_str(), static_cast<std::size_t>(kMaxChunkFileBytes), read))
    {
    case System::ERegularFileRead::kRead:
        data.assign(read.begin(), read.end());
        return true;
    case System::ERegularFileRead::kNotRegular:
        error = "the chunk file " + Quoted(path) + " is not a regular file";
        return false;
    case System::ERegularFileRead::kTooLarge:
        error = Quoted(path) + " is not a state chunk of this plug-in: it is larger than " +
                std::to_string(kMaxChunkFileBytes) + " bytes";
        return false;
    case System::ERegularFileRead::kUnreadable:
        // Leaves the switch for the general message below it, which the other outcomes do not
        // reach.
        break;
    }
    error = "the chunk file " + Quoted(path) + " cannot be read";
    return false;
}

} // namespace

// The order of the checks matters: the length test makes the header fields and the last byte
// readable, and the closing zero must be confirmed before strlen runs over the text. The caller's
// bytes change only on full success.
bool ReadChunkFile(const std::string& path, std::uint32_t id, std::vector<unsigned char>& bytes, std::string& error)
{
    const std::string refused = Quoted(path) + " is not a state chunk of this plug-in: ";
    std::vector<unsigned char> data;
    if (!ReadChunkBytes(path, data, error))
        return false;
    const std::int64_t length = static_cast<std::int64_t>(data.size());
    // The extra byte is the text's closing zero, so with the 56-byte header the shortest file that
    // gets past this test has 57 bytes.
    if (length < kChunkHeaderSize + 1)
    {
        error = refused + "it is shorter than a chunk header and its text";
        return false;
    }
    if (GetChunkSizeField(data.data()) != length)
    {
        error = refused + "its size field says " + std::to_string(GetChunkSizeField(data.data())) + " bytes, the file has " +
                std::to_string(length);
        return false;
    }
    // The id belongs to the plug-in type in use, so a well-formed chunk saved by another plug-in
    // stops here, before its text is parsed.
    if (GetChunkIdField(data.data()) != id)
    {
        error = refused + "it is a chunk of another kind";
        return false;
    }
    if (data.back() != 0)
    {
        error = refused + "its text does not end with a zero";
        return false;
    }
    // Read as the plug-in reads it, in time linear in its size.
    const char* text = reinterpret_cast<const char*>(data.data()) + kChunkHeaderSize;
    Serialization::CXmlReadDataObject document;
    document.LoadFromString(text, std::strlen(text));
    Core::CCharString refusal;
    if (!Audio::Plugin::IsStateDocument(document, &refusal))
    {
        error = refused + "its text is not a saved state (it " + refusal.GetString() + ")";
        return false;
    }
    bytes.swap(data);
    return true;
}

bool GetInstanceChunkId(const TavrelRTASEntryTable& table, const TavrelRTASInstance* instance, std::uint32_t& id)
{
    // GetChunkInfo also fills in a name, which needs this buffer although nothing here uses it.
    char label[TAVREL_RTAS_NAME_BYTES];
    return table.GetChunkInfo(instance, 0, &id, label) == kTavrelRTASNoError;
}

// Asks for the size, provides a buffer of that size, then fetches the chunk into it. The size
// given by GetChunkSize is room for the chunk; the size field in the fetched header says how long
// the chunk is, and the result is cut to that.
bool SaveInstanceChunk(const TavrelRTASEntryTable& table, TavrelRTASInstance* instance, std::uint32_t id,
                       std::vector<unsigned char>& chunk, std::string& error)
{
    std::int32_t size = 0;
    std::int32_t result = table.GetChunkSize(instance, id, &size);
    // A size no larger than the header means there is no state text, which counts as a failure
    // even when the call itself reported success.
    if (result != kTavrelRTASNoError || size <= kChunkHeaderSize)
    {
        error = "the plug-in could not save its state (" + std::to_string(result) + ")";
        return false;
    }
    chunk.assign(static_cast<std::size_t>(size), 0);
    result = table.GetChunk(instance, id, chunk.data(), size);
    if (result != kTavrelRTASNoError)
    {
        error = "the plug-in could not save its state (" + std::to_string(result) + ")";
        return false;
    }
    chunk.resize(static_cast<std::size_t>(GetChunkSizeField(chunk.data())));
    return true;
}

// ---------------------------------------------------------------------------
// The driver's session parts

bool CRTASPluginDriver::RestoreChunk(std::string& error)
{
    // With neither a chunk file nor a preset there is nothing to restore, and the instance keeps
    // its present values.
    if (m_chunkPath.empty() && m_presetChunk.empty())
        return true;
    const TavrelRTASEntryTable& table = m_plugin.GetTable();
    std::uint32_t id = 0;
    if (!GetInstanceChunkId(table, m_instance, id))
    {
        error = "the plug-in keeps no state chunk";
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!m_chunkPath.empty() && !ReadChunkFile(m_chunkPath, id, bytes, error))
        return false;
    // A chunk file takes precedence: the preset's chunk is used only when no chunk path is set.
    if (m_chunkPath.empty())
    {
        bytes = m_presetChunk;
        // LoadPreset leaves the id field at zero, as it does not ask the instance for its id; it
        // is filled in here, on a copy, before the plug-in sees the chunk.
        SetChunkIdField(bytes.data(), id);
    }
    const std::string what = m_chunkPath.empty() ? "the preset" : "the chunk " + Quoted(m_chunkPath);
    const std::int32_t result = table.SetChunk(m_instance, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (result != kTavrelRTASNoError)
    {
        error = "the plug-in refused " + what + " (" + std::to_string(result) + ")";
        return false;
    }
    // The host's controls follow the restored state.
    for (int i = 0; i < static_cast<int>(m_values.size()); ++i)
    {
        TavrelRTASControlInfo info;
        // Control numbers start at 1 in the plug-in's table and at 0 in m_values. A control whose
        // information cannot be read keeps the value the host already had.
        if (table.GetControlInfo(m_instance, i + 1, &info) == kTavrelRTASNoError)
            m_values[static_cast<std::size_t>(i)] = FromControlValue(i, info.value);
    }
    return true;
}

// Only prepares m_presetChunk and does not touch the plug-in instance, so it has to run before
// RestoreChunk for the preset to take effect. A failed load leaves an earlier m_presetChunk in
// place.
bool CRTASPluginDriver::LoadPreset(const std::string& path, std::string& error)
{
    // Read as render reads it, by this build's core, whose state then goes
    // to the plug-in as a host restores a session: its chunk.
    Audio::Plugin::CAudioPluginInternalsBase& local = m_local.GetCore();
    Core::CCharString refusal;
    if (!local.LoadPresetFile(path.c_str(), refusal))
    {
        error = "the preset " + Quoted(path) + " " + refusal.GetString();
        return false;
    }
    Serialization::CXmlDataObject xml(Audio::Plugin::kPresetRootElement, Serialization::kXmlModeAttributes);
    char* text = nullptr;
    if (!local.SerializeState(xml) || !xml.PrintToString(text) || text == nullptr)
    {
        // The printed text is an array this function must release on each way out; deleting a null
        // pointer is harmless, so the three causes of failure can share this path.
        delete[] text;
        error = "the preset " + Quoted(path) + " could not be handed to the plug-in";
        return false;
    }
    const std::size_t length = std::strlen(text);
    m_presetChunk.assign(static_cast<std::size_t>(kChunkHeaderSize), 0);
    // The extra byte copies the closing zero, which a chunk's text must have. A text of 200
    // characters thus makes a chunk of 56 + 201 = 257 bytes, and that total goes into the size
    // field.
    m_presetChunk.insert(m_presetChunk.end(), text, text + length + 1);
    delete[] text;
    SetChunkSizeField(m_presetChunk.data(), static_cast<std::int32_t>(m_presetChunk.size()));
    return true;
}

// Opens the target separately from writing it, so a path that cannot be opened is reported without
// waiting for SavePreset. The file is stored in m_savePreset only once it is open, and that
// pointer is what tells SavePreset there is work to do.
bool CRTASPluginDriver::OpenSavePreset(const std::string& path, std::string& error)
{
    std::unique_ptr<System::CReplacingFile> file(new System::CReplacingFile());
    if (!OpenOutputFile(*file, path, false, error))
        return false;
    m_savePreset = std::move(file);
    return true;
}

bool CRTASPluginDriver::SavePreset(std::string& error)
{
    if (!m_savePreset)
        return true;
    const TavrelRTASEntryTable& table = m_plugin.GetTable();
    std::uint32_t id = 0;
    std::vector<unsigned char> chunk;
    if (!GetInstanceChunkId(table, m_instance, id))
    {
        error = "the plug-in keeps no state chunk";
        return false;
    }
    if (!SaveInstanceChunk(table, m_instance, id, chunk, error))
        return false;
    // The state the plug-in saved, written as render writes a preset: read
    // into this build's core and saved from there.
    Audio::Plugin::CAudioPluginInternalsBase& local = m_local.GetCore();
    // SaveInstanceChunk does not check for a closing zero, so the text is measured below with
    // strnlen, bounded by the bytes that follow the header.
    const char* text = reinterpret_cast<const char*>(chunk.data()) + kChunkHeaderSize;
    Serialization::CXmlReadDataObject read;
    Serialization::CXmlDataObject xml(Audio::Plugin::kPresetRootElement, Serialization::kXmlModeAttributes);
    // Each step needs the one before it, and the short circuit stops at the first failure: parse,
    // confirm it is a state document, load it into the local core, serialize that core, write.
    // This replaces the local core's own state. After a failure Commit is not reached.
    if (!read.LoadFromString(text, strnlen(text, chunk.size() - kChunkHeaderSize)) ||
        !Audio::Plugin::IsStateDocument(read, nullptr) || !local.DeSerializeState(read) || !local.SerializeState(xml) ||
        !xml.SaveToFile(*m_savePreset))
    {
        error = "cannot write the preset " + DescribeAudioPath(m_savePreset->GetPath());
        return false;
    }
    return m_savePreset->Commit(error);
}

void CRTASPluginDriver::SendTransport()
{
    if (!m_hasTransport)
        return;
    // Takes m_framesRendered as the start of the coming block, so this must run before that count
    // moves past the block; otherwise a playing transport would be ahead by one block.
    const TavrelRTASTransport record = MakeTransportRecord(m_transport, m_framesRendered, m_sampleRate);
    m_plugin.GetTable().SetTransport(m_instance, &record);
}

// Event times in the records count from the start of the block, and m_blockStart turns them into
// frames of the render. It therefore has to be called while m_blockStart still names the block
// that produced the events.
void CRTASPluginDriver::CollectMIDIOut()
{
    if (m_midiOutPath.empty())
        return;
    const TavrelRTASEntryTable& table = m_plugin.GetTable();
    TavrelRTASMIDIRecord records[64];
    for (;;)
    {
        const std::int32_t count = table.ReadMIDI(m_instance, records, 64);
        for (std::int32_t i = 0; i < count; ++i)
            m_midiOut.push_back(FormatMIDIOutLine(m_blockStart + records[i].time, records[i]));
        // A full batch may mean that more is waiting, so reading goes on until a short one: 130
        // events arrive as 64, 64 and 2, and exactly 64 take a second, empty read. A negative
        // count adds no lines and also ends the loop.
        if (count < 64)
            break;
    }
}

bool CRTASPluginDriver::WriteMIDIOut(std::string& error)
{
    // Without a path there is no file to write. With a path the file is written even when the
    // plug-in sent nothing, and then has no lines.
    if (m_midiOutPath.empty())
        return true;
    std::string text;
    for (const std::string& line : m_midiOut)
        text += line + "\n";
    System::CReplacingFile file;
    if (!OpenOutputFile(file, m_midiOutPath, false, error))
        return false;
    if (!file.Write(text.data(), text.size()))
    {
        error = "the MIDI-out file " + Quoted(m_midiOutPath) + " could not be written";
        return false;
    }
    return file.Commit(error);
}

// ---------------------------------------------------------------------------
// plugin chunk

bool IsRTASChunkCommand(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && arguments[0] == "chunk";
}

std::string GetRTASChunkCommandUsage()
{
    return "  tavrel-host plugin chunk save SO FILE [--type ID] [--set \"NAME=VALUE\" ...]\n"
           "  tavrel-host plugin chunk compare SO A B [--type ID]\n";
}

namespace {

int ChunkUsageError(std::FILE* err, const std::string& error) { return ReportUsageError(err, error, "plugin"); }

int Failure(std::FILE* err, int code, const std::string& error) { return ReportCommandError(err, error, code); }

} // namespace

// Checks the whole command line before loading the plug-in, so a usage error costs no load. Both
// commands then share one path: open the driver, read the settings, prepare an instance and find
// its chunk id.
int RunRTASChunkCommand(const std::vector<std::string>& arguments,
                        const std::function<Audio::DSP::IFilter*()>& factory,
                        const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err)
{
    // chunk save|compare SO ...
    if (arguments.size() < 3)
        return ChunkUsageError(err, "plugin chunk takes save or compare and a plug-in file");
    const std::string command = arguments[1];
    const std::string path = arguments[2];
    std::vector<std::string> positional;
    std::vector<std::string> assignments;
    std::string typeId;
    for (std::size_t i = 3; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--set" || argument == "--type")
        {
            // Empty values are refused too, so an empty typeId can stand for "not given" both in
            // the repeat test below and when the effect type is chosen.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return ChunkUsageError(err, argument + " needs a value");
            if (argument == "--type" && !typeId.empty())
                return ChunkUsageError(err, "--type is given twice");
            // Settings may be repeated and keep their order. Advancing i here consumes the value,
            // so it is not read again as a file name or an option.
            if (argument == "--set")
                assignments.push_back(arguments[++i]);
            else
                typeId = arguments[++i];
            continue;
        }
        // A lone dash has length 1 and so passes as a file name; anything longer that begins with
        // a dash and is not a known option is an error.
        if (argument.size() > 1 && argument[0] == '-')
            return ChunkUsageError(err, "unknown option " + Quoted(argument));
        positional.push_back(argument);
    }
    if (command == "save")
    {
        if (positional.size() != 1)
            return ChunkUsageError(err, "plugin chunk save takes one chunk file");
    }
    else if (command == "compare")
    {
        if (positional.size() != 2)
            return ChunkUsageError(err, "plugin chunk compare takes two chunk files");
        if (!assignments.empty())
            return ChunkUsageError(err, "plugin chunk compare takes no --set");
    }
    else
    {
        return ChunkUsageError(err, "unknown plugin chunk command " + Quoted(command));
    }

    // A comparison that cannot be made is trouble, as cmp has it.
    const int trouble = command == "compare" ? kExitTrouble : kExitFailure;
    std::string error;
    CRTASPluginDriver driver;
    if (!driver.Open(path, typeId, factory, package, error))
        return Failure(err, trouble, error);
    // The assignments can be read only now, because their names are looked up among the parameters
    // of the opened plug-in.
    std::vector<CParameterSetting> initial;
    for (const std::string& assignment : assignments)
    {
        CParameterSetting setting;
        if (!ParseAssignment(driver.GetParamInfos(), assignment, setting, error))
            return Failure(err, trouble, error);
        initial.push_back(setting);
    }
    const CLoadedRTASPlugin& plugin = driver.GetPlugin();
    // Without --type the first effect type is used. The test for a negative index must come before
    // GetEffectType, so that a failed lookup is never used as an index.
    const int typeIndex = typeId.empty() ? 0 : plugin.FindEffectType(typeId);
    TavrelRTASEffectTypeInfo type;
    if (typeIndex < 0 || !plugin.GetEffectType(typeIndex, type))
        return Failure(err, trouble, "the plug-in has no effect type " + Quoted(typeId));
    // No audio is rendered by this command, so the rate and block size serve only to set up an
    // instance. The --set values go in here, which is why a saved chunk contains them.
    if (!driver.Prepare(44100.0, type.inputChannels, false, 512, initial, error))
        return Failure(err, trouble, error);

    const TavrelRTASEntryTable& table = plugin.GetTable();
    TavrelRTASInstance* instance = driver.GetInstance();
    std::uint32_t id = 0;
    if (!GetInstanceChunkId(table, instance, id))
        return Failure(err, trouble, "the plug-in keeps no state chunk");

    if (command == "save")
    {
        std::vector<unsigned char> chunk;
        if (!SaveInstanceChunk(table, instance, id, chunk, error))
            return Failure(err, trouble, error);
        const std::string& target = positional[0];
        System::CReplacingFile file;
        if (!OpenOutputFile(file, target, false, error))
            return Failure(err, trouble, error);
        if (!file.Write(chunk.data(), chunk.size()))
            return Failure(err, trouble, "the chunk file " + Quoted(target) + " could not be written");
        if (!file.Commit(error))
            return Failure(err, trouble, error);
        // When the chunk itself goes to standard output, this message moves to the error stream,
        // as it would otherwise be mixed into the chunk's bytes.
        std::fprintf(IsStandardOutput(target) ? err : out, "Saved a state chunk of %zu bytes to %s\n", chunk.size(),
                     target == kStandardStream ? "the standard output" : target.c_str());
        return kExitSuccess;
    }

    std::vector<unsigned char> first;
    // The first chunk gets the full set of checks because the instance must take it over: its
    // state is what the second chunk is compared against.
    if (!ReadChunkFile(positional[0], id, first, error))
        return Failure(err, trouble, error);
    std::int32_t result = table.SetChunk(instance, first.data(), static_cast<std::int32_t>(first.size()));
    if (result != kTavrelRTASNoError)
        return Failure(err, trouble, "the plug-in refused the chunk " + Quoted(positional[0]) + " (" + std::to_string(result) + ")");
    // The second chunk is compared as it stands: one the plug-in would not
    // take is simply different, as long as it is a whole chunk.
    std::vector<unsigned char> second;
    if (!ReadChunkBytes(positional[1], second, error))
        return Failure(err, trouble, error);
    std::int32_t equal = 0;
    result = table.CompareChunk(instance, second.data(), static_cast<std::int32_t>(second.size()), &equal);
    if (result == kTavrelRTASErrorArgument)
        return Failure(err, trouble, Quoted(positional[1]) + " is not a whole state chunk");
    if (result != kTavrelRTASNoError)
        return Failure(err, trouble, "the plug-in could not compare the chunks (" + std::to_string(result) + ")");
    std::fputs(equal != 0 ? "equal\n" : "different\n", out);
    // Flushing here brings a failed write to light while the exit code can still report it;
    // otherwise the caller could get a verdict whose text never arrived.
    if (std::fflush(out) != 0)
        return kExitTrouble;
    return equal != 0 ? kExitSame : kExitDifferent;
}

} // namespace Tools
} // namespace Tavrel
