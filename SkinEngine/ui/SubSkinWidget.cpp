#include "SkinEngine/ui/SubSkinWidget.h"

#include "SkinEngine/reader/SkinLoadingReport.h"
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

} // namespace

CGUISubSkinWidget::CGUISubSkinWidget(ISkinUI& outerSkin, GUI::CResourcesManager* resources,
                                     const CSkinUIElementsHandler::CHandlerState& state,
                                     const CSkinParser::CPublicState& imported)
    : m_outer(outerSkin), m_resources(resources), m_state(state),
      m_skin(outerSkin.GetSkinModel().GetTimerProvider(), outerSkin.GetSkinModel().GetThreadInvoker(), &m_log),
      m_outerEnabledCommand(this, &CGUISubSkinWidget::OnOuterEnabledChanged)
{
    imported.Serialize(m_publicState);
    m_outer.GetSkinModel().GetEnabledChangedEvent().Connect(m_outerEnabledCommand);
}

CGUISubSkinWidget::~CGUISubSkinWidget()
{
    m_outer.GetSkinModel().GetEnabledChangedEvent().DisconnectAll(&m_outerEnabledCommand);
    Unload();
    delete m_background;
}

void CGUISubSkinWidget::SetDefaultSrc(const char* path) { m_defaultSrc = path != nullptr ? path : ""; }

void CGUISubSkinWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
    const Core::C2DSize size = m_background != nullptr ? m_background->GetSize() : Core::C2DSize(0, 0);
    delete m_background;
    m_background = graphics;
    if (m_background != nullptr)
        m_background->SetSize(size);
    Invalidate();
}

void CGUISubSkinWidget::Import(CSkinParser& parser) const
{
    CSkinParser::CPublicState state(parser, kAllStateFlags);
    state.DeSerialize(m_publicState);
}

bool CGUISubSkinWidget::LoadIfNeeded()
{
    m_holdLoads = false;
    if (m_loadDone)
        return true;
    Reload();
    return m_loadDone;
}

void CGUISubSkinWidget::Disconnect()
{
    m_outer.RemoveCaptureSource(&m_skin);
    m_skin.Disconnect();
    m_skin.Close();
}

void CGUISubSkinWidget::Unload()
{
    Disconnect();
    // The next load places the widget again.
    if (GetParent() != nullptr)
        SetParent(nullptr, false);
    delete m_background;
    m_background = nullptr;
    m_waitingForEnable = false;
    m_loadDone = false;
    SetLoaded(false);
}

bool CGUISubSkinWidget::LoadSource(ESourceKind kind, const char* source)
{
    if (m_holdLoads)
        return false;
    // A reload keeps the sub-skin's values.
    CModelState saved;
    CModelState* state = nullptr;
    if (IsLoaded() || m_waitingForEnable)
    {
        GetModelState(saved);
        state = &saved;
    }
    Layout::IGroupLayoutCell* outerCell = m_state.rootCell;
    const bool outerLayout = outerCell != nullptr && outerCell->IsLayoutEnabled();
    if (outerCell != nullptr)
        outerCell->EnableLayout(false);
    Unload();

    bool result = true;
    if (source != nullptr && *source != 0)
    {
        const Core::CCharString text = kind == kSourcePath ? Normalized(source) : Core::CCharString(source);
        m_outer.AddCaptureSource(&m_skin);
        bool found = true;
        result = LoadFrom(text.GetString(), kind, state, found);
        if (found && (!result || m_log.GetCount(Core::IMessageLog::kError) > 0))
            ShowSkinLoadingReport(m_log, nullptr, true, false, kind == kSourcePath ? text.GetString() : "innerTUIML");
        m_log.Clear();
        if (!result && kind == kSourcePath && m_defaultSrc.GetLength() > 0)
        {
            const Core::CCharString fallback = Normalized(m_defaultSrc.GetString());
            bool fallbackFound = true;
            result = LoadFrom(fallback.GetString(), kSourcePath, state, fallbackFound);
            if (!found && (!result || m_log.GetCount(Core::IMessageLog::kError) > 0))
                ShowSkinLoadingReport(m_log, nullptr, true, false, fallback.GetString());
            m_log.Clear();
        }
        if (!result)
            Unload();
    }
    if (outerCell != nullptr && outerLayout)
        outerCell->EnableLayout(true);
    m_loadDone = result;
    // Loaded once the outer model runs.
    return result && !m_waitingForEnable;
}

bool CGUISubSkinWidget::LoadFrom(const char* text, ESourceKind kind, CModelState* state, bool& found)
{
    found = true;
    CSkinParser parser(&m_log);
    CSkinUIFactory factory(&m_log, &parser, this, m_resources, nullptr);
    factory.GetHandler().RestoreHandlerState(m_state);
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
            System::CFilePath path(text);
            path.MakeAbsolute(parser.GetRootFilePath());
            found = System::CFilePath::Exists(path.GetString());
        }
    }
    if (!preParsed)
        return false;
    Import(parser);
    const bool loaded =
        kind == kSourceInnerTUIML ? factory.LoadSkinString(text, state) : factory.LoadSkinFile(text, state);
    if (loaded)
    {
        m_skin.GetSkinModel().SetEnabled(m_outer.GetSkinModel().IsEnabled());
        m_waitingForEnable = !m_skin.GetSkinModel().IsEnabled();
    }
    return loaded;
}

bool CGUISubSkinWidget::IsInsideOuterFolder(const char* path) const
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

void CGUISubSkinWidget::RestorePersistentData(const CSubSkinPersistentData& data)
{
    if (data.sourceType == 1)
    {
        if (GetSourceKind() == kSourceInnerTUIML && std::strcmp(data.src.GetString(), GetInnerTUIML()) == 0)
            SetModelState(data.state);
        else
            SetInnerTUIML(data.src.GetString());
        return;
    }
    const bool inside = IsInsideOuterFolder(data.src.GetString());
    const Core::CCharString source = Normalized(inside ? data.src.GetString() : m_defaultSrc.GetString());
    if (GetSourceKind() == kSourcePath && std::strcmp(source.GetString(), GetSrc()) == 0)
    {
        if (inside)
            SetModelState(data.state);
        return;
    }
    SetSrc(source.GetString());
    if (inside && IsLoaded())
        SetModelState(data.state);
}

void CGUISubSkinWidget::GetPersistentData(CSubSkinPersistentData& data) const
{
    data.sourceType = GetSourceKind() == kSourceInnerTUIML ? 1 : 0;
    data.src = data.sourceType == 1 ? GetInnerTUIML() : GetSrc();
    GetModelState(data.state);
}

void CGUISubSkinWidget::OnOuterEnabledChanged()
{
    const bool enabled = m_outer.GetSkinModel().IsEnabled();
    m_skin.GetSkinModel().SetEnabled(enabled);
    if (m_waitingForEnable && enabled)
    {
        m_waitingForEnable = false;
        SetLoaded(true);
    }
}

} // namespace AppEngine
} // namespace Tavrel
