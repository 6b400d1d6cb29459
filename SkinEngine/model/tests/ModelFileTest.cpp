// Model files read from disk, by the loading function and through the
// plug-in framework's model seam.

#include "SkinEngine/model/ModelPublishing.h"
#include "SkinEngine/model/SkinModelBackend.h"
#include "SkinEngine/model/tests/support/ModelRig.h"
#include "audio/plugin/GUIConnections.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CParamFaces;

namespace {

// Kept as one constant string for the whole file, so its c_str() pointer stays the same; a test
// below compares that pointer with the one a builder received.
const std::string kDspFile = std::string(TAVREL_MODEL_FIXTURES) + "/dsp.xml";

// A model file of the given text in a folder of its own, removed with it.
class CScratchModelFile
{
public:
    // When the folder cannot be made, both strings stay empty and the test fails later on loading
    // the file. The constructor itself reports nothing.
    explicit CScratchModelFile(const char* text)
    {
        char folder[] = "/tmp/skinmodel-fileXXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_folder = folder;
        path = m_folder + "/model.xml";
        if (FILE* file = fopen(path.c_str(), "w"))
        {
            fputs(text, file);
            fclose(file);
        }
    }
    // The file goes first, because rmdir refuses a folder that still has something in it.
    ~CScratchModelFile()
    {
        unlink(path.c_str());
        rmdir(m_folder.c_str());
    }
    std::string path;

private:
    std::string m_folder;
};

// Loads the fixture with a pre-parse, so unrequired elements are left out. It then changes 'mode'
// to see that the objects are linked and not merely present.
TEST(ModelFile, LoadModelFileBuildsWhatTheFileRequires)
{
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model(nullptr, nullptr, &log);
    ASSERT_TRUE(AppEngine::LoadModelFile(kDspFile.c_str(), model, &log));
    EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError));
    EXPECT_STREQ("dsp", model.GetName());
    EXPECT_TRUE(model.IsEnabled());
    auto& objects = model.GetObjectsDictionary();
    // The last part of the lookup picks the view of the parameter: 'drive' is just read, while
    // 'mode' is asked for as writable because the test sets it.
    auto* drive = AppEngine::GetDictionaryObject<CParamFaces::Const>(objects, "drive", false);
    auto* mode = AppEngine::GetDictionaryObject<CParamFaces::Writable>(objects, "mode", false);
    ASSERT_NE(nullptr, drive);
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(0.5, drive->GetValue());
    mode->SetValue(2.0);
    // Setting 'mode' to 2 moves 'drive' from 0.5 to 1.5 with no further call, so the dependency is
    // already live when loading returns.
    EXPECT_EQ(1.5, drive->GetValue());
    EXPECT_EQ(2.0, mode->GetInfo().GetMax());
    EXPECT_EQ(nullptr, objects.GetObject("smooth_gain")) << "the pre-parse found nobody requiring the animator";
    EXPECT_NE(nullptr, model.GetPersistentObjectsDictionary().GetObject("gain"));
    EXPECT_NE(nullptr, model.GetPersistentObjectsDictionary().GetObject("mode"));
    EXPECT_NE(nullptr, model.GetExposedObjectsDictionary().GetObject("drive"));
    model.Clear();
}

// A file that cannot be opened ends with the same closing error as one that does not parse, so
// callers can look for a single last message.
TEST(ModelFile, MissingFileFails)
{
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model(nullptr, nullptr, &log);
    EXPECT_FALSE(AppEngine::LoadModelFile((std::string(TAVREL_MODEL_FIXTURES) + "/none.xml").c_str(), model, &log));
    ASSERT_GT(log.GetCount(Core::IMessageLog::kError), 0);
    EXPECT_STREQ("Fatal error: model parsing failed", log.GetMessages().back().text.GetString());
}

// Walks a model through its whole life behind the plug-in interface: create, load, observe,
// disable, hand over an object and delete.
TEST(ModelFile, BackendIsRegisteredAndRunsModels)
{
    Audio::Plugin::ISkinModelBackend* backend = Audio::Plugin::GetSkinModelBackend();
    ASSERT_EQ(&AppEngine::CSkinModelBackend::GetShared(), backend);
    CoreUtilities::CMemMessageLog log;
    // The caller receives a raw pointer and must give it back to DeleteModel, as the end of this
    // test does.
    AppEngine::ISkinModel* model = backend->CreateModel(nullptr, nullptr);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(nullptr, backend->SetMessageLog(*model, &log));
    EXPECT_STREQ("", backend->GetName(*model));
    ASSERT_TRUE(backend->LoadModelFile(kDspFile.c_str(), *model, &log));
    EXPECT_STREQ("dsp", backend->GetName(*model));
    EXPECT_TRUE(backend->IsEnabled(*model));

    struct CCounter : Core::ICommand
    {
        int count = 0;
        void Execute() override { ++count; }
    } changes;
    // Connected after loading, so changes made while the model was being built are not counted and
    // the expected number is exactly 1.
    backend->GetStateChangedEvent(*model).Connect(changes);
    auto* gain = AppEngine::GetDictionaryObject<CParamFaces::Writable>(model->GetObjectsDictionary(), "gain", false);
    ASSERT_NE(nullptr, gain);
    gain->SetValue(1.5);
    EXPECT_EQ(1, changes.count) << "a persistent value changed";
    backend->GetStateChangedEvent(*model).DisconnectAll(&changes);

    backend->SetEnabled(*model, false);
    EXPECT_FALSE(backend->IsEnabled(*model));
    // Reports its own destruction through a pointer to a local flag, which is the one way to see
    // from outside that the model deleted it.
    struct CProbe : Core::IVoid
    {
        bool* gone;
        ~CProbe() override { *gone = true; }
    };
    bool gone = false;
    CProbe* probe = new CProbe;
    probe->gone = &gone;
    // Ownership passes to the model here, so the test does not delete the probe; DeleteModel has
    // to.
    backend->AdoptObject(*model, probe);
    backend->DeleteModel(model);
    EXPECT_TRUE(gone);
}

// A plug-in's file may use parameters of a shared model that it does not declare. Those its
// elements refer to are imported and the rest are not: 'tempo' is needed by the formula, 'unused'
// by nothing.
TEST(ModelFile, BuildPluginModelImportsWhatTheFileRequires)
{
    CoreUtilities::CMemMessageLog log;
    CModelRig shared;
    // Built without the pre-parse, so that 'unused' really exists in the shared model and its
    // absence later says something about the import.
    ASSERT_TRUE(shared.factory.ParseModelText(
        "<MODEL><PARAM id='tempo' max='300' default='120' exposed='true'/>"
        "<PARAM id='unused' max='1' exposed='true'/></MODEL>",
        false));
    CScratchModelFile file("<MODEL id='plugin'><FORMULA_PARAM id='beat' formula='60 / tempo'/></MODEL>");
    const std::string& path = file.path;
    AppEngine::CSkinModelBackend& backend = AppEngine::CSkinModelBackend::GetShared();
    AppEngine::ISkinModel* model = backend.CreateModel(nullptr, nullptr);
    backend.SetMessageLog(*model, &log);
    EXPECT_TRUE(backend.BuildPluginModel(path.c_str(), *model, nullptr, &log, nullptr, nullptr, &shared.model,
                                         nullptr))
        << shared.AllMessages();
    auto* beat = AppEngine::GetDictionaryObject<CParamFaces::Const>(model->GetObjectsDictionary(), "beat", false);
    ASSERT_NE(nullptr, beat);
    // 60 divided by the shared tempo of 120.
    EXPECT_DOUBLE_EQ(0.5, beat->GetValue());
    EXPECT_EQ(nullptr, model->GetObjectsDictionary().GetObject("unused"));
    backend.DeleteModel(model);
}

// What the registered builder is handed, and how the backend builds
// without one.
struct CBuilderCall
{
    // Goes up with each call, so the test can tell that a later build did not come through the
    // builder.
    int calls = 0;
    const char* path = nullptr;
    const Audio::Plugin::IPluginGUIConnections* connections = nullptr;
    Core::ICommand* onInputChanged = nullptr;
    Core::ICommand* onNonTriggerInputChanged = nullptr;
    AppEngine::ISkinModel* first = nullptr;
    AppEngine::ISkinModel* second = nullptr;
} g_builderCall;

bool RecordingBuilder(const char* path, AppEngine::ISkinModel&, const Audio::Plugin::IPluginGUIConnections* connections,
                      Core::IMessageLog*, Core::ICommand* onInputChanged, Core::ICommand* onNonTriggerInputChanged,
                      AppEngine::ISkinModel* first, AppEngine::ISkinModel* second)
{
    // Replaces the whole record, so nothing from an earlier call remains; the new count is worked
    // out from the old one before the assignment.
    g_builderCall = {g_builderCall.calls + 1, path, connections, onInputChanged, onNonTriggerInputChanged, first, second};
    // The failure is deliberate: the test checks that the backend passes the builder's result on
    // unchanged.
    return false;
}

// The registered builder is shared by the whole process. The checks between setting and resetting
// it are EXPECTs, which let the test carry on, so a failed one does not leave the recorder in
// place for other tests.
TEST(ModelFile, ARegisteredBuilderBuildsPluginModelsAndNullGoesBackToTheFileAlone)
{
    ASSERT_EQ(nullptr, AppEngine::GetPluginModelBuilder()) << "no builder in this library's own tests";
    AppEngine::CSkinModelBackend& backend = AppEngine::CSkinModelBackend::GetShared();
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model(nullptr, nullptr, &log);
    AppEngine::CSkinModel shared(nullptr, nullptr, nullptr);
    Audio::Plugin::CGUIConnections connections;
    struct CNothing : Core::ICommand
    {
        void Execute() override {}
    } state, value;

    AppEngine::RegisterPluginModelBuilder(&RecordingBuilder);
    EXPECT_FALSE(backend.BuildPluginModel(kDspFile.c_str(), model, &connections, &log, &state, &value, &shared,
                                          nullptr));
    EXPECT_EQ(1, g_builderCall.calls);
    // Compares addresses, not characters: the builder must get the very pointer that was passed
    // in.
    EXPECT_EQ(kDspFile.c_str(), g_builderCall.path);
    EXPECT_EQ(&connections, g_builderCall.connections);
    EXPECT_EQ(&state, g_builderCall.onInputChanged);
    EXPECT_EQ(&value, g_builderCall.onNonTriggerInputChanged);
    EXPECT_EQ(&shared, g_builderCall.first);
    EXPECT_EQ(nullptr, g_builderCall.second);
    EXPECT_EQ(nullptr, model.GetObjectsDictionary().GetObject("gain")) << "the builder built nothing";

    AppEngine::RegisterPluginModelBuilder(nullptr);
    EXPECT_TRUE(backend.BuildPluginModel(kDspFile.c_str(), model, &connections, &log, &state, &value, &shared,
                                         nullptr));
    // Still 1, so the second build did not go through the recorder.
    EXPECT_EQ(1, g_builderCall.calls);
    // The test of LoadModelFile above finds this same animator left out by the pre-parse, so the
    // two ways of loading the file differ in what they build.
    EXPECT_NE(nullptr, model.GetObjectsDictionary().GetObject("smooth_gain"))
        << "the file alone builds every element of it";
    model.Clear();
}

// A file that does not pre-parse publishes nothing and runs no full pass.
TEST(ModelFile, AFileThatFailsThePreParseGetsNoObjects)
{
    struct CSteps : AppEngine::IModelFileBuildSteps
    {
        // Supplies the value for '$NAME$', so the first case creates a parameter called 'x', which
        // the check below looks up.
        void Define(Containers::INamedAttributes& defines) override { defines.SetValue("NAME", "x"); }
        void Publish(AppEngine::ISkinModel&, AppEngine::ISkinModelExposure&) override { ++published; }
        // Tells whether the build got as far as publishing: once for a file that builds, not at
        // all for one that fails the pre-parse.
        int published = 0;
    };
    // The two failures differ in kind: a MODEL element that is not closed, and well-formed text
    // whose root is not a MODEL.
    const struct
    {
        const char* text;
        bool built;
    } cases[] = {
        {"<MODEL><PARAM id='$NAME$' max='1'/></MODEL>", true},
        {"<MODEL><PARAM id='a'/>", false},
        {"<OTHER/>", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CScratchModelFile file(c.text);
        const std::string& path = file.path;
        CoreUtilities::CMemMessageLog log;
        AppEngine::CSkinModel model(nullptr, nullptr, &log);
        CSteps steps;
        EXPECT_EQ(c.built, AppEngine::BuildModelFile(path.c_str(), model, &log, &steps, nullptr, nullptr));
        EXPECT_EQ(c.built ? 1 : 0, steps.published);
        EXPECT_EQ(c.built, model.GetObjectsDictionary().GetObject("x") != nullptr);
        if (!c.built)
        {
            ASSERT_GT(log.GetCount(Core::IMessageLog::kError), 0);
            EXPECT_STREQ("Fatal error: model parsing failed", log.GetMessages().back().text.GetString());
            // The full pass announces itself with this line, so its absence from the log shows
            // that the build stopped after the pre-parse.
            for (const auto& message : log.GetMessages())
                EXPECT_STRNE("Parsing the model...", message.text.GetString()) << "no full pass";
        }
        // Emptied while the log, which was declared before the model and given to it, is still
        // there.
        model.Clear();
    }
}

} // namespace
