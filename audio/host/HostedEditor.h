#pragma once

// What the three formats' editor adapters keep alike: the native view the
// hosted editor window gives them, the editor's size, announced on every
// change, and the window an adapter lays over that view (an X window the
// plug-in draws in, a window of the older toolkit) fitted to the view
// whenever the size changes. Main thread only, as the adapters are.

#include "audio/plugin/AudioPlugin.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

class CHostedEditor : public virtual Plugin::IPluginEditor
{
public:
    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }

protected:
    CHostedEditor() : m_parent(nullptr), m_size(0, 0) {}

    // Stores a size that differs and announces it; then, while the editor
    // is open in a view, fits the window laid over the view.
    void ChangeSize(const Core::C2DSize& size)
    {
        if (!(size != m_size))
            return;
        m_size = size;
        m_sizeChangedEvent.Notify();
        if (m_parent != nullptr)
            FitChildWindow();
    }

    // Fits the window the editor lays over `m_parent`, when it has one.
    virtual void FitChildWindow() = 0;

    // The native view the editor is open in; null while closed.
    void* m_parent;

private:
    Core::C2DSize m_size;
    mutable Core::CEventProvider m_sizeChangedEvent;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
