#pragma once

// What the skin reader's tests share: an oracle that records the elements a
// parser hands to its handlers (starts with their attributes sorted by name,
// ends), files written into a scratch folder, and the messages a pass
// logged.

#include "SkinEngine/reader/SkinParser.h"
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

// "A(x=1,y=2)" for a start, "/A" for an end.
std::string DescribeStart(const char* name, const Containers::IConstNamedAttributes& attributes);

// Records, in order, the starts and ends of the elements it is registered
// for; each handler answers what `Fail` says for that name (true when not).
class CElementRecorder : public virtual IParserElementHandler
{
public:
    // Registers a start and an end handler for each name on the parser.
    void Register(CSkinParser& parser, const std::vector<std::string>& names);
    // Registers handlers for each name that record nothing and succeed.
    void Ignore(CSkinParser& parser, const std::vector<std::string>& names);
    // The handlers of `name` answer false.
    void Fail(const std::string& name) { m_failing.push_back(name); }

    // Also usable as the handler that templates are played into.
    bool OnElementStart(const char* name, Containers::INamedAttributes& attributes) override;
    bool OnElementEnd(const char* name) override;

    const std::vector<std::string>& GetEvents() const { return m_events; }
    std::string Joined() const;
    void Clear() { m_events.clear(); }

private:
    class CNamedHandler
    {
    public:
        CNamedHandler(CElementRecorder& owner, const std::string& name, bool recorded)
            : m_owner(owner), m_name(name), m_recorded(recorded)
        {
        }
        bool Start(const Containers::IConstNamedAttributes& attributes);
        bool End();

    private:
        CElementRecorder& m_owner;
        std::string m_name;
        bool m_recorded;
    };

    void Add(CSkinParser& parser, const std::vector<std::string>& names, bool recorded);

    bool Answer(const std::string& name) const;

    std::vector<std::unique_ptr<CNamedHandler>> m_handlers;
    std::vector<std::string> m_failing;
    std::vector<std::string> m_events;
};

// A scratch folder made for one test and removed after it.
class CScratchFolder
{
public:
    CScratchFolder();
    ~CScratchFolder();
    const std::string& GetPath() const { return m_path; }
    // Writes `text` to the relative path (folders made as needed); answers
    // the full path.
    std::string Write(const std::string& relative, const std::string& text) const;

private:
    std::string m_path;
};

// A parser over a memory log; the root elements SKIN and PART have silent
// handlers, and Watch registers the recorder for further names.
class CReaderTest : public ::testing::Test
{
protected:
    CReaderTest() : m_parser(&m_log) { m_recorder.Ignore(m_parser, {"SKIN", "PART"}); }

    void Watch(const std::vector<std::string>& names) { m_recorder.Register(m_parser, names); }
    // Every logged message as "E: text", "W: text" or "I: text".
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(int type) const;
    std::string Events() const { return m_recorder.Joined(); }

    CoreUtilities::CMemMessageLog m_log;
    CSkinParser m_parser;
    CElementRecorder m_recorder;
};

// The full path of a fixture of tests/skins/.
std::string Fixture(const std::string& relative);
// The content of a file.
std::string ReadText(const std::string& path);

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
