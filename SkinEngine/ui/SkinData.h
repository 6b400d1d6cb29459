#pragma once

// One loaded skin: the skin model together with everything the UI builder
// created for it and that goes away with it (layout cells, light widgets,
// native widgets, windows and tooltips, table rows, font files, and the
// commands to run when the skin is taken apart).
//
// The skin is also one edit gesture for whoever drives it: it follows the
// gestures of its capture sources (the objects its controls edit), and
// however those overlap, the skin's gesture begins with the first of them
// and ends with the last.
//
// A skin widget holds one for every load of its skin; a sub-skin or a
// collection item holds one on the timer provider and thread invoker of the
// skin that contains it.
//
// GUI thread only; nothing is locked.

#include "SkinEngine/model/UICollectionItems.h"
#include "SkinEngine/reader/SkinModel.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"

#include <unordered_set>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class CGUISkinData : public virtual ISkinUIItemSkin
{
public:
    CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                 Core::IMessageLog* log);
    CGUISkinData(const CGUISkinData&) = delete;
    CGUISkinData& operator=(const CGUISkinData&) = delete;
    // Close, then the model.
    ~CGUISkinData() override;

    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captureCount > 0; }
    void BeginCapture() override;
    void EndCapture() override;

    void AddFontFile(const char* path) override;
    void AddOwnedObject(GUI::IObject* object) override;
    void AddOwnedWidget(GUI::IWidget* widget) override;
    void AddLightWidget(GUI::ILightWidget* widget) override;
    void AddLayoutCell(Layout::ILayoutCell* cell) override;
    void AddTableRow(Layout::ITableLayoutRow* row) override;
    void AddCloseCommand(Core::ICommand* command) override;
    void AddCaptureSource(Core::IConstCapture* source) override;
    void RemoveCaptureSource(Core::IConstCapture* source) override;
    int GetRefreshPriority() const override { return m_refreshPriority; }
    void SetRefreshPriority(int priority) override { m_refreshPriority = priority; }
    const ISkinModel& GetSkinModel() const override { return m_model; }
    ISkinModel& GetSkinModel() override { return m_model; }
    CSkinModel& GetModel() { return m_model; }

    // Takes the skin apart but keeps what it built: the model disconnects
    // everything it drives; every layout cell, last added first, stops
    // laying out, then every one, last first, leaves its parent cell; every
    // light widget, last first, leaves its parent; then each close command,
    // in the order added, runs once and is deleted.
    void Disconnect() override;
    // Unloads the skin: stops following the capture sources (a gesture under
    // way ends silently), Disconnect, clears the model, then releases, each
    // list last added first, the table rows (each leaves its table, before
    // any table goes), the layout cells, the owned objects, the owned
    // widgets and the light widgets (each deleted), and forgets the font
    // files. The refresh priority stays; the
    // skin can be loaded again.
    void Close();

    // Hands every owned widget, in the order added, to the list's
    // RemoveOpenCommand, so that the open commands still queued for them go.
    void RemoveOpenCommands(ISkinWidgetOpenList& list) override;

private:
    void OnSourceBeginCapture() { BeginCapture(); }
    void OnSourceEndCapture() { EndCapture(); }
    void ForgetCaptureSource(Core::IConstCapture* source);

    CSkinModel m_model;
    int m_refreshPriority = 0;
    std::vector<GUI::IObject*> m_ownedObjects;
    std::vector<GUI::IWidget*> m_ownedWidgets;
    std::vector<GUI::ILightWidget*> m_lightWidgets;
    std::vector<Layout::ILayoutCell*> m_layoutCells;
    std::vector<Layout::ITableLayoutRow*> m_tableRows;
    std::vector<Core::CCharString> m_fontFiles;
    // Looked up at once: a skin may follow very many (a collection's
    // items). A source added twice is connected twice and kept once.
    std::unordered_set<Core::IConstCapture*> m_captureSources;
    std::vector<Core::ICommand*> m_closeCommands;
    int m_captureCount = 0;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    Core::TCommand<CGUISkinData> m_sourceBeginCommand;
    Core::TCommand<CGUISkinData> m_sourceEndCommand;
};

} // namespace AppEngine
} // namespace Tavrel
