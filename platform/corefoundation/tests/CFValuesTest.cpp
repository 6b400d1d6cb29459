/*
 * Tests the value objects: strings, file URLs, numbers, booleans and dictionaries, with the
 * references they take and give up. The string cases come from a table and pass through one
 * parameterized test; the other tests make their objects directly and release them by hand.
 * Constants are released more often than they were retained, to show that they survive it.
 */
#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/CFURL.h"

namespace {

// --- Strings --------------------------------------------------------------------------

struct StringCase
{
    const char* name;
    const char* text;
    CFStringEncoding encoding;
    // Whether creation must succeed. When false, the two members below are not looked at.
    bool made;
    // Counted in UTF-16 units, neither bytes nor characters: the four-byte character of the table
    // has length 2.
    CFIndex length;
    // Whether the text can be had as ASCII, both by pointer and by copy.
    bool asciiPointer;
};

// GoogleTest finds this function by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

class CFStringTest : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(CFStringTest, KeepsValidTextOnly)
{
    const StringCase& c = GetParam();
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.text, c.encoding);
    // Checked before anything else, so that a refused text ends here with nothing to release.
    ASSERT_EQ(c.made, string != nullptr);
    if (string == nullptr)
        return;
    EXPECT_EQ(c.length, CFStringGetLength(string));
    EXPECT_STREQ(c.text, CFStringGetCStringPtr(string, kCFStringEncodingUTF8));
    EXPECT_EQ(c.asciiPointer, CFStringGetCStringPtr(string, kCFStringEncodingASCII) != nullptr);
    // Large enough for every valid text of the table, so that the last copy below can fail only
    // because of the encoding.
    char buffer[64];
    const std::size_t bytes = std::strlen(c.text);
    // The size includes the terminator: the 11 bytes of "DejaVu Sans" do not fit into 11, but do
    // fit into 12. For the empty text the sizes are 0 and 1.
    EXPECT_FALSE(CFStringGetCString(string, buffer, static_cast<CFIndex>(bytes), kCFStringEncodingUTF8))
        << "no room for the terminator";
    ASSERT_TRUE(CFStringGetCString(string, buffer, static_cast<CFIndex>(bytes + 1), kCFStringEncodingUTF8));
    EXPECT_STREQ(c.text, buffer);
    // Comparing with 0 turns the Boolean into a bool, the type of the expected value.
    EXPECT_EQ(c.asciiPointer,
              CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingASCII) != 0);
    CFRelease(string);
}

// The rows with true fix the length, those with false are texts that must be refused as a whole.
// One literal is split before its "e", because that letter is a hexadecimal digit and would
// otherwise join the escape in front of it.
INSTANTIATE_TEST_SUITE_P(
    Texts, CFStringTest,
    ::testing::Values(StringCase{"ASCII", "DejaVu Sans", kCFStringEncodingUTF8, true, 11, true},
                      StringCase{"empty", "", kCFStringEncodingUTF8, true, 0, true},
                      StringCase{"two-byte characters", "Gr\xc3\xb6\xc3\x9f" "e", kCFStringEncodingUTF8, true, 5,
                                 false},
                      StringCase{"outside the basic plane", "\xf0\x9f\x8e\xb5", kCFStringEncodingUTF8, true, 2, false},
                      StringCase{"ASCII as ASCII", "abc", kCFStringEncodingASCII, true, 3, true},
                      StringCase{"UTF-8 as ASCII", "\xc3\xb6", kCFStringEncodingASCII, false, 0, false},
                      StringCase{"a stray continuation byte", "a\x80", kCFStringEncodingUTF8, false, 0, false},
                      StringCase{"a cut sequence", "\xe2\x82", kCFStringEncodingUTF8, false, 0, false},
                      StringCase{"an overlong form", "\xc0\xaf", kCFStringEncodingUTF8, false, 0, false},
                      StringCase{"a surrogate", "\xed\xa0\x80", kCFStringEncodingUTF8, false, 0, false},
                      StringCase{"above U+10FFFF", "\xf4\x90\x80\x80", kCFStringEncodingUTF8, false, 0, false},
                      StringCase{"an unknown encoding", "abc", 12345u, false, 0, false}));

TEST(CFStringTest, NullAndConstants)
{
    EXPECT_EQ(nullptr, CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8));
    EXPECT_EQ(0, CFStringGetLength(nullptr));
    EXPECT_EQ(nullptr, CFStringGetCStringPtr(nullptr, kCFStringEncodingUTF8));
    CFStringRef constant = CFSTR("kCGImageSourceShouldCache");
    // The same text gives the same object, so constants can be compared by pointer.
    EXPECT_EQ(constant, CFSTR("kCGImageSourceShouldCache"));
    CFRelease(constant);
    CFRelease(constant);
    CFRelease(constant); // more releases than retains cannot destroy a constant
    EXPECT_STREQ("kCGImageSourceShouldCache", CFStringGetCStringPtr(constant, kCFStringEncodingASCII));
    // Another object with the same text. Equal objects must also have equal hashes, or a
    // dictionary could miss a key.
    CFStringRef made = CFStringCreateWithCString(kCFAllocatorDefault, "kCGImageSourceShouldCache", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(constant, made));
    EXPECT_EQ(CFHash(constant), CFHash(made));
    CFRelease(made);
}

// --- File URLs ------------------------------------------------------------------------

std::string WorkingFolder()
{
    char buffer[PATH_MAX];
    // Gives an empty string when the folder cannot be read.
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// The caller owns the URL. A null path gives no string; the null is passed on, so the test can see
// that no URL comes of it, and only the release has to be guarded.
CFURLRef URLOf(const char* path, bool directory = false)
{
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, string, kCFURLPOSIXPathStyle, directory);
    if (string != nullptr)
        CFRelease(string);
    return url;
}

TEST(CFURLTest, PathsBecomeAbsoluteFileURLs)
{
    struct
    {
        const char* path;
        // A string object, because the expected path of the relative case is put together at run
        // time from the working folder.
        std::string expected;
    } cases[] = {{"/tmp/skin/knob.png", "/tmp/skin/knob.png"},
                 {"skin/knob.png", WorkingFolder() + "/skin/knob.png"},
                 {"/tmp/\xc3\xa4.png", "/tmp/\xc3\xa4.png"}};
    for (const auto& c : cases)
    {
        CFURLRef url = URLOf(c.path);
        ASSERT_NE(nullptr, url) << c.path;
        UInt8 buffer[PATH_MAX];
        ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
        EXPECT_EQ(c.expected, reinterpret_cast<const char*>(buffer));
        // The size is the length of the text alone: "/tmp/skin/knob.png" has 18 characters and
        // needs 19 bytes.
        EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, buffer, static_cast<CFIndex>(c.expected.size())))
            << "no room for the terminator";
        // A copy owned by the test, hence the release below.
        CFStringRef back = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
        EXPECT_STREQ(c.expected.c_str(), CFStringGetCStringPtr(back, kCFStringEncodingUTF8));
        CFRelease(back);
        EXPECT_FALSE(CFURLHasDirectoryPath(url));
        CFRelease(url);
    }
    // The path has no slash at its end, so its text alone does not mark it as a folder.
    CFURLRef folder = URLOf("/tmp", true);
    EXPECT_TRUE(CFURLHasDirectoryPath(folder));
    CFRelease(folder);
    EXPECT_EQ(nullptr, URLOf(""));
    EXPECT_EQ(nullptr, URLOf(nullptr));
}

// --- Numbers and booleans -------------------------------------------------------------

TEST(CFNumberTest, ValuesComeBackAndConversionsTellLosses)
{
    const int fortyTwo = 42;
    CFNumberRef integer = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &fortyTwo);
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(integer, kCFNumberDoubleType, &d));
    EXPECT_EQ(42.0, d);
    // 42 fits into a signed char, so the narrower type loses nothing and the call reports success.
    signed char small = 0;
    EXPECT_TRUE(CFNumberGetValue(integer, kCFNumberSInt8Type, &small));
    EXPECT_EQ(42, small);
    // Reading the value as other types does not change the type the number was made with.
    EXPECT_EQ(kCFNumberIntType, CFNumberGetType(integer));
    EXPECT_FALSE(CFNumberIsFloatType(integer));

    const double fraction = 2.75;
    CFNumberRef floating = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &fraction);
    int i = 0;
    // A false result does not mean that nothing was stored: 2.75 is cut to 2 and written. Callers
    // that need the exact value have to look at the result.
    EXPECT_FALSE(CFNumberGetValue(floating, kCFNumberIntType, &i)) << "the fraction is lost";
    EXPECT_EQ(2, i);
    float f = 0;
    // 2.75 has an exact form as a float, so this conversion succeeds.
    EXPECT_TRUE(CFNumberGetValue(floating, kCFNumberFloat32Type, &f));
    EXPECT_EQ(2.75f, f);

    const long long big = 300;
    CFNumberRef wide = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &big);
    // 300 is above 127, the largest signed char. It is held there and not wrapped, which would
    // give 44.
    EXPECT_FALSE(CFNumberGetValue(wide, kCFNumberSInt8Type, &small));
    EXPECT_EQ(127, small) << "held at the nearest value";

    const float two = 2.0f;
    const int twoInt = 2;
    // Equality goes by value across types: 2.0 as a float equals 2 as an integer, and so the
    // hashes have to agree too.
    CFNumberRef a = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloatType, &two);
    CFNumberRef b = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &twoInt);
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_FALSE(CFEqual(a, floating));
    // A number never equals a boolean here, not even by way of a conversion.
    EXPECT_FALSE(CFEqual(a, kCFBooleanTrue));

    // An unknown type and a missing value both give null instead of a number.
    EXPECT_EQ(nullptr, CFNumberCreate(kCFAllocatorDefault, 999, &fortyTwo));
    EXPECT_EQ(nullptr, CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, nullptr));
    for (CFNumberRef n : {integer, floating, wide, a, b})
        CFRelease(n);
}

TEST(CFBooleanTest, TwoConstants)
{
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    // Null reads as false and is no error.
    EXPECT_FALSE(CFBooleanGetValue(nullptr));
    CFRelease(kCFBooleanTrue);
    CFRelease(kCFBooleanTrue);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue)) << "releases cannot destroy a constant";
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
}

// --- Dictionaries ---------------------------------------------------------------------

TEST(CFDictionaryTest, KeysAreFoundByEqualityAndRetainedWithTheDictionary)
{
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "size", kCFStringEncodingUTF8);
    const int value = 13;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value);
    // The same key stands first and last. The number replaces the false value of the first entry,
    // so two entries are left of three.
    const void* keys[] = {key, CFSTR("cache"), key};
    const void* values[] = {kCFBooleanFalse, kCFBooleanTrue, number};
    CFDictionaryRef dictionary =
        CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    ASSERT_NE(nullptr, dictionary);
    EXPECT_EQ(2, CFDictionaryGetCount(dictionary)) << "a repeated key keeps its last value";
    // One reference from creation and one from the dictionary.
    EXPECT_EQ(2, CFGetRetainCount(number));
    // A separate object with the same text, so the lookup succeeds only if keys are compared with
    // CFEqual and not by address.
    CFStringRef probe = CFStringCreateWithCString(kCFAllocatorDefault, "size", kCFStringEncodingUTF8);
    EXPECT_EQ(number, CFDictionaryGetValue(dictionary, probe));
    EXPECT_EQ(kCFBooleanTrue, CFDictionaryGetValue(dictionary, CFSTR("cache")));
    EXPECT_EQ(nullptr, CFDictionaryGetValue(dictionary, CFSTR("other")));
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary, CFSTR("other")));
    CFRelease(dictionary);
    // Back to the creation reference alone: the dictionary gave up what it took, for the key as
    // well, although that was passed twice.
    EXPECT_EQ(1, CFGetRetainCount(number));
    EXPECT_EQ(1, CFGetRetainCount(key));
    for (CFTypeRef object : {static_cast<CFTypeRef>(key), static_cast<CFTypeRef>(probe), static_cast<CFTypeRef>(number)})
        CFRelease(object);
}

TEST(CFDictionaryTest, WithoutCallbacksPointersAreKeptAsTheyAre)
{
    // Without callbacks the dictionary neither retains nor compares contents, so plain integers
    // can serve as keys and values.
    static const int a = 1, b = 2;
    const void* keys[] = {&a};
    const void* values[] = {&b};
    CFDictionaryRef dictionary = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, nullptr, nullptr);
    EXPECT_EQ(&b, CFDictionaryGetValue(dictionary, &a));
    // Equal in value to the key but at another address, so it is not found.
    const int copy = 1;
    EXPECT_EQ(nullptr, CFDictionaryGetValue(dictionary, &copy)) << "identity, not value";
    CFRelease(dictionary);
    // A count of 1 without arrays and a negative count are both refused with null.
    EXPECT_EQ(nullptr, CFDictionaryCreate(kCFAllocatorDefault, nullptr, nullptr, 1, nullptr, nullptr));
    EXPECT_EQ(nullptr, CFDictionaryCreate(kCFAllocatorDefault, keys, values, -1, nullptr, nullptr));
}

} // namespace
