#pragma once

// Modal dialogs for choosing a file to open, a file name to save to, or a
// folder, over the platform's open and save panels. Callers configure a
// dialog, call Show, and on success receive the chosen path as a new[]
// buffer that they free with delete[]. A dialog keeps its settings between
// shows. Setters take UTF-8 texts; null clears the value.
//
//   CFileSaveDialog dialog;
//   dialog.AddFilter("Presets", "*.preset");
//   dialog.SetDefaultExtension("preset");
//   char* path = nullptr;
//   if (dialog.Show(nullptr, &path)) { ... delete[] path; }

#include "foundation/system/FilePath.h"
#include "platform/objc/Runtime.h"

namespace Tavrel {
namespace GUI {
class IWindow;

namespace Dialogs {

class CFileDialog
{
public:
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    void SetTitle(const char* title);
    // The initial folder, normalised.
    void SetFolder(const char* path);
    // The initial file name or path, normalised; a path (with a "/", or
    // without a folder set) opens the panel in its folder.
    void SetFileName(const char* name);
    // Patterns separated by ";" ("*.xml;*.tui"): their extensions are
    // allowed. A pattern for every file ("*" or "*.*") lifts the
    // restriction for the whole dialog, also for filters added before. The
    // description is not shown on this platform.
    void AddFilter(const char* description, const char* patterns);
    // No effect on this platform.
    void SetFilterIndex(int index);
    // Appended (after a ".") to a chosen file name without extension.
    void SetDefaultExtension(const char* extension);
    // Whether packages are browsed as folders (true at construction).
    void SetOpenBundles(bool open);

    // Runs the dialog. True with the chosen path in `*path`; false (and
    // `*path` null) when cancelled. The owner is not used on this platform.
    bool Show(IWindow* owner, char** path);

protected:
    // Takes over one reference to the panel.
    explicit CFileDialog(id panel);
    virtual bool RunModal() = 0;

    // The folder and the file name a run starts from.
    void GetStart(Core::CCharString& folder, Core::CCharString& file) const;

    id m_panel;
    id m_allowedTypes; // NSMutableArray, retained; null: every file
    System::CFilePath m_folder;
    System::CFilePath m_fileName;
    Core::CCharString m_defaultExtension;
    bool m_openBundles;
};

class CFileOpenDialog : public CFileDialog
{
public:
    CFileOpenDialog();

protected:
    bool RunModal() override;
};

class CFileSaveDialog : public CFileDialog
{
public:
    CFileSaveDialog();

protected:
    bool RunModal() override;
};

class CFolderSelectDialog
{
public:
    CFolderSelectDialog();
    virtual ~CFolderSelectDialog();
    CFolderSelectDialog(const CFolderSelectDialog&) = delete;
    CFolderSelectDialog& operator=(const CFolderSelectDialog&) = delete;

    void SetTitle(const char* title);
    void SetFolder(const char* path);
    // True with the chosen folder in `*path`; false when cancelled, leaving
    // `*path` as it was.
    bool Show(IWindow* owner, char** path);

private:
    id m_panel;
    System::CFilePath m_folder;
};

} // namespace Dialogs
} // namespace GUI
} // namespace Tavrel
