#pragma once

// What an open or save panel shows while a presenter shows the windows and
// no test's responder answers it: the panel itself, run modally, holding a
// folder list (".." first, then the sub-folders) and a file list (the
// files of the panel's types; none while it chooses folders only) of the
// current folder, the folder's path above them with an "Up" button, a name
// field, and Cancel and Ok buttons.
//
// - A click selects a row; a click on a file puts its name into the name
//   field; a double click on a folder opens it, on a file chooses it.
// - The name field starts with the run's file name, and has the keys. Up
//   and down arrows move through the file list (the folder list while it
//   chooses folders), Return is Ok, Escape is Cancel.
// - Ok takes the name field's text as a path (absolute, or in the current
//   folder; empty: the selected file, or for a folder panel the selected or
//   current folder). A folder opens (for a folder panel with an empty name,
//   is chosen); for an open panel a file of the panel's types that exists
//   is chosen; for a save panel any name in an existing folder is.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/FilePanels.h"

class NSTextField;

namespace Tavrel {
namespace Platform {

class CFilePanelWindow
{
public:
    explicit CFilePanelWindow(NSSavePanel& panel);
    ~CFilePanelWindow();
    CFilePanelWindow(const CFilePanelWindow&) = delete;
    CFilePanelWindow& operator=(const CFilePanelWindow&) = delete;

    // Runs the panel modally from the folder (empty: the working folder)
    // with the file name proposed; NSOKButton with the chosen path in
    // `chosen`, or NSCancelButton.
    NSInteger Run(const std::string& folder, const std::string& file, bool typesGiven,
                  const std::vector<std::string>& types, std::string& chosen);

    // For the panel's views and buttons.
    void Activate(int list, NSInteger row, bool twice);
    void Ok();
    void Cancel();
    void Up();
    // A key the panel takes before its views: true when taken.
    bool TakeKey(char16_t unit);
    void DrawBackground(NSView* view) const;
    const std::vector<std::string>& GetRows(int list) const { return list == 0 ? m_folders : m_files; }
    NSInteger GetSelected(int list) const { return list == 0 ? m_selectedFolder : m_selectedFile; }
    const std::string& GetFolder() const { return m_folder; }
    NSView* GetListView(int list) const { return m_lists[list]; }

    static const int kFolderList = 0;
    static const int kFileList = 1;

private:
    void Build();
    void Enter(const std::string& folder);
    bool Shows(const std::string& name, bool isFolder) const;
    void SetName(const std::string& name);
    std::string GetName() const;
    void Finish(NSInteger answer, const std::string& path);
    void Redraw();

    NSSavePanel& m_panel;
    NSView* m_content = nullptr;     // retained
    NSView* m_lists[2] = {nullptr, nullptr}; // retained, subviews
    NSTextField* m_name = nullptr;   // retained, a subview
    NSButton* m_buttons[3] = {nullptr, nullptr, nullptr}; // Up, Cancel, Ok; retained
    std::string m_folder;
    std::vector<std::string> m_folders;
    std::vector<std::string> m_files;
    NSInteger m_selectedFolder = -1;
    NSInteger m_selectedFile = -1;
    bool m_typesGiven = false;
    std::vector<std::string> m_types;
    bool m_running = false;
    std::string m_chosen;
};

} // namespace Platform
} // namespace Tavrel
