#include "gui/macos/FileDialogs.h"

#include <cstring>
#include <string>
#include <vector>

#include "gui/macos/Utilities.h"
#include "platform/appkit/FilePanels.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {
namespace Dialogs {

namespace {

id NewPanel(const char* className)
{
    CAutoreleasePoolScope pool;
    return Send<id>(Send<id>(objc_getClass(className), "alloc"), "init");
}

void SetPanelTitle(id panel, const char* title)
{
    CAutoreleasePoolScope pool;
    NSString* text = OSX::ToNSString(title);
    Send<void>(panel, "setTitle:", text);
    Send<void>(text, "release");
}

// A new string of a non-empty text, null for an empty one.
NSString* OptionalString(const Core::CCharString& text)
{
    return text.GetLength() > 0 ? OSX::ToNSString(text.GetString()) : nullptr;
}

void Release(id object)
{
    if (object != nullptr)
        Send<void>(object, "release");
}

void StoreNormalized(System::CFilePath& target, const char* path)
{
    target = path;
    target.Normalize();
}

// The panel's chosen path as UTF-8.
std::string ChosenPath(id panel)
{
    id name = Send<id>(panel, "filename");
    return name != nullptr ? Send<const char*>(name, "UTF8String") : "";
}

char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

CFileDialog::CFileDialog(id panel) : m_panel(panel), m_allowedTypes(nullptr), m_openBundles(true) {}

CFileDialog::~CFileDialog()
{
    Release(m_allowedTypes);
    Release(m_panel);
}

void CFileDialog::SetTitle(const char* title) { SetPanelTitle(m_panel, title); }

void CFileDialog::SetFolder(const char* path) { StoreNormalized(m_folder, path); }

void CFileDialog::SetFileName(const char* name) { StoreNormalized(m_fileName, name); }

void CFileDialog::AddFilter(const char*, const char* patterns)
{
    CAutoreleasePoolScope pool;
    if (m_allowedTypes == nullptr)
        m_allowedTypes = Send<id>(Send<id>(objc_getClass("NSMutableArray"), "alloc"), "initWithCapacity:",
                                  static_cast<NSUInteger>(3));
    // Split at ";", empty tokens included: an empty list is one empty token.
    std::vector<std::string> tokens;
    const std::string list = patterns != nullptr ? patterns : "";
    for (std::size_t start = 0;;)
    {
        const std::size_t end = list.find(';', start);
        tokens.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (std::string token : tokens)
    {
        for (std::size_t at = token.find("*."); at != std::string::npos; at = token.find("*."))
            token.erase(at, 2);
        if (token.empty() || token == "*")
        {
            // Every file: no list at all.
            Send<void>(m_allowedTypes, "removeAllObjects");
            Release(m_allowedTypes);
            m_allowedTypes = nullptr;
            return;
        }
        NSString* extension = OSX::ToNSString(token.c_str());
        Send<void>(m_allowedTypes, "addObject:", extension);
        Send<void>(extension, "release");
    }
}

void CFileDialog::SetFilterIndex(int) {}

void CFileDialog::SetDefaultExtension(const char* extension) { m_defaultExtension = extension; }

void CFileDialog::SetOpenBundles(bool open) { m_openBundles = open; }

bool CFileDialog::Show(IWindow*, char** path)
{
    CAutoreleasePoolScope pool;
    if (path == nullptr)
        return false;
    *path = nullptr;
    Send<void>(m_panel, "setTreatsFilePackagesAsDirectories:", m_openBundles);
    if (!RunModal())
        return false;
    std::string chosen = ChosenPath(m_panel);
    // Only the file name decides whether the path has an extension: a dot
    // in a folder's name ("My.Presets/Lead") does not count.
    const std::size_t slash = chosen.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (m_defaultExtension.GetLength() > 0 && chosen.find('.', nameStart) == std::string::npos)
    {
        chosen += '.';
        chosen += m_defaultExtension.GetString();
    }
    *path = NewText(chosen);
    return true;
}

void CFileDialog::GetStart(Core::CCharString& folder, Core::CCharString& file) const
{
    folder = m_folder;
    file = m_fileName;
    if (m_fileName.GetLength() > 0 && (m_folder.GetLength() == 0 || m_fileName.Find('/') >= 0))
    {
        char* directory = m_fileName.GetDirectory();
        folder = directory;
        delete[] directory;
        const int slash = [&]() {
            int last = -1;
            for (int at = m_fileName.Find('/'); at >= 0; at = m_fileName.Find('/', at + 1))
                last = at;
            return last;
        }();
        file = m_fileName.GetString() + (slash + 1);
    }
}

CFileOpenDialog::CFileOpenDialog() : CFileDialog(NewPanel("NSOpenPanel")) {}

bool CFileOpenDialog::RunModal()
{
    Core::CCharString folder;
    Core::CCharString file;
    GetStart(folder, file);
    NSString* directory = OptionalString(folder);
    NSString* name = OptionalString(file);
    const NSInteger answer = Send<NSInteger>(m_panel, "runModalForDirectory:file:types:", directory, name,
                                             static_cast<NSArray*>(dynamic_cast<NSArray*>(m_allowedTypes)));
    Release(directory);
    Release(name);
    return answer == NSOKButton;
}

CFileSaveDialog::CFileSaveDialog() : CFileDialog(NewPanel("NSSavePanel")) {}

bool CFileSaveDialog::RunModal()
{
    Core::CCharString folder;
    Core::CCharString file;
    GetStart(folder, file);
    NSString* directory = OptionalString(folder);
    NSString* name = OptionalString(file);
    Send<void>(m_panel, "setAllowedFileTypes:", static_cast<NSArray*>(dynamic_cast<NSArray*>(m_allowedTypes)));
    const NSInteger answer = Send<NSInteger>(m_panel, "runModalForDirectory:file:", directory, name);
    Release(directory);
    Release(name);
    return answer == NSOKButton;
}

CFolderSelectDialog::CFolderSelectDialog() : m_panel(NewPanel("NSOpenPanel")) {}

CFolderSelectDialog::~CFolderSelectDialog() { Release(m_panel); }

void CFolderSelectDialog::SetTitle(const char* title) { SetPanelTitle(m_panel, title); }

void CFolderSelectDialog::SetFolder(const char* path) { StoreNormalized(m_folder, path); }

bool CFolderSelectDialog::Show(IWindow*, char** path)
{
    CAutoreleasePoolScope pool;
    NSString* directory = OptionalString(m_folder);
    Send<void>(m_panel, "setCanChooseDirectories:", true);
    Send<void>(m_panel, "setCanChooseFiles:", false);
    const NSInteger answer =
        Send<NSInteger>(m_panel, "runModalForDirectory:file:types:", directory, nullptr, nullptr);
    Release(directory);
    if (answer != NSOKButton)
        return false;
    if (path != nullptr)
        *path = NewText(ChosenPath(m_panel));
    return true;
}

} // namespace Dialogs
} // namespace GUI
} // namespace Tavrel
