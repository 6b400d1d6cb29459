#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/RoutingTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Tavrel::Audio::DSP;

namespace {

// A stream of none of the framework's classes: answers as its interface
// says, counting the write accesses it is asked for.
class CCountingStream final : public virtual IAudioStream
{
public:
    explicit CCountingStream(float* data) : m_data(data) {}
    const float* GetData() const override { return m_data; }
    float* GetData() override
    {
        ++writes;
        m_silent = false;
        return m_data;
    }
    int GetSamplesCount() const override { return 8; }
    int GetStride() const override { return 3; }
    bool IsSilent() const override { return m_silent; }
    void SetSilent(bool silent) override { m_silent = silent; }

    int writes = 0;

private:
    float* m_data;
    bool m_silent = false;
};

struct CCase
{
    const char* name;
    std::function<std::unique_ptr<IAudioStream>(float*)> make;
};

} // namespace

// An entry resolved from a stream answers what the stream answers, for
// every kind of stream: its memory and stride, its flag as it changes after
// the entry was made, and write access that clears the flag as the
// stream's own does (compared on a twin stream asked directly).
TEST(RoutingTableTest, ResolvedEntriesAnswerAsTheirStreams)
{
    const CCase cases[] = {
        {"plain", [](float* memory) { return std::make_unique<CAudioStream>(memory, 16, 0, 1); }},
        {"interleaved with offset", [](float* memory) { return std::make_unique<CAudioStream>(memory, 16, 1, 2); }},
        {"one shared cell", [](float* memory) { return std::make_unique<CAudioStream>(memory, 4, 2, 0); }},
        {"no memory", [](float*) { return std::make_unique<CAudioStream>(nullptr, 0, 0, 1); }},
        {"owned buffer", [](float*) { return std::make_unique<CAudioStream>(12); }},
        {"scratch",
         [](float*) {
             auto stream = std::make_unique<CDynamicAudioStream>();
             stream->SetSamplesCount(10);
             return stream;
         }},
        {"empty stream", [](float*) { return std::make_unique<CEmptyStream>(16); }},
        {"another class", [](float* memory) { return std::make_unique<CCountingStream>(memory); }},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> memory(16, 0.25f);
        std::vector<float> twinMemory(16, 0.25f);
        std::unique_ptr<IAudioStream> stream = c.make(memory.data());
        std::unique_ptr<IAudioStream> twin = c.make(twinMemory.data());
        const CResolvedStream entry = CResolvedStream::Resolve(*stream);
        const IAudioStream& view = *stream;
        EXPECT_EQ(entry.stream, stream.get());
        EXPECT_EQ(entry.data, view.GetData());
        EXPECT_EQ(entry.stride, view.GetStride());

        for (const bool silent : {true, false, true})
        {
            stream->SetSilent(silent);
            twin->SetSilent(silent);
            EXPECT_EQ(entry.IsSilent(), stream->IsSilent()) << silent;
        }
        // Raised above: write access clears it (or, for the empty stream,
        // leaves the answer to its cell), as the stream's own does.
        float* const written = entry.Write();
        float* const twinWritten = twin->GetData();
        EXPECT_EQ(written, view.GetData());
        EXPECT_EQ(written == nullptr, twinWritten == nullptr);
        EXPECT_EQ(stream->IsSilent(), twin->IsSilent());
        EXPECT_EQ(entry.IsSilent(), stream->IsSilent());
    }
}

TEST(RoutingTableTest, WriteAccessToAnotherClassGoesToTheStream)
{
    std::vector<float> memory(8, 0.0f);
    CCountingStream stream(memory.data());
    stream.SetSilent(true);
    const CResolvedStream entry = CResolvedStream::Resolve(stream);
    EXPECT_EQ(stream.writes, 0);
    EXPECT_EQ(entry.Write(), memory.data());
    EXPECT_EQ(stream.writes, 1);
    EXPECT_FALSE(entry.IsSilent());
}

// The table's entries, resolved when set and copied with their resolution;
// a routing finds a table only for the table itself.
TEST(RoutingTableTest, TablesKeepTheirResolutionAndAreFoundOnlyAsThemselves)
{
    std::vector<float> left(8, 0.0f);
    std::vector<float> right(8, 0.0f);
    float* const channels[2] = {left.data(), right.data()};
    CAudioStreams list(channels, 2);
    list.SetBuffers(channels, 8);
    CRoutingTable first;
    CRoutingTable second;
    first.SetSize(2, false);
    first.SetItem(0, &list, 1);
    first.SetItem(1, &list, 0);
    second.SetSize(2, false);
    second.CopyEntries(first);
    for (const CRoutingTable* table : {&first, &second})
    {
        ASSERT_EQ(table->GetCount(), 2);
        EXPECT_EQ(table->GetResolved(0).data, right.data());
        EXPECT_EQ(table->GetResolved(1).data, left.data());
        EXPECT_EQ(&table->GetItem(0), &list.GetItem(1));
    }
    // Cut to one channel and back, the entries stay.
    first.SetCountWithin(1);
    first.SetCountWithin(2);
    EXPECT_EQ(first.GetResolved(1).data, left.data());

    CResolvedRouting routing;
    routing.first = &first;
    EXPECT_EQ(routing.Find(&first), &first);
    EXPECT_EQ(routing.Find(&second), nullptr);
    EXPECT_EQ(routing.Find(&list), nullptr);
    EXPECT_EQ(routing.Find(nullptr), nullptr);
    routing.second = &second;
    EXPECT_EQ(routing.Find(&second), &second);
}
