// Numbers written and read by the framework string ignore the process locale:
// a host may run with a decimal comma, and a plug-in never calls setlocale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "foundation/core/CharString.h"

using Tavrel::Core::CCharString;

namespace {

class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous != nullptr ? previous : "C";
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "no comma-decimal locale installed";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ("0,5", probe) << "the locale really uses a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

} // namespace

TEST_F(CommaLocale, FormatWritesADecimalPoint)
{
    CCharString text;
    text.Format("%.2f|%g|%d", 1.25, 0.5, 1000);
    EXPECT_STREQ("1.25|0.5|1000", text.GetString());
}

TEST_F(CommaLocale, TextToNumberReadsADecimalPoint)
{
    double value = 0.0;
    ASSERT_TRUE(CCharString("2.75").ToDouble(value));
    EXPECT_EQ(2.75, value);
    double parsed = 0.0;
    EXPECT_EQ(4, CCharString::ParseDouble("-0.5", parsed));
    EXPECT_EQ(-0.5, parsed);
}
