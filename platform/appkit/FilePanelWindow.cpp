#include "platform/appkit/FilePanelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Painter.h"

namespace Tavrel {
namespace Platform {

namespace {

const CGFloat kPanelWidth = 640;
const CGFloat kPanelHeight = 440;
const CGFloat kMargin = 12;
const CGFloat kRowHeight = 18;
const CGFloat kFolderListWidth = 220;
const CGFloat kHeaderHeight = 40;
const CGFloat kFooterHeight = 84;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Normal(const std::filesystem::path& path)
{
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text.empty() ? "/" : text;
}

// A list of the panel: its rows, the selected one shaded.
class NSFilePanelListView : public NSView
{
public:
    explicit NSFilePanelListView(Class cls = GetNativeClass()) : NSView(cls) {}

    static Class GetNativeClass()
    {
        static Class cls = BuildClass();
        return cls;
    }

    CFilePanelWindow* window = nullptr;
    int list = 0;

    // Scrolls the selected row into view.
    void Reveal()
    {
        if (window == nullptr)
            return;
        const NSInteger selected = window->GetSelected(list);
        const CGFloat height = GetFrame().size.height - 2;
        if (selected >= 0)
        {
            const CGFloat top = static_cast<CGFloat>(selected) * kRowHeight;
            if (top < m_scroll)
                m_scroll = top;
            else if (top + kRowHeight > m_scroll + height)
                m_scroll = top + kRowHeight - height;
        }
        Limit();
        Send<void>(this, "setNeedsDisplay:", YES);
    }

    void ScrollToTop()
    {
        m_scroll = 0;
        Send<void>(this, "setNeedsDisplay:", YES);
    }

protected:
    bool IsFlipped() const { return true; }

    void DrawRect(NSRect)
    {
        CPainter painter(this);
        if (!painter.IsValid() || window == nullptr)
            return;
        const NSSize size = GetFrame().size;
        painter.Fill(0, 0, size.width, size.height, Colours::kBackground);
        const auto& rows = window->GetRows(list);
        const NSInteger selected = window->GetSelected(list);
        cairo_t* cr = painter.Get();
        cairo_save(cr);
        cairo_rectangle(cr, 1, 1, size.width - 2, size.height - 2);
        cairo_clip(cr);
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const CGFloat top = 1 + static_cast<CGFloat>(i) * kRowHeight - m_scroll;
            if (top + kRowHeight < 0 || top > size.height)
                continue;
            const bool shaded = static_cast<NSInteger>(i) == selected;
            if (shaded)
                painter.Fill(1, top, size.width - 2, kRowHeight, Colours::kSelection);
            const std::string text = list == CFilePanelWindow::kFolderList && rows[i] != ".." ? rows[i] + "/" : rows[i];
            painter.TextIn(6, top, size.width - 12, kRowHeight, text, shaded ? Colours::kSelectedText : Colours::kText,
                           kSmallTextSize + 1);
        }
        cairo_restore(cr);
        painter.Frame(0, 0, size.width, size.height, Colours::kBorder);
    }

    void MouseDown(NSEvent* event)
    {
        if (window == nullptr || event == nullptr)
            return;
        const NSPoint point = ConvertFromWindow(event->locationInWindow);
        const CGFloat row = (point.y - 1 + m_scroll) / kRowHeight;
        if (row < 0 || row >= static_cast<CGFloat>(window->GetRows(list).size()))
            return;
        window->Activate(list, static_cast<NSInteger>(row), event->clickCount >= 2);
    }

    void ScrollWheel(NSEvent* event)
    {
        if (event == nullptr)
            return;
        m_scroll -= event->deltaY * 3 * kRowHeight;
        Limit();
        Send<void>(this, "setNeedsDisplay:", YES);
    }

private:
    void Limit()
    {
        const CGFloat content = window != nullptr ? static_cast<CGFloat>(window->GetRows(list).size()) * kRowHeight : 0;
        m_scroll = std::max<CGFloat>(0, std::min(m_scroll, content - (GetFrame().size.height - 2)));
    }

    static Class BuildClass()
    {
        Class cls = AllocateNativeClass<NSFilePanelListView>("NSFilePanelListView", NSView::GetNativeClass());
        AddMethod<&NSFilePanelListView::IsFlipped>(cls, "isFlipped");
        AddMethod<&NSFilePanelListView::DrawRect>(cls, "drawRect:");
        AddMethod<&NSFilePanelListView::MouseDown>(cls, "mouseDown:");
        AddMethod<&NSFilePanelListView::ScrollWheel>(cls, "scrollWheel:");
        objc_registerClassPair(cls);
        return cls;
    }

    CGFloat m_scroll = 0;
};

// The panel's content: its background, the folder's path and the labels.
class NSFilePanelContentView : public NSView
{
public:
    explicit NSFilePanelContentView(Class cls = GetNativeClass()) : NSView(cls) {}

    static Class GetNativeClass()
    {
        static Class cls = BuildClass();
        return cls;
    }

    const CFilePanelWindow* window = nullptr;

protected:
    bool IsFlipped() const { return true; }
    void DrawRect(NSRect)
    {
        if (window != nullptr)
            window->DrawBackground(this);
    }

private:
    static Class BuildClass()
    {
        Class cls = AllocateNativeClass<NSFilePanelContentView>("NSFilePanelContentView", NSView::GetNativeClass());
        AddMethod<&NSFilePanelContentView::IsFlipped>(cls, "isFlipped");
        AddMethod<&NSFilePanelContentView::DrawRect>(cls, "drawRect:");
        objc_registerClassPair(cls);
        return cls;
    }
};

NSButton* MakeButton(const char* title, NSRect frame, id target, const char* action)
{
    NSButton* button = Send<NSButton*>(Send<id>(NSButton::GetNativeClass(), "alloc"), "initWithFrame:", frame);
    NSString* text = NSString::Create(title);
    Send<void>(button, "setTitle:", text);
    text->Release();
    Send<void>(button, "setTarget:", target);
    Send<void>(button, "setAction:", sel_registerName(action));
    return button;
}

} // namespace

CFilePanelWindow::CFilePanelWindow(NSSavePanel& panel) : m_panel(panel) {}

CFilePanelWindow::~CFilePanelWindow()
{
    for (NSView*& list : m_lists)
    {
        if (list != nullptr)
        {
            static_cast<NSFilePanelListView*>(list)->window = nullptr;
            list->Release();
        }
    }
    for (NSButton* button : m_buttons)
    {
        if (button != nullptr)
            button->Release();
    }
    if (m_name != nullptr)
        m_name->Release();
    if (m_content != nullptr)
    {
        static_cast<NSFilePanelContentView*>(m_content)->window = nullptr;
        m_content->Release();
    }
}

void CFilePanelWindow::Build()
{
    if (m_content != nullptr)
        return;
    Send<void>(&m_panel, "setContentSize:", NSMakeSize(kPanelWidth, kPanelHeight));
    NSFilePanelContentView* content = new NSFilePanelContentView;
    content->window = this;
    m_content = content;
    Send<void>(m_content, "setFrame:", NSMakeRect(0, 0, kPanelWidth, kPanelHeight));
    Send<void>(&m_panel, "setContentView:", m_content);
    const CGFloat listHeight = kPanelHeight - kHeaderHeight - kFooterHeight;
    const NSRect listFrames[2] = {
        NSMakeRect(kMargin, kHeaderHeight, kFolderListWidth, listHeight),
        NSMakeRect(2 * kMargin + kFolderListWidth, kHeaderHeight, kPanelWidth - 3 * kMargin - kFolderListWidth,
                   listHeight)};
    for (int i = 0; i < 2; ++i)
    {
        NSFilePanelListView* list = new NSFilePanelListView;
        list->window = this;
        list->list = i;
        Send<void>(list, "setFrame:", listFrames[i]);
        Send<void>(m_content, "addSubview:", static_cast<NSView*>(list));
        m_lists[i] = list;
    }
    const CGFloat nameTop = kPanelHeight - kFooterHeight + 12;
    m_name = Send<NSTextField*>(Send<id>(NSTextField::GetNativeClass(), "alloc"), "initWithFrame:",
                                NSMakeRect(kMargin + 50, nameTop, kPanelWidth - 2 * kMargin - 50, 24));
    Send<void>(m_name, "setBordered:", YES);
    Send<void>(m_content, "addSubview:", static_cast<NSView*>(m_name));
    id target = &m_panel;
    m_buttons[0] = MakeButton("Up", NSMakeRect(kPanelWidth - kMargin - 70, 8, 70, 24), target, "filePanelUp:");
    m_buttons[1] = MakeButton("Cancel", NSMakeRect(kPanelWidth - 2 * kMargin - 180, kPanelHeight - 36, 90, 26),
                              target, "filePanelCancel:");
    m_buttons[2] = MakeButton("Ok", NSMakeRect(kPanelWidth - kMargin - 90, kPanelHeight - 36, 90, 26), target,
                              "filePanelOk:");
    for (NSButton* button : m_buttons)
        Send<void>(m_content, "addSubview:", static_cast<NSView*>(button));
    Send<void>(&m_panel, "setDefaultButtonCell:", m_buttons[2]->GetCell());
}

NSInteger CFilePanelWindow::Run(const std::string& folder, const std::string& file, bool typesGiven,
                                const std::vector<std::string>& types, std::string& chosen)
{
    m_typesGiven = typesGiven;
    m_types.clear();
    for (const std::string& type : types)
        m_types.push_back(Lower(type));
    Build();
    std::error_code error;
    std::string start = folder;
    if (start.empty())
        start = std::filesystem::current_path(error).string();
    if (!std::filesystem::is_directory(start, error))
        start = "/";
    Enter(start);
    SetName(file);
    Send<bool>(&m_panel, "makeFirstResponder:", static_cast<NSResponder*>(m_name));
    Send<void>(&m_panel, "center");
    m_running = true;
    m_chosen.clear();
    const NSInteger answer = Send<NSInteger>(NSApplication::GetShared(), "runModalForWindow:", &m_panel);
    m_running = false;
    Send<void>(&m_panel, "orderOut:", nullptr);
    if (answer != NSOKButton)
        return NSCancelButton;
    chosen = m_chosen;
    return NSOKButton;
}

bool CFilePanelWindow::Shows(const std::string& name, bool isFolder) const
{
    if (isFolder)
        return true;
    if (m_panel.GetCanChooseDirectories() && !m_panel.GetCanChooseFiles())
        return false;
    if (!m_typesGiven)
        return true;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = Lower(name.substr(dot + 1));
    return std::find(m_types.begin(), m_types.end(), extension) != m_types.end();
}

void CFilePanelWindow::Enter(const std::string& folder)
{
    m_folder = Normal(folder);
    m_folders.clear();
    m_files.clear();
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kindError;
        const bool isFolder = it->is_directory(kindError);
        // A package of the panel's types is a file unless the panel browses
        // packages as folders.
        const bool isPackage = isFolder && m_typesGiven && !m_panel.GetTreatsPackagesAsDirectories()
                               && Shows(name, false);
        if (isFolder && !isPackage)
            m_folders.push_back(name);
        else if (Shows(name, false))
            m_files.push_back(name);
    }
    std::sort(m_folders.begin(), m_folders.end());
    std::sort(m_files.begin(), m_files.end());
    if (m_folder != "/")
        m_folders.insert(m_folders.begin(), "..");
    m_selectedFolder = -1;
    m_selectedFile = -1;
    for (NSView* list : m_lists)
    {
        if (list != nullptr)
            static_cast<NSFilePanelListView*>(list)->ScrollToTop();
    }
    Redraw();
}

void CFilePanelWindow::SetName(const std::string& name)
{
    if (m_name == nullptr)
        return;
    NSString* text = NSString::Create(name.c_str());
    Send<void>(m_name, "setStringValue:", text);
    text->Release();
}

std::string CFilePanelWindow::GetName() const
{
    if (m_name == nullptr)
        return std::string();
    std::string name = m_name->GetText();
    const std::size_t first = name.find_first_not_of(" \t");
    const std::size_t last = name.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

void CFilePanelWindow::Activate(int list, NSInteger row, bool twice)
{
    if (list == kFolderList)
    {
        if (row < 0 || row >= static_cast<NSInteger>(m_folders.size()))
            return;
        m_selectedFolder = row;
        if (twice)
        {
            if (m_folders[static_cast<std::size_t>(row)] == "..")
                Up();
            else
                Enter(m_folder + "/" + m_folders[static_cast<std::size_t>(row)]);
            return;
        }
    }
    else
    {
        if (row < 0 || row >= static_cast<NSInteger>(m_files.size()))
            return;
        m_selectedFile = row;
        SetName(m_files[static_cast<std::size_t>(row)]);
        if (twice)
        {
            Ok();
            return;
        }
    }
    if (m_lists[list] != nullptr)
        static_cast<NSFilePanelListView*>(m_lists[list])->Reveal();
}

void CFilePanelWindow::Up()
{
    if (m_folder == "/")
        return;
    Enter(std::filesystem::path(m_folder).parent_path().string());
}

void CFilePanelWindow::Ok()
{
    const bool folderPanel = m_panel.GetCanChooseDirectories() && !m_panel.GetCanChooseFiles();
    std::string name = GetName();
    if (name.empty())
    {
        if (folderPanel)
        {
            const bool picked = m_selectedFolder >= 0 && m_folders[static_cast<std::size_t>(m_selectedFolder)] != "..";
            Finish(NSOKButton,
                   picked ? Normal(m_folder + "/" + m_folders[static_cast<std::size_t>(m_selectedFolder)]) : m_folder);
            return;
        }
        if (m_selectedFile < 0)
            return;
        name = m_files[static_cast<std::size_t>(m_selectedFile)];
    }
    std::string path = name;
    if (name.compare(0, 2, "~/") == 0 && std::getenv("HOME") != nullptr)
        path = std::string(std::getenv("HOME")) + name.substr(1);
    else if (name[0] != '/')
        path = m_folder + "/" + name;
    path = Normal(path);
    std::error_code error;
    const std::string fileName = std::filesystem::path(path).filename().string();
    const bool isFolder = std::filesystem::is_directory(path, error);
    const bool isPackage = isFolder && m_typesGiven && !m_panel.GetTreatsPackagesAsDirectories() && Shows(fileName, false);
    if (isFolder && !isPackage)
    {
        // A folder opens; a folder panel chooses it with the next Ok.
        Enter(path);
        SetName("");
        return;
    }
    if (m_panel.IsOpenPanel())
    {
        if (folderPanel || !(isPackage || std::filesystem::is_regular_file(path, error)) || !Shows(fileName, false))
            return;
        Finish(NSOKButton, path);
        return;
    }
    if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), error))
        return;
    Finish(NSOKButton, path);
}

void CFilePanelWindow::Cancel() { Finish(NSCancelButton, std::string()); }

void CFilePanelWindow::Finish(NSInteger answer, const std::string& path)
{
    if (!m_running)
        return;
    m_chosen = path;
    Send<void>(NSApplication::GetShared(), "stopModalWithCode:", answer);
}

bool CFilePanelWindow::TakeKey(char16_t unit)
{
    if (!m_running)
        return false;
    switch (unit)
    {
    case u'\r':
    case 0x03:
        Ok();
        return true;
    case 0x1B:
        Cancel();
        return true;
    case NSUpArrowFunctionKey:
    case NSDownArrowFunctionKey:
    {
        const bool folders = m_files.empty() || (m_panel.GetCanChooseDirectories() && !m_panel.GetCanChooseFiles());
        const int list = folders ? kFolderList : kFileList;
        const NSInteger count = static_cast<NSInteger>(GetRows(list).size());
        if (count == 0)
            return true;
        const NSInteger selected = GetSelected(list);
        const NSInteger next = unit == NSDownArrowFunctionKey ? std::min(count - 1, selected + 1)
                                                              : std::max<NSInteger>(0, selected - 1);
        Activate(list, next, false);
        return true;
    }
    default:
        return false;
    }
}

void CFilePanelWindow::DrawBackground(NSView* view) const
{
    CPainter painter(view);
    if (!painter.IsValid())
        return;
    const NSSize size = view->GetFrame().size;
    painter.Fill(0, 0, size.width, size.height, Colours::kPanel);
    const std::string title = m_panel.GetTitle();
    std::string header = title.empty() ? m_folder : title + ":  " + m_folder;
    painter.TextIn(kMargin, 8, size.width - 3 * kMargin - 70, 24, header, Colours::kText, kControlTextSize, true);
    painter.TextIn(kMargin, size.height - kFooterHeight + 12, 50, 24, "Name:", Colours::kText);
}

void CFilePanelWindow::Redraw()
{
    for (NSView* list : m_lists)
    {
        if (list != nullptr)
            Send<void>(list, "setNeedsDisplay:", YES);
    }
    if (m_content != nullptr)
        Send<void>(m_content, "setNeedsDisplay:", YES);
}

} // namespace Platform
} // namespace Tavrel
