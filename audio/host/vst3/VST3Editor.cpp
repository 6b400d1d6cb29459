/*
 * Answers whether a view takes either of two platform types, and keeps the one editor maker of the
 * process in an atomic, so it may be set and read from different threads; it is null until one is
 * set.
 */
#include "audio/host/vst3/VST3Editor.h"

#include "platform/vst3/VST3View.h"

#include <atomic>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

namespace {

std::atomic<CVST3EditorMaker> s_editorMaker{nullptr};

} // namespace

bool IsViewSupported(Steinberg::IPlugView* view)
{
    return view != nullptr && (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == Steinberg::kResultTrue ||
                               view->isPlatformTypeSupported(kPlatformTypeNSView) == Steinberg::kResultTrue);
}

void SetVST3EditorMaker(CVST3EditorMaker maker) { s_editorMaker.store(maker); }
CVST3EditorMaker GetVST3EditorMaker() { return s_editorMaker.load(); }

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel
