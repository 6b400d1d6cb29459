#include "SkinEngine/ui/SkinCustomActions.h"

#include "SkinEngine/model/SkinModelFactory.h"
#include "gui/macos/FileDialogs.h"

#include <cstring>
#include <string>

namespace Tavrel {
namespace AppEngine {

using ActionAttributes::LookUp;
using ActionAttributes::ReadRoots;
using ActionAttributes::Value;
using ActionAttributes::kWritableParameter;
using ActionAttributes::kWritableString;

namespace {

// A new[] text taken over, freed at the end of the scope.
class CTakenText
{
public:
    CTakenText() = default;
    CTakenText(const CTakenText&) = delete;
    CTakenText& operator=(const CTakenText&) = delete;
    ~CTakenText() { delete[] m_text; }
    char** Out() { return &m_text; }
    const char* Get() const { return m_text; }

private:
    char* m_text = nullptr;
};

bool FolderOfExists(const System::CFilePath& path)
{
    CTakenText folder;
    *folder.Out() = path.GetDirectory();
    return folder.Get() != nullptr && folder.Get()[0] != '\0' && System::CFilePath::Exists(folder.Get());
}

} // namespace

namespace ActionAttributes {

const char* Value(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

CPathList ReadRoots(const Containers::IConstNamedAttributes& attributes)
{
    CPathList roots;
    SplitPathList(roots, attributes.GetValue("root_path"));
    return roots;
}

} // namespace ActionAttributes

void SetParamInGesture(CParamFaces::Writable& param, double value)
{
    param.BeginCapture();
    param.SetValue(value);
    param.EndCapture();
}

// ---------------------------------------------------------------------------
// File dialogs

CLaunchFileDialogAction::CLaunchFileDialogAction(const char* filePathStringId, const char* fileTypes)
    : m_filePathStringId(filePathStringId), m_fileTypes(fileTypes)
{
}

void CLaunchFileDialogAction::ReadAttributes(const Containers::IConstNamedAttributes& attributes)
{
    m_openBundles = std::strcmp(Value(attributes, "open_bundles"), "false") != 0;
    m_title = Value(attributes, "title");
    m_roots = ReadRoots(attributes);
    m_defaultPath = Value(attributes, "default_path");
    m_defaultPath.Normalize();
    m_fileNameStringId = Value(attributes, "file_name_string_id");
    m_resultParamId = Value(attributes, "result_param_id");
    m_rootIndexParamId = Value(attributes, "root_path_index_param_id");
}

bool CLaunchFileDialogAction::Connect(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    bool found = LookUp(model, m_filePathStringId, log, kWritableString, m_filePathString);
    found = LookUp(model, m_fileNameStringId, log, kWritableString, m_fileNameString) && found;
    found = LookUp(model, m_resultParamId, log, kWritableParameter, m_resultParam) && found;
    found = LookUp(model, m_rootIndexParamId, log, kWritableParameter, m_rootIndexParam) && found;
    return found;
}

void CLaunchFileDialogAction::Disconnect()
{
    m_filePathString = nullptr;
    m_fileNameString = nullptr;
    m_resultParam = nullptr;
    m_rootIndexParam = nullptr;
}

void CLaunchFileDialogAction::RunDialog(GUI::Dialogs::CFileDialog& dialog)
{
    dialog.SetFilterIndex(m_openDialog ? 1 : 0);
    dialog.SetOpenBundles(m_openBundles);

    const int rootCount = static_cast<int>(m_roots.size());
    int preferred = -1;
    if (m_rootIndexParam != nullptr)
    {
        const int index = static_cast<int>(m_rootIndexParam->GetValue());
        if (index >= 0 && index < rootCount)
            preferred = index;
    }
    const char* proposedName = m_fileNameString != nullptr ? m_fileNameString->GetValue() : nullptr;
    if (proposedName == nullptr)
        proposedName = "";

    if (m_filePathString != nullptr)
    {
        System::CFilePath path(m_filePathString->GetValue());
        path.Normalize();
        bool found = false;
        if (path.GetLength() > 0)
        {
            if (path.IsAbsolute())
                found = FolderOfExists(path);
            else
            {
                // The stored path counts as found where its folder is.
                auto accept = [&path](const System::CFilePath& root) {
                    System::CFilePath candidate(path);
                    candidate.MakeAbsolute(root.GetString());
                    if (!FolderOfExists(candidate))
                        return false;
                    path = candidate;
                    return true;
                };
                if (preferred != -1)
                    found = accept(m_roots[preferred]);
                for (int index = 0; !found && index < rootCount; ++index)
                    found = accept(m_roots[index]);
            }
        }
        if (found)
            dialog.SetFileName(path.GetString());

        System::CFilePath folder;
        if (!found)
        {
            folder = m_defaultPath;
            if (folder.GetLength() == 0 && rootCount > 0)
                folder = m_roots[preferred != -1 ? preferred : 0];
        }
        if (folder.GetLength() > 0)
        {
            if (!System::CFilePath::Exists(folder.GetString()))
                System::CFilePath::CreateDirectories(folder.GetString());
            dialog.SetFolder(folder.GetString());
        }
        if (!found && !m_openDialog && (path.GetLength() > 0 || proposedName[0] != '\0'))
        {
            CTakenText fileName;
            *fileName.Out() = path.GetFileName();
            const char* name = fileName.Get() != nullptr && fileName.Get()[0] != '\0' ? fileName.Get() : proposedName;
            System::CFilePath initial(folder);
            if (initial.GetLength() > 0)
                initial.Append(name);
            else
                initial = name;
            initial.Normalize();
            dialog.SetFileName(initial.GetString());
        }
    }

    dialog.AddFilter(m_fileTypes.GetString(), m_fileTypes.GetString());
    dialog.SetTitle(m_title.GetString());

    CTakenText chosen;
    const bool chose = dialog.Show(nullptr, chosen.Out()) && chosen.Get() != nullptr;
    if (chose)
    {
        System::CFilePath path(chosen.Get());
        if (m_filePathString != nullptr || m_rootIndexParam != nullptr)
        {
            System::CFilePath relative(path);
            const int root = MakeRelativeToRootPaths(m_roots, relative);
            if (m_rootIndexParam != nullptr)
                SetParamInGesture(*m_rootIndexParam, root);
            if (m_filePathString != nullptr)
                m_filePathString->SetValue(relative.GetString());
        }
        if (m_fileNameString != nullptr)
        {
            CTakenText name;
            *name.Out() = path.GetFileNameWithoutExtension();
            m_fileNameString->SetValue(name.Get() != nullptr ? name.Get() : "");
        }
    }
    if (m_resultParam != nullptr)
        SetParamInGesture(*m_resultParam, chose ? 1.0 : 0.0);
}

void CLaunchFileOpenDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    m_openDialog = true;
    RunDialog(dialog);
}

Core::CCharString CLaunchFileSaveDialogAction::DefaultExtensionOf(const char* fileTypes)
{
    const char* text = fileTypes != nullptr ? fileTypes : "";
    const char* end = std::strchr(text, ';');
    Core::CCharString first(std::string(text, end != nullptr ? end - text : std::strlen(text)).c_str());
    first.Replace("*.", "");
    if (first.Find('*') >= 0)
        first.Clear();
    return first;
}

bool CLaunchFileSaveDialogAction::Connect(IAppModelConnect& model)
{
    m_defaultExtension = DefaultExtensionOf(m_fileTypes.GetString());
    return CLaunchFileDialogAction::Connect(model);
}

void CLaunchFileSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    if (m_defaultExtension.GetLength() > 0)
        dialog.SetDefaultExtension(m_defaultExtension.GetString());
    RunDialog(dialog);
}

ICustomAction* CLaunchFileDialogActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    const char* fileTypes = attributes.GetValue("file_types");
    CLaunchFileDialogAction* action =
        CreateDialogAction(attributes, Value(attributes, "file_path_string_id"), fileTypes != nullptr ? fileTypes : "*");
    action->ReadAttributes(attributes);
    return action;
}

CLaunchFileDialogAction* CLaunchFileOpenDialogActionFactory::CreateDialogAction(
    const Containers::IConstNamedAttributes&, const char* filePathStringId, const char* fileTypes) const
{
    return new CLaunchFileOpenDialogAction(filePathStringId, fileTypes);
}

CLaunchFileDialogAction* CLaunchFileSaveDialogActionFactory::CreateDialogAction(
    const Containers::IConstNamedAttributes&, const char* filePathStringId, const char* fileTypes) const
{
    return new CLaunchFileSaveDialogAction(filePathStringId, fileTypes);
}

// ---------------------------------------------------------------------------
// Folder chooser

CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(const Containers::IConstNamedAttributes& attributes)
    : m_roots(ReadRoots(attributes)), m_filePathStringId(Value(attributes, "file_path_string_id"))
{
}

bool CLaunchFolderSelectDialogAction::Connect(IAppModelConnect& model)
{
    return LookUp(model, m_filePathStringId, GetMessageLog(), kWritableString, m_filePathString);
}

void CLaunchFolderSelectDialogAction::Disconnect() { m_filePathString = nullptr; }

void CLaunchFolderSelectDialogAction::Execute()
{
    GUI::Dialogs::CFolderSelectDialog dialog;
    if (m_filePathString != nullptr)
    {
        System::CFilePath path(m_filePathString->GetValue());
        path.Normalize();
        ResolveInRootPaths(m_roots, path, true, -1);
        dialog.SetFolder(path.GetString());
    }
    CTakenText chosen;
    if (dialog.Show(nullptr, chosen.Out()) && chosen.Get() != nullptr && m_filePathString != nullptr)
    {
        System::CFilePath path(chosen.Get());
        MakeRelativeToRootPaths(m_roots, path);
        m_filePathString->SetValue(path.GetString());
    }
}

ICustomAction* CLaunchFolderSelectDialogActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) const
{
    return new CLaunchFolderSelectDialogAction(attributes);
}

// ---------------------------------------------------------------------------
// Registration

void RegisterSkinCustomActions(CSkinModelFactory& factory)
{
    // The order is fixed.
    factory.RegisterCustomActionFactory("DisplayFileOpenDialog", new CLaunchFileOpenDialogActionFactory, true);
    factory.RegisterCustomActionFactory("DisplayFileSaveDialog", new CLaunchFileSaveDialogActionFactory, true);
    factory.RegisterCustomActionFactory("DisplayFolderSelectDialog", new CLaunchFolderSelectDialogActionFactory,
                                        true);
    factory.RegisterCustomActionFactory("DisplayMessageBox", new CShowMessageBoxActionFactory, true);
    factory.RegisterCustomActionFactory("OpenUrl", new COpenURLActionFactory, true);
    factory.RegisterCustomActionFactory("OpenDirectory", new COpenDirectoryActionFactory, true);
    factory.RegisterCustomActionFactory("DisplayObjectLoadDialog", new CLaunchObjectLoadDialogActionFactory, true);
    factory.RegisterCustomActionFactory("DisplayObjectSaveDialog", new CLaunchObjectSaveDialogActionFactory, true);
    factory.RegisterCustomActionFactory("CopyObject", new CObjectCopyActionFactory, true);
    factory.RegisterCustomActionFactory("PasteObject", new CObjectPasteActionFactory, true);
    factory.RegisterCustomActionFactory("LoadObject", new CLoadObjectActionFactory, true);
    factory.RegisterCustomActionFactory("SaveObject", new CSaveObjectActionFactory, true);
}

} // namespace AppEngine
} // namespace Tavrel
