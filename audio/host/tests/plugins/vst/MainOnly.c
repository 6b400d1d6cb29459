/* The entry point of older VST modules, written in C as such modules were:
 * a module that exports "main" and no "VSTPluginMain". Built with the test
 * plug-ins' source for a gain (TestPlugin.cpp), whose body it calls. The
 * symbol is named in assembly: a function called main in C is the
 * program's, whose form every compiler checks. */

#include "platform/vst/VSTInterface.h"

AEffect* TavrelVSTTestCreateFromMain(audioMasterCallback host);

__attribute__((visibility("default"))) AEffect* TavrelVSTTestMainOnly(audioMasterCallback host) __asm__("main");

__attribute__((visibility("default"))) AEffect* TavrelVSTTestMainOnly(audioMasterCallback host)
{
    return TavrelVSTTestCreateFromMain(host);
}
