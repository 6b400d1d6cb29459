#pragma once

// The tooltip with a fixed text set by its creator: a native tooltip
// (gui/macos/Tooltip.h) whose text source is a captured text of its own.
// A text never set shows as the empty text; SetText after attaching
// changes the next tip shown without attaching again.

#include "datamodel/capture/CapturedText.h"
#include "foundation/core/Holder.h"
#include "gui/macos/Tooltip.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

class CTooltip : public Core::THolder<DataModel::CCaptureText>, public CTooltipBase
{
public:
    // Style 1: a balloon tip, 0: a plain one.
    explicit CTooltip(std::int32_t style = 0) : CTooltipBase(&m_held, style) {}
    ~CTooltip() override = default;

    void SetText(const char* text) { m_held.SetValue(text); }
    const char* GetText() const { return m_held.GetValue(); }
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
