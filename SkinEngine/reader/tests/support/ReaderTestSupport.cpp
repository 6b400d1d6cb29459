/*
 * Turns a parser's calls and log into plain strings that tests can compare, and supplies the files
 * they read. Handlers registered through Register or Ignore lead back to the recorder, which notes
 * starts and ends in one list and answers false for names set to fail. The recorder can also take
 * elements directly, without a parser, when a template instance plays into it. Joined and Messages
 * then give the events and the log as text.
 */
#include "ReaderTestSupport.h"

#include "foundation/system/FilePath.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

// Gives "A" for an element without attributes and, for example, "A(p=default,q=given)" with two.
// The pairs are sorted, so the result does not depend on the order in which the attributes are
// stored.
std::string DescribeStart(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    std::vector<std::string> pairs;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
        pairs.push_back(std::string(names->GetValue()) + "=" + attributes.GetValue(names->GetValue()));
    std::sort(pairs.begin(), pairs.end());
    std::string text = name;
    if (pairs.empty())
        return text;
    text += "(";
    for (std::size_t i = 0; i < pairs.size(); ++i)
        text += (i > 0 ? "," : "") + pairs[i];
    return text + ")";
}

void CElementRecorder::Register(CSkinParser& parser, const std::vector<std::string>& names)
{
    Add(parser, names, true);
}

void CElementRecorder::Ignore(CSkinParser& parser, const std::vector<std::string>& names)
{
    Add(parser, names, false);
}

// Registers a start and an end handler for each name. The commands keep plain pointers to handlers
// that m_handlers owns, so the recorder must live as long as the parser dispatches to them. Each
// handler is a separate heap object and stays in place when the vector grows.
void CElementRecorder::Add(CSkinParser& parser, const std::vector<std::string>& names, bool recorded)
{
    for (const std::string& name : names)
    {
        m_handlers.emplace_back(new CNamedHandler(*this, name, recorded));
        CNamedHandler* handler = m_handlers.back().get();
        parser.AddElementStartHandler(
            name.c_str(),
            new Core::TArgReturnCommand<CNamedHandler, bool, const Containers::IConstNamedAttributes&>(
                handler, &CNamedHandler::Start));
        parser.AddElementEndHandler(name.c_str(),
                                    new Core::TReturnCommand<CNamedHandler, bool>(handler, &CNamedHandler::End));
    }
}

bool CElementRecorder::Answer(const std::string& name) const
{
    return std::find(m_failing.begin(), m_failing.end(), name) == m_failing.end();
}

// Called directly with the elements of a playing template. Every name is recorded here, registered
// or not.
bool CElementRecorder::OnElementStart(const char* name, Containers::INamedAttributes& attributes)
{
    m_events.push_back(DescribeStart(name, attributes));
    return Answer(name);
}

bool CElementRecorder::OnElementEnd(const char* name)
{
    m_events.push_back(std::string("/") + name);
    return Answer(name);
}

// The event is noted before the answer, so a failing element still appears in the list. An ignored
// name leaves no event but can be made to fail as well.
bool CElementRecorder::CNamedHandler::Start(const Containers::IConstNamedAttributes& attributes)
{
    if (m_recorded)
        m_owner.m_events.push_back(DescribeStart(m_name.c_str(), attributes));
    return m_owner.Answer(m_name);
}

bool CElementRecorder::CNamedHandler::End()
{
    if (m_recorded)
        m_owner.m_events.push_back("/" + m_name);
    return m_owner.Answer(m_name);
}

std::string CElementRecorder::Joined() const
{
    std::string text;
    for (std::size_t i = 0; i < m_events.size(); ++i)
        text += (i > 0 ? " " : "") + m_events[i];
    return text;
}

CScratchFolder::CScratchFolder()
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tavrel-skin-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made != nullptr ? made : "/tmp";
}

CScratchFolder::~CScratchFolder()
{
    System::CFilePath::DeleteTree(m_path.c_str());
}

// The relative name may contain folders: for "sub/bad.xml" the folder sub is created first. The
// full path is returned, ready for ParseFile.
std::string CScratchFolder::Write(const std::string& relative, const std::string& text) const
{
    const std::string path = m_path + "/" + relative;
    System::CFilePath directory(path.c_str());
    directory.GoToParent();
    System::CFilePath::CreateDirectories(directory.GetString());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Type 0 becomes "E: ", type 1 "W: " and any other type "I: ", in the order of the log.
std::vector<std::string> CReaderTest::Messages() const
{
    std::vector<std::string> messages;
    for (const auto& message : m_log.GetMessages())
    {
        const char* kind = message.type == 0 ? "E: " : message.type == 1 ? "W: " : "I: ";
        messages.push_back(kind + std::string(message.text.GetString()));
    }
    return messages;
}

// Only the messages of one type, without a prefix, since the caller has already chosen the type.
std::vector<std::string> CReaderTest::Messages(int type) const
{
    std::vector<std::string> messages;
    for (const auto& message : m_log.GetMessages())
        if (message.type == type)
            messages.push_back(message.text.GetString());
    return messages;
}

std::string Fixture(const std::string& relative)
{
    return std::string(TAVREL_SKIN_FIXTURES) + "/" + relative;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
