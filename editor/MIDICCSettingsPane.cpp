/*
 * Builds a table of controls bound to MIDI settings when the window is created and takes it apart
 * when the window closes. BuildContent wraps the fields of each setting in value objects, gives
 * those to widgets and joins them by links: the learn source to a row, the top row to its columns,
 * the global flag to the controls' enabled states. The Keep helpers store ownership in member
 * vectors and hand out bare pointers, so ClearContent has to release things in order of
 * dependency.
 */
#include "editor/MIDICCSettingsPane.h"

#include "SkinEngine/model/MIDIBindings.h"
#include "editor/SettingsControls.h"
#include "graphics/FontManager.h"
#include "gui/GroupLayoutCell.h"
#include "gui/TableLayoutCell.h"
#include "gui/WidgetLayoutCell.h"

#include <algorithm>
#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

using DataModel::ICaptureParam;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureParamLink;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CParamInfo;

double ZeroMux(Containers::IConstIterator<Core::TIConstValue<double>>&) { return 0.0; }

CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage& lastMessage, const IConstPluginParams& params,
                                         IMIDICCSettings& settings, CBoolSettingValue* useGlobalSetting)
    : GUI::CWidgetEventsTarget(*GUI::CWidget::GetEventsTarget()),
      m_lastMessage(lastMessage),
      m_params(params),
      m_settings(settings),
      m_useGlobalSetting(useGlobalSetting),
      m_host(NewSettingsBackground(), true)
{
    SetHorizontalLineScroll(5);
    SetVerticalLineScroll(20);
}

// The content is detached and released while all members still exist. After OnClose the second
// ClearContent finds empty vectors and null pointers, and only releases the focus again.
CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
    SetContent(nullptr, false);
    ClearContent();
    DestroySystemObject();
}

bool CMIDICCSettingsPane::OnCreate(const GUI::IWindowCreateEvent& event)
{
    // The base class goes first because BuildContent creates the host inside this window; OnClose
    // runs the opposite way round.
    GUI::CWidgetEventsTarget::OnCreate(event);
    BuildContent();
    return true;
}

void CMIDICCSettingsPane::OnClose(const GUI::IEvent& event)
{
    ClearContent();
    GUI::CWidgetEventsTarget::OnClose(event);
}

template <class Value>
Value* CMIDICCSettingsPane::Keep(Value* value)
{
    // The vector owns the value and the caller gets its concrete type back. The order of these
    // calls is the order of creation, which ClearContent relies on when it releases the newest
    // first.
    m_values.emplace_back(value);
    return value;
}

template <class Widget>
Widget* CMIDICCSettingsPane::KeepWidget(Widget* widget)
{
    m_widgets.emplace_back(widget);
    return widget;
}

CEnableValueWrapper* CMIDICCSettingsPane::KeepEnable(Core::IEnable& owner)
{
    // The wrapper listens to its owner's enabled-changed event, so it has to be destroyed before
    // the owner.
    m_enableValues.emplace_back(CreateEnableValue(owner, &owner.GetEnabledChangedEvent()));
    return m_enableValues.back().get();
}

CMultipleCaptureParamLink* CMIDICCSettingsPane::NewMultiLink(bool triggerOnModify)
{
    auto* link = new CMultipleCaptureParamLink;
    m_multiLinks.emplace_back(link);
    // With true, adding a target writes nothing and only a later change of a source does, which
    // keeps building the table from altering settings. With false, a new target takes the source's
    // state at once, as the enabled states need.
    link->SetTriggerOnModify(triggerOnModify);
    link->SetEnabled(true);
    return link;
}

CCaptureParam* CMIDICCSettingsPane::NewStandAlone(const DataModel::Objects::IConstParamInfo& info)
{
    auto* parameter = Keep(new CCaptureParam);
    // The parameter gets its own copy of the description, so a local of BuildContent can be passed
    // here. Copying before SetValue means the default is set under the right description.
    parameter->GetInfo().CopyFrom(info);
    parameter->SetValue(info.GetDefault());
    return parameter;
}

void CMIDICCSettingsPane::AddEnableTarget(Core::IEnable& widget)
{
    if (m_enableLink == nullptr)
        return;
    // An effective link writes a new target at once: the widget takes the
    // flag's state now.
    m_enableLink->AddTarget(KeepEnable(widget));
}

void CMIDICCSettingsPane::BuildContent()
{
    const bool output = m_output;
    const CParamInfo switchInfo = MakeSwitchValueInfo();
    const CParamInfo channelInfo = MakeChannelValueInfo(output);
    const CParamInfo curveInfo = MakeCurveValueInfo();

    // The learn source, and the link that lets one row learn at a time.
    auto* learnChannel = Keep(AppEngine::CreateMIDIMessageWrapper(m_lastMessage, true, channelInfo.GetMin(),
                                                                  channelInfo.GetMax()));
    // One pair of learn sources serves every row; what differs between rows is whether their links
    // to it are enabled.
    auto* learnNumber = Keep(AppEngine::CreateMIDIMessageWrapper(m_lastMessage, false, 0.0, kMIDICCMaxNumber));
    CMultipleCaptureParamLink* exclusion = NewMultiLink(true);
    // The mix ignores its inputs: when one row's learn value goes from 0 to 1, the other rows
    // still receive 0.
    exclusion->SetMuxFunction(&ZeroMux);

    // The host must exist before the controls, since the check boxes, number boxes and curve lists
    // are made with it.
    m_host.CreateInWidget(*this);
    SetContent(&m_host, false);
    GUI::ILightWidget* lights = m_host.GetRootWidget();

    // The layout tree is a local used for a single pass; nothing here lays the table out again
    // when the pane changes size.
    Layout::CGroupLayoutCell root(0, 0, 15, 5, 15, Layout::kLayoutColumn);
    const Layout::CLayoutOptions centred;
    const Layout::CLayoutOptions left = SettingsAligned(0, 1);
    const Layout::CLayoutOptions top = SettingsAligned(1, 0);

    Graphics::CSharedFont plain(Graphics::GetDefaultFontManager(), Graphics::GetDefaultFontDescription());
    // Each variant starts as a copy of the one before, so boldItalic inherits the weight 700 from
    // bold.
    Graphics::CSharedFont bold(plain);
    bold.GetDescription().SetWeight(700);
    Graphics::CSharedFont boldItalic(bold);
    boldItalic.GetDescription().SetItalic(true);

    auto labelCell = [&](const char* text, const Graphics::IFont& font) {
        GUI::LightWidgets::CTextLightWidget* label = NewSettingsLabel(text, font, false);
        lights->AddChild(label, true);
        return new GUI::CLightWidgetLayoutCell(label, 0, 0, 0, Layout::kLayoutColumn);
    };
    auto widgetCell = [](GUI::IWidget& widget) {
        return new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutColumn);
    };

    if (m_useGlobalSetting != nullptr)
    {
        // Every control of the table is enabled exactly while the flag is
        // off; the flag's own check box is not among them.
        m_enableLink = NewMultiLink(false);
        // Reversed, a flag of 1 writes 0 into the enabled states, which disables the controls, and
        // a flag of 0 enables them.
        m_enableLink->SetReverse(true);
        CBoolValueWrapper* flag = Keep(CreateBoolValue(*m_useGlobalSetting));
        m_enableLink->AddSource(flag);
        auto* row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::kLayoutRow);
        root.AddChild(row, left, true);
        m_useGlobalBox = KeepWidget(NewSettingsCheckBox(*flag, m_host));
        m_useGlobalBox->Invalidate();
        row->AddChild(widgetCell(*m_useGlobalBox), centred, true);
        row->AddChild(labelCell("Use global setting", plain), centred, true);
    }

    auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
    root.AddChild(table, centred, true);

    // The header.
    table->AddRow(Layout::CTableRowOptions());
    auto emptyCell = [&]() { table->AddCell(NewSettingsColumn(), centred, true); };
    auto twoLines = [&](const char* first, const char* second, const Graphics::IFont& secondFont) {
        Layout::CGroupLayoutCell* column = NewSettingsColumn();
        column->AddChild(labelCell(first, bold), centred, true);
        column->AddChild(labelCell(second, secondFont), centred, true);
        table->AddCell(column, top, true);
    };
    // The rows below must add their cells in this same order, empty ones included, or their
    // controls slip under the wrong heading. An input has 11 columns; the automation column makes
    // it 12 for an output.
    table->AddCell(labelCell("Parameter Name", bold), top, true);
    emptyCell();
    if (output)
        twoLines("Enable", "Autom.", bold);
    twoLines("Enable", "MIDI", bold);
    twoLines("Channel", output ? "(1-16)" : "(0-16)", plain);
    twoLines("CC", "(0-127)", plain);
    emptyCell();
    emptyCell();
    emptyCell();
    twoLines("Control", "Response", bold);
    twoLines("Control", "Min", bold);
    twoLines("Control", "Max", bold);

    // This row gets no cells; it stands between the header and the all-parameters row.
    table->AddRow(Layout::CTableRowOptions());

    // The controls of a row, centred in their cells; the table's controls
    // all follow the use-global-setting flag.
    auto place = [&](GUI::IWidget& widget) {
        // This needs the enable link to have its source already, which is why the flag's block
        // comes before the table.
        AddEnableTarget(widget);
        table->AddCell(widgetCell(widget), centred, true);
    };
    auto newCheckBox = [&](ICaptureParam& value) {
        CGUISysParamCheckBox* box = KeepWidget(NewSettingsCheckBox(value, m_host));
        box->Invalidate();
        place(*box);
        return box;
    };
    auto newNumberBox = [&](ICaptureParam& value) {
        CGUISysParamTextEditBox* box = KeepWidget(NewSettingsNumberBox(value, m_host));
        box->Invalidate();
        place(*box);
        return box;
    };
    auto newCurveList = [&](ICaptureParam& value) {
        CGUISysParamDropDownList* list = KeepWidget(NewCurveList(value, output, plain, m_host));
        place(*list);
        return list;
    };

    // The all-parameters row: stand-alone values at their defaults, each
    // written into its column of every row by a link that only a change of
    // the value sets off.
    CRowControls all;
    table->AddRow(Layout::CTableRowOptions());
    GUI::CLightWidgetLayoutCell* allLabel = labelCell("All Parameters ", boldItalic);
    table->AddCell(allLabel, left, true);
    emptyCell();
    // Stays null for an input; the loop below uses it under the same output condition.
    CMultipleCaptureParamLink* allAutomation = nullptr;
    if (output)
    {
        CCaptureParam* automation = NewStandAlone(switchInfo);
        all.automation = newCheckBox(*automation);
        allAutomation = NewMultiLink(true);
        allAutomation->AddSource(automation);
    }
    CCaptureParam* midi = NewStandAlone(switchInfo);
    all.midi = newCheckBox(*midi);
    // Only the source is known yet. The loop below adds each row's value as a target, and the same
    // goes for the channel and curve links.
    CMultipleCaptureParamLink* allMIDI = NewMultiLink(true);
    allMIDI->AddSource(midi);
    CCaptureParam* channel = NewStandAlone(channelInfo);
    all.channel = newNumberBox(*channel);
    CMultipleCaptureParamLink* allChannel = NewMultiLink(true);
    allChannel->AddSource(channel);
    // These four fill the places of CC, Learn and the two spacers, columns 5 to 8 for an input, so
    // that the curve list lands in column 9 under "Control Response". The row ends there, without
    // range fields.
    for (int i = 0; i < 4; ++i)
        emptyCell();
    CCaptureParam* curve = NewStandAlone(curveInfo);
    all.curve = newCurveList(*curve);
    CMultipleCaptureParamLink* allCurve = NewMultiLink(true);
    // This source wraps `curve`, which was kept before it, so the newest-first release frees the
    // wrapper before the value it refers to.
    allCurve->AddSource(Keep(CreateCapturedParamValue(*curve)));
    m_rows.push_back(all);

    Layout::CTableRowOptions gap;
    gap.height = 5;
    table->AddRow(gap);

    // With 10 settings and 8 parameters, 8 rows are built; if either is empty, only the header and
    // the all-parameters row remain.
    const int count = std::min(m_settings.GetCount(), m_params.GetCount());
    for (int i = 0; i < count; ++i)
    {
        IMIDICCSetting& setting = m_settings.GetItem(i);
        const DataModel::Objects::IConstParamInfo& info = m_params.GetItem(i).GetInfo();
        // The row's automation, MIDI, channel, number and curve values all receive this one event,
        // so a change of the setting made elsewhere can reach their controls.
        Core::IEventProvider* changed = &setting.GetChangedEvent();
        CRowControls row;
        table->AddRow(Layout::CTableRowOptions());

        // The learn links: disabled until the row's "Learn" is on.
        auto* channelValue = Keep(CreateChannelValue(setting, output, changed));
        auto* numberValue = Keep(CreateControllerNumberValue(setting, changed));
        auto* channelLearn = new CCaptureParamLink(learnChannel, channelValue);
        m_links.emplace_back(channelLearn);
        auto* numberLearn = new CCaptureParamLink(learnNumber, numberValue);
        m_links.emplace_back(numberLearn);
        // Presents the link's enabled state as a value, so that the row's learn switch can drive
        // it like any other target.
        CEnableValueWrapper* channelLearnOn = KeepEnable(*channelLearn);
        CEnableValueWrapper* numberLearnOn = KeepEnable(*numberLearn);

        table->AddCell(labelCell(info.GetName(), plain), left, true);
        emptyCell();
        if (output)
        {
            auto* automation = Keep(CreateAutomationEnabledValue(setting, changed));
            row.automation = newCheckBox(*automation);
            allAutomation->AddTarget(automation);
        }
        auto* midiValue = Keep(CreateMIDIEnabledValue(setting, changed));
        row.midi = newCheckBox(*midiValue);
        allMIDI->AddTarget(midiValue);
        // The number box, the learn link and the all-parameters link share this one value object,
        // so a learned channel arrives where a typed one does.
        row.channel = newNumberBox(*channelValue);
        allChannel->AddTarget(channelValue);
        row.number = newNumberBox(*numberValue);

        CCaptureParam* learn = NewStandAlone(switchInfo);
        // Each learn value is both source and target here. Say row 2 is learning and row 5 is
        // switched on: this link writes 0 to row 2, whose own switch link then disables its two
        // learn links, while row 5's switch link writes 1 and enables its pair.
        exclusion->AddSource(learn);
        exclusion->AddTarget(learn);
        CMultipleCaptureParamLink* learnSwitch = NewMultiLink(false);
        learnSwitch->AddSource(learn);
        learnSwitch->AddTarget(channelLearnOn);
        learnSwitch->AddTarget(numberLearnOn);
        // Not made through newCheckBox, because SetUpLearnButton has to run before the box is
        // invalidated and placed.
        row.learn = KeepWidget(NewSettingsCheckBox(*learn, m_host));
        SetUpLearnButton(*row.learn);
        row.learn->Invalidate();
        place(*row.learn);
        emptyCell();
        emptyCell();

        auto* curveValue = Keep(CreateCurveValue(setting, changed));
        row.curve = newCurveList(*curveValue);
        allCurve->AddTarget(curveValue);

        // A null name becomes empty text, since the string built below cannot take a null pointer.
        // A parameter called "Gain" gives the names "Min Gain" and "Max Gain".
        const char* name = info.GetName() != nullptr ? info.GetName() : "";
        // Indexed by `bound`: 0 is the minimum and 1 the maximum, in the order of the last two
        // columns.
        CGUIParamTextControl** fields[] = {&row.minimum, &row.maximum};
        for (int bound = 0; bound < 2; ++bound)
        {
            auto* limit = Keep(AppEngine::CreateMIDILimitWrapper(setting, info, bound == 1));
            limit->GetWritableInfo().SetName((std::string(bound == 1 ? "Max " : "Min ") + name).c_str());
            CGUIParamTextControl* field = NewRangeField(*limit, info.GetUnit(), plain);
            // The range fields are light widgets, so they become children of the host's root and
            // are not entries of m_widgets like the other controls. They still follow the global
            // flag.
            lights->AddChild(field, true);
            AddEnableTarget(*field);
            table->AddCell(new GUI::CLightWidgetLayoutCell(field, 0, 0, 0, Layout::kLayoutColumn), centred, true);
            *fields[bound] = field;
        }
        m_rows.push_back(row);
    }

    // Laid out once: the controls keep what this gives them.
    root.ValidateSize();
    root.Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
    m_columnCount = table->GetColumnCount();
    // The host takes the full size of the laid-out table, and the two scrollers give access to
    // what does not fit in the pane.
    m_host.SetSize(root.GetSize());
    SetVerticalScroller(true);
    SetHorizontalScroller(true);
}

void CMIDICCSettingsPane::ClearContent()
{
    // All links are disconnected before anything is destroyed, so that no value changing during
    // the teardown is passed on into a setting.
    for (auto& link : m_links)
        link->Disconnect();
    for (auto& link : m_multiLinks)
        link->Disconnect();
    // The enabled states listen to the links and the controls: they go
    // first.
    m_enableValues.clear();
    m_links.clear();
    m_multiLinks.clear();
    // These bare pointers refer to objects owned by the vectors, so they are dropped along with
    // them; the getters then report no rows and no check box.
    m_enableLink = nullptr;
    m_rows.clear();
    m_useGlobalBox = nullptr;
    // The widgets work on the values they were given, so they go before the values do.
    m_widgets.clear();
    m_host.ReleaseFocus();
    // Newest first: a value may wrap one made before it.
    while (!m_values.empty())
        m_values.pop_back();
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
