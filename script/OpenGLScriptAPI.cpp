/*
 * Binds OpenGL to scripts from one table of names, which is included three times under different
 * macros: to lay out the storage of the constants, to register them as globals over that storage,
 * and to register the plain functions. The typedefs go in before both registering passes, because
 * the declarations use the GL names. Functions that take a pointer go through small adapters
 * instead, which check the length of the script array against GetOpenGLParameterCount before
 * OpenGL reads from it.
 */
#include "script/OpenGLScriptAPI.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <GL/gl.h>
#include <angelscript/scriptarray.h>

#include "script/ASEngine.h"

using namespace AngelScript;

namespace Tavrel {
namespace AngelScriptEngine {

namespace {

// The storage behind the script constants: one 32-bit value each, named
// and valued by the table.
struct CConstants
{
#define TV_GL_ENUM(name) std::uint32_t v_##name = static_cast<std::uint32_t>(name);
#define TV_GL_BITFIELD(name) std::uint32_t v_##name = static_cast<std::uint32_t>(name);
#define TV_GL_ENUM_VALUE(name, value) std::uint32_t v_##name = static_cast<std::uint32_t>(value);
#define TV_GL_FUNCTION(name, declaration)
#include "script/OpenGLNames.inc"
#undef TV_GL_ENUM
#undef TV_GL_BITFIELD
#undef TV_GL_ENUM_VALUE
#undef TV_GL_FUNCTION
};

// The engine keeps the address of a registered global, not a copy of its value, so this storage
// has static lifetime rather than living in the registering function.
CConstants s_constants;

// The array's elements when it holds at least as many as OpenGL reads for
// the parameter name; otherwise the script gets "Index out of bounds" and
// OpenGL is not called.
template <class T>
const T* Values(const CScriptArray& values, GLenum pname)
{
    // A longer array is accepted and its extra elements are ignored: GL_SPOT_DIRECTION takes an
    // array of 3 or more, while an array of 3 given for GL_POSITION, which needs 4, is refused.
    const asUINT needed = static_cast<asUINT>(GetOpenGLParameterCount(pname));
    if (values.GetSize() < needed)
    {
        RaiseScriptException("Index out of bounds");
        return nullptr;
    }
    // At returns an untyped pointer, so T has to match the element type in the script declaration
    // of the adapter. The count is at least 1, so element 0 exists here.
    return static_cast<const T*>(values.At(0));
}

void LightfvAdapter(GLenum light, GLenum pname, const CScriptArray& values)
{
    if (const GLfloat* data = Values<GLfloat>(values, pname))
        glLightfv(light, pname, data);
}

void LightivAdapter(GLenum light, GLenum pname, const CScriptArray& values)
{
    if (const GLint* data = Values<GLint>(values, pname))
        glLightiv(light, pname, data);
}

void MaterialfvAdapter(GLenum face, GLenum pname, const CScriptArray& values)
{
    if (const GLfloat* data = Values<GLfloat>(values, pname))
        glMaterialfv(face, pname, data);
}

void MaterialivAdapter(GLenum face, GLenum pname, const CScriptArray& values)
{
    if (const GLint* data = Values<GLint>(values, pname))
        glMaterialiv(face, pname, data);
}

} // namespace

int GetOpenGLParameterCount(unsigned int pname)
{
    switch (pname)
    {
    case GL_SPOT_DIRECTION:
        return 3;
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION:
    case GL_SHININESS:
        return 1;
    case GL_COLOR_INDEXES:
        return 3;
    // Four is the largest count in this table, so a shorter array given with an unknown name is
    // refused.
    default:
        return 4;
    }
}

void RegisterOpenGLScriptAPI(asIScriptEngine* engine)
{
    // A library built with AS_MAX_PORTABILITY has no native calling conventions, and the
    // asCALL_CDECL registrations below would fail.
    if (engine == nullptr || std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr)
        return;
    const char* typedefs[][2] = {
        {"GLenum", "uint"},    {"GLboolean", "uint8"}, {"GLbitfield", "uint"}, {"GLbyte", "int8"},
        {"GLshort", "int16"},  {"GLint", "int"},       {"GLsizei", "int"},     {"GLubyte", "uint8"},
        {"GLushort", "uint16"}, {"GLuint", "uint"},    {"GLfloat", "float"},   {"GLclampf", "float"},
        {"GLdouble", "double"}, {"GLclampd", "double"},
    };
    for (const auto& entry : typedefs)
        engine->RegisterTypedef(entry[0], entry[1]);

#define TV_GL_ENUM(name) engine->RegisterGlobalProperty("const GLenum " #name, &s_constants.v_##name);
#define TV_GL_BITFIELD(name) engine->RegisterGlobalProperty("const GLbitfield " #name, &s_constants.v_##name);
#define TV_GL_ENUM_VALUE(name, value) engine->RegisterGlobalProperty("const GLenum " #name, &s_constants.v_##name);
#define TV_GL_FUNCTION(name, declaration)
#include "script/OpenGLNames.inc"
#undef TV_GL_FUNCTION
// The second registering pass empties the constant macros, so the table now yields functions
// alone.
#define TV_GL_FUNCTION(name, declaration) engine->RegisterGlobalFunction(declaration, asFUNCTION(name), asCALL_CDECL);
#undef TV_GL_ENUM
#undef TV_GL_BITFIELD
#undef TV_GL_ENUM_VALUE
#define TV_GL_ENUM(name)
#define TV_GL_BITFIELD(name)
#define TV_GL_ENUM_VALUE(name, value)
#include "script/OpenGLNames.inc"
#undef TV_GL_ENUM
#undef TV_GL_BITFIELD
#undef TV_GL_ENUM_VALUE
#undef TV_GL_FUNCTION

    engine->RegisterGlobalFunction("void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                   asFUNCTION(LightfvAdapter), asCALL_CDECL);
    engine->RegisterGlobalFunction("void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                                   asFUNCTION(LightivAdapter), asCALL_CDECL);
    engine->RegisterGlobalFunction("void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                   asFUNCTION(MaterialfvAdapter), asCALL_CDECL);
    engine->RegisterGlobalFunction("void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                                   asFUNCTION(MaterialivAdapter), asCALL_CDECL);
}

} // namespace AngelScriptEngine
} // namespace Tavrel
