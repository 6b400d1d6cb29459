#pragma once

// The editor of a hosted Audio Unit as the hosting core knows it: a plug-in
// editor over the unit's Cocoa view or Carbon view component.
//
// The format's editor adapter (AUEditorAdapter.h) registers the maker of
// its editors here when the library loads. Without a maker, units have no editor.

#include "audio/plugin/AudioPlugin.h"
#include "platform/audiounit/AudioUnit.h"

namespace Tavrel {
namespace Audio {
namespace AUHost {

// Whether the unit offers a view: a Cocoa view factory, else a list of
// Carbon view components, that it can hand out.
bool HasAUEditor(AudioUnit unit);

// A new editor for the unit (the caller's), or null.
typedef Plugin::IPluginEditor* (*CAUEditorMaker)(AudioUnit unit);
void SetAUEditorMaker(CAUEditorMaker maker);
CAUEditorMaker GetAUEditorMaker();

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel
