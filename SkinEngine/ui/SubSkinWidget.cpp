/*
 * Loads, reloads and unloads a skin nested in another one, and links its source and values to a
 * property of the outer model. Source changes pass through LoadSource, which holds the load back,
 * posts it or runs LoadSkin at once; LoadSkin saves the values, takes the old content down and
 * calls LoadFrom for the source and, if that fails, for the default file. Values for a coming load
 * wait in m_nextState, and whichever load runs next takes them. The wrapper at the end reads
 * values from the widget only after a change has marked its copy stale.
 */
#include "SkinEngine/ui/SubSkinWidget.h"

#include "SkinEngine/reader/SkinLoadingReport.h"
#include "SkinEngine/ui/EmptyGraphics.h"
#include "SkinEngine/ui/SubSkinPersistentData.h"
#include "SkinEngine/ui/SkinUIFactory.h"
#include "foundation/system/FilePath.h"

#include <cstring>
#include <memory>

namespace Tavrel {
namespace AppEngine {

namespace {

const std::uint32_t kAllStateFlags = CSkinParser::kStatePaths | CSkinParser::kStateVariables |
                                     CSkinParser::kStateTemplates | CSkinParser::kStateDefines;

Core::CCharString Normalized(const char* path)
{
    System::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    return Core::CCharString(normalized.GetString());
}

// Every object of the outer model the sub-skin requires, under the outer
// model's name and a dot (the id alone when the outer model has no name);
// the objects stay the outer model's.
bool ImportAllObjects(ISkinModel& target, ISkinModel& source, const ISkinModelExposure& required)
{
    const char* prefix = source.GetName();
    const IConstSkinDynamicObjectsDictionary& objects = source.GetObjectsDictionary();
    std::unique_ptr<Runtime::IDynamicObjectsDictionary::CIterator> values(objects.CreateIterator());
    std::unique_ptr<Runtime::IDynamicObjectsDictionary::CNamesIterator> names(objects.CreateNamesIterator());
    bool ok = true;
    // Names and values come from two iterators moved in step, so both must list the objects in the
    // same order. With an outer model named "Main", its object "gain" is looked up and added as
    // "Main.gain".
    for (values->GoFirst(), names->GoFirst(); !values->IsEnd() && !names->IsEnd(); values->GoNext(), names->GoNext())
    {
        Core::CCharString name(prefix);
        if (name.GetLength() > 0)
            name.Append(".");
        name.Append(names->GetValue());
        // A failed add is remembered in the result but does not stop the remaining objects.
        if (required.Contains(name.GetString()))
            ok = target.GetObjectsDictionary().AddObject(name.GetString(), values->GetValue(), false) && ok;
    }
    return ok;
}

// What the widget shows while its skin brings no background.
Graphics::I2DGraphics* NewEmptyLook() { return new Graphics::C2DEmptyGraphics(Core::C2DSize(0, 0), true, false); }

} // namespace

// Runs a reload that was posted, unless the widget has gone meanwhile.
class CGUISubSkinLightWidget::CPostedReload : public Core::ICommand
{
public:
    // Carries values but no source: LoadSkin reads the source in use when the command runs, so two
    // queued reloads both load the latest one.
    CPostedReload(std::shared_ptr<CGUISubSkinLightWidget*> token, std::unique_ptr<CModelState> state)
        : m_token(std::move(token)), m_state(std::move(state))
    {
    }
    void Execute() override
    {
        // The destructor nulls the pointer inside the shared token, which outlives the widget as
        // long as a command holds it.
        CGUISubSkinLightWidget* widget = *m_token;
        if (widget == nullptr)
            return;
        // While this is set, a LoadSource that arrives during the load runs directly instead of
        // posting another reload.
        widget->m_runningPost = true;
        widget->SetLoaded(widget->LoadSkin(m_state.get()));
        widget->m_runningPost = false;
    }

private:
    std::shared_ptr<CGUISubSkinLightWidget*> m_token;
    std::unique_ptr<CModelState> m_state;
};

CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI& outerSkin, GUI::CResourcesManager* resources,
                                     const CSkinUIElementsHandler::CHandlerState& state,
                                     const CSkinParser::CPublicState& imported)
    : m_outer(outerSkin), m_resources(resources), m_state(state),
      m_skin(outerSkin.GetSkinModel().GetTimerProvider(), outerSkin.GetSkinModel().GetThreadInvoker(), &m_log),
      m_outerEnabledCommand(this, &CGUISubSkinLightWidget::OnOuterEnabledChanged),
      m_postToken(std::make_shared<CGUISubSkinLightWidget*>(this))
{
    // Copied into a data object of the widget's own, because later loads import it again long
    // after the caller's state may have gone.
    imported.Serialize(m_publicState);
    m_outer.GetSkinModel().GetEnabledChangedEvent().Connect(m_outerEnabledCommand);
    m_graphics.SetGraphics(NewEmptyLook());
}

// The token is cleared first so that a queued reload finds no widget, and the outer model's event
// is dropped before the sub-skin's model is taken apart.
CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
    *m_postToken = nullptr;
    m_outer.GetSkinModel().GetEnabledChangedEvent().DisconnectAll(&m_outerEnabledCommand);
    Unload();
    // Unload has just put in a fresh empty look; this takes it out and frees it.
    delete m_graphics.SetGraphics(nullptr);
}

void CGUISubSkinLightWidget::SetDefaultSrc(const char* path) { m_defaultSrc = path != nullptr ? path : ""; }

void CGUISubSkinLightWidget::GetDefaultSource(CSubSkinPersistentData& data) const
{
    // Only an empty path together with a non-empty text gives 1; with both set the file wins. The
    // state in data is not touched, so callers must see to it themselves.
    data.sourceType = m_defaultSrc.GetLength() == 0 && m_defaultInnerTUIML.GetLength() > 0 ? 1 : 0;
    data.src = data.sourceType == 1 ? m_defaultInnerTUIML : m_defaultSrc;
}

void CGUISubSkinLightWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
    Graphics::I2DGraphics* replaced = m_graphics.SetGraphics(graphics);
    // The new look takes the size of the one it replaces, since nothing here lays the widget out
    // again: a 300 x 200 look is followed by one of 300 x 200. The widget owns its look and frees
    // the old one.
    const Core::C2DSize size = replaced != nullptr ? replaced->GetSize() : Core::C2DSize(0, 0);
    delete replaced;
    if (graphics != nullptr)
        graphics->SetSize(size);
    Invalidate();
}

void CGUISubSkinLightWidget::Import(CSkinParser& parser) const
{
    CSkinParser::CPublicState state(parser, kAllStateFlags);
    state.DeSerialize(m_publicState);
}

bool CGUISubSkinLightWidget::LoadIfNeeded()
{
    // Must come before Reload, as LoadSource refuses to load while this is set.
    m_holdLoads = false;
    if (m_loadDone)
        return true;
    Reload();
    // Also true for a sub-skin that is built but still waits for the outer model to be enabled,
    // although it does not report itself loaded yet.
    return m_loadDone;
}

void CGUISubSkinLightWidget::Disconnect()
{
    m_outer.RemoveCaptureSource(&m_skin);
    // The sub-skin's cells leave the outer cell without laying it out: the
    // outer skin may be closing (a layout could resize a host that is going
    // away). A reload switches the outer layout back on when it is done.
    if (m_holdsContent && m_state.rootCell != nullptr)
        m_state.rootCell->EnableLayout(false);
    // Keeps a second Disconnect, such as the one Unload makes in the destructor, from switching
    // off the layout of a cell this widget no longer fills.
    m_holdsContent = false;
    m_skin.Disconnect();
    m_skin.Close();
}

void CGUISubSkinLightWidget::Unload()
{
    Disconnect();
    // The next load places the widget again.
    if (GetParent() != nullptr)
        SetParent(nullptr, false);
    // Frees the background the skin brought, after the skin itself has been closed.
    delete m_graphics.SetGraphics(NewEmptyLook());
    m_waitingForEnable = false;
    m_loadDone = false;
    SetLoaded(false);
}

bool CGUISubSkinLightWidget::LoadSource(ESourceKind, const char*)
{
    // Moved out so that the values serve one load only; a later reload without values keeps the
    // current ones instead.
    std::unique_ptr<CModelState> state = std::move(m_nextState);
    if (m_holdLoads)
    {
        // The first load starts with them.
        m_nextState = std::move(state);
        return false;
    }
    // A sub-skin waiting for the outer model does not count as loaded here, so it reloads at once.
    if (IsLoaded() && !m_runningPost)
    {
        System::IThreadInvoker* invoker = GetHostWidget() != nullptr ? GetHostWidget()->GetThreadInvoker() : nullptr;
        if (invoker == nullptr)
            invoker = m_skin.GetSkinModel().GetThreadInvoker();
        // The command gets a copy because the post can be refused, and the direct LoadSkin below
        // then still needs the original.
        std::unique_ptr<CModelState> copy = state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
        // Loaded as it is until the reload runs. A host without a thread
        // (no native view yet) refuses the post: the reload runs now.
        if (invoker != nullptr && invoker->InvokeAsync(new CPostedReload(m_postToken, std::move(copy)), true))
            return true;
    }
    return LoadSkin(state.get());
}

bool CGUISubSkinLightWidget::LoadSkin(const CModelState* given)
{
    const ESourceKind kind = GetSourceKind();
    const char* source = kind == kSourcePath ? GetSrc() : kind == kSourceInnerTUIML ? GetInnerTUIML() : "";
    // A reload keeps the sub-skin's values.
    CModelState saved;
    const CModelState* state = given;
    // Has to happen before Unload, which closes the model and clears both flags tested here.
    if (state == nullptr && (IsLoaded() || m_waitingForEnable))
    {
        GetModelState(saved);
        state = &saved;
    }
    Layout::IGroupLayoutCell* outerCell = m_state.rootCell;
    // Remembered because the layout goes back on at the end only if it was on before; a load
    // within a larger build must not switch it on early.
    const bool outerLayout = outerCell != nullptr && outerCell->IsLayoutEnabled();
    if (outerCell != nullptr)
        outerCell->EnableLayout(false);
    Unload();

    // An empty source leaves the widget unloaded but counts as success, so LoadIfNeeded does not
    // try again.
    bool result = true;
    if (source != nullptr && *source != 0)
    {
        const Core::CCharString text = kind == kSourcePath ? Normalized(source) : Core::CCharString(source);
        m_outer.AddCaptureSource(&m_skin);
        // Set before loading so that the Unload after a failure also clears up a half-built skin.
        m_holdsContent = true;
        bool found = true;
        result = LoadFrom(text.GetString(), kind, state, found);
        // A missing file is not reported under its own name; if the fallback then fails or logs
        // errors, the report names the fallback. When the file exists and fails, it alone is
        // reported and the fallback's messages are dropped.
        if (found && (!result || m_log.GetCount(Core::IMessageLog::kError) > 0))
            ShowSkinLoadingReport(m_log, nullptr, m_showWarnings, m_showInfo,
                                  kind == kSourcePath ? text.GetString() : "innerTUIML");
        // Cleared between the two attempts so that the error count of the fallback is its own.
        m_log.Clear();
        if (!result && kind == kSourcePath && m_defaultSrc.GetLength() > 0)
        {
            const Core::CCharString fallback = Normalized(m_defaultSrc.GetString());
            bool fallbackFound = true;
            result = LoadFrom(fallback.GetString(), kSourcePath, state, fallbackFound);
            if (!found && (!result || m_log.GetCount(Core::IMessageLog::kError) > 0))
                ShowSkinLoadingReport(m_log, nullptr, m_showWarnings, m_showInfo, fallback.GetString());
            m_log.Clear();
        }
        if (!result)
            Unload();
    }
    if (outerCell != nullptr && outerLayout)
        outerCell->EnableLayout(true);
    // With the outer model disabled, a good load sets m_loadDone to true but returns false;
    // OnOuterEnabledChanged reports it loaded later.
    m_loadDone = result;
    // Loaded once the outer model runs.
    return result && !m_waitingForEnable;
}

bool CGUISubSkinLightWidget::LoadFrom(const char* text, ESourceKind kind, const CModelState* state, bool& found)
{
    found = true;
    // The root element of the skin read now says these again.
    m_author.Clear();
    m_name.Clear();
    m_comment.Clear();
    m_languageVersion.Clear();
    m_engineVersion.Clear();
    m_showWarnings = true;
    m_showInfo = false;
    CSkinParser parser(&m_log);
    CSkinUIFactory factory(&m_log, &parser, this, m_resources, nullptr);
    factory.GetHandler().RestoreHandlerState(m_state);
    // LoadSkin restores the outer cell's layout itself, after a possible fallback has been tried.
    factory.GetHandler().SetEndOfSkinLayoutSwitch(false);
    Import(parser);
    bool preParsed;
    if (kind == kSourceInnerTUIML)
        preParsed = factory.PreParseSkinString(text);
    else
    {
        preParsed = factory.PreParseSkinFile(text);
        if (!preParsed)
        {
            // Tells a missing file from a broken one, resolving a relative path against the
            // parser's root; LoadSkin chooses its report by the answer.
            System::CFilePath path(text);
            path.MakeAbsolute(parser.GetRootFilePath());
            found = System::CFilePath::Exists(path.GetString());
        }
    }
    if (!preParsed)
        return false;
    // Sits between the two passes: the pre-parse collects the ids the skin requires, and the load
    // needs those objects in the model.
    ImportAllObjects(m_skin.GetSkinModel(), m_outer.GetSkinModel(), m_skin.GetSkinModel().GetRequiredObjects());
    // Imported again so that the load starts from the outer context, whatever the pre-parse left
    // in the parser.
    Import(parser);
    // The factory applies the state and never changes it.
    CModelState* values = const_cast<CModelState*>(state);
    const bool loaded =
        kind == kSourceInnerTUIML ? factory.LoadSkinString(text, values) : factory.LoadSkinFile(text, values);
    if (loaded)
    {
        m_skin.GetSkinModel().SetEnabled(m_outer.GetSkinModel().IsEnabled());
        m_waitingForEnable = !m_skin.GetSkinModel().IsEnabled();
    }
    return loaded;
}

// Without a root path nothing counts as inside. With the folder /skins/a, "sub/b" becomes
// /skins/a/sub/b and then "sub/b", which is inside; "../c" becomes /skins/c, which is not. A
// folder whose name merely begins with two dots, as in "..old/b", is accepted.
bool CGUISubSkinLightWidget::IsInsideOuterFolder(const char* path) const
{
    char* root = nullptr;
    if (!m_publicState.ReadString("rootFilePath", root) || root == nullptr || *root == 0)
    {
        delete[] root;
        return false;
    }
    System::CFilePath folder(root);
    delete[] root;
    folder.Normalize();
    System::CFilePath file(path != nullptr ? path : "");
    file.MakeAbsolute(folder.GetString());
    file.Normalize();
    // Case counts: folders that differ only in case are different folders.
    if (!file.MakeRelativeTo(folder.GetString(), false))
        return false;
    const char* rest = file.GetString();
    return std::strncmp(rest, "../", 3) != 0 && std::strcmp(rest, "..") != 0 && std::strstr(rest, "/../") == nullptr;
}

void CGUISubSkinLightWidget::ApplyOrKeepState(const CModelState& state)
{
    // A sub-skin waiting for the outer model already has its objects, so it takes the values
    // directly.
    if (IsLoaded() || m_waitingForEnable)
        SetModelState(state);
    else
        m_nextState = std::make_unique<CModelState>(state);
}

void CGUISubSkinLightWidget::SetSource(const char* text, ESourceKind kind, const CModelState* state)
{
    const char* given = text != nullptr ? text : "";
    const bool same = kind == GetSourceKind() &&
                      (kind == kSourcePath ? std::strcmp(Normalized(given).GetString(), GetSrc()) == 0
                                           : std::strcmp(given, GetInnerTUIML()) == 0);
    if (same)
    {
        if (state != nullptr)
            ApplyOrKeepState(*state);
        return;
    }
    // Stored before the source is set, because the load that follows the change picks it up in
    // LoadSource. A null state also drops values kept for an earlier source.
    m_nextState = state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
    if (kind == kSourceInnerTUIML)
        SetInnerTUIML(given);
    else
        SetSrc(given);
    // Not taken by a load (none ran): kept for the first one.
    if (m_nextState != nullptr && !m_holdLoads)
        m_nextState.reset();
}

void CGUISubSkinLightWidget::RestorePersistentData(const CSubSkinPersistentData& data)
{
    if (data.sourceType == 1)
        SetSource(data.src.GetString(), kSourceInnerTUIML, &data.state);
    else if (IsInsideOuterFolder(data.src.GetString()))
        SetSource(data.src.GetString(), kSourcePath, &data.state);
    else
    {
        // The fresh, empty state is passed on purpose: with null, a loaded sub-skin would keep its
        // current values, and nothing would change when the source is already the element's own.
        CSubSkinPersistentData own;
        GetDefaultSource(own);
        SetSource(own.src.GetString(), own.sourceType == 1 ? kSourceInnerTUIML : kSourcePath, &own.state);
    }
}

// Leaves the state alone; GetValue fetches it separately, and only when it is stale.
void CGUISubSkinLightWidget::GetPersistentSource(CSubSkinPersistentData& data) const
{
    data.sourceType = GetSourceKind() == kSourceInnerTUIML ? 1 : 0;
    data.src = data.sourceType == 1 ? GetInnerTUIML() : GetSrc();
}

void CGUISubSkinLightWidget::OnOuterEnabledChanged()
{
    const bool enabled = m_outer.GetSkinModel().IsEnabled();
    // The sub-skin's model is switched on before the widget reports itself loaded. Disabling the
    // outer model later stops the sub-skin's model too but leaves the widget loaded.
    m_skin.GetSkinModel().SetEnabled(enabled);
    if (m_waitingForEnable && enabled)
    {
        m_waitingForEnable = false;
        SetLoaded(true);
    }
}

} // namespace AppEngine
} // namespace Tavrel

namespace Tavrel {
namespace AppEngine {

// ---------------------------------------------------------------------------
// The persistent value

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget)
    : m_widget(&widget), m_sourceCommand(this, &CSubSkinPersistentWrapper::OnSourceChanged),
      m_stateCommand(this, &CSubSkinPersistentWrapper::OnStateChanged)
{
    m_widget->GetSrcChangedEvent().Connect(m_sourceCommand);
    m_widget->GetInnerTUIMLChangedEvent().Connect(m_sourceCommand);
    m_widget->GetSkinUI()->GetSkinModel().GetStateChangedEvent().Connect(m_stateCommand);
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper() { Disconnect(); }

// Needs the widget alive on the first call; later calls do nothing. Afterwards GetValue returns
// the last value held and SetValue is ignored.
void CSubSkinPersistentWrapper::Disconnect()
{
    if (m_widget == nullptr)
        return;
    m_widget->GetSrcChangedEvent().DisconnectAll(&m_sourceCommand);
    m_widget->GetInnerTUIMLChangedEvent().DisconnectAll(&m_sourceCommand);
    m_widget->GetSkinUI()->GetSkinModel().GetStateChangedEvent().DisconnectAll(&m_stateCommand);
    m_widget = nullptr;
}

void CSubSkinPersistentWrapper::OnStateChanged()
{
    // Changes that SetValue causes itself are not announced from here; it marks the copy stale
    // when it is done. Source changes are still announced.
    if (m_applying)
        return;
    m_stale = true;
    m_valueChanged.Notify();
}

// Returns a reference to the one held value, which later calls overwrite, so a caller that wants
// to keep it must clone it. The source is refreshed on every call, the state only after a change.
const DataModel::Objects::IDynamicPropertyValue& CSubSkinPersistentWrapper::GetValue() const
{
    if (m_widget != nullptr)
    {
        if (m_stale)
        {
            m_widget->GetModelState(m_value.state);
            m_stale = false;
        }
        m_widget->GetPersistentSource(m_value);
    }
    return m_value;
}

void CSubSkinPersistentWrapper::SetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    if (m_widget == nullptr)
        return;
    m_applying = true;
    const auto* data = dynamic_cast<const CSubSkinPersistentData*>(
        value.GetObject(Runtime::TTypeInfo<CSubSkinPersistentData>::TypeId()));
    // The id lookup gives null for a value of another class, which leads to the defaults.
    if (data != nullptr)
    {
        m_value.sourceType = data->sourceType;
        m_value.src = data->src;
        m_value.state = data->state;
    }
    else
    {
        m_widget->GetDefaultSource(m_value);
        m_value.state.Clear();
    }
    m_widget->RestorePersistentData(m_value);
    // What the widget ends up with can differ from what was given, for instance when a file
    // outside the folder was turned down, so the next GetValue reads the state back.
    m_stale = true;
    m_applying = false;
}

} // namespace AppEngine
} // namespace Tavrel
