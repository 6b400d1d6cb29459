#pragma once

// The base of the VST3 plug-in interface, written from its published binary
// facts for 64-bit Linux: the numeric types, the result codes with their
// values on this platform, interface and class ids (16 bytes, with FUID and
// its 32-digit text), the reference-counted root interface every object
// answers, byte streams, and the factory a module exports with the
// descriptions of its classes.
//
// Interfaces are classes of pure virtual functions without data and without
// a virtual destructor, so that their tables hold exactly the published
// slots in the published order (the root's three first); the calling
// convention is the platform's default. An object answers queryInterface
// for the ids of the interfaces it implements, adding one reference to what
// it hands out. Every interface declares its published id as the static
// member `iid`. Outside Windows an id's bytes are its four 32-bit words,
// each most significant byte first (not the COM order), which is also the
// order of its 32-digit text: "00000000000000000000000000000000" is no id.
//
// Structures keep the platform's natural alignment; the static asserts
// below and in the other headers of this folder hold the published sizes.
//
// The host-side classes (memory stream, host application, event and
// parameter-change lists) are in VST3HostClasses.h, in the small library of
// this folder, which also holds FUID's text form and the UTF-16
// conversions.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Steinberg {

typedef std::int8_t int8;
typedef std::uint8_t uint8;
typedef std::int16_t int16;
typedef std::uint16_t uint16;
typedef std::int32_t int32;
typedef std::uint32_t uint32;
typedef std::int64_t int64;
typedef std::uint64_t uint64;
typedef int64 TSize;
typedef int32 tresult;
typedef uint8 TBool;
typedef char char8;
typedef char16_t char16;
typedef char16 TChar;
// A text of at most 127 UTF-16 code units and its terminating zero.
typedef TChar String128[128];
typedef const char8* CString;
// An interface or class id: 16 bytes.
typedef char TUID[16];
// An id as it is passed by pointer to its 16 bytes, or a zero-terminated
// ASCII name (view and platform types).
typedef const char8* FIDString;

// Result codes, as they are numbered outside Windows.
enum : tresult
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6
};

// The id of an interface from its four published 32-bit words, each most
// significant byte first: `static constexpr TUID iid = STEINBERG_IID(...)`.
#define STEINBERG_IID_BYTE(word, shift) static_cast<char>(((word) >> (shift)) & 0xFF)
#define STEINBERG_IID_WORD(word)                                                                                  \
    STEINBERG_IID_BYTE(word, 24), STEINBERG_IID_BYTE(word, 16), STEINBERG_IID_BYTE(word, 8),                       \
        STEINBERG_IID_BYTE(word, 0)
#define STEINBERG_IID(l1, l2, l3, l4)                                                                              \
    {                                                                                                              \
        STEINBERG_IID_WORD(l1), STEINBERG_IID_WORD(l2), STEINBERG_IID_WORD(l3), STEINBERG_IID_WORD(l4)             \
    }

// Whether two ids are the same 16 bytes.
inline bool IidEqual(const void* a, const void* b)
{
    return a != nullptr && b != nullptr && std::memcmp(a, b, sizeof(TUID)) == 0;
}

// A class or interface id as a value.
class FUID
{
public:
    // All bytes zero: no id.
    FUID() { std::memset(m_data, 0, sizeof(m_data)); }
    explicit FUID(const TUID id) { std::memcpy(m_data, id, sizeof(m_data)); }
    FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4);

    // False for the all-zero id.
    bool isValid() const;
    bool operator==(const FUID& other) const { return std::memcmp(m_data, other.m_data, sizeof(m_data)) == 0; }
    bool operator!=(const FUID& other) const { return !(*this == other); }
    bool operator<(const FUID& other) const { return std::memcmp(m_data, other.m_data, sizeof(m_data)) < 0; }

    const TUID& toTUID() const { return m_data; }
    void toTUID(TUID id) const { std::memcpy(id, m_data, sizeof(m_data)); }
    // The 16 bytes in order as 32 upper-case hexadecimal digits.
    std::string toString() const;
    // Reads 32 hexadecimal digits (either case, nothing else); false, with
    // the id unchanged, for any other text.
    bool fromString(const char* text);

private:
    TUID m_data;
};

// The root of every interface: the reference count and the question for
// other interfaces.
class FUnknown
{
public:
    // kResultOk with the interface in `obj` (one reference added) when the
    // object implements the one `iid` names, else kNoInterface and null.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    // The new count.
    virtual uint32 addRef() = 0;
    // The new count; the object goes at 0.
    virtual uint32 release() = 0;

    static constexpr TUID iid = STEINBERG_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// The interface `I` of `object` (one reference added), or null.
template <class I>
I* QueryInterface(FUnknown* object)
{
    void* answer = nullptr;
    if (object == nullptr || object->queryInterface(I::iid, &answer) != kResultOk)
        return nullptr;
    return static_cast<I*>(answer);
}

// A byte stream.
class IBStream : public FUnknown
{
public:
    enum IStreamSeekMode : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2
    };

    // Reads up to numBytes; numBytesRead (may be null) says how many came.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // The new position in `result` (may be null).
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

// A stream whose size can be asked and set.
class ISizeableStream : public FUnknown
{
public:
    virtual tresult getStreamSize(int64& size) = 0;
    virtual tresult setStreamSize(int64 size) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
};

// What every component and controller is initialised with and terminated.
class IPluginBase : public FUnknown
{
public:
    // `context` is the host application.
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

    static constexpr TUID iid = STEINBERG_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

// The factory's description of its vendor.
struct PFactoryInfo
{
    enum FactoryFlags : int32
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4
    };
    enum
    {
        kNameSize = 64,
        kURLSize = 256,
        kEmailSize = 128
    };
    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

// One class a factory makes.
struct PClassInfo
{
    enum ClassCardinality : int32
    {
        kManyInstances = 0x7FFFFFFF
    };
    enum
    {
        kCategorySize = 32,
        kNameSize = 64
    };
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// The same with the vendor, the version and the sub-categories ("Fx|EQ").
struct PClassInfo2
{
    enum
    {
        kCategorySize = 32,
        kNameSize = 64,
        kSubCategoriesSize = 128,
        kVendorSize = 64,
        kVersionSize = 64
    };
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// The same with UTF-16 names, vendor and versions.
struct PClassInfoW
{
    enum
    {
        kCategorySize = 32,
        kNameSize = 64,
        kSubCategoriesSize = 128,
        kVendorSize = 64,
        kVersionSize = 64
    };
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char16 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];
};

// A module's factory ("GetPluginFactory").
class IPluginFactory : public FUnknown
{
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // A new object of class `cid` as interface `iid` (both 16-byte ids).
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory
{
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    // The host's context for the factory's classes (the host application).
    virtual tresult setHostContext(FUnknown* context) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// The entries a Linux module exports, by name: the factory, and the
// module's set-up and clean-up around everything else.
#define kVST3FactoryEntry "GetPluginFactory"
#define kVST3ModuleEntry "ModuleEntry"
#define kVST3ModuleExit "ModuleExit"
// The factory, with one reference for the caller.
typedef IPluginFactory* (*GetFactoryProc)();
// Called once with the module's library handle (dlopen's) before anything
// else of the module is called; false refuses the module.
typedef bool (*ModuleEntryFunc)(void* sharedLibraryHandle);
// Called once after the last use of the module, before it is unloaded.
typedef bool (*ModuleExitFunc)();

// UTF-16 texts: the code units up to the terminating zero, or up to
// `capacity` units when there is none. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16* text, int32 capacity);
// Writes `text` (UTF-8; invalid bytes become U+FFFD) into `target` of
// `capacity` units, cut so that the terminating zero fits (a pair is never
// split); null or empty gives the empty text.
void Utf8ToUtf16(const char* text, char16* target, int32 capacity);
// The number of code units before the terminating zero, at most capacity.
int32 Utf16Length(const char16* text, int32 capacity);

// The published sizes and alignments of 64-bit builds.
static_assert(sizeof(TUID) == 16, "a class id is 16 bytes");
static_assert(sizeof(char16) == 2 && sizeof(String128) == 256, "UTF-16 texts");
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4, "PFactoryInfo");
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4, "PClassInfo");
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, name) == 52, "PClassInfo fields");
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4, "PClassInfo2");
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
                  offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
                  offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2 fields");
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4, "PClassInfoW");
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                  offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW fields");

} // namespace Steinberg
