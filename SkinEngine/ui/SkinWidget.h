#pragma once

// The native-view widget that loads and runs one whole skin. A host hands
// it a skin file and a parent view; creating the widget's view loads the
// skin (both passes, with the state saved at the last close), destroying
// the view unloads it and keeps its state. The widget owns everything the
// skin needs: the loaded skin and its model, the reader and the UI factory,
// the message log of a load, and the timers that drive the skin. Every
// skin timer runs from one timer serializer, and the skin's asynchronous
// commands wait in a thread-invoker serializer that runs its queue every
// 50 ms on the GUI thread while a skin is loaded.
//
// Towards the host it offers the values the SKIN element gives, its loaded
// state, the window opacity, the skin's persistent state (ISerializable)
// and three events: the opacity changed, the skin's state changed (always
// fired on the GUI thread, after the change) and an edit gesture that
// changed a value has ended (with one undo snapshot).
//
// GUI thread only; nothing is locked here.

#include "SkinEngine/bindings/SkinHosts.h"
#include "SkinEngine/reader/ModelState.h"
#include "SkinEngine/reader/SkinModelExposure.h"
#include "SkinEngine/reader/SkinParser.h"
#include "SkinEngine/ui/SkinData.h"
#include "SkinEngine/ui/SkinUIFactory.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/system/ThreadInvokerSerializer.h"
#include "foundation/system/ThreadedTimer.h"
#include "foundation/system/TimerSerializer.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/CustomWidget.h"
#include "gui/Events.h"
#include "serialization/DataStream.h"
#include "serialization/UndoHistory.h"

#include <atomic>
#include <memory>

namespace Tavrel {
namespace AppEngine {

// The log of a skin widget. It keeps the messages of a pre-parse or a load
// for the loading report. While the loaded skin runs, what the skin logs (a
// script aborted at the engine's limits, a script exception) goes on as it
// comes to the report target, or to the system's log when there is none,
// and is not kept.
class CSkinWidgetLog : public CoreUtilities::CMemMessageLog
{
public:
    void Log(int type, const char* text, uint32_t level) override;
    // From now on messages go on to `target` (null: the system's log).
    void StartRunning(Core::IMessageLog* target);
    // From now on messages are kept again.
    void StopRunning() { m_running = false; }
    bool IsRunning() const { return m_running; }

private:
    bool m_running = false;
    Core::IMessageLog* m_target = nullptr;
};

// Right clicks (and left clicks with Control) run the skin's right-click
// action, else the host's default one; every other mouse event goes to
// the widget's default target.
class CSkinWidgetMouseTarget : public GUI::CMouseTarget
{
public:
    explicit CSkinWidgetMouseTarget(GUI::IMouseTarget* target) : GUI::CMouseTarget(target) {}

    void OnLeftClick(const GUI::IMouseEvent& event) override;
    void OnRightClick(const GUI::IMouseEvent& event) override;

    void SetAction(DataModel::Objects::IConstAction* action) { m_action = action; }
    void SetDefaultAction(DataModel::Objects::IConstAction* action) { m_defaultAction = action; }
    // The action a right click runs, or null.
    DataModel::Objects::IConstAction* GetAction() const
    {
        return m_action != nullptr ? m_action : m_defaultAction;
    }

private:
    DataModel::Objects::IConstAction* m_action = nullptr;
    DataModel::Objects::IConstAction* m_defaultAction = nullptr;
};

class CGUISkinWidget : public GUI::CCustomWidget,
                       public virtual ISkinWidget,
                       public virtual Serialization::ISerializable,
                       public GUI::CWidgetEventsTarget
{
public:
    CGUISkinWidget();
    CGUISkinWidget(const CGUISkinWidget&) = delete;
    CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;
    ~CGUISkinWidget() override;

    // --- ISkinWidget -----------------------------------------------------------
    GUI::IWidget* GetWidget() override { return this; }
    GUI::ILightWidget* GetLightWidget() override { return nullptr; }
    void SetAuthor(const char* text) override { m_author = text; }
    void SetComment(const char* text) override { m_comment = text; }
    void SetName(const char* text) override { m_name = text; }
    void SetLanguageVersion(const char* text) override { m_languageVersion = text; }
    void SetEngineVersion(const char* text) override { m_engineVersion = text; }
    void SetShowInfo(bool show) override { m_showInfo = show; }
    void SetShowWarnings(bool show) override { m_showWarnings = show; }
    const ISkinUI* GetSkinUI() const override { return &m_skin; }
    ISkinUI* GetSkinUI() override { return &m_skin; }
    // 1 and 2 drive the skin's timers from the timer thread, anything else
    // from the widget's own run-loop timer.
    void SetRefreshPriority(int priority) override;
    bool IsLoaded() const override { return m_loaded; }
    Core::IEventProvider& GetLoadedEvent() override { return m_loadedEvent; }
    // The widget's look from then on; its size follows the widget's.
    void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
    // Without a window the value is only kept. With one, its alpha becomes
    // (x * 220 + 35.5) / 255 (never fully transparent) and a change fires
    // the opacity-changed event. An opaque window reads 1.
    void SetWindowOpacity(double opacity) override;
    double GetWindowOpacity() const override;
    void SetRightClickAction(DataModel::Objects::IConstAction* action) override { m_mouse.SetAction(action); }
    DataModel::Objects::IConstAction* GetRightClickAction() const override { return m_mouse.GetAction(); }

    // --- Host settings and readings ---------------------------------------------
    const char* GetAuthor() const { return m_author.GetString(); }
    const char* GetComment() const { return m_comment.GetString(); }
    const char* GetName() const { return m_name.GetString(); }
    const char* GetLanguageVersion() const { return m_languageVersion.GetString(); }
    const char* GetEngineVersion() const { return m_engineVersion.GetString(); }
    Graphics::I2DGraphics* GetBackgroundGraphics() const { return m_background; }
    void SetShowLoadingReport(bool show) { m_showLoadingReport = show; }
    void SetDefaultRightClickAction(DataModel::Objects::IConstAction* action)
    {
        m_mouse.SetDefaultAction(action);
    }
    void SetUndoHistory(Serialization::IHistoryManager* history) { m_undoHistory = history; }
    // Receives a copy of every message of each pre-parse and load, before
    // the widget's own log is cleared, and what the skin logs while it runs
    // (not owned; null: none).
    void SetReportTarget(Core::IMessageLog* target) { m_reportTarget = target; }
    Core::IEventProvider& GetOpacityChangedEvent() { return m_opacityChangedEvent; }
    Core::IEventProvider& GetStateChangedEvent() { return m_stateChangedEvent; }
    Core::IEventProvider& GetStateModifiedEvent() { return m_stateModifiedEvent; }
    CSkinUIFactory& GetUIFactory() { return m_factory; }
    const char* GetSkinFile() const { return m_skinFile.GetString(); }

    // Posts the state-changed event to the GUI thread (nothing without a
    // view); a post still queued when the widget goes is dropped.
    void NotifyStateChanged();
    // A value changed during an edit gesture.
    void FlagStateModified() { m_modified = true; }
    void ReapplyOpacity() { SetWindowOpacity(m_opacity); }
    // Fires the state-changed event now.
    void FireStateChanged() { m_stateChangedEvent.Notify(); }

    // The ids the skin requires (the model's set), or null when the
    // pre-parse failed; the next load skips its own pre-parse.
    CSkinModelExposure* PreParseSkin(const char* path);
    // Creates the view in the parent, which loads the skin; false (and no
    // view) when the load failed.
    bool Open(GUI::IWidget& parent, const char* path, bool visible);
    // A new file reloads the skin in the same parent, keeping its state.
    void SetSkinFile(const char* path);
    // Reads the object "state" of a stream into the snapshot; true.
    bool ReadState(const Serialization::IReadDataStream& stream, CModelState& snapshot) const;
    // Applies a state to the model without flagging the skin as modified.
    void ApplyState(const CModelState& snapshot, bool incremental);

    // --- ISerializable -----------------------------------------------------------
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // --- The widget --------------------------------------------------------------
    Graphics::I2DGraphics* GetGraphics() override { return m_background; }
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }
    // The view was created: the skin loads; false when it failed.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // The view closes: the state is saved, the skin unloaded.
    void OnClose(const GUI::IEvent& event) override;
    void OnMovedToWindow(GUI::INativeEvent& event) override;
    void SetSize(const Core::C2DSize& size) override;

private:
    bool LoadSkin(const GUI::IWindowCreateEvent& event);
    void Unload();
    // The loading report (when shown) and the copy for the report target.
    void ShowReport(const char* path);
    void OnSkinEditBegin() { m_modified = false; }
    // The posted half of NotifyStateChanged, on the GUI thread.
    void FirePostedStateChanged()
    {
        if (GetNativeHandle() != nullptr)
            FireStateChanged();
    }
    void OnSkinEditEnd();
    void SaveModelState() const;

    CSkinWidgetLog m_log;
    Graphics::I2DGraphics* m_background = nullptr;

public:
    Core::TCommand<CGUISkinWidget> announceChangeCommand;
    Core::TCommand<CGUISkinWidget> modifiedFlagCommand;

private:
    Core::TCommand<CGUISkinWidget> m_editBeginCommand;
    Core::TCommand<CGUISkinWidget> m_editEndCommand;
    // Set by value changes, which the plug-in's model announces on its own
    // thread, and read and cleared by the gestures on the GUI thread.
    std::atomic<bool> m_modified{false};
    // Whether the view exists, for the threads that post state changes (the
    // view's handle itself is the GUI thread's).
    std::atomic<bool> m_viewOpen{false};
    Core::CCharString m_skinFile;
    Core::CCharString m_author;
    Core::CCharString m_name;
    Core::CCharString m_comment;
    Core::CCharString m_languageVersion;
    Core::CCharString m_engineVersion;
    bool m_showWarnings = true;
    bool m_showInfo = false;
    bool m_showLoadingReport = true;
    bool m_loaded = false;
    Core::CEventProvider m_loadedEvent;
    Core::CEventProvider m_stateChangedEvent;
    Core::CEventProvider m_opacityChangedEvent;
    System::CThreadedTimer m_threadedTimer;
    System::CTimerSerializer m_timerSerializer;
    System::CThreadInvokerSerializer m_invokerSerializer;
    CSkinWidgetMouseTarget m_mouse;
    CGUISkinData m_skin;
    CSkinParser m_parser;
    CSkinUIFactory m_factory;
    double m_opacity = 1.0;
    Serialization::IHistoryManager* m_undoHistory = nullptr;
    Core::IMessageLog* m_reportTarget = nullptr;
    Core::CEventProvider m_stateModifiedEvent;
    mutable CModelState m_savedState;
    // Shared with the posted state-changed commands; cleared at teardown.
    std::shared_ptr<CGUISkinWidget*> m_postToken;
};

} // namespace AppEngine
} // namespace Tavrel
