/*
 * Hosts one skin in a native widget and carries its state from one creation of the view to the
 * next. OnCreate loads the skin file through the factory, applying the saved state; only an
 * error-free load starts the command queue and connects the model's change events. OnClose takes a
 * snapshot of the model and then unloads, so a later creation resumes from it. The log collects
 * messages while a skin loads, for the report and the error count, and passes them on while the
 * skin runs. Value changes set a flag that the end of an edit turns into a notification and an
 * undo step.
 */
#include "SkinEngine/ui/SkinWidget.h"

#include "SkinEngine/reader/SkinLoadingReport.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "gui/NativeFacade.h"
#include "foundation/runtime/InterfaceObject.h"
#include "foundation/system/SystemLog.h"
#include "gui/macos/ResourcesManager.h"

#include <cstring>
#include <string>

namespace Tavrel {
namespace AppEngine {

namespace {

// The skin's queue of asynchronous commands runs this often.
const int kInvokerPeriodMs = 50;


// An object of the skin's dictionary that offers one face of the widget,
// not owned.
template <class Face>
bool AddWidgetFace(ISkinModel& model, const char* name, Face* face)
{
    // The entry is registered under exactly the type Face, so the template argument decides which
    // interface a lookup on it finds.
    auto* entry = new Runtime::CDynamicObject(1);
    Runtime::AddInterface<Face>(*entry, face);
    return model.GetObjectsDictionary().AddObject(name, entry, true);
}

} // namespace

// ---------------------------------------------------------------------------
// The log

void CSkinWidgetLog::Log(int type, const char* text, uint32_t level)
{
    // Until StartRunning the messages are kept, because LoadSkin and PreParseSkin count the errors
    // among them. While running, they go to the target; without one, errors and warnings reach the
    // system log and other types are dropped.
    if (!m_running)
    {
        CoreUtilities::CMemMessageLog::Log(type, text, level);
        return;
    }
    if (m_target != nullptr)
        m_target->Log(type, text, level);
    else if (type == kError || type == kWarning)
        System::LogToSystem(type == kError ? System::ESystemLogLevel::kError : System::ESystemLogLevel::kWarning,
                            "Skin: %s", text != nullptr ? text : "");
}

void CSkinWidgetLog::StartRunning(Core::IMessageLog* target)
{
    m_target = target;
    m_running = true;
}

// ---------------------------------------------------------------------------
// Right clicks

void CSkinWidgetMouseTarget::OnLeftClick(const GUI::IMouseEvent& event)
{
    // A left click with Control held counts as a right click, as is usual on macOS.
    if (event.IsModifierDown(GUI::kModifierControl))
        OnRightClick(event);
}

void CSkinWidgetMouseTarget::OnRightClick(const GUI::IMouseEvent&)
{
    if (DataModel::Objects::IConstAction* action = GetAction())
        action->Execute();
}

// ---------------------------------------------------------------------------
// Construction

CGUISkinWidget::CGUISkinWidget()
    : GUI::CWidgetEventsTarget(*GUI::CCustomWidget::GetEventsTarget()), announceChangeCommand(this, &CGUISkinWidget::NotifyStateChanged),
      modifiedFlagCommand(this, &CGUISkinWidget::FlagStateModified),
      m_editBeginCommand(this, &CGUISkinWidget::OnSkinEditBegin), m_editEndCommand(this, &CGUISkinWidget::OnSkinEditEnd),
      m_threadedTimer(GUI::CCustomWidget::GetThreadInvoker(), false),
      m_timerSerializer(GUI::CCustomWidget::GetTimerProvider()),
      m_invokerSerializer(GUI::CCustomWidget::GetThreadInvoker(), &m_timerSerializer, kInvokerPeriodMs),
      m_mouse(GUI::CCustomWidget::GetMouseTarget()), m_skin(&m_timerSerializer, &m_invokerSerializer, &m_log),
      m_parser(&m_log), m_factory(&m_log, &m_parser, this, nullptr, nullptr),
      m_postToken(std::make_shared<CGUISkinWidget*>(this))
{
    // The queue stays stopped until LoadSkin has succeeded, so no queued command runs against a
    // half-built skin.
    m_invokerSerializer.Stop();
    m_skin.GetBeginCaptureEvent().Connect(m_editBeginCommand);
    m_skin.GetEndCaptureEvent().Connect(m_editEndCommand);
}

// The token is emptied first, because commands posted by NotifyStateChanged share it and may still
// be waiting when the widget is gone. Unload may already have run from OnClose; m_loaded then
// keeps it from notifying a second time.
CGUISkinWidget::~CGUISkinWidget()
{
    *m_postToken = nullptr;
    m_skin.GetBeginCaptureEvent().DisconnectAll(&m_editBeginCommand);
    m_skin.GetEndCaptureEvent().DisconnectAll(&m_editEndCommand);
    Unload();
    delete m_background;
    m_background = nullptr;
    m_timerSerializer.SetEnabled(false);
    GUI::CResourcesManager::GetInstance().ReleaseResources(false);
}

// ---------------------------------------------------------------------------
// Values of the skin

void CGUISkinWidget::SetRefreshPriority(int priority)
{
    if (priority == m_skin.GetRefreshPriority())
        return;
    m_skin.SetRefreshPriority(priority);
    // Priorities 1 and 2 tick on the threaded timer, others on the GUI timer. Only the provider
    // behind m_timerSerializer is swapped, so the skin and the command queue keep the pointer they
    // were built with.
    if (priority == 1 || priority == 2)
        m_timerSerializer.SetTimerProvider(&m_threadedTimer);
    else
        m_timerSerializer.SetTimerProvider(GUI::CCustomWidget::GetTimerProvider());
}

void CGUISkinWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
    // The widget owns the graphics from here on; null just removes the old background.
    delete m_background;
    m_background = graphics;
    if (m_background != nullptr)
        m_background->SetSize(GetSize());
}

void CGUISkinWidget::SetSize(const Core::C2DSize& size)
{
    GUI::CCustomWidget::SetSize(size);
    if (m_background != nullptr)
        m_background->SetSize(size);
}

void CGUISkinWidget::SetWindowOpacity(double opacity)
{
    const double previous = m_opacity;
    m_opacity = opacity;
    GUI::NativeWindowHandle window = GetNativeHandle() != nullptr ? GetNativeWindow() : nullptr;
    if (window == nullptr)
        return;
    // Maps 0..1 onto about 0.14..1, so even opacity 0 leaves the window faintly visible: 0 gives
    // 35.5/255 = 0.14 and 0.5 gives 145.5/255 = 0.57. Without a window the value is only stored,
    // and no event is sent.
    GUI::SetNativeWindowAlpha(window, static_cast<float>(opacity * 220.0 + 35.5) * (1.0f / 255.0f));
    if (opacity != previous)
        m_opacityChangedEvent.Notify();
}

double CGUISkinWidget::GetWindowOpacity() const
{
    // A window the system treats as opaque reports 1.0, whatever value was stored.
    GUI::NativeWindowHandle window = GetNativeHandle() != nullptr ? GetNativeWindow() : nullptr;
    if (window != nullptr && GUI::IsNativeWindowOpaque(window))
        return 1.0;
    return m_opacity;
}

// ---------------------------------------------------------------------------
// State notifications

void CGUISkinWidget::NotifyStateChanged()
{
    if (!m_viewOpen)
        return;
    // Listeners are told later through the widget's own invoker, not inside the model's event.
    GUI::CCustomWidget::GetThreadInvoker()->InvokeAsync(
        new Core::TGuardedCommand<CGUISkinWidget>(m_postToken, &CGUISkinWidget::FirePostedStateChanged), true);
}

void CGUISkinWidget::OnSkinEditEnd()
{
    // Reads and clears the flag in one step, so a change arriving meanwhile is kept for the next
    // edit. An edit that changed nothing sends no event and adds no undo step.
    if (!m_modified.exchange(false))
        return;
    m_stateModifiedEvent.Notify();
    // Restoring an undo step must not itself be saved as a new one.
    if (m_undoHistory != nullptr && !m_undoHistory->IsRestoring())
        m_undoHistory->SaveState();
}

// ---------------------------------------------------------------------------
// Loading

void CGUISkinWidget::ShowReport(const char* path)
{
    if (m_reportTarget != nullptr)
    {
        for (const auto& message : m_log.GetMessages())
            m_reportTarget->Log(message.type, message.text.GetString(), message.level);
    }
    if (m_showLoadingReport)
        ShowSkinLoadingReport(m_log, GetNativeHandle() != nullptr ? GetNativeWindow() : nullptr, m_showWarnings,
                              m_showInfo, path);
}

CSkinModelExposure* CGUISkinWidget::PreParseSkin(const char* path)
{
    // The pre-parse's messages make its report, also while a skin runs.
    const bool running = m_log.IsRunning();
    // Switches the log to collecting, so that errors can be counted; the earlier mode comes back
    // once the report is shown and the messages are cleared.
    m_log.StopRunning();
    const bool success = m_factory.PreParseSkinFile(path) && m_log.GetCount(Core::IMessageLog::kError) == 0;
    ShowReport(path);
    m_log.Clear();
    if (running)
        m_log.StartRunning(m_reportTarget);
    if (!success)
        return nullptr;
    // The result belongs to the skin's model and must not be deleted by the caller.
    return dynamic_cast<CSkinModelExposure*>(&m_skin.GetSkinModel().GetRequiredObjects());
}

bool CGUISkinWidget::Open(GUI::IWidget& parent, const char* path, bool visible)
{
    // Set before the creation, because LoadSkin, called from OnCreate, reads it.
    m_skinFile = path;
    SetVisible(visible);
    const bool created = CreateInWidget(parent);
    if (!created && GetNativeHandle() != nullptr)
        DestroySystemObject();
    return created && GetNativeHandle() != nullptr;
}

void CGUISkinWidget::SetSkinFile(const char* path)
{
    // Null compares as an empty path, and an unchanged path does not reload. Without a parent or a
    // native view the new path is only remembered for the next creation.
    if (std::strcmp(path != nullptr ? path : "", m_skinFile.GetString()) == 0)
        return;
    m_skinFile = path;
    GUI::IWidget* parent = GetParent();
    if (parent == nullptr || GetNativeHandle() == nullptr)
        return;
    DestroySystemObject();
    CreateInWidget(*parent);
}

bool CGUISkinWidget::OnCreate(const GUI::IWindowCreateEvent& event)
{
    m_viewOpen = true;
    return LoadSkin(event);
}

bool CGUISkinWidget::LoadSkin(const GUI::IWindowCreateEvent& event)
{
    m_log.StopRunning();
    m_opacity = 1.0;
    // The base class may refuse the creation; then nothing is loaded, but the reader and the
    // handlers are still reset below.
    const bool accepted = GUI::CWidgetEventsTarget::OnCreate(event);
    SetAutoFocus(false);
    bool success = false;
    if (accepted)
    {
        // The root element sets the period of the skin's command queue
        // through the first ("refresh_time_ms", or
        // "tavrelUI.model_thread_refresh_time"); the second finds the widget
        // the skin runs in.
        ISkinModel& model = m_skin.GetSkinModel();
        AddWidgetFace<Core::IRefreshTime>(model, "tavrelUI.model_thread", &m_invokerSerializer);
        AddWidgetFace<GUI::IWidget>(model, "tavrelUI.widget", static_cast<GUI::IWidget*>(this));
        const bool loaded = m_factory.LoadSkinFile(m_skinFile.GetString(), &m_savedState);
        // A skin whose content makes it larger than the limit is refused
        // before anything of its size is drawn.
        std::string oversize;
        const bool fits = ElementAttributes::FitsSkinSides(GetSize(), "The skin", oversize);
        if (!fits)
            m_log.Log(Core::IMessageLog::kError, oversize.c_str(), 0);
        // Counted after the size check, so an oversized skin fails the load like any other error.
        // Warnings do not.
        const int errors = m_log.GetCount(Core::IMessageLog::kError);
        ShowReport(m_skinFile.GetString());
        const Core::C2DSize size = GetSize();
        // Gives a failed or empty skin a small area instead of none or a huge one: 0 x 300 becomes
        // 20 x 20.
        if (size.width == 0 || size.height == 0 || !fits)
            SetSize(Core::C2DSize(20, 20));
        success = loaded && errors == 0;
        if (success)
        {
            GUI::CResourcesManager::GetInstance().ReleaseResources(false);
            // Connected only now, so that building the model and applying the saved state do not
            // count as changes.
            m_skin.GetSkinModel().GetStateChangedEvent().Connect(announceChangeCommand);
            m_skin.GetSkinModel().GetValueChangedEvent().Connect(modifiedFlagCommand);
        }
        m_log.Clear();
        if (success)
        {
            // The log switches over before the queue starts, so messages from the first commands
            // go to the target and do not pile up.
            m_log.StartRunning(m_reportTarget);
            m_invokerSerializer.Start();
            if (m_skin.GetRefreshPriority() != 0)
                m_threadedTimer.SetEnabled(true);
            // Set before the event, so listeners already find the skin loaded.
            m_loaded = true;
            m_loadedEvent.Notify();
        }
    }
    m_parser.Reset();
    m_parser.ClearFileCache();
    // Done after failures too, since an interrupted pass can leave work queued in the handlers.
    m_factory.ResetHandler();
    return success;
}

void CGUISkinWidget::SaveModelState() const { m_skin.GetSkinModel().GetState(m_savedState); }

void CGUISkinWidget::OnClose(const GUI::IEvent& event)
{
    m_viewOpen = false;
    // The snapshot must precede Unload, which closes the skin. Without a native view the earlier
    // snapshot stays.
    if (GetNativeHandle() != nullptr)
        SaveModelState();
    GUI::CWidgetEventsTarget::OnClose(event);
    Unload();
}

void CGUISkinWidget::OnMovedToWindow(GUI::INativeEvent& event)
{
    GUI::CCustomWidget::OnMovedToWindow(event);
    // The alpha is a property of the native window, so a new window needs it set again.
    ReapplyOpacity();
}

void CGUISkinWidget::Unload()
{
    m_log.StopRunning();
    m_threadedTimer.SetEnabled(false);
    m_invokerSerializer.Stop();
    // Cleared twice: here, so nothing pending reaches the skin while it closes, and again after
    // Close, for commands the closing itself may have queued.
    m_invokerSerializer.ClearQueue();
    m_skin.GetSkinModel().GetStateChangedEvent().DisconnectAll(&announceChangeCommand);
    m_skin.GetSkinModel().GetValueChangedEvent().DisconnectAll(&modifiedFlagCommand);
    m_skin.Close();
    m_invokerSerializer.ClearQueue();
    if (m_loaded)
    {
        m_loaded = false;
        m_loadedEvent.Notify();
    }
}

// ---------------------------------------------------------------------------
// State

bool CGUISkinWidget::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (GetNativeHandle() != nullptr)
        SaveModelState();
    const std::int32_t version = 2;
    stream.WriteInt32("version", version);
    stream.WriteObject("state", m_savedState);
    return true;
}

bool CGUISkinWidget::ReadState(const Serialization::IReadDataStream& stream, CModelState& snapshot) const
{
    // A full stream without "state" means an empty state, while an incremental one without it
    // means no change, so the snapshot is left alone.
    if (!stream.ReadObject("state", snapshot) && !stream.IsIncremental())
        snapshot.Clear();
    return true;
}

void CGUISkinWidget::ApplyState(const CModelState& snapshot, bool incremental)
{
    ISkinModel& model = m_skin.GetSkinModel();
    // Disconnected during SetState, so restored values are not flagged as edits. It is reconnected
    // only for a loaded skin; otherwise LoadSkin connects it.
    model.GetValueChangedEvent().DisconnectAll(&modifiedFlagCommand);
    model.SetState(snapshot, incremental);
    if (m_loaded)
        model.GetValueChangedEvent().Connect(modifiedFlagCommand);
}

bool CGUISkinWidget::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // An incremental stream is read over m_savedState, so that must first hold the live values, or
    // older ones would be put back. The merged result also serves the next load.
    if (stream.IsIncremental() && GetNativeHandle() != nullptr)
        SaveModelState();
    ReadState(stream, m_savedState);
    ApplyState(m_savedState, stream.IsIncremental());
    return true;
}

} // namespace AppEngine
} // namespace Tavrel
