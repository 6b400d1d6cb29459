/*
 * Supplies host tests with scratch folders, signals, sound and MIDI files, captured command runs
 * and a filter whose output can be predicted. Signals pass between the helpers as one vector of
 * floats per channel and are interleaved only at the libsndfile boundary. Several file helpers
 * return quietly on failure, so a test learns of it from a missing file or an empty result. The
 * filter negotiates its layout through its process info, sizes its delay lines in OnInit, clears
 * them in OnReset and consumes them in DoProcess, recording what the host hands it on the way.
 */
#include "tools/tests/support/HostTestSupport.h"

#include "tools/host/CommandLine.h"

#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamValueToText.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace Tavrel {
namespace Tools {
namespace Testing {

using Audio::DSP::CAudioInitSettings;
using Audio::DSP::CBusInfo;
using Audio::DSP::CIOConfiguration;
using Audio::DSP::CProcessingBlock;
using Audio::DSP::CProcessInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::CParamValueToText;

// ---------------------------------------------------------------------------
// Files

CScratchFolder::CScratchFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would land directly under the root.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavrel-host-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // buffer. If it fails, m_path stays empty, which the destructor takes as nothing to remove.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr)
        m_path = name.data();
}

CScratchFolder::~CScratchFolder()
{
    // Tests put whole user roots in here (preferences, presets, skins), so
    // the folder goes with everything below it; links are removed, never
    // followed.
    if (m_path.empty())
        return;
    // The overload with an error code reports failure without throwing on file system errors; an
    // exception leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Names only, without the path, hidden files included. A folder that cannot be opened gives the
// same empty list as an empty one.
std::vector<std::string> CScratchFolder::List() const
{
    std::vector<std::string> names;
    DIR* folder = ::opendir(m_path.c_str());
    if (folder == nullptr)
        return names;
    while (const dirent* entry = ::readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    // readdir promises no order, so sorting lets tests compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// Builds the file byte by byte, so that the header can carry any rate, even one a sound library
// would refuse to write. The sound is 200 bytes of silence, which is 100 mono frames of 16 bits.
void WriteWavWithRate(const std::string& path, std::uint32_t sampleRate)
{
    const std::uint32_t dataBytes = 200;
    std::string bytes;
    // Appends the low `size` bytes of the value, least significant first, as RIFF wants: 44100 is
    // 0xAC44 and becomes 44 AC 00 00.
    auto word = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    bytes += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 36 + 200 = 236 for a file of 244 bytes.
    word(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    word(16, 4);
    word(1, 2);                                        // PCM
    word(1, 2);                                        // mono
    word(sampleRate, 4);
    word(static_cast<std::uint32_t>(sampleRate * 2u), 4); // bytes per second (wraps when forged)
    word(2, 2);                                        // block align
    word(16, 2);                                       // bits
    bytes += "data";
    word(dataBytes, 4);
    bytes.append(dataBytes, '\0');
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Gives a path to a full or null device, preferring a node of its own inside the scratch folder,
// which goes away with that folder. The super-user never gets the system's own node, since a test
// that replaces or deletes its output could destroy it; the result is then empty and the caller
// must check for that.
std::string SafeDevice(const CScratchFolder& folder, EDevice device)
{
    const bool full = device == kDeviceFull;
    const std::string node = folder.File(full ? "full" : "null");
    // On Linux, character device 1,7 is the full device, where writes fail for lack of space, and
    // 1,3 is the null device. Creating one normally takes privileges, so an ordinary user usually
    // falls through to the system paths below.
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, full ? 7 : 3)) == 0)
    {
        // A folder mounted without devices refuses to open it.
        const int descriptor = ::open(node.c_str(), O_WRONLY);
        if (descriptor >= 0)
        {
            ::close(descriptor);
            return node;
        }
        ::unlink(node.c_str());
    }
    // /dev is only writable by the super-user.
    if (::geteuid() != 0)
        return full ? "/dev/full" : "/dev/null";
    return "";
}

// lstat does not follow links, so a symbolic link that points to a device gives false.
bool IsCharacterDevice(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Channel c sounds at (c + 1) times the frequency, so swapped or mixed-up channels show: 440 Hz in
// two channels gives 440 Hz on the first and 880 Hz on the second.
CChannels MakeSine(int channels, int frames, double sampleRate, double frequency, double amplitude)
{
    CChannels result(channels, std::vector<float>(frames));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            result[c][i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * (c + 1) * i / sampleRate));
    return result;
}

CChannels MakeConstant(int channels, int frames, float value)
{
    return CChannels(channels, std::vector<float>(frames, value));
}

// Polls about every 10 ms on the calling thread, so the condition must itself be fit to read what
// other threads write. The limit is checked between calls only: a condition that blocks can
// outlast it.
bool WaitFor(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline catches a condition that came true during the final sleep,
    // and means that it is tested at least once even when `seconds` is 0.
    return condition();
}

// Reads red, green and blue from bits 16, 8 and 0 and ignores the top byte. The limits are strict
// and leave room for shades: 0x20C040 gives 32, 192 and 64 and passes, while a green of exactly
// 150 does not.
bool IsLitMeterGreen(std::uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF;
    const int g = (pixel >> 8) & 0xFF;
    const int b = pixel & 0xFF;
    return g > 150 && r < 100 && b < 120;
}

// A format of 0 means 32-bit float WAV, which keeps samples beyond 1.0 as they are; a test ramp
// that counts up to 150 relies on that.
bool WriteSoundFile(const std::string& path, const CChannels& channels, int sampleRate, int format)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(channels.size());
    info.format = format != 0 ? format : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // The first channel sets the length, so every other channel must hold at least as many
    // samples.
    const std::size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            interleaved[i * channels.size() + c] = channels[c][i];
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    // The close comes first in the condition, so the file is closed even after a short write, and
    // an error while closing also counts as failure.
    return sf_close(file) == 0 && written == static_cast<sf_count_t>(frames);
}

// If the file does not open, the caller's variables stay untouched. After a short read they are
// still set, with the channels cut to the frames that arrived, and the result is false.
bool ReadSoundFile(const std::string& path, CChannels& channels, int& sampleRate, int* format)
{
    SF_INFO info;
    // libsndfile expects a zero format when it opens a file for reading, except for raw data, and
    // fills in the rest itself.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    channels.assign(info.channels, std::vector<float>(static_cast<std::size_t>(read)));
    for (sf_count_t i = 0; i < read; ++i)
        for (int c = 0; c < info.channels; ++c)
            channels[c][i] = interleaved[static_cast<std::size_t>(i) * info.channels + c];
    sampleRate = info.samplerate;
    if (format != nullptr)
        *format = info.format;
    return read == info.frames;
}

// Uses lstat, so a link whose target is gone still counts as existing.
bool FileExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

namespace {

// What is left to read of the file, which is then closed.
std::string ReadAndClose(std::FILE* file)
{
    std::string text;
    if (file == nullptr)
        return text;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, count);
    std::fclose(file);
    return text;
}

// Returns all that was written to the stream, from its start, and closes it. The flush and rewind
// are needed because C allows no read straight after a write on the same stream, and without the
// rewind reading would begin at the end.
std::string Drain(std::FILE* file)
{
    if (file != nullptr)
    {
        std::fflush(file);
        std::rewind(file);
    }
    return ReadAndClose(file);
}

} // namespace

std::string ReadTextFile(const std::string& path) { return ReadAndClose(std::fopen(path.c_str(), "rb")); }

namespace {

std::string BigEndian(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

} // namespace

// Encodes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on every byte but the last. For 200 the low group is 0x48 and the rest is 1, giving 81 48; 0
// still gives one byte.
std::string MIDIDelta(std::uint32_t ticks)
{
    std::string bytes(1, static_cast<char>(ticks & 0x7F));
    while ((ticks >>= 7) != 0)
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (ticks & 0x7F)));
    return bytes;
}

std::string MakeStandardMIDIFile(std::uint16_t division, const std::vector<std::string>& tracks)
{
    // The header chunk holds 6 bytes: format 1, the number of tracks and the division, each in two
    // bytes. MIDI files are big-endian, unlike the WAV header above.
    std::string file = "MThd" + BigEndian(6, 4) + BigEndian(1, 2) + BigEndian(static_cast<std::uint32_t>(tracks.size()), 2) +
                       BigEndian(division, 2);
    for (const std::string& events : tracks)
    {
        // Callers pass events without the end-of-track event, which is added here at delta 0. The
        // explicit length 3 keeps its final zero byte, where a plain C string would stop. The
        // chunk size counts these bytes too, so an empty track has size 4.
        const std::string track = events + MIDIDelta(0) + std::string("\xFF\x2F\x00", 3);
        file += "MTrk" + BigEndian(static_cast<std::uint32_t>(track.size()), 4) + track;
    }
    return file;
}

CHostRun RunHostCommand(const std::vector<std::string>& arguments,
                        const std::function<Audio::DSP::IFilter*()>& factory)
{
    // Temporary files stand in for the two output streams, and closing them in Drain also deletes
    // them. They are read only once the command has returned.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CHostRun run;
    run.code = RunCommandLine(arguments, factory, out, err);
    run.out = Drain(out);
    run.err = Drain(err);
    return run;
}

// ---------------------------------------------------------------------------
// CSideChainTestFilter

namespace {

// Like the effect's: the main configuration with the side-chain bus, and
// for every channel count k up to `channels` one configuration with a
// k-channel side chain and one without.
CIOConfiguration SideChainConfiguration(int channels, const char* name)
{
    // The side chain's inputs follow the main ones: for two channels, inputs 0 and 1 are the main
    // bus, 2 and 3 the side chain, with two outputs. DoProcess finds the side chain by this order.
    const CBusInfo busses[2] = {CBusInfo("", 0, channels), CBusInfo("Side Chain", channels, channels)};
    return CIOConfiguration(2 * channels, channels, name, nullptr, nullptr, 2, 0, busses, nullptr);
}

CProcessInfo MakeProcessInfo(int channels)
{
    // For two channels this makes four alternatives: one channel with and without a side chain,
    // then two channels likewise.
    std::vector<CIOConfiguration> alternatives;
    for (int k = 1; k <= channels; ++k)
    {
        alternatives.push_back(SideChainConfiguration(k, "With Side Chain"));
        alternatives.push_back(CIOConfiguration(k, k, "Plain"));
    }
    return CProcessInfo(SideChainConfiguration(channels, "Main"), static_cast<int>(alternatives.size()),
                        alternatives.data(), -1);
}

} // namespace

CSideChainTestFilter::CSideChainTestFilter(int channels, int latency, int tail)
    : CBaseCoreDSPFilter(), m_channels(channels), m_delay(latency), m_processInfo(MakeProcessInfo(channels))
{
    m_latency = latency;
    m_tailSize = tail;
    // The order of the parameters is a contract with UpdateParams, which takes value 0 as the mix
    // and value 1 as the mode.
    CParamInfoCollection inputs(2);
    inputs.GetStorage()[0] = CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 1.0, 1.0, "Mix", "", "",
                                        new CParamValueToText("%.2f", false, "{value}"));
    inputs.GetStorage()[1] = CParamInfo(DataModel::Objects::kParamTypeInteger, 0.0, 1.0, 0.0, "Mode", "", "",
                                        new CEnumToText("Input;External", 0));
    SetInputParamInfos(inputs);
}

// Copies the base and the set-up only. Delay lines and recorded calls are left out, so a copy must
// go through OnInit before it can process.
CSideChainTestFilter::CSideChainTestFilter(const CSideChainTestFilter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_channels(other.m_channels),
      m_delay(other.m_delay),
      m_processInfo(other.m_processInfo)
{
}

CSideChainTestFilter::~CSideChainTestFilter() {}

const Audio::DSP::IConstFilterProductInfo& CSideChainTestFilter::GetProductInfo() const
{
    static const Audio::DSP::CFilterProductInfo info("Test", "Side Chain Test", "1.0", "", "",
                                                     Audio::DSP::kFilterCategoryUnclassified, "");
    return info;
}

// Keeps every set of values in the order of arrival, so tests can check what the host sent. A set
// with fewer than two values is recorded but changes neither mix nor mode.
void CSideChainTestFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    std::vector<double> copy;
    for (int i = 0; i < values.GetCount(); ++i)
        copy.push_back(values.GetValue(i));
    updates.push_back(copy);
    if (values.GetCount() >= 2)
    {
        mix = values.GetValue(0);
        mode = values.GetValue(1);
    }
}

void CSideChainTestFilter::OnInit(const CAudioInitSettings& settings)
{
    ++initCount;
    initSampleRate = GetSampleRate();
    initSettings = settings;
    // There is a line for each channel the filter was built for, even if fewer were negotiated.
    // Without latency a line still gets one sample, which DoProcess then leaves alone.
    m_delayLines.assign(m_channels, std::vector<float>(m_delay > 0 ? m_delay : 1, 0.0f));
}

void CSideChainTestFilter::OnReset()
{
    for (std::vector<float>& line : m_delayLines)
        std::fill(line.begin(), line.end(), 0.0f);
    m_delayPosition = 0;
}

// Each output is its main input, delayed by the latency, plus the side chain times the mix. The
// start properties are set before the first sample and the end properties after the last.
void CSideChainTestFilter::DoProcess(const CProcessingBlock& block)
{
    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetStartProperties());
    blockSizes.push_back(block.samplesCount);
    blockHadVariations.push_back(block.propertiesVariations != nullptr);

    // The configuration chosen by Init may carry fewer channels than the
    // filter was built for.
    const int channels = std::min(m_channels, GetOutputsCount());
    // Tells the layouts apart by their inputs: for two channels, four inputs mean a side chain and
    // two mean none.
    const bool sideChain = GetInputsCount() >= 2 * channels;
    // All channels start the block from the same position, so it is stored only once the last one
    // is done; storing it earlier would shift the channels against each other.
    const int position = m_delayPosition;
    for (int c = 0; c < channels && c < block.outputs->GetCount(); ++c)
    {
        const Audio::DSP::IAudioStream& input =
            static_cast<const Audio::DSP::IAudioStreams*>(block.inputs)->GetItem(c);
        const float* in = input.GetData();
        const int inStride = input.GetStride();
        const float* side = nullptr;
        int sideStride = 0;
        if (sideChain)
        {
            const Audio::DSP::IAudioStream& stream =
                static_cast<const Audio::DSP::IAudioStreams*>(block.inputs)->GetItem(channels + c);
            side = stream.GetData();
            sideStride = stream.GetStride();
        }
        float* out = block.outputs->GetItem(c).GetData();
        const int outStride = block.outputs->GetItem(c).GetStride();
        std::vector<float>& line = m_delayLines[c];
        int p = position;
        for (int i = 0; i < block.samplesCount; ++i)
        {
            float x = in[i * inStride];
            if (m_delay > 0)
            {
                // Reading the old sample before overwriting it makes the delay exactly m_delay
                // samples. With a delay of 3 and a start at 1, four samples take the position
                // through 2, 0 and 1 to 2, where the next block goes on.
                const float delayed = line[p];
                line[p] = x;
                p = p + 1 == m_delay ? 0 : p + 1;
                x = delayed;
            }
            // Added after the delay line, so the side chain itself is not delayed. A null pointer
            // here means the layout has none.
            if (side != nullptr)
                x += static_cast<float>(mix) * side[i * sideStride];
            out[i * outStride] = x;
        }
        if (c + 1 == channels)
            m_delayPosition = p;
    }

    if (block.propertiesVariations != nullptr)
        SetProperties(block.propertiesVariations->GetEndProperties());
}

} // namespace Testing
} // namespace Tools
} // namespace Tavrel
