/*
 * Checks the plug-in's global default settings: skin file, output refresh rate, program change
 * channel and the MIDI controller lists for inputs and outputs. The fixture works on a real
 * settings file below a test root. Most tests write that file, open a configuration, whose first
 * Initialize loads it, then read the values back, and often save and look at the text or open a
 * second configuration. The file must therefore be written before Open. Configurations opened in
 * one test share the file, so what one saves the next one loads. Controller lists are read and set
 * as whole copies, with one entry per parameter.
 */
#include "audio/plugin/DefaultSettings.h"

#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDILearner.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "audio/plugin/tests/support/StreamTestSupport.h"
#include "foundation/core/Command.h"
#include "foundation/system/FilePath.h"
#include "foundation/utilities/MemMessageLog.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Audio::Plugin::Testing::CUndoDelta;
using Tavrel::Audio::Plugin::Testing::ReadText;
using Tavrel::Audio::Plugin::Testing::Take;
using Tavrel::Audio::Plugin::Testing::WriteText;
using Tavrel::DataModel::Objects::CParamInfoCollection;
using Tavrel::DataModel::Objects::kParamTypeReal;

namespace {

// Takes its file paths from a package description, so two configurations made from the same
// package meet at the same settings file.
typedef TAudioPluginConfig<CAudioPluginDllFilePaths> CConfig;

// `count` parameter descriptions, parameter i ranging from -i to i + 10.
void Describe(CParamInfoCollection& infos, int count)
{
    infos.GetStorage().SetSize(count, true);
    // Each parameter gets its own range, so a mix-up of indices shows in the bounds. Parameter 2,
    // for example, ranges from -2 to 12, which later tests rely on.
    for (int i = 0; i < count; ++i)
        infos.GetStorage()[i] = Tavrel::DataModel::Objects::CParamInfo(kParamTypeReal, -i, i + 10.0, 0.0, "P");
}

class DefaultSettingsTest : public Testing::UserRootTest
{
protected:
    // A configuration as the first core builds it: the definition's refresh
    // rate, then the parameter descriptions.
    std::unique_ptr<CConfig> Open(int inputs = 3, int outputs = 3, double definitionRate = 50.0)
    {
        std::unique_ptr<CConfig> config(new CConfig(&package));
        Describe(inputInfos, inputs);
        Describe(outputInfos, outputs);
        // Set before Initialize, because Initialize loads the file and a rate that is absent or
        // refused there falls back on this one.
        config->GetDefaultSettings().SetDefaultOutputRefreshRate(definitionRate);
        config->Initialize(inputInfos, outputInfos);
        return config;
    }

    std::string SettingsFile()
    {
        // Built from the same package as the configurations, so a file written here is the one
        // that Open loads.
        CAudioPluginDllFilePaths paths(&package);
        return paths.GetGlobalSettingsFilePath();
    }

    // A settings file of the given version with the given extra attributes
    // and list items.
    void WriteSettings(const std::string& root, const std::string& inputItems = "")
    {
        // The attributes go into the root element as they are, without escaping, and have to
        // include the version. The output list is left empty, so outputs keep their defaults.
        WriteText(SettingsFile(), "<?xml version=\"1.0\"?>\n<GlobalSettings " + root + "><inputCCSettings>" +
                                      inputItems + "</inputCCSettings><outputCCSettings/></GlobalSettings>\n");
    }

    // Passed by address to paths and configurations; as a fixture member it outlives those that a
    // test opens.
    CPackageInfo package{"Orvane Audio", "Orvane's Drevak", ""};
    // Open fills both collections anew each time, so a test that needs another description after
    // opening, such as the one for a second Initialize, builds its own.
    CParamInfoCollection inputInfos;
    CParamInfoCollection outputInfos;
};

std::string Item(int index, int channel, int number, const char* curve = "Linear")
{
    // The position in the list is part of the element name, item0, item1 and so on. The version
    // here belongs to the record and is separate from that of the file. Bounds 0 and 1 lie inside
    // the range of every parameter that Describe makes, so these records are taken without a
    // warning.
    return "<item" + std::to_string(index) + " channel='" + std::to_string(channel) + "' version='3' number='" +
           std::to_string(number) + "' midiEnabled='1' automationEnabled='1' curve='" + curve +
           "' min='0' max='1' type='CC'/>";
}

} // namespace

TEST_F(DefaultSettingsTest, WithoutFileEverythingHasItsDefault)
{
    std::unique_ptr<CConfig> config = Open(3, 3, 30.0);
    CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
    // GetSkinFile returns its text through a pointer argument; the lambda turns that into a value
    // that can be checked in one expression.
    EXPECT_EQ(Take([&] { char* t = nullptr; settings.GetSkinFile(&t); return t; }()), dataPath + "/Skins/default.xml");
    EXPECT_EQ(settings.GetOutputRefreshRate(), 30.0) << "the plug-in definition's rate";
    EXPECT_EQ(settings.GetProgramChangeChannel(), -1);

    // The receiving list is made with the same count as the plug-in's parameters.
    CInputMIDICCSettings inputs(3);
    settings.GetInputCCSettings(inputs);
    CMIDICCSettings outputs(3);
    settings.GetOutputCCSettings(outputs);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(inputs.GetItem(i).GetChannel(), 0);
        EXPECT_EQ(inputs.GetItem(i).GetNumber(), i);
        EXPECT_TRUE(inputs.GetItem(i).IsAutomationEnabled());
        EXPECT_FALSE(inputs.GetItem(i).IsMIDIEnabled());
        EXPECT_EQ(inputs.GetItem(i).GetMin(), -i);
        EXPECT_EQ(inputs.GetItem(i).GetMax(), i + 10.0);
        // Output numbering starts one higher than input numbering: input 0 is channel 0, number 0,
        // while output 0 is channel 1, number 1.
        EXPECT_EQ(outputs.GetItem(i).GetChannel(), 1);
        EXPECT_EQ(outputs.GetItem(i).GetNumber(), i + 1);
        EXPECT_FALSE(outputs.GetItem(i).IsAutomationEnabled());
    }
}

TEST_F(DefaultSettingsTest, DefaultControllersSpreadOverChannelsForLargeCounts)
{
    struct CCase
    {
        int inputs;
        int outputs;
        int index;
        // Up to 128 inputs share channel 0 and the number is the index. Beyond that the channel is
        // index / 128, modulo 16, plus 1, and the number is index modulo 128. Index 127 is thus on
        // channel 0 among 128 inputs but on channel 1 among 129, and index 2048 gives 16, which
        // wraps to channel 1, number 0.
        int inputChannel, inputNumber;
        // Outputs use index + 1 in the same formula, whatever the count. Index 126 gives 127, so
        // channel 1, number 127. Index 127 gives 128, so channel 2, number 0. Index 2047 gives
        // 2048, which wraps to channel 1, number 0.
        int outputChannel, outputNumber;
    } const cases[] = {
        {128, 128, 127, 0, 127, 2, 0},
        {129, 129, 127, 1, 127, 2, 0},
        {129, 129, 128, 2, 0, 2, 1},
        {129, 129, 126, 1, 126, 1, 127},
        // After channel 16 the first channel comes again.
        {2049, 2049, 2048, 1, 0, 1, 1},
        {2049, 2049, 2047, 16, 127, 1, 0},
    };
    for (const CCase& c : cases)
    {
        std::unique_ptr<CConfig> config = Open(c.inputs, c.outputs);
        CInputMIDICCSettings inputs(c.inputs);
        config->GetDefaultSettings().GetInputCCSettings(inputs);
        CMIDICCSettings outputs(c.outputs);
        config->GetDefaultSettings().GetOutputCCSettings(outputs);
        EXPECT_EQ(inputs.GetItem(c.index).GetChannel(), c.inputChannel) << c.inputs << "/" << c.index;
        EXPECT_EQ(inputs.GetItem(c.index).GetNumber(), c.inputNumber) << c.inputs << "/" << c.index;
        EXPECT_EQ(outputs.GetItem(c.index).GetChannel(), c.outputChannel) << c.outputs << "/" << c.index;
        EXPECT_EQ(outputs.GetItem(c.index).GetNumber(), c.outputNumber) << c.outputs << "/" << c.index;
    }
}

TEST_F(DefaultSettingsTest, SavesVersionFourWithTheDefaults)
{
    std::unique_ptr<CConfig> config = Open(2, 0);
    ASSERT_TRUE(config->GetDefaultSettings().SaveSettingsFile());

    Tavrel::Serialization::CXmlDataObject xml("x", Tavrel::Serialization::kXmlModeAttributes);
    ASSERT_TRUE(xml.LoadFromFile(SettingsFile().c_str()));
    EXPECT_STREQ(xml.GetName(), "GlobalSettings");
    EXPECT_STREQ(xml.GetValueText("version"), "4");
    EXPECT_STREQ(xml.GetValueText("skinFile"), "Skins/default.xml");
    EXPECT_STREQ(xml.GetValueText("outputRefreshRate"), "50");
    EXPECT_STREQ(xml.GetValueText("programChangeChannel"), "-1");
    // The raw text is checked too, because it fixes the element names, the order of the attributes
    // and the number format, which a parsed value would hide.
    const std::string text = ReadText(SettingsFile());
    EXPECT_NE(text.find("<inputCCSettings itemCount=\"2\">"), std::string::npos) << text;
    // Entry 1 carries the range of parameter 1, -1 to 11, and the input defaults: channel 0,
    // number equal to the index, automation on and MIDI off.
    EXPECT_NE(text.find("<item1 channel=\"0\" version=\"3\" number=\"1\" midiEnabled=\"0\" automationEnabled=\"1\" "
                        "curve=\"Linear\" min=\"-1\" max=\"11\" type=\"CC\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<outputCCSettings itemCount=\"0\"/>"), std::string::npos) << text;
}

TEST_F(DefaultSettingsTest, StoredRefreshRatesOutsideTheUsableRangeReadAsTheDefault)
{
    struct CCase
    {
        // The values 1 and 1000 are still accepted. 1e-300 is positive and finite, so a mere check
        // for greater than zero would let it through. NaN fails every ordered comparison, so it
        // has to be refused by a test that it cannot pass.
        const char* stored;
        double read;
    } const cases[] = {{"0", 50.0}, {"-5", 50.0}, {"1e9", 50.0}, {"nan", 50.0}, {"inf", 50.0},
                       {"1e-300", 50.0}, {"25", 25.0}, {"1", 1.0}, {"1000", 1000.0}};
    for (const CCase& c : cases)
    {
        WriteSettings(std::string("version='4' outputRefreshRate='") + c.stored + "'");
        std::unique_ptr<CConfig> config = Open();
        EXPECT_EQ(config->GetDefaultSettings().GetOutputRefreshRate(), c.read) << c.stored;
    }
}

TEST_F(DefaultSettingsTest, TheRefreshRateSetterTakesOnlyUsableNewRates)
{
    std::unique_ptr<CConfig> config = Open();
    CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
    // Connected before the first call, so a notification for any refused rate would be counted.
    CEventCounter changed(settings.GetOutputRefreshRateChangedEvent());
    for (double rate : {0.0, -5.0, 1e9, 1e-300, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 50.0})
        settings.SetOutputRefreshRate(rate);
    // The last rate of the list, 50, is usable but equals the current one. It is there for the
    // event count: setting an unchanged rate must not notify.
    EXPECT_EQ(settings.GetOutputRefreshRate(), 50.0);
    EXPECT_EQ(changed.count, 0);
    settings.SetOutputRefreshRate(25.0);
    settings.SetOutputRefreshRate(25.0);
    EXPECT_EQ(settings.GetOutputRefreshRate(), 25.0);
    // Two calls with 25 give one event, since the second changes nothing.
    EXPECT_EQ(changed.count, 1);
    // An unusable definition rate leaves the default at 50.
    settings.SetDefaultOutputRefreshRate(0.0);
    EXPECT_EQ(settings.GetDefaultOutputRefreshRate(), 50.0);
}

TEST_F(DefaultSettingsTest, OlderFilesGetTheirVersionsRules)
{
    struct CCase
    {
        // Version 2 ignores the stored rate and takes the 40 of the definition. Version 3 reads
        // the rate but not the program change channel, which stays at -1. Version 4 reads both.
        int version;
        double rate;
        int channel;
    } const cases[] = {{2, 40.0, -1}, {3, 25.0, -1}, {4, 25.0, 5}};
    for (const CCase& c : cases)
    {
        WriteSettings("version='" + std::to_string(c.version) + "' outputRefreshRate='25' programChangeChannel='5'");
        std::unique_ptr<CConfig> config = Open(3, 3, 40.0);
        EXPECT_EQ(config->GetDefaultSettings().GetOutputRefreshRate(), c.rate) << "version " << c.version;
        EXPECT_EQ(config->GetDefaultSettings().GetProgramChangeChannel(), c.channel) << "version " << c.version;
    }
}

TEST_F(DefaultSettingsTest, ListsKeepThePluginsCountWhateverTheFileHolds)
{
    // Four records for a plug-in with two inputs: the first two are taken by position and the
    // others must not lengthen the list.
    WriteSettings("version='4'", Item(0, 3, 30) + Item(1, 4, 40) + Item(2, 5, 50) + Item(3, 6, 60));
    std::unique_ptr<CConfig> fewer = Open(2, 0);
    EXPECT_EQ(fewer->GetDefaultSettings().GetInputCount(), 2);
    CInputMIDICCSettings two(2);
    fewer->GetDefaultSettings().GetInputCCSettings(two);
    EXPECT_EQ(two.GetItem(1).GetNumber(), 40);

    // The first configuration has already loaded its file, so replacing the file now concerns only
    // the next Open.
    WriteSettings("version='4'", Item(0, 3, 30));
    std::unique_ptr<CConfig> more = Open(3, 0);
    CInputMIDICCSettings three(3);
    more->GetDefaultSettings().GetInputCCSettings(three);
    EXPECT_EQ(three.GetItem(0).GetNumber(), 30);
    EXPECT_TRUE(three.GetItem(0).IsMIDIEnabled());
    EXPECT_EQ(three.GetItem(2).GetNumber(), 2) << "no entry in the file: the default stays";
    EXPECT_FALSE(three.GetItem(2).IsMIDIEnabled());
}

TEST_F(DefaultSettingsTest, SkinFilesInsideTheDataFolderAreStoredRelative)
{
    struct CCase
    {
        std::string skin;
        // Expected text in the file. A path below the data folder loses that prefix, after doubled
        // slashes have been reduced to one; a path elsewhere is stored whole.
        std::string stored;
        std::string readBack;
    } const cases[] = {
        {dataPath + "/Skins/dark.xml", "Skins/dark.xml", dataPath + "/Skins/dark.xml"},
        {dataPath + "//Skins//dark.xml", "Skins/dark.xml", dataPath + "/Skins/dark.xml"},
        {"/opt/skins/dark.xml", "/opt/skins/dark.xml", "/opt/skins/dark.xml"},
        // A folder spelt in other letters is another folder here.
        {root + "/DATA/Skins/dark.xml", root + "/DATA/Skins/dark.xml", root + "/DATA/Skins/dark.xml"},
    };
    for (const CCase& c : cases)
    {
        {
            std::unique_ptr<CConfig> config = Open();
            config->GetDefaultSettings().SetSkinFile(c.skin.c_str());
            ASSERT_TRUE(config->GetDefaultSettings().SaveSettingsFile());
        }
        // The stored form is read without the settings class, since GetSkinFile would already have
        // put the data folder back in front.
        Tavrel::Serialization::CXmlDataObject xml("x", Tavrel::Serialization::kXmlModeAttributes);
        ASSERT_TRUE(xml.LoadFromFile(SettingsFile().c_str()));
        EXPECT_EQ(std::string(xml.GetValueText("skinFile")), c.stored) << c.skin;
        std::unique_ptr<CConfig> reread = Open();
        char* skin = nullptr;
        reread->GetDefaultSettings().GetSkinFile(&skin);
        EXPECT_EQ(Take(skin), c.readBack) << c.skin;
    }
    WriteSettings("version='4' skinFile=''");
    std::unique_ptr<CConfig> empty = Open();
    char* skin = nullptr;
    empty->GetDefaultSettings().GetSkinFile(&skin);
    // An empty stored path is treated as a relative one, so the data folder and its slash are all
    // that remains.
    EXPECT_EQ(Take(skin), dataPath + "/");
}

TEST_F(DefaultSettingsTest, OnlyTheFirstInitializeReadsTheFile)
{
    WriteSettings("version='4' programChangeChannel='3'");
    std::unique_ptr<CConfig> config = Open(3, 0);
    EXPECT_TRUE(config->IsInitialized());
    // The file changes between the two calls, so a second load would show as channel 9 instead of
    // 3.
    WriteSettings("version='4' programChangeChannel='9'");
    CParamInfoCollection more;
    Describe(more, 5);
    // Brings five descriptions for each side; the counts must stay at 3 and 0, because the lists
    // were sized by the first call.
    config->Initialize(more, more);
    EXPECT_EQ(config->GetDefaultSettings().GetProgramChangeChannel(), 3);
    EXPECT_EQ(config->GetDefaultSettings().GetInputCount(), 3);
    EXPECT_EQ(config->GetDefaultSettings().GetOutputCount(), 0);
}

TEST_F(DefaultSettingsTest, ABrokenOrMissingFileLeavesTheDefaults)
{
    // Covers an empty file, a root element cut off in its tag, text without markup and a
    // declaration without a root element.
    for (const char* content : {"", "<GlobalSettings version='4'", "not xml at all", "<?xml version='1.0'?>"})
    {
        WriteText(SettingsFile(), content);
        std::unique_ptr<CConfig> config = Open();
        EXPECT_EQ(config->GetDefaultSettings().GetOutputRefreshRate(), 50.0) << content;
        CInputMIDICCSettings inputs(3);
        config->GetDefaultSettings().GetInputCCSettings(inputs);
        EXPECT_EQ(inputs.GetItem(2).GetNumber(), 2) << content;
    }
    // No paths at all: nothing is read or written anywhere.
    CAudioPluginDummyFilePaths none;
    // Used without a configuration around it, as these calls need nothing but the paths. Both
    // report failure by their return value.
    CAudioPluginDefaultSettings settings(none);
    EXPECT_FALSE(settings.LoadSettingsFile());
    EXPECT_FALSE(settings.SaveSettingsFile());
}

// The messages of a load, each with its type.
std::vector<std::pair<int, std::string>> Messages(const CAudioPluginDefaultSettings& settings)
{
    Tavrel::CoreUtilities::CMemMessageLog log;
    // Copies the messages and does not remove them, so a later call returns the earlier ones
    // again, followed by those added since.
    settings.CopyLoadMessages(log);
    std::vector<std::pair<int, std::string>> messages;
    for (const auto& message : log.GetMessages())
        messages.emplace_back(message.type, message.text.GetString());
    return messages;
}

// A file that exists and cannot be read says so, and is kept aside, renamed
// beside itself, before a save writes the defaults over the user's
// mappings; a missing file is the first start and says nothing.
TEST_F(DefaultSettingsTest, AnUnreadableFileIsReportedAndKeptAsideBeforeASave)
{
    const std::string broken = "<?xml version='1.0'?>\n<GlobalSettings version='4'><inputCCSettings>\n";
    struct
    {
        const char* what;
        bool existingAside; // a file of the aside name is there already
    } const cases[] = {{"broken", false}, {"broken, an earlier one kept already", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each case, because files put aside in the case before would
        // change the name chosen in this one.
        std::filesystem::remove_all(std::filesystem::path(SettingsFile()).parent_path());
        std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
        WriteText(SettingsFile(), broken);
        if (c.existingAside)
            WriteText(SettingsFile() + ".unreadable", "earlier");
        std::unique_ptr<CConfig> config = Open();
        CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
        auto messages = Messages(settings);
        ASSERT_EQ(messages.size(), 1u);
        // The unary plus turns the enumerator into an int, the type that Messages stores.
        EXPECT_EQ(messages[0].first, +Tavrel::Core::IMessageLog::kError);
        EXPECT_NE(messages[0].second.find("is not well-formed XML (line 3)"), std::string::npos) << messages[0].second;
        EXPECT_NE(messages[0].second.find(SettingsFile()), std::string::npos);
        EXPECT_EQ(ReadText(SettingsFile()), broken) << "nothing is touched by loading";

        ASSERT_TRUE(settings.SaveSettingsFile());
        // The first free name is used: the plain suffix, or the one with -2 when an earlier file
        // already has it. The earlier file must keep its content, which is checked below.
        const std::string aside = SettingsFile() + (c.existingAside ? ".unreadable-2" : ".unreadable");
        EXPECT_EQ(ReadText(aside), broken);
        if (c.existingAside)
        {
            EXPECT_EQ(ReadText(SettingsFile() + ".unreadable"), "earlier");
        }
        messages = Messages(settings);
        // Saving adds its message behind the one from loading, so the error is still at index 0
        // and the new one at index 1.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].first, +Tavrel::Core::IMessageLog::kInfo);
        EXPECT_NE(messages[1].second.find(aside), std::string::npos) << messages[1].second;
        // The new file reads, and the next save keeps nothing aside again.
        std::unique_ptr<CConfig> reloaded = Open();
        EXPECT_TRUE(Messages(reloaded->GetDefaultSettings()).empty());
        ASSERT_TRUE(reloaded->GetDefaultSettings().SaveSettingsFile());
        // The file was readable when loaded, so a further save has no reason to use up the next
        // free name.
        EXPECT_FALSE(std::filesystem::exists(SettingsFile() + (c.existingAside ? ".unreadable-3" : ".unreadable-2")));
    }

    // No file: nothing to say. A file written meanwhile by another instance
    // is good and is not put aside.
    std::filesystem::remove_all(std::filesystem::path(SettingsFile()).parent_path());
    std::unique_ptr<CConfig> fresh = Open();
    EXPECT_TRUE(Messages(fresh->GetDefaultSettings()).empty());
    WriteText(SettingsFile(), broken);
    // Both configurations load the broken file and both know it as unreadable. The second one
    // saves first, which moves the broken file aside and writes a good one. When the first one
    // saves, it must look at the file again and not rely on what it found while loading, or the
    // good file would be moved to the name with -2.
    std::unique_ptr<CConfig> first = Open();
    std::unique_ptr<CConfig> second = Open();
    ASSERT_TRUE(second->GetDefaultSettings().SaveSettingsFile());
    ASSERT_TRUE(first->GetDefaultSettings().SaveSettingsFile());
    EXPECT_TRUE(std::filesystem::exists(SettingsFile() + ".unreadable"));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile() + ".unreadable-2"));
}

// Values are taken where the command line takes them; any other stays as
// it was and is reported, and what is saved back is clean.
TEST_F(DefaultSettingsTest, ValuesOutOfRangeAreRefusedAndReported)
{
    // Together with the leading slash in the case below this makes a path of 5001 characters, well
    // above the 4096 checked later.
    const std::string longSkin(5000, 'a');
    struct
    {
        std::string root;
        // The value after loading. Both 0 and 16 are accepted, while -2 and 99 leave the default
        // of -1.
        int channel;
        double rate;
        // One refused attribute does not spoil the others: with a rate of nan the program change
        // channel is still taken as 0.
        bool reported;
    } const cases[] = {
        {"version='4' programChangeChannel='99'", -1, 50.0, true},
        {"version='4' programChangeChannel='-2'", -1, 50.0, true},
        {"version='4' programChangeChannel='16'", 16, 50.0, false},
        {"version='4' programChangeChannel='0' outputRefreshRate='nan'", 0, 50.0, true},
        {"version='4' programChangeChannel='3' outputRefreshRate='30'", 3, 30.0, false},
        {"version='4' skinFile='/" + longSkin + "'", -1, 50.0, true},
        {"version='4' skinFile='/skins/mine.xml'", -1, 50.0, false},
    };
    for (const auto& c : cases)
    {
        // Cut to 60 characters, so that a failure does not print the 5000 letters of the long
        // path.
        SCOPED_TRACE(c.root.substr(0, 60));
        WriteSettings(c.root);
        std::unique_ptr<CConfig> config = Open();
        CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
        EXPECT_EQ(settings.GetProgramChangeChannel(), c.channel);
        EXPECT_EQ(settings.GetOutputRefreshRate(), c.rate);
        char* skin = nullptr;
        settings.GetSkinFile(&skin);
        const std::string skinFile = Take(skin);
        EXPECT_LT(skinFile.size(), 4096u) << "a path the system cannot take is never kept";
        // Compares two truths: the skin of the last case must be read there and must not turn up
        // in any other case.
        EXPECT_EQ(skinFile == "/skins/mine.xml", c.root.find("mine") != std::string::npos);
        const auto messages = Messages(settings);
        EXPECT_EQ(!messages.empty(), c.reported);
        for (const auto& message : messages)
            EXPECT_EQ(message.first, +Tavrel::Core::IMessageLog::kWarning) << message.second;
        ASSERT_TRUE(settings.SaveSettingsFile());
        const std::string saved = ReadText(SettingsFile());
        // A plain search of the whole file is enough, because none of the default values contains
        // these texts.
        EXPECT_EQ(saved.find("99"), std::string::npos);
        EXPECT_EQ(saved.find("nan"), std::string::npos);
        EXPECT_EQ(saved.find(longSkin), std::string::npos);
    }
}

// A controller's bounds that no parameter can take (not numbers, infinite,
// beyond the range) read as the parameter's own range: a mid-travel
// controller then gives mid-range, and the file is written back clean.
TEST_F(DefaultSettingsTest, CCBoundsBeyondTheParametersRangeReadAsTheRange)
{
    // Parameter 2 ranges from -2 to 12.
    struct
    {
        const char* min;
        const char* max;
        double readMin;
        double readMax;
        // Finite bounds outside the range are reported, while infinities and NaN are replaced
        // without a message. The first case is reported because of 1e300, as the last one with NaN
        // alone is not. Bounds in reverse order, 12 down to -2, lie within the range and are kept
        // as they are.
        bool reported;
    } const cases[] = {
        {"nan", "1e300", -2.0, 12.0, true}, {"-inf", "inf", -2.0, 12.0, false}, {"-3", "13", -2.0, 12.0, true},
        {"12", "-2", 12.0, -2.0, false},     {"0", "5", 0.0, 5.0, false},      {"nan", "5", -2.0, 5.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.min) + " " + c.max);
        // Written by hand because Item has fixed bounds. The single record is named item2 and must
        // reach entry 2 although no item0 or item1 comes before it.
        WriteSettings("version='4'", "<item2 channel='1' version='3' number='5' midiEnabled='1' "
                                     "automationEnabled='1' curve='Linear' min='" +
                                         std::string(c.min) + "' max='" + c.max + "' type='CC'/>");
        std::unique_ptr<CConfig> config = Open();
        CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
        CInputMIDICCSettings inputs(3);
        settings.GetInputCCSettings(inputs);
        EXPECT_EQ(inputs.GetItem(2).GetMin(), c.readMin);
        EXPECT_EQ(inputs.GetItem(2).GetMax(), c.readMax);
        EXPECT_EQ(inputs.GetItem(2).GetNumber(), 5) << "the rest of the record is read";
        // One message for the record, even where both of its bounds are refused, as with -3 and
        // 13.
        EXPECT_EQ(Messages(settings).size(), c.reported ? 1u : 0u);
        ASSERT_TRUE(settings.SaveSettingsFile());
        const std::string saved = ReadText(SettingsFile());
        // The quotes around 13 and -3 restrict the search to complete attribute values, so longer
        // numbers that contain these digits do not count.
        for (const char* unclean : {"nan", "inf", "1e+300", "\"13\"", "\"-3\""})
            EXPECT_EQ(saved.find(unclean), std::string::npos) << unclean;
    }
}

TEST_F(DefaultSettingsTest, ALearnedControllerSurvivesSaveAndReload)
{
    {
        std::unique_ptr<CConfig> config = Open();
        CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
        CInputMIDICCSettings edited(3);
        settings.GetInputCCSettings(edited);
        CMIDICCMessage last;
        {
            // Ties the learner to the message and to entry 1 of the edited copy. The message has
            // to change while the learner exists, which is why the inner block encloses both.
            CMIDILearner learner(last, edited.GetItem(1), true);
            edited.GetItem(1).SetMIDIEnabled(true);
            edited.GetItem(1).SetCurve(10);
            CMIDICCMessage incoming;
            incoming.SetChannel(7);
            incoming.SetNumber(93);
            // Setting the watched message is what brings channel 7 and number 93 into entry 1; the
            // test does not write them there itself.
            last.Set(incoming, false);
        }
        // Connected after the editing, as changes to the copy do not concern the settings. Handing
        // over the whole list then gives one event, not one per entry.
        CEventCounter changed(settings.GetInputCCSettingsChangedEvent());
        settings.SetInputCCSettings(edited);
        EXPECT_EQ(changed.count, 1);
        settings.Save();
    }
    std::unique_ptr<CConfig> reloaded = Open();
    CInputMIDICCSettings inputs(3);
    reloaded->GetDefaultSettings().GetInputCCSettings(inputs);
    EXPECT_EQ(inputs.GetItem(1).GetChannel(), 7);
    EXPECT_EQ(inputs.GetItem(1).GetNumber(), 93);
    EXPECT_TRUE(inputs.GetItem(1).IsMIDIEnabled());
    EXPECT_EQ(inputs.GetItem(1).GetCurve(), 10);
    // A neighbouring entry keeps its default, so learning touched entry 1 alone.
    EXPECT_EQ(inputs.GetItem(0).GetNumber(), 0);
}

TEST_F(DefaultSettingsTest, AnUndoDeltaLeavesCustomCurvesAlone)
{
    std::unique_ptr<CConfig> config = Open();
    CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
    CInputMIDICCSettings edited(3);
    settings.GetInputCCSettings(edited);
    edited.GetItem(0).SetCurve(0);
    edited.GetItem(2).SetCurve(12);
    settings.SetInputCCSettings(edited);

    std::unique_ptr<CConfig> earlier = Open();
    // Both settings get the same list, so the program change channel is the one value that differs
    // between them.
    earlier->GetDefaultSettings().SetInputCCSettings(edited);
    earlier->GetDefaultSettings().SetProgramChangeChannel(4);
    // The state to return to comes first and the present one second; reading the delta into the
    // present settings then brings back channel 4.
    const CUndoDelta delta(earlier->GetDefaultSettings(), settings);
    ASSERT_TRUE(delta.IsBuilt());
    EXPECT_TRUE(delta.ReadInto(settings));

    EXPECT_EQ(settings.GetProgramChangeChannel(), 4);
    CInputMIDICCSettings inputs(3);
    settings.GetInputCCSettings(inputs);
    EXPECT_EQ(inputs.GetItem(0).GetCurve(), 0);
    // Entry 1 was not edited and has the default curve. Entries 0 and 2 were set to other curves,
    // so a delta that reset the list would give 6 there too.
    EXPECT_EQ(inputs.GetItem(1).GetCurve(), 6);
    EXPECT_EQ(inputs.GetItem(2).GetCurve(), 12);
}

TEST_F(DefaultSettingsTest, ListListenersMayReadTheListBack)
{
    std::unique_ptr<CConfig> config = Open();
    CAudioPluginDefaultSettings& settings = config->GetDefaultSettings();
    struct CReader
    {
        CAudioPluginDefaultSettings* settings;
        // Starts at a value that no controller number has, so a listener that was not called can
        // be told from one that read a number.
        int number = -1;
        void Read()
        {
            // Reads from inside the notification. The settings must already hold the new list at
            // that moment, and the nested call must not block or disturb the setter that is still
            // running.
            CMIDICCSettings copy(3);
            settings->GetOutputCCSettings(copy);
            number = copy.GetItem(0).GetNumber();
        }
    } reader{&settings};
    Tavrel::Core::TCommand<CReader> command(reader, &CReader::Read);
    settings.GetOutputCCSettingsChangedEvent().Connect(command);
    CMIDICCSettings edited(3);
    settings.GetOutputCCSettings(edited);
    edited.GetItem(0).SetNumber(77);
    settings.SetOutputCCSettings(edited);
    EXPECT_EQ(reader.number, 77);
    // The command and its reader are destroyed before the configuration, so the connection is cut
    // here; otherwise the event would be left with a listener that is gone.
    settings.GetOutputCCSettingsChangedEvent().DisconnectAll(&command);
}
