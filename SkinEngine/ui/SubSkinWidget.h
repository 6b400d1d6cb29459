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
// enabled again.
//
// GUI thread only.

#include "SkinEngine/bindings/SkinHosts.h"
#include "SkinEngine/reader/ModelState.h"
#include "SkinEngine/reader/SkinParser.h"
#include "SkinEngine/ui/SkinData.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "foundation/utilities/MemMessageLog.h"
#include "serialization/MemoryDataObject.h"

class CSubSkinPersistentData;

namespace Tavrel {
namespace AppEngine {

class CGUISubSkinWidget : public CGUISubSkinLightWidget, public virtual Core::IDisconnect
{
public:
    // The import state is read now (the caller keeps it); nothing else is
    // owned. `resources` may be null for the process's.
    CGUISubSkinWidget(ISkinUI& outerSkin, GUI::CResourcesManager* resources,
                      const CSkinUIElementsHandler::CHandlerState& state, const CSkinParser::CPublicState& imported);
    CGUISubSkinWidget(const CGUISubSkinWidget&) = delete;
    CGUISubSkinWidget& operator=(const CGUISubSkinWidget&) = delete;
    ~CGUISubSkinWidget() override;

    // The element's own file, tried when a file source fails.
    void SetDefaultSrc(const char* path);
    // Lets loads run from now on; loads the source in use unless the last
    // load succeeded. True when the sub-skin is loaded (or has nothing to
    // load).
    bool LoadIfNeeded();
    // The state of the sub-skin's persistent objects.
    void GetModelState(CModelState& state) const { m_skin.GetSkinModel().GetState(state); }
    void SetModelState(const CModelState& state) { m_skin.GetSkinModel().SetState(state, false); }

    // The source and values a persistent sub-skin saved. A saved file
    // source is taken only when it lies inside the outer skin's folder
    // (saved data may name any file); any other gives the element's own
    // file and no values. The same source only takes the values.
    void RestorePersistentData(const CSubSkinPersistentData& data);
    // What RestorePersistentData takes back.
    void GetPersistentData(CSubSkinPersistentData& data) const;
    // Whether a file lies inside the outer skin's folder.
    bool IsInsideOuterFolder(const char* path) const;

    // ISkinWidget
    const ISkinUI* GetSkinUI() const override { return &m_skin; }
    ISkinUI* GetSkinUI() override { return &m_skin; }
    void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
    void SetRightClickAction(DataModel::Objects::IConstAction* action) override { m_rightClick = action; }
    DataModel::Objects::IConstAction* GetRightClickAction() const override { return m_rightClick; }
    // The light widget's look: the background, or nothing.
    Graphics::I2DGraphics* GetGraphics() override { return m_background; }

    // The outer skin no longer follows the sub-skin's gestures; the
    // sub-skin is taken apart.
    void Disconnect() override;

protected:
    bool LoadSource(ESourceKind kind, const char* source) override;

private:
    bool LoadFrom(const char* text, ESourceKind kind, CModelState* state, bool& found);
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
    Graphics::I2DGraphics* m_background = nullptr;
    DataModel::Objects::IConstAction* m_rightClick = nullptr;
    Core::TCommand<CGUISubSkinWidget> m_outerEnabledCommand;
    bool m_holdLoads = true;
    bool m_waitingForEnable = false;
    bool m_loadDone = false;
};

} // namespace AppEngine
} // namespace Tavrel
