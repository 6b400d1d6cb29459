/*
 * Exercises the plug-in interface through its C functions. One test registers a recording
 * procedure on the main run loop, sends notifications and runs the loop in different modes to see
 * what arrives and when; the other checks handles, the error results of calls without a unit, and
 * component and resource look-ups that find nothing. The listener test has to run on the main
 * thread, as RunMain runs the calling thread's loop while the listener is bound to the main one.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audiounit/AudioUnitImplementation.h"
#include "platform/folders/StandardFolders.h"

#include <unistd.h>

namespace {

struct CDelivered
{
    std::vector<AudioUnitEventType> types;
};

void Record(void* userData, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue)
{
    static_cast<CDelivered*>(userData)->types.push_back(event->mEventType);
}

AudioUnitEvent ParameterEvent(AudioUnitEventType type, AudioUnitParameterID id)
{
    AudioUnitEvent event;
    // Clears the whole event, so that bytes of the argument union which the parameter fields do
    // not cover are not left undefined.
    std::memset(&event, 0, sizeof(event));
    event.mEventType = type;
    event.mArgument.mParameter = {nullptr, id, kAudioUnitScope_Global, 0};
    return event;
}

// Zero seconds gives one pass that handles what is ready and returns without waiting.
void RunMain(CFRunLoopMode mode) { CFRunLoopRunInMode(mode, 0.0, false); }

} // namespace

TEST(AudioUnitEventListenerTest, NotificationsArriveWhenTheListenersRunLoopRunsInItsMode)
{
    CDelivered delivered;
    AUEventListenerRef listener = nullptr;
    ASSERT_EQ(AUEventListenerCreate(&Record, &delivered, CFRunLoopGetMain(), kCFRunLoopDefaultMode, 0.05f, 0.05f,
                                    &listener),
              noErr);
    const AudioUnitEvent change = ParameterEvent(kAudioUnitEvent_ParameterValueChange, 7);
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &change), noErr);

    // Success here means queued, not delivered: nothing is recorded until the loop runs in the
    // listener's mode.
    EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &change), noErr);
    const AudioUnitEvent other = ParameterEvent(kAudioUnitEvent_ParameterValueChange, 8);
    AUEventListenerNotify(nullptr, nullptr, &other); // not registered
    EXPECT_TRUE(delivered.types.empty());
    RunMain(NSModalPanelRunLoopMode);
    EXPECT_TRUE(delivered.types.empty()) << "another mode waits";
    RunMain(kCFRunLoopDefaultMode);
    EXPECT_EQ(delivered.types, std::vector<AudioUnitEventType>{kAudioUnitEvent_ParameterValueChange});

    // Disposing drops what was queued and not delivered.
    AUEventListenerNotify(nullptr, nullptr, &change);
    EXPECT_EQ(AUListenerDispose(listener), noErr);
    RunMain(kCFRunLoopDefaultMode);
    // The size stays 1: Deliver finds alive cleared and returns before it calls Record.
    EXPECT_EQ(delivered.types.size(), 1u);
    EXPECT_EQ(AUListenerDispose(listener), paramErr);
    EXPECT_EQ(AUEventListenerCreate(nullptr, nullptr, CFRunLoopGetMain(), kCFRunLoopDefaultMode, 0, 0, &listener),
              paramErr);
}

TEST(AudioUnitComponentManagerTest, HandlesGrowKeepingTheirBytesAndUnitCallsNeedAUnit)
{
    Handle handle = NewHandle(4);
    ASSERT_NE(handle, nullptr);
    std::memcpy(*handle, "abcd", 4);
    SetHandleSize(handle, 10);
    EXPECT_EQ(GetHandleSize(handle), 10);
    // The handle is dereferenced afresh after the resize, since growing may move the block and a
    // pointer saved earlier could dangle.
    EXPECT_EQ(std::string(*handle, 4), "abcd");
    EXPECT_EQ((*handle)[9], 0);
    DisposeHandle(handle);
    DisposeHandle(nullptr);
    EXPECT_EQ(NewHandle(-1), nullptr);

    UInt32 size = 0;
    Float32 value = 0.0f;
    EXPECT_EQ(AudioUnitGetPropertyInfo(nullptr, kAudioUnitProperty_Latency, 0, 0, &size, nullptr),
              badComponentInstance);
    EXPECT_EQ(AudioUnitGetParameter(nullptr, 0, 0, 0, &value), badComponentInstance);
    EXPECT_EQ(AudioUnitInitialize(nullptr), badComponentInstance);
    EXPECT_EQ(OpenComponent(nullptr), nullptr);
    EXPECT_EQ(FindNextComponent(nullptr, nullptr), nullptr);
    // The registry scans the standard folder of a scratch root, never the
    // account's.
    char root[] = "/tmp/tavrel-components-XXXXXX";
    // mkdtemp writes the unique name over the X's, which is why root is an array and not a pointer
    // to a literal.
    ASSERT_NE(mkdtemp(root), nullptr);
    Tavrel::Platform::SetStandardFoldersRoot(root);
    ComponentDescription none = {0x6e6f6e65, 0x6e6f6e65, 0x6e6f6e65, 0, 0};
    EXPECT_EQ(FindNextComponent(nullptr, &none), nullptr);
    Tavrel::Platform::SetStandardFoldersRoot("");
    rmdir(root);
    // No map is current: no resources.
    UseResFile(-1);
    EXPECT_EQ(Count1Resources(kComponentResourceType), 0);
    EXPECT_EQ(Get1IndResource(kComponentResourceType, 1), nullptr);
    EXPECT_GT(AudioGetCurrentHostTime(), 0u);
}
