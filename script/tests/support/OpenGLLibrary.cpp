// What the OpenGL library needs to be checked alongside this code.

#include <cstdlib>

// The library keeps a few allocations of its own until the process ends;
// the leak checker is told to leave them alone, and only them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}

namespace {

// The software rasteriser draws on the calling thread only: the tests stay
// deterministic and the thread checker sees no threads of the library's.
const bool s_singleThreadedRasteriser = setenv("LP_NUM_THREADS", "0", 0) == 0;

} // namespace
