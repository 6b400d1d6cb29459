#include "platform/opengl/OpenGLLibrary.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <atomic>
#include <dlfcn.h>

namespace Tavrel {
namespace Platform {
namespace OpenGL {

namespace {

std::atomic<bool> g_loaded(false);

void* Library()
{
    static void* const handle = [] {
        void* library = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            library = dlopen("libOSMesa.so", RTLD_NOW | RTLD_LOCAL);
        g_loaded.store(library != nullptr);
        return library;
    }();
    return handle;
}

} // namespace

bool IsLibraryLoaded() { return g_loaded.load(); }

// The value a function returns without the library.
template <class T>
T Zero()
{
    return T();
}

// The library's own function of that name, or null.
void* LibraryFunction(const char* name)
{
    void* library = Library();
    return library != nullptr ? dlsym(library, name) : nullptr;
}

} // namespace OpenGL
} // namespace Platform
} // namespace Tavrel

// Each function looks the library's up once; without it, the result type's
// zero.
#define TAVREL_GL_FUNCTION(result, name, parameters, arguments)                                                   \
    extern "C" result name parameters                                                                             \
    {                                                                                                             \
        typedef result(*Function) parameters;                                                                     \
        static const Function function =                                                                          \
            reinterpret_cast<Function>(Tavrel::Platform::OpenGL::LibraryFunction(#name));                         \
        return function != nullptr ? function arguments : Tavrel::Platform::OpenGL::Zero<result>();                                               \
    }

#include "platform/opengl/LoadedFunctions.inc"

#undef TAVREL_GL_FUNCTION
