#pragma once

// What the host plug-in library expects of the plug-in it is linked into.

#include <cstdint>

class CProcessGroup;

// The plug-in's entry hook: a new process group for the library, which
// owns it (null when it cannot be built). Defined by the plug-in.
CProcessGroup* NewRTASProcessGroup();

// Library side: the plug-in tells the library that it built its
// description of supported channel layouts, which the module information
// of the entry table counts.
void NoteProcessInfoBuilt();
// Likewise for every effect the plug-in builds.
void NoteEffectBuilt();
