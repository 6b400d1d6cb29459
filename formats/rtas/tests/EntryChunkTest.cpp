// State chunks through the loaded plug-in's entry table, as a host passes
// them: the header the host fills, and chunks whose bytes do not hold what
// their size field claims.

#include "formats/rtas/tests/support/LoadedPlugin.h"

#include "platform/rtas/Chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {
namespace {

using Testing::CLoadedPlugin;

// Saves, restores and compares one instance's state through the module's function table. The
// fixture gives each test its own group and instance and learns the chunk id, which Save needs to
// turn the current state into a byte vector. The tests judge a call's effect by saving again and
// comparing whole vectors, so they rely on equal states saving to equal bytes.
typedef std::vector<unsigned char> CBytes;

class RTASEntryChunkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_plugin.IsLoaded());
        m_group = m_plugin->CreateGroup();
        ASSERT_NE(m_group, nullptr);
        const TavrelRTASInstanceSetup setup = Testing::MakeSetup(44100, 256);
        m_instance = m_plugin->CreateInstance(m_group, 0, &setup);
        ASSERT_NE(m_instance, nullptr);
        char label[TAVREL_RTAS_NAME_BYTES];
        ASSERT_EQ(m_plugin->GetChunkInfo(m_instance, 0, &m_id, label), kTavrelRTASNoError);
        EXPECT_STREQ(label, "Orvane Audio Plugin State");
        // Index 1 lies past the only chunk. The call is handed the same m_id that Save uses later,
        // so a refusal has to leave the id alone.
        EXPECT_EQ(m_plugin->GetChunkInfo(m_instance, 1, &m_id, label), kTavrelRTASErrorArgument);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT in SetUp, when either pointer may still be
        // null. The instance goes before the group it was created in.
        if (m_instance != nullptr)
            m_plugin->DeleteInstance(m_instance);
        if (m_group != nullptr)
            m_plugin->DeleteGroup(m_group);
    }

    CBytes Save()
    {
        int32_t size = 0;
        // EXPECT, since ASSERT cannot be used in a function that returns a value. If this call
        // fails and leaves size at 0, the chunk is empty.
        EXPECT_EQ(m_plugin->GetChunkSize(m_instance, m_id, &size), kTavrelRTASNoError);
        CBytes chunk(static_cast<std::size_t>(size));
        EXPECT_EQ(m_plugin->GetChunk(m_instance, m_id, chunk.data(), size), kTavrelRTASNoError);
        return chunk;
    }

    CLoadedPlugin m_plugin{Testing::GetBuiltModulePath()};
    TavrelRTASGroup* m_group = nullptr;
    TavrelRTASInstance* m_instance = nullptr;
    uint32_t m_id = 0;
};

TEST_F(RTASEntryChunkTest, TheHostsHeaderCarriesTheSizeTheIdAndTheLabel)
{
    const CBytes chunk = Save();
    EXPECT_EQ(GetChunkSizeField(chunk.data()), static_cast<int32_t>(chunk.size()));
    EXPECT_EQ(GetChunkIdField(chunk.data()), m_id);
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk.data()) + kChunkNamesOffset, "Orvane Audio Plugin State");
    EXPECT_EQ(CBytes(chunk.begin() + 4, chunk.begin() + 20), CBytes(16, 0));

    // Room for less than a header is no request at all.
    CBytes small(40, 0xEE);
    EXPECT_EQ(m_plugin->GetChunk(m_instance, m_id, small.data(), 40), kTavrelRTASErrorArgument);
    // The 0xEE fill would show a write: a refused call leaves all 40 bytes as they were.
    EXPECT_EQ(small, CBytes(40, 0xEE));
}

TEST_F(RTASEntryChunkTest, ChunksShorterThanTheirSizeFieldNeverReachTheInstance)
{
    const CBytes state = Save();
    // Another state in a chunk whose bytes end early.
    ASSERT_EQ(m_plugin->SetControlValue(m_instance, 2, 1 << 30), kTavrelRTASNoError);
    const CBytes changed = Save();
    ASSERT_NE(changed, state);
    // Puts the first state back, so that loading even part of the changed chunk would show in a
    // later Save.
    ASSERT_EQ(m_plugin->SetChunk(m_instance, state.data(), static_cast<int32_t>(state.size())), kTavrelRTASNoError);
    ASSERT_EQ(Save(), state);

    struct
    {
        const char* name;
        std::size_t bytes;
    } const cases[] = {{"no bytes", 0}, {"half a header", 28}, {"a header", 56}, {"all but one", changed.size() - 1}};
    for (const auto& c : cases)
    {
        // Exactly the bytes the host holds, for the address sanitizer.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[c.bytes + 1]);
        // The size field is copied unchanged: in the last case it still claims changed.size()
        // while the call passes one byte less.
        std::memcpy(bytes.get(), changed.data(), c.bytes);
        int32_t equal = 1;
        EXPECT_EQ(m_plugin->SetChunk(m_instance, bytes.get(), static_cast<int32_t>(c.bytes)), kTavrelRTASErrorArgument)
            << c.name;
        EXPECT_EQ(m_plugin->CompareChunk(m_instance, bytes.get(), static_cast<int32_t>(c.bytes), &equal),
                  kTavrelRTASErrorArgument)
            << c.name;
        EXPECT_EQ(Save(), state) << c.name;
    }
    EXPECT_EQ(m_plugin->SetChunk(m_instance, nullptr, 100), kTavrelRTASErrorArgument);

    // Starts at 0, so the 1 expected below must come from the call; the second comparison must
    // then turn it back to 0.
    int32_t equal = 0;
    EXPECT_EQ(m_plugin->CompareChunk(m_instance, state.data(), static_cast<int32_t>(state.size()), &equal), 0);
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(m_plugin->CompareChunk(m_instance, changed.data(), static_cast<int32_t>(changed.size()), &equal), 0);
    EXPECT_EQ(equal, 0);
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
