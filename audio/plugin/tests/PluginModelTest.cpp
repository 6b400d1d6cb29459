// The plug-in model over a fake skin model backend: which models load, in
// which order, on which thread, what is shared between instances, and where
// the global model keeps its state.

#include "audio/plugin/PluginModel.h"

#include "audio/plugin/FilePaths.h"
#include "audio/plugin/GlobalModelState.h"
#include "audio/plugin/tests/support/CoreTestSupport.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "serialization/MemoryDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Audio::Plugin::Testing::CFakeSkinModel;
using Tavrel::Audio::Plugin::Testing::CFakeSkinModelBackend;
using Tavrel::Audio::Plugin::Testing::CScopedBackend;
using Tavrel::Serialization::CMemDataObject;

namespace {

// The package layout of a test: the three model files and the global data
// folder in the scratch folder.
class CTestPaths : public CAudioPluginFilePathsBase
{
public:
    explicit CTestPaths(const std::string& root)
    {
        Set(kModelFile, (root + "/model.model").c_str());
        Set(kSharedModelFile, (root + "/shared.model").c_str());
        Set(kGlobalModelFile, (root + "/global.model").c_str());
        Set(kGlobalData, (root + "/global data/").c_str());
    }
    void SetPath(EPath path, const std::string& text) { Set(path, text.c_str()); }
};

class PluginModelTest : public Testing::UserRootTest
{
protected:
    void SetUp() override
    {
        UserRootTest::SetUp();
        paths.reset(new CTestPaths(root));
        connections.dataPath = paths.get();
    }

    void WriteModels(const std::string& main, const std::string& shared, const std::string& global)
    {
        Testing::WriteText(paths->GetModelFilePath(), main);
        Testing::WriteText(paths->GetSharedModelFilePath(), shared);
        Testing::WriteText(paths->GetGlobalModelFilePath(), global);
    }

    std::string StateFile(const std::string& name) const { return std::string(paths->GetGlobalDataPath()) + name; }

    CFakeSkinModelBackend backend;
    std::unique_ptr<CTestPaths> paths;
    CGUIConnections connections;
};

} // namespace

// Global first, shared next, main last, and the main model built with the
// other two; everything on the model thread.
TEST_F(PluginModelTest, ModelsLoadGlobalSharedThenMainOnTheModelThread)
{
    CScopedBackend registered(backend);
    WriteModels("", "", "");
    {
        CAudioPluginModel model;
        model.SetConnections(&connections);
        ASSERT_NE(model.GetModel(), nullptr);
        ASSERT_NE(model.GetSharedModel(), nullptr);
        ASSERT_NE(model.GetGlobalModel(), nullptr);
        EXPECT_EQ(backend.CallsStartingWith("load ").size() + backend.CallsStartingWith("build ").size(), 3u);
        const std::vector<std::string> reads = {backend.CallsStartingWith("load ")[0],
                                                backend.CallsStartingWith("load ")[1],
                                                backend.CallsStartingWith("build ")[0]};
        EXPECT_EQ(reads[0], "load " + std::string(paths->GetGlobalModelFilePath()));
        EXPECT_EQ(reads[1], "load " + std::string(paths->GetSharedModelFilePath()));
        EXPECT_EQ(reads[2], "build " + std::string(paths->GetModelFilePath()));
        std::vector<std::string> calls = backend.Calls();
        EXPECT_LT(std::find(calls.begin(), calls.end(), reads[1]), std::find(calls.begin(), calls.end(), reads[2]));
        const CFakeSkinModel& main = CFakeSkinModelBackend::Of(model.GetModel());
        EXPECT_EQ(main.importedShared, model.GetSharedModel());
        EXPECT_EQ(main.importedGlobal, model.GetGlobalModel());
        EXPECT_EQ(main.connections, &model.GetConnections());
        EXPECT_TRUE(model.GetLoadReport().GetLength() == 0);

        // A second table rebuilds the main model only.
        model.SetConnections(&connections);
        EXPECT_EQ(backend.CallsStartingWith("build ").size(), 2u);
        EXPECT_EQ(backend.CallsStartingWith("load ").size(), 2u);
    }
    EXPECT_EQ(backend.alive.load(), 0);
    EXPECT_EQ(backend.offThreadCalls.load(), 0);
}

// Without model files, without a data path and without a backend nothing
// loads, and no model thread is started.
TEST_F(PluginModelTest, NothingToLoadStartsNoThread)
{
    struct CCase
    {
        const char* name;
        bool files;
        bool dataPath;
        bool backendRegistered;
    } const cases[] = {
        {"no model files", false, true, true},
        {"no data path", true, false, true},
        {"no backend", true, true, false},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.files)
            WriteModels("", "", "");
        connections.dataPath = c.dataPath ? paths.get() : nullptr;
        std::unique_ptr<CScopedBackend> registered(c.backendRegistered ? new CScopedBackend(backend) : nullptr);
        CAudioPluginModel model;
        model.SetConnections(&connections);
        EXPECT_EQ(model.GetModel(), nullptr);
        EXPECT_EQ(model.GetGlobalModel(), nullptr);
        EXPECT_TRUE(model.IsEnabled());
        CMemDataObject stream;
        EXPECT_TRUE(model.Serialize(stream));
        EXPECT_EQ(stream.GetCount(), 0);
        model.SetConnections(nullptr);
        EXPECT_FALSE(model.HoldsModelThread());
        std::system(("rm -f '" + root + "'/*.model").c_str());
    }
}

// A model file that logs an error is dropped, and the message says which
// file and what went wrong; shared and global ones are not shared then, so
// the next instance tries again.
TEST_F(PluginModelTest, AModelThatLogsAnErrorIsDroppedWithAMessage)
{
    CScopedBackend registered(backend);
    WriteModels("error=no such control \"Drive\"", "error=bad shared", "name=Prefs");
    CAudioPluginModel model;
    model.SetConnections(&connections);
    EXPECT_EQ(model.GetModel(), nullptr);
    EXPECT_EQ(model.GetSharedModel(), nullptr);
    EXPECT_NE(model.GetGlobalModel(), nullptr);
    const std::string report = model.GetLoadReport().GetString();
    EXPECT_NE(report.find(std::string(paths->GetModelFilePath()) + ": no such control \"Drive\"\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find(std::string(paths->GetSharedModelFilePath()) + ": bad shared\n"), std::string::npos) << report;
    EXPECT_EQ(GetSharedModelUsers(paths->GetSharedModelFilePath()), 0);

    Testing::WriteText(paths->GetSharedModelFilePath(), "");
    CAudioPluginModel second;
    second.SetConnections(&connections);
    EXPECT_NE(second.GetSharedModel(), nullptr);
    EXPECT_EQ(backend.alive.load(), 2) << "the shared and the global model";
}

// Two instances with the same shared and global files hold one model each;
// the last one to drop it deletes it.
TEST_F(PluginModelTest, SharedModelsAreCountedPerInstance)
{
    CScopedBackend registered(backend);
    WriteModels("", "", "");
    CAudioPluginModel first;
    CAudioPluginModel second;
    first.SetConnections(&connections);
    second.SetConnections(&connections);
    EXPECT_EQ(first.GetSharedModel(), second.GetSharedModel());
    EXPECT_EQ(first.GetGlobalModel(), second.GetGlobalModel());
    EXPECT_NE(first.GetModel(), second.GetModel());
    EXPECT_EQ(GetSharedModelUsers(paths->GetSharedModelFilePath()), 2);
    EXPECT_EQ(backend.alive.load(), 4);

    first.SetConnections(nullptr);
    EXPECT_EQ(GetSharedModelUsers(paths->GetSharedModelFilePath()), 1);
    EXPECT_EQ(backend.alive.load(), 3);
    second.SetConnections(nullptr);
    EXPECT_EQ(GetSharedModelUsers(paths->GetSharedModelFilePath()), 0);
    EXPECT_EQ(backend.alive.load(), 0);
}

// The global model's persistent values go to "<name>.xml" in the global data
// folder (the model file's name when the model has none), under the root
// "Global" in a section of that name, and come back with the next load.
TEST_F(PluginModelTest, TheGlobalModelsStateGoesToItsFile)
{
    struct CCase
    {
        const char* name;
        const char* modelFile;
        const char* stateFile;
        const char* section;
    } const cases[] = {
        {"unnamed", "", "global.model.xml", "global.model"},
        {"named", "name=Preferences", "Preferences.xml", "Preferences"},
    };
    CScopedBackend registered(backend);
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Testing::WriteText(paths->GetGlobalModelFilePath(), c.modelFile);
        {
            CAudioPluginModel model;
            model.SetConnections(&connections);
            ASSERT_NE(model.GetGlobalModel(), nullptr);
            // An edit, on the model thread where the model's objects live.
            struct CEdit : Tavrel::Core::ICommand
            {
                void Execute() override { model->SetLevel(0.25); }
                CFakeSkinModel* model;
            } edit;
            edit.model = &CFakeSkinModelBackend::Of(model.GetGlobalModel());
            static_cast<Tavrel::System::CMessageLoop*>(model.GetTimerProvider())->Invoke(&edit, false);
        }
        const std::string text = Testing::ReadText(StateFile(c.stateFile));
        EXPECT_NE(text.find("<Global>"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("<") + c.section + " level=\"0.25\""), std::string::npos) << text;

        CAudioPluginModel again;
        again.SetConnections(&connections);
        ASSERT_NE(again.GetGlobalModel(), nullptr);
        EXPECT_EQ(CFakeSkinModelBackend::Of(again.GetGlobalModel()).level, 0.25);
    }
    EXPECT_EQ(backend.offThreadCalls.load(), 0);
}

// Without a global data folder the global model loads and is shared, but
// keeps no state file.
TEST_F(PluginModelTest, AnEmptyGlobalDataPathKeepsNoStateFile)
{
    CScopedBackend registered(backend);
    paths->SetPath(CAudioPluginFilePathsBase::kGlobalData, "");
    WriteModels("", "", "");
    CAudioPluginModel model;
    model.SetConnections(&connections);
    ASSERT_NE(model.GetGlobalModel(), nullptr);
    EXPECT_TRUE(CFakeSkinModelBackend::Of(model.GetGlobalModel()).adopted.empty());
}

// The main model's state is written under its name ("model" without one);
// a full stream without it brings the model to its defaults, an
// incremental one leaves it.
TEST_F(PluginModelTest, TheMainModelsStateRoundTrips)
{
    CScopedBackend registered(backend);
    Testing::WriteText(paths->GetModelFilePath(), "");
    CAudioPluginModel model;
    model.SetConnections(&connections);
    CFakeSkinModel& main = CFakeSkinModelBackend::Of(model.GetModel());
    main.SetLevel(0.75);
    CMemDataObject saved;
    EXPECT_TRUE(model.Serialize(saved));
    main.level = 0.5;
    EXPECT_TRUE(model.DeSerialize(saved));
    EXPECT_EQ(main.level, 0.75);

    Tavrel::Serialization::CMemDataObject empty;
    EXPECT_TRUE(model.DeSerialize(empty));
    EXPECT_EQ(main.level, 0.0);

    CEventCounter enabled(model.GetEnabledChangedEvent());
    model.SetEnabled(false);
    EXPECT_FALSE(model.IsEnabled());
    EXPECT_EQ(enabled.count, 1);
    EXPECT_EQ(backend.offThreadCalls.load(), 0);
}

// The model thread lives while one plug-in model holds it; the next
// plug-in model after the last one starts a new one. A counter of the
// thread's own tells threads apart (handles may be reused).
TEST_F(PluginModelTest, TheModelThreadEndsWithItsLastHolder)
{
    CScopedBackend registered(backend);
    WriteModels("", "", "");
    auto runsOnThread = [](CAudioPluginModel& model) {
        static thread_local int runs = 0;
        struct CCount : Tavrel::Core::ICommand
        {
            void Execute() override { result = ++runs; }
            int result = 0;
        } count;
        static_cast<Tavrel::System::CMessageLoop*>(model.GetTimerProvider())->Invoke(&count, false);
        return count.result;
    };
    {
        CAudioPluginModel a;
        a.SetConnections(&connections);
        CAudioPluginModel b;
        b.SetConnections(&connections);
        EXPECT_EQ(runsOnThread(a), 1);
        EXPECT_EQ(runsOnThread(b), 2) << "one thread for both";
    }
    CAudioPluginModel c;
    c.SetConnections(&connections);
    EXPECT_EQ(runsOnThread(c), 1) << "a new thread";
    EXPECT_NE(c.GetModel(), nullptr);
}
