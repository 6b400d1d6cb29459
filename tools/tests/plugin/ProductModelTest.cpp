// The product's own model as tavrel-host and the plug-in loaded from its
// shared object meet it: loaded from the data folder (or refused with the
// reason), the defines it sees, its persistent page carried in the state
// chunk, and a sound that is the same with it and without it.

#include "tools/host/CommandLine.h"

#include "audio/plugin/PluginModule.h"
#include "effect/ProductDefinition.h"
#include "foundation/system/SystemFolders.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CHostRun;
using Tavrel::Tools::Testing::CScratchFolder;

const char* const kModule = TAVREL_RTAS_MODULE;

std::string DataFolderBeside(const std::string& module)
{
    const fs::path path(module);
    return (path.parent_path() / (path.stem().string() + " data")).string();
}

// The data folder as the build made it, without the model when asked.
void CopyData(const std::string& from, const std::string& to, bool withModel)
{
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
    if (!withModel)
        fs::remove_all(fs::path(to) / "Model");
}

class ProductModelTest : public ::testing::Test
{
protected:
    CScratchFolder m_folder;
    std::string m_root = m_folder.File("root");
    std::string m_input = m_folder.File("in.wav");

    void SetUp() override
    {
        fs::create_directories(m_root);
        ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(
            m_input, Tavrel::Tools::Testing::MakeSine(2, 22050, 44100, 220.0, 0.7), 44100));
    }
    void TearDown() override
    {
        // The options are process-wide: the next test starts without them.
        Tavrel::System::SetStandardFoldersRoot(nullptr);
        Tavrel::Audio::Plugin::SetPluginDataPathOverride(nullptr);
    }

    // Each run starts on the folders it names: the data folder option of the
    // one before is process-wide.
    CHostRun Run(std::vector<std::string> arguments)
    {
        Tavrel::Audio::Plugin::SetPluginDataPathOverride(nullptr);
        arguments.push_back("--user-root");
        arguments.push_back(m_root);
        return Tavrel::Tools::Testing::RunHostCommand(arguments, &CreatePluginFilter);
    }

    // The effect's own data folder, beside the library that holds it.
    static std::string EffectData() { return DataFolderBeside(Tavrel::Audio::Plugin::GetPluginModule().GetPath()); }

    static std::string ChunkText(const std::vector<char>& chunk) { return std::string(chunk.data() + 56); }
    std::vector<char> ReadChunk(const std::string& name)
    {
        std::ifstream file(m_folder.File(name), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // A chunk with the same header and another state text.
    void WriteChunk(const std::string& name, std::vector<char> chunk, const std::string& text)
    {
        chunk.resize(56);
        chunk.insert(chunk.end(), text.begin(), text.end());
        chunk.push_back('\0');
        const std::uint32_t size = static_cast<std::uint32_t>(chunk.size());
        for (int i = 0; i < 4; ++i)
            chunk[static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
        std::ofstream(m_folder.File(name), std::ios::binary).write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
};

TEST_F(ProductModelTest, TheProductsModelLoadsFromTheDataFolderOrIsRefusedWithItsErrors)
{
    struct SCase
    {
        const char* name;
        // Replaces the copied model file (null: the product's own).
        const char* modelText;
        bool withModel;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    };
    const SCase cases[] = {
        {"the product's model", nullptr, true,
         {"Model loaded:       yes (main)",
          "Model requires:     dsp.input0, dsp.input1, dsp.private_output0, dsp.sample_rate"},
         {"Model files refused:"}},
        {"no model", nullptr, false, {"Model loaded:       no"}, {"Model requires:", "Model files refused:"}},
        {"a malformed model", "<MODEL id='drevak'><PARAM id='x'>", true,
         {"Model loaded:       no", "Model files refused:"}, {"Model requires:"}},
        {"a model naming what the core has not", "<MODEL><FORMULA_PARAM id='x' formula='dsp.input999'/></MODEL>",
         true, {"Model loaded:       no", "Model files refused:"}, {"Model requires:"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string data = m_folder.File(std::string("data-") + std::to_string(&c - cases));
        CopyData(EffectData(), data, c.withModel);
        if (c.modelText != nullptr)
            Tavrel::Tools::Testing::WriteTextFile(data + "/Model/model.model", c.modelText);
        const CHostRun run = Run({"info", "--data-dir", data});
        ASSERT_EQ(run.code, 0) << run.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
        for (const std::string& line : c.absent)
            EXPECT_EQ(run.out.find(line), std::string::npos) << line << "\n" << run.out;
        if (c.modelText != nullptr)
        {
            EXPECT_NE(run.out.find(data + "/Model/model.model: "), std::string::npos) << run.out;
        }
    }
}

TEST_F(ProductModelTest, DefinesSayWhatThePluginIsOneLineEach)
{
    const std::string data = m_folder.File("data");
    CopyData(EffectData(), data, true);
    const CHostRun run = Run({"defines", "--data-dir", data});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 17) << run.out;
    std::unique_ptr<Tavrel::Audio::DSP::IFilter> effect(CreatePluginFilter());
    const std::string expected[] = {
        "PLUGIN_INPUT_PARAMS_COUNT 89",
        "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT " + std::to_string(effect->GetPrivateOutputParamInfos().GetCount()),
        "PLUGIN_OUTPUT_CURVES_COUNT " + std::to_string(effect->GetOutputCurveInfos().GetCount()),
        "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT 29",
        "PLUGIN_OUTPUT_CURVES_COUNT 25",
        "PLUGIN_NAME Orvane's Drevak",
        "PLUGIN_MANUFACTURER Orvane Audio",
        "PLUGIN_DATA_PATH " + data,
        "PLUGIN_INPUT_CURVES_COUNT 0",
    };
    for (const std::string& line : expected)
        EXPECT_NE(("\n" + run.out).find("\n" + line + "\n"), std::string::npos) << line << "\n" << run.out;
    EXPECT_EQ(Run({"defines", "extra"}).code, 2);
}

// The model only reads the core: the plug-in sounds the same with it, in the
// host's own engine and loaded from its shared object, whatever the model's
// thread reads meanwhile.
TEST_F(ProductModelTest, ARenderWithTheModelIsTheRenderWithoutIt)
{
    const std::string data = m_folder.File("plain-data");
    CopyData(EffectData(), data, false);
    // The plug-in again, beside a data folder without the model.
    const std::string module = m_folder.File("plain/FlexibleDistortion.so");
    fs::create_directories(fs::path(module).parent_path());
    fs::copy_file(kModule, module);
    CopyData(DataFolderBeside(kModule), DataFolderBeside(module), false);

    const std::vector<std::string> options = {"--automate", "8000:In Gain=12", "--automate", "15000:Mix=40",
                                              "--block", "256"};
    struct SCase
    {
        const char* name;
        std::vector<std::string> withModel;
        std::vector<std::string> withoutModel;
    };
    const SCase cases[] = {
        {"host engine", {"render", m_input, m_folder.File("a.wav")},
         {"render", m_input, m_folder.File("b.wav"), "--data-dir", data}},
        {"host engine, threaded", {"render", m_input, m_folder.File("a.wav"), "--threads"},
         {"render", m_input, m_folder.File("b.wav"), "--data-dir", data, "--threads"}},
        {"plug-in", {"plugin", "render", kModule, m_input, m_folder.File("a.wav")},
         {"plugin", "render", module, m_input, m_folder.File("b.wav")}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto* arguments : {&c.withModel, &c.withoutModel})
        {
            std::vector<std::string> all = *arguments;
            all.insert(all.end(), options.begin(), options.end());
            const CHostRun run = Run(all);
            ASSERT_EQ(run.code, 0) << run.err;
        }
        const CHostRun diff = Run({"diff", m_folder.File("a.wav"), m_folder.File("b.wav")});
        ASSERT_EQ(diff.code, 0) << diff.err;
        EXPECT_EQ(diff.out, "0\n");
        CChannels a;
        int rate = 0;
        ASSERT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File("a.wav"), a, rate));
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a[0].size(), 22050u);
    }
    // The model was there to read the core.
    EXPECT_NE(Run({"info"}).out.find("Model loaded:       yes (main)"), std::string::npos);
}

// The editor page is the model's persistent value: it travels in the state
// chunk, and a chunk restored gives back the same state.
TEST_F(ProductModelTest, TheModelsPageSurvivesAChunkSaveAndCompare)
{
    ASSERT_EQ(Run({"plugin", "chunk", "save", kModule, m_folder.File("a.bin")}).code, 0);
    const std::vector<char> chunk = ReadChunk("a.bin");
    const std::string text = ChunkText(chunk);
    const std::string page = "<p0 name=\"editor_page\" value=\"0\"/>";
    const std::size_t at = text.find(page);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("<drevak>"), std::string::npos) << "the state is the model's, under its name";
    std::string turned = text;
    turned.replace(at, page.size(), "<p0 name=\"editor_page\" value=\"2\"/>");
    WriteChunk("b.bin", chunk, turned);

    const struct
    {
        const char* a;
        const char* b;
        const char* result;
    } cases[] = {
        {"a.bin", "a.bin", "equal\n"},
        {"b.bin", "b.bin", "equal\n"},
        {"a.bin", "b.bin", "different\n"},
        {"b.bin", "a.bin", "different\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        const CHostRun run = Run({"plugin", "chunk", "compare", kModule, m_folder.File(c.a), m_folder.File(c.b)});
        EXPECT_EQ(run.code, std::string(c.result) == "equal\n" ? 0 : 1) << run.err;
        EXPECT_EQ(run.out, c.result);
    }
}

} // namespace
