/* The entry point of older VST modules, written in C as such modules were:
 * a module that exports "main" and no "VSTPluginMain". Built with the test
 * plug-ins' source for a gain (TestPlugin.cpp), whose body it calls. */

#include "platform/vst/VSTInterface.h"

AEffect* TavrelVSTTestCreateFromMain(audioMasterCallback host);

__attribute__((visibility("default"))) AEffect* main(audioMasterCallback host)
{
    return TavrelVSTTestCreateFromMain(host);
}
