// The SCRIPT element against a recording script engine: which path or
// section reaches the engine, macro expansion, and the refusals.

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/model/tests/support/ModelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;

namespace {

// The ".." stays in the path as written. The expected names below are built from this same string,
// so they would no longer match if the loader resolved it.
const std::string kScripts = std::string(TAVREL_MODEL_FIXTURES) + "/../scripts";

// One call to the engine. A load by path records the path and leaves the text empty; a load of
// preprocessed text records its section name and the text.
struct SLoad
{
    std::string name;
    std::string text;
};

// Accepts everything and only takes notes, so any failure a test sees comes from the element's own
// handling and not from the engine. The notes go into a vector owned by the factory, where they
// can be read without access to the engine.
class CRecordingEngine : public virtual AppEngine::IAppScriptEngine
{
public:
    explicit CRecordingEngine(std::vector<SLoad>& loads) : m_loads(loads) {}
    void Disconnect() override {}
    bool LoadScriptFile(const char* path, IMessageLog*) override
    {
        m_loads.push_back({path, ""});
        return true;
    }
    bool LoadScriptText(const char* section, const char* text, IMessageLog*) override
    {
        m_loads.push_back({section, text});
        return true;
    }
    bool Require(const char*) override { return true; }
    Core::ICommand* CreateScriptCommand(const char*, const char*, const char*, int) override { return nullptr; }
    bool CompileScripts(IMessageLog*) override { return true; }
    bool PreCompileScriptModel(const AppEngine::IConstSkinDynamicObjectsDictionary&) override { return true; }
    bool BuildScriptModel(const AppEngine::IConstSkinDynamicObjectsDictionary&) override { return true; }
    void SetMessageLog(IMessageLog*) override {}

private:
    std::vector<SLoad>& m_loads;
};

class CRecordingEngineFactory : public virtual AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* CreateScriptEngine() override { return new CRecordingEngine(loads); }
    std::vector<SLoad> loads;
};

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test has to come first: with a shorter text the subtraction would wrap around to a
    // huge position, and compare() would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct CScriptRig : CModelRig
{
    // The engine factory has to be set before the first Parse(), because a SCRIPT element is
    // refused without one.
    CScriptRig() { factory.SetScriptEngineFactory(&engines); }
    CRecordingEngineFactory engines;
};

} // namespace

TEST(ScriptElement, PreprocessedScriptIsExpandedAndNumberedPerLoad)
{
    CScriptRig rig;
    rig.factory.GetDefines().SetValue("SCALE", "2.5");
    const std::string script = "<SCRIPT src='" + kScripts + "/macros.as' preprocess='true'/>";
    // The same element twice in one model: each load gets its own number, #1 and #2, so that the
    // two sections do not share a name.
    ASSERT_TRUE(rig.Parse(script + script, false)) << rig.AllMessages();
    ASSERT_EQ(2u, rig.engines.loads.size());
    EXPECT_TRUE(EndsWith(rig.engines.loads[0].name, "/scripts/macros.as#1")) << rig.engines.loads[0].name;
    EXPECT_TRUE(EndsWith(rig.engines.loads[1].name, "/scripts/macros.as#2")) << rig.engines.loads[1].name;
    // The define SCALE has become 2.5 in the text that reaches the engine, and no '$' is left over
    // from the macros.
    EXPECT_NE(std::string::npos, rig.engines.loads[0].text.find("return value * 2.5;")) << rig.engines.loads[0].text;
    EXPECT_EQ(std::string::npos, rig.engines.loads[0].text.find('$'));
}

TEST(ScriptElement, PlainScriptIsLoadedByPathAndRequiresBecomeExposed)
{
    CScriptRig rig;
    // The list in "requires" is split at the semicolon and each id becomes exposed. That takes no
    // declared object: "a" is a parameter without the exposed attribute, and "b" does not exist in
    // this model at all.
    ASSERT_TRUE(rig.Parse("<PARAM id='a'/><SCRIPT src='" + kScripts + "//macros.as' requires='a;b'/>", false))
        << rig.AllMessages();
    ASSERT_EQ(1u, rig.engines.loads.size());
    EXPECT_EQ(kScripts + "/macros.as", rig.engines.loads[0].name) << "runs of / collapse as in an include";
    EXPECT_TRUE(rig.model.GetExposedObjects().Contains("a"));
    EXPECT_TRUE(rig.model.GetExposedObjects().Contains("b"));
}

TEST(ScriptElement, RelativeSourceIsFoundBesideTheModelFile)
{
    // mkdtemp() replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/script-element-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder(pattern);
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0700));
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the parser opens it.
    std::ofstream(folder + "/sub/s.as") << "void f() {}\n";
    std::ofstream(folder + "/model.xml") << "<MODEL id='m'><SCRIPT src='sub/s.as'/></MODEL>";

    CScriptRig rig;
    EXPECT_TRUE(rig.factory.ParseModelFile((folder + "/model.xml").c_str(), false)) << rig.AllMessages();
    ASSERT_EQ(1u, rig.engines.loads.size());
    // The path "sub/s.as" is taken relative to the folder of model.xml, whatever the working
    // directory of the test run is.
    EXPECT_EQ(folder + "/sub/s.as", rig.engines.loads[0].name);
    // rmdir() removes only empty folders, so the files go first, then "sub", then the folder
    // around it.
    std::remove((folder + "/sub/s.as").c_str());
    std::remove((folder + "/model.xml").c_str());
    rmdir((folder + "/sub").c_str());
    rmdir(folder.c_str());
}

TEST(ScriptElement, SourceThatIsNoRegularFileOrTooLargeIsRefused)
{
    char pattern[] = "/tmp/script-element-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string pipe = std::string(pattern) + "/pipe.as";
    // Nobody ever writes to this pipe. An ordinary blocking open for reading would wait forever,
    // so the kind of the file has to be found out before its content is read.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    // One byte over a document's limit, and the limit itself (sparse files).
    const std::string huge = std::string(pattern) + "/huge.as";
    const std::string fits = std::string(pattern) + "/fits.as";
    // The comma first creates the empty file through a temporary stream and then yields its path
    // for truncate(). The sizes are 8388609 bytes, which is refused, and 8388608 bytes, which
    // still loads.
    ASSERT_EQ(0, truncate((std::ofstream(huge), huge.c_str()), (8 << 20) + 1));
    ASSERT_EQ(0, truncate((std::ofstream(fits), fits.c_str()), 8 << 20));
    struct SCase
    {
        std::string path;
        const char* refusal;
    };
    // Each refusal starts with the quote that closes the path, because the full message is put
    // together below as prefix, path and refusal. Null stands for a file that has to load.
    const SCase cases[] = {
        {kScripts, "' is not a regular file"},
        {"/dev/null", "' is not a regular file"},
        {pipe, "' is not a regular file"},
        {huge, "' is larger than 8 MiB"},
        {fits, nullptr},
    };
    for (const SCase& c : cases)
    {
        // Both routes are tried, the one that hands the engine a path and the one that hands it
        // text, since the same limits hold for both.
        for (const char* preprocess : {"false", "true"})
        {
            SCOPED_TRACE(c.path + " preprocess=" + preprocess);
            CScriptRig rig;
            const bool loaded = rig.Parse("<SCRIPT src='" + c.path + "' preprocess='" + preprocess + "'/>", false);
            EXPECT_EQ(c.refusal == nullptr, loaded) << rig.AllMessages();
            if (c.refusal == nullptr)
            {
                EXPECT_EQ(1u, rig.engines.loads.size());
                continue;
            }
            EXPECT_TRUE(rig.engines.loads.empty());
            // Only the first error is compared, so further messages may follow it; the refusal
            // itself must come before them.
            const std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ("SCRIPT: '" + c.path + c.refusal, errors.front());
        }
    }
    for (const std::string& file : {pipe, huge, fits})
        std::remove(file.c_str());
    rmdir(pattern);
}

TEST(ScriptElement, PreprocessedScriptThatCannotBeReadFailsTheElement)
{
    CScriptRig rig;
    // With preprocessing the file has to be read before the engine is called. The recording engine
    // would have accepted anything, so an empty list of loads shows that the element gave up
    // earlier.
    EXPECT_FALSE(rig.Parse("<SCRIPT src='" + kScripts + "/no-such-script.as' preprocess='true'/>", false));
    EXPECT_TRUE(rig.engines.loads.empty());
    EXPECT_FALSE(rig.Messages(IMessageLog::kError).empty());
}

TEST(ScriptElement, Refusals)
{
    {
        CScriptRig rig;
        // Inside a collection the element is refused with an error that carries the collection's
        // place, "c[]". The message is searched for in the whole list, so its position among the
        // errors does not matter.
        EXPECT_FALSE(rig.Parse("<COLLECTION id='c' count='1'><SCRIPT src='" + kScripts + "/macros.as'/></COLLECTION>",
                               false));
        EXPECT_TRUE(rig.engines.loads.empty());
        const std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
        EXPECT_NE(errors.end(),
                  std::find(errors.begin(), errors.end(), "c[]: cannot use SCRIPT tag inside of a collection - tag is ignored."))
            << rig.AllMessages();
    }
    {
        CModelRig rig;
        // Without an engine factory the refusal is a warning and not an error, but Parse() still
        // returns false. The comparison of whole lists also rules out a second warning.
        rig.factory.SetScriptEngineFactory(nullptr);
        EXPECT_FALSE(rig.Parse("<SCRIPT src='" + kScripts + "/macros.as'/>", false));
        EXPECT_EQ(std::vector<std::string>({"SCRIPT: current engine does not supports scripts."}),
                  rig.Messages(IMessageLog::kWarning));
    }
}
