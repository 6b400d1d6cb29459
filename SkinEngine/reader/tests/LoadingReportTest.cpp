// The loading report: which box, which title, which lines.

#include "SkinEngine/reader/SkinLoadingReport.h"

#include "platform/appkit/Services.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;

namespace {

// Fills a message log, asks for the loading report and compares the modal box that a responder
// captured with the one expected. Each table row gives the messages, the switches for warnings and
// information, the skin path and the box that should follow from them. The responder and its
// button press have to be set up before the report is requested, because the report puts up its
// box within that call. A message is a type and a text, and in the report type 0 reads as an
// error, 1 as a warning and 2 as information.
struct CLogged
{
    int type;
    const char* text;
};

class LoadingReportTest : public Platform::Testing::CPlatformTest
{
};

} // namespace

TEST_F(LoadingReportTest, TheLogDecidesTheBoxAndItsLines)
{
    const std::vector<CLogged> errorAndWarning = {{0, "bad knob"}, {1, "odd size"}, {2, "note"}};
    const std::vector<CLogged> warnings = {{1, "odd size"}, {2, "note"}};
    const std::vector<CLogged> information = {{2, "note"}, {2, "more"}};
    const struct
    {
        const char* name;
        std::vector<CLogged> messages;
        bool warnings;
        bool information;
        // The report shows the last part of the path: "/skins/knob.xml" gives "knob.xml",
        // "/skins/dark/" gives "dark" in spite of its trailing slash, and an empty path gives "the
        // skin".
        const char* path;
        bool shown;
        NSUInteger style;
        const char* title;
        const char* text;
    } cases[] = {
        {"error, warnings off", errorAndWarning, false, false, "/skins/knob.xml", true, NSCriticalAlertStyle,
         "TUIML Loading Error", "There were errors while loading knob.xml:\n- error: bad knob"},
        {"error, all on", errorAndWarning, true, true, "/skins/knob.xml", true, NSCriticalAlertStyle,
         "TUIML Loading Error",
         "There were errors while loading knob.xml:\n- error: bad knob\n- warning: odd size\n- info: note"},
        {"warnings only, warnings off", warnings, false, false, "knob.xml", false, 0, "", ""},
        {"warnings only, warnings on", warnings, true, false, "knob.xml", true, NSWarningAlertStyle, "TUIML Warning",
         "There were warnings while loading knob.xml:\n- warning: odd size"},
        {"information, shown", information, false, true, "/skins/dark/", true, NSInformationalAlertStyle,
         "TUIML Info",
         "Information logged while loading dark:\n- note\n- more\n- Skin loading successful"},
        {"no name", information, true, true, "", true, NSInformationalAlertStyle, "TUIML Info",
         "Information logged while loading the skin:\n- note\n- more\n- Skin loading successful"},
    };
    for (const auto& c : cases)
    {
        CoreUtilities::CMemMessageLog log;
        for (const CLogged& message : c.messages)
            log.Log(message.type, message.text, 0);
        Platform::Testing::CModalResponder responder;
        responder.PressButton(0);
        ShowSkinLoadingReport(log, nullptr, c.warnings, c.information, c.path);
        ASSERT_EQ(responder.GetShown().size(), c.shown ? 1u : 0u) << c.name;
        // None of the rows logs this text itself, so finding it at the end of the log shows that
        // the report added it.
        const bool successLogged = log.GetMessages().back().text == "Skin loading successful";
        // Success depends on the errors and on the warnings that are switched on, not on whether a
        // box appears: the row with warnings switched off shows no box and still logs it.
        EXPECT_EQ(successLogged, log.GetCount(0) == 0 && !(c.warnings && log.GetCount(1) > 0)) << c.name;
        if (!c.shown)
            continue;
        const auto& shown = responder.GetShown()[0];
        EXPECT_TRUE(shown.isAlert) << c.name;
        EXPECT_EQ(shown.style, c.style) << c.name;
        EXPECT_EQ(shown.messageText, c.title) << c.name;
        EXPECT_EQ(shown.informativeText, c.text) << c.name;
    }
}
