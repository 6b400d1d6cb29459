#pragma once

// The MIDI and automation setup of one plug-in control: a small utility
// window titled after the control ("\"Drive\" - MIDI & Automation
// Setttings") whose one table row edits the control's MIDI CC setting:
// automation on or off (output controls only), MIDI on or off, channel,
// controller number, a "Learn" button, the response curve, and the minimum
// and maximum of the range MIDI and automation cover. Every edit is written
// into the setting at once, as one edit gesture of the skin: the skin's
// gesture begins, the settings-changed event fires, the value is set, the
// gesture ends. There is no Ok or Cancel; the close box and Escape close.
//
// The dialog's values live in a private model under the names
// "automationEnabled" (outputs only), "midiEnabled", "channel", "number",
// "curve", "min", "max" and "learn". Each follows the setting's changed
// event (the learner's for "learn"), so the controls show changes made
// anywhere else. Typed numbers are clamped to the value's range: an output
// sends on channels 1 to 16, an input listens on 0 (every channel) to 16,
// controller numbers are 0 to 127.
//
// Lifecycle: the opener makes the dialog once per control, connects to its
// settings-changed event and opens it; each opening after a close makes a
// new window and one fresh set of controls, the values and the model stay.
// Closing turns learning off. The setting, the message record, the
// parameter description and the edit gesture must outlive the dialog.
//
// GUI thread only (the message record is the editor's timer-refreshed copy,
// so learning writes on the GUI thread too).

#include "SkinEngine/reader/SkinModel.h"
#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDICCSetting.h"
#include "audio/plugin/MIDILearner.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "graphics/Font.h"
#include "gui/Events.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/TableLayoutCell.h"
#include "gui/macos/NativeWindow.h"

#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CGUIControlSetupDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    // The values are registered at once; no window exists yet. The edit
    // gesture may be null (edits are then not bracketed for the skin).
    CGUIControlSetupDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& lastMessage,
                           const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture* editGesture,
                           bool isOutput);
    CGUIControlSetupDialog(const CGUIControlSetupDialog&) = delete;
    CGUIControlSetupDialog& operator=(const CGUIControlSetupDialog&) = delete;
    // Disconnects the values, takes the content down, closes the window.
    ~CGUIControlSetupDialog() override;

    // Fires at the beginning of every edit made in the dialog, inside the
    // skin's edit gesture.
    Core::IEventProvider& GetSettingsChangedEvent() { return m_settingsChangedEvent; }

    // What the opener does: without a window, makes it hidden, owned by the
    // owner widget's window (none when null); then brings it to the front at
    // `position` (screen, top-left) and shows it. False when no window could
    // be made.
    bool Open(GUI::IWidget* owner, const Core::C2DPoint& position);
    // Closes the window as Escape does (OnClose runs); nothing without a
    // window.
    void Close();
    bool IsOpen() const { return HasSystemObject(); }

    // A utility panel with title bar and close box.
    bool CreateNative(GUI::NativeWindowHandle owner) override;
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Builds the content; false (nothing built) without a content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Learning off, the controls and labels deleted.
    void OnClose(const GUI::IEvent& event) override;

    // For whoever looks at the dialog.
    bool IsOutput() const { return m_isOutput; }
    IMIDICCSetting& GetSetting() const { return m_setting; }
    AppEngine::ISkinModel& GetModel() { return m_model; }
    CMIDILearner& GetLearner() { return m_learner; }
    // The controls made when the window opened (none while closed): native
    // check boxes, text fields and the curve list, in row order.
    const std::vector<GUI::IWidget*>& GetNativeControls() const { return m_nativeControls; }
    // The light-widget host of the labels and the two range fields.
    GUI::CLightWidgetAdapter& GetLightHost() { return m_lightHost; }

private:
    void RegisterValues();
    void BuildContent(GUI::IWidget& content);
    // A native control placed in the row and kept in the native list.
    void AddNativeControl(Layout::CTableLayoutCell& table, GUI::IWidget* control);
    // The range minimum or maximum field in the row.
    void AddRangeField(Layout::CTableLayoutCell& table, DataModel::ICaptureParam& value, const Graphics::IFont& font);
    void TearDownContent();
    void BindControl(const Core::IConstCapture& control);
    void BeginEdit();
    void EndEdit();

    const IConstMIDICCMessage& m_lastMessage;
    IMIDICCSetting& m_setting;
    const DataModel::Objects::IConstParamInfo& m_paramInfo;
    Core::ICapture* m_editGesture;
    bool m_isOutput;
    AppEngine::CSkinModel m_model;
    CMIDILearner m_learner;
    GUI::CLightWidgetAdapter m_lightHost;
    std::vector<GUI::IWidget*> m_nativeControls;
    Core::TCommand<CGUIControlSetupDialog> m_beginCommand;
    Core::TCommand<CGUIControlSetupDialog> m_endCommand;
    std::vector<const Core::IConstCapture*> m_boundControls;
    Core::CEventProvider m_settingsChangedEvent;
    Core::TConstCommand<Core::CEventProvider> m_notifyCommand;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
