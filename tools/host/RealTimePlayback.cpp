/*
 * Loads a sound into memory chunk by chunk, then feeds it to a render driver in timed blocks from
 * a separate thread. ReadSound fills m_sound, one vector per channel; Start sizes the buffers and
 * pointer lists and launches Run, which reads all of them without a lock. The sound therefore has
 * to be read before Start, and the buffers must stay put until Stop has joined the thread. While
 * it plays, two atomics pass between the threads: m_stop towards the loop, m_framesPlayed back
 * from it.
 */
#include "tools/host/RealTimePlayback.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace Tavrel {
namespace Tools {

namespace {

// How many frames the sound is read by at a time.
const int kReadFrames = 65536;

} // namespace

// Run uses the members, and destroying a std::thread that is still joinable terminates the
// program, so the join has to come first.
CRealTimePlayback::~CRealTimePlayback() { Stop(); }

bool CRealTimePlayback::ReadSound(CAudioFileReader& input, std::int64_t maxSamples, std::string& error)
{
    m_sound.clear();
    m_soundFrames = 0;
    const int channels = input.GetFormat().channels;
    if (channels < 1)
    {
        error = "the sound file has no channels";
        return false;
    }
    const std::string tooLong = "the sound file \"" + input.GetPath() + "\" is longer than the editor plays (" +
                                std::to_string(maxSamples / channels) + " frames of " + std::to_string(channels) +
                                " channel" + (channels > 1 ? "s" : "") + ")";
    const std::int64_t announced = input.GetFormat().frames;
    // Dividing the limit rather than multiplying the frame count keeps a huge announced length
    // from overflowing. With 1 << 27 samples and two channels the limit is 67108864 frames.
    if (announced > maxSamples / channels)
    {
        error = tooLong;
        return false;
    }
    std::vector<std::vector<float>> sound(static_cast<std::size_t>(channels));
    // A negative announced length reserves nothing, and the vectors then grow as chunks arrive.
    for (std::vector<float>& channel : sound)
        channel.reserve(static_cast<std::size_t>(std::max<std::int64_t>(announced, 0)));
    std::vector<std::vector<float>> chunk(static_cast<std::size_t>(channels), std::vector<float>(kReadFrames));
    std::vector<float*> pointers;
    for (std::vector<float>& channel : chunk)
        pointers.push_back(channel.data());
    std::int64_t frames = 0;
    for (;;)
    {
        const int read = input.Read(pointers.data(), kReadFrames, error);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        // The announced length may be wrong, so the frames really read are counted too, before
        // they are appended. With a limit of 100000 frames, a second full chunk would make 131072
        // and is refused.
        if (frames + read > maxSamples / channels)
        {
            error = tooLong;
            return false;
        }
        for (int c = 0; c < channels; ++c)
            sound[static_cast<std::size_t>(c)].insert(sound[static_cast<std::size_t>(c)].end(), pointers[c],
                                                      pointers[c] + read);
        frames += read;
    }
    // The members change only after the last chunk, so a read that fails halfway leaves them
    // empty.
    m_sound.swap(sound);
    m_soundFrames = frames;
    return true;
}

bool CRealTimePlayback::Start(CRenderDriver& driver, double sampleRate, int channels, int blockSize,
                              std::string& error)
{
    if (IsPlaying())
    {
        error = "the playback already plays";
        return false;
    }
    // The negated comparison also turns away a NaN rate.
    if (!(sampleRate > 0.0) || blockSize < 1 || channels < 1)
    {
        error = "the playback needs a sample rate, a block size and channels";
        return false;
    }
    m_driver = &driver;
    m_sampleRate = sampleRate;
    m_blockSize = blockSize;
    m_silence.assign(static_cast<std::size_t>(blockSize), 0.0f);
    m_output.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(blockSize)));
    // Each channel starts on the silence; Run redirects only those the sound has, so the others
    // stay silent throughout.
    m_inputPointers.assign(static_cast<std::size_t>(channels), m_silence.data());
    m_silencePointers.assign(static_cast<std::size_t>(channels), m_silence.data());
    m_outputPointers.clear();
    for (std::vector<float>& channel : m_output)
        m_outputPointers.push_back(channel.data());
    // Cleared before the thread exists: a flag left by an earlier Stop would end Run before its
    // first block.
    m_stop.store(false, std::memory_order_release);
    m_framesPlayed.store(0, std::memory_order_release);
    try
    {
        m_thread = std::thread(&CRealTimePlayback::Run, this);
    }
    catch (const std::system_error&)
    {
        error = "the playback could not make its thread";
        return false;
    }
    return true;
}

void CRealTimePlayback::Stop()
{
    if (!m_thread.joinable())
        return;
    // Run looks at the flag once per block, so the join can last through one block and the sleep
    // after it.
    m_stop.store(true, std::memory_order_release);
    m_thread.join();
}

void CRealTimePlayback::Run()
{
    typedef std::chrono::steady_clock Clock;
    const int channels = static_cast<int>(m_inputPointers.size());
    const int soundChannels = std::min(channels, static_cast<int>(m_sound.size()));
    std::int64_t position = 0;
    bool soundPlaying = m_soundFrames > 0;
    Clock::time_point due = Clock::now();
    while (!m_stop.load(std::memory_order_acquire))
    {
        int frames = m_blockSize;
        const float* const* input = m_silencePointers.data();
        if (soundPlaying)
        {
            // A sound of 1200 frames in blocks of 512 goes out as 512, 512 and 176. When looping,
            // the short block is not topped up from the start; the next one begins at frame 0.
            frames = static_cast<int>(std::min<std::int64_t>(m_blockSize, m_soundFrames - position));
            for (int c = 0; c < soundChannels; ++c)
                m_inputPointers[static_cast<std::size_t>(c)] = m_sound[static_cast<std::size_t>(c)].data() + position;
            input = m_inputPointers.data();
            position += frames;
            if (position >= m_soundFrames)
            {
                position = 0;
                soundPlaying = m_loop;
            }
        }
        m_driver->ProcessBlock(input, nullptr, m_outputPointers.data(), frames);
        m_framesPlayed.fetch_add(frames, std::memory_order_acq_rel);

        // The due time advances from the previous due time, not from now, so processing and
        // wake-up delays do not add up. At 44100 Hz, 512 frames move it by about 11.6 ms.
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / m_sampleRate));
        const Clock::time_point now = Clock::now();
        // Within the limit the due time is kept: sleep_until returns at once and blocks follow
        // back to back until the count has caught up.
        if (now - due > std::chrono::duration<double>(kMaxLateSeconds))
            due = now;
        std::this_thread::sleep_until(due);
    }
}

} // namespace Tools
} // namespace Tavrel
