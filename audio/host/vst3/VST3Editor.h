#pragma once

// The editor of a hosted VST3 plug-in as the hosting core knows it: a
// plug-in editor over the plug-in's view that is also the view's frame
// (reference counted, one reference the plug-in adapter's), which the
// adapter detaches from the view before the plug-in goes.
//
// Showing an editor needs the native view layer, which the hosting core does
// not link: the editor library (gui/hosting/vst3/) registers the maker of
// its editors here when it is loaded. Without a maker, plug-ins have no
// editor.

#include "audio/plugin/AudioPlugin.h"
#include "platform/vst3/VST3View.h"

namespace Tavrel {
namespace Audio {
namespace VST3Host {

class IVST3Editor : public Steinberg::IPlugFrame, public virtual Plugin::IPluginEditor
{
public:
    // Closes the editor, takes the frame from the view and releases the
    // view; the editor shows nothing from then on.
    virtual void Detach() = 0;
};

// Whether the view can be shown in a native view: not null, and it answers
// kResultTrue for the platform type "X11EmbedWindowID" (an X window over
// the native view's place) or "NSView" (the native view itself).
bool IsViewSupported(Steinberg::IPlugView* view);

// A new editor over the view (one reference, the caller's; the editor
// takes its own reference on the view), or null when none can be made.
typedef IVST3Editor* (*CVST3EditorMaker)(Steinberg::IPlugView* view);
void SetVST3EditorMaker(CVST3EditorMaker maker);
CVST3EditorMaker GetVST3EditorMaker();

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
