/*
 * Keeps a native check box and drop-down list in step with a parameter, in both directions.
 * Position changes reach Invalidate, which updates the native state before redrawing; user actions
 * reach the event handlers, which write the position inside a BeginCapture and EndCapture pair.
 * The list can also fill itself from the parameter's texts, and switches its handler off meanwhile
 * so that its own changes do not come back as user choices.
 */
#include "gui/widgets/SysParamControls.h"

#include <memory>

#include "gui/widgets/ParamMenuPositions.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CGUISysParamCheckBox -------------------------------------------------------

CGUISysParamCheckBox::CGUISysParamCheckBox(ICaptureParam& parameter)
    : m_control(parameter), m_refreshCommand(this, &CGUISysParamCheckBox::Invalidate), m_handler(*this)
{
    m_control.GetPositionChangedEvent().Connect(&m_refreshCommand);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
    m_control.GetPositionChangedEvent().DisconnectAll(&m_refreshCommand);
}

void CGUISysParamCheckBox::Invalidate()
{
    // Exactly one half shows unchecked.
    const bool checked = m_control.GetPosition() > 0.5;
    // After a click the box already shows the new state, so the position change that click causes
    // finds nothing to set here.
    if (checked != IsChecked())
        SetChecked(checked);
    // The qualified call reaches the base redraw; an unqualified one would call this method again
    // without end.
    CCheckBoxBase::Invalidate();
}

void CGUISysParamCheckBoxEventsHandler::OnButtonClicked()
{
    Controls::CParamControl& control = m_owner.GetParamControl();
    control.BeginCapture();
    // The box has toggled by the time this runs, so IsChecked gives the new state. The 1.0 and 0.0
    // written here fall on either side of the 0.5 threshold in Invalidate.
    control.SetPosition(m_owner.IsChecked() ? 1.0 : 0.0);
    control.EndCapture();
}

// --- CGUISysParamDropDownList ---------------------------------------------------

CGUISysParamDropDownList::CGUISysParamDropDownList(ICaptureParam& parameter, bool autoFill)
    : m_control(parameter),
      m_textViewer(parameter),
      m_refillCommand(this, &CGUISysParamDropDownList::Refill),
      m_refreshCommand(this, &CGUISysParamDropDownList::Invalidate),
      m_handler(*this),
      m_autoFill(autoFill)
{
    m_control.GetPositionChangedEvent().Connect(&m_refreshCommand);
    // Without automatic filling the items belong to the caller, so description and text changes
    // must not rebuild them.
    if (m_autoFill)
    {
        m_control.GetConfigChangedEvent().Connect(&m_refillCommand);
        m_textViewer.GetConverter().GetChangedEvent().Connect(&m_refillCommand);
    }
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
    m_control.GetPositionChangedEvent().DisconnectAll(&m_refreshCommand);
    if (m_autoFill)
    {
        m_control.GetConfigChangedEvent().DisconnectAll(&m_refillCommand);
        m_textViewer.GetConverter().GetChangedEvent().DisconnectAll(&m_refillCommand);
    }
}

bool CGUISysParamDropDownList::CreateInWidget(GUI::IWidget& parent)
{
    const bool created = CDropDownListWidgetBase::CreateInWidget(parent);
    // Refill does nothing until a native handle exists, so the first fill has to wait for
    // creation.
    if (m_autoFill)
        Refill();
    return created;
}

void CGUISysParamDropDownList::Refill()
{
    if (!m_autoFill || GetNativeHandle() == nullptr)
        return;
    // The earlier state is saved and put back, rather than simply switched on, so a handler that
    // was already disabled stays so.
    const bool wasEnabled = m_handler.IsEnabled();
    m_handler.SetEnabled(false);
    const int count = ParamMenuItemsCount(m_control);
    // With no items to offer, the old list is left as it was.
    if (count > 0)
    {
        RemoveAllItems();
        ReserveItems(count, 128);
        for (int i = 0; i < count; ++i)
        {
            char* text = nullptr;
            m_textViewer.GetConverter().ValueToText(m_control.PositionToValue(ParamMenuItemPosition(i, count)),
                                                    text);
            // The converter hands over a new array for each text; the owner frees it with delete[]
            // at the end of every pass.
            std::unique_ptr<char[]> owned(text);
            AddItem(owned.get());
        }
        SelectItem(ParamMenuItemAt(m_control.GetPosition(), count));
    }
    m_handler.SetEnabled(wasEnabled);
}

void CGUISysParamDropDownList::Invalidate()
{
    // The list's own item count is used, so the selection also follows the position in a list
    // filled by the caller.
    const int count = GetItemCount();
    if (count > 0)
        SelectItem(ParamMenuItemAt(m_control.GetPosition(), count));
    CDropDownListWidgetBase::Invalidate();
}

void CGUISysParamDropDownListEventsHandler::OnSelectionBegin()
{
    if (m_enabled)
        m_owner.GetParamControl().BeginCapture();
}

void CGUISysParamDropDownListEventsHandler::OnItemSelected(int index)
{
    if (!m_enabled)
        return;
    // An empty list sets no position but still reaches EndCapture, so the gesture begun in
    // OnSelectionBegin is closed.
    const int count = m_owner.GetItemCount();
    if (count > 0)
        m_owner.GetParamControl().SetPosition(ParamMenuItemPosition(index, count));
    m_owner.GetParamControl().EndCapture();
}

void CGUISysParamDropDownListEventsHandler::OnSelectionEnd()
{
    // The gesture already ended with the choice.
    if (m_enabled)
        m_owner.GetParamControl().EndCapture();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
