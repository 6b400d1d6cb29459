#pragma once

// The face of a complete plug-in, the same for the system's own plug-in and
// for every plug-in the hosting code loads: its state, its product
// description, its audio processor, its editor (if any) and its program
// list.

#include "audio/dsp/AudioProcessor.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/plugin/Preset.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/GraphicsObject.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// A plug-in's editor: its size and the opening and closing of its view
// inside a host window.
class IPluginEditor : public virtual Graphics::IConst2DSize
{
public:
    // Opens the editor inside the host's native parent view.
    virtual bool Open(void* parent) = 0;
    virtual void Close() = 0;
    // Editors of loaded plug-ins read their size again here.
    virtual void RefreshSize() = 0;
};

class IAudioPlugin : public virtual Serialization::ISerializable
{
public:
    virtual const DSP::IConstFilterProductInfo& GetProductInfo() const = 0;
    virtual IAudioProcessor& GetAudioProcessor() = 0;
    // Null when the plug-in has no editor.
    virtual IPluginEditor* GetEditor() = 0;
    // The program list; null when the plug-in keeps none.
    virtual Containers::IVector<IPreset>* GetPrograms() = 0;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
