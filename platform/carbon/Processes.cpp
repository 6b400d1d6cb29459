/*
 * Answers questions about the current process only, known by the fixed serial number {0, 2}. The
 * one piece of state is the flavour, which SetProcessFlavor stores and each new dictionary reads.
 */
#include "platform/carbon/Processes.h"

#include <atomic>

#include "platform/corefoundation/CFNumber.h"

namespace {

// Below 0 means not set; 0 and above are reported.
std::atomic<int> s_flavor{-1};

bool IsCurrent(const ProcessSerialNumber* process)
{
    return process != nullptr && process->highLongOfPSN == 0 && process->lowLongOfPSN == kCurrentProcess;
}

} // namespace

extern "C" {

OSErr GetCurrentProcess(ProcessSerialNumber* process)
{
    if (process == nullptr)
        return paramErr;
    *process = ProcessSerialNumber{0, kCurrentProcess};
    return noErr;
}

CFDictionaryRef ProcessInformationCopyDictionary(const ProcessSerialNumber* process, std::uint32_t)
{
    if (!IsCurrent(process))
        return nullptr;
    // Read once, so that the test and the number made from it agree even if another thread sets
    // the flavour meanwhile.
    const std::int32_t flavor = s_flavor.load();
    const std::int64_t serial = kCurrentProcess;
    CFNumberRef serialNumber = CFNumberCreate(nullptr, kCFNumberSInt64Type, &serial);
    CFNumberRef flavorNumber = flavor >= 0 ? CFNumberCreate(nullptr, kCFNumberSInt32Type, &flavor) : nullptr;
    // "PSN" stands first so that a count of 1 leaves out "Flavor" and its null value.
    const void* keys[] = {CFSTR("PSN"), CFSTR("Flavor")};
    const void* values[] = {serialNumber, flavorNumber};
    CFDictionaryRef dictionary = CFDictionaryCreate(nullptr, keys, values, flavorNumber != nullptr ? 2 : 1,
                                                    &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The dictionary's callbacks retain the values, so the references made here are given up.
    CFRelease(serialNumber);
    if (flavorNumber != nullptr)
        CFRelease(flavorNumber);
    return dictionary;
}

} // extern "C"

namespace Tavrel {
namespace Platform {
namespace Carbon {

void SetProcessFlavor(int flavor) { s_flavor.store(flavor < 0 ? -1 : flavor); }

} // namespace Carbon
} // namespace Platform
} // namespace Tavrel
