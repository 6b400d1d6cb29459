#include "SkinEngine/ui/SkinData.h"

#include "graphics/Font.h"
#include "gui/LightWidget.h"
#include "gui/TableLayoutCell.h"
#include "gui/Widget.h"

namespace Tavrel {
namespace AppEngine {

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                           Core::IMessageLog* log)
    : m_model(timerProvider, threadInvoker, log),
      m_sourceBeginCommand(this, &CGUISkinData::OnSourceBeginCapture),
      m_sourceEndCommand(this, &CGUISkinData::OnSourceEndCapture)
{
}

CGUISkinData::~CGUISkinData() { Close(); }

void CGUISkinData::BeginCapture()
{
    if (m_captureCount++ == 0)
        m_beginCaptureEvent.Notify();
}

void CGUISkinData::EndCapture()
{
    if (m_captureCount == 0)
        return;
    if (--m_captureCount == 0)
        m_endCaptureEvent.Notify();
}

namespace {

// What the skin is handed to keep; null is nothing to keep.
template <class T>
void Keep(std::vector<T*>& list, T* entry)
{
    if (entry != nullptr)
        list.push_back(entry);
}

} // namespace

void CGUISkinData::AddFontFile(const char* path) { m_fontFiles.emplace_back(path); }
void CGUISkinData::AddOwnedObject(GUI::IObject* object) { Keep(m_ownedObjects, object); }
void CGUISkinData::AddOwnedWidget(GUI::IWidget* widget) { Keep(m_ownedWidgets, widget); }
void CGUISkinData::AddLightWidget(GUI::ILightWidget* widget) { Keep(m_lightWidgets, widget); }
void CGUISkinData::AddLayoutCell(Layout::ILayoutCell* cell) { Keep(m_layoutCells, cell); }
void CGUISkinData::AddTableRow(Layout::ITableLayoutRow* row) { Keep(m_tableRows, row); }
void CGUISkinData::AddCloseCommand(Core::ICommand* command) { Keep(m_closeCommands, command); }

void CGUISkinData::AddCaptureSource(Core::IConstCapture* source)
{
    if (source == nullptr)
        return;
    m_captureSources.insert(source);
    source->GetBeginCaptureEvent().Connect(m_sourceBeginCommand);
    source->GetEndCaptureEvent().Connect(m_sourceEndCommand);
}

void CGUISkinData::ForgetCaptureSource(Core::IConstCapture* source)
{
    source->GetBeginCaptureEvent().DisconnectAll(&m_sourceBeginCommand);
    source->GetEndCaptureEvent().DisconnectAll(&m_sourceEndCommand);
}

void CGUISkinData::RemoveCaptureSource(Core::IConstCapture* source)
{
    if (m_captureSources.erase(source) == 0)
        return;
    ForgetCaptureSource(source);
}

void CGUISkinData::Disconnect()
{
    // No cell lays out while the skin is taken apart: not while the model
    // disconnects (a collection's items leave the cells of this skin then)
    // nor while the cells leave their parents.
    for (auto cell = m_layoutCells.rbegin(); cell != m_layoutCells.rend(); ++cell)
        (*cell)->EnableLayout(false);
    m_model.DisconnectAll();
    for (auto cell = m_layoutCells.rbegin(); cell != m_layoutCells.rend(); ++cell)
        (*cell)->DetachFromParent();
    for (auto widget = m_lightWidgets.rbegin(); widget != m_lightWidgets.rend(); ++widget)
        (*widget)->SetParent(nullptr, true);
    // A command may add another one while it runs; that one waits for the
    // next Disconnect.
    std::vector<Core::ICommand*> commands;
    commands.swap(m_closeCommands);
    for (Core::ICommand* command : commands)
    {
        command->Execute();
        delete command;
    }
}

namespace {

// Empties the list, last added first, handing each entry to `release`.
template <class T, class Release>
void ReleaseAll(std::vector<T*>& list, Release release)
{
    std::vector<T*> entries;
    entries.swap(list);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        release(*entry);
}

} // namespace

void CGUISkinData::Close()
{
    for (Core::IConstCapture* source : m_captureSources)
        ForgetCaptureSource(source);
    m_captureSources.clear();
    m_captureCount = 0;

    Disconnect();
    m_model.Clear();

    // A table deletes the rows it still has: they leave it before it goes.
    ReleaseAll(m_tableRows, [](Layout::ITableLayoutRow* row) { row->Remove(); });
    ReleaseAll(m_layoutCells, [](Layout::ILayoutCell* cell) { delete cell; });
    ReleaseAll(m_ownedObjects, [](GUI::IObject* object) { delete object; });
    ReleaseAll(m_ownedWidgets, [](GUI::IWidget* widget) { delete widget; });
    ReleaseAll(m_lightWidgets, [](GUI::ILightWidget* widget) { delete widget; });

    for (const Core::CCharString& path : m_fontFiles)
        Graphics::UnregisterFontFile(path.GetString());
    m_fontFiles.clear();
}

void CGUISkinData::RemoveOpenCommands(ISkinWidgetOpenList& list)
{
    for (GUI::IWidget* widget : m_ownedWidgets)
        list.RemoveOpenCommand(widget);
}

} // namespace AppEngine
} // namespace Tavrel
