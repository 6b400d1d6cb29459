#pragma once

// What a host plays through a plug-in while its editor is open: a sound
// held whole in memory, block by block in real time on a thread of its own,
// then silence (or the sound again and again), until it is stopped, so that
// the plug-in's meters, analysers and curves live as they do in a host.
//
// The playback thread is the host's audio thread: it only hands the driver
// its blocks (CRenderDriver::ProcessBlock) and sleeps until the next one is
// due. Everything it uses (the sound, the silence, the output buffers, the
// pointers to them) is made before it starts; it allocates nothing, takes
// no lock and does no I/O of its own. Whatever else the host does with the
// driver meanwhile must be what the plug-in allows from another thread
// while a block renders (for a plug-in of the host library: everything but
// Render and the MIDI and transport calls that prepare a block).
//
// When the thread falls behind (a busy machine), it does not hurry to make
// up for the lost time: a block that is due more than kMaxLateSeconds ago
// starts the count afresh.

#include "tools/host/AudioFiles.h"
#include "tools/host/EffectHost.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace Tavrel {
namespace Tools {

// The most samples (frames times channels) a sound may hold: 512 MiB of
// them, some 25 minutes of stereo sound at 44.1 kHz.
const std::int64_t kMaxPlaybackSamples = std::int64_t(1) << 27;

class CRealTimePlayback
{
public:
    static constexpr double kMaxLateSeconds = 0.25;

    CRealTimePlayback() = default;
    CRealTimePlayback(const CRealTimePlayback&) = delete;
    CRealTimePlayback& operator=(const CRealTimePlayback&) = delete;
    // Stops the thread.
    ~CRealTimePlayback();

    // Reads the whole sound of an open file (the file's channels and rate);
    // false with a message for a read error or a sound of more than
    // `maxSamples` samples, the playback then holding no sound.
    bool ReadSound(CAudioFileReader& input, std::int64_t maxSamples, std::string& error);
    int GetSoundChannels() const { return static_cast<int>(m_sound.size()); }
    std::int64_t GetSoundFrames() const { return m_soundFrames; }
    // Whether the sound plays again and again instead of once; before Start.
    void SetLoop(bool loop) { m_loop = loop; }

    // Starts the thread: every `blockSize` / `sampleRate` seconds one block
    // of up to `blockSize` frames of `channels` channels goes to the driver
    // (prepared for that rate, those channels and that block size): the
    // sound's frames in order (the sound's channels, silence in the others;
    // its last block may be shorter), then silent blocks. False with a
    // message when it is already playing, for a block size or a rate that
    // is not above 0, for no channels, or when no thread can be made.
    bool Start(CRenderDriver& driver, double sampleRate, int channels, int blockSize, std::string& error);
    bool IsPlaying() const { return m_thread.joinable(); }
    // Ends the thread after its current block and waits for it; nothing
    // when it does not play.
    void Stop();

    // The frames handed to the driver since Start (any thread).
    std::int64_t GetFramesPlayed() const { return m_framesPlayed.load(std::memory_order_acquire); }

private:
    void Run();

    std::vector<std::vector<float>> m_sound;
    std::int64_t m_soundFrames = 0;
    bool m_loop = false;

    // What the thread uses, made by Start.
    CRenderDriver* m_driver = nullptr;
    double m_sampleRate = 0.0;
    int m_blockSize = 0;
    std::vector<float> m_silence;
    std::vector<std::vector<float>> m_output;
    std::vector<const float*> m_inputPointers;
    std::vector<const float*> m_silencePointers;
    std::vector<float*> m_outputPointers;

    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_framesPlayed{0};
    std::thread m_thread;
};

} // namespace Tools
} // namespace Tavrel
