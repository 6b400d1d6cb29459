#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamTextTemplates.h"
#include "datamodel/objects/ValueToTextConverters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::DataModel::Objects;

namespace {

class CCounter : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

std::string Text(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, text);
    EXPECT_NE(text, nullptr);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// A gain description: -60..12 dB, default 0, with its default converter.
CParamInfo GainInfo()
{
    return CParamInfo(kParamTypeReal, -60, 12, 0, "Gain", "dB", "Output level");
}

TEST(ParamDataToTextTest, PlaceholdersShowTheDescription)
{
    struct
    {
        const char* textTemplate;
        const char* format;
        double value;
        const char* expected;
    } const cases[] = {
        {"{text_value} {unit}", "%.1f", -3, "-3.00 dB"}, // text_value uses the description's converter
        {"{value} {unit}", "%.1f", -3, "-3.0 dB"},
        {"{name}: {value} [{min}..{max}]", "%.1f", 0, "Gain: 0.0 [-60.0..12.0]"},
        {"{default}|{comment}", "%.0f", 5, "0|Output level"},
        {"{gain} {value}", "%.1f", 1, "{gain} 1.0"},
        {"{{name}", "%.1f", 1, "{name}"},
        {"{Name}{unit", "%.1f", 1, "{Name}{unit"},
        {"", "%.1f", 1, ""},
    };
    for (const auto& c : cases)
    {
        CParamDataToText converter(c.format, false, c.textTemplate);
        converter.SetParamInfo(GainInfo());
        EXPECT_EQ(Text(converter, c.value), c.expected) << c.textTemplate;
    }
}

TEST(ParamDataToTextTest, NumberSettingsApplyToMinMaxAndDefault)
{
    CParamInfo info(kParamTypeReal, 20, 20000, 1000, "Frequency", "Hz", nullptr);
    CParamDataToText converter("%.1f", true, "{min}..{max} ({default}{unit}) {text_value}");
    converter.SetAddSpaceAfterValue(true);
    converter.SetParamInfo(info);
    // {text_value} keeps the description's own number settings.
    EXPECT_EQ(Text(converter, 1500), "20.0 ..20.0 k (1.0 kHz) 1500.00");
    EXPECT_EQ(Text(CParamDataToText("%.1f", false, "{comment}"), 0), "");
}

TEST(ParamDataToTextTest, NoUnitLeavesTheSpace)
{
    CParamDataToText converter("%.1f", false, "{text_value} {unit}");
    converter.SetParamInfo(CParamInfo(kParamTypeReal, -60, 12, 0, "Gain", nullptr, nullptr));
    EXPECT_EQ(Text(converter, -3), "-3.00 ");
}

TEST(ParamDataToTextTest, InitialDescriptionBeforeSetParamInfo)
{
    CParamDataToText converter("%.1f", false, "[{name}][{unit}][{comment}] {min}..{max}/{default} {text_value}");
    EXPECT_EQ(Text(converter, 0.5), "[][][] 0.0..0.0/0.0 0.50");
}

TEST(ParamDataToTextTest, EnumerationDescription)
{
    CParamInfo info(kParamTypeInteger, 0, 1, 0, "Bypass", nullptr, nullptr, new CEnumToText("Off;On", 0));
    CParamDataToText converter("%.0f", false, "{text_value}");
    converter.SetParamInfo(info);
    EXPECT_EQ(Text(converter, 1), "On");
    EXPECT_EQ(Text(converter, 0), "Off");

    double value = -1;
    EXPECT_TRUE(converter.TextToValue("On", value));
    EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_TRUE(converter.TextToValue("1", value)); // the enumeration's number fallback
    EXPECT_DOUBLE_EQ(value, 1);
    value = -1;
    EXPECT_FALSE(converter.TextToValue("Maybe", value));
    EXPECT_DOUBLE_EQ(value, -1);

    // The converter holds a copy: changing the original description later
    // does not reach it until SetParamInfo is called again.
    info.SetValueToText(new CEnumToText("Aus;Ein", 0), true);
    EXPECT_EQ(Text(converter, 1), "On");
    converter.SetParamInfo(info);
    EXPECT_EQ(Text(converter, 1), "Ein");
}

TEST(ParamDataToTextTest, TextToValueFallsBackToTheDescriptionType)
{
    // A description whose converter refuses everything but its off text.
    CParamInfo info(kParamTypeBoolean, 0, 1, 0, "Enable", nullptr, nullptr,
                    new CParamValueToTextWithOffThreshold(0, "%.0f", "Off", false, "{value}"));
    CParamDataToText converter("%.0f", false, "{text_value}");
    converter.SetParamInfo(info);
    double value = -1;
    EXPECT_TRUE(converter.TextToValue("Off", value));
    EXPECT_DOUBLE_EQ(value, 0);
    EXPECT_TRUE(converter.TextToValue("yes", value)); // boolean words of the type
    EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_FALSE(converter.TextToValue("maybe", value));
}

TEST(ParamDataToTextTest, SetParamInfoFiresTheChangeEvent)
{
    CParamDataToText converter("%.1f", false, "{name}");
    CCounter counter;
    converter.GetChangedEvent().Connect(counter);
    const CParamInfo info = GainInfo();
    converter.SetParamInfo(info);
    EXPECT_EQ(counter.count, 1);
    converter.SetParamInfo(info);
    EXPECT_EQ(counter.count, 2);
    converter.SetTemplate("{unit}");
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(Text(converter, 0), "dB");
}

TEST(ParamDataToTextTest, CloneStartsWithTheInitialDescription)
{
    CParamDataToText converter("%.1f", false, "{name} {value} {unit} {max}");
    converter.SetSignificantDigits(2);
    converter.SetParamInfo(GainInfo());
    CCounter counter;
    converter.GetChangedEvent().Connect(counter);

    std::unique_ptr<IParamValueToText> clone(converter.Clone());
    auto* copy = dynamic_cast<CParamDataToText*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(*copy, 1.234), " 1.2  0.0");
    EXPECT_EQ(Text(converter, 1.234), "Gain 1.2 dB 12.0");

    copy->SetParamInfo(GainInfo());
    EXPECT_EQ(counter.count, 0);
    converter.SetTemplate("{value}");
    EXPECT_EQ(Text(*copy, 1.234), "Gain 1.2 dB 12.0");
}

TEST(ParamDataToTextTest, SameTextsUnderAGermanProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CParamDataToText converter("%.1f", false, "{name}: {text_value} [{min}..{max}]");
    converter.SetParamInfo(GainInfo());
    EXPECT_EQ(Text(converter, -1.5), "Gain: -1.50 [-60.0..12.0]");
    double value = 0;
    EXPECT_TRUE(converter.TextToValue("-2.5", value));
    EXPECT_DOUBLE_EQ(value, -2.5);
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
