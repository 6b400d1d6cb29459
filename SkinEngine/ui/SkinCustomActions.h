#pragma once

// The custom action types the skin UI builder brings: file and folder
// dialogs, message boxes, opening web addresses and folders, and loading,
// saving, copying and pasting model objects. Each type is a factory that
// reads an ACTION element's attributes into an action, and the action, which
// finds its model objects by id when the model links and does its work each
// time the model action runs.
//
// Everything runs on the thread that runs the model action (the GUI thread
// for widgets); dialogs are modal and return before Execute does. No locks.

#include "SkinEngine/model/CustomActions.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/ui/PathLists.h"
#include "foundation/core/CharString.h"
#include "foundation/system/FilePath.h"

namespace Tavrel {
namespace GUI {
namespace Dialogs {
class CFileDialog;
} // namespace Dialogs
} // namespace GUI

namespace AppEngine {

class CSkinModelFactory;

// Registers the built-in types with the model factory, in their fixed
// order; a name already taken keeps its earlier factory.
void RegisterSkinCustomActions(CSkinModelFactory& factory);

// A writable parameter set inside one edit gesture.
void SetParamInGesture(CParamFaces::Writable& param, double value);

// What the file open and save dialog actions share: the attributes, the
// objects they report to and the routine that prepares and runs the dialog.
class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
    CLaunchFileDialogAction(const char* filePathStringId, const char* fileTypes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;

    // The attributes every file dialog action reads.
    void ReadAttributes(const Containers::IConstNamedAttributes& attributes);

protected:
    // Prepares the dialog from the model, runs it and reports the choice.
    void RunDialog(GUI::Dialogs::CFileDialog& dialog);

    bool m_openBundles = true;
    Core::CCharString m_title;
    CPathList m_roots;
    System::CFilePath m_defaultPath;
    Core::CCharString m_fileNameStringId;
    Core::CCharString m_resultParamId;
    Core::CCharString m_rootIndexParamId;
    CStringFaces::Writable* m_filePathString = nullptr;
    CStringFaces::Writable* m_fileNameString = nullptr;
    CParamFaces::Writable* m_resultParam = nullptr;
    CParamFaces::Writable* m_rootIndexParam = nullptr;
    Core::CCharString m_filePathStringId;
    Core::CCharString m_fileTypes;
    bool m_openDialog = false;
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction
{
public:
    using CLaunchFileDialogAction::CLaunchFileDialogAction;
    void Execute() override;
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction
{
public:
    using CLaunchFileDialogAction::CLaunchFileDialogAction;
    // Works out the default extension, then connects as every file dialog.
    bool Connect(IAppModelConnect& model) override;
    void Execute() override;
    const char* GetDefaultExtension() const { return m_defaultExtension.GetString(); }

    // The first pattern of the list without its "*." parts ("*.preset;*.xml"
    // gives "preset"); empty when that still holds a wildcard ("*", "*.*"),
    // so that a name chosen under such a filter is kept as typed.
    static Core::CCharString DefaultExtensionOf(const char* fileTypes);

private:
    Core::CCharString m_defaultExtension;
};

class CLaunchFileDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;

protected:
    // The concrete open or save action.
    virtual CLaunchFileDialogAction* CreateDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                        const char* filePathStringId,
                                                        const char* fileTypes) const = 0;
};

class CLaunchFileOpenDialogActionFactory : public CLaunchFileDialogActionFactory
{
protected:
    CLaunchFileDialogAction* CreateDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                const char* filePathStringId, const char* fileTypes) const override;
};

class CLaunchFileSaveDialogActionFactory : public CLaunchFileDialogActionFactory
{
protected:
    CLaunchFileDialogAction* CreateDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                const char* filePathStringId, const char* fileTypes) const override;
};

class CLaunchFolderSelectDialogAction : public CBaseCustomAction
{
public:
    explicit CLaunchFolderSelectDialogAction(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    CPathList m_roots;
    CStringFaces::Writable* m_filePathString = nullptr;
    Core::CCharString m_filePathStringId;
};

class CLaunchFolderSelectDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

} // namespace AppEngine
} // namespace Tavrel
