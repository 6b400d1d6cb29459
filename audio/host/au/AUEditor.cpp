/*
 * Tells whether an Audio Unit can hand out a view, by reading its view properties in full, and
 * holds the one maker through which editors for units are created.
 */
#include "audio/host/au/AUEditor.h"

#include <atomic>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace AUHost {

namespace {

// Initialised with a constant, so the pointer is ready before the start-up code of a library that
// registers a maker.
std::atomic<CAUEditorMaker> s_editorMaker{nullptr};

// The property has a size and can be read in it.
bool Answers(AudioUnit unit, AudioUnitPropertyID id)
{
    UInt32 size = 0;
    if (AudioUnitGetPropertyInfo(unit, id, kAudioUnitScope_Global, 0, &size, nullptr) != noErr || size == 0 ||
        size > 64 * 1024)
        return false;
    std::vector<unsigned char> buffer(size);
    if (AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, buffer.data(), &size) != noErr)
        return false;
    if (id == kAudioUnitProperty_CocoaUI && size >= sizeof(CFURLRef))
    {
        // What the read handed out is the reader's.
        const AudioUnitCocoaViewInfo* info = reinterpret_cast<const AudioUnitCocoaViewInfo*>(buffer.data());
        CFRelease(info->mCocoaAUViewBundleLocation);
        // The names fill the rest of what was read, which can be more than the one the structure
        // declares.
        const std::size_t names = (size - sizeof(CFURLRef)) / sizeof(CFStringRef);
        for (std::size_t i = 0; i < names; ++i)
            CFRelease(*(&info->mCocoaAUViewClass[0] + i));
    }
    return true;
}

} // namespace

bool HasAUEditor(AudioUnit unit)
{
    if (unit == nullptr)
        return false;
    // True promises only a successful read; opening the editor can still fail.
    return Answers(unit, kAudioUnitProperty_CocoaUI) || Answers(unit, kAudioUnitProperty_GetUIComponentList);
}

void SetAUEditorMaker(CAUEditorMaker maker) { s_editorMaker.store(maker); }
CAUEditorMaker GetAUEditorMaker() { return s_editorMaker.load(); }

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel
