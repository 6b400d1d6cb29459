// What scripts of a model report: errors at run time go to the model's own
// message log with the script's place and the engine's words, and a script
// file that does not build is named without silencing the script actions
// that need none of its functions.

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinParser.h"
#include "datamodel/controls/Action.h"
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tavrel;
using Core::IMessageLog;

namespace {

// Picks the texts of the errors out of a log, in the order they were logged, and leaves out
// messages of other types. The result is a copy, so it stays valid when the log is cleared.
std::vector<std::string> Errors(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> texts;
    for (const auto& message : log.GetMessages())
        if (message.type == IMessageLog::kError)
            texts.push_back(message.text.GetString());
    return texts;
}

// Compares whole texts. A message that carries a place or a changing path needs a search for a
// part of it instead, as the tests below do.
bool HasError(const CoreUtilities::CMemMessageLog& log, const std::string& text)
{
    for (const std::string& error : Errors(log))
        if (error == text)
            return true;
    return false;
}

// A model file and its scripts in a folder of their own; the model has a
// log of its own, apart from the log of the load.
struct CScriptedModel
{
    // Pairs of a file name and its content. Load() opens "model.xml", so one of the pairs has to
    // carry that name.
    typedef std::vector<std::pair<std::string, std::string>> CFiles;
    explicit CScriptedModel(const CFiles& files)
    {
        char pattern[] = "/tmp/script-errors-XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        for (const auto& file : files)
        {
            std::ofstream(folder + "/" + file.first) << file.second;
            written.push_back(folder + "/" + file.first);
        }
    }
    // A copy would delete the same files and folder a second time, while the first object may
    // still be using them.
    CScriptedModel(const CScriptedModel&) = delete;
    CScriptedModel& operator=(const CScriptedModel&) = delete;
    ~CScriptedModel()
    {
        // The model is disconnected and emptied before the files are removed and the members are
        // destroyed. Its log is declared ahead of it and so outlives it.
        model.DisconnectAll();
        model.Clear();
        for (const std::string& file : written)
            std::remove(file.c_str());
        rmdir(folder.c_str());
    }

    // The parser and the factory end with this call, while the actions run later from the model
    // alone. Errors of the load therefore go to loadLog and errors of a running script to
    // modelLog.
    bool Load()
    {
        AppEngine::CSkinParser parser(&loadLog);
        AppEngine::CSkinModelFactory factory(&loadLog, &parser, &model, nullptr);
        // Without the pre-parse every object is built, required or not.
        return factory.ParseModelFile((folder + "/model.xml").c_str(), false);
    }

    // Gives null when the id is missing or belongs to something that is no action, so the result
    // has to be checked before Execute().
    DataModel::Objects::IConstAction* Action(const char* id)
    {
        return AppEngine::GetDictionaryObject<DataModel::Objects::IConstAction>(model.GetObjectsDictionary(), id,
                                                                                false);
    }

    std::string folder;
    std::vector<std::string> written;
    CoreUtilities::CMemMessageLog loadLog;
    CoreUtilities::CMemMessageLog modelLog;
    AppEngine::CSkinModel model{nullptr, nullptr, &modelLog};
};

TEST(ScriptErrors, RunTimeErrorsOfActionsReachTheModelsLogWithTheirPlace)
{
    CScriptedModel skin(CScriptedModel::CFiles{{"model.xml",
                          "<MODEL id='m'>\n"
                          "<PARAM id='a' max='10' exposed='true'/>\n"
                          "<ACTION type='Script' id='null' script='any@ h = null; h.store(1);'/>\n"
                          "<ACTION type='Script' id='index' script='array&lt;int&gt; v(2); v[5] = 1;'/>\n"
                          "<ACTION type='Script' id='divide' script='int z = 0; a = 1 / z;'/>\n"
                          "<ACTION type='Script' id='fine' script='a = 4;'/>\n"
                          "</MODEL>\n"}});
    ASSERT_TRUE(skin.Load()) << (Errors(skin.loadLog).empty() ? "" : Errors(skin.loadLog)[0]);
    const std::string file = skin.folder + "/model.xml";
    struct SCase
    {
        const char* action;
        std::string error;
    };
    // The expected texts stop right after the line number, as in "(3:", so the column and whatever
    // follows it are left open. An empty text marks the action that must report nothing.
    const SCase cases[] = {
        {"null", "Exception: Null pointer access in " + file + "(3:"},
        {"index", "Exception: Index out of bounds in " + file + "(4:"},
        {"divide", "Exception: Divide by zero in " + file + "(5:"},
        {"fine", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.action);
        // Emptied for each case, so the count of one error below belongs to this action alone.
        skin.modelLog.Clear();
        ASSERT_NE(nullptr, skin.Action(c.action));
        skin.Action(c.action)->Execute();
        const std::vector<std::string> errors = Errors(skin.modelLog);
        if (c.error.empty())
        {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(c.error, errors[0].substr(0, c.error.size()));
    }

    // The model's log, whichever it is now.
    CoreUtilities::CMemMessageLog other;
    // The log is looked up when the error happens, not when the action was built: the same action
    // now reports to the new log, and the old one stays empty.
    skin.model.SetMessageLog(&other);
    skin.modelLog.Clear();
    skin.Action("divide")->Execute();
    EXPECT_EQ(0, skin.modelLog.GetCount());
    EXPECT_EQ(1, other.GetCount(IMessageLog::kError));
    // Without a log the failing action still runs and returns, and its error goes nowhere: the
    // count in the log that was set before stays at 1.
    skin.model.SetMessageLog(nullptr);
    skin.Action("divide")->Execute();
    EXPECT_EQ(1, other.GetCount(IMessageLog::kError));
}

TEST(ScriptErrors, ABrokenScriptFileIsNamedAndTheOtherActionsStillRunAndReport)
{
    CScriptedModel skin(CScriptedModel::CFiles{{"broken.as", "void Helper()\n{\n    int x = ;\n}\n"},
                         {"model.xml",
                          "<MODEL id='m'>\n"
                          "<PARAM id='a' max='10' exposed='true'/>\n"
                          "<SCRIPT src='broken.as'/>\n"
                          "<ACTION type='Script' id='set' script='a = 3;'/>\n"
                          "<ACTION type='Script' id='divide' script='int z = 0; a = 1 / z;'/>\n"
                          "<ACTION type='Script' id='helper' script='Helper();'/>\n"
                          "</MODEL>\n"}});
    // The load as a whole fails, but the model keeps the objects that were built, and the rest of
    // the test goes on using them.
    EXPECT_FALSE(skin.Load());
    const std::string broken = skin.folder + "/broken.as";
    const std::string file = skin.folder + "/model.xml";
    bool named = false;
    // One matching error is enough, wherever it stands in the log, since a file that does not
    // build may cause several.
    for (const std::string& error : Errors(skin.loadLog))
        named = named || error.find(" in " + broken + "(3:") != std::string::npos;
    EXPECT_TRUE(named) << "the broken file and its line are named";
    EXPECT_TRUE(HasError(skin.loadLog,
                         "The skin's script files did not build: script actions run without their functions"));
    // The action that calls into the broken file reports it at its own place.
    bool missing = false;
    for (const std::string& error : Errors(skin.loadLog))
        missing = missing || (error.find("Helper") != std::string::npos &&
                              error.find(" in " + file + "(6:") != std::string::npos);
    EXPECT_TRUE(missing);

    ASSERT_NE(nullptr, skin.Action("set"));
    // This script uses no function from the broken file, so it runs as usual and sets the
    // parameter to 3.
    skin.Action("set")->Execute();
    EXPECT_EQ(3.0, AppEngine::GetDictionaryObject<AppEngine::CParamFaces::Const>(skin.model.GetObjectsDictionary(),
                                                                                  "a", false)
                       ->GetValue());
    skin.Action("divide")->Execute();
    // Exactly one error also shows that the errors of the load stayed out of the model's log and
    // that the "set" action added none.
    ASSERT_EQ(1, skin.modelLog.GetCount(IMessageLog::kError));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the error begins with the given text.
    EXPECT_EQ(0u, Errors(skin.modelLog)[0].rfind("Exception: Divide by zero in " + file + "(5:", 0));
}

} // namespace
