#pragma once

// OpenGL 1.1 for scripts: the GL type names as typedefs, the constants as
// read-only globals and every function whose parameters and result are
// scalars, bound to the platform library itself, plus four adapters that
// take script arrays (glLightfv, glLightiv, glMaterialfv, glMaterialiv).
// Scripts call them only while an OpenGL context is current on the thread.

#include <angelscript.h>

namespace Tavrel {
namespace AngelScriptEngine {

// Registers the interface into the engine (nothing without native calls).
void RegisterOpenGLScriptAPI(AngelScript::asIScriptEngine* engine);

// How many values OpenGL reads for a light or material parameter name: 4
// for colours, positions and names it does not know, 3 for the spot
// direction, 1 for scalars.
int GetOpenGLParameterCount(unsigned int pname);

} // namespace AngelScriptEngine
} // namespace Tavrel
