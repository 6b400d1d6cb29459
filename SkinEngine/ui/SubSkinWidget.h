#pragma once

// The window-less widget that hosts a sub-skin (the TUIML_WIDGET element)
// inside the light-widget tree of the skin around it. It has its own loaded
// skin and model, and reads its source with a reader and a UI factory of
// its own that start from the reading context of the outer skin's reader
// (the imported public state) and build into the place of the element (the
// handler record taken at it). Its timers and asynchronous commands run on
// the outer skin's.
//
// Nothing loads while the outer skin is being built: the element queues
// LoadIfNeeded among the outer skin's post-open commands. A file source
// that fails falls back to the element's own "src". A sub-skin that loads
// while the outer model is disabled reports loaded once the outer model is
// enabled again. A new source for a loaded sub-skin never reloads in
// place (the source may be set from inside the sub-skin itself): the
// reload is posted to the GUI thread and keeps the sub-skin's values unless
// it carries values of its own.
//
// A persistent sub-skin saves its source and values with the skin around it
// through a custom property of the outer model (CSubSkinPersistentWrapper).
//
// GUI thread only.

#include "SkinEngine/bindings/SkinHosts.h"
#include "SkinEngine/reader/ModelState.h"
#include "SkinEngine/reader/SkinParser.h"
#include "SkinEngine/ui/GraphicsWrapper.h"
#include "SkinEngine/ui/SkinData.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "foundation/utilities/MemMessageLog.h"
#include "serialization/MemoryDataObject.h"
#include "SkinEngine/ui/SubSkinPersistentData.h"
#include "datamodel/objects/CustomPropertyInfo.h"

#include <memory>

namespace Tavrel {
namespace AppEngine {

class CGUISubSkinLightWidget : public CSubSkinSourceWidget, public virtual Core::IDisconnect
{
public:
    // The import state is read now (the caller keeps it); nothing else is
    // owned. `resources` may be null for the process's.
    CGUISubSkinLightWidget(ISkinUI& outerSkin, GUI::CResourcesManager* resources,
                      const CSkinUIElementsHandler::CHandlerState& state, const CSkinParser::CPublicState& imported);
    CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
    CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;
    ~CGUISubSkinLightWidget() override;

    // The element's own file, tried when a file source fails.
    void SetDefaultSrc(const char* path);
    const char* GetDefaultSrc() const { return m_defaultSrc.GetString(); }
    // The element's own skin text, its source when it names no file.
    void SetDefaultInnerTUIML(const char* text) { m_defaultInnerTUIML = text != nullptr ? text : ""; }
    // The element's own source: its file when it names one, else its skin
    // text (a file source with no path when it has neither).
    void GetDefaultSource(CSubSkinPersistentData& data) const;
    // Lets loads run from now on; loads the source in use unless the last
    // load succeeded. True when the sub-skin is loaded (or has nothing to
    // load).
    bool LoadIfNeeded();
    // The state of the sub-skin's persistent objects.
    void GetModelState(CModelState& state) const { m_skin.GetSkinModel().GetState(state); }
    void SetModelState(const CModelState& state) { m_skin.GetSkinModel().SetState(state, false); }

    // A new source (and the values it starts with, may be null). The same
    // source (paths compared normalised) only takes the values and fires
    // nothing. A loaded sub-skin reloads later on the GUI thread, at once
    // when there is no thread to post to.
    void SetSource(const char* text, ESourceKind kind, const CModelState* state);
    // The source and values a persistent sub-skin saved. A saved file
    // source is taken only when it lies inside the outer skin's folder
    // (saved data may name any file); any other gives the element's own
    // source and the default values.
    void RestorePersistentData(const CSubSkinPersistentData& data);
    // The source kind and text in use (the values are the model state's).
    void GetPersistentSource(CSubSkinPersistentData& data) const;
    // Whether a file lies inside the outer skin's folder.
    bool IsInsideOuterFolder(const char* path) const;

    // What the root element of the loaded skin says of it. Each load starts
    // from the defaults: warnings shown, information not.
    void SetAuthor(const char* text) override { m_author = text; }
    void SetComment(const char* text) override { m_comment = text; }
    void SetName(const char* text) override { m_name = text; }
    void SetLanguageVersion(const char* text) override { m_languageVersion = text; }
    void SetEngineVersion(const char* text) override { m_engineVersion = text; }
    // Which lines the loading report of the sub-skin lists besides its
    // errors.
    void SetShowInfo(bool show) override { m_showInfo = show; }
    void SetShowWarnings(bool show) override { m_showWarnings = show; }
    const char* GetAuthor() const { return m_author.GetString(); }
    const char* GetComment() const { return m_comment.GetString(); }
    const char* GetName() const { return m_name.GetString(); }
    const char* GetLanguageVersion() const { return m_languageVersion.GetString(); }
    const char* GetEngineVersion() const { return m_engineVersion.GetString(); }
    bool GetShowInfo() const { return m_showInfo; }
    bool GetShowWarnings() const { return m_showWarnings; }

    // ISkinWidget
    const ISkinUI* GetSkinUI() const override { return &m_skin; }
    ISkinUI* GetSkinUI() override { return &m_skin; }
    void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
    // A right click on the sub-skin's own area (the background, where no
    // widget of the sub-skin lies) runs it.
    void SetRightClickAction(DataModel::Objects::IConstAction* action) override { m_mouseTarget.SetAction(action); }
    DataModel::Objects::IConstAction* GetRightClickAction() const override { return m_mouseTarget.GetAction(); }
    // The light widget's look: the background, else an empty look, behind
    // one wrapper that stays for the widget's life.
    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseTarget; }

    // The outer skin no longer follows the sub-skin's gestures; the
    // sub-skin is taken apart.
    void Disconnect() override;

protected:
    bool LoadSource(ESourceKind kind, const char* source) override;

private:
    class CPostedReload;
    // Loads the source in use now; a null state keeps the values of a
    // loaded sub-skin.
    bool LoadSkin(const CModelState* state);
    // Values for the sub-skin: applied when it is loaded, else kept for its
    // first load.
    void ApplyOrKeepState(const CModelState& state);
    bool LoadFrom(const char* text, ESourceKind kind, const CModelState* state, bool& found);
    void Import(CSkinParser& parser) const;
    void Unload();
    void OnOuterEnabledChanged();

    ISkinUI& m_outer;
    GUI::CResourcesManager* m_resources;
    CSkinUIElementsHandler::CHandlerState m_state;
    Serialization::CMemDataObject m_publicState;
    CoreUtilities::CMemMessageLog m_log;
    CGUISkinData m_skin;
    Core::CCharString m_defaultSrc;
    Core::CCharString m_defaultInnerTUIML;
    Core::CCharString m_author;
    Core::CCharString m_name;
    Core::CCharString m_comment;
    Core::CCharString m_languageVersion;
    Core::CCharString m_engineVersion;
    bool m_showWarnings = true;
    bool m_showInfo = false;
    GraphicsWrapper m_graphics;
    // Forwards what it does not handle to the light widget's own target.
    CSkinWidgetMouseTarget m_mouseTarget{GUI::CLightWidget::GetOwnMouseTarget()};
    Core::TCommand<CGUISubSkinLightWidget> m_outerEnabledCommand;
    bool m_holdLoads = true;
    bool m_waitingForEnable = false;
    bool m_loadDone = false;
    // The values the next load starts with (given with a source, or kept
    // for the first load).
    std::unique_ptr<CModelState> m_nextState;
    bool m_runningPost = false;
    // A load has put content into the outer cell since the last Disconnect.
    bool m_holdsContent = false;
    // Shared with the posted reloads; cleared at teardown.
    std::shared_ptr<CGUISubSkinLightWidget*> m_postToken;
};

// The persistent value of a sub-skin as a custom property of the outer
// model: reading it gives the sub-skin's source and values, writing it sets
// them. Its value changes with the source and with the sub-skin's state.
class CSubSkinPersistentWrapper : public virtual CCustomPropertyFaces::Disconnectable, public Core::CCapture
{
public:
    explicit CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget);
    CSubSkinPersistentWrapper(const CSubSkinPersistentWrapper&) = delete;
    CSubSkinPersistentWrapper& operator=(const CSubSkinPersistentWrapper&) = delete;
    ~CSubSkinPersistentWrapper() override;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;
    const DataModel::Objects::IConstCustomPropertyInfo& GetInfo() const override { return m_info; }
    const DataModel::Objects::IConstCustomPropertyInfo& GetInfo() override { return m_info; }
    // A value of another kind (the empty default) gives the element's own
    // source (its file, else its skin text) with the default values.
    void SetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;
    void Disconnect() override;

private:
    void OnSourceChanged() { m_valueChanged.Notify(); }
    void OnStateChanged();

    CGUISubSkinLightWidget* m_widget;
    mutable CSubSkinPersistentData m_value;
    mutable bool m_stale = true;
    bool m_applying = false;
    DataModel::Objects::CCustomPropertyInfo m_info;
    mutable Core::CEventProvider m_valueChanged;
    Core::TCommand<CSubSkinPersistentWrapper> m_sourceCommand;
    Core::TCommand<CSubSkinPersistentWrapper> m_stateCommand;
};

} // namespace AppEngine
} // namespace Tavrel
