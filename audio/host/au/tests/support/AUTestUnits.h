#pragma once

// The Audio Unit test bundles as the hosting tests reach them: their paths,
// the probe of the units bundle (audio/host/tests/plugins/au/
// TestUnitProbe.h), the ids of its units, and the set-up every test program
// that includes this gets: a scratch user root (so the registry's standard
// component folder is the scratch one, never the account's) with the test
// bundles' folder added to the folders the registry scans. Header only: the
// editor tests and the command-line host's tests use it too.

#include "audio/host/au/AUPluginAdapter.h"
#include "audio/host/tests/plugins/au/TestUnitProbe.h"
#include "audio/host/tests/support/HostingTestSupport.h"
#include "audio/host/tests/support/ScratchUserRoot.h"
#include "platform/audiounit/AudioUnitImplementation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#ifndef TAVREL_AU_TEST_PLUGINS
#error "TAVREL_AU_TEST_PLUGINS names the folder of the Audio Unit test bundles (tavrel_use_test_plugins)"
#endif

namespace Tavrel {
namespace Testing {

// "<folder>/<name>.component".
inline std::string AUBundlePath(const std::string& name)
{
    return std::string(TAVREL_AU_TEST_PLUGINS) + "/" + name + ".component";
}

inline ITestAUProbe& AUProbe()
{
    static ITestAUProbe* probe = OpenProbe<ITestAUProbe>(
        AUBundlePath("AUTestUnits") + "/Contents/Linux/AUTestUnits.so", kTestAUProbeSymbol);
    return *probe;
}

inline Audio::AUHost::AUComponentId AUTestUnit(const char subType[5], OSType manufacturer = TAVREL_AU_CODE('T', 'v', 'r', 'l'),
                                               OSType type = kAudioUnitType_Effect)
{
    return {type, TAVREL_AU_CODE(subType[0], subType[1], subType[2], subType[3]), manufacturer};
}

inline std::unique_ptr<Audio::AUHost::CAUPluginAdapter> OpenTestUnit(const Audio::AUHost::AUComponentId& id)
{
    return std::unique_ptr<Audio::AUHost::CAUPluginAdapter>(Audio::AUHost::CreateAUPluginAdapter(id));
}

// Runs what the main run loop has due (listener deliveries among it).
inline void RunMainLoop() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false); }

class CAUTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_root.reset(new CScratchUserRoot);
        Platform::AddAudioComponentFolder(TAVREL_AU_TEST_PLUGINS);
        ASSERT_NE(&AUProbe(), nullptr);
    }
    void TearDown() override
    {
        Platform::RemoveAudioComponentFolder(TAVREL_AU_TEST_PLUGINS);
        m_root.reset();
    }

private:
    std::unique_ptr<CScratchUserRoot> m_root;
};

inline ::testing::Environment* const g_auTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new CAUTestEnvironment);

} // namespace Testing
} // namespace Tavrel
