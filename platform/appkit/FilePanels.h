#pragma once

// Open and save panels: application-modal panels that let the user choose a
// file, a file name or a folder.
//
// runModalForDirectory:file: (save panel) and
// runModalForDirectory:file:types: (open panel) record what they were
// given, then ask the panel responder (a test's, or none) for the answer:
// NSOKButton (1) with the chosen path, which `filename` then answers, or
// NSCancelButton (0). Without a responder, while a presenter shows the
// windows, the panel runs on the screen for the user to answer
// (platform/appkit/FilePanelWindow.h); with no presenter either, nobody
// can: the run is cancelled at once and reported.
// setAllowedFileTypes: (nil: every file), setTreatsFilePackagesAsDirectories:,
// setCanChooseDirectories:, setCanChooseFiles: and setTitle: are kept for
// the responder to read.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/AppKit.h"

namespace Tavrel {
namespace Platform {
class CFilePanelWindow;
} // namespace Platform
} // namespace Tavrel

const NSInteger NSOKButton = 1;
const NSInteger NSCancelButton = 0;

class NSSavePanel;

// Answers the runs of panels.
class IFilePanelResponder
{
public:
    // NSOKButton after storing the chosen path in `chosen`, or
    // NSCancelButton.
    virtual NSInteger OnRunPanel(NSSavePanel* panel, std::string& chosen) = 0;
    virtual ~IFilePanelResponder() = default;
};

class NSSavePanel : public NSPanel
{
public:
    explicit NSSavePanel(Class cls = GetNativeClass());
    ~NSSavePanel() override;

    static Class GetNativeClass();
    // One responder at a time; null removes it.
    static void SetResponder(IFilePanelResponder* responder);

    // What the last run was given, for the responder. `IsTypesGiven` is
    // false when the run's types (or the allowed types) were nil.
    const std::string& GetRunDirectory() const { return m_runDirectory; }
    const std::string& GetRunFile() const { return m_runFile; }
    bool IsTypesGiven() const { return m_typesGiven; }
    const std::vector<std::string>& GetRunTypes() const { return m_runTypes; }
    bool GetTreatsPackagesAsDirectories() const { return m_packagesAsDirectories; }
    bool GetCanChooseDirectories() const { return m_canChooseDirectories; }
    bool GetCanChooseFiles() const { return m_canChooseFiles; }
    bool IsOpenPanel() const;
    // What the panel shows on the screen while it runs there; null before.
    const Tavrel::Platform::CFilePanelWindow* GetShownWindow() const { return m_window.get(); }

    // Methods.
    NSInteger RunModalForDirectoryFile(NSString* directory, NSString* file);
    NSInteger RunModalForDirectoryFileTypes(NSString* directory, NSString* file, NSArray* types);
    NSString* Filename() const { return m_filename; }
    void SetAllowedFileTypes(NSArray* types);
    void SetTreatsFilePackagesAsDirectories(bool flag) { m_packagesAsDirectories = flag; }
    void SetCanChooseDirectories(bool flag) { m_canChooseDirectories = flag; }
    void SetCanChooseFiles(bool flag) { m_canChooseFiles = flag; }

protected:
    bool m_canChooseDirectories = false;
    bool m_canChooseFiles = true;

private:
    static Class BuildClass();
    NSInteger Run(NSString* directory, NSString* file, NSArray* types);
    // The panel on the screen: its buttons' actions, its keys, its close
    // box (which cancels).
    void PanelOk(id sender);
    void PanelCancel(id sender);
    void PanelUp(id sender);
    void SendEventMethod(NSEvent* event);
    bool WindowShouldClose(id sender);

    std::unique_ptr<Tavrel::Platform::CFilePanelWindow> m_window;

    NSString* m_filename = nullptr; // retained
    NSArray* m_allowedTypes = nullptr; // retained
    std::string m_runDirectory;
    std::string m_runFile;
    bool m_typesGiven = false;
    std::vector<std::string> m_runTypes;
    bool m_packagesAsDirectories = false;
};

class NSOpenPanel : public NSSavePanel
{
public:
    explicit NSOpenPanel(Class cls = GetNativeClass());

    static Class GetNativeClass();

private:
    static Class BuildClass();
};
