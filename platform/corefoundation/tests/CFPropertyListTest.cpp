/*
 * Tests property lists written to and read from memory streams, the percent escapes of file URLs,
 * and the lookup of strings in a bundle's information file. Write and Read hide the stream calls,
 * so the list tests compare plain byte vectors. Objects the tests own sit in CHeld and are
 * released at the end of their scope, while values got from a dictionary or bundle are borrowed
 * and stay out of it. The bundle test builds its folders in a temporary directory and deletes them
 * at the end.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/corefoundation/CFArray.h"
#include "platform/corefoundation/CFBundle.h"
#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFPropertyList.h"
#include "platform/corefoundation/CFString.h"

namespace {

struct CReleaser
{
    void operator()(const void* object) const { CFRelease(object); }
};
// Takes over one reference. A null result needs no check, since unique_ptr does not call its
// deleter for null. It holds const void, so one type serves every kind of object and the uses
// cast.
typedef std::unique_ptr<const void, CReleaser> CHeld;

// The caller owns the result.
CFStringRef Text(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

// Returns everything the stream received. The count the writer reports goes out separately, so
// that a test can compare it with the real size.
std::vector<UInt8> Write(CFPropertyListRef list, CFIndex* written = nullptr)
{
    CFWriteStreamRef stream = CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr);
    CFWriteStreamOpen(stream);
    const CFIndex count = CFPropertyListWriteToStream(list, stream, kCFPropertyListBinaryFormat_v1_0, nullptr);
    if (written != nullptr)
        *written = count;
    CFWriteStreamClose(stream);
    // A copied property is a reference of its own, so the data outlives the stream released on the
    // next line.
    CHeld data(CFWriteStreamCopyProperty(stream, kCFStreamPropertyDataWritten));
    CFRelease(stream);
    const UInt8* bytes = CFDataGetBytePtr(static_cast<CFDataRef>(data.get()));
    return std::vector<UInt8>(bytes, bytes + CFDataGetLength(static_cast<CFDataRef>(data.get())));
}

CFPropertyListRef Read(const std::vector<UInt8>& bytes)
{
    // The stream reads the vector's memory in place, and kCFAllocatorNull keeps it from freeing
    // that memory. The vector must outlive the stream, which is released before this function
    // returns.
    CFReadStreamRef stream = CFReadStreamCreateWithBytesNoCopy(nullptr, bytes.data(),
                                                               static_cast<CFIndex>(bytes.size()), kCFAllocatorNull);
    CFReadStreamOpen(stream);
    CFPropertyListFormat format = 0;
    CFPropertyListRef list =
        CFPropertyListCreateFromStream(nullptr, stream, 0, kCFPropertyListImmutable, &format, nullptr);
    CFReadStreamClose(stream);
    CFRelease(stream);
    // Null is a valid outcome for the tests with bad input; the format is checked only when a list
    // was made. The caller owns the list.
    if (list != nullptr)
    {
        EXPECT_EQ(format, kCFPropertyListBinaryFormat_v1_0);
    }
    return list;
}

} // namespace

TEST(CFPropertyListTest, EveryKindOfValueRoundTripsThroughTheBinaryForm)
{
    // Negative and too large for 32 bits, so both a lost sign and a narrowed value would show.
    const long long integer = -1234567890123LL;
    // Has no exact binary form, so the exact comparison further down fails if the value passes
    // through text with too few digits or through a float.
    const double real = 0.1;
    // The zero byte in front would end the data early if it were handled as a C string.
    const UInt8 raw[] = {0, 1, 2, 255};
    CHeld name(Text("Gain \xC3\xA9"));
    CHeld whole(CFNumberCreate(nullptr, kCFNumberSInt64Type, &integer));
    CHeld fraction(CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
    CHeld data(CFDataCreate(nullptr, raw, sizeof(raw)));
    const void* items[] = {name.get(), kCFBooleanTrue, kCFBooleanFalse};
    CHeld array(CFArrayCreate(nullptr, items, 3, &kCFTypeArrayCallBacks));
    CHeld keys[] = {CHeld(Text("name")), CHeld(Text("whole")), CHeld(Text("fraction")), CHeld(Text("data")),
                    CHeld(Text("list"))};
    // Keys and values match by index, which the comparison loop below relies on.
    const void* keyPointers[] = {keys[0].get(), keys[1].get(), keys[2].get(), keys[3].get(), keys[4].get()};
    const void* values[] = {name.get(), whole.get(), fraction.get(), data.get(), array.get()};
    CHeld dictionary(CFDictionaryCreate(nullptr, keyPointers, values, 5, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks));

    CFIndex written = 0;
    const std::vector<UInt8> bytes = Write(dictionary.get(), &written);
    // The reported count covers the whole output, not just a part of it.
    EXPECT_EQ(written, static_cast<CFIndex>(bytes.size()));
    CHeld read(Read(bytes));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(CFGetTypeID(read.get()), CFDictionaryGetTypeID());
    CFDictionaryRef d = static_cast<CFDictionaryRef>(read.get());
    EXPECT_EQ(CFDictionaryGetCount(d), 5);
    // The keys used here are the original objects, not those made by the reader, so lookup has to
    // work by equality.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, keyPointers[i]), values[i])) << i;
    double back = 0.0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(d, keyPointers[2])), kCFNumberFloat64Type,
                     &back);
    EXPECT_EQ(back, real);
    // Writing the list that was read gives the same bytes, so the output does not depend on which
    // objects hold the values.
    EXPECT_EQ(Write(read.get()), bytes);
}

TEST(CFPropertyListTest, DamagedOrHostileBytesGiveNoList)
{
    CHeld name(Text("x"));
    const void* items[] = {name.get()};
    CHeld array(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
    const std::vector<UInt8> good = Write(array.get());
    ASSERT_FALSE(good.empty());

    // Each entry is wrong in its own way, and the index printed on failure tells which one was
    // accepted.
    std::vector<std::vector<UInt8>> bad;
    bad.push_back(std::vector<UInt8>(good.begin(), good.end() - 1)); // cut short
    // A complete list with one byte too many: the reader must also refuse what is left over.
    std::vector<UInt8> trailing = good;
    trailing.push_back('T');
    bad.push_back(trailing);
    // The first eight bytes of a valid list stay in front here and in the cases below, so that the
    // refusal comes from what follows them.
    std::vector<UInt8> huge(good.begin(), good.begin() + 8);
    huge.insert(huge.end(), {'A', 0xFF, 0xFF, 0xFF, 0x7F});
    bad.push_back(huge);
    // The same five bytes a thousand times: 8 + 5 * 1000 + 1 = 5009 bytes in all, a small input
    // that must still be refused.
    std::vector<UInt8> deep(good.begin(), good.begin() + 8);
    for (int i = 0; i < 1000; ++i)
        deep.insert(deep.end(), {'A', 1, 0, 0, 0});
    deep.push_back('T');
    bad.push_back(deep);
    bad.push_back(std::vector<UInt8>{'n', 'o', 'p', 'e'});
    std::vector<UInt8> numberKey(good.begin(), good.begin() + 8);
    numberKey.insert(numberKey.end(), {'D', 1, 0, 0, 0, 'T', 'T'});
    bad.push_back(numberKey);
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_EQ(Read(bad[i]), nullptr) << i;

    // Objects that are no property list are not written.
    CFIndex written = -1;
    CFWriteStreamRef stream = CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr);
    CFWriteStreamOpen(stream);
    CFStringRef error = nullptr;
    // The stream is a live object but no property list, so it serves as the wrong value. Failure
    // is a count of 0 and an error string that the caller releases.
    EXPECT_EQ(CFPropertyListWriteToStream(stream, stream, kCFPropertyListBinaryFormat_v1_0, &error), 0);
    EXPECT_NE(error, nullptr);
    CFRelease(error);
    // The array is good, so only the format is refused here; the error pointer may be null.
    EXPECT_EQ(CFPropertyListWriteToStream(array.get(), stream, kCFPropertyListXMLFormat_v1_0, nullptr), 0);
    CFRelease(stream);
    (void)written;
}

TEST(CFURLTest, PathsAreEscapedAndEscapesReplaced)
{
    // The percent sign has to be escaped itself (% becomes %25, a space %20). Left alone, "%B."
    // would look like a damaged escape on the way back.
    const char path[] = "/tmp/My Units/A%B.component";
    CHeld url(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                      static_cast<CFIndex>(std::strlen(path)), false));
    ASSERT_NE(url, nullptr);
    CHeld escaped(CFURLCopyPath(static_cast<CFURLRef>(url.get())));
    EXPECT_STREQ(CFStringGetCStringPtr(static_cast<CFStringRef>(escaped.get()), kCFStringEncodingUTF8),
                 "/tmp/My%20Units/A%25B.component");
    CHeld nothingLeft(Text(""));
    CHeld plain(CFURLCreateStringByReplacingPercentEscapes(nullptr, static_cast<CFStringRef>(escaped.get()),
                                                           static_cast<CFStringRef>(nothingLeft.get())));
    EXPECT_STREQ(CFStringGetCStringPtr(static_cast<CFStringRef>(plain.get()), kCFStringEncodingUTF8), path);
    // The escape ends after one digit; the result is null and not a partly replaced string.
    CHeld broken(Text("/a%2"));
    EXPECT_EQ(CFURLCreateStringByReplacingPercentEscapes(nullptr, static_cast<CFStringRef>(broken.get()),
                                                         static_cast<CFStringRef>(nothingLeft.get())),
              nullptr);
    EXPECT_EQ(CFGetTypeID(url.get()), CFURLGetTypeID());
}

TEST(CFBundleTest, AFolderBundleReadsTheStringsOfItsInformationFile)
{
    // An array and not a pointer to a literal, because mkdtemp writes the real name over the X
    // characters.
    char name[] = "/tmp/tavrel-cfbundle-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::string folder = std::string(name) + "/Echo.component";
    std::filesystem::create_directories(folder + "/Contents");
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the bundle reads it.
    std::ofstream(folder + "/Contents/Info.plist")
        << "<?xml version=\"1.0\"?><plist><dict><key>CFBundleName</key><string>Echo &amp; Co</string>"
           "<key>Count</key><integer>3</integer><key>CFBundleIdentifier</key><string>x.echo</string></dict></plist>";
    // A folder without an information file still makes a bundle, one that has no values.
    std::filesystem::create_directories(std::string(name) + "/Plain.component");

    // A null second member means that no name is expected.
    for (const auto& c : {std::make_pair(folder, "Echo & Co"), std::make_pair(std::string(name) + "/Plain.component",
                                                                             static_cast<const char*>(nullptr))})
    {
        CHeld path(Text(c.first.c_str()));
        CHeld url(CFURLCreateWithFileSystemPath(nullptr, static_cast<CFStringRef>(path.get()), kCFURLPOSIXPathStyle,
                                                true));
        CHeld bundle(CFBundleCreate(nullptr, static_cast<CFURLRef>(url.get())));
        ASSERT_NE(bundle, nullptr) << c.first;
        CFBundleRef b = static_cast<CFBundleRef>(const_cast<void*>(bundle.get()));
        // Borrowed from the bundle, so it is not released.
        CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(b, CFSTR("CFBundleName"));
        if (c.second == nullptr)
            EXPECT_EQ(value, nullptr);
        else
            EXPECT_STREQ(CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8), c.second);
        // The file has this key, but with an integer; the lookup gives strings only. In the plain
        // folder the key does not exist at all.
        EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(b, CFSTR("Count")), nullptr);
        EXPECT_FALSE(CFBundleLoadExecutable(b)); // no code in the folder
    }
    // Unlike an empty folder, a folder that does not exist gives no bundle.
    CHeld missing(Text((std::string(name) + "/None.component").c_str()));
    CHeld missingURL(CFURLCreateWithFileSystemPath(nullptr, static_cast<CFStringRef>(missing.get()),
                                                   kCFURLPOSIXPathStyle, true));
    EXPECT_EQ(CFBundleCreate(nullptr, static_cast<CFURLRef>(missingURL.get())), nullptr);
    std::filesystem::remove_all(name);
}
