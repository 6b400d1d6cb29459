#pragma once

// The plug-in settings dialog: a modal window with the tabs "General",
// "Control Input" and "Control Output" (a MIDI tab only when its settings
// collection is not empty) above the buttons "Ok" and "Cancel". It edits
// the values handed to it and never the plug-in core: the opener copies
// what is to be edited, runs the dialog and applies the copies only when
// DoModal reports "Ok". "Cancel", Escape and the close box give false, even
// after edits.
//
// The dialog's own state is the selected tab ("v" = 0 and "tab"), which
// the opener keeps between runs; a saved index with no tab behind it
// leaves the first tab selected.
//
// Opener's order: construct; hide; CreateNative with the owner window; set
// the title; centre; DeSerialize the kept state; optionally SelectTab;
// show; DoModal; apply when true; Serialize into the kept state; destroy.
//
// Nothing handed over is owned; everything must outlive the dialog. GUI
// thread only; timers keep running during the modal run, so the last
// message keeps refreshing while the user learns.

#include "editor/GeneralSettingsPane.h"
#include "editor/MIDICCSettingsPane.h"
#include "foundation/core/Command.h"
#include "gui/Events.h"
#include "gui/macos/Button.h"
#include "gui/macos/NativeWindow.h"
#include "gui/macos/ScrollAndTabWidgets.h"
#include "serialization/DataStream.h"

#include <memory>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CPluginSettingsDialog : public virtual Serialization::ISerializable,
                              public GUI::CWindow,
                              public GUI::CWidgetEventsTarget
{
public:
    // The refresh rate and the three flags may be null: their controls are
    // then left out.
    CPluginSettingsDialog(IConstMIDICCMessage& lastMessage, DataModel::CCaptureText& skinPath,
                          const IConstPluginParams& inputParams, IMIDICCSettings& inputSettings,
                          const IConstPluginParams& outputParams, IMIDICCSettings& outputSettings,
                          CDoubleSettingValue* refreshRate, CBoolSettingValue* useGlobalSkin,
                          CBoolSettingValue* useGlobalInputSettings, CBoolSettingValue* useGlobalOutputSettings);
    CPluginSettingsDialog(const CPluginSettingsDialog&) = delete;
    CPluginSettingsDialog& operator=(const CPluginSettingsDialog&) = delete;
    ~CPluginSettingsDialog() override;

    // A titled window with a close box, owned by `owner`.
    bool CreateNative(GUI::NativeWindowHandle owner) override;
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Builds the content; false without a content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // The tabs are removed before the window goes.
    void OnClose(const GUI::IEvent& event) override;

    // Runs the window modally; true when it was closed by "Ok".
    bool DoModal();
    // A negative index is ignored; otherwise stored, and the tab selected
    // when it exists.
    void SelectTab(int index);

    // "v" (0) and "tab"; true when both were written.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Selects the "tab" read when both keys were read ("v" is not looked
    // at); true when both were read.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // For whoever looks at the dialog.
    GUI::Widgets::CTabWidget& GetTabs() { return m_tabs; }
    CGeneralSettingsPane& GetGeneralPane() { return m_generalPane; }
    CMIDICCSettingsPane& GetInputPane() { return m_inputPane; }
    CMIDICCSettingsPane& GetOutputPane() { return m_outputPane; }
    GUI::Widgets::CButton& GetOkButton() { return m_okButton; }
    GUI::Widgets::CButton& GetCancelButton() { return m_cancelButton; }
    // The tab labels added when the window was made, in order.
    int GetTabCount() const { return m_tabCount; }

    // The sizes every settings dialog takes.
    static const Core::C2DSize kTabsSize;
    static const Core::C2DSize kPaneSize;

private:
    void OnOk();
    void OnCancel();
    void AddPane(GUI::IWidget& pane, const char* label);

    std::unique_ptr<Core::TCommand<CPluginSettingsDialog>> m_okCommand;
    std::unique_ptr<Core::TCommand<CPluginSettingsDialog>> m_cancelCommand;
    mutable GUI::Widgets::CTabWidget m_tabs;
    CGeneralSettingsPane m_generalPane;
    CMIDICCSettingsPane m_inputPane;
    CMIDICCSettingsPane m_outputPane;
    GUI::Widgets::CButton m_okButton;
    GUI::Widgets::CButton m_cancelButton;
    bool m_okPressed = false;
    int m_tabCount = 0;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
