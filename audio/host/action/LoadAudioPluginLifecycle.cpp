// The slot's lifecycle: following the plug-in property, the editor window,
// and the undo tracking of the hosted plug-in's parameters.

#include "audio/host/action/LoadAudioPluginAction.h"

#include "audio/host/action/HostedSlot.h"
#include "gui/NativeFacade.h"
#include "audio/host/windows/PluginEditorWindow.h"

#include <algorithm>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

// A missing parameter reads as off, and so does exactly 0.0; every other value is on.
bool IsOn(const DataModel::IConstCaptureParam* param) { return param != nullptr && param->GetValue() != 0.0; }

// Sets the parameter, when there is one, without an edit gesture.
void SetPlain(DataModel::ICaptureParam* param, double value)
{
    if (param != nullptr)
        param->SetValue(value);
}

} // namespace

// ---------------------------------------------------------------------------
// What the slot holds

const IAudioPluginPropertyValue* CLoadAudioPluginAction::GetPluginValue() const
{
    // Null means either that the slot has no property or that the property's value names no
    // plug-in. OnPluginPropertyChanged tells the two apart by testing m_pluginProperty itself.
    if (m_pluginProperty == nullptr)
        return nullptr;
    return Runtime::QueryInterface<IAudioPluginPropertyValue>(
        static_cast<const Runtime::IDynamicObject*>(&m_pluginProperty->GetValue()));
}

Plugin::IAudioPlugin* CLoadAudioPluginAction::GetRunningPlugin() const
{
    // The item can be set and still yield no plug-in, so callers test this result rather than
    // m_pluginItem.
    return m_pluginItem != nullptr ? m_pluginItem->GetValue() : nullptr;
}

// Moves the slot from its old plug-in to the one the property now names: detach the old item,
// retain and connect the new one, refresh the status parameters, then restore the editor. It also
// runs for a slot without a property, which then only lets go of what it held.
void CLoadAudioPluginAction::OnPluginPropertyChanged()
{
    // Read before anything is taken down, because the steps below can clear both the parameter and
    // the window. If the parameter is on while no plug-in runs, the editor opens as soon as one is
    // loaded.
    const bool wasShown = m_pluginShowEditorParam != nullptr
                              ? IsOn(m_pluginShowEditorParam)
                              : m_editorWindow != nullptr && m_editorWindow->HasSystemObject();
    const IAudioPluginPropertyValue* value = GetPluginValue();
    IPluginItem* newItem = value != nullptr ? value->GetPluginItem() : nullptr;
    // True only while a property is connected. When the property itself is gone the window object
    // and its stored place are kept, so losing the connection does not wipe the saved position.
    const bool noNewPlugin = m_pluginProperty != nullptr && newItem == nullptr;

    // A copy that shares the running plug-in changes nothing.
    if (value != nullptr && newItem != nullptr && newItem == m_pluginItem)
        return;

    if (m_pluginItem != nullptr)
    {
        if (m_editorWindow != nullptr && noNewPlugin)
        {
            DeleteEditorWindow();
            // One change of the skin state: the window's place and
            // visibility are forgotten together.
            if (m_skinStateCapture != nullptr)
                m_skinStateCapture->BeginCapture();
            if (m_pluginEditorHPositionParam != nullptr)
                SetInGesture(*m_pluginEditorHPositionParam, kPositionNotSet);
            if (m_pluginEditorVPositionParam != nullptr)
                SetInGesture(*m_pluginEditorVPositionParam, kPositionNotSet);
            // This opens the skin state's capture again inside the one begun above, so each
            // BeginCapture here needs its own EndCapture.
            ClearShowEditorInGesture();
            if (m_skinStateCapture != nullptr)
                m_skinStateCapture->EndCapture();
        }
        else if (m_editorWindow != nullptr)
            m_editorWindow->SetEditor(nullptr, nullptr, nullptr);
        // Either branch above has already taken the editor out of the window. DetachPlugin
        // destroys the generic editor and releases the plug-in, so it has to come after them.
        DetachPlugin();
    }

    if (m_pluginProperty != nullptr && value != nullptr)
    {
        m_pluginItem = newItem;
        // The slot owns one reference to the item, given back in DetachPlugin.
        if (m_pluginItem != nullptr)
            m_pluginItem->Retain();
    }

    if (Plugin::IAudioPlugin* plugin = GetRunningPlugin())
    {
        ConnectHostedParams(true);
        SetPlain(m_pluginErrorParam, 0.0);
        // The plug-in's own bypass state wins at load; later changes go the other way, through
        // OnBypassChanged.
        SetPlain(m_pluginBypassParam, plugin->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
        // DetachPlugin clears learn mode, so this holds only if learning was switched on while the
        // slot had no item. The learners must exist before ConnectMappedParameters, which disarms
        // those whose parameter is already mapped.
        if (m_learnMode)
            StartLearning();
        ConnectMappedParameters();
    }
    else if (m_pluginProperty != nullptr)
    {
        // A value without a running plug-in is an error (1.0); no value at all is just an empty
        // slot (0.0). UpdatePluginName draws the same line between its two texts.
        SetPlain(m_pluginErrorParam, value != nullptr ? 1.0 : 0.0);
        SetPlain(m_pluginBypassParam, 0.0);
    }

    UpdatePluginName();
    SetPlain(m_pluginLoadedParam, GetRunningPlugin() != nullptr ? 1.0 : 0.0);

    if (GetRunningPlugin() != nullptr)
    {
        if (wasShown && m_skinWidget != nullptr)
            OpenEditor(m_skinWidget->GetNativeWindow());
        else if (m_editorWindow != nullptr)
            m_editorWindow->DestroySystemObject();
    }
}

// Undoes everything tied to the current plug-in. The listeners and the hosted events must be
// disconnected while m_pluginItem is still held, since they reach into the plug-in's parameters.
void CLoadAudioPluginAction::DetachPlugin()
{
    m_learnMode = false;
    // Learners go first: DisconnectMappedParameters arms every learner it still finds, and an
    // armed one maps its parameter at the next change it is told of.
    StopLearning();
    DisconnectMappedParameters();
    m_genericEditor.reset();
    ConnectHostedParams(false);
    if (m_pluginItem != nullptr)
        m_pluginItem->Release();
    m_pluginItem = nullptr;
    // The hosted handlers may run on any thread, hence the lock. A gesture left open by the old
    // plug-in must not be carried over: with a count of 1 left behind, the next gesture would go
    // 2, then 1, and never reach the 0 that commits.
    Core::CAutoLock guard(m_lock);
    m_openGestureCount = 0;
    m_stateChanged = false;
}

// The same three commands serve all hosted parameters, so the handlers cannot tell which one fired
// and keep a single count for the whole plug-in. Without a running plug-in this does nothing, so
// it must run before the item is dropped.
void CLoadAudioPluginAction::ConnectHostedParams(bool connect)
{
    Plugin::IAudioPlugin* plugin = GetRunningPlugin();
    if (plugin == nullptr)
        return;
    auto& params = plugin->GetAudioProcessor().GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
        auto& param = params.GetItem(i);
        if (connect)
        {
            param.GetBeginCaptureEvent().Connect(m_hostedBeginCaptureCommand);
            param.GetValueChangedEvent().Connect(m_hostedValueChangedCommand);
            param.GetEndCaptureEvent().Connect(m_hostedEndCaptureCommand);
        }
        else
        {
            param.GetBeginCaptureEvent().DisconnectAll(&m_hostedBeginCaptureCommand);
            param.GetValueChangedEvent().DisconnectAll(&m_hostedValueChangedCommand);
            param.GetEndCaptureEvent().DisconnectAll(&m_hostedEndCaptureCommand);
        }
    }
}

void CLoadAudioPluginAction::UpdatePluginName()
{
    if (m_pluginNameString == nullptr)
        return;
    if (Plugin::IAudioPlugin* plugin = GetRunningPlugin())
    {
        Core::CCharString prefix(m_displayPrefix);
        Core::CCharString name(plugin->GetProductInfo().GetName());
        // A non-empty custom name replaces the product name and extends the window's prefix: a
        // display prefix of "A / " and the name "Lead" give "A / Lead / ".
        if (m_pluginCustomNameString != nullptr && Core::CCharString::SafeLength(m_pluginCustomNameString->GetValue()) > 0)
        {
            name = m_pluginCustomNameString->GetValue();
            prefix.Append(name);
            prefix.Append(" / ");
        }
        m_pluginNameString->SetValue(name.GetString());
        if (m_editorWindow != nullptr)
            m_editorWindow->SetTitlePrefix(prefix.GetString());
    }
    else if (m_pluginProperty != nullptr)
        m_pluginNameString->SetValue(GetPluginValue() != nullptr ? "Plug-In Missing!" : "No Plug-in");
}

// ---------------------------------------------------------------------------
// The editor window

void CLoadAudioPluginAction::DeleteEditorWindow()
{
    if (m_editorWindow == nullptr)
        return;
    // Disconnected before the window is destroyed, so that its teardown cannot come back as a user
    // closing or moving it.
    m_editorWindow->GetClosedEventProvider().DisconnectAll(&m_editorClosedCommand);
    m_editorWindow->GetFrameChangedEventProvider().DisconnectAll(&m_editorMovedCommand);
    m_editorWindow->DestroySystemObject();
    delete m_editorWindow;
    m_editorWindow = nullptr;
}

void CLoadAudioPluginAction::ClearShowEditorInGesture()
{
    if (m_pluginShowEditorParam == nullptr)
        return;
    // Saved and restored rather than set to true, so a caller that had already switched following
    // off keeps it off. While it is off, OnShowEditorChanged ignores the write below.
    const bool follow = m_followShowEditorParam;
    m_followShowEditorParam = false;
    if (m_skinStateCapture != nullptr)
        m_skinStateCapture->BeginCapture();
    SetInGesture(*m_pluginShowEditorParam, 0.0);
    if (m_skinStateCapture != nullptr)
        m_skinStateCapture->EndCapture();
    m_followShowEditorParam = follow;
}

bool CLoadAudioPluginAction::IsEditorShown() const
{
    // The parameter outranks the window, so this can be true with no window open, for instance
    // while no plug-in runs.
    if (m_pluginShowEditorParam != nullptr)
        return IsOn(m_pluginShowEditorParam);
    return m_editorWindow != nullptr && m_editorWindow->HasSystemObject();
}

// Creates the window on first use and reuses it afterwards; without a running plug-in it does
// nothing.
void CLoadAudioPluginAction::OpenEditor(GUI::NativeWindowHandle owner)
{
    Plugin::IAudioPlugin* plugin = GetRunningPlugin();
    if (plugin == nullptr)
        return;
    if (m_editorWindow == nullptr)
    {
        m_editorWindow = new CPluginEditorWindow();
        m_editorWindow->GetClosedEventProvider().Connect(m_editorClosedCommand);
        m_editorWindow->GetFrameChangedEventProvider().Connect(m_editorMovedCommand);
        m_editorWindow->SetTitlePrefix(m_displayPrefix.GetString());
    }
    m_editorWindow->SetVisible(false);
    // Setting the editor can change the frame. With the handler connected, OnEditorWindowMoved
    // would store that interim place over the saved one before PositionEditorWindow has read it.
    m_editorWindow->GetFrameChangedEventProvider().DisconnectAll(&m_editorMovedCommand);
    m_editorWindow->SetEditor(GetPluginEditor(*plugin), &plugin->GetProductInfo(), owner);
    m_editorWindow->GetFrameChangedEventProvider().Connect(m_editorMovedCommand);
    PositionEditorWindow();
    if (m_pluginCustomNameString != nullptr && Core::CCharString::SafeLength(m_pluginCustomNameString->GetValue()) > 0)
    {
        Core::CCharString prefix(m_displayPrefix);
        prefix.Append(m_pluginCustomNameString->GetValue());
        prefix.Append(" / ");
        m_editorWindow->SetTitlePrefix(prefix.GetString());
    }
    // While the alive parameter is 0 the window stays hidden and unplaced; OnAliveChanged does
    // both later.
    if (m_aliveParam == nullptr || m_aliveParam->GetValue() != 0.0)
        m_editorWindow->SetVisible(true);
}

// The plug-in's own editor comes first. The generic one needs a skin path, is made once, and is
// kept until DetachPlugin, because it is built for this one plug-in. The result may be null.
Plugin::IPluginEditor* CLoadAudioPluginAction::GetPluginEditor(Plugin::IAudioPlugin& plugin)
{
    if (Plugin::IPluginEditor* own = plugin.GetEditor())
        return own;
    if (m_genericEditorSkinPath.GetLength() == 0)
        return nullptr;
    if (m_genericEditor == nullptr && m_genericEditorMaker)
        m_genericEditor.reset(m_genericEditorMaker(plugin, m_genericEditorSkinPath.GetString()));
    return m_genericEditor != nullptr ? m_genericEditor->GetEditor() : nullptr;
}

void CLoadAudioPluginAction::PositionEditorWindow()
{
    if (m_editorWindow == nullptr || (m_aliveParam != nullptr && m_aliveParam->GetValue() == 0.0))
        return;
    const Core::C2DPoint current = m_editorWindow->GetPosition();
    // An axis without a parameter keeps its current coordinate. With both missing, target equals
    // current and the window is not touched.
    Core::C2DPoint target = current;
    if (m_pluginEditorHPositionParam != nullptr)
        target.x = static_cast<std::int32_t>(m_pluginEditorHPositionParam->GetValue());
    if (m_pluginEditorVPositionParam != nullptr)
        target.y = static_cast<std::int32_t>(m_pluginEditorVPositionParam->GetValue());
    if (target.x == current.x && target.y == current.y)
        return;
    // The move made here must not be recorded as the user's. After centring, the parameters
    // therefore still hold kPositionNotSet.
    m_editorWindow->GetFrameChangedEventProvider().DisconnectAll(&m_editorMovedCommand);
    // One unset axis is enough to centre the window on both.
    if (target.x == kPositionNotSet || target.y == kPositionNotSet)
        GUI::CenterWindow(*m_editorWindow);
    else
        m_editorWindow->SetPosition(target);
    m_editorWindow->GetFrameChangedEventProvider().Connect(m_editorMovedCommand);
}

void CLoadAudioPluginAction::OnEditorWindowMoved()
{
    if (m_editorWindow == nullptr)
        return;
    const Core::C2DPoint position = m_editorWindow->GetPosition();
    CParam* horizontal = m_pluginEditorHPositionParam;
    CParam* vertical = m_pluginEditorVPositionParam;
    // The frame also changes when the editor resizes the window in place.
    const bool sameX = horizontal == nullptr || static_cast<std::int32_t>(horizontal->GetValue()) == position.x;
    // A missing parameter counts as unchanged, so it never causes a write by itself.
    const bool sameY = vertical == nullptr || static_cast<std::int32_t>(vertical->GetValue()) == position.y;
    if (sameX && sameY)
        return;
    // Without them PositionEditorWindow leaves the window where it is.
    m_pluginEditorHPositionParam = nullptr;
    m_pluginEditorVPositionParam = nullptr;
    // The two axes are written one after the other. For a move from (100, 100) to (140, 130),
    // repositioning after the first write would use the old y and pull the window to (140, 100).
    if (horizontal != nullptr)
        SetInGesture(*horizontal, position.x);
    if (vertical != nullptr)
        SetInGesture(*vertical, position.y);
    m_pluginEditorHPositionParam = horizontal;
    m_pluginEditorVPositionParam = vertical;
}

// The window object is kept for the next OpenEditor; only the parameter is turned off, without
// OnShowEditorChanged acting on the window that is closing.
void CLoadAudioPluginAction::OnEditorWindowClosed() { ClearShowEditorInGesture(); }

void CLoadAudioPluginAction::OnShowEditorChanged()
{
    if (m_pluginShowEditorParam == nullptr || !m_followShowEditorParam || GetRunningPlugin() == nullptr)
        return;
    // On without a skin widget is handled like off, since there is no native window to own the
    // editor.
    if (IsOn(m_pluginShowEditorParam) && m_skinWidget != nullptr)
        OpenEditor(m_skinWidget->GetNativeWindow());
    else if (m_editorWindow != nullptr)
        m_editorWindow->DestroySystemObject();
}

void CLoadAudioPluginAction::ShowEditor(bool show, bool updateShowParameter)
{
    if (GetRunningPlugin() != nullptr)
    {
        if (show && m_skinWidget != nullptr)
            OpenEditor(m_skinWidget->GetNativeWindow());
        else if (m_editorWindow != nullptr)
            m_editorWindow->DestroySystemObject();
    }
    if (m_pluginShowEditorParam != nullptr && updateShowParameter)
    {
        const bool follow = m_followShowEditorParam;
        // The window has been dealt with above, so OnShowEditorChanged must not open or destroy it
        // a second time.
        m_followShowEditorParam = false;
        // A request to show without a running plug-in stores 0.0.
        SetInGesture(*m_pluginShowEditorParam, show && GetRunningPlugin() != nullptr ? 1.0 : 0.0);
        m_followShowEditorParam = follow;
    }
}

void CLoadAudioPluginAction::OnAliveChanged()
{
    if (m_aliveParam == nullptr || m_editorWindow == nullptr || m_aliveParam->GetValue() == 0.0)
        return;
    // Placed before it is shown, because PositionEditorWindow returned early while the parameter
    // was 0.
    PositionEditorWindow();
    m_editorWindow->SetVisible(true);
}

void CLoadAudioPluginAction::OnBypassChanged()
{
    Plugin::IAudioPlugin* plugin = GetRunningPlugin();
    if (m_pluginBypassParam == nullptr || plugin == nullptr)
        return;
    plugin->GetAudioProcessor().SetBypass(IsOn(m_pluginBypassParam));
}

void CLoadAudioPluginAction::OnSkinWidgetMoved()
{
    if (m_editorWindow == nullptr || !m_editorWindow->HasSystemObject() || m_skinWidget == nullptr)
        return;
    GUI::NativeWindowHandle owner = m_skinWidget->GetNativeWindow();
    // Without a native window to attach to, the editor keeps its previous owner.
    if (owner == nullptr)
        return;
    m_editorWindow->SetOwnerWindow(owner);
    m_editorWindow->BringToFront();
}

void CLoadAudioPluginAction::OnTrackUndoChanged()
{
    const bool track = IsOn(m_trackPluginUndoParam);
    // OnHostedParamEndCapture reads this copy on whichever thread the plug-in uses, so the
    // parameter itself is read only here.
    Core::CAutoLock guard(m_lock);
    m_trackUndo = track;
}

// ---------------------------------------------------------------------------
// Undo tracking of the hosted parameters (any thread)

void CLoadAudioPluginAction::RunOnModelThread(void (CLoadAudioPluginAction::*operation)())
{
    System::IThreadInvoker* invoker = nullptr;
    CToken token;
    {
        // Only the copies are taken under the lock. The operation may run at once below, and
        // CommitStateChange takes the same lock.
        Core::CAutoLock guard(m_lock);
        invoker = m_modelThreadInvoker;
        token = m_token;
    }
    if (invoker == nullptr || token == nullptr)
        return;
    if (invoker->IsInvokerThread())
        (this->*operation)();
    else
        invoker->InvokeAsync(new Core::TGuardedCommand<CLoadAudioPluginAction>(std::move(token), operation), true);
}

void CLoadAudioPluginAction::OnHostedParamBeginCapture()
{
    Core::CAutoLock guard(m_lock);
    // Gestures on several parameters may overlap: two of them count 1, 2, 1, 0, and only the last
    // end can commit.
    ++m_openGestureCount;
}

void CLoadAudioPluginAction::OnHostedParamValueChanged()
{
    {
        Core::CAutoLock guard(m_lock);
        // Only the first change since the flag was last cleared sends a notification; a long drag
        // does not flood the model thread.
        if (m_stateChanged)
            return;
        m_stateChanged = true;
    }
    RunOnModelThread(&CLoadAudioPluginAction::NotifyStateChanged);
}

void CLoadAudioPluginAction::OnHostedParamEndCapture()
{
    bool commit = false;
    {
        Core::CAutoLock guard(m_lock);
        // An end whose begin was not counted, such as one begun before the slot connected, stays
        // at 0 instead of going to -1.
        m_openGestureCount = std::max(m_openGestureCount - 1, 0);
        commit = m_openGestureCount == 0 && m_trackUndo;
    }
    if (commit)
        RunOnModelThread(&CLoadAudioPluginAction::CommitStateChange);
}

void CLoadAudioPluginAction::NotifyStateChanged()
{
    if (m_stateChangedCommand != nullptr)
        m_stateChangedCommand->Execute();
}

// Runs on the model thread, possibly some time after the gesture ended, so tracking and the open
// gesture count are both checked again.
void CLoadAudioPluginAction::CommitStateChange()
{
    if (!m_trackUndo)
        return;
    bool changed = false;
    {
        Core::CAutoLock guard(m_lock);
        if (m_openGestureCount != 0)
        {
            m_stateChanged = false;
            return;
        }
        // Read and cleared in one locked step, so a change arriving afterwards sets the flag anew.
        // A gesture that changed no value ends here without a capture.
        changed = m_stateChanged;
        m_stateChanged = false;
    }
    if (!changed)
        return;
    if (m_skinStateCapture != nullptr)
        m_skinStateCapture->BeginCapture();
    // Called inside the capture, so that what the command does to the skin state belongs to this
    // one change.
    NotifyStateChanged();
    if (m_skinStateCapture != nullptr)
        m_skinStateCapture->EndCapture();
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel
