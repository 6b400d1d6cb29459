#pragma once

// The 2-D drawing interface of scripts, in the script namespace
// Tv::Graphics: bitmaps (created, loaded, saved), drawing contexts over a
// bitmap or over the canvas being drawn right now, their parts (settings,
// path, source and mask, transform, font, pattern factory) and patterns.
//
// Safety: every script object that reaches a surface checks that the
// surface is still there. A context over the current canvas dies when the
// canvas stops being current; its parts and patterns die with it. Using a
// dead one raises "Dead object access" and draws nothing. A context over a
// bitmap keeps the bitmap alive, and a pattern keeps its context alive.

#include <angelscript.h>

namespace Tavrel {
namespace AngelScriptEngine {

// Registers the interface into the engine (nothing without native calls).
void RegisterGraphicsScriptAPI(AngelScript::asIScriptEngine* engine);

} // namespace AngelScriptEngine
} // namespace Tavrel
