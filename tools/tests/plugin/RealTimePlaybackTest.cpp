// The host's playback in real time: the blocks it hands its driver (the
// sound's frames in order, then silence; the sound again and again when it
// loops; silence without a sound), the sound read whole from its file or
// refused past the limit, and a playing thread that allocates nothing once
// it runs, through the product's own plug-in.

#include "tools/host/RealTimePlayback.h"

#include "effect/ProductDefinition.h"
#include "foundation/system/SystemFolders.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "tools/host/RTASPluginHost.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Tavrel::Tools::CAudioFileReader;
using Tavrel::Tools::CRealTimePlayback;
using Tavrel::Tools::CRenderDriver;
using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::WaitFor;

const char* const kProductModule = TAVREL_RTAS_MODULE;

// A driver that hands every block on to another and keeps, for the first
// kBlocks blocks, the block's length, the first and last sample of each of
// two input channels and the allocations the playing thread had made once
// the block was rendered. Its records are read once `count` says they are
// there.
class CRecordingDriver : public CRenderDriver
{
public:
    static const int kBlocks = 256;
    struct SBlock
    {
        int frames;
        float first[2];
        float last[2];
        long long allocations;
        long long releases;
    };

    explicit CRecordingDriver(CRenderDriver& inner) : m_inner(inner) {}

    const Tavrel::Tools::IConstParamInfos& GetParamInfos() const override { return m_inner.GetParamInfos(); }
    bool Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                 const std::vector<Tavrel::Tools::CParameterSetting>& initial, std::string& error) override
    {
        return m_inner.Prepare(sampleRate, channels, sideChain, maxBlockSize, initial, error);
    }
    const Tavrel::Tools::CChannelLayout& GetLayout() const override { return m_inner.GetLayout(); }
    std::int64_t GetTailLength() const override { return m_inner.GetTailLength(); }
    void SetParameter(int index, double value) override { m_inner.SetParameter(index, value); }
    double GetParameter(int index) const override { return m_inner.GetParameter(index); }
    Tavrel::Audio::DSP::IFilter& GetEffect() const override { return m_inner.GetEffect(); }

    void ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                      int frames) override
    {
        m_inner.ProcessBlock(input, sideChain, output, frames);
        const int k = count.load(std::memory_order_relaxed);
        if (k >= kBlocks)
            return;
        SBlock& block = blocks[static_cast<std::size_t>(k)];
        block.frames = frames;
        const int channels = GetLayout().channels;
        for (int c = 0; c < 2; ++c)
        {
            block.first[c] = c < channels && frames > 0 ? input[c][0] : -1.0f;
            block.last[c] = c < channels && frames > 0 ? input[c][frames - 1] : -1.0f;
        }
        block.allocations = Tavrel::Testing::GetThreadAllocationsCount();
        block.releases = Tavrel::Testing::GetThreadReleasesCount();
        count.store(k + 1, std::memory_order_release);
    }

    std::array<SBlock, kBlocks> blocks{};
    std::atomic<int> count{0};

private:
    CRenderDriver& m_inner;
};

class RealTimePlaybackTest : public ::testing::Test
{
protected:
    // A sound of `frames` stereo frames whose sample n is n + 1 on the left
    // and -(n + 1) on the right, so that every block shows where it came
    // from; read into the playback.
    void ReadRamp(CRealTimePlayback& playback, int frames)
    {
        Tavrel::Tools::Testing::CChannels ramp(2, std::vector<float>(static_cast<std::size_t>(frames)));
        for (int n = 0; n < frames; ++n)
        {
            ramp[0][static_cast<std::size_t>(n)] = static_cast<float>(n + 1);
            ramp[1][static_cast<std::size_t>(n)] = -static_cast<float>(n + 1);
        }
        const std::string path = m_folder.File("ramp.wav");
        ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(path, ramp, 44100));
        CAudioFileReader input;
        std::string error;
        ASSERT_TRUE(input.Open(path, error)) << error;
        ASSERT_TRUE(playback.ReadSound(input, Tavrel::Tools::kMaxPlaybackSamples, error)) << error;
        ASSERT_EQ(playback.GetSoundFrames(), frames);
        ASSERT_EQ(playback.GetSoundChannels(), 2);
    }

    // Plays through an effect host over a filter that only passes the
    // sound on, in blocks of kBlock frames, until `blocks` blocks played.
    void Play(CRealTimePlayback& playback, int blocks)
    {
        std::string error;
        ASSERT_TRUE(m_recorder.Prepare(44100.0, 2, false, kBlock, {}, error)) << error;
        ASSERT_TRUE(playback.Start(m_recorder, 44100.0, 2, kBlock, error)) << error;
        EXPECT_TRUE(playback.IsPlaying());
        EXPECT_TRUE(WaitFor([&] { return m_recorder.count.load(std::memory_order_acquire) >= blocks; }, 60))
            << m_recorder.count.load() << " blocks played";
        playback.Stop();
        EXPECT_FALSE(playback.IsPlaying());
        ASSERT_GE(m_recorder.count.load(std::memory_order_acquire), blocks);
    }

    // What block k should hold: its length and its first and last frame of
    // the sound (1-based; 0 for silence).
    void ExpectBlock(int k, int frames, int first, int last)
    {
        SCOPED_TRACE("block " + std::to_string(k));
        const CRecordingDriver::SBlock& block = m_recorder.blocks[static_cast<std::size_t>(k)];
        EXPECT_EQ(block.frames, frames);
        EXPECT_EQ(block.first[0], static_cast<float>(first));
        EXPECT_EQ(block.last[0], static_cast<float>(last));
        EXPECT_EQ(block.first[1], -static_cast<float>(first));
        EXPECT_EQ(block.last[1], -static_cast<float>(last));
    }

    static const int kBlock = 64;
    CScratchFolder m_folder;
    Tavrel::Tools::Testing::CSideChainTestFilter m_filter{2};
    Tavrel::Tools::CEffectHost m_host{m_filter};
    CRecordingDriver m_recorder{m_host};
};

TEST_F(RealTimePlaybackTest, TheSoundPlaysOnceInOrderThenSilence)
{
    CRealTimePlayback playback;
    ReadRamp(playback, 150);
    Play(playback, 8);
    ExpectBlock(0, 64, 1, 64);
    ExpectBlock(1, 64, 65, 128);
    ExpectBlock(2, 22, 129, 150);
    for (int k = 3; k < 8; ++k)
        ExpectBlock(k, 64, 0, 0);
    EXPECT_GE(playback.GetFramesPlayed(), 150 + 5 * 64);
}

TEST_F(RealTimePlaybackTest, ALoopedSoundStartsAgainAfterItsLastFrame)
{
    CRealTimePlayback playback;
    ReadRamp(playback, 150);
    playback.SetLoop(true);
    Play(playback, 9);
    for (int loop = 0; loop < 3; ++loop)
    {
        ExpectBlock(3 * loop, 64, 1, 64);
        ExpectBlock(3 * loop + 1, 64, 65, 128);
        ExpectBlock(3 * loop + 2, 22, 129, 150);
    }
}

TEST_F(RealTimePlaybackTest, WithoutASoundItPlaysSilence)
{
    CRealTimePlayback playback;
    EXPECT_EQ(playback.GetSoundFrames(), 0);
    Play(playback, 4);
    for (int k = 0; k < 4; ++k)
        ExpectBlock(k, 64, 0, 0);
}

TEST_F(RealTimePlaybackTest, ItStartsOnceAtATimeAndAgainAfterItStopped)
{
    CRealTimePlayback playback;
    std::string error;
    ASSERT_TRUE(m_recorder.Prepare(44100.0, 2, false, kBlock, {}, error)) << error;
    EXPECT_FALSE(playback.Start(m_recorder, 44100.0, 2, 0, error)) << "no block size";
    EXPECT_FALSE(playback.Start(m_recorder, 0.0, 2, kBlock, error)) << "no rate";
    EXPECT_FALSE(playback.IsPlaying());
    playback.Stop();
    ASSERT_TRUE(playback.Start(m_recorder, 44100.0, 2, kBlock, error)) << error;
    EXPECT_FALSE(playback.Start(m_recorder, 44100.0, 2, kBlock, error));
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    playback.Stop();
    ASSERT_TRUE(playback.Start(m_recorder, 44100.0, 2, kBlock, error)) << error;
    EXPECT_TRUE(WaitFor([&] { return playback.GetFramesPlayed() > 0; }, 60));
}

TEST_F(RealTimePlaybackTest, ASoundLongerThanTheLimitIsRefusedWithTheLimitInFrames)
{
    const std::string path = m_folder.File("long.wav");
    ASSERT_TRUE(
        Tavrel::Tools::Testing::WriteSoundFile(path, Tavrel::Tools::Testing::MakeConstant(2, 1000, 0.25f), 44100));
    const struct
    {
        std::int64_t limit;
        bool read;
    } cases[] = {{1999, false}, {2000, true}, {1 << 20, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        CAudioFileReader input;
        std::string error;
        ASSERT_TRUE(input.Open(path, error)) << error;
        CRealTimePlayback playback;
        EXPECT_EQ(playback.ReadSound(input, c.limit, error), c.read);
        EXPECT_EQ(playback.GetSoundFrames(), c.read ? 1000 : 0);
        if (!c.read)
        {
            EXPECT_NE(error.find("long.wav"), std::string::npos) << error;
            EXPECT_NE(error.find(std::to_string(c.limit / 2) + " frames of 2 channels"), std::string::npos) << error;
        }
    }
}

// The playing thread renders through the product's plug-in, as the editor
// command's host does: once the first blocks ran, the blocks that follow
// allocate and free nothing, neither the sound's nor the silence's.
TEST_F(RealTimePlaybackTest, BlocksThroughThePluginAllocateNothingOnThePlayingThread)
{
    CScratchFolder root;
    Tavrel::System::SetStandardFoldersRoot(root.GetPath().c_str());
    {
        Tavrel::Tools::CRTASPluginDriver plugin;
        std::string error;
        ASSERT_TRUE(plugin.Open(kProductModule, "", &CreatePluginFilter, nullptr, error)) << error;
        CRecordingDriver recorder(plugin);
        ASSERT_TRUE(recorder.Prepare(44100.0, 2, false, 512, {}, error)) << error;
        CRealTimePlayback playback;
        const std::string path = m_folder.File("sine.wav");
        ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(
            path, Tavrel::Tools::Testing::MakeSine(2, 20 * 512, 44100, 440.0, 1.0), 44100));
        CAudioFileReader input;
        ASSERT_TRUE(input.Open(path, error)) << error;
        ASSERT_TRUE(playback.ReadSound(input, Tavrel::Tools::kMaxPlaybackSamples, error)) << error;
        ASSERT_TRUE(playback.Start(recorder, 44100.0, 2, 512, error)) << error;
        EXPECT_TRUE(WaitFor([&] { return recorder.count.load(std::memory_order_acquire) >= 40; }, 60));
        playback.Stop();
        ASSERT_GE(recorder.count.load(std::memory_order_acquire), 40);
        // Blocks 5 to 39: the sound's last fifteen and twenty of silence.
        const CRecordingDriver::SBlock& from = recorder.blocks[4];
        const CRecordingDriver::SBlock& to = recorder.blocks[39];
        EXPECT_EQ(to.allocations - from.allocations, 0);
        EXPECT_EQ(to.releases - from.releases, 0);
        EXPECT_EQ(recorder.blocks[19].frames, 512);
        EXPECT_NE(recorder.blocks[19].last[0], 0.0f) << "the sound's last block";
        EXPECT_EQ(recorder.blocks[20].first[0], 0.0f) << "silence after the sound";
        EXPECT_EQ(recorder.blocks[20].last[0], 0.0f) << "silence after the sound";
    }
    Tavrel::System::SetStandardFoldersRoot(nullptr);
}

} // namespace
