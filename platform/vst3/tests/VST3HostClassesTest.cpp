/*
 * Checks the host's side of the VST3 interfaces: ids as text, text conversion, memory streams,
 * event lists, parameter changes, and the host application with its messages and attribute lists.
 * The objects are made with new and given up through release, and the count it returns is often
 * part of the check. The memory stream gets a second, stricter test: a list of bytes is read as
 * operations, each applied both to the real stream and to a plain string with a cursor, and the
 * two must agree. Small builders put such lists together for the cases at the limits.
 */
#include <gtest/gtest.h>

#include "platform/vst3/VST3HostClasses.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(VST3HostClassesTest, AnIdReadsBackFromItsThirtyTwoDigitText)
{
    // The four words print in order, each as eight digits. The digits run up and then down again,
    // so a swapped word or byte order would change the text.
    const FUID id(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    EXPECT_EQ(id.toString(), "0123456789ABCDEFFEDCBA9876543210");
    FUID read;
    EXPECT_FALSE(read.isValid());
    // Lower-case digits are read as well, though the text above came out in upper case.
    ASSERT_TRUE(read.fromString("0123456789abcdefFEDCBA9876543210"));
    EXPECT_EQ(read, id);
    EXPECT_TRUE(read.isValid());
    // In turn: empty, far too short, 31 digits, 33 digits, 32 characters with one that is no hex
    // digit, and 32 characters of which two are braces. The last two have the right length, so a
    // length check alone would let them through.
    for (const char* bad : {"", "0123", "0123456789ABCDEFFEDCBA987654321", "0123456789ABCDEFFEDCBA98765432100",
                            "0123456789ABCDEFFEDCBA987654321G", "{0123456789ABCDEFFEDCBA98765432}"})
    {
        // Starts from a valid id, so that a failed read which had already stored a few words would
        // show: a refusal must leave the old value whole.
        FUID kept = id;
        EXPECT_FALSE(kept.fromString(bad)) << bad;
        EXPECT_EQ(kept, id) << bad;
    }
    EXPECT_FALSE(read.fromString(nullptr));
}

TEST(VST3HostClassesTest, TextsCrossBetweenUtf8AndUtf16AndAreCutToTheirRoom)
{
    // After the empty text comes one row for each length of a UTF-8 sequence, from one byte to
    // four; the last needs a surrogate pair in UTF-16. The literal with the two-byte letters is
    // split because a hex escape takes in all hex digits that follow, and the e would become part
    // of it.
    const struct
    {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Gain", u"Gain"},
        {"Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        String128 text;
        Utf8ToUtf16(c.utf8, text, 128);
        EXPECT_EQ(std::u16string(text), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(text, 128), c.utf8);
    }
    // Broken UTF-8 and lone surrogates become U+FFFD.
    char16 target[8];
    // The byte FF occurs nowhere in valid UTF-8. It costs one replacement character, and the b
    // after it is still read.
    Utf8ToUtf16("a\xFF" "b", target, 8);
    EXPECT_EQ(std::u16string(target), u"a\uFFFDb");
    // D800 opens a surrogate pair, but a y follows instead of the second half. Just the broken
    // unit is replaced, by the three UTF-8 bytes of U+FFFD.
    const char16 lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(Utf16ToUtf8(lone, 4), "x\xEF\xBF\xBDy");
    // Room for three units and the zero; a pair that does not fit is left out whole.
    char16 small[4];
    Utf8ToUtf16("abcdef", small, 4);
    EXPECT_EQ(std::u16string(small), u"abc");
    // Two letters and the pair would need four units plus the zero, one more than there is.
    // Writing the first half alone would leave a lone surrogate at the end.
    Utf8ToUtf16("ab\xF0\x9F\x8E\xB5", small, 4);
    EXPECT_EQ(std::u16string(small), u"ab");
    // A text without its zero stops at its room.
    const char16 full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(Utf16ToUtf8(full, 3), "abc");
    // The buffer still holds "ab" from above, so a zero in front proves that a null source writes
    // an empty text and does not leave the target as it was.
    Utf8ToUtf16(nullptr, small, 4);
    EXPECT_EQ(small[0], 0);
}

TEST(VST3HostClassesTest, AMemoryStreamGrowsWhereItOwnsItsBytesAndStaysWithinTheCallers)
{
    MemoryStream* own = new MemoryStream();
    char bytes[] = "0123456789";
    int32 moved = 0;
    EXPECT_EQ(own->write(bytes, 10, &moved), kResultOk);
    EXPECT_EQ(moved, 10);
    int64 position = -1;
    // From position 4 of 10 bytes a read of 16 can give 6. A short read still answers kResultOk,
    // so the count is what tells a caller how much arrived.
    EXPECT_EQ(own->seek(4, IBStream::kIBSeekSet, &position), kResultOk);
    EXPECT_EQ(position, 4);
    char read[16] = {};
    EXPECT_EQ(own->read(read, 16, &moved), kResultOk);
    EXPECT_EQ(moved, 6);
    EXPECT_EQ(std::string(read, 6), "456789");
    EXPECT_EQ(own->seek(-1, IBStream::kIBSeekSet, nullptr), kResultFalse);
    // Two past the end of 10 is position 12, which an own stream allows. The seek adds nothing by
    // itself; the one-byte write at 12 makes the size 13 and fills positions 10 and 11 with zeros.
    EXPECT_EQ(own->seek(2, IBStream::kIBSeekEnd, nullptr), kResultOk);
    EXPECT_EQ(own->write(bytes, 1, &moved), kResultOk);
    EXPECT_EQ(own->getSize(), 13);
    // Both strings are built with an explicit length, since the text holds zeros. The literal is
    // split so that the digit 0 does not join the octal escape before it.
    EXPECT_EQ(std::string(own->getData(), 13), std::string("0123456789\0\0" "0", 13));
    EXPECT_EQ(own->release(), 0u);

    char caller[4] = {'a', 'b', 'c', 'd'};
    MemoryStream* wrapped = new MemoryStream(caller, 4);
    EXPECT_EQ(wrapped->read(read, 3, &moved), kResultOk);
    EXPECT_EQ(std::string(read, 3), "abc");
    // The read left the cursor at 3, and two bytes would end at 5 in a buffer of 4. The write is
    // refused whole: not even the one byte that fits is stored.
    EXPECT_EQ(wrapped->write(bytes, 2, &moved), kResultFalse) << "past the caller's bytes";
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(wrapped->seek(0, IBStream::kIBSeekSet, nullptr), kResultOk);
    EXPECT_EQ(wrapped->write(bytes, 2, &moved), kResultOk);
    EXPECT_EQ(std::string(caller, 4), "01cd");
    // A stream over the caller's bytes cannot grow, so a position past its end is refused, where
    // an own stream takes it.
    EXPECT_EQ(wrapped->seek(5, IBStream::kIBSeekSet, nullptr), kResultFalse);
    void* answer = nullptr;
    // A successful query adds a reference for the answer. That is why two releases follow at the
    // end, the first leaving 1 and the second 0.
    EXPECT_EQ(wrapped->queryInterface(IBStream::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<IBStream*>(wrapped));
    // The pointer still holds the stream from the query before; a refused query must set it to
    // null and add no reference.
    EXPECT_EQ(wrapped->queryInterface(IEventList::iid, &answer), kNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(wrapped->release(), 1u);
    EXPECT_EQ(wrapped->release(), 0u);
}

TEST(VST3HostClassesTest, AnEventListTakes2048EventsAndRefusesMore)
{
    EventList* list = new EventList(2048);
    Event event{};
    for (int32 i = 0; i < 2048; ++i)
    {
        // The offset doubles as the event's number, so that reading one back shows which event it
        // is.
        event.sampleOffset = i;
        ASSERT_EQ(list->addEvent(event), kResultOk) << i;
    }
    EXPECT_EQ(list->addEvent(event), kResultFalse);
    EXPECT_EQ(list->getEventCount(), 2048);
    Event read{};
    EXPECT_EQ(list->getEvent(2047, read), kResultOk);
    EXPECT_EQ(read.sampleOffset, 2047);
    // Valid indexes run from 0 to the count less one, so 2048 is the first one out of range.
    EXPECT_EQ(list->getEvent(2048, read), kInvalidArgument);
    list->clear();
    EXPECT_EQ(list->getEventCount(), 0);
    EXPECT_EQ(list->addEvent(event), kResultOk);
    list->release();
}

TEST(VST3HostClassesTest, ParameterChangesKeepOneQueuePerIdAndOnePointPerOffset)
{
    ParameterChanges* changes = new ParameterChanges(2);
    int32 index = -1;
    IParamValueQueue* first = changes->addParameterData(7, index);
    EXPECT_EQ(index, 0);
    // A known id gives back its own queue and index, so that all points of one parameter in a
    // block meet in one place.
    EXPECT_EQ(changes->addParameterData(7, index), first);
    EXPECT_EQ(changes->addParameterData(9, index)->getParameterId(), 9u);
    EXPECT_EQ(index, 1);
    // Beyond the room made at first, a further queue comes.
    EXPECT_NE(changes->addParameterData(11, index), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(changes->getParameterCount(), 3);
    EXPECT_EQ(changes->getParameterData(3), nullptr);

    // Each row names the index the point must land on. Offset 10 goes to 0; offset 0 goes before
    // it, to 0, and moves 10 to 1; the second 10 replaces the value at 1; offset 5 goes between
    // them at 1; offset 20 goes last, at 3. Five calls therefore leave four points, and 0.1 is
    // gone.
    const struct
    {
        int32 offset;
        ParamValue value;
        int32 index;
    } points[] = {{10, 0.1, 0}, {0, 0.2, 0}, {10, 0.3, 1}, {5, 0.4, 1}, {20, 0.5, 3}};
    for (const auto& p : points)
    {
        ASSERT_EQ(first->addPoint(p.offset, p.value, index), kResultOk);
        EXPECT_EQ(index, p.index) << p.offset;
    }
    const std::vector<std::pair<int32, ParamValue>> expected = {{0, 0.2}, {5, 0.4}, {10, 0.3}, {20, 0.5}};
    ASSERT_EQ(first->getPointCount(), 4);
    for (int32 i = 0; i < 4; ++i)
    {
        int32 offset = -1;
        ParamValue value = -1.0;
        ASSERT_EQ(first->getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, expected[i].first);
        EXPECT_EQ(value, expected[i].second);
    }
    // Four points are in already. The offsets start at 104, past the last one, so each call adds a
    // point and the queue ends exactly full.
    for (int32 i = 4; i < ParameterValueQueue::kMaxPoints; ++i)
        ASSERT_EQ(first->addPoint(100 + i, 1.0, index), kResultOk);
    EXPECT_EQ(first->addPoint(10000, 1.0, index), kResultFalse) << "a full queue";
    EXPECT_EQ(first->addPoint(0, 0.9, index), kResultOk) << "a replacement needs no room";

    // Clearing takes the queues out of use but keeps their room: the three made so far still
    // count. A queue handed out afterwards must come without points from its earlier use.
    changes->clearQueue();
    EXPECT_EQ(changes->getParameterCount(), 0);
    EXPECT_EQ(changes->addParameterData(4, index)->getPointCount(), 0);
    EXPECT_EQ(changes->getRoom(), 3);
    changes->release();
}

TEST(VST3HostClassesTest, TheHostApplicationMakesMessagesAndAttributeListsOnly)
{
    HostApplication* host = new HostApplication();
    String128 name;
    EXPECT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(name, 128), "Host");
    void* answer = nullptr;
    EXPECT_EQ(host->queryInterface(IHostApplication::iid, &answer), kResultOk);
    EXPECT_EQ(host->GetReferenceCount(), 2u);
    // Gives back the reference the query took, leaving the one from new.
    host->release();
    EXPECT_EQ(host->queryInterface(IComponent::iid, &answer), kResultFalse);
    EXPECT_EQ(answer, nullptr);

    // The interface ids are constants, while the call takes plain TUID arguments, so writable
    // copies are passed.
    TUID messageId;
    std::memcpy(messageId, IMessage::iid, sizeof(TUID));
    ASSERT_EQ(host->createInstance(messageId, messageId, &answer), kResultTrue);
    IMessage* message = static_cast<IMessage*>(answer);
    message->setMessageID("hello");
    EXPECT_STREQ(message->getMessageID(), "hello");
    // The list is borrowed from the message and goes with it; it gets no release of its own here.
    IAttributeList* attributes = message->getAttributes();
    EXPECT_EQ(attributes->setInt("n", 42), kResultOk);
    int64 n = 0;
    EXPECT_EQ(attributes->getInt("n", n), kResultOk);
    EXPECT_EQ(n, 42);
    double f = 0.0;
    // An attribute keeps the kind it was set with: the integer is not converted to a float but
    // reported as absent.
    EXPECT_EQ(attributes->getFloat("n", f), kResultFalse) << "another kind";
    EXPECT_EQ(attributes->setBinary("b", "xyz", 3), kResultOk);
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_EQ(attributes->getBinary("b", data, size), kResultOk);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "xyz");
    EXPECT_EQ(attributes->setString("s", u"long text"), kResultOk);
    // The size handed over is in bytes, not units: sizeof gives 10, which is five units, or four
    // letters and the zero. The text is cut to "long", and the call still succeeds.
    TChar shortText[5];
    EXPECT_EQ(attributes->getString("s", shortText, sizeof(shortText)), kResultOk);
    EXPECT_EQ(std::u16string(shortText), u"long");
    message->release();

    TUID listId;
    std::memcpy(listId, IAttributeList::iid, sizeof(TUID));
    ASSERT_EQ(host->createInstance(listId, listId, &answer), kResultTrue);
    static_cast<IAttributeList*>(answer)->release();
    // The class and the interface asked for must match. The pointer still holds the list released
    // just before, so it has to be set to null as well.
    EXPECT_EQ(host->createInstance(listId, messageId, &answer), kResultFalse);
    EXPECT_EQ(answer, nullptr);
    // A count of zero shows that the refused queries and the objects made left no reference to the
    // host behind.
    EXPECT_EQ(host->release(), 0u);
}

namespace {

// The memory stream as a fuzzer drives it: the input is a list of
// operations (one byte each, then its arguments), applied to an own stream
// and to a plain model of what it must hold. Every answer and every byte
// must agree, and the stream ends holding what was written.
class CStreamOperations
{
public:
    // Keeps a reference to the input, which must therefore outlive this object.
    CStreamOperations(const std::vector<uint8>& input) : m_input(input) {}

    // Each round takes at least one byte, so the loop ends with the input. An operation cut off in
    // its arguments still runs, with zeros for the rest.
    void Run()
    {
        MemoryStream* stream = new MemoryStream();
        while (m_next < m_input.size())
        {
            const uint8 operation = Byte() % 5;
            switch (operation)
            {
            case 0: Write(*stream); break;
            case 1: Seek(*stream); break;
            case 2: Read(*stream); break;
            case 3: Resize(*stream); break;
            default:
            {
                int64 position = -1;
                ASSERT_EQ(stream->tell(&position), kResultOk);
                ASSERT_EQ(position, m_cursor);
                break;
            }
            }
            // A failed ASSERT in a helper returns from that helper alone. Without this check the
            // loop would go on with a model and a stream that already differ.
            if (::testing::Test::HasFatalFailure())
                break;
        }
        // Read back whole.
        ASSERT_EQ(stream->getSize(), static_cast<TSize>(m_bytes.size()));
        ASSERT_EQ(stream->seek(0, IBStream::kIBSeekSet, nullptr), kResultOk);
        // One byte more than the model holds: a stream with too much in it would fill that byte
        // and fail the comparison. It also gives the read a real buffer when the model is empty.
        std::string back(m_bytes.size() + 1, '?');
        int32 read = 0;
        ASSERT_EQ(stream->read(&back[0], static_cast<int32>(back.size()), &read), kResultOk);
        EXPECT_EQ(back.substr(0, static_cast<std::size_t>(read)), m_bytes);
        stream->release();
    }

private:
    uint8 Byte() { return m_next < m_input.size() ? m_input[m_next++] : 0; }
    // Takes the highest byte first. The shifting is done unsigned, and a first byte of 0x80 or
    // more gives a negative number.
    int64 Word()
    {
        uint64 word = 0;
        for (int i = 0; i < 8; ++i)
            word = (word << 8) | Byte();
        return static_cast<int64>(word);
    }

    void Write(MemoryStream& stream)
    {
        const int32 count = Byte();
        std::string bytes(static_cast<std::size_t>(count), '\0');
        // The letters go on from one write to the next, "abcd" and then "efgh", so bytes that land
        // in the wrong place can be told apart.
        for (int32 i = 0; i < count; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>('a' + (m_written++ % 26));
        int32 written = -1;
        // The cursor stays within the bound, so the subtraction cannot overflow as a sum could.
        // Three below the bound, a write of 4 has room for 3 and is refused whole.
        const bool fits = count <= MemoryStream::kMaxSize - m_cursor;
        ASSERT_EQ(stream.write(&bytes[0], count, &written), fits ? kResultOk : kResultFalse);
        ASSERT_EQ(written, fits ? count : 0);
        // A write of no bytes succeeds but does not stretch the stream, even with the cursor past
        // the end.
        if (!fits || count == 0)
            return;
        // The gap must be filled first, because replace throws when its position lies past the
        // end. From a position inside, it overwrites what is there and appends the rest: 4 bytes
        // at 2 of 4 make 6.
        if (m_cursor > static_cast<int64>(m_bytes.size()))
            m_bytes.resize(static_cast<std::size_t>(m_cursor), '\0');
        m_bytes.replace(static_cast<std::size_t>(m_cursor), bytes.size(), bytes);
        m_cursor += count;
    }
    void Seek(MemoryStream& stream)
    {
        const int32 mode = Byte() % 3;
        const int64 position = Word();
        const int64 base = mode == IBStream::kIBSeekSet ? 0 : mode == IBStream::kIBSeekCur
                                                                  ? m_cursor
                                                                  : static_cast<int64>(m_bytes.size());
        // Computed without overflow: base lies within 0 and the bound.
        const bool fits = position >= -base && position <= MemoryStream::kMaxSize - base;
        int64 result = -1;
        ASSERT_EQ(stream.seek(position, mode, &result), fits ? kResultOk : kResultFalse) << position;
        // A refused seek leaves the cursor where it was; the operations that follow would reveal a
        // stream that had moved.
        if (fits)
        {
            m_cursor = base + position;
            ASSERT_EQ(result, m_cursor);
        }
    }
    void Read(MemoryStream& stream)
    {
        const int32 count = Byte();
        std::string bytes(static_cast<std::size_t>(count), '?');
        int32 read = -1;
        ASSERT_EQ(stream.read(count > 0 ? &bytes[0] : nullptr, count, &read), kResultOk);
        // After a seek past the end, or a shrink, the difference is negative: size 2 and cursor
        // 100 give -98, which counts as nothing to read.
        const int64 available = std::max<int64>(0, static_cast<int64>(m_bytes.size()) - m_cursor);
        const int32 expected = static_cast<int32>(std::min<int64>(available, count));
        ASSERT_EQ(read, expected);
        // Guards substr, which throws when the cursor lies past the end.
        if (expected > 0)
        {
            ASSERT_EQ(bytes.substr(0, static_cast<std::size_t>(read)),
                      m_bytes.substr(static_cast<std::size_t>(m_cursor), static_cast<std::size_t>(read)));
        }
        m_cursor += expected;
    }
    void Resize(MemoryStream& stream)
    {
        // Sizes a test can afford: up to 64 KiB, or one beyond the bound.
        const int64 word = Word();
        const int64 size = word < 0 ? MemoryStream::kMaxSize + 1 : word % 65536;
        const bool fits = size <= MemoryStream::kMaxSize;
        ASSERT_EQ(stream.setStreamSize(size), fits ? kResultOk : kResultFalse);
        // The cursor is left alone, so after a shrink it may stand past the new end.
        if (fits)
            m_bytes.resize(static_cast<std::size_t>(size), '\0');
        int64 reported = -1;
        ASSERT_EQ(stream.getStreamSize(reported), kResultOk);
        ASSERT_EQ(reported, static_cast<int64>(m_bytes.size()));
    }

    const std::vector<uint8>& m_input;
    std::size_t m_next = 0;
    std::string m_bytes;
    // Stays between 0 and the stream's bound, but may be larger than the model's size.
    int64 m_cursor = 0;
    int m_written = 0;
};

// The operations' bytes.
std::vector<uint8> Ops(std::initializer_list<uint64> words)
{
    std::vector<uint8> bytes;
    for (uint64 word : words)
        bytes.push_back(static_cast<uint8>(word));
    return bytes;
}

// A seek's bytes: the operation, the mode and the position.
std::vector<uint8> SeekOp(int32 mode, int64 position)
{
    // The 1 selects Seek in Run. The position follows with its highest byte first, as Word reads
    // it.
    std::vector<uint8> bytes = {1, static_cast<uint8>(mode)};
    for (int i = 7; i >= 0; --i)
        bytes.push_back(static_cast<uint8>(static_cast<uint64>(position) >> (8 * i)));
    return bytes;
}

std::vector<uint8> Join(std::initializer_list<std::vector<uint8>> parts)
{
    std::vector<uint8> bytes;
    for (const std::vector<uint8>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

} // namespace

TEST(VST3HostClassesTest, AMemoryStreamHoldsPositionsAndSizesWithinItsBound)
{
    const int64 bound = MemoryStream::kMaxSize;
    const std::vector<uint8> write4 = Ops({0, 4});
    // The row that grows and shrinks runs so: size 4096, cursor to 100, size 2, then four bytes at
    // 100. The stream ends with 104 bytes, zeros from 2 to 99, and the final tell answers 104. In
    // the row with the size beyond the bound, the leading 0x80 makes the number negative, which
    // Resize turns into one more than the bound.
    const struct
    {
        const char* name;
        std::vector<uint8> input;
    } reproducers[] = {
        // A seek to the far end of the 64-bit range, then a write: the sum
        // of position and count overflowed and the gap was cleared wildly.
        {"seek near the largest position, write", Join({SeekOp(IBStream::kIBSeekSet, INT64_MAX - 1), write4})},
        {"seek to 2^62, write", Join({SeekOp(IBStream::kIBSeekSet, int64(1) << 62), write4})},
        {"seek from the cursor past the bound", Join({write4, SeekOp(IBStream::kIBSeekCur, INT64_MAX), write4})},
        {"seek from the end before the start", Join({write4, SeekOp(IBStream::kIBSeekEnd, INT64_MIN), write4})},
        {"seek to the bound, write", Join({SeekOp(IBStream::kIBSeekSet, bound), write4})},
        {"seek just short of the bound, write past it", Join({SeekOp(IBStream::kIBSeekSet, bound - 3), write4})},
        {"seek past the end within the bound, write",
         Join({write4, SeekOp(IBStream::kIBSeekSet, 1 << 20), write4, Ops({2, 255})})},
        {"grow, shrink, write past the new end",
         Join({Ops({3, 0, 0, 0, 0, 0, 0, 0x10, 0}), SeekOp(IBStream::kIBSeekSet, 100),
               Ops({3, 0, 0, 0, 0, 0, 0, 0, 2}), write4, Ops({4})})},
        {"a size beyond the bound", Join({write4, Ops({3, 0x80, 0, 0, 0, 0, 0, 0, 0}), Ops({4})})},
        {"reads and tells at the end", Join({write4, Ops({2, 9, 4, 2, 1, 4})})},
    };
    for (const auto& reproducer : reproducers)
    {
        SCOPED_TRACE(reproducer.name);
        CStreamOperations(reproducer.input).Run();
    }
}
