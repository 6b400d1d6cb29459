/*
 * Publishes a MIDI controller setting as named values in a model, then builds a window whose
 * controls find those values by name. The values are registered once, in the constructor, while
 * the controls are built in OnCreate and taken down in OnClose, so the names are what links the
 * two lifetimes. Controls report the start and end of an edit through command objects they share,
 * which pass it on to the edit gesture and the settings-changed event. Teardown unhooks those
 * commands before it deletes the native controls, because the list of bound controls holds bare
 * pointers.
 */
#include "editor/ControlSetupDialog.h"

#include "SkinEngine/model/MIDIBindings.h"
#include "SkinEngine/reader/ObjectsDictionary.h"
#include "editor/SettingValues.h"
#include "editor/SettingsControls.h"
#include "graphics/ColorDrawer.h"
#include "graphics/FontManager.h"
#include "graphics/TextDrawer.h"
#include "gui/GroupLayoutCell.h"
#include "gui/LightWidgets.h"
#include "gui/NativeFacade.h"
#include "gui/WidgetLayoutCell.h"
#include "gui/macos/ResourcesManager.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/SysEditBoxes.h"
#include "gui/widgets/SysParamControls.h"

#include <cstring>
#include <memory>
#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

using DataModel::ICaptureParam;
using DataModel::GUIWidgets::CGUISysParamCheckBox;

namespace {

const char* const kTitleSuffix = " - MIDI & Automation Setttings";

// One header line.
struct SLine
{
    // Null in a column's first line marks a column without a heading.
    const char* text;
    bool bold;
    bool filled; // the control background behind the text
};

} // namespace

// The events target is asked of CWindow by qualified name, which bypasses this class's override.
// The override returns this dialog, so a virtual call would make the target base wrap itself.
CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& lastMessage,
                                               const DataModel::Objects::IConstParamInfo& paramInfo,
                                               Core::ICapture* editGesture, bool isOutput)
    : GUI::CWidgetEventsTarget(*GUI::CWindow::GetEventsTarget()), m_lastMessage(lastMessage), m_setting(setting),
      m_paramInfo(paramInfo), m_editGesture(editGesture), m_isOutput(isOutput),
      m_model(GetTimerProvider(), GetThreadInvoker(), nullptr), m_learner(lastMessage, setting, false),
      m_lightHost(NewSettingsBackground(), true), m_beginCommand(this, &CGUIControlSetupDialog::BeginEdit),
      m_endCommand(this, &CGUIControlSetupDialog::EndEdit),
      m_notifyCommand(&m_settingsChangedEvent, &Core::CEventProvider::Notify)
{
    RegisterValues();
}

CGUIControlSetupDialog::~CGUIControlSetupDialog()
{
    // The window is destroyed from this body, not left to the base destructors, because the
    // OnClose override and the members it uses exist only until the body ends.
    BeginTeardown();
    // Members die in reverse order of declaration, so m_learner goes before m_model, whose "learn"
    // value was made on the learner and its event. Disconnecting here comes before either is gone.
    m_model.DisconnectAll();
    // Closing the window takes the content down (OnClose); without a window
    // there may still be nothing to take down, which costs nothing.
    DestroySystemObject();
    // When OnClose has already run, both lists are empty, so this second pass deletes nothing
    // twice.
    TearDownContent();
}

// The names given here are the keys BuildContent looks up, so a name changed in one place must be
// changed in the other, or its control is left out of the row.
void CGUIControlSetupDialog::RegisterValues()
{
    Core::IEventProvider* changed = &m_setting.GetChangedEvent();
    struct SValue
    {
        const char* name;
        AppEngine::CParamFaces::Disconnectable* value;
    } const values[] = {
        {"automationEnabled", m_isOutput ? CreateAutomationEnabledValue(m_setting, changed) : nullptr},
        {"midiEnabled", CreateMIDIEnabledValue(m_setting, changed)},
        {"channel", CreateChannelValue(m_setting, m_isOutput, changed)},
        {"number", CreateControllerNumberValue(m_setting, changed)},
        {"curve", CreateCurveValue(m_setting, changed)},
        {"min", AppEngine::CreateMIDILimitWrapper(m_setting, m_paramInfo, false)},
        {"max", AppEngine::CreateMIDILimitWrapper(m_setting, m_paramInfo, true)},
        {"learn", CreateEnableValue(m_learner, &m_learner.GetEnabledChangedEvent())},
    };
    // A null entry is passed over: with m_isOutput false, "automationEnabled" never enters the
    // model.
    for (const SValue& value : values)
        if (value.value != nullptr)
            m_model.AddDisconnectableParam(value.name, value.value, nullptr, true);
}

bool CGUIControlSetupDialog::Open(GUI::IWidget* owner, const Core::C2DPoint& position)
{
    // A dialog that is already open keeps its window and controls; it is only brought forward and
    // moved.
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

void CGUIControlSetupDialog::Close()
{
    if (HasSystemObject())
        DestroySystemObject();
}

bool CGUIControlSetupDialog::CreateNative(GUI::NativeWindowHandle owner) { return CreateNativePanel(owner); }

bool CGUIControlSetupDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    SetCloseOnEscape(true);
    GUI::CWidgetEventsTarget::OnCreate(event);
    const char* name = m_paramInfo.GetName();
    std::string title("\"");
    // Appending a null pointer to a std::string is undefined, so a parameter without a name gives
    // a title that starts with an empty pair of quotes.
    title += name != nullptr ? name : "";
    title += "\"";
    title += kTitleSuffix;
    SetTitle(title.c_str());

    GUI::IWidget* content = GetContent();
    if (content == nullptr)
        return false;
    // A window made again after a close starts from nothing.
    TearDownContent();
    BuildContent(*content);
    return true;
}

// Fills two table rows, headings and then controls, and lays them out once at the end. The
// outermost cell is a local, so the layout has to be applied to the widgets before this method
// returns.
void CGUIControlSetupDialog::BuildContent(GUI::IWidget& content)
{
    GUI::CWidgetLayoutCell contentCell(&content, 0, 0, 0, Layout::kLayoutColumn);
    contentCell.SetFit(true, true);
    m_lightHost.CreateInWidget(content);
    GUI::CWidgetLayoutCell* hostCell = new GUI::CWidgetLayoutCell(&m_lightHost, 10, 10, 0, Layout::kLayoutColumn);
    hostCell->SetFit(true, true);
    contentCell.AddChild(hostCell, Layout::CLayoutOptions(), true);
    Layout::CTableLayoutCell* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
    hostCell->AddChild(table, Layout::CLayoutOptions(), true);

    Graphics::CSharedFont regular(Graphics::GetDefaultFontManager(), Graphics::GetDefaultFontDescription());
    Graphics::CSharedFont bold(regular);
    bold.GetDescription().SetWeight(700);

    // The header: two lines over each column.
    GUI::ILightWidget* root = m_lightHost.GetRootWidget();
    struct SColumn
    {
        SLine first;
        SLine second;
    };
    const SColumn automationColumn = {{"Enable", true, true}, {"Autom.", true, false}};
    // The order and number of entries must match the cells added to the control row below. An
    // output has ten cells in each row, the automation column plus these nine; an input has nine.
    const SColumn columns[] = {
        {{"Enable", true, true}, {"MIDI", true, false}},
        {{"Channel", true, true}, {m_isOutput ? "(1-16)" : "(0-16)", false, true}},
        {{"CC", true, true}, {"(0-127)", false, false}},
        {{nullptr, false, false}, {nullptr, false, false}}, // learn
        {{nullptr, false, false}, {nullptr, false, false}},
        {{nullptr, false, false}, {nullptr, false, false}},
        {{"Control", true, true}, {"Response", true, false}},
        {{"Control", true, true}, {"Min", true, false}},
        {{"Control", true, true}, {"Max", true, false}},
    };
    table->AddRow(Layout::CTableRowOptions());
    auto addHeader = [&](const SColumn& column) {
        Layout::CGroupLayoutCell* group = NewSettingsColumn();
        if (column.first.text == nullptr)
        {
            // The empty group still takes up a cell, so the headings after it stay over their own
            // controls.
            table->AddCell(group, Layout::CLayoutOptions(), true);
            return;
        }
        for (const SLine& line : {column.first, column.second})
        {
            auto* label =
                NewSettingsLabel(line.text, line.bold ? static_cast<const Graphics::IFont&>(bold) : regular, line.filled);
            root->AddChild(label, true);
            group->AddChild(new GUI::CLightWidgetLayoutCell(label, 0, 0, 0, Layout::kLayoutColumn),
                            Layout::CLayoutOptions(), true);
        }
        table->AddCell(group, SettingsAligned(1, 0), true);
    };
    if (m_isOutput)
        addHeader(automationColumn);
    for (const SColumn& column : columns)
        addHeader(column);

    // The controls.
    table->AddRow(Layout::CTableRowOptions());
    // Gives null for a name that is not in the model; the callers then add no cell for it.
    auto find = [this](const char* name) {
        return AppEngine::GetDictionaryObject<ICaptureParam>(m_model.GetObjectsDictionary(), name, false);
    };
    auto addCheckBox = [&](const char* name) -> CGUISysParamCheckBox* {
        ICaptureParam* value = find(name);
        if (value == nullptr)
            return nullptr;
        CGUISysParamCheckBox* box = NewSettingsCheckBox(*value, m_lightHost);
        BindControl(box->GetParamControl());
        AddNativeControl(*table, box);
        return box;
    };
    auto addNumberField = [&](const char* name) {
        ICaptureParam* value = find(name);
        if (value == nullptr)
            return;
        auto* field = NewSettingsNumberBox(*value, m_lightHost);
        BindControl(field->GetTextControl());
        AddNativeControl(*table, field);
    };

    if (m_isOutput)
        addCheckBox("automationEnabled");
    addCheckBox("midiEnabled");
    addNumberField("channel");
    addNumberField("number");
    if (CGUISysParamCheckBox* learn = addCheckBox("learn"))
        SetUpLearnButton(*learn);
    // Two empty cells stand under the two blank headings after the learn column. Without them the
    // curve list would move left, away from "Control Response".
    table->AddCell(NewSettingsColumn(), Layout::CLayoutOptions(), true);
    table->AddCell(NewSettingsColumn(), Layout::CLayoutOptions(), true);

    if (ICaptureParam* curve = find("curve"))
    {
        auto* list = NewCurveList(*curve, m_isOutput, regular, m_lightHost);
        BindControl(list->GetParamControl());
        AddNativeControl(*table, list);
    }
    for (const char* name : {"min", "max"})
        if (ICaptureParam* value = find(name))
            AddRangeField(*table, *value, regular);

    // Once: the host and the window's content take what the table needs.
    contentCell.ValidateSize();
    contentCell.Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
}

// The dialog owns the control from here on: TearDownContent deletes whatever is in this list. The
// cell serves only the layout.
void CGUIControlSetupDialog::AddNativeControl(Layout::CTableLayoutCell& table, GUI::IWidget* control)
{
    m_nativeControls.push_back(control);
    table.AddCell(new GUI::CWidgetLayoutCell(control, 0, 0, 0, Layout::kLayoutColumn), Layout::CLayoutOptions(),
                  true);
}

// Unlike the native controls, this field becomes a child of the light host's root, so it must stay
// out of m_nativeControls, whose entries are deleted one by one. Its edits are still bound like
// those of the others.
void CGUIControlSetupDialog::AddRangeField(Layout::CTableLayoutCell& table, ICaptureParam& value,
                                           const Graphics::IFont& font)
{
    auto* field = NewRangeField(value, m_paramInfo.GetUnit(), font);
    m_lightHost.GetRootWidget()->AddChild(field, true);
    BindControl(field->GetParamControl());
    table.AddCell(new GUI::CLightWidgetLayoutCell(field, 0, 0, 0, Layout::kLayoutColumn), Layout::CLayoutOptions(),
                  true);
}

void CGUIControlSetupDialog::OnClose(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnClose(event);
    TearDownContent();
}

// Runs on close, before each build and from the destructor, so it has to cope with empty lists.
// The commands are disconnected while the controls still exist, since m_boundControls points at
// objects obtained from them.
void CGUIControlSetupDialog::TearDownContent()
{
    m_learner.SetEnabled(false);
    for (const Core::IConstCapture* control : m_boundControls)
    {
        control->GetBeginCaptureEvent().DisconnectAll(&m_beginCommand);
        control->GetBeginCaptureEvent().DisconnectAll(&m_notifyCommand);
        control->GetEndCaptureEvent().DisconnectAll(&m_endCommand);
    }
    m_boundControls.clear();
    // The labels and the range fields are the root's children.
    m_lightHost.ReleaseFocus();
    for (GUI::IWidget* control : m_nativeControls)
        delete control;
    m_nativeControls.clear();
}

// The begin command is connected ahead of the notification so that the gesture is open when
// listeners hear of the edit. Ticking a box, for example, runs BeginEdit, then Notify, then the
// value change, then EndEdit; a listener that reads the setting during Notify still finds the old
// value.
void CGUIControlSetupDialog::BindControl(const Core::IConstCapture& control)
{
    control.GetBeginCaptureEvent().Connect(m_beginCommand);
    control.GetBeginCaptureEvent().Connect(m_notifyCommand);
    control.GetEndCaptureEvent().Connect(m_endCommand);
    // Remembered so that teardown can disconnect the same three commands; a control bound without
    // this entry would keep them connected.
    m_boundControls.push_back(&control);
}

void CGUIControlSetupDialog::BeginEdit()
{
    // Without a gesture only the bracketing is dropped; the settings-changed event has its own
    // command and fires all the same.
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
