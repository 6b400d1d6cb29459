#pragma once

// The editor of a hosted VST plug-in as the hosting core knows it: a plug-in
// editor whose size the plug-in may set itself (audioMasterSizeWindow) and
// which stops asking the plug-in for its rectangle once the plug-in has said
// that it tells its size itself.
//
// The format's editor adapter (VSTEditorAdapter.h) registers the maker of
// its editors here when the library loads. Without a maker, plug-ins have no editor.

#include "audio/plugin/AudioPlugin.h"
#include "foundation/core/Geometry.h"
#include "platform/vst/VSTInterface.h"

namespace Tavrel {
namespace Audio {
namespace VSTHost {

class IVSTEditor : public virtual Plugin::IPluginEditor
{
public:
    // Stores a size that differs and announces it.
    virtual void SetSize(const Core::C2DSize& size) = 0;
    // From now on the size changes only when the plug-in tells it.
    virtual void StopSizePolling() = 0;
};

// A new editor for the effect, the caller's; null when none can be made.
typedef IVSTEditor* (*CVSTEditorMaker)(AEffect* effect);
void SetVSTEditorMaker(CVSTEditorMaker maker);
CVSTEditorMaker GetVSTEditorMaker();

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel
