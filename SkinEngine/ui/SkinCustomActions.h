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
#include "serialization/DataStream.h"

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

// What the action types' factories and Connect share.
namespace ActionAttributes {

constexpr const char* kWritableString = "writable string";
constexpr const char* kWritableParameter = "writable parameter";

// The attribute's value; "" when absent.
const char* Value(const Containers::IConstNamedAttributes& attributes, const char* name);
// The "root_path" list.
CPathList ReadRoots(const Containers::IConstNamedAttributes& attributes);

// Looks an optional id up; true when there is no id or the object was
// found. The pointer is null unless found.
template <class T>
bool LookUp(IAppModelConnect& model, const Core::CCharString& id, Core::IMessageLog* log, const char* kind,
            T*& object)
{
    object = nullptr;
    if (id.GetLength() == 0)
        return true;
    object = GetDictionaryObject<T>(model, id.GetString(), log, kind);
    return object != nullptr;
}

} // namespace ActionAttributes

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

// A modal message box with up to four buttons; the button pressed (or the
// close button when the box closes by itself) goes to the result parameter
// and runs that button's action.
class CShowMessageBoxAction : public CBaseCustomAction
{
public:
    explicit CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    Core::CCharString m_captions[4];
    Core::CCharString m_actionIds[4];
    int m_buttonCount = 0;
    int m_closeButton = -1;
    int m_style = 0;
    int m_timeOut = -1;
    Core::CCharString m_resultParamId;
    DataModel::Objects::IConstAction* m_actions[4] = {nullptr, nullptr, nullptr, nullptr};
    CParamFaces::Writable* m_resultParam = nullptr;
    Core::CCharString m_title;
    Core::CCharString m_message;
};

class CShowMessageBoxActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

// Opens a web address or a document inside the roots with the system's
// opener. The address can come from a string a preset restores, so only
// http:, https: and mailto: addresses and existing paths inside the roots
// are handed on, and never to a program the skin names.
class COpenURLAction : public CBaseCustomAction
{
public:
    explicit COpenURLAction(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

    // The text the opener may be given for the url, or empty when it must
    // not be opened.
    static System::CFilePath OpenableTarget(const char* url, const CPathList& roots, int preferredRoot);

private:
    Core::CCharString m_url;
    Core::CCharString m_application;
    Core::CCharString m_urlStringId;
    Core::CCharString m_applicationStringId;
    Core::CCharString m_rootIndexParamId;
    CPathList m_roots;
    CStringFaces::Const* m_urlString = nullptr;
    CStringFaces::Const* m_applicationString = nullptr;
    CParamFaces::Const* m_rootIndexParam = nullptr;
};

class COpenURLActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

// Shows a folder (or the folder of a file) in the file browser.
class COpenDirectoryAction : public CBaseCustomAction
{
public:
    explicit COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    Core::CCharString m_url;
    Core::CCharString m_urlStringId;
    CPathList m_roots;
    CStringFaces::Const* m_urlString = nullptr;
};

class COpenDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

// ---------------------------------------------------------------------------
// Model objects in files and on the clipboard

// Puts the skin model to sleep (its links and triggers paused) for the
// scope when its "alive" parameter is set and awake; wakes it at the end.
// An asleep model is left as it is.
class CModelSleep
{
public:
    explicit CModelSleep(CParamFaces::Writable* alive);
    ~CModelSleep();
    CModelSleep(const CModelSleep&) = delete;
    CModelSleep& operator=(const CModelSleep&) = delete;

private:
    CParamFaces::Writable* m_alive = nullptr;
};

// The object every object action names, with the link phase's complaint
// when it is missing.
Runtime::IDynamicObject* FindModelObject(IAppModelConnect& model, const Core::CCharString& id, Core::IMessageLog* log);

// What loading and saving a model object's file share: the object, the
// path (or the string that replaces it), the roots and preferred root.
class CObjectFileAction : public CBaseCustomAction
{
public:
    CObjectFileAction(const char* objectId, const char* applicativeType);
    // The path attributes of "LoadObject" and "SaveObject".
    void ReadPathAttributes(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;

    void SetFilePath(const char* path) { m_filePath = path; }

protected:
    // The path at execution, looked for in the roots when relative (never
    // beside the working folder).
    System::CFilePath ResolvedPath(bool mustExist) const;

    Core::CCharString m_applicativeType;
    System::CFilePath m_filePath;
    CPathList m_roots;
    Core::CCharString m_rootIndexParamId;
    Runtime::IDynamicObject* m_object = nullptr;
    CStringFaces::Const* m_filePathString = nullptr;
    CParamFaces::Const* m_rootIndexParam = nullptr;
    Core::CCharString m_objectId;
    Core::CCharString m_filePathStringId;
};

// Loads one model object's value from an object file.
class CLoadObjectAction : public CObjectFileAction
{
public:
    using CObjectFileAction::CObjectFileAction;

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    // Loads; a failed load shows an error box.
    void Execute() override;

    // Reads the file into the object; false (nothing changed) when it cannot
    // be read, is of another applicative or data type, or its content does
    // not fit the object.
    bool Load(const System::CFilePath& path);

private:
    CParamFaces::Writable* m_alive = nullptr;
};

// Saves one model object's value into an object file.
class CSaveObjectAction : public CObjectFileAction
{
public:
    using CObjectFileAction::CObjectFileAction;

    // Saves; a failed save shows an error box.
    void Execute() override;

    // Writes the object's file (the file that was there is kept on failure);
    // false when the object is not set, has no kind, or the path is not
    // absolute or cannot be written.
    bool Save(const System::CFilePath& path) const;
};

// What the object load and save dialog actions share.
class CObjectDialogAction : public CBaseCustomAction
{
public:
    explicit CObjectDialogAction(const Containers::IConstNamedAttributes& attributes);

protected:
    bool ConnectResult(IAppModelConnect& model);
    // Prepares and runs the dialog; the chosen path, or empty when cancelled.
    System::CFilePath RunDialog(GUI::Dialogs::CFileDialog& dialog, const char* defaultExtension);
    void Report(bool result);

    bool m_openBundles = true;
    Core::CCharString m_title;
    System::CFilePath m_defaultPath;
    Core::CCharString m_resultParamId;
    Core::CCharString m_fileTypes;
    CParamFaces::Writable* m_resultParam = nullptr;
};

class CLaunchObjectLoadDialogAction : public CObjectDialogAction
{
public:
    explicit CLaunchObjectLoadDialogAction(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    // The result is 1 when a file was chosen (whether it loaded or not).
    void Execute() override;

private:
    CLoadObjectAction m_loader;
};

class CLaunchObjectSaveDialogAction : public CObjectDialogAction
{
public:
    explicit CLaunchObjectSaveDialogAction(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    // The result is 1 when a file was chosen and written, else 0.
    void Execute() override;
    const char* GetDefaultExtension() const { return m_defaultExtension.GetString(); }

private:
    CSaveObjectAction m_saver;
    Core::CCharString m_defaultExtension;
};

class CLoadObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

class CSaveObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

class CLaunchObjectLoadDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

class CLaunchObjectSaveDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

// Copies a model object's value to the clipboard, under a type name made of
// the object's kind, so that only an object of the same kind takes it.
class CObjectCopyAction : public CBaseCustomAction
{
public:
    explicit CObjectCopyAction(const Containers::IConstNamedAttributes& attributes);

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override { m_object = nullptr; }
    void Execute() override;

private:
    Core::CCharString m_applicativeType;
    Runtime::IDynamicObject* m_object = nullptr;
    Core::CCharString m_objectId;
};

// Pastes a copied value into a model object. While connected, and when its
// ACTION has an id, it watches the clipboard every 500 ms and keeps its own
// model action enabled only while there is something it can paste.
class CObjectPasteAction : public CBaseCustomAction
{
public:
    explicit CObjectPasteAction(const Containers::IConstNamedAttributes& attributes);
    ~CObjectPasteAction() override;

    bool Connect(IAppModelConnect& model) override;
    void Disconnect() override;
    void Execute() override;

private:
    void Poll();

    Core::CCharString m_applicativeType;
    Core::CCharString m_enabledId;
    Runtime::IDynamicObject* m_object = nullptr;
    CParamFaces::Writable* m_alive = nullptr;
    CParamFaces::Writable* m_enabledParam = nullptr;
    Core::CCharString m_objectId;
    System::ITimerProvider* m_timerProvider = nullptr;
    int m_lastChangeCount = -1;
    Core::TCommand<CObjectPasteAction> m_pollCommand;
};

class CObjectCopyActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

class CObjectPasteActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

} // namespace AppEngine
} // namespace Tavrel
