#pragma once

// What the host's tests share: a scratch folder, audio files written and
// read with libsndfile directly (not through the code under test), and a
// small filter with a "Side Chain" input bus that records how it is driven.

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/PropertiesVariations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {
namespace Testing {

typedef std::vector<std::vector<float>> CChannels;

// A stream whose text can be read back.
class CCapture
{
public:
    CCapture() : m_file(std::tmpfile()) {}
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;
    ~CCapture()
    {
        if (m_file != nullptr)
            std::fclose(m_file);
    }

    std::FILE* Get() const { return m_file; }
    std::string Text() const
    {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0)
            text.append(buffer, got);
        return text;
    }

private:
    std::FILE* m_file;
};

// A fresh folder under TMPDIR (or /tmp), removed with its files afterwards.
class CScratchFolder
{
public:
    CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    ~CScratchFolder();

    const std::string& GetPath() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::string m_path;
};

// `frames` frames of a sine per channel (channel c at frequency * (c + 1)).
CChannels MakeSine(int channels, int frames, double sampleRate, double frequency, double amplitude = 0.5);
CChannels MakeConstant(int channels, int frames, float value);

// Writes planar channels to a file of the given libsndfile format (32-bit
// float WAV by default); true on success.
bool WriteSoundFile(const std::string& path, const CChannels& channels, int sampleRate,
                    int format = 0 /* float WAV */);
// Reads a whole file; false when libsndfile cannot open it.
bool ReadSoundFile(const std::string& path, CChannels& channels, int& sampleRate, int* format = nullptr);
bool FileExists(const std::string& path);
// A 244-byte mono 16-bit PCM WAV file (100 frames of silence) whose header
// claims `sampleRate`, whatever it is: a forged file.
void WriteWavWithRate(const std::string& path, std::uint32_t sampleRate);
// Asks the condition every 10 milliseconds until it holds (true) or the
// seconds have passed (false, after asking once more).
bool WaitFor(const std::function<bool()>& condition, double seconds);
// Whether a pixel (0xRRGGBB, any alpha above) is clearly green: a lit
// segment of the factory skin's level meters, which nothing else of the
// skin draws.
bool IsLitMeterGreen(std::uint32_t pixel);
// Writes text to a file (for files that are not audio).
void WriteTextFile(const std::string& path, const std::string& text);
// A file's whole text; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);

// A Standard MIDI File of format 1, written byte by byte: `division` as the
// header holds it (ticks per quarter note, or the SMPTE form with its high
// bit set), then one track chunk per entry of `tracks`, each the bytes of
// its events (delta times included) followed by the end of the track.
std::string MakeStandardMIDIFile(std::uint16_t division, const std::vector<std::string>& tracks);
// A delta time as a variable-length quantity.
std::string MIDIDelta(std::uint32_t ticks);

// One run of the command line in-process: its exit code and what it wrote
// to its output and error streams.
struct CHostRun
{
    int code = -1;
    std::string out;
    std::string err;
};
CHostRun RunHostCommand(const std::vector<std::string>& arguments,
                        const std::function<Audio::DSP::IFilter*()>& factory);

// The null (1, 3) or the full (1, 7) character device to write into: a node
// of its own made in the folder, so a writer that replaced its output could
// harm nothing but the folder; where nodes cannot be made, the system's own
// device (/dev/null, /dev/full), but only for a process that cannot replace
// it. Empty when neither is safe.
enum EDevice
{
    kDeviceNull,
    kDeviceFull
};
std::string SafeDevice(const CScratchFolder& folder, EDevice device);
// True when the path names a character device.
bool IsCharacterDevice(const std::string& path);

// A filter for up to `channels` channels laid out as the effect is: a main
// configuration with a "Side Chain" bus of as many channels above the main
// ones, and for every k from 1 to `channels` a k-channel configuration with
// such a bus (index 2(k-1)) and one without (2k-1). Output channel c is
// input c, delayed by the latency, plus "Mix" times side-chain channel c
// (when the configuration has one).
// Parameters: "Mix" (0 to 1, default 1), "Mode" (a list "Input;External",
// default Input; only recorded). It records what the host did.
class CSideChainTestFilter : public Audio::DSP::CBaseCoreDSPFilter
{
public:
    explicit CSideChainTestFilter(int channels, int latency = 0, int tail = 0);
    CSideChainTestFilter(const CSideChainTestFilter& other);
    ~CSideChainTestFilter() override;

    Audio::DSP::IFilter* Clone() const override { return new CSideChainTestFilter(*this); }
    const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    // What the host did.
    double initSampleRate = 0.0;
    Audio::DSP::CAudioInitSettings initSettings;
    int initCount = 0;
    int terminateCount = 0;
    // Parameter values at each UpdateParams, and the block lengths.
    std::vector<std::vector<double>> updates;
    std::vector<int> blockSizes;
    std::vector<bool> blockHadVariations;
    double mix = 1.0;
    double mode = 0.0;

    void Terminate() override { ++terminateCount; }

protected:
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void OnInit(const Audio::DSP::CAudioInitSettings& settings) override;
    void OnReset() override;
    void DoProcess(const Audio::DSP::CProcessingBlock& block) override;

private:
    int m_channels;
    int m_delay;
    std::vector<std::vector<float>> m_delayLines;
    int m_delayPosition = 0;
    Audio::DSP::CProcessInfo m_processInfo;
};

} // namespace Testing
} // namespace Tools
} // namespace Tavrel
