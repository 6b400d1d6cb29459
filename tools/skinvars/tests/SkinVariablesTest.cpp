// The committed skin variables against the core as it is now: the program
// just built regenerates them into a scratch folder, and the two files must
// agree byte for byte. A skin that includes the file reads its ids without a
// warning. The variable names of tricky parameter names.

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "foundation/system/FilePath.h"
#include "tools/skinvars/SkinVariables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

using Tavrel::AppEngine::Testing::ReadText;
using Tavrel::System::CFilePath;
using Tavrel::Tools::MakeSkinVariableName;

namespace {

class SkinVariablesFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X characters in place, so the pattern has to
        // be a writable array, not a pointer to a literal.
        char pattern[] = "/tmp/tavrel-skinvars-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        // Set only once the folder exists: the assertion above returns from SetUp on failure, and
        // TearDown takes an empty root to mean nothing to delete.
        root = pattern;
    }
    void TearDown() override
    {
        if (!root.empty())
        {
            EXPECT_TRUE(CFilePath::DeleteTree(root.c_str()));
        }
    }
    // The arguments go to the shell as they are, so callers quote paths themselves, and an empty
    // string runs the program with no argument. Each run overwrites stderr.txt in root. The result
    // is the raw status of std::system, good for comparing with 0 but not with a particular exit
    // code.
    int Run(const std::string& arguments) const
    {
        const std::string command = std::string("'") + TAVREL_SKINVARS_PROGRAM + "' " + arguments + " 2>'" + root +
                                    "/stderr.txt'";
        return std::system(command.c_str());
    }
    std::string root;
};

// The first line where two texts part, for the failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string left, right;
    for (int line = 1;; ++line)
    {
        // Both texts advance before anything is compared, which keeps them on the same line
        // number. The strings alone are not enough: for "a\n" against "a\n\n" the second pass
        // leaves both empty, and only the two flags tell that one text has ended.
        const bool moreLeft = static_cast<bool>(std::getline(a, left));
        const bool moreRight = static_cast<bool>(std::getline(b, right));
        // getline drops the line end, so "a" and "a\n" give equal lines throughout and part only
        // here.
        if (!moreLeft && !moreRight)
            return "the line ends differ";
        if (left != right || moreLeft != moreRight)
            return "line " + std::to_string(line) + ": committed '" + (moreLeft ? left : "<end>") + "', core gives '" +
                   (moreRight ? right : "<end>") + "'";
    }
}

} // namespace

TEST_F(SkinVariablesFileTest, CommittedVariablesAreWhatTheCoreGivesNow)
{
    const std::string generated = root + "/Variables.inc";
    ASSERT_EQ(0, Run("'" + generated + "'"));
    ASSERT_TRUE(CFilePath::Exists(TAVREL_SKIN_VARIABLES_FILE)) << TAVREL_SKIN_VARIABLES_FILE << " is missing";
    const std::string fresh = ReadText(generated);
    const std::string committed = ReadText(TAVREL_SKIN_VARIABLES_FILE);
    // The message operands are evaluated only on failure, so FirstDifference is not called for
    // equal texts.
    EXPECT_TRUE(fresh == committed)
        << "effect/data/Skins/Variables.inc no longer matches the plug-in core (" << FirstDifference(committed, fresh)
        << "). Regenerate it from the top of the tree with\n  " << TAVREL_SKINVARS_PROGRAM
        << " effect/data/Skins/Variables.inc\nand update the skins that use a renamed or removed variable.";

    // Every id the skins need is there, counted from 0 over the core's lists.
    for (const char* line : {"<VARIABLE id=\"BYPASS_ID\" value=\"dsp.input0\"/>",
                             "<VARIABLE id=\"DRIVE_ID\" value=\"dsp.input",
                             "<VARIABLE id=\"INPUTS_COUNT\" value=\"89\"/>",
                             "<VARIABLE id=\"METERS_COUNT\" value=\"29\"/>",
                             "value=\"dsp.input88\"/>", "value=\"dsp.private_output0\"/>",
                             "value=\"dsp.private_output28\"/>", "<VARIABLE id=\"RESPONSE_CURVE_ID\" value=\"dsp.output_curve"})
        EXPECT_NE(std::string::npos, fresh.find(line)) << line;
    // With 89 inputs counted from 0 the last is dsp.input88. The closing quote makes this an exact
    // match of the whole id.
    EXPECT_EQ(std::string::npos, fresh.find("dsp.input89\"")) << "one variable per input, no more";
}

TEST_F(SkinVariablesFileTest, AFileThatCannotBeWrittenFailsWithAMessageAndLeavesNothing)
{
    const std::string target = root + "/missing/Variables.inc";
    EXPECT_NE(0, Run("'" + target + "'"));
    const std::string message = ReadText(root + "/stderr.txt");
    EXPECT_NE(std::string::npos, message.find("tavrel-skinvars: error:")) << message;
    EXPECT_FALSE(CFilePath::Exists(target.c_str()));
    EXPECT_FALSE(CFilePath::Exists((root + "/missing").c_str()));
    EXPECT_NE(0, Run("")) << "no file: the usage";
}

namespace {

class SkinVariablesIncludeTest : public Tavrel::AppEngine::Testing::CReaderTest
{
};

} // namespace

TEST_F(SkinVariablesIncludeTest, ASkinThatIncludesTheFileSpellsIdsByName)
{
    Watch({"A"});
    m_parser.SetRootElementName("SKIN");
    const std::string skin = std::string("<SKIN><INCLUDE file=\"") + TAVREL_SKIN_VARIABLES_FILE +
                             "\"/><A bypass=\"$BYPASS_ID$\" drive=\"$DRIVE_ID$\" limiter=\"$LIMITER_ID$\" "
                             "meter=\"$OUT_PEAK_HOLD_2_METER_ID$\" curve=\"$FULL_RESPONSE_CURVE_ID$\" "
                             "count=\"$INPUTS_COUNT$\"/></SKIN>";
    EXPECT_TRUE(m_parser.ParseText(skin.c_str()));
    EXPECT_EQ(Messages(Tavrel::Core::IMessageLog::kError), std::vector<std::string>{});
    EXPECT_EQ(Messages(Tavrel::Core::IMessageLog::kWarning), std::vector<std::string>{}) << "no variable twice";
    // The attributes are expected in alphabetical order, not as the skin writes them. The numbers
    // are positions in the core's lists, so an input inserted before the drive moves dsp.input60
    // and this text has to follow.
    EXPECT_EQ(Events(), "A(bypass=dsp.input0,count=89,curve=dsp.output_curve13,drive=dsp.input60,"
                        "limiter=dsp.input88,meter=dsp.private_output28) /A");
}

TEST(SkinVariableNameTest, NamesBecomeCapitalWordsWithTheirSigns)
{
    struct SCase
    {
        const char* name;
        const char* suffix;
        const char* expected;
    };
    // A sign after a letter and before a space or the end becomes a word, which keeps "X- Down"
    // and "X+ Down" apart. A hyphen between letters only separates, a leading minus is dropped,
    // and runs of spaces and brackets shrink to one underscore.
    const SCase cases[] = {
        {"Drive", "_ID", "DRIVE_ID"},
        {"P1 Frequency", "_ID", "P1_FREQUENCY_ID"},
        {"X- Down", "_ID", "X_MINUS_DOWN_ID"},
        {"X+ Down", "_ID", "X_PLUS_DOWN_ID"},
        {"Y-", "_ID", "Y_MINUS_ID"},
        {"Make-up Gain", "_ID", "MAKE_UP_GAIN_ID"},
        {"  Input  EQ (dB) ", "_CURVE_ID", "INPUT_EQ_DB_CURVE_ID"},
        {"-6 dB", "_ID", "6_DB_ID"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.expected, MakeSkinVariableName(c.name, c.suffix)) << c.name;
}
