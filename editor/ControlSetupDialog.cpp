#include "editor/ControlSetupDialog.h"

#include "graphics/ColorDrawer.h"
#include "gui/LightWidgets.h"
#include "gui/NativeFacade.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// The host's root: the control background, drawn opaque and never hit.
GUI::ILightWidget* NewBackground()
{
    return new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::CColorDrawer(GUI::GetSystemColor(3), false),
                                                       true);
}

} // namespace

CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& lastMessage,
                                               const DataModel::Objects::IConstParamInfo& paramInfo,
                                               Core::ICapture* editGesture, bool isOutput)
    : GUI::CWidgetEventsTarget(*GUI::CWindow::GetEventsTarget()), m_lastMessage(lastMessage), m_setting(setting),
      m_paramInfo(paramInfo), m_editGesture(editGesture), m_isOutput(isOutput),
      m_model(GetTimerProvider(), GetThreadInvoker(), nullptr), m_learner(lastMessage, setting, false),
      m_lightHost(NewBackground(), true), m_beginCommand(this, &CGUIControlSetupDialog::BeginEdit),
      m_endCommand(this, &CGUIControlSetupDialog::EndEdit),
      m_notifyCommand(&m_settingsChangedEvent, &Core::CEventProvider::Notify)
{
}

CGUIControlSetupDialog::~CGUIControlSetupDialog()
{
    BeginTeardown();
    m_model.DisconnectAll();
    TearDownContent();
    DestroySystemObject();
}

bool CGUIControlSetupDialog::Open(GUI::IWidget* owner, const Core::C2DPoint& position)
{
    if (!HasSystemObject())
    {
        SetVisible(false);
        if (!CreateNative(owner != nullptr ? owner->GetNativeWindow() : nullptr))
            return false;
    }
    ActivateOnTop();
    SetPosition(position);
    SetVisible(true);
    return true;
}

void CGUIControlSetupDialog::Close() {}

bool CGUIControlSetupDialog::CreateNative(GUI::NativeWindowHandle owner) { return CreateNativePanel(owner); }

bool CGUIControlSetupDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    return GUI::CWidgetEventsTarget::OnCreate(event);
}

void CGUIControlSetupDialog::OnClose(const GUI::IEvent& event) { GUI::CWidgetEventsTarget::OnClose(event); }

void CGUIControlSetupDialog::RegisterValues() {}
void CGUIControlSetupDialog::BuildContent() {}
void CGUIControlSetupDialog::TearDownContent() {}
void CGUIControlSetupDialog::BindControl(const Core::IConstCapture&) {}

void CGUIControlSetupDialog::BeginEdit()
{
    if (m_editGesture != nullptr)
        m_editGesture->BeginCapture();
}

void CGUIControlSetupDialog::EndEdit()
{
    if (m_editGesture != nullptr)
        m_editGesture->EndCapture();
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
