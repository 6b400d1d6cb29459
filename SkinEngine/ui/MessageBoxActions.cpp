// The message box, web address and folder action types.

#include "SkinEngine/ui/SkinCustomActions.h"

#include "gui/NativeFacade.h"
#include "gui/macos/OpenDocument.h"
#include "gui/macos/ViewHelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace Tavrel {
namespace AppEngine {

using ActionAttributes::LookUp;
using ActionAttributes::ReadRoots;
using ActionAttributes::Value;

namespace {

// The position in this table is the button number used throughout: the same index picks the
// caption, the action id and the value written to the result parameter.
const char* kButtonNames[4] = {"button0", "button1", "button2", "button3"};

int StyleOf(const char* word)
{
    // The comparison is exact and case-sensitive, so "Info" is no match and ends at 0 like any
    // unknown word.
    if (std::strcmp(word, "info") == 0)
        return 1;
    if (std::strcmp(word, "error") == 0)
        return 2;
    if (std::strcmp(word, "warning") == 0)
        return 3;
    return 0;
}

// A whole decimal integer, else -1.
int TimeOutOf(const char* text)
{
    char* end = nullptr;
    // `end == text` means no digits were found, and a character left at `end` means trailing text.
    // So "30" gives 30, while "30s" and "" both give -1.
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0')
        return -1;
    return static_cast<int>(value);
}

} // namespace

// ---------------------------------------------------------------------------
// Message box

CShowMessageBoxAction::CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes)
    : m_style(StyleOf(Value(attributes, "style"))), m_timeOut(TimeOutOf(Value(attributes, "timeout"))),
      m_resultParamId(Value(attributes, "result_param_id")), m_title(Value(attributes, "title")),
      m_message(Value(attributes, "message"))
{
    // Buttons count only up to the first missing name: with button0 and button2 but no button1,
    // one button is shown. An empty caption still counts, since only a null value ends the loop.
    for (int index = 0; index < 4 && attributes.GetValue(kButtonNames[index]) != nullptr; ++index)
    {
        m_captions[index] = attributes.GetValue(kButtonNames[index]);
        m_buttonCount = index + 1;
    }
    const char* close = Value(attributes, "close_button");
    // All four slots are read whatever the button count, because the close button may name one
    // that is not shown. Without a match `m_closeButton` keeps the value it had before the loop.
    for (int index = 0; index < 4; ++index)
    {
        // Index 2 reads the attribute "button2_action_id".
        m_actionIds[index] = Value(attributes, (std::string(kButtonNames[index]) + "_action_id").c_str());
        if (std::strcmp(close, kButtonNames[index]) == 0)
            m_closeButton = index;
    }
}

bool CShowMessageBoxAction::Connect(IAppModelConnect& model)
{
    // Clearing first matters on a repeated connect: only the shown buttons are looked up below, so
    // the other slots must be null for the test in Execute.
    Disconnect();
    bool found = true;
    for (int index = 0; index < m_buttonCount; ++index)
        found = LookUp(model, m_actionIds[index], GetMessageLog(), "action", m_actions[index]) && found;
    // LookUp stands left of `&&` here and in the loop, so a failed lookup does not keep the later
    // ones from running, and each can log its own missing id.
    found = LookUp(model, m_resultParamId, GetMessageLog(), ActionAttributes::kWritableParameter, m_resultParam) &&
            found;
    return found;
}

void CShowMessageBoxAction::Disconnect()
{
    for (auto*& action : m_actions)
        action = nullptr;
    m_resultParam = nullptr;
}

// Shows the box, then turns its answer into one button index that serves both the result parameter
// and the choice of action. With close_button "button1" and an answer of -1, the parameter gets 1
// and the action of button 1 runs.
void CShowMessageBoxAction::Execute()
{
    GUI::CMessageBoxSettings settings;
    settings.text = m_message.GetString();
    settings.title = m_title.GetString();
    for (int index = 0; index < m_buttonCount; ++index)
        settings.buttons[index] = m_captions[index].GetString();
    settings.buttonCount = m_buttonCount;
    settings.timeOut = m_timeOut;
    settings.style = m_style;
    int index = GUI::ShowMessageBox(settings);
    if (index < 0)
        index = m_closeButton;
    // Written before the action runs, so an action that reads this parameter finds the button just
    // pressed.
    if (m_resultParam != nullptr)
        SetParamInGesture(*m_resultParam, index);
    // A button past the shown ones (the close button may name one) has no
    // action: only the shown buttons' actions were looked up.
    if (index >= 0 && index < 4 && m_actions[index] != nullptr)
        m_actions[index]->Execute();
}

ICustomAction* CShowMessageBoxActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    // The factory keeps no pointer to the new action; whoever receives it has to release it.
    return new CShowMessageBoxAction(attributes);
}

// ---------------------------------------------------------------------------
// Web addresses and documents

COpenURLAction::COpenURLAction(const Containers::IConstNamedAttributes& attributes)
    : m_url(Value(attributes, "url")), m_application(Value(attributes, "application")),
      m_urlStringId(Value(attributes, "url_string_id")),
      m_applicationStringId(Value(attributes, "application_string_id")),
      m_rootIndexParamId(Value(attributes, "root_path_index_param_id")), m_roots(ReadRoots(attributes))
{
}

bool COpenURLAction::Connect(IAppModelConnect& model)
{
    // Missing objects are reported; the action still opens its own url.
    LookUp(model, m_urlStringId, GetMessageLog(), "string", m_urlString);
    LookUp(model, m_applicationStringId, GetMessageLog(), "string", m_applicationString);
    LookUp(model, m_rootIndexParamId, GetMessageLog(), "parameter", m_rootIndexParam);
    return true;
}

void COpenURLAction::Disconnect()
{
    m_urlString = nullptr;
    m_applicationString = nullptr;
    m_rootIndexParam = nullptr;
}

namespace {

// The path with every link and "." resolved, or empty when it does not exist.
std::string RealPath(const char* path)
{
    // With a null second argument realpath allocates the result with malloc, hence the copy into a
    // string and `std::free` rather than `delete`.
    char* real = ::realpath(path, nullptr);
    if (real == nullptr)
        return std::string();
    std::string text(real);
    std::free(real);
    return text;
}

} // namespace

// Decides what may be opened: a web or mail address as it stands, or an existing file under one of
// the roots. An empty path means that nothing is to be opened, and Execute tests for just that.
System::CFilePath COpenURLAction::OpenableTarget(const char* url, const CPathList& roots, int preferredRoot)
{
    for (const char* scheme : {"http:", "https:", "mailto:"})
    {
        if (strncasecmp(url, scheme, std::strlen(scheme)) == 0)
            return System::CFilePath(url);
    }
    System::CFilePath target(url);
    target.Normalize();
    if (target.GetLength() == 0 || roots.empty())
        return System::CFilePath();
    // ".." could climb out of every root.
    const std::string text = std::string("/") + target.GetString() + "/";
    // The added slashes let one search find ".." at either end as well as in the middle: "../a" is
    // tested as "/../a/" and matches, while "b..c" becomes "/b..c/" and does not.
    if (text.find("/../") != std::string::npos)
        return System::CFilePath();
    ResolveInRootPaths(roots, target, true, preferredRoot);
    if (!System::CFilePath::Exists(target.GetString()))
        return System::CFilePath();
    // Inside a root as the file system resolves it: a link inside a root
    // that leads out of every root opens nothing.
    CPathList realRoots;
    // The roots need the same resolving as the target, or the two would not compare: on macOS /tmp
    // is a link to /private/tmp. Roots that do not exist are left out.
    for (const System::CFilePath& root : roots)
    {
        const std::string real = RealPath(root.GetString());
        if (!real.empty())
            realRoots.push_back(System::CFilePath(real.c_str()));
    }
    System::CFilePath inside(RealPath(target.GetString()).c_str());
    if (inside.GetLength() == 0 || MakeRelativeToRootPaths(realRoots, inside) < 0)
        return System::CFilePath();
    // The path as found under its root is returned, with its links unresolved; `inside` served
    // only the test.
    return target;
}

void COpenURLAction::Execute()
{
    // The model's text overwrites the one from the attribute. After Disconnect a further Execute
    // therefore uses the last text read here, not the original attribute.
    if (m_urlString != nullptr)
        m_url = m_urlString->GetValue();
    if (m_applicationString != nullptr)
        m_application = m_applicationString->GetValue();
    // The application is kept but never run: a restored text must not start
    // a program. What opens the target is the system's choice.
    const int preferred = m_rootIndexParam != nullptr ? static_cast<int>(m_rootIndexParam->GetValue()) : -1;
    // The preferred index is the parameter's value cut to a whole number, or -1 when no parameter
    // is connected.
    const System::CFilePath target = OpenableTarget(m_url.GetString(), m_roots, preferred);
    if (target.GetLength() > 0)
        System::OpenDocument(target.GetString(), nullptr);
}

ICustomAction* COpenURLActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    return new COpenURLAction(attributes);
}

// ---------------------------------------------------------------------------
// Folders

COpenDirectoryAction::COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes)
    : m_url(Value(attributes, "url")), m_urlStringId(Value(attributes, "url_string_id")),
      m_roots(ReadRoots(attributes))
{
}

bool COpenDirectoryAction::Connect(IAppModelConnect& model)
{
    // The lookup's result is dropped on purpose of the fallback: with no string object, Execute
    // uses the "url" attribute.
    LookUp(model, m_urlStringId, GetMessageLog(), "string", m_urlString);
    return true;
}

void COpenDirectoryAction::Disconnect() { m_urlString = nullptr; }

void COpenDirectoryAction::Execute()
{
    if (m_urlString != nullptr)
        m_url = m_urlString->GetValue();
    System::CFilePath path(m_url.GetString());
    path.Normalize();
    if (path.GetLength() == 0)
        return;
    // An absolute path is used as given; the roots only place a relative one.
    if (!path.IsAbsolute() && !m_roots.empty())
        ResolveInRootPaths(m_roots, path, true, -1);
    // A path that is not a folder is replaced by its parent: for the file "/a/b.txt" the folder
    // "/a" is opened.
    if (!System::CFilePath::IsDirectory(path.GetString()))
        path.GoToParent();
    System::OpenDocument(path.GetString(), nullptr);
}

ICustomAction* COpenDirectoryActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    return new COpenDirectoryAction(attributes);
}

} // namespace AppEngine
} // namespace Tavrel
