/*
 * Runs the modal dialog that edits a plug-in's channel routing directly in the map it was given.
 * The constructor binds two count parameters and one drop-down list per plug-in channel to that
 * map; OnCreate lays them out in the window's content and DestroyContent takes the layout down
 * again. A new count goes into the map, after which the rows are shown or hidden and the lists
 * refilled from it; a pick in a channel list is written straight to the map. The m_refreshing flag
 * keeps a refill from being taken for a pick.
 */
#include "audio/host/windows/AudioPluginIOWindow.h"

#include "gui/NativeFacade.h"
#include "gui/WidgetLayoutCell.h"

#include <cstdio>
#include <string>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

constexpr int kCountListWidth = 140;
constexpr int kCountLabelWidth = 120;
// Width of a whole channel row, the number and its list together.
constexpr int kChannelRowWidth = 140;
constexpr int kRowsBoxMaxHeight = 420;

// The format must take exactly one int. Text longer than 63 characters is cut off by snprintf, so
// keep the formats short.
std::string Formatted(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

Layout::CLayoutOptions Aligned(int hAlign, int vAlign)
{
    Layout::CLayoutOptions options;
    options.SetHAlign(hAlign);
    options.SetVAlign(vAlign);
    return options;
}

// A group of its own size that takes room only.
Layout::CGroupLayoutCell* NewSpacer(int width, int height)
{
    Layout::CGroupLayoutCell* spacer = new Layout::CGroupLayoutCell(width, height, 0, 0, 0, Layout::kLayoutColumn);
    // There are no children to measure, so fitting is turned off to keep the given size.
    spacer->SetFit(false, false);
    return spacer;
}

} // namespace

// The host adapter is given a pointer to the label, so the label must stay declared before it in
// the struct.
CAudioPluginIOWindow::CLabel::CLabel(const char* text) : label(true), host(&label, false)
{
    label.text.SetValue(text);
    Graphics::CTextSettings settings;
    settings.flags = Graphics::CTextSettings::kSingleLine;
    settings.verticalAlignment = 1;
    settings.horizontalAlignment = 0;
    label.drawer.SetTextSettings(settings);
    // Measured last, because the size depends on the text and the settings made above.
    label.SetSize(label.drawer.MeasureText(0, nullptr));
}

CAudioPluginIOWindow::CPostedClick::CPostedClick(CAudioPluginIOWindow& window, void (CAudioPluginIOWindow::*method)())
    : m_window(window), m_inner(&window, method)
{
}

// Posts the click instead of running it. The inner command is a member, so this object must still
// exist when the posted call runs. Without an invoker the click does nothing.
void CAudioPluginIOWindow::CPostedClick::Execute()
{
    if (System::IThreadInvoker* invoker = m_window.GetThreadInvoker())
        invoker->InvokeAsync(&m_inner, false);
}

// Negative host channel counts are taken as 0, which leaves "None" as the one choice in the
// channel lists. The count parameters read and write the map through its getters and setters, so
// they hold no routing of their own. The qualified GetEventsTarget call asks the CWindow base,
// which is built first, for its own target; the override in this class would return this object
// itself.
CAudioPluginIOWindow::CAudioPluginIOWindow(DSP::CProcessorIOMap& map, const Plugin::IAudioProcessor& processor,
                                           int hostInputs, int hostOutputs)
    : GUI::CWidgetEventsTarget(*GUI::CWindow::GetEventsTarget()), m_map(map), m_processor(processor),
      m_hostInputs(hostInputs > 0 ? hostInputs : 0), m_hostOutputs(hostOutputs > 0 ? hostOutputs : 0),
      m_inputsCount(&map, &DSP::CProcessorIOMap::GetInputsCount, &DSP::CProcessorIOMap::SetInputsCount, nullptr,
                    nullptr, nullptr, nullptr, nullptr),
      m_outputsCount(&map, &DSP::CProcessorIOMap::GetOutputsCount, &DSP::CProcessorIOMap::SetOutputsCount, nullptr,
                     nullptr, nullptr, nullptr, nullptr),
      m_inputsCountCommand(this, &CAudioPluginIOWindow::OnInputsCountChanged),
      m_outputsCountCommand(this, &CAudioPluginIOWindow::OnOutputsCountChanged),
      m_okClick(*this, &CAudioPluginIOWindow::OnOk), m_cancelClick(*this, &CAudioPluginIOWindow::OnCancel)
{
    const DSP::IProcessInfo& info = processor.GetProcessInfo();
    const int inputs = info.GetInputs().GetCount();
    const int outputs = info.GetOutputs().GetCount();
    CCountParam* counts[] = {&m_inputsCount, &m_outputsCount};
    const int maxima[] = {inputs, outputs};
    for (int side = 0; side < 2; ++side)
    {
        DataModel::Objects::CParamInfo& description = counts[side]->GetWritableInfo();
        description.SetType(DataModel::Objects::kParamTypeInteger);
        // The value -1 stands for automatic. A plug-in with 2 inputs gets the range -1 to 2, four
        // values that match the four items AddCountRow makes: "Automatic", "0 Inputs", "1 Input"
        // and "2 Inputs".
        description.SetMin(-1.0);
        description.SetMax(maxima[side]);
        description.SetDefault(-1.0);
    }
    m_inputsCount.GetValueChangedEvent().Connect(m_inputsCountCommand);
    m_outputsCount.GetValueChangedEvent().Connect(m_outputsCountCommand);

    // There is one list for each channel the plug-in can have, not for each one routed now, so a
    // change of count needs no new widgets. List and command share the index, which the command
    // hands to the handler as its row.
    for (int i = 0; i < inputs; ++i)
    {
        m_inputLists.emplace_back(new GUI::Widgets::CDropDownList());
        m_inputCommands.emplace_back(new CRowCommand(this, &CAudioPluginIOWindow::OnInputChannelSelected, i));
        m_inputLists.back()->GetSelectionEventProvider().Connect(m_inputCommands.back().get());
    }
    for (int i = 0; i < outputs; ++i)
    {
        m_outputLists.emplace_back(new GUI::Widgets::CDropDownList());
        m_outputCommands.emplace_back(new CRowCommand(this, &CAudioPluginIOWindow::OnOutputChannelSelected, i));
        m_outputLists.back()->GetSelectionEventProvider().Connect(m_outputCommands.back().get());
    }

    GetDefaultButtonManager()->AddButton(&m_okButton);
    m_okButton.GetClickedEventProvider().Connect(m_okClick);
    m_cancelButton.GetClickedEventProvider().Connect(m_cancelClick);
    SetCloseOnEscape(true);
}

// Events are disconnected before anything is destroyed, so closing the window can't call back into
// handlers of an object that is going away.
CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
    BeginTeardown();
    GetDefaultButtonManager()->RemoveButton(&m_okButton);
    m_okButton.GetClickedEventProvider().DisconnectAll(&m_okClick);
    m_cancelButton.GetClickedEventProvider().DisconnectAll(&m_cancelClick);
    m_inputsCount.GetValueChangedEvent().DisconnectAll(&m_inputsCountCommand);
    m_outputsCount.GetValueChangedEvent().DisconnectAll(&m_outputsCountCommand);
    for (std::size_t i = 0; i < m_inputLists.size(); ++i)
        m_inputLists[i]->GetSelectionEventProvider().DisconnectAll(m_inputCommands[i].get());
    for (std::size_t i = 0; i < m_outputLists.size(); ++i)
        m_outputLists[i]->GetSelectionEventProvider().DisconnectAll(m_outputCommands[i].get());
    // The native window goes while the content and its events target exist.
    DestroySystemObject();
    // Needed here even though the members would go by themselves: m_countLists is declared before
    // the count parameters and would otherwise outlive the parameters its lists were made from.
    // Running it again after OnClose does no harm, as everything is reset to null or empty.
    DestroyContent();
}

// A native window that can't be made gives false, the same answer as Cancel. The result is read
// after RunModal returns, since the button handlers set it during the run.
bool CAudioPluginIOWindow::ShowModal(GUI::IWindow* owner)
{
    if (!CreateNative(owner != nullptr ? owner->GetNativeHandle() : nullptr))
        return false;
    GUI::CenterWindow(*this);
    SetVisible(true);
    ActivateOnTop();
    RunModal();
    return m_result;
}

// A width of 0 keeps the measured width of the text; a positive one replaces it, so that labels in
// different rows line up. The height stays as measured. The label itself is kept in m_labels,
// because the cell just refers to its host widget.
GUI::CWidgetLayoutCell* CAudioPluginIOWindow::AddLabel(Layout::CGroupLayoutCell& parent, const char* text, int width,
                                                       const Layout::CLayoutOptions& options)
{
    GUI::IWidget* content = GetContent();
    m_labels.emplace_back(new CLabel(text));
    CLabel& label = *m_labels.back();
    if (width > 0)
        label.label.SetSize(Core::C2DSize(width, label.label.GetSize().height));
    label.host.CreateInWidget(*content);
    GUI::CWidgetLayoutCell* cell = new GUI::CWidgetLayoutCell(&label.host, 0, 0, 0, Layout::kLayoutColumn);
    parent.AddChild(cell, options, true);
    return cell;
}

// Item 0 is automatic and item n + 1 is the count n, so the list has available + 2 items, in the
// order of the parameter's values from -1 upwards. The item format must end in the plural "s",
// which is cut off for one channel: "1 Inputs" becomes "1 Input".
DataModel::GUIWidgets::CGUISysParamDropDownList*
CAudioPluginIOWindow::AddCountRow(Layout::CGroupLayoutCell& root, const char* title, CCountParam& count, int current,
                                  int available, const char* itemFormat)
{
    GUI::IWidget* content = GetContent();
    Layout::CGroupLayoutCell* row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutRow);
    root.AddChild(row, Layout::CLayoutOptions(), true);
    AddLabel(*row, title, kCountLabelWidth, Layout::CLayoutOptions());

    m_countLists.emplace_back(new DataModel::GUIWidgets::CGUISysParamDropDownList(count, false));
    DataModel::GUIWidgets::CGUISysParamDropDownList* list = m_countLists.back().get();
    list->CreateInWidget(*content);
    list->SetSize(Core::C2DSize(kCountListWidth, list->GetSize().height));
    // The formatted temporary lives until the end of the statement, so its c_str() is still valid
    // inside AddItem. The text is chosen once, when the content is built.
    list->AddItem(count.GetValue() < 0 ? Formatted("Automatic (%d)", current).c_str() : "Automatic");
    for (int n = 0; n <= available; ++n)
    {
        std::string text = Formatted(itemFormat, n);
        if (n == 1)
            text.pop_back(); // the singular
        list->AddItem(text.c_str());
    }
    list->Invalidate();
    row->AddChild(new GUI::CWidgetLayoutCell(list, 0, 0, 0, Layout::kLayoutColumn), Layout::CLayoutOptions(), true);
    return list;
}

// Fills the rows so that rows[i] belongs to lists[i], and sets the title cell through the
// reference; UpdateChannelRows later shows or hides both. The lists belong to the window and are
// just placed here.
Layout::CGroupLayoutCell*
CAudioPluginIOWindow::AddChannelSection(Layout::CGroupLayoutCell& row, const char* title,
                                        std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>>& lists,
                                        std::vector<Layout::CGroupLayoutCell*>& rows,
                                        Layout::CGroupLayoutCell*& titleCell)
{
    GUI::IWidget* content = GetContent();
    Layout::CGroupLayoutCell* section = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutColumn);
    row.AddChild(section, Aligned(1, 0), true);
    titleCell = AddLabel(*section, title, 0, Layout::CLayoutOptions());

    Layout::CGroupLayoutCell* box = new Layout::CGroupLayoutCell(0, 0, 4, 4, 0, Layout::kLayoutColumn);
    box->SetReflow(true);
    box->SetMaxSize(Core::C2DSize(-1, kRowsBoxMaxHeight));
    section->AddChild(box, Layout::CLayoutOptions(), true);

    // Sized to the lists first, so that each row can be stored at its channel's index.
    rows.assign(lists.size(), nullptr);
    for (std::size_t i = 0; i < lists.size(); ++i)
    {
        Layout::CGroupLayoutCell* channelRow = new Layout::CGroupLayoutCell(kChannelRowWidth, 0, 0, 0, 1,
                                                                            Layout::kLayoutRow);
        // Keeps the row at its fixed width, so that the numbers and lists line up from row to row.
        channelRow->SetFitWidth(false);
        box->AddChild(channelRow, Layout::CLayoutOptions(), true);
        // Channels are counted from 0 in the code and from 1 on screen: i = 0 gives "01." and i =
        // 9 gives "10.".
        AddLabel(*channelRow, Formatted("%02d.", static_cast<int>(i) + 1).c_str(), 0, Aligned(0, 1));
        GUI::Widgets::CDropDownList& list = *lists[i];
        list.CreateInWidget(*content);
        Layout::CLayoutOptions stretched;
        // The list takes the width that the number leaves in the row.
        stretched.SetFlex(1.0f);
        channelRow->AddChild(new GUI::CWidgetLayoutCell(&list, 0, 0, 0, Layout::kLayoutColumn), stretched, true);
        rows[i] = channelRow;
    }
    return section;
}

// The rows must exist before UpdateChannelRows can show or hide them, so both sections are added
// first. The order of the AddChild calls on the root is the order from top to bottom.
bool CAudioPluginIOWindow::OnCreate(const GUI::IWindowCreateEvent& event)
{
    GUI::CWidgetEventsTarget::OnCreate(event);
    GUI::IWidget* content = GetContent();
    if (content == nullptr)
        return true;
    // Drops what an earlier creation left, so that labels and count lists don't pile up.
    DestroyContent();

    m_root.reset(new GUI::CWidgetLayoutCell(content, 15, 10, 4, Layout::kLayoutColumn));
    m_root->SetFit(true, true);
    // Notifications stay off while the tree is built; the layout is then done once at the end,
    // over the finished tree.
    m_root->EnableNotifications(false);

    // The current configuration gives the number shown after "Automatic"; the process info gives
    // the highest count on offer.
    const DSP::IIOConfiguration& current = m_processor.GetIOConfiguration();
    const DSP::IProcessInfo& info = m_processor.GetProcessInfo();
    m_inputsCountList = AddCountRow(*m_root, "Audio Inputs:", m_inputsCount, current.GetInputs().GetCount(),
                                    info.GetInputs().GetCount(), "%d Inputs");
    m_outputsCountList = AddCountRow(*m_root, "Audio Outputs:", m_outputsCount, current.GetOutputs().GetCount(),
                                     info.GetOutputs().GetCount(), "%d Outputs");
    m_root->AddChild(NewSpacer(0, 8), Layout::CLayoutOptions(), true);

    Layout::CGroupLayoutCell* channels = new Layout::CGroupLayoutCell(0, 0, 0, 0, 4, Layout::kLayoutRow);
    channels->SetInternalAlign(Core::C2DPoint(1, 1));
    m_root->AddChild(channels, Layout::CLayoutOptions(), true);
    AddChannelSection(*channels, "Input Channels", m_inputLists, m_inputRows, m_inputsTitle);
    AddChannelSection(*channels, "Output Channels", m_outputLists, m_outputRows, m_outputsTitle);
    UpdateChannelRows();
    RefreshChannelLists();
    m_root->AddChild(NewSpacer(0, 4), Layout::CLayoutOptions(), true);

    Layout::CGroupLayoutCell* buttons = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutRow);
    m_root->AddChild(buttons, Aligned(2, 1), true);
    m_okButton.CreateInWidget(*content);
    m_okButton.SetTitle("Ok");
    m_cancelButton.CreateInWidget(*content);
    m_cancelButton.SetTitle("Cancel");
    buttons->AddChild(new GUI::CWidgetLayoutCell(&m_okButton, 0, 0, 0, Layout::kLayoutColumn),
                      Layout::CLayoutOptions(), true);
    buttons->AddChild(new GUI::CWidgetLayoutCell(&m_cancelButton, 0, 0, 0, Layout::kLayoutColumn),
                      Layout::CLayoutOptions(), true);
    GetDefaultButtonManager()->SetDefaultButton(&m_okButton);

    m_root->EnableNotifications(true);
    m_root->EnableLayout(true);
    m_root->Layout();
    return true;
}

void CAudioPluginIOWindow::OnClose(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnClose(event);
    DestroyContent();
}

// The layout tree goes first, since its cells point to the labels and count lists freed below. The
// row vectors keep their length and just get null entries, which the Is...Shown methods and
// UpdateChannelRows check for.
void CAudioPluginIOWindow::DestroyContent()
{
    m_root.reset();
    m_inputsTitle = nullptr;
    m_outputsTitle = nullptr;
    std::fill(m_inputRows.begin(), m_inputRows.end(), nullptr);
    std::fill(m_outputRows.begin(), m_outputRows.end(), nullptr);
    m_inputsCountList = nullptr;
    m_outputsCountList = nullptr;
    m_countLists.clear();
    m_labels.clear();
}

bool CAudioPluginIOWindow::IsInputsTitleShown() const { return m_inputsTitle != nullptr && m_inputsTitle->GetDisplay(); }

bool CAudioPluginIOWindow::IsOutputsTitleShown() const
{
    return m_outputsTitle != nullptr && m_outputsTitle->GetDisplay();
}

// The range is checked before the index is used and the cell before it is asked, so a bad row or a
// window without content gives false.
bool CAudioPluginIOWindow::IsInputRowShown(int row) const
{
    return row >= 0 && row < static_cast<int>(m_inputRows.size()) && m_inputRows[row] != nullptr &&
           m_inputRows[row]->GetDisplay();
}

bool CAudioPluginIOWindow::IsOutputRowShown(int row) const
{
    return row >= 0 && row < static_cast<int>(m_outputRows.size()) && m_outputRows[row] != nullptr &&
           m_outputRows[row]->GetDisplay();
}

// Shows the first rows up to the count: with 4 rows and a count of 2, rows 0 and 1 are shown.
// Automatic is -1, so no index is below it, and it hides the title and all rows just as 0 does.
void CAudioPluginIOWindow::UpdateChannelRows()
{
    const int inputs = m_map.GetInputsCount();
    const int outputs = m_map.GetOutputsCount();
    if (m_inputsTitle != nullptr)
        m_inputsTitle->SetDisplay(inputs > 0);
    if (m_outputsTitle != nullptr)
        m_outputsTitle->SetDisplay(outputs > 0);
    for (std::size_t i = 0; i < m_inputRows.size(); ++i)
        if (m_inputRows[i] != nullptr)
            m_inputRows[i]->SetDisplay(static_cast<int>(i) < inputs);
    for (std::size_t i = 0; i < m_outputRows.size(); ++i)
        if (m_outputRows[i] != nullptr)
            m_outputRows[i]->SetDisplay(static_cast<int>(i) < outputs);
}

// Rebuilds each list from the map. Clearing and selecting can raise the selection event, and
// without the flag the handlers would write these passing selections back into the map.
void CAudioPluginIOWindow::RefreshChannelLists()
{
    m_refreshing = true;
    // Lets one loop serve both sides; the lists are held by reference, so the window's own lists
    // are filled.
    struct CSide
    {
        std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>>& lists;
        int hostChannels;
        bool inputs;
    } sides[] = {{m_inputLists, m_hostInputs, true}, {m_outputLists, m_hostOutputs, false}};
    for (CSide& side : sides)
    {
        for (std::size_t row = 0; row < side.lists.size(); ++row)
        {
            GUI::Widgets::CDropDownList& list = *side.lists[row];
            list.RemoveAllItems();
            list.AddItem("None");
            for (int k = 1; k <= side.hostChannels; ++k)
                list.AddItem(Formatted("Channel %d", k).c_str());
            const int channel = side.inputs ? m_map.GetInputMapping(static_cast<int>(row))
                                            : m_map.GetOutputMapping(static_cast<int>(row));
            // Item 0 is "None", so a channel sits one place further on. With 2 host channels there
            // are 3 items: channel -1 selects item 0 and channel 1 selects item 2, "Channel 2".
            // Channel 5 would be item 6, past the end, and is shown as "None" while the map keeps
            // its value.
            const int item = channel + 1;
            list.SelectItem(item >= 0 && item < list.GetItemCount() ? item : 0);
        }
    }
    m_refreshing = false;
}

// The new count is read back from the map, not from the parameter. Both sides are redone,
// whichever count changed.
void CAudioPluginIOWindow::OnInputsCountChanged()
{
    UpdateChannelRows();
    RefreshChannelLists();
}

void CAudioPluginIOWindow::OnOutputsCountChanged()
{
    UpdateChannelRows();
    RefreshChannelLists();
}

// Reverses the shift made in RefreshChannelLists: item 0 stores -1 for no channel and item 2
// stores host channel 1.
void CAudioPluginIOWindow::OnInputChannelSelected(int row)
{
    if (m_refreshing)
        return;
    m_map.SetInputMapping(row, m_inputLists[row]->GetSelectedItem() - 1);
}

void CAudioPluginIOWindow::OnOutputChannelSelected(int row)
{
    if (m_refreshing)
        return;
    m_map.SetOutputMapping(row, m_outputLists[row]->GetSelectedItem() - 1);
}

// The result is set before the native window is destroyed, because ShowModal returns it as soon as
// the modal run is over.
void CAudioPluginIOWindow::OnOk()
{
    m_result = true;
    DestroySystemObject();
}

// Edits already made stay in the map; the false result tells the opener not to use them.
void CAudioPluginIOWindow::OnCancel()
{
    m_result = false;
    DestroySystemObject();
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
