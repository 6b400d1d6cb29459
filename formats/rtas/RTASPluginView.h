#pragma once

// The view object the library shows in the host's editor window. The editor
// itself lives in a window of its own over the host's (the view helper), so
// this view keeps a reference to the core's editor and paints nothing:
// the library's erase with the background colour would flash over it.
//
// The window-resize request asks the host to fit its editor window to a
// new view size: a 38-byte parameter block, 32-bit fields in the
// processor's order, handed to the host through the library.

#include "audio/plugin/PluginGUI.h"
#include "platform/rtas/PlugInView.h"

#include <cstddef>
#include <cstdint>

namespace TavrelExt {
namespace RTASPlugin {

class CRTASPluginView : public CCustomView
{
public:
    explicit CRTASPluginView(Tavrel::Audio::Plugin::IPluginGUI* gui) : m_gui(gui) {}
    ~CRTASPluginView() override;

    void Paint() override {}
    Tavrel::Audio::Plugin::IPluginGUI* GetGUI() const { return m_gui; }

private:
    Tavrel::Audio::Plugin::IPluginGUI* m_gui;
};

// The view rectangle of a size, at the origin, each side clamped to what a
// 16-bit coordinate holds (negative sides become 0).
Rect GetViewRectOfSize(int width, int height);

constexpr std::size_t kWindowResizeRequestBytes = 38;

// The request for the instance the host knows as `hostProcessRef`: the
// reference, 'SETV', 'WNRS', 'DGDN', 'Proc', the reference again, 0, 0, a
// field the host gives no meaning (0 here), and the block's length as a
// 16-bit value at byte 36.
void BuildWindowResizeRequest(int32_t hostProcessRef, unsigned char (&block)[kWindowResizeRequestBytes]);

} // namespace RTASPlugin
} // namespace TavrelExt
