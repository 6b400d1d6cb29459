#pragma once

// The text edit box for callers without a model object: a native text field
// (gui/macos/TextEditBox.h) bound to a captured text of its own. The caller
// reads and writes the text, and follows its changes and edit gestures,
// through GetText. A new box shows the empty text; a text set before the
// view exists shows as soon as the view is made.

#include "datamodel/capture/CapturedText.h"
#include "foundation/core/Holder.h"
#include "gui/macos/TextEditBox.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

// The holder comes first: the text is made before the field and goes after
// it.
class CTextEditBox : public Core::THolder<DataModel::CCaptureText>, public CTextEditBoxBase
{
public:
    CTextEditBox() : CTextEditBoxBase(&m_held) {}
    ~CTextEditBox() override = default;

    DataModel::CCaptureText& GetText() { return m_held; }
    const DataModel::CCaptureText& GetText() const { return m_held; }
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
