#pragma once

// The VST3 test plug-ins as the VST3 hosting tests reach them: their bundle
// paths, their probes (audio/host/tests/plugins/vst3/TestPluginProbe.h) and
// their classes, and the idle timers the tests give the plug-ins' audio
// processors: timers on the main run loop, so that virtual time drives them
// (platform/testing/Driver.h: Advance). Header only: the editor tests and
// the command-line host's tests use it too.

#include "audio/host/tests/plugins/vst3/TestPluginProbe.h"
#include "audio/host/tests/support/HostingTestSupport.h"
#include "audio/host/vst3/VST3Module.h"
#include "foundation/core/Command.h"
#include "foundation/system/TimerProvider.h"
#include "platform/corefoundation/Clock.h"
#include "platform/corefoundation/Timer.h"

#include <map>
#include <memory>
#include <string>

#ifndef TAVREL_VST3_TEST_PLUGINS
#error "TAVREL_VST3_TEST_PLUGINS names the folder of the VST3 test plug-ins (tavrel_use_test_plugins)"
#endif

namespace Tavrel {
namespace Testing {

// The bundle of a test plug-in: "<folder>/<name>.vst3".
inline std::string VST3PluginPath(const std::string& name)
{
    return std::string(TAVREL_VST3_TEST_PLUGINS) + "/" + name + ".vst3";
}

inline ITestVST3PluginProbe* VST3ProbeOf(const std::string& name)
{
    return OpenProbe<ITestVST3PluginProbe>(VST3PluginPath(name) + "/Contents/x86_64-linux/" + name + ".so",
                                           kTestVST3PluginProbeSymbol);
}

// The id of the module's audio class `index` (its first by default); the
// zero id when there is none.
inline Steinberg::FUID VST3ClassOf(const std::string& name, std::size_t index = 0)
{
    const Audio::VST3Host::CVST3ClassEntries classes =
        Audio::VST3Host::FindVST3AudioClasses(VST3PluginPath(name).c_str());
    return index < classes.size() ? classes[index].classId : Steinberg::FUID();
}

// Periodic timers on the main run loop: they fire while the test lets
// virtual time pass. Commands are deleted when StopTimer asks for it.
class CRunLoopTimers : public System::ITimerProvider
{
public:
    CRunLoopTimers() = default;
    CRunLoopTimers(const CRunLoopTimers&) = delete;
    CRunLoopTimers& operator=(const CRunLoopTimers&) = delete;
    ~CRunLoopTimers() override
    {
        for (auto& entry : m_timers)
            Drop(entry.second);
    }

    void StartTimer(int periodMs, Core::ICommand* command) override
    {
        StopTimer(command, false);
        const CFTimeInterval interval = periodMs * 0.001;
        CFRunLoopTimerContext context{0, command, nullptr, nullptr};
        CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0,
                                                       &Fire, &context);
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopDefaultMode);
        m_timers[command] = timer;
    }
    void StopTimer(Core::ICommand* command, bool deleteCommand) override
    {
        auto found = m_timers.find(command);
        if (found != m_timers.end())
        {
            Drop(found->second);
            m_timers.erase(found);
        }
        if (deleteCommand)
            delete command;
    }
    int GetTimerCount() const { return static_cast<int>(m_timers.size()); }

private:
    static void Fire(CFRunLoopTimerRef, void* info) { static_cast<Core::ICommand*>(info)->Execute(); }
    static void Drop(CFRunLoopTimerRef timer)
    {
        CFRunLoopTimerInvalidate(timer);
        CFRelease(timer);
    }

    std::map<Core::ICommand*, CFRunLoopTimerRef> m_timers;
};

// A test plug-in loaded with its idle timer on the main run loop.
struct CLoadedVST3
{
    explicit CLoadedVST3(const std::string& name, std::size_t classIndex = 0)
        : probe(VST3ProbeOf(name)), timers(new CRunLoopTimers())
    {
        plugin.reset(Audio::VST3Host::CreateVST3PluginAdapter(VST3PluginPath(name).c_str(),
                                                               VST3ClassOf(name, classIndex), timers.get()));
    }
    // The plug-in goes before its timers.
    ~CLoadedVST3() { plugin.reset(); }

    Audio::VST3Host::CVST3AudioProcessor& Processor() { return plugin->GetProcessor(); }
    void Init(double rate = 44100.0, int maxBlock = -1, int configuration = -1, int inputs = -1, int outputs = -1)
    {
        Audio::DSP::CAudioInitSettings settings;
        settings.maxBlockSize = maxBlock;
        settings.ioConfigurationIndex = configuration;
        settings.inputsCount = inputs;
        settings.outputsCount = outputs;
        Processor().Init(rate, settings);
    }

    ITestVST3PluginProbe* probe;
    std::unique_ptr<CRunLoopTimers> timers;
    std::unique_ptr<Audio::VST3Host::CVST3PluginAdapter> plugin;
};

} // namespace Testing
} // namespace Tavrel
