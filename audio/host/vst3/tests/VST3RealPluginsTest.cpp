// The VST3 bundles Debian's zam-plugins installs in /usr/lib/vst3, hosted as
// a user's plug-ins are: listed, described, rendered, saved and restored.
// Each test skips when the package is missing.

#include <gtest/gtest.h>

#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "serialization/MemoryDataObject.h"

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;

namespace {

const char* const kFolder = "/usr/lib/vst3";
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

std::string BundleOf(const std::string& name) { return std::string(kFolder) + "/" + name + ".vst3"; }

// True only for a directory, the form these bundles take; a plain file of that name counts as
// missing.
bool HasBundle(const std::string& name)
{
    struct stat info;
    return stat(BundleOf(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test's body, not
// in a helper. The do/while makes it a single statement that takes a semicolon.
#define REQUIRE_BUNDLE(name)                                                                                       \
    do                                                                                                             \
    {                                                                                                              \
        if (!HasBundle(name))                                                                                      \
            GTEST_SKIP() << BundleOf(name) << " is missing (zam-plugins)";                                         \
    } while (false)

// A bundle's plug-in with its idle timer on the main run loop.
struct CRealPlugin
{
    // Loads the first audio class found in the bundle. Without one, plugin stays null, so tests
    // check it before calling Processor, Set or Render, which dereference it.
    explicit CRealPlugin(const std::string& name) : timers(new CRunLoopTimers())
    {
        const CVST3ClassEntries classes = FindVST3AudioClasses(BundleOf(name).c_str());
        if (!classes.empty())
            plugin.reset(CreateVST3PluginAdapter(BundleOf(name).c_str(), classes.front().classId, timers.get()));
    }
    // The adapter was given a raw pointer to the timers, so it must go first. The order of the
    // members gives the same result, as they are destroyed in reverse.
    ~CRealPlugin() { plugin.reset(); }

    CVST3AudioProcessor& Processor() { return plugin->GetProcessor(); }

    // Sets the parameter of that name to a value in its own units.
    bool Set(const std::string& name, double value)
    {
        // Takes the first parameter whose name matches exactly. A wrong or renamed parameter
        // returns false, which the tests assert on, so that no unedited plug-in is measured by
        // mistake.
        Plugin::IAudioProcessor::IParams& params = Processor().GetParams();
        for (int i = 0; i < params.GetCount(); ++i)
            if (name == params.GetItem(i).GetInfo().GetName())
            {
                params.GetItem(i).SetValue(value);
                return true;
            }
        return false;
    }

    // `seconds` of a sine at `frequency` (amplitude 0.5) on every input,
    // in blocks of kBlock; the first output channel.
    std::vector<float> Render(double frequency, double seconds)
    {
        DSP::CAudioInitSettings settings;
        settings.maxBlockSize = kBlock;
        // Runs on each call, after the caller's edits. The block size given here is the one used
        // for every block below.
        Processor().Init(kRate, settings);
        const int inputs = Processor().GetProcessInfo().GetInputs().GetCount();
        const int outputs = Processor().GetProcessInfo().GetOutputs().GetCount();
        CTestBlock block(inputs, outputs, kBlock);
        std::vector<float> rendered;
        // Whole blocks are rendered, so the result can be longer than asked: 0.5 s is 24000
        // frames, which takes 47 blocks of 512 and returns 24064 samples.
        const int frames = static_cast<int>(seconds * kRate);
        for (int start = 0; start < frames; start += kBlock)
        {
            // The phase is computed from start + i, not from i alone, so the sine runs on across
            // block borders without a jump that would disturb the measured level.
            for (int c = 0; c < inputs; ++c)
                for (int i = 0; i < kBlock; ++i)
                    block.Input(c)[i] =
                        static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * (start + i) / kRate));
            DSP::CProcessingBlock processing = block.Block();
            Processor().Process(processing);
            rendered.insert(rendered.end(), block.Output(0).begin(), block.Output(0).end());
        }
        return rendered;
    }

    // Declared before the plug-in so that the timers outlive it.
    std::unique_ptr<CRunLoopTimers> timers;
    std::unique_ptr<CVST3PluginAdapter> plugin;
};

// The level of the rendered sine relative to the input's, in dB, over its
// second half (the filters have settled).
double GainOf(const std::vector<float>& rendered)
{
    double sum = 0.0;
    // For 24064 samples the sum starts at 12032.
    const std::size_t from = rendered.size() / 2;
    for (std::size_t i = from; i < rendered.size(); ++i)
        sum += static_cast<double>(rendered[i]) * rendered[i];
    const double rms = std::sqrt(sum / static_cast<double>(rendered.size() - from));
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. An output RMS of 0.707 is
    // twice that and gives 20 * log10(2), about 6.02 dB. Silence gives minus infinity, which fails
    // the tolerance checks.
    return 20.0 * std::log10(rms / (0.5 / std::sqrt(2.0)));
}

// The state record as bytes of a memory data object.
std::string StateOf(CVST3PluginAdapter& plugin, Serialization::CMemDataObject& record)
{
    // Saves twice, once into the record for a later load and once as text for comparison. The
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(plugin.Serialize(record));
    return SavedText(plugin);
}

} // namespace

// Looks each bundle up twice: by listing its classes, which gives id and name, and by creating the
// plug-in, whose product info must carry the same name together with the vendor and category.
TEST(VST3RealPluginsTest, EveryBundleListsWithItsPublishedNameVendorAndClassId)
{
    const struct
    {
        const char* bundle;
        const char* classId;
        int category;
    } bundles[] = {
        {"ZaMaximX2", "2046504473616C6332584D5A00000000", 1},
        {"ZaMultiComp", "2046504473616C63434D4D5A00000000", 1},
        {"ZaMultiCompX2", "2046504473616C63324D4D5A00000000", 1},
        {"ZamAutoSat", "2046504473616C635441535A00000000", 1},
        {"ZamComp", "2046504473616C63504D435A00000000", 1},
        {"ZamCompX2", "2046504473616C633250435A00000000", 1},
        {"ZamDelay", "2046504473616C634C444D5A00000000", 6},
        {"ZamDynamicEQ", "2046504473616C6351444D5A00000000", 2},
        {"ZamEQ2", "2046504473616C633251455A00000000", 2},
        {"ZamGEQ31", "2046504473616C633133475A00000000", 2},
        {"ZamGate", "2046504473616C635441475A00000000", 1},
        {"ZamGateX2", "2046504473616C633254475A00000000", 1},
        {"ZamGrains", "2046504473616C6352474D5A00000000", 6},
        {"ZamHeadX2", "2046504473616C633244485A00000000", 2},
        {"ZamPhono", "2046504473616C6348504D5A00000000", 2},
        {"ZamTube", "2046504473616C634255545A00000000", 5},
        {"ZamVerb", "2046504473616C634252565A00000000", 7},
    };
    // ZamEQ2 stands for the whole package: without it the test is skipped. Any other bundle that
    // is absent is passed over in the loop.
    REQUIRE_BUNDLE("ZamEQ2");
    for (const auto& b : bundles)
    {
        SCOPED_TRACE(b.bundle);
        if (!HasBundle(b.bundle))
            continue;
        const CVST3ClassEntries classes = FindVST3AudioClasses(BundleOf(b.bundle).c_str());
        // Exactly one audio class is expected, and classes[0] is read next.
        ASSERT_EQ(classes.size(), 1u);
        EXPECT_EQ(classes[0].classId.toString(), b.classId);
        EXPECT_STREQ(classes[0].name.GetString(), b.bundle);
        CRealPlugin loaded(b.bundle);
        ASSERT_NE(loaded.plugin, nullptr);
        const DSP::IConstFilterProductInfo& info = loaded.plugin->GetProductInfo();
        EXPECT_STREQ(info.GetName(), b.bundle);
        EXPECT_STREQ(info.GetVendor(), "Damien Zammit");
        // The category comes from the sub-categories of the second kind of
        // class information, which the factory answers for by its id.
        EXPECT_EQ(info.GetCategory(), b.category);
        EXPECT_GT(loaded.Processor().GetProcessInfo().GetOutputs().GetCount(), 0);
    }
}

// Sets at most one parameter, renders half a second of a sine and compares its level with the
// expected gain in dB.
TEST(VST3RealPluginsTest, AnEqualiserRendersItsGainAndItsBandWithinATenthOfADecibel)
{
    REQUIRE_BUNDLE("ZamEQ2");
    const struct
    {
        // Null leaves the plug-in at its defaults, which should pass the sine unchanged at 0 dB.
        const char* name;
        double value;
        // For the two band cases this has to be the band's default centre, since the test does not
        // set the band's frequency. Off the centre the gain would fall short of the full boost or
        // cut.
        double frequency;
        double gain;
    } cases[] = {
        {nullptr, 0.0, 1000.0, 0.0},
        {"Master Gain", -6.0, 1000.0, -6.0},
        {"Master Gain", 3.0, 200.0, 3.0},
        // A peaking band has its full boost or cut at its centre.
        {"Boost/Cut 1", 6.0, 500.0, 6.0},
        {"Boost/Cut 2", -9.0, 3000.0, -9.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "flat");
        // A new instance for each case, so no edit or filter memory carries over from the one
        // before.
        CRealPlugin eq("ZamEQ2");
        ASSERT_NE(eq.plugin, nullptr);
        if (c.name != nullptr)
        {
            ASSERT_TRUE(eq.Set(c.name, c.value));
        }
        EXPECT_NEAR(GainOf(eq.Render(c.frequency, 0.5)), c.gain, 0.1);
    }
}

TEST(VST3RealPluginsTest, AStateSavesAndLoadsBackIdenticalAndRendersAsBefore)
{
    REQUIRE_BUNDLE("ZamEQ2");
    CRealPlugin before("ZamEQ2");
    ASSERT_NE(before.plugin, nullptr);
    // Band 1 is moved to 800 Hz, the frequency rendered below, so that its full boost shows in the
    // measured level.
    ASSERT_TRUE(before.Set("Boost/Cut 1", 4.5));
    ASSERT_TRUE(before.Set("Frequency 1", 800.0));
    ASSERT_TRUE(before.Set("Master Gain", -2.0));
    // The edits reach the plug-in's processor with its first block.
    const std::vector<float> first = before.Render(800.0, 0.25);
    Serialization::CMemDataObject saved;
    const std::string text = StateOf(*before.plugin, saved);
    EXPECT_NE(text.find("chunk="), std::string::npos) << text;

    CRealPlugin after("ZamEQ2");
    ASSERT_NE(after.plugin, nullptr);
    // This instance had no edits of its own, so what it saves and renders next comes from the
    // loaded record.
    ASSERT_TRUE(after.plugin->DeSerialize(saved));
    Serialization::CMemDataObject again;
    // Compared before anything is rendered, so the restored state must already be complete without
    // a processed block.
    EXPECT_EQ(StateOf(*after.plugin, again), text);
    // Exact equality of samples works because both instances render for the first time, from the
    // same phase and with the same block size.
    EXPECT_EQ(after.Render(800.0, 0.25), first);
    // Gains in dB add up: the band's +4.5 and the master's -2.0 leave 2.5 dB at 800 Hz.
    EXPECT_NEAR(GainOf(first), 4.5 - 2.0, 0.1);
}
