#include <gtest/gtest.h>

#include "platform/vst3/VST3HostClasses.h"

#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(VST3HostClassesTest, AnIdReadsBackFromItsThirtyTwoDigitText)
{
    const FUID id(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    EXPECT_EQ(id.toString(), "0123456789ABCDEFFEDCBA9876543210");
    FUID read;
    EXPECT_FALSE(read.isValid());
    ASSERT_TRUE(read.fromString("0123456789abcdefFEDCBA9876543210"));
    EXPECT_EQ(read, id);
    EXPECT_TRUE(read.isValid());
    for (const char* bad : {"", "0123", "0123456789ABCDEFFEDCBA987654321", "0123456789ABCDEFFEDCBA98765432100",
                            "0123456789ABCDEFFEDCBA987654321G", "{0123456789ABCDEFFEDCBA98765432}"})
    {
        FUID kept = id;
        EXPECT_FALSE(kept.fromString(bad)) << bad;
        EXPECT_EQ(kept, id) << bad;
    }
    EXPECT_FALSE(read.fromString(nullptr));
}

TEST(VST3HostClassesTest, TextsCrossBetweenUtf8AndUtf16AndAreCutToTheirRoom)
{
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
    Utf8ToUtf16("a\xFF" "b", target, 8);
    EXPECT_EQ(std::u16string(target), u"a\uFFFDb");
    const char16 lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(Utf16ToUtf8(lone, 4), "x\xEF\xBF\xBDy");
    // Room for three units and the zero; a pair that does not fit is left out whole.
    char16 small[4];
    Utf8ToUtf16("abcdef", small, 4);
    EXPECT_EQ(std::u16string(small), u"abc");
    Utf8ToUtf16("ab\xF0\x9F\x8E\xB5", small, 4);
    EXPECT_EQ(std::u16string(small), u"ab");
    // A text without its zero stops at its room.
    const char16 full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(Utf16ToUtf8(full, 3), "abc");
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
    EXPECT_EQ(own->seek(4, IBStream::kIBSeekSet, &position), kResultOk);
    EXPECT_EQ(position, 4);
    char read[16] = {};
    EXPECT_EQ(own->read(read, 16, &moved), kResultOk);
    EXPECT_EQ(moved, 6);
    EXPECT_EQ(std::string(read, 6), "456789");
    EXPECT_EQ(own->seek(-1, IBStream::kIBSeekSet, nullptr), kResultFalse);
    EXPECT_EQ(own->seek(2, IBStream::kIBSeekEnd, nullptr), kResultOk);
    EXPECT_EQ(own->write(bytes, 1, &moved), kResultOk);
    EXPECT_EQ(own->getSize(), 13);
    EXPECT_EQ(std::string(own->getData(), 13), std::string("0123456789\0\0" "0", 13));
    EXPECT_EQ(own->release(), 0u);

    char caller[4] = {'a', 'b', 'c', 'd'};
    MemoryStream* wrapped = new MemoryStream(caller, 4);
    EXPECT_EQ(wrapped->read(read, 3, &moved), kResultOk);
    EXPECT_EQ(std::string(read, 3), "abc");
    EXPECT_EQ(wrapped->write(bytes, 2, &moved), kResultFalse) << "past the caller's bytes";
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(wrapped->seek(0, IBStream::kIBSeekSet, nullptr), kResultOk);
    EXPECT_EQ(wrapped->write(bytes, 2, &moved), kResultOk);
    EXPECT_EQ(std::string(caller, 4), "01cd");
    EXPECT_EQ(wrapped->seek(5, IBStream::kIBSeekSet, nullptr), kResultFalse);
    void* answer = nullptr;
    EXPECT_EQ(wrapped->queryInterface(IBStream::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<IBStream*>(wrapped));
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
        event.sampleOffset = i;
        ASSERT_EQ(list->addEvent(event), kResultOk) << i;
    }
    EXPECT_EQ(list->addEvent(event), kResultFalse);
    EXPECT_EQ(list->getEventCount(), 2048);
    Event read{};
    EXPECT_EQ(list->getEvent(2047, read), kResultOk);
    EXPECT_EQ(read.sampleOffset, 2047);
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
    EXPECT_EQ(changes->addParameterData(7, index), first);
    EXPECT_EQ(changes->addParameterData(9, index)->getParameterId(), 9u);
    EXPECT_EQ(index, 1);
    // Beyond the room made at first, a further queue comes.
    EXPECT_NE(changes->addParameterData(11, index), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(changes->getParameterCount(), 3);
    EXPECT_EQ(changes->getParameterData(3), nullptr);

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
    for (int32 i = 4; i < ParameterValueQueue::kMaxPoints; ++i)
        ASSERT_EQ(first->addPoint(100 + i, 1.0, index), kResultOk);
    EXPECT_EQ(first->addPoint(10000, 1.0, index), kResultFalse) << "a full queue";
    EXPECT_EQ(first->addPoint(0, 0.9, index), kResultOk) << "a replacement needs no room";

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
    host->release();
    EXPECT_EQ(host->queryInterface(IComponent::iid, &answer), kResultFalse);
    EXPECT_EQ(answer, nullptr);

    TUID messageId;
    std::memcpy(messageId, IMessage::iid, sizeof(TUID));
    ASSERT_EQ(host->createInstance(messageId, messageId, &answer), kResultTrue);
    IMessage* message = static_cast<IMessage*>(answer);
    message->setMessageID("hello");
    EXPECT_STREQ(message->getMessageID(), "hello");
    IAttributeList* attributes = message->getAttributes();
    EXPECT_EQ(attributes->setInt("n", 42), kResultOk);
    int64 n = 0;
    EXPECT_EQ(attributes->getInt("n", n), kResultOk);
    EXPECT_EQ(n, 42);
    double f = 0.0;
    EXPECT_EQ(attributes->getFloat("n", f), kResultFalse) << "another kind";
    EXPECT_EQ(attributes->setBinary("b", "xyz", 3), kResultOk);
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_EQ(attributes->getBinary("b", data, size), kResultOk);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "xyz");
    EXPECT_EQ(attributes->setString("s", u"long text"), kResultOk);
    TChar shortText[5];
    EXPECT_EQ(attributes->getString("s", shortText, sizeof(shortText)), kResultOk);
    EXPECT_EQ(std::u16string(shortText), u"long");
    message->release();

    TUID listId;
    std::memcpy(listId, IAttributeList::iid, sizeof(TUID));
    ASSERT_EQ(host->createInstance(listId, listId, &answer), kResultTrue);
    static_cast<IAttributeList*>(answer)->release();
    EXPECT_EQ(host->createInstance(listId, messageId, &answer), kResultFalse);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(host->release(), 0u);
}
