// The MIDI CC settings pane driven as the user drives it, in a window of
// its own: the columns of each flavour, the clamped numbers, the
// all-parameters row, learning one row at a time and the global setting
// that disables the table.

#include "editor/MIDICCSettingsPane.h"

#include "audio/plugin/MIDICCMessage.h"
#include "datamodel/capture/CapturedParam.h"
#include "editor/tests/support/SettingsPaneRig.h"
#include "gui/macos/FrameWindow.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace EditorTests {
namespace {

using Audio::Plugin::CMIDICCSettingsPane;
using Platform::Testing::CMenuResponder;

// Parameters named "P0", "P1", ... over -24 ... 24 dB.
class CParams : public virtual Audio::Plugin::IConstPluginParams
{
public:
    // The parameters are built once here and the list never grows afterwards, so a reference from
    // GetItem stays good for as long as this object lives.
    explicit CParams(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_params.emplace_back(new DataModel::Objects::CCaptureParam);
            DataModel::Objects::CParamInfo& info = m_params.back()->GetInfo();
            info.CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, -24.0, 24.0, 0.0,
                                                         ("P" + std::to_string(i)).c_str(), "dB", ""));
        }
    }
    int GetCount() const override { return static_cast<int>(m_params.size()); }
    // The index is not checked; callers keep it within 0 and GetCount() - 1.
    const Audio::Plugin::IConstPluginParam& GetItem(int index) const override { return *m_params[index]; }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> m_params;
};

// The message, parameters and settings are declared before the window and the pane, so they
// outlive the pane that is built on references to them. TearDown still drops the pane and the
// window by hand, because both have to go before the platform fixture does.
class MIDICCSettingsPaneTest : public Platform::Testing::CPlatformTest
{
protected:
    // Setting i starts on channel 2 with controller 10 + i, so setting 2 has number 12. Channel 2
    // is neither end of a range, which keeps a clamped result of 0, 1 or 16 distinct from an
    // untouched one.
    void SetUp() override
    {
        CPlatformTest::SetUp();
        window = std::make_unique<GUI::CFrameWindow>();
        window->SetSize(Core::C2DSize(900, 700));
        ASSERT_TRUE(window->CreateNative(nullptr));
        for (int i = 0; i < settings.GetCount(); ++i)
        {
            settings.GetItem(i).SetChannel(2);
            settings.GetItem(i).SetNumber(10 + i);
            settings.GetItem(i).SetMin(-24.0);
            settings.GetItem(i).SetMax(24.0);
        }
    }
    void TearDown() override
    {
        // The pane was created inside the window's content, so it goes first.
        pane.reset();
        window.reset();
        CPlatformTest::TearDown();
    }

    // Builds the pane over the shared settings and replaces the previous one, so a reference from
    // an earlier call is dead after the next. The flavour and the size are set before the native
    // controls are created. A flag passed in must outlive the pane.
    CMIDICCSettingsPane& Make(bool output, Audio::Plugin::CBoolSettingValue* useGlobal = nullptr)
    {
        pane = std::make_unique<CMIDICCSettingsPane>(message, params, settings, useGlobal);
        pane->SetOutput(output);
        pane->SetSize(Core::C2DSize(880, 680));
        // A non-fatal check, because ASSERT_TRUE cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(pane->CreateInWidget(Content()));
        return *pane;
    }

    GUI::IWidget& Content() { return *window->GetContent(); }
    NSWindow* Native() { return GUI::OSX::AsWindow(window->GetNativeHandle()); }
    void Click(const GUI::IWidget& widget) { ClickWidget(Native(), Content(), widget); }
    void Type(const GUI::IWidget& field, const std::u16string& text) { TypeIntoField(Native(), Content(), field, text); }
    // Row 0 is the all-parameters row, so parameter i sits in Row(i + 1) while Setting(i) counts
    // from 0: an edit in Row(2) lands in Setting(1).
    const CMIDICCSettingsPane::CRowControls& Row(int index) { return pane->GetRows()[index]; }
    Audio::Plugin::IMIDICCSetting& Setting(int index) { return settings.GetItem(index); }

    Audio::Plugin::CMIDICCMessage message;
    CParams params{4};
    Audio::Plugin::CMIDICCSettings settings{4};
    std::unique_ptr<GUI::CFrameWindow> window;
    std::unique_ptr<CMIDICCSettingsPane> pane;
    CMenuResponder menus;
};

TEST_F(MIDICCSettingsPaneTest, EachFlavourHasItsColumnsAndClampsTheChannelToItsRange)
{
    const struct
    {
        const char* name;
        bool output;
        int columns;
        std::u16string typed;
        int channel;
    } cases[] = {
        {"input: channel 0 is every channel", false, 11, u"0", 0},
        {"output: a typed 0 becomes 1", true, 12, u"0", 1},
        {"input: 17 becomes 16", false, 11, u"17", 16},
        {"output: letters change nothing", true, 12, u"abc", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(c.output);
        EXPECT_EQ(pane->GetColumnCount(), c.columns);
        ASSERT_EQ(pane->GetRows().size(), 5u) << "the all-parameters row and one per parameter";
        // The automation switch is the twelfth column; an input's rows have a null pointer in its
        // place.
        EXPECT_EQ(Row(1).automation != nullptr, c.output);
        Type(*Row(2).channel, c.typed);
        EXPECT_EQ(Setting(1).GetChannel(), c.channel);
        // The settings outlive the pane, so the channel is put back for the next case. Without
        // this the letters case would start at the 16 left by the case before it and not at the 2
        // it expects.
        Setting(1).SetChannel(2);
    }
}

TEST_F(MIDICCSettingsPaneTest, ATypedControllerNumberIsClampedTo127)
{
    Make(false);
    Type(*Row(1).number, u"200");
    EXPECT_EQ(Setting(0).GetNumber(), 127);
    // The number is now 127 from the step before, so a result of 0 shows that the negative text
    // was taken and clamped, not ignored.
    Type(*Row(1).number, u"-5");
    EXPECT_EQ(Setting(0).GetNumber(), 0);
}

TEST_F(MIDICCSettingsPaneTest, TheResponseListsNameCurveZeroAfterTheFlavour)
{
    const struct
    {
        const char* name;
        bool output;
        const char* first;
        const char* last;
    } cases[] = {
        {"input", false, "Fast 5", "Slow 5"},
        {"output", true, "Slow 5", "Fast 5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before leaves the curve at 0, so it is moved back before the next pane is
        // built.
        Setting(0).SetCurve(DataModel::Objects::kParamValueCurveLinear);
        Make(c.output);
        // The responder keeps the menus of earlier cases, so the new one is counted from here.
        const std::size_t shown = menus.GetShown().size();
        // The answer has to be waiting before the click that opens the menu.
        menus.Choose({0});
        Click(*Row(1).curve);
        ASSERT_EQ(menus.GetShown().size(), shown + 1);
        const std::vector<std::string>& items = menus.GetShown().back();
        ASSERT_EQ(items.size(), 13u);
        // The names run in opposite directions but the positions do not: curve 0 reads "Fast 5"
        // for an input and "Slow 5" for an output.
        EXPECT_EQ(items.front(), c.first);
        EXPECT_EQ(items.back(), c.last);
        EXPECT_EQ(Setting(0).GetCurve(), 0) << "the top item is curve 0";
    }
}

TEST_F(MIDICCSettingsPaneTest, OpeningChangesNoSettingAndTheAllParametersRowStartsAtItsDefaults)
{
    // Gives one setting values of its own, so that a pane writing its all-parameters defaults into
    // the table would show up in the comparison below.
    Setting(2).SetMIDIEnabled(true);
    Setting(2).SetCurve(3);
    std::vector<Audio::Plugin::CMIDICCSetting> before;
    for (int i = 0; i < settings.GetCount(); ++i)
        before.emplace_back(Setting(i));
    Make(true);
    for (int i = 0; i < settings.GetCount(); ++i)
        EXPECT_TRUE(Audio::Plugin::CMIDICCSetting(Setting(i)) == before[i]) << "setting " << i;
    // The settings are all on channel 2, so a "1" here shows that the row does not take its value
    // from them.
    EXPECT_EQ(FieldText(*Row(0).channel), "1") << "the output flavour's lowest channel";
    EXPECT_FALSE(Row(0).midi->IsChecked());
    EXPECT_EQ(Row(0).curve->GetSelectedItem(), DataModel::Objects::kParamValueCurveLinear);
}

TEST_F(MIDICCSettingsPaneTest, TheAllParametersChannelSetsEveryRowAndARowEditDoesNotFlowBack)
{
    Make(false);
    Type(*Row(0).channel, u"5");
    for (int i = 0; i < settings.GetCount(); ++i)
    {
        EXPECT_EQ(Setting(i).GetChannel(), 5) << "setting " << i;
        EXPECT_EQ(FieldText(*Row(i + 1).channel), "5");
    }
    // Row 3 belongs to setting 2; its neighbour, setting 1, has to keep the 5.
    Type(*Row(3).channel, u"9");
    EXPECT_EQ(Setting(2).GetChannel(), 9);
    EXPECT_EQ(Setting(1).GetChannel(), 5);
    EXPECT_EQ(FieldText(*Row(0).channel), "5");

    // A switch of the row sets its column everywhere too.
    Click(*Row(0).midi);
    for (int i = 0; i < settings.GetCount(); ++i)
        EXPECT_TRUE(Setting(i).IsMIDIEnabled()) << "setting " << i;
}

TEST_F(MIDICCSettingsPaneTest, LearnCopiesTheLastMessageAtOnceAndOnlyOneRowLearns)
{
    // The message is filled before the pane exists, so the values can only reach the setting
    // through the click on Learn.
    message.SetChannel(9);
    message.SetNumber(33);
    Make(false);
    Click(*Row(1).learn);
    EXPECT_TRUE(Row(1).learn->IsChecked());
    EXPECT_EQ(Setting(0).GetChannel(), 9) << "copied at once, before any new message";
    EXPECT_EQ(Setting(0).GetNumber(), 33);

    Click(*Row(3).learn);
    EXPECT_TRUE(Row(3).learn->IsChecked());
    EXPECT_FALSE(Row(1).learn->IsChecked()) << "row 1 stops learning";
    EXPECT_EQ(Setting(2).GetChannel(), 9);
    EXPECT_EQ(Setting(2).GetNumber(), 33);

    message.SetChannel(4);
    message.SetNumber(71);
    EXPECT_EQ(Setting(2).GetChannel(), 4) << "the learning row follows every message";
    EXPECT_EQ(Setting(2).GetNumber(), 71);
    EXPECT_EQ(FieldText(*Row(3).number), "71");
    EXPECT_EQ(Setting(0).GetChannel(), 9) << "the row that stopped keeps what it learned";
    EXPECT_EQ(Setting(0).GetNumber(), 33);

    // A second click on the learning row switches it off, with no other row taking over.
    Click(*Row(3).learn);
    message.SetNumber(5);
    EXPECT_EQ(Setting(2).GetNumber(), 71) << "switched off, the row keeps its value";
}

TEST_F(MIDICCSettingsPaneTest, UseGlobalSettingDisablesEveryControlButItself)
{
    Audio::Plugin::CBoolSettingValue useGlobal(true);
    Make(true, &useGlobal);
    ASSERT_NE(pane->GetUseGlobalCheckBox(), nullptr);
    // Null pointers are left out, since a row does not have all eight controls in every flavour.
    auto controls = [this] {
        std::vector<const Core::IEnable*> all;
        for (const auto& row : pane->GetRows())
            for (const Core::IEnable* control :
                 std::initializer_list<const Core::IEnable*>{row.automation, row.midi, row.channel, row.number,
                                                             row.learn, row.curve, row.minimum, row.maximum})
                if (control != nullptr)
                    all.push_back(control);
        return all;
    };
    // The all-parameters row has four of the eight controls and each of the four output rows has
    // all eight: 4 + 32 = 36.
    EXPECT_EQ(controls().size(), 4u + 4u * 8u);
    for (const Core::IEnable* control : controls())
        EXPECT_FALSE(control->IsEnabled());
    EXPECT_TRUE(pane->GetUseGlobalCheckBox()->IsEnabled());
    EXPECT_TRUE(pane->GetUseGlobalCheckBox()->IsChecked());

    // The same pane is checked again without a rebuild, so the table has to follow the flag while
    // it is open.
    Click(*pane->GetUseGlobalCheckBox());
    EXPECT_FALSE(useGlobal.GetValue());
    for (const Core::IEnable* control : controls())
        EXPECT_TRUE(control->IsEnabled());

    // The flag is a local that ends before TearDown runs, so the pane holding its address is
    // dropped here.
    pane.reset();
    Make(true);
    EXPECT_EQ(pane->GetUseGlobalCheckBox(), nullptr) << "no flag, no check box";
}

TEST_F(MIDICCSettingsPaneTest, OnlyRowsWithBothASettingAndAParameterAreShown)
{
    // Two settings against four parameters leave two full pairs, and the all-parameters row makes
    // three.
    settings.SetCount(2);
    Make(false);
    EXPECT_EQ(pane->GetRows().size(), 3u);
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel
