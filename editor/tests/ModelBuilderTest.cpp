// The plug-in's own model: the defines its file sees, exactly the core's
// objects the file refers to, the objects it imports from other models, and
// the model the core loads through the skin model's builder.

#include "editor/PluginModelBuilder.h"
#include "editor/tests/support/PublicationRig.h"

#include "SkinEngine/model/SkinModelBackend.h"
#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "audio/plugin/PluginModel.h"
#include "foundation/containers/NamedAttributes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace Tavrel;
using EditorTests::CCountingCommand;
using ModelTests::FindParam;
typedef std::set<std::string> CNames;
// Sorted by name, so two sets of defines compare equal whatever order they were set in.
typedef std::map<std::string, std::string> CDefines;

namespace {

// The full set for a core that has every table and info. The first test checks both the size and
// each name, so a define added to the builder has to be added here too.
const char* const kDefineNames[] = {"PLUGIN_AUDIO_INPUTS_COUNT",
                                    "PLUGIN_AUDIO_OUTPUTS_COUNT",
                                    "PLUGIN_NAME",
                                    "PLUGIN_VERSION",
                                    "PLUGIN_COPYRIGHT",
                                    "PLUGIN_MANUFACTURER",
                                    "PLUGIN_DATA_PATH",
                                    "PLUGIN_USER_DOCUMENTS_PATH",
                                    "PLUGIN_INPUT_PARAMS_COUNT",
                                    "PLUGIN_INPUT_CURVES_COUNT",
                                    "PLUGIN_INPUT_SURFACES_COUNT",
                                    "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT",
                                    "PLUGIN_OUTPUT_PARAMS_COUNT",
                                    "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT",
                                    "PLUGIN_OUTPUT_CURVES_COUNT",
                                    "PLUGIN_OUTPUT_SURFACES_COUNT",
                                    "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT"};

class ModelBuilderTest : public EditorTests::CPublicationTest
{
protected:
    // Runs the builder's define step on a copy of the given attributes and returns the result as a
    // map. Values passed in beforehand show which defines the step overwrites and which it leaves
    // alone.
    CDefines Define(const Containers::CNamedAttributes& before = Containers::CNamedAttributes())
    {
        Containers::CNamedAttributes defines;
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(before.CreateNamesIterator());
        for (names->GoFirst(); !names->IsEnd(); names->GoNext())
            defines.SetValue(names->GetValue(), before.GetValue(names->GetValue()));
        Audio::Plugin::DefinePluginConstants(connections, defines);
        CDefines result;
        // The iterator now walks the filled defines; the one over the input is released.
        names.reset(defines.CreateNamesIterator());
        for (names->GoFirst(); !names->IsEnd(); names->GoNext())
            result[names->GetValue()] = defines.GetValue(names->GetValue());
        return result;
    }

    // Writes the file under the test's root folder, replacing one of the same name, and returns
    // its full path.
    std::string WriteModel(const std::string& name, const std::string& text)
    {
        const std::string path = root + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the builder opens it.
        std::ofstream(path) << text;
        return path;
    }

    // Builds into the fixture's current model, which must not be null; tests that loop over cases
    // make a fresh one before they call this. Messages go to the fixture's log.
    bool BuildFile(const std::string& path, AppEngine::ISkinModel* imported = nullptr, Core::ICommand* onInput = nullptr)
    {
        return Audio::Plugin::BuildPluginModel(path.c_str(), *model, &connections, &log, onInput, nullptr, imported,
                                           nullptr);
    }

    // One line per logged message, its type number first, used as the explanation when a check
    // fails.
    std::string AllMessages() const
    {
        std::string text;
        for (const auto& message : log.GetMessages())
            text += std::to_string(message.type) + ": " + message.text.GetString() + "\n";
        return text;
    }
};

TEST_F(ModelBuilderTest, TheDefinesSayWhatTheCoreReportsAndOnlyWhatItHas)
{
    const Audio::DSP::IConstFilterProductInfo& product = *connections.GetProductInfo();
    const CDefines all = Define();
    // Seventeen entries together with the seventeen different names found below leave no room for
    // an unexpected define.
    ASSERT_EQ(17u, all.size());
    for (const char* name : kDefineNames)
        EXPECT_EQ(1u, all.count(name)) << name;
    const CDefines expected = {
        {"PLUGIN_AUDIO_INPUTS_COUNT", "2"},
        {"PLUGIN_AUDIO_OUTPUTS_COUNT", "2"},
        {"PLUGIN_NAME", product.GetName()},
        {"PLUGIN_VERSION", product.GetVersion()},
        {"PLUGIN_COPYRIGHT", product.GetCopyright()},
        {"PLUGIN_MANUFACTURER", product.GetVendor()},
        {"PLUGIN_DATA_PATH", dataPath},
        {"PLUGIN_USER_DOCUMENTS_PATH", connections.GetDataPath()->GetUserDocumentsPath()},
        {"PLUGIN_INPUT_PARAMS_COUNT", "5"},
        {"PLUGIN_INPUT_CURVES_COUNT", "1"},
        {"PLUGIN_INPUT_SURFACES_COUNT", "0"},
        {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "0"},
        {"PLUGIN_OUTPUT_PARAMS_COUNT", "1"},
        {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "2"},
        {"PLUGIN_OUTPUT_CURVES_COUNT", "1"},
        {"PLUGIN_OUTPUT_SURFACES_COUNT", "0"},
        {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "0"},
    };
    EXPECT_EQ(expected, all);

    // Without process info, product or paths those defines stay as they
    // were; the counts are always there, "0" for a missing table.
    Containers::CNamedAttributes before;
    // One value from the product and one from the process info are set beforehand, to tell "left
    // as it was" from "removed" or "emptied".
    before.SetValue("PLUGIN_NAME", "kept");
    before.SetValue("PLUGIN_AUDIO_INPUTS_COUNT", "kept");
    // Taking the pointers away one by one mimics a core that lacks these parts; the tables not
    // listed here stay in place.
    connections.processInfo = nullptr;
    connections.productInfo = nullptr;
    connections.dataPath = nullptr;
    connections.inputParams = nullptr;
    connections.outputCurves = nullptr;
    const CDefines some = Define(before);
    EXPECT_EQ("kept", some.at("PLUGIN_NAME"));
    EXPECT_EQ("kept", some.at("PLUGIN_AUDIO_INPUTS_COUNT"));
    // This define was not set beforehand, so without process info it is absent and not empty.
    EXPECT_EQ(0u, some.count("PLUGIN_AUDIO_OUTPUTS_COUNT"));
    EXPECT_EQ(0u, some.count("PLUGIN_VERSION"));
    EXPECT_EQ(0u, some.count("PLUGIN_USER_DOCUMENTS_PATH"));
    EXPECT_EQ("0", some.at("PLUGIN_INPUT_PARAMS_COUNT"));
    EXPECT_EQ("0", some.at("PLUGIN_OUTPUT_CURVES_COUNT"));
    // Its table is still connected, so the real count comes through beside the zeros.
    EXPECT_EQ("2", some.at("PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT"));
    EXPECT_EQ(dataPath, some.at("PLUGIN_DATA_PATH")) << "the module's own data folder without the core's paths";
    EXPECT_EQ(12u, some.size());
}

TEST_F(ModelBuilderTest, AFileGetsExactlyTheCoreObjectsItRefersToAndSeesTheDefines)
{
    // The formula names two core objects and the string uses two defines, so one file covers both
    // ways in which the core reaches a model.
    const std::string path = WriteModel(
        "model.model", "<MODEL id='plugin'>"
                       "<FORMULA_PARAM id='loud' formula='dsp.input0 * 2 + midi.last_message.cc'/>"
                       "<STRING id='title' default='$PLUGIN_NAME$ with $PLUGIN_INPUT_PARAMS_COUNT$'/>"
                       "</MODEL>");
    CCountingCommand onInput;
    // Fatal on failure, because the steps below look up objects that only a built model has.
    ASSERT_TRUE(BuildFile(path, nullptr, &onInput)) << AllMessages();
    EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError)) << AllMessages();
    // The parent midi.last_message comes along with its member cc, although the formula names only
    // the member. The other inputs stay out.
    EXPECT_EQ((CNames{"dsp.input0", "midi.last_message", "midi.last_message.cc"}), PluginNames());
    EXPECT_STREQ("plugin", model->GetName());

    auto* title = AppEngine::GetDictionaryObject<AppEngine::CStringFaces::Const>(model->GetObjectsDictionary(),
                                                                                 "title", false);
    ASSERT_NE(nullptr, title);
    // Both defines are replaced inside the default text, and the 5 is the input parameter count.
    EXPECT_EQ(std::string(connections.GetProductInfo()->GetName()) + " with 5", title->GetValue());

    // The formula follows the core on the model's timer, and the change runs
    // the hook.
    AppEngine::CParamFaces::Const* loud = FindParam(*model, "loud");
    ASSERT_NE(nullptr, loud);
    // Input 0 and the controller value both start at 0, so the formula gives 0 * 2 + 0.
    EXPECT_EQ(0.0, loud->GetValue());
    SetParam(0, 1.0);
    // The new input value reaches the formula on this tick: 1 * 2 + 0 = 2.
    timer.TickAll();
    EXPECT_EQ(2.0, loud->GetValue());
    EXPECT_EQ(1, onInput.count);
}

TEST_F(ModelBuilderTest, AnImportedModelsObjectIsVisibleUnderItsNameOnlyWhenTheFileRequiresIt)
{
    // Stands in as the other model. It has two parameters but exposes only "master", so "hidden"
    // tests that mere presence is not enough.
    AppEngine::CSkinModel global(&timer, nullptr, nullptr);
    global.SetName("Global");
    ASSERT_TRUE(global.AddParam("master", new DataModel::Objects::CCaptureParam, nullptr, true));
    ASSERT_TRUE(global.AddExposedObject("master", nullptr));
    ASSERT_TRUE(global.AddParam("hidden", new DataModel::Objects::CCaptureParam, nullptr, true));
    const struct
    {
        const char* file;
        bool imported;
    } cases[] = {
        {"<MODEL><FORMULA_PARAM id='level' formula='Global.master + 1'/></MODEL>", true},
        {"<MODEL><FORMULA_PARAM id='level' formula='1'/></MODEL>", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A new model for each case, so that an import from the first cannot be found in the
        // second.
        model.reset(new AppEngine::CSkinModel(&timer, nullptr, &log));
        ASSERT_TRUE(BuildFile(WriteModel("imports.model", c.file), &global)) << AllMessages();
        // The same address on both sides means the object is shared, not copied. In the second
        // case the left side is null and the right is not, which gives the expected false.
        EXPECT_EQ(c.imported, model->GetObjectsDictionary().GetObject("Global.master") ==
                                  global.GetObjectsDictionary().GetObject("master"));
        // Rules out that the comparison above held only because both lookups returned null.
        EXPECT_EQ(c.imported, model->GetObjectsDictionary().GetObject("Global.master") != nullptr);
        EXPECT_EQ(nullptr, model->GetObjectsDictionary().GetObject("master"));
        EXPECT_EQ(nullptr, model->GetObjectsDictionary().GetObject("Global.hidden")) << "not exposed";
        // The model can refer to objects of the imported one, so it goes before global is cleared.
        model.reset();
    }
    global.Clear();
}

TEST_F(ModelBuilderTest, AFileThatCannotBeReadGetsNoCoreObjectAndFails)
{
    // The first two texts mention dsp.input0, so an empty name list below shows that nothing was
    // added on the way to the failure. A null text means that no file is written at all.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"malformed", "<MODEL><PARAM id='dsp.input0'>"},
        {"another document", "<SKIN><PARAM id='x' formula='dsp.input0'/></SKIN>"},
        {"missing", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model.reset(new AppEngine::CSkinModel(&timer, nullptr, &log));
        // Errors of the case before would otherwise satisfy the count below.
        log.Clear();
        const std::string path = c.text != nullptr ? WriteModel("bad.model", c.text) : root + "/none.model";
        EXPECT_FALSE(BuildFile(path));
        EXPECT_TRUE(PluginNames().empty());
        EXPECT_GT(log.GetCount(Core::IMessageLog::kError), 0);
        model.reset();
    }
}

// Loading this library makes its builder the skin model's, so the core's
// own model, built on the model thread through the plug-in framework's seam,
// gets the core's objects.
TEST_F(ModelBuilderTest, TheCoresModelIsBuiltByThisLibrarysBuilder)
{
    // Compares function addresses: the registered builder has to be this very function.
    EXPECT_EQ(&Audio::Plugin::BuildPluginModel, AppEngine::GetPluginModelBuilder());
    // An output stream does not create folders, so the directory has to exist before the file is
    // opened.
    std::filesystem::create_directories(dataPath + "/Model");
    std::ofstream(dataPath + "/Model/model.model")
        << "<MODEL id='main'><FORMULA_PARAM id='rate' formula='dsp.sample_rate'/>"
           "<PARAM id='page' max='3' persistent='true'/></MODEL>";
    // The core is built only after the model file is in place, since the model is loaded from the
    // data folder.
    Build(Audio::Plugin::Testing::CTestFilterShape());
    Audio::Plugin::CAudioPluginModel& plugin = Core().GetModel();
    ASSERT_NE(nullptr, plugin.GetModel()) << plugin.GetLoadReport().GetString();
    EXPECT_STREQ("", plugin.GetLoadReport().GetString());
    // The file refers to the sample rate but not to input 0, so only the first is in the
    // dictionary.
    EXPECT_NE(nullptr, plugin.GetModel()->GetObjectsDictionary().GetObject("dsp.sample_rate"));
    EXPECT_EQ(nullptr, plugin.GetModel()->GetObjectsDictionary().GetObject("dsp.input0"));
    // The model's id appears as an element in the saved state; its "page" parameter is marked
    // persistent.
    EXPECT_NE(std::string::npos, StateText().find("<main")) << StateText();
}

} // namespace
