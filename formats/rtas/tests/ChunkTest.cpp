// The instance's state chunk: its layout, the size and chunk requests, the
// room the host gives, restoring and comparing, and hostile chunks.

#include "formats/rtas/tests/support/BridgeInstance.h"

#include "audio/plugin/ProductHooks.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {
namespace {

typedef std::vector<unsigned char> CBytes;

// A chunk buffer of exactly `bytes` bytes on the heap, so that the address
// sanitizer sees any read or write beyond it.
struct CChunkBuffer
{
    explicit CChunkBuffer(std::size_t bytes) : size(bytes), data(new unsigned char[bytes]) {}
    explicit CChunkBuffer(const CBytes& bytes) : CChunkBuffer(bytes.size())
    {
        std::memcpy(data.get(), bytes.data(), bytes.size());
    }
    SFicPlugInChunk* Chunk() { return reinterpret_cast<SFicPlugInChunk*>(data.get()); }
    CBytes Bytes() const { return CBytes(data.get(), data.get() + size); }

    std::size_t size;
    std::unique_ptr<unsigned char[]> data;
};

// The host's request: a buffer of `room` bytes whose size field gives the
// room, with the chunk id.
int32_t RequestChunk(CRTASEffectProcess& process, CChunkBuffer& buffer, int32_t room)
{
    std::memset(buffer.data.get(), 0, buffer.size);
    SetChunkSizeField(buffer.data.get(), room);
    SetChunkIdField(buffer.data.get(), process.GetChunkId());
    return process.GetChunk(process.GetChunkId(), buffer.Chunk());
}

// Size request, then chunk request, as a host saves.
CBytes SaveChunk(CRTASEffectProcess& process)
{
    int32_t size = 0;
    EXPECT_EQ(process.GetChunkSize(process.GetChunkId(), &size), 0);
    CChunkBuffer buffer(static_cast<std::size_t>(size));
    EXPECT_EQ(RequestChunk(process, buffer, size), 0);
    return buffer.Bytes();
}

std::string ChunkText(const CBytes& chunk) { return std::string(reinterpret_cast<const char*>(chunk.data()) + 56); }

// The state as the instance would save it now.
std::string StateText(CRTASEffectProcess& process) { return ChunkText(SaveChunk(process)); }

int32_t SetChunkBytes(CRTASEffectProcess& process, const CBytes& bytes)
{
    CChunkBuffer buffer(bytes);
    return process.SetChunk(process.GetChunkId(), buffer.Chunk());
}

TEST(RTASChunkTest, ASavedChunkIsTheHeaderTheStateXMLAndAZero)
{
    CBridgeInstance instance;
    int32_t size = 0;
    ASSERT_EQ(instance->GetChunkSize(instance->GetChunkId(), &size), 0);
    const CBytes chunk = SaveChunk(*instance);
    ASSERT_GT(chunk.size(), 57u);

    // Size, little-endian, at byte 0; the product's code at byte 20.
    const uint32_t stored = chunk[0] | (chunk[1] << 8) | (chunk[2] << 16) | (static_cast<uint32_t>(chunk[3]) << 24);
    EXPECT_EQ(stored, chunk.size());
    EXPECT_EQ(static_cast<int32_t>(stored), size);
    const uint32_t code = GetManufacturerCode();
    EXPECT_EQ(code, 0x6F72766Eu); // 'orvn'
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chunk[20 + i], (code >> (8 * i)) & 0xffu) << i;
    EXPECT_EQ(chunk.back(), 0);
    const std::string text = ChunkText(chunk);
    EXPECT_EQ(chunk.size(), text.size() + 57);

    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->Name(), "Preset");
}

TEST(RTASChunkTest, TheChunkHoldsWhatTheSizeRequestWrote)
{
    CBridgeInstance instance;
    const int gain = instance.Find("In Gain");
    ASSERT_GT(gain, 0);
    const std::string before = StateText(*instance);

    int32_t size = 0;
    ASSERT_EQ(instance->GetChunkSize(instance->GetChunkId(), &size), 0);
    // A change between the two requests is not in this chunk.
    instance.SetTravel(gain, 0.8);
    CChunkBuffer buffer(static_cast<std::size_t>(size));
    ASSERT_EQ(RequestChunk(*instance, buffer, size), 0);
    EXPECT_EQ(ChunkText(buffer.Bytes()), before);
    EXPECT_EQ(GetChunkSizeField(buffer.data.get()), size);

    // Without a size request the chunk request writes the state now.
    CChunkBuffer later(static_cast<std::size_t>(size) + 4096);
    ASSERT_EQ(RequestChunk(*instance, later, static_cast<int32_t>(later.size)), 0);
    EXPECT_NE(ChunkText(later.Bytes()), before);
    EXPECT_EQ(static_cast<std::size_t>(GetChunkSizeField(later.data.get())), ChunkText(later.Bytes()).size() + 57);
}

TEST(RTASChunkTest, AChunkThatDoesNotFitItsRoomIsNotWritten)
{
    CBridgeInstance instance;
    int32_t size = 0;
    ASSERT_EQ(instance->GetChunkSize(instance->GetChunkId(), &size), 0);
    const std::string text = StateText(*instance);
    const int32_t rooms[] = {56, 57, size / 2, size - 1};
    const std::size_t guard = 64;
    for (int32_t room : rooms)
    {
        // The size request primes the kept text; the host then gives less.
        ASSERT_EQ(instance->GetChunkSize(instance->GetChunkId(), &size), 0);
        CChunkBuffer buffer(static_cast<std::size_t>(room) + guard);
        std::memset(buffer.data.get(), 0xA5, buffer.size);
        SetChunkSizeField(buffer.data.get(), room);
        SetChunkIdField(buffer.data.get(), instance->GetChunkId());
        const CBytes sent = buffer.Bytes();
        EXPECT_EQ(instance->GetChunk(instance->GetChunkId(), buffer.Chunk()), kChunkNoRoom) << room;
        EXPECT_EQ(buffer.Bytes(), sent) << room;
    }
    // The failed request used the kept text up: a request with room writes
    // the state as it is.
    CChunkBuffer buffer(static_cast<std::size_t>(size));
    ASSERT_EQ(RequestChunk(*instance, buffer, size), 0);
    EXPECT_EQ(ChunkText(buffer.Bytes()), text);
}

TEST(RTASChunkTest, ASetChunkRestoresTheStateAndComparesEqual)
{
    CBridgeInstance source;
    const int gain = source.Find("In Gain");
    const int mix = source.Find("Mix");
    ASSERT_GT(gain, 0);
    ASSERT_GT(mix, 0);
    source.SetTravel(gain, 0.8);
    source.SetTravel(mix, 0.3);
    const CBytes chunk = SaveChunk(*source);

    CBridgeInstance target;
    ASSERT_NE(target.GetValue(gain), source.GetValue(gain));
    const int64_t seen = target->GetChunksSetCount();
    EXPECT_EQ(SetChunkBytes(*target, chunk), 0);
    EXPECT_EQ(target->GetChunksSetCount(), seen + 1);
    EXPECT_EQ(target.GetValue(gain), source.GetValue(gain));
    EXPECT_EQ(target.GetValue(mix), source.GetValue(mix));
    EXPECT_EQ(StateText(*target), ChunkText(chunk));

    CChunkBuffer stored(chunk);
    bool equal = false;
    EXPECT_EQ(target->CompareChunk(stored.Chunk(), &equal), 0);
    EXPECT_TRUE(equal);
    target.SetTravel(gain, 0.1);
    EXPECT_EQ(target->CompareChunk(stored.Chunk(), &equal), 0);
    EXPECT_FALSE(equal);
}

TEST(RTASChunkTest, CompareFindsUnterminatedAndForeignChunksDifferent)
{
    CBridgeInstance instance;
    const CBytes chunk = SaveChunk(*instance);
    struct
    {
        const char* name;
        int32_t sizeField;
        bool zeroLast;
        uint32_t id;
        bool equal;
    } const cases[] = {
        {"itself", static_cast<int32_t>(chunk.size()), true, instance->GetChunkId(), true},
        {"without its zero", static_cast<int32_t>(chunk.size()), false, instance->GetChunkId(), false},
        {"the header alone", 56, true, instance->GetChunkId(), false},
        {"a size below the header", 12, true, instance->GetChunkId(), false},
        {"another id", static_cast<int32_t>(chunk.size()), true, 0x61626364u, false},
    };
    for (const auto& c : cases)
    {
        CChunkBuffer buffer(chunk);
        SetChunkSizeField(buffer.data.get(), c.sizeField);
        SetChunkIdField(buffer.data.get(), c.id);
        if (!c.zeroLast)
            buffer.data[buffer.size - 1] = '>';
        bool equal = !c.equal;
        EXPECT_EQ(instance->CompareChunk(buffer.Chunk(), &equal), 0) << c.name;
        EXPECT_EQ(equal, c.equal) << c.name;
    }
    EXPECT_EQ(instance->CompareChunk(nullptr, nullptr), kChunkBadArgument);
}

// A chunk of `size` bytes whose size field says `field`, holding `text`
// (cut to the room) after the header.
CBytes MakeChunk(uint32_t id, int32_t field, const std::string& text, std::size_t size)
{
    CBytes bytes(size, 0);
    SetChunkSizeField(bytes.data(), field);
    SetChunkIdField(bytes.data(), id);
    for (std::size_t i = 0; i < text.size() && 56 + i < size; ++i)
        bytes[56 + i] = static_cast<unsigned char>(text[i]);
    return bytes;
}

TEST(RTASChunkTest, HostileChunksLeaveTheStateAndReadNothingBeyondTheirSize)
{
    CBridgeInstance source;
    const int gain = source.Find("In Gain");
    source.SetTravel(gain, 0.9);
    const std::string other = StateText(*source);

    CBridgeInstance instance;
    instance.SetTravel(gain, 0.2);
    const std::string state = StateText(*instance);
    ASSERT_NE(state, other);
    const uint32_t id = instance->GetChunkId();
    const int32_t whole = static_cast<int32_t>(other.size() + 57);

    std::mt19937 random(7);
    std::string noise(600, ' ');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xff);

    struct
    {
        const char* name;
        CBytes bytes;
        int32_t result;
    } const cases[] = {
        // Size fields below 57: the core ignores the chunk, the library
        // answers for it.
        {"size 0", MakeChunk(id, 0, other, 56), kChunkBadSize},
        {"size -1", MakeChunk(id, -1, other, 56), kChunkBadSize},
        {"lowest size", MakeChunk(id, std::numeric_limits<int32_t>::min(), other, 56), kChunkBadSize},
        {"size 20", MakeChunk(id, 20, other, 56), kChunkBadSize},
        {"size 56, text after it", MakeChunk(id, 56, other, 56), 0},
        // A state text cut short, with and without a zero at its end.
        {"truncated", MakeChunk(id, whole - 40, other, static_cast<std::size_t>(whole - 40)), 0},
        {"truncated with a zero", MakeChunk(id, whole - 40, other.substr(0, other.size() - 41), static_cast<std::size_t>(whole - 40)), 0},
        {"not terminated", MakeChunk(id, whole - 1, other, static_cast<std::size_t>(whole - 1)), 0},
        {"random text", MakeChunk(id, 656, noise, 656), 0},
        {"another document", MakeChunk(id, 80, "<Settings version=\"1\"/>", 80), 0},
        {"empty text", MakeChunk(id, 57, "", 57), 0},
        {"another id", MakeChunk(0x61626364u, whole, other, static_cast<std::size_t>(whole)), kChunkUnknownId},
    };
    for (const auto& c : cases)
    {
        CChunkBuffer buffer(c.bytes);
        const uint32_t asked = GetChunkIdField(buffer.data.get());
        EXPECT_EQ(instance->SetChunk(asked, buffer.Chunk()), c.result) << c.name;
        EXPECT_EQ(StateText(*instance), state) << c.name;
    }
}

TEST(RTASChunkTest, TheTextEndsAtTheSizeFieldEvenWhenTheBufferGoesOn)
{
    // A whole, valid state lies in the buffer, but the size field ends the
    // chunk before the text does: only the cut text counts, and it does not
    // parse.
    CBridgeInstance source;
    source.SetTravel(source.Find("In Gain"), 0.9);
    const CBytes chunk = SaveChunk(*source);

    CBridgeInstance instance;
    const std::string state = StateText(*instance);
    CChunkBuffer buffer(chunk);
    SetChunkSizeField(buffer.data.get(), static_cast<int32_t>(chunk.size()) - 10);
    EXPECT_EQ(instance->SetChunk(instance->GetChunkId(), buffer.Chunk()), 0);
    EXPECT_EQ(StateText(*instance), state);

    // A text that ends earlier, with garbage after its zero, restores.
    CBytes padded = chunk;
    padded.insert(padded.end(), 32, 'x');
    SetChunkSizeField(padded.data(), static_cast<int32_t>(padded.size()));
    EXPECT_EQ(SetChunkBytes(*instance, padded), 0);
    EXPECT_EQ(StateText(*instance), ChunkText(chunk));
}

TEST(RTASChunkTest, OtherChunkIdsAreTheLibrarys)
{
    CBridgeInstance instance;
    const uint32_t other = 0x61626364u;
    int32_t size = 5;
    EXPECT_EQ(instance->GetChunkSize(other, &size), kChunkUnknownId);
    EXPECT_EQ(size, 5);
    CChunkBuffer buffer(64);
    std::memset(buffer.data.get(), 0, buffer.size);
    SetChunkSizeField(buffer.data.get(), 64);
    EXPECT_EQ(instance->GetChunk(other, buffer.Chunk()), kChunkUnknownId);
    EXPECT_EQ(instance->GetChunkSize(instance->GetChunkId(), nullptr), kChunkBadArgument);
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
