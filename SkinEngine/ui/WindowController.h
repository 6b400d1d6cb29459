#pragma once

// The controller of a skin's window element: the window's visibility and
// modality (as the published objects drive them), the open commands that
// wait for its platform window, and its centring when that platform window
// is first made. A modal window runs modally exactly while it is visible.
//
// Created with its element and owned by the skin's model, which
// disconnects it with the skin; a disconnected controller leaves the
// window alone. GUI thread only; nothing is locked.

#include "SkinEngine/bindings/SkinHosts.h"
#include "SkinEngine/model/UICollectionItems.h"
#include "SkinEngine/ui/OpenCommandList.h"
#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"

namespace Tavrel {
namespace AppEngine {

// Centres a window on its screen, keeping the coordinates it is told not
// to centre. With neither flag the window stays where it was.
class CenterWindowCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CenterWindowCommand(GUI::IWindow* window) : m_window(window) {}

    void SetCentring(bool horizontally, bool vertically)
    {
        m_centreHorizontally = horizontally;
        m_centreVertically = vertically;
    }
    bool CentresHorizontally() const { return m_centreHorizontally; }
    bool CentresVertically() const { return m_centreVertically; }
    void SetWindow(GUI::IWindow* window) { m_window = window; }
    // True.
    bool Execute() override;

private:
    bool m_centreHorizontally = false;
    bool m_centreVertically = false;
    GUI::IWindow* m_window;
};

class CSkinWindowController : public CWindowController,
                              public virtual ISkinWidgetOpenList,
                              public virtual Core::IDisconnect
{
public:
    explicit CSkinWindowController(GUI::IWindow* window) : CWindowController(window), m_centring(window) {}
    CSkinWindowController(const CSkinWindowController&) = delete;
    CSkinWindowController& operator=(const CSkinWindowController&) = delete;
    // Commands still queued are destroyed unrun.
    ~CSkinWindowController() override = default;

    // Showing first runs the queued open commands and, when that made the
    // platform window, centres it; then the window is shown or hidden and
    // runs modally exactly while shown and modal.
    void SetVisible(bool visible) override;
    // The showing branch of SetVisible, the window modal as the flag says;
    // true.
    bool Show();

    // At once when the window has its platform window, else queued.
    void AddOpenCommand(const void* key, Core::ICommand* command) override;
    // The first entry of that key goes, its command destroyed unrun.
    void RemoveOpenCommand(const void* key) override { m_openCommands.Remove(key); }
    bool IsRootOpenList() const override { return false; }
    // In insertion order; the list is empty afterwards.
    void RunOpenCommands() { m_openCommands.RunAll(); }
    int GetOpenCommandCount() const { return m_openCommands.GetCount(); }

    CenterWindowCommand& GetCentring() { return m_centring; }
    // The window becomes none.
    void Disconnect() override;

private:
    void ShowWindow();

    CenterWindowCommand m_centring;
    COpenCommandList m_openCommands;
};

} // namespace AppEngine
} // namespace Tavrel
