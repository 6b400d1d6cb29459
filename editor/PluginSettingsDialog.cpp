/*
 * Shows the plug-in's settings in a modal window with up to three tabs and the buttons Ok and
 * Cancel. The constructor only binds the panes to the caller's values; OnCreate builds the widgets
 * inside the native window, so CreateNative comes before DoModal. The button handlers record the
 * answer in m_okPressed and destroy the window, and DoModal returns that answer. Serialize and
 * DeSerialize carry the selected tab from one dialog to another.
 */
#include "editor/PluginSettingsDialog.h"

#include "editor/SettingsControls.h"
#include "gui/Cursor.h"
#include "gui/NativeFacade.h"
#include "gui/WidgetLayoutCell.h"
#include "gui/macos/ResourcesManager.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// The two sizes belong together: a pane of 695 by 510 placed at (5, 24) ends at (700, 534), inside
// the 710 by 540 of the tabs. Change one and the other, or the position in AddPane, must follow.
const Core::C2DSize CPluginSettingsDialog::kTabsSize(710, 540);
const Core::C2DSize CPluginSettingsDialog::kPaneSize(695, 510);

CPluginSettingsDialog::CPluginSettingsDialog(IConstMIDICCMessage& lastMessage, DataModel::CCaptureText& skinPath,
                                             const IConstPluginParams& inputParams, IMIDICCSettings& inputSettings,
                                             const IConstPluginParams& outputParams, IMIDICCSettings& outputSettings,
                                             CDoubleSettingValue* refreshRate, CBoolSettingValue* useGlobalSkin,
                                             CBoolSettingValue* useGlobalInputSettings,
                                             CBoolSettingValue* useGlobalOutputSettings)
    : GUI::CWidgetEventsTarget(*GUI::CWindow::GetEventsTarget()),
      m_generalPane(skinPath, useGlobalSkin, refreshRate),
      m_inputPane(lastMessage, inputParams, inputSettings, useGlobalInputSettings),
      m_outputPane(lastMessage, outputParams, outputSettings, useGlobalOutputSettings)
{
    // Both control panes get the same lastMessage and differ in their parameters and settings, so
    // the output pane has to be told its role.
    m_outputPane.SetOutput(true);
    SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
    BeginTeardown();
    // The commands exist only once OnCreate has run to its end. They are disconnected before they
    // are freed, so that the buttons keep no pointer to a deleted command.
    if (m_okCommand != nullptr)
        m_okButton.GetClickedEventProvider().DisconnectAll(m_okCommand.get());
    if (m_cancelCommand != nullptr)
        m_cancelButton.GetClickedEventProvider().DisconnectAll(m_cancelCommand.get());
    m_okCommand.reset();
    m_cancelCommand.reset();
    // The native window goes before the widgets it shows.
    DestroySystemObject();
}

bool CPluginSettingsDialog::CreateNative(GUI::NativeWindowHandle owner) { return CreateNativeWindow(owner); }

void CPluginSettingsDialog::AddPane(GUI::IWidget& pane, const char* label)
{
    pane.SetSize(kPaneSize);
    pane.SetPosition(Core::C2DPoint(5, 24));
    m_tabs.AddTab(pane, label);
    ++m_tabCount;
}

bool CPluginSettingsDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // Building the panes takes a moment.
    void* previousCursor = GUI::GetCurrentNativeCursor();
    // The cursor object has to live as long as its native cursor is shown, hence the local owner.
    std::unique_ptr<GUI::ICursor> working(GUI::CreateSystemCursor(kSettingsWorkingCursor));
    GUI::SetCurrentNativeCursor(working != nullptr ? working->GetNativeCursor() : nullptr);
    // Puts the previous cursor back on every way out, including the early return below. Being
    // declared after working, it is destroyed first, so the old cursor is back before the working
    // one is released.
    struct CRestore
    {
        void* cursor;
        ~CRestore() { GUI::SetCurrentNativeCursor(cursor); }
    } restore{previousCursor};

    GUI::CWidgetEventsTarget::OnCreate(event);
    GUI::IWidget* content = GetContent();
    if (content == nullptr)
        return false;

    GUI::CWidgetLayoutCell column(content, 4, 4, 4, Layout::kLayoutColumn);
    column.SetFit(true, true);
    const Layout::CLayoutOptions centred;
    m_tabs.CreateInWidget(*content);
    column.AddChild(new GUI::CWidgetLayoutCell(&m_tabs, 0, 0, 0, Layout::kLayoutColumn), centred, true);
    m_tabCount = 0;
    AddPane(m_generalPane, "General");
    // A pane without settings gets no tab, which shifts later ones: with no input settings,
    // Control Output is the second tab instead of the third.
    if (m_inputPane.GetSettings().GetCount() > 0)
        AddPane(m_inputPane, "Control Input");
    if (m_outputPane.GetSettings().GetCount() > 0)
        AddPane(m_outputPane, "Control Output");
    m_tabs.SetSize(kTabsSize);

    m_okButton.CreateInWidget(*content);
    m_cancelButton.CreateInWidget(*content);
    m_okButton.SetTitle("Ok");
    m_cancelButton.SetTitle("Cancel");
    auto* buttons = new Layout::CGroupLayoutCell(0, 0, 2, 2, 5, Layout::kLayoutRow);
    buttons->AddChild(new GUI::CWidgetLayoutCell(&m_okButton, 0, 0, 0, Layout::kLayoutColumn), centred, true);
    buttons->AddChild(new GUI::CWidgetLayoutCell(&m_cancelButton, 0, 0, 0, Layout::kLayoutColumn), centred, true);
    column.AddChild(buttons, SettingsAligned(2, 1), true);
    // Laid out once: the tabs and the buttons keep what this gives them.
    column.ValidateSize();
    column.Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));

    // The command is made and connected only once, so running OnCreate again does not connect a
    // second one and handle a click twice.
    if (m_okCommand == nullptr)
    {
        m_okCommand = std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnOk);
        m_okButton.GetClickedEventProvider().Connect(m_okCommand.get());
    }
    if (m_cancelCommand == nullptr)
    {
        m_cancelCommand =
            std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnCancel);
        m_cancelButton.GetClickedEventProvider().Connect(m_cancelCommand.get());
    }
    return true;
}

void CPluginSettingsDialog::OnClose(const GUI::IEvent& event)
{
    // The panes leave the tabs before the window goes.
    m_tabs.RemoveAllTabs();
    GUI::CWidgetEventsTarget::OnClose(event);
}

bool CPluginSettingsDialog::DoModal()
{
    RunModal();
    return m_okPressed;
}

void CPluginSettingsDialog::OnOk()
{
    // The answer is stored before the window is destroyed, so it is in place when RunModal returns
    // and DoModal reads it.
    m_okPressed = true;
    DestroySystemObject();
}

void CPluginSettingsDialog::OnCancel()
{
    m_okPressed = false;
    DestroySystemObject();
}

void CPluginSettingsDialog::SelectTab(int index)
{
    // A negative index means no selection and leaves the current tab as it is.
    if (index >= 0)
        m_tabs.SelectTab(index);
}

bool CPluginSettingsDialog::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both writes are made before the results are combined, so a failure of the first does not
    // suppress the second.
    const bool version = stream.WriteInt32("v", 0);
    const bool tab = stream.WriteInt32("tab", m_tabs.GetSelectedTab());
    return version && tab;
}

bool CPluginSettingsDialog::DeSerialize(const Serialization::IReadDataStream& stream)
{
    std::int32_t version = 0;
    std::int32_t tab = 0;
    const bool versionRead = stream.ReadInt32("v", version);
    const bool tabRead = stream.ReadInt32("tab", tab);
    // If either value cannot be read, the selected tab stays unchanged. A stored tab of -1 is
    // still a success: SelectTab ignores it and the result is true.
    if (!versionRead || !tabRead)
        return false;
    SelectTab(tab);
    return true;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
