#pragma once

// The "Control Input" and "Control Output" tabs of the plug-in settings
// dialog: a table with one row per parameter showing that parameter's MIDI
// control-change and automation setting (automation on or off, outputs
// only; MIDI on or off; channel; controller number; a "Learn" button; the
// response curve; the minimum and maximum of the range MIDI controls).
//
// - Input flavour: channels 0 (every channel) to 16, the curves listed in
//   their own order ("Fast 5" first). Output flavour: an automation column,
//   channels 1 to 16, the curves listed in reverse ("Slow 5" first, still
//   standing for curve 0).
// - The row "All Parameters " above the parameter rows sets its column in
//   every row; it starts at the defaults each time and never shows the
//   rows' values, and building the table changes no setting.
// - "Learn" takes the channel and controller number of the last control
//   change received, at once and then for every further one; at most one
//   row learns at a time.
// - "Use global setting" (the current preset's settings only) disables
//   every control of the table while it is on.
//
// Typed numbers are clamped to their column's range; text that is no number
// changes nothing. Every control writes into its setting at once.
//
// Only the first min(settings, parameters) rows are shown. The settings,
// parameters, message and flag are not owned and must outlive the pane.
// GUI thread only: the message is the editor's timer-refreshed copy.

#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDICCSetting.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/MultipleLinks.h"
#include "datamodel/links/ParamLink.h"
#include "editor/SettingValues.h"
#include "foundation/containers/Containers.h"
#include "gui/Events.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/macos/ScrollAndTabWidgets.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/SysEditBoxes.h"
#include "gui/widgets/SysParamControls.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {

typedef DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo> IConstPluginParam;
typedef Containers::IConstVector<IConstPluginParam> IConstPluginParams;

class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
    // The controls of one row; the all-parameters row has no controller
    // number, learn button or range fields, the input flavour no automation
    // check box (null).
    struct CRowControls
    {
        DataModel::GUIWidgets::CGUISysParamCheckBox* automation = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* midi = nullptr;
        DataModel::GUIWidgets::CGUISysParamTextEditBox* channel = nullptr;
        DataModel::GUIWidgets::CGUISysParamTextEditBox* number = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* learn = nullptr;
        DataModel::GUIWidgets::CGUISysParamDropDownList* curve = nullptr;
        DataModel::GUIWidgets::CGUIParamTextControl* minimum = nullptr;
        DataModel::GUIWidgets::CGUIParamTextControl* maximum = nullptr;
    };

    // The flag may be null: no "Use global setting" check box then.
    CMIDICCSettingsPane(IConstMIDICCMessage& lastMessage, const IConstPluginParams& params,
                        IMIDICCSettings& settings, CBoolSettingValue* useGlobalSetting);
    CMIDICCSettingsPane(const CMIDICCSettingsPane&) = delete;
    CMIDICCSettingsPane& operator=(const CMIDICCSettingsPane&) = delete;
    ~CMIDICCSettingsPane() override;

    // Before the content is built.
    void SetOutput(bool output) { m_output = output; }
    bool IsOutput() const { return m_output; }
    IMIDICCSettings& GetSettings() const { return m_settings; }

    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Builds the content; always true.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Learning ends and the content goes.
    void OnClose(const GUI::IEvent& event) override;

    // For whoever looks at the pane, while the content is built: the
    // all-parameters row first, then one entry per parameter row.
    const std::vector<CRowControls>& GetRows() const { return m_rows; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalCheckBox() const { return m_useGlobalBox; }
    // The table's columns as laid out.
    int GetColumnCount() const { return m_columnCount; }
    GUI::CLightWidgetAdapter& GetContentHost() { return m_host; }

private:
    void BuildContent();
    void ClearContent();
    // The widget's enabled state follows the use-global-setting flag
    // (reversed); nothing without the flag.
    void AddEnableTarget(Core::IEnable& widget);
    template <class Value>
    Value* Keep(Value* value);
    template <class Widget>
    Widget* KeepWidget(Widget* widget);
    // The enabled state of a control or a learn link as a switch.
    CEnableValueWrapper* KeepEnable(Core::IEnable& owner);
    DataModel::Objects::CMultipleCaptureParamLink* NewMultiLink(bool triggerOnModify);
    DataModel::Objects::CCaptureParam* NewStandAlone(const DataModel::Objects::IConstParamInfo& info);

    IConstMIDICCMessage& m_lastMessage;
    const IConstPluginParams& m_params;
    IMIDICCSettings& m_settings;
    bool m_output = false;
    CBoolSettingValue* m_useGlobalSetting;
    GUI::CLightWidgetAdapter m_host;
    std::vector<std::unique_ptr<GUI::IWidget>> m_widgets;
    std::vector<std::unique_ptr<DataModel::IConstCaptureParam>> m_values;
    std::vector<std::unique_ptr<CEnableValueWrapper>> m_enableValues;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamLink>> m_links;
    std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> m_multiLinks;
    DataModel::Objects::CMultipleCaptureParamLink* m_enableLink = nullptr;
    std::vector<CRowControls> m_rows;
    DataModel::GUIWidgets::CGUISysParamCheckBox* m_useGlobalBox = nullptr;
    int m_columnCount = 0;
};

// The mix of the learn-exclusion link: 0 whatever the inputs, so that
// switching one row's "Learn" on switches every other row's off.
double ZeroMux(Containers::IConstIterator<Core::TIConstValue<double>>& values);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
