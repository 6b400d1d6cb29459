#pragma once

// The "General" tab of the plug-in settings dialog: the skin file path with
// a "Browse..." button and, depending on the dialog's form, the check box
// "Use global skin" (the current preset's settings) or the output data
// refresh rate in Hz (the global settings). A control is shown only when the
// value it edits is given. Every control writes into its value at once; the
// dialog's opener decides on "Ok" what to do with the values.
//
// While the use-global-skin flag is on, the path box and "Browse..." are
// disabled, following every change of the flag at once. A typed rate is
// clamped to 1 ... 500 Hz; text that is no number leaves the rate as it was.
//
// The values are not owned and must outlive the pane. The content is built
// when the pane's native view is created (when the dialog adds the tab) and
// taken down when the view closes. GUI thread only.

#include "editor/SettingValues.h"
#include "datamodel/capture/CapturedText.h"
#include "datamodel/links/MultipleLinks.h"
#include "foundation/core/Command.h"
#include "gui/Events.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/LightWidgets.h"
#include "gui/macos/Button.h"
#include "gui/macos/ScrollAndTabWidgets.h"
#include "gui/macos/TextEditBox.h"
#include "gui/widgets/SysEditBoxes.h"
#include "gui/widgets/SysParamControls.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
    // The flag and the rate may be null: their rows are then left out.
    CGeneralSettingsPane(DataModel::CCaptureText& skinPath, CBoolSettingValue* useGlobalSkin,
                         CDoubleSettingValue* refreshRate);
    CGeneralSettingsPane(const CGeneralSettingsPane&) = delete;
    CGeneralSettingsPane& operator=(const CGeneralSettingsPane&) = delete;
    ~CGeneralSettingsPane() override;

    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Builds the content; always true.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnClose(const GUI::IEvent& event) override;

    // Asks for a skin file ("*.xml"), starting at the current path when it
    // names a file; a chosen file becomes the path.
    void OnBrowse();

    // For whoever looks at the pane (null when not shown).
    GUI::Widgets::CTextEditBoxBase& GetPathBox() { return m_pathBox; }
    GUI::Widgets::CButton& GetBrowseButton() { return m_browseButton; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetGlobalSkinCheckBox() const { return m_globalSkinBox.get(); }
    DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshRateBox() const { return m_rateBox.get(); }
    GUI::CLightWidgetAdapter& GetContentHost() { return m_host; }

private:
    void BuildContent();
    void ClearContent();
    // The widget's enabled state follows the flag (reversed); nothing
    // without the flag.
    void AddEnableTarget(Core::IEnable& widget);
    GUI::LightWidgets::CTextLightWidget* AttachLabel(GUI::LightWidgets::CTextLightWidget& label);

    DataModel::CCaptureText& m_skinPath;
    GUI::CLightWidgetAdapter m_host;
    GUI::Widgets::CTextEditBoxBase m_pathBox;
    GUI::LightWidgets::CTextLightWidget m_pathLabel;
    GUI::Widgets::CButton m_browseButton;
    GUI::LightWidgets::CTextLightWidget m_globalSkinLabel;
    GUI::LightWidgets::CTextLightWidget m_rateLabel;
    GUI::LightWidgets::CTextLightWidget m_hzLabel;
    std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> m_enableLink;
    std::unique_ptr<CBoolValueWrapper> m_flagValue;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> m_globalSkinBox;
    std::unique_ptr<CDoubleValueWrapper> m_rateValue;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_rateBox;
    std::vector<std::unique_ptr<CEnableValueWrapper>> m_enableValues;
    Core::TCommand<CGeneralSettingsPane> m_browseCommand;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
