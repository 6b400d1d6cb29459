#pragma once

// The menus a skin declares: a pop-up menu shown over the widget it was
// created in, and the folder scanner that fills a menu with the files of a
// list of folders and keeps the chosen one in step with model objects.
//
// The scanner lists sub-folders first (as sub-menus), then the accepted
// files, each level in name order. It never follows a symbolic link (a
// linked file or folder is not listed) and stops descending 32 folders
// below a scanned one, so a file system loop cannot hold it. It reads at
// most kMaxEntries folder entries (files and folders, listed or not) in one
// scan, so that a huge tree opens at once: past them it ends the menu with
// a disabled item saying so and warns in the skin's log. A file's root
// index is the first root folder it lies in, compared case-sensitively and
// at component boundaries ("/r1" holds "/r1/x", not "/r10/x").
//
// GUI thread only.

#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/Command.h"
#include "foundation/core/Connect.h"
#include "foundation/core/MessageLog.h"
#include "gui/LightWidget.h"
#include "gui/Object.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "gui/macos/Menu.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class CPopupMenuWidget : public virtual GUI::IChildCreate, public virtual Core::IDisconnect
{
public:
    CPopupMenuWidget();
    CPopupMenuWidget(const CPopupMenuWidget&) = delete;
    CPopupMenuWidget& operator=(const CPopupMenuWidget&) = delete;
    ~CPopupMenuWidget() override = default;

    // Each keeps that host only; true.
    bool CreateInLightWidget(GUI::ILightWidget& parent) override;
    bool CreateInWidget(GUI::IWidget& parent) override;
    bool CreateInWindow(GUI::IWindow& parent) override;
    // The items leave the actions and events they follow, at every depth.
    void Disconnect() override;

    // Shows the menu at the mouse over the host's widget (a light host's
    // host widget, a window's content); the chosen index, -1 when dismissed
    // or without a host.
    int Popup();
    void OnPopup() { Popup(); }
    GUI::CPopupMenu& GetMenu() { return m_menu; }

private:
    GUI::CPopupMenu m_menu;
    GUI::ILightWidget* m_lightHost = nullptr;
    GUI::IWidget* m_widgetHost = nullptr;
    GUI::IWindow* m_windowHost = nullptr;
};

class CDirectoryMenuBuilder : public virtual Core::IDisconnect
{
public:
    // How deep below a scanned folder sub-folders are still listed.
    static const int kMaxDepth = 32;
    // How many folder entries one scan reads at most.
    static const std::size_t kMaxEntries = 10000;

    explicit CDirectoryMenuBuilder(GUI::IMenu& menu);
    CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
    CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;
    ~CDirectoryMenuBuilder() override;

    // Folders and roots are normalised ("\" to "/", no empty components).
    void AddFolder(const char* path);
    void AddRootPath(const char* path);
    // An extension with its dot; none accepts every file.
    void AddFileType(const char* extension) { m_fileTypes.insert(extension); }
    void AcceptAllFiles() { m_fileTypes.clear(); }

    // Rebuilds the menu and finds the chosen file again.
    void Scan();
    // Writes the entry's root index, path, name and index to the bound
    // objects (each in an edit gesture) and moves the tick; an index out of
    // range writes nothing and clears the tick.
    void SelectEntry(int index);
    int FindEntry(const char* path, int rootIndex) const;
    // The entry a stored path names (the file path string's value): the
    // entry of that exact path, a "\" taken as part of a name; failing that,
    // the entry of the path with "\" read as a separator. -1 for none.
    int FindStoredEntry(const char* path) const;
    void SetCheckedEntry(int index);

    void SetFilePathString(DataModel::ICaptureString* text);
    void SetFileNameString(DataModel::ICaptureString* text) { m_fileNameString = text; }
    void SetRootIndexParam(DataModel::ICaptureParam* param) { m_rootIndexParam = param; }
    void SetSelectedIndexParam(DataModel::ICaptureParam* param);
    // Where a scan that stopped at kMaxEntries says so (not owned; null:
    // nowhere).
    void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

    void Disconnect() override;

    struct SEntry
    {
        std::string path; // relative to its root, else full
        std::string name; // without extension
        int item;
        GUI::IMenu* menu;
        int rootIndex;
    };
    const std::vector<SEntry>& GetEntries() const { return m_entries; }
    int GetCurrentEntry() const { return m_current; }

private:
    void ScanFolder(const std::string& folder, GUI::IMenu& menu, int depth);
    void ReportTruncation(const std::string& folder);
    bool IsAccepted(const std::string& name) const;
    void OnFilePathChanged();
    void OnSelectedIndexChanged();
    int CurrentRootIndex() const;

    GUI::IMenu& m_menu;
    std::vector<std::string> m_folders;
    std::set<std::string> m_fileTypes;
    std::vector<std::string> m_roots;
    std::vector<SEntry> m_entries;
    Core::TCommand<CDirectoryMenuBuilder> m_pathCommand;
    Core::TCommand<CDirectoryMenuBuilder> m_indexCommand;
    DataModel::ICaptureString* m_filePathString = nullptr;
    DataModel::ICaptureString* m_fileNameString = nullptr;
    DataModel::ICaptureParam* m_rootIndexParam = nullptr;
    DataModel::ICaptureParam* m_selectedIndexParam = nullptr;
    int m_current = -1;
    Core::IMessageLog* m_log = nullptr;
    // What the scan under way may still read, and whether it stopped early.
    std::size_t m_budget = 0;
    bool m_truncated = false;
};

} // namespace AppEngine
} // namespace Tavrel
