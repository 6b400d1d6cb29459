#pragma once

// A panel responder for tests: answers every open or save panel with a
// scripted path (or a cancel) while it lives, and keeps what the last panel
// was given. Header only.

#include "platform/appkit/FilePanels.h"

#include <string>
#include <vector>

namespace Tavrel {
namespace GUI {
namespace Testing {

class CScriptedPanelResponder : public IFilePanelResponder
{
public:
    CScriptedPanelResponder() { NSSavePanel::SetResponder(this); }
    CScriptedPanelResponder(const CScriptedPanelResponder&) = delete;
    CScriptedPanelResponder& operator=(const CScriptedPanelResponder&) = delete;
    ~CScriptedPanelResponder() override { NSSavePanel::SetResponder(nullptr); }

    NSInteger OnRunPanel(NSSavePanel* panel, std::string& chosen) override
    {
        ++runs;
        open = panel->IsOpenPanel();
        directory = panel->GetRunDirectory();
        file = panel->GetRunFile();
        typesGiven = panel->IsTypesGiven();
        types = panel->GetRunTypes();
        packagesAsFolders = panel->GetTreatsPackagesAsDirectories();
        chooseDirectories = panel->GetCanChooseDirectories();
        chooseFiles = panel->GetCanChooseFiles();
        if (cancel)
            return NSCancelButton;
        chosen = answer;
        return NSOKButton;
    }

    std::string answer;
    bool cancel = false;
    int runs = 0;
    bool open = false;
    std::string directory;
    std::string file;
    bool typesGiven = true;
    std::vector<std::string> types;
    bool packagesAsFolders = false;
    bool chooseDirectories = false;
    bool chooseFiles = true;
};

} // namespace Testing
} // namespace GUI
} // namespace Tavrel
