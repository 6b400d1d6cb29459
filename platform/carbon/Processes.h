#pragma once

// The process manager of the platform's older toolkit, as far as a module
// asks it about the application it runs in: the current process and its
// information dictionary, whose "Flavor" number tells what kind of
// application it is (2 for one built on this toolkit, 3 for one built on the
// application layer). The flavour is the process's own setting: a host
// program (or a test) sets it; until then the dictionary has no "Flavor".

#include <cstdint>

#include "platform/carbon/Windows.h"
#include "platform/corefoundation/CFDictionary.h"

extern "C" {

struct ProcessSerialNumber
{
    std::uint32_t highLongOfPSN;
    std::uint32_t lowLongOfPSN;
};

enum : std::uint32_t
{
    kNoProcess = 0,
    kSystemProcess = 1,
    kCurrentProcess = 2
};

enum : std::uint32_t
{
    kProcessDictionaryIncludeAllInformationMask = 0xFFFFFFFFu
};

enum : OSErr
{
    procNotFound = -600
};

// {0, kCurrentProcess}; paramErr for null.
OSErr GetCurrentProcess(ProcessSerialNumber* process);
// A new dictionary (the caller's) for the current process: "Flavor" (a
// 32-bit number) when set, "PSN" always; null for another or a null
// process.
CFDictionaryRef ProcessInformationCopyDictionary(const ProcessSerialNumber* process, std::uint32_t infoToReturn);

} // extern "C"

namespace Tavrel {
namespace Platform {
namespace Carbon {

// The flavour the process reports; a negative value reports none.
void SetProcessFlavor(int flavor);

} // namespace Carbon
} // namespace Platform
} // namespace Tavrel
