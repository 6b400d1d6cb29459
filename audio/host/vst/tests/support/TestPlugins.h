#pragma once

// The VST test plug-ins as the VST hosting tests reach them: their bundle
// paths and their probes (audio/host/tests/plugins/vst/TestPluginProbe.h).
// Header only: the editor tests and the command-line host's tests use it
// too.

#include "audio/host/tests/plugins/vst/TestPluginProbe.h"
#include "audio/host/tests/support/HostingTestSupport.h"

#include <string>

#ifndef TAVREL_VST_TEST_PLUGINS
#error "TAVREL_VST_TEST_PLUGINS names the folder of the test plug-ins (tavrel_use_test_plugins)"
#endif

namespace Tavrel {
namespace Testing {

// The bundle of a test plug-in: "<folder>/<name>.vst".
inline std::string TestPluginPath(const std::string& name) { return std::string(TAVREL_VST_TEST_PLUGINS) + "/" + name + ".vst"; }

// The probe of a test plug-in's module.
inline ITestPluginProbe* ProbeOf(const std::string& name)
{
    return OpenProbe<ITestPluginProbe>(TestPluginPath(name) + "/Contents/Linux/" + name + ".so",
                                       kTestPluginProbeSymbol);
}

} // namespace Testing
} // namespace Tavrel
