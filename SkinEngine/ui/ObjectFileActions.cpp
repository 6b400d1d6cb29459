// Model objects stored in files of their own and read back: the load and
// save actions over a path the skin gives, and the dialogs that ask the user
// for it.

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/SkinObjectsGroup.h"
#include "SkinEngine/ui/SkinCustomActions.h"
#include "gui/NativeFacade.h"
#include "gui/macos/FileDialogs.h"
#include "serialization/XMLDataObject.h"

#include <cstring>
#include <memory>

namespace Tavrel {
namespace AppEngine {

using ActionAttributes::LookUp;
using ActionAttributes::ReadRoots;
using ActionAttributes::Value;
using ActionAttributes::kWritableParameter;

namespace {

// Turns null into an empty string, so that Load can test the first character. Save asks
// GetModelObjectDataType directly because it has to tell null apart.
const char* DataTypeOf(const Runtime::IDynamicObject& object)
{
    const char* type = GetModelObjectDataType(object);
    return type != nullptr ? type : "";
}

// An optional text of the file; false when it is absent.
bool ReadFileText(const Serialization::IReadDataStream& stream, const char* name, Core::CCharString& text)
{
    // ReadString hands over an array that must be freed here with `delete[]`. A name that is
    // present with a null value counts as found, with empty text.
    char* value = nullptr;
    if (!stream.ReadString(name, value))
        return false;
    text = value != nullptr ? value : "";
    delete[] value;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Reading into a model object

CModelSleep::CModelSleep(CParamFaces::Writable* alive)
{
    // A model already asleep is left alone and not remembered. With two nested sleeps the inner
    // one does nothing, and only the outer one wakes the model.
    if (alive != nullptr && alive->GetValue() != 0.0)
    {
        m_alive = alive;
        m_alive->SetValue(0.0);
    }
}

CModelSleep::~CModelSleep()
{
    // Writes 1.0, not the value found earlier: an "alive" of 0.5 would come back as 1.0.
    if (m_alive != nullptr)
        m_alive->SetValue(1.0);
}

Runtime::IDynamicObject* FindModelObject(IAppModelConnect& model, const Core::CCharString& id, Core::IMessageLog* log)
{
    // A null log makes the search silent; the caller learns of a missing object from the null
    // result either way.
    Runtime::IDynamicObject* object = model.GetObject(id.GetString());
    if (object == nullptr && log != nullptr)
        Detail::LogUnknownIdentifier(*log, id.GetString(), nullptr);
    return object;
}

// ---------------------------------------------------------------------------
// Load and save

CObjectFileAction::CObjectFileAction(const char* objectId, const char* applicativeType)
    : m_applicativeType(applicativeType), m_objectId(objectId)
{
}

// Must run before Connect, which looks up the ids read here. The load and save factories call it
// straight after construction; the dialog actions do not, as their path comes from the dialog.
void CObjectFileAction::ReadPathAttributes(const Containers::IConstNamedAttributes& attributes)
{
    m_filePath = Value(attributes, "file_path");
    m_filePath.Normalize();
    m_roots = ReadRoots(attributes);
    m_rootIndexParamId = Value(attributes, "root_path_index_param_id");
    m_filePathStringId = Value(attributes, "file_path_string_id");
}

bool CObjectFileAction::Connect(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    // A missing object does not end the method: the other two lookups still run and only the
    // combined result is false.
    m_object = FindModelObject(model, m_objectId, log);
    bool found = m_object != nullptr;
    found = LookUp(model, m_filePathStringId, log, "object", m_filePathString) && found;
    found = LookUp(model, m_rootIndexParamId, log, "parameter", m_rootIndexParam) && found;
    return found;
}

void CObjectFileAction::Disconnect()
{
    m_object = nullptr;
    m_filePathString = nullptr;
    m_rootIndexParam = nullptr;
}

// Works out the path anew on each call, so a changed string or root parameter takes effect at the
// next Execute. A connected string object wins over the path from the attributes.
System::CFilePath CObjectFileAction::ResolvedPath(bool mustExist) const
{
    System::CFilePath path(m_filePathString != nullptr ? m_filePathString->GetValue() : m_filePath.GetString());
    path.Normalize();
    const int preferred = m_rootIndexParam != nullptr ? static_cast<int>(m_rootIndexParam->GetValue()) : -1;
    ResolveInRootPaths(m_roots, path, mustExist, preferred);
    return path;
}

bool CLoadObjectAction::Connect(IAppModelConnect& model)
{
    const bool found = CObjectFileAction::Connect(model);
    // The result is not counted: CModelSleep accepts null, so without "alive" the load runs with
    // no sleep.
    LookUp(model, Core::CCharString("alive"), GetMessageLog(), "object", m_alive);
    return found;
}

void CLoadObjectAction::Disconnect()
{
    CObjectFileAction::Disconnect();
    m_alive = nullptr;
}

// Every check comes before the sleep and the reading, so a file that is refused leaves both the
// object and "alive" untouched.
bool CLoadObjectAction::Load(const System::CFilePath& path)
{
    Serialization::CXmlDataObject file("Root", Serialization::kXmlModeAttributes);
    // A relative path is refused; one that no root could place would otherwise be taken from the
    // working folder.
    if (path.GetLength() == 0 || !path.IsAbsolute() || !file.LoadFromFile(path.GetString()))
        return false;
    // The file could be read but there is nothing to fill. That counts as success, so Execute
    // shows no error.
    if (m_object == nullptr)
        return true;
    Core::CCharString text;
    // The types are compared only if both sides have one. An action for "preset" refuses a file
    // marked "bank" but accepts a file without the mark, and an action without a type accepts
    // either.
    if (m_applicativeType.GetLength() > 0 && ReadFileText(file, "applicative_type", text) &&
        text != m_applicativeType)
        return false;
    const char* dataType = DataTypeOf(*m_object);
    if (dataType[0] != '\0' && ReadFileText(file, "data_type", text) && text != dataType)
        return false;
    // Lasts until the content has been read: the return value is computed before the destructor
    // wakes the model.
    const CModelSleep sleep(m_alive);
    return ReadWholeModelObject(file, "content", *m_object);
}

void CLoadObjectAction::Execute()
{
    if (!Load(ResolvedPath(true)))
        GUI::ShowErrorMessage(nullptr, "Could not load data from file.", "Load File Error");
}

bool CSaveObjectAction::Save(const System::CFilePath& path) const
{
    // A path no root placed is not written beside the working folder.
    if (m_object == nullptr || path.GetLength() == 0 || !path.IsAbsolute())
        return false;
    const char* dataType = GetModelObjectDataType(*m_object);
    // An object without a data type is not saved, so a saved file carries the "data_type" text
    // that Load compares.
    if (dataType == nullptr)
        return false;
    Serialization::CXmlDataObject file("Export", Serialization::kXmlModeAttributes);
    // The chain stops at the first failure, and the path is used only in its last step. If any
    // text or content cannot be written, an existing file at that path is not replaced.
    return file.WriteString("applicative_type", m_applicativeType.GetString()) &&
           file.WriteString("data_type", dataType) && SerializeModelObject(file, "content", *m_object) &&
           file.SaveToFile(path.GetString());
}

void CSaveObjectAction::Execute()
{
    if (m_object == nullptr)
        return;
    // False, because the file to be saved may not exist yet; loading passes true.
    if (!Save(ResolvedPath(false)))
        GUI::ShowErrorMessage(nullptr, "Could not save data to file.", "Save File Error");
}

// ---------------------------------------------------------------------------
// Dialogs

CObjectDialogAction::CObjectDialogAction(const Containers::IConstNamedAttributes& attributes)
    : m_openBundles(std::strcmp(Value(attributes, "open_bundles"), "false") != 0),
      m_title(Value(attributes, "title")), m_defaultPath(Value(attributes, "default_path")),
      m_resultParamId(Value(attributes, "result_param_id"))
{
    m_defaultPath.Normalize();
    // GetValue tells a missing attribute, which becomes "*", from an empty one, which stays empty.
    const char* fileTypes = attributes.GetValue("file_types");
    m_fileTypes = fileTypes != nullptr ? fileTypes : "*";
}

bool CObjectDialogAction::ConnectResult(IAppModelConnect& model)
{
    return LookUp(model, m_resultParamId, GetMessageLog(), kWritableParameter, m_resultParam);
}

// Shared by both dialogs; an empty path means that the user chose nothing. `defaultExtension` also
// tells the two apart: null comes from the load dialog, a string, possibly empty, from the save
// dialog.
System::CFilePath CObjectDialogAction::RunDialog(GUI::Dialogs::CFileDialog& dialog, const char* defaultExtension)
{
    // Only the exact text "false" turns this off; any other text, "False" included, leaves it on.
    dialog.SetOpenBundles(m_openBundles);
    if (m_defaultPath.GetLength() > 0)
    {
        // A missing default folder is created when the dialog is about to open, not when the skin
        // is read.
        if (!System::CFilePath::Exists(m_defaultPath.GetString()))
            System::CFilePath::CreateDirectories(m_defaultPath.GetString());
        dialog.SetFolder(m_defaultPath.GetString());
    }
    dialog.SetTitle(m_title.GetString());
    // The pattern is also its own label in the list of filters.
    dialog.AddFilter(m_fileTypes.GetString(), m_fileTypes.GetString());
    if (defaultExtension == nullptr)
        dialog.SetFilterIndex(1);
    else if (defaultExtension[0] != '\0')
        dialog.SetDefaultExtension(defaultExtension);
    char* chosen = nullptr;
    const bool chose = dialog.Show(nullptr, &chosen) && chosen != nullptr;
    // Takes over the array even if the dialog was cancelled, so it is freed on both paths. The
    // returned path is built before `taken` is destroyed.
    const std::unique_ptr<char[]> taken(chosen);
    return chose ? System::CFilePath(chosen) : System::CFilePath();
}

void CObjectDialogAction::Report(bool result)
{
    if (m_resultParam != nullptr)
        m_resultParam->SetValue(result ? 1.0 : 0.0);
}

CLaunchObjectLoadDialogAction::CLaunchObjectLoadDialogAction(const Containers::IConstNamedAttributes& attributes)
    : CObjectDialogAction(attributes),
      m_loader(Value(attributes, "object_id"), Value(attributes, "applicative_type"))
{
}

bool CLaunchObjectLoadDialogAction::Connect(IAppModelConnect& model)
{
    // Kept in a variable so that ConnectResult runs even when the loader failed to connect.
    const bool loader = m_loader.Connect(model);
    return ConnectResult(model) && loader;
}

void CLaunchObjectLoadDialogAction::Disconnect()
{
    m_loader.Disconnect();
    m_resultParam = nullptr;
}

void CLaunchObjectLoadDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    const System::CFilePath chosen = RunDialog(dialog, nullptr);
    if (chosen.GetLength() > 0)
    {
        m_loader.SetFilePath(chosen.GetString());
        // Execute shows the error message itself if the load fails, so none is needed here.
        m_loader.Execute();
    }
    // Reports that a file was chosen, not that it was loaded: after a failed load the parameter
    // still gets 1.0. The save dialog differs and reports the outcome of the save.
    Report(chosen.GetLength() > 0);
}

CLaunchObjectSaveDialogAction::CLaunchObjectSaveDialogAction(const Containers::IConstNamedAttributes& attributes)
    : CObjectDialogAction(attributes),
      m_saver(Value(attributes, "object_id"), Value(attributes, "applicative_type"))
{
}

bool CLaunchObjectSaveDialogAction::Connect(IAppModelConnect& model)
{
    // Derived from the file types on each connect, and needed before Execute hands it to the
    // dialog.
    m_defaultExtension = CLaunchFileSaveDialogAction::DefaultExtensionOf(m_fileTypes.GetString());
    const bool saver = m_saver.Connect(model);
    return ConnectResult(model) && saver;
}

void CLaunchObjectSaveDialogAction::Disconnect()
{
    m_saver.Disconnect();
    m_resultParam = nullptr;
}

void CLaunchObjectSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    const System::CFilePath chosen = RunDialog(dialog, m_defaultExtension.GetString());
    bool saved = false;
    if (chosen.GetLength() > 0)
    {
        // Calls Save and not Execute, because the outcome is needed for Report; the error message
        // is therefore shown here.
        saved = m_saver.Save(chosen);
        if (!saved)
            GUI::ShowErrorMessage(nullptr, "Could not save data to file.", "Save File Error");
    }
    Report(saved);
}

// ---------------------------------------------------------------------------
// Factories

ICustomAction* CLoadObjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    // The constructor takes only the object and its type; the second step adds the path, the roots
    // and the ids that Connect will look up.
    auto* action = new CLoadObjectAction(Value(attributes, "object_id"), Value(attributes, "applicative_type"));
    action->ReadPathAttributes(attributes);
    return action;
}

ICustomAction* CSaveObjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    auto* action = new CSaveObjectAction(Value(attributes, "object_id"), Value(attributes, "applicative_type"));
    action->ReadPathAttributes(attributes);
    return action;
}

ICustomAction* CLaunchObjectLoadDialogActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) const
{
    return new CLaunchObjectLoadDialogAction(attributes);
}

ICustomAction* CLaunchObjectSaveDialogActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) const
{
    return new CLaunchObjectSaveDialogAction(attributes);
}

} // namespace AppEngine
} // namespace Tavrel
