#pragma once

// The modal window in which the user routes a hosted plug-in's audio: for
// its inputs and for its outputs apart, either automatic (the plug-in keeps
// its own channels and takes the host's in order) or a number of plug-in
// channels, each fed by (or feeding) a chosen host channel or none.
//
// The window edits the processor I/O map it is given (the opener's copy) and
// applies nothing itself: Ok answers true, Cancel, Escape and the close box
// false, and the opener installs the edited copy when it wants to.
//
// Layout: a row "Audio Inputs:" with a list of the counts ("Automatic (N)"
// with the plug-in's current input count while automatic, else
// "Automatic"; then "0 Inputs", "1 Input", "2 Inputs", ... up to the inputs
// of the plug-in's main configuration), the same row for the outputs, then
// the "Input Channels" and "Output Channels" sections with one row per
// routed channel ("01." and a list "None", "Channel 1", ... of the host's
// channels; rows wrap into further columns past 420 pixels), then Ok
// (the default button) and Cancel.
//
// GUI thread only. The buttons' clicks are posted to the window's thread
// invoker, so the window closes after the click handling has returned.

#include "audio/dsp/ProcessorIOMap.h"
#include "audio/plugin/AudioPlugin.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"
#include "gui/DropDownList.h"
#include "gui/Events.h"
#include "gui/GroupLayoutCell.h"
#include "gui/WidgetLayoutCell.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/LightWidgets.h"
#include "gui/macos/Button.h"
#include "gui/macos/NativeWindow.h"
#include "gui/widgets/SysParamControls.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

class CAudioPluginIOWindow : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    typedef DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                            DataModel::Objects::CParamInfo, int, int>
        CCountParam;

    // The map must outlive the window; the processor tells the channels
    // the plug-in has.
    CAudioPluginIOWindow(DSP::CProcessorIOMap& map, const Plugin::IAudioProcessor& processor, int hostInputs,
                         int hostOutputs);
    CAudioPluginIOWindow(const CAudioPluginIOWindow&) = delete;
    CAudioPluginIOWindow& operator=(const CAudioPluginIOWindow&) = delete;
    ~CAudioPluginIOWindow() override;

    // Makes the native window (owned by the owner's, when one is given),
    // centres, shows and runs it modally; true when Ok ended the run.
    bool ShowModal(GUI::IWindow* owner = nullptr);

    bool CreateNative(GUI::NativeWindowHandle owner) override { return CreateNativeWindow(owner); }
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    // Builds the content (nothing without a content widget); true.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Takes the content down; the channel lists and the buttons stay.
    void OnClose(const GUI::IEvent& event) override;

    // The parts, for whoever looks at the window.
    CCountParam& GetInputsCountParam() { return m_inputsCount; }
    CCountParam& GetOutputsCountParam() { return m_outputsCount; }
    // Null while the window has no content.
    DataModel::GUIWidgets::CGUISysParamDropDownList* GetInputsCountList() const { return m_inputsCountList; }
    DataModel::GUIWidgets::CGUISysParamDropDownList* GetOutputsCountList() const { return m_outputsCountList; }
    int GetInputChannelListsCount() const { return static_cast<int>(m_inputLists.size()); }
    int GetOutputChannelListsCount() const { return static_cast<int>(m_outputLists.size()); }
    GUI::Widgets::CDropDownList& GetInputChannelList(int row) { return *m_inputLists[row]; }
    GUI::Widgets::CDropDownList& GetOutputChannelList(int row) { return *m_outputLists[row]; }
    // Whether the section title and row are shown (false without content).
    bool IsInputsTitleShown() const;
    bool IsOutputsTitleShown() const;
    bool IsInputRowShown(int row) const;
    bool IsOutputRowShown(int row) const;
    GUI::Widgets::CButton& GetOkButton() { return m_okButton; }
    GUI::Widgets::CButton& GetCancelButton() { return m_cancelButton; }

private:
    // A text label and the widget that hosts it.
    struct CLabel
    {
        explicit CLabel(const char* text);
        GUI::LightWidgets::CTextLightWidget label;
        GUI::CLightWidgetAdapter host;
    };

    // Runs its command later on the window's thread.
    class CPostedClick : public virtual Core::ICommand
    {
    public:
        CPostedClick(CAudioPluginIOWindow& window, void (CAudioPluginIOWindow::*method)());
        void Execute() override;

    private:
        CAudioPluginIOWindow& m_window;
        Core::TCommand<CAudioPluginIOWindow> m_inner;
    };

    typedef Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginIOWindow, int>> CRowCommand;

    GUI::CWidgetLayoutCell* AddLabel(Layout::CGroupLayoutCell& parent, const char* text, int width,
                                     const Layout::CLayoutOptions& options);
    DataModel::GUIWidgets::CGUISysParamDropDownList* AddCountRow(Layout::CGroupLayoutCell& root, const char* title,
                                                                 CCountParam& count, int current, int available,
                                                                 const char* itemFormat);
    Layout::CGroupLayoutCell* AddChannelSection(Layout::CGroupLayoutCell& row, const char* title,
                                                std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>>& lists,
                                                std::vector<Layout::CGroupLayoutCell*>& rows,
                                                Layout::CGroupLayoutCell*& titleCell);
    void DestroyContent();
    void UpdateChannelRows();
    void RefreshChannelLists();
    void OnInputsCountChanged();
    void OnOutputsCountChanged();
    void OnInputChannelSelected(int row);
    void OnOutputChannelSelected(int row);
    void OnOk();
    void OnCancel();

    DSP::CProcessorIOMap& m_map;
    const Plugin::IAudioProcessor& m_processor;
    int m_hostInputs;
    int m_hostOutputs;
    std::unique_ptr<GUI::CWidgetLayoutCell> m_root;
    std::vector<std::unique_ptr<CLabel>> m_labels;
    std::vector<std::unique_ptr<DataModel::GUIWidgets::CGUISysParamDropDownList>> m_countLists;
    DataModel::GUIWidgets::CGUISysParamDropDownList* m_inputsCountList = nullptr;
    DataModel::GUIWidgets::CGUISysParamDropDownList* m_outputsCountList = nullptr;
    CCountParam m_inputsCount;
    CCountParam m_outputsCount;
    Core::TCommand<CAudioPluginIOWindow> m_inputsCountCommand;
    Core::TCommand<CAudioPluginIOWindow> m_outputsCountCommand;
    std::vector<std::unique_ptr<CRowCommand>> m_inputCommands;
    std::vector<std::unique_ptr<CRowCommand>> m_outputCommands;
    CPostedClick m_okClick;
    CPostedClick m_cancelClick;
    GUI::Widgets::CButton m_okButton;
    GUI::Widgets::CButton m_cancelButton;
    bool m_result = false;
    bool m_refreshing = false;
    Layout::CGroupLayoutCell* m_inputsTitle = nullptr;
    Layout::CGroupLayoutCell* m_outputsTitle = nullptr;
    std::vector<Layout::CGroupLayoutCell*> m_inputRows;
    std::vector<Layout::CGroupLayoutCell*> m_outputRows;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> m_inputLists;
    std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> m_outputLists;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
