#include "SkinEngine/ui/SkinMenus.h"

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/controls/Action.h"
#include "foundation/system/DirectoryWalker.h"
#include "foundation/system/FilePath.h"
#include "gui/macos/ViewHelpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Tavrel {
namespace AppEngine {

namespace {

// Runs of "/" collapsed, no trailing "/" (except for "/"); "\" to "/" when
// it is read as a separator.
std::string NormalisedPath(const char* path, System::EBackslash backslash = System::EBackslash::kSeparator)
{
    System::CFilePath normalised(path != nullptr ? path : "");
    normalised.Normalize(backslash);
    std::string text = normalised.GetString() != nullptr ? normalised.GetString() : "";
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

struct SListing
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// The entries of a folder other than "." and "..", links left out, each
// kind in name order; empty when the folder cannot be read. At most
// `budget` entries are read, the budget counting down by each; `more` is set
// when the folder held more.
SListing ListFolder(const std::string& folder, std::size_t& budget, bool& more)
{
    SListing listing;
    System::CDirectoryWalker walker(folder.c_str());
    for (walker.GoFirst(); !walker.IsEnd(); walker.GoNext())
    {
        const char* name = walker.GetValue();
        if (name == nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (budget == 0)
        {
            more = true;
            walker.Reset();
            break;
        }
        --budget;
        struct stat status;
        if (lstat((folder + "/" + name).c_str(), &status) != 0 || S_ISLNK(status.st_mode))
            continue;
        (S_ISDIR(status.st_mode) ? listing.folders : listing.files).push_back(name);
    }
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

} // namespace

// --- CPopupMenuWidget ---------------------------------------------------------

CPopupMenuWidget::CPopupMenuWidget() = default;

bool CPopupMenuWidget::CreateInLightWidget(GUI::ILightWidget& parent)
{
    m_lightHost = &parent;
    m_widgetHost = nullptr;
    m_windowHost = nullptr;
    return true;
}

bool CPopupMenuWidget::CreateInWidget(GUI::IWidget& parent)
{
    m_lightHost = nullptr;
    m_widgetHost = &parent;
    m_windowHost = nullptr;
    return true;
}

bool CPopupMenuWidget::CreateInWindow(GUI::IWindow& parent)
{
    m_lightHost = nullptr;
    m_widgetHost = nullptr;
    m_windowHost = &parent;
    return true;
}

void CPopupMenuWidget::Disconnect()
{
    m_menu.DisconnectItems(true);
}

int CPopupMenuWidget::Popup()
{
    GUI::IWidget* widget = m_widgetHost;
    if (widget == nullptr && m_lightHost != nullptr)
        widget = m_lightHost->GetHostWidget();
    if (widget == nullptr && m_windowHost != nullptr)
        widget = m_windowHost->GetContent();
    if (widget == nullptr)
        return -1;
    return m_menu.Popup(*widget, GUI::OSX::GetMouseLocation());
}

// --- CDirectoryMenuBuilder ------------------------------------------------------

CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::IMenu& menu)
    : m_menu(menu),
      m_pathCommand(this, &CDirectoryMenuBuilder::OnFilePathChanged),
      m_indexCommand(this, &CDirectoryMenuBuilder::OnSelectedIndexChanged)
{
}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
    Disconnect();
}

void CDirectoryMenuBuilder::AddFolder(const char* path)
{
    m_folders.push_back(NormalisedPath(path));
}

void CDirectoryMenuBuilder::AddRootPath(const char* path)
{
    m_roots.push_back(NormalisedPath(path));
}

bool CDirectoryMenuBuilder::IsAccepted(const std::string& name) const
{
    if (m_fileTypes.empty())
        return true;
    const std::string::size_type dot = name.rfind('.');
    return dot != std::string::npos && m_fileTypes.count(name.substr(dot)) != 0;
}

int CDirectoryMenuBuilder::CurrentRootIndex() const
{
    return m_rootIndexParam != nullptr ? static_cast<int>(m_rootIndexParam->GetValue()) : -1;
}

int CDirectoryMenuBuilder::FindStoredEntry(const char* path) const
{
    // An entry's own path names its file, whose name may hold a "\"; a path
    // written elsewhere may use it as its separator.
    const std::string exact = NormalisedPath(path, System::EBackslash::kInName);
    const int found = FindEntry(exact.c_str(), CurrentRootIndex());
    if (found >= 0)
        return found;
    const std::string separated = NormalisedPath(path);
    return separated != exact ? FindEntry(separated.c_str(), CurrentRootIndex()) : -1;
}

void CDirectoryMenuBuilder::Scan()
{
    const int previous = m_current >= 0 && m_current < static_cast<int>(m_entries.size()) ? m_current : -1;
    std::string remembered = previous >= 0 ? m_entries[previous].path : std::string();
    if (m_filePathString != nullptr)
        remembered = m_filePathString->GetValue() != nullptr ? m_filePathString->GetValue() : "";
    m_current = -1;

    m_menu.Clear(true);
    m_entries.clear();
    m_budget = kMaxEntries;
    m_truncated = false;
    for (const std::string& folder : m_folders)
    {
        ScanFolder(folder, m_menu, 0);
        if (m_truncated)
        {
            ReportTruncation(folder);
            break;
        }
    }
    if (m_selectedIndexParam != nullptr)
    {
        if (auto* param = dynamic_cast<DataModel::Objects::CCaptureParam*>(m_selectedIndexParam))
            param->GetInfo().SetMax(static_cast<double>(m_entries.size()) - 1.0);
    }

    const int found = remembered.empty() && previous < 0 ? -1 : FindStoredEntry(remembered.c_str());
    if (found >= 0 && found == previous)
    {
        // Rebuilt in place: only the tick comes back.
        SetCheckedEntry(found);
        return;
    }
    SelectEntry(found);
}

void CDirectoryMenuBuilder::ReportTruncation(const std::string& folder)
{
    const std::string limit = std::to_string(kMaxEntries);
    const int item = m_menu.AddTextItem(("More than " + limit + " entries: not all are listed").c_str(), nullptr);
    if (item >= 0)
        m_menu.SetItemEnabled(item, false);
    if (m_log != nullptr)
        m_log->Log(Core::IMessageLog::kWarning,
                   ("FILE_SELECT_MENU: more than " + limit + " entries under '" + folder +
                    "': the menu stops after " + limit)
                       .c_str(),
                   0);
}

void CDirectoryMenuBuilder::ScanFolder(const std::string& folder, GUI::IMenu& menu, int depth)
{
    const SListing listing = ListFolder(folder, m_budget, m_truncated);
    if (depth < kMaxDepth)
    {
        for (const std::string& name : listing.folders)
        {
            auto* sub = new GUI::CMenu(name.c_str());
            menu.AddSubMenu(sub, true);
            ScanFolder(folder + "/" + name, *sub, depth + 1);
        }
    }
    typedef Core::TArgCommand<CDirectoryMenuBuilder, int> CSelect;
    for (const std::string& file : listing.files)
    {
        if (!IsAccepted(file))
            continue;
        const std::string::size_type dot = file.rfind('.');
        const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
        if (name.empty())
            continue;
        const std::string full = folder + "/" + file;
        SEntry entry{full, name, -1, &menu, -1};
        for (std::size_t r = 0; r < m_roots.size(); ++r)
        {
            System::CFilePath relative(full.c_str());
            // The name came from the file system: a "\" in it is no separator.
            if (!m_roots[r].empty() && relative.MakeRelativeTo(m_roots[r].c_str(), false, System::EBackslash::kInName))
            {
                entry.path = relative.GetString() != nullptr ? relative.GetString() : "";
                entry.rootIndex = static_cast<int>(r);
                break;
            }
        }
        const int index = static_cast<int>(m_entries.size());
        auto* action = new DataModel::Objects::CAction(
            new Core::TArgCommandWrapper<CSelect>(CSelect(this, &CDirectoryMenuBuilder::SelectEntry), index), true);
        action->GetInfo().SetName(name.c_str());
        entry.item = menu.AddActionItem(action, true, nullptr);
        m_entries.push_back(entry);
    }
}

int CDirectoryMenuBuilder::FindEntry(const char* path, int rootIndex) const
{
    const std::string text = path != nullptr ? path : "";
    int anyRoot = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        if (m_entries[i].path != text)
            continue;
        if (rootIndex == -1 || m_entries[i].rootIndex == rootIndex)
            return static_cast<int>(i);
        if (anyRoot < 0)
            anyRoot = static_cast<int>(i);
    }
    return anyRoot;
}

void CDirectoryMenuBuilder::SelectEntry(int index)
{
    if (index >= 0 && index < static_cast<int>(m_entries.size()))
    {
        const SEntry& entry = m_entries[index];
        if (m_rootIndexParam != nullptr)
        {
            m_rootIndexParam->BeginCapture();
            m_rootIndexParam->SetValue(entry.rootIndex);
            m_rootIndexParam->EndCapture();
        }
        if (m_filePathString != nullptr)
        {
            m_filePathString->BeginCapture();
            m_filePathString->SetValue(entry.path.c_str());
            m_filePathString->EndCapture();
        }
        if (m_fileNameString != nullptr)
        {
            m_fileNameString->BeginCapture();
            m_fileNameString->SetValue(entry.name.c_str());
            m_fileNameString->EndCapture();
        }
        if (m_selectedIndexParam != nullptr)
        {
            // Its own change is not a request to select.
            DataModel::ICaptureParam* param = m_selectedIndexParam;
            param->BeginCapture();
            m_selectedIndexParam = nullptr;
            param->SetValue(index);
            m_selectedIndexParam = param;
            param->EndCapture();
        }
    }
    SetCheckedEntry(index);
}

void CDirectoryMenuBuilder::SetCheckedEntry(int index)
{
    const int count = static_cast<int>(m_entries.size());
    if (index == m_current && index >= 0 && index < count)
    {
        m_entries[index].menu->SetItemChecked(m_entries[index].item, true);
        return;
    }
    if (m_current >= 0 && m_current < count && m_entries[m_current].item >= 0)
        m_entries[m_current].menu->SetItemChecked(m_entries[m_current].item, false);
    if (index >= 0 && index < count && m_entries[index].item >= 0)
        m_entries[index].menu->SetItemChecked(m_entries[index].item, true);
    m_current = index;
}

void CDirectoryMenuBuilder::SetFilePathString(DataModel::ICaptureString* text)
{
    if (m_filePathString != nullptr)
        m_filePathString->GetValueChangedEvent().DisconnectAll(&m_pathCommand);
    m_filePathString = text;
    OnFilePathChanged();
    if (m_filePathString != nullptr)
        m_filePathString->GetValueChangedEvent().Connect(m_pathCommand);
}

void CDirectoryMenuBuilder::SetSelectedIndexParam(DataModel::ICaptureParam* param)
{
    if (m_selectedIndexParam != nullptr)
        m_selectedIndexParam->GetValueChangedEvent().DisconnectAll(&m_indexCommand);
    m_selectedIndexParam = param;
    if (m_selectedIndexParam != nullptr)
        m_selectedIndexParam->GetValueChangedEvent().Connect(m_indexCommand);
}

void CDirectoryMenuBuilder::OnFilePathChanged()
{
    if (m_filePathString == nullptr)
        return;
    const char* value = m_filePathString->GetValue();
    const std::string path = NormalisedPath(value, System::EBackslash::kInName);
    if (m_current >= 0 && m_current < static_cast<int>(m_entries.size()) && m_entries[m_current].path == path)
        return;
    SelectEntry(FindStoredEntry(value));
}

void CDirectoryMenuBuilder::OnSelectedIndexChanged()
{
    if (m_selectedIndexParam == nullptr)
        return;
    const int index = static_cast<int>(m_selectedIndexParam->GetValue());
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    SelectEntry(index);
    if (auto* selected = dynamic_cast<Core::INotify*>(&m_menu.GetItemSelectedEvent()))
        selected->Notify();
}

void CDirectoryMenuBuilder::Disconnect()
{
    m_log = nullptr;
    if (m_filePathString != nullptr)
        m_filePathString->GetValueChangedEvent().DisconnectAll(&m_pathCommand);
    m_filePathString = nullptr;
    m_fileNameString = nullptr;
    SetSelectedIndexParam(nullptr);
    m_rootIndexParam = nullptr;
}

} // namespace AppEngine
} // namespace Tavrel
