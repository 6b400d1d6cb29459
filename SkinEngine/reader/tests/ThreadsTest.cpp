// Passes on several threads, and the locale a pass reads numbers in.

#include "support/ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Reads the attribute "v" with the C library, as a handler would.
class CNumberReader
{
public:
    // strtod takes its decimal point from the calling thread's locale: with a decimal comma, "0.5"
    // would stop at the point and give 0. The probe runs inside the handler, and so in the middle
    // of a pass.
    bool Read(const Containers::IConstNamedAttributes& attributes)
    {
        m_value = std::strtod(attributes.GetValue("v"), nullptr);
        if (m_probe)
            m_probe();
        return true;
    }
    double m_value = 0.0;
    std::function<void()> m_probe;
};

// The command keeps a pointer to reader, which must live as long as the parser may meet an N.
void Register(CSkinParser& parser, CNumberReader& reader)
{
    parser.AddElementStartHandler(
        "N", new Core::TArgReturnCommand<CNumberReader, bool, const Containers::IConstNamedAttributes&>(
                 &reader, &CNumberReader::Read));
}

// The process in a locale with a decimal comma for the scope.
class CCommaLocale
{
public:
    CCommaLocale()
    {
        // With a null name setlocale only reports the current locale. A later call may overwrite
        // the returned text, so it is copied before the locale is changed.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous != nullptr ? previous : "C";
        // Null means the locale does not exist here, and the old one then stays in force.
        m_installed = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CCommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool IsInstalled() const { return m_installed; }

private:
    std::string m_previous;
    bool m_installed;
};

} // namespace

TEST(SkinReaderThreadsTest, PassesOnTwoThreadsOverlapAndEachReadsItsOwnSkin)
{
    CScratchFolder folder;
    // The 200 rounds run $index$ from 0 to 199, so the last v is 199/2 = 99.5.
    const std::string skin = "<SKIN><TEMPLATE id=\"T\"><A i=\"$i$\"/></TEMPLATE>"
                             "<REPEAT count=\"200\"><VARIABLE id=\"v\" formula=\"$index$/2\" override=\"true\"/>"
                             "<T i=\"$v$\"/></REPEAT></SKIN>";
    const std::string path = folder.Write("skin.xml", skin);
    std::atomic<int> failures{0};
    // Every pass builds its own log, parser and recorder. The threads share only the skin text and
    // its path, which they read, and the atomic counter.
    auto run = [&](bool fromFile) {
        for (int pass = 0; pass < 20; ++pass)
        {
            CoreUtilities::CMemMessageLog log;
            CSkinParser parser(&log);
            CElementRecorder recorder;
            recorder.Register(parser, {"A"});
            // SKIN gets a handler that records nothing, which keeps it out of the event count.
            recorder.Ignore(parser, {"SKIN"});
            const bool ok = fromFile ? parser.ParseFile(path.c_str()) : parser.ParseText(skin.c_str());
            // 200 As give 400 events, a start and an end each, so the last start is at index 398.
            if (!ok || recorder.GetEvents().size() != 400u || recorder.GetEvents()[398] != "A(i=99.5)" ||
                log.GetCount() != 0)
                ++failures;
        }
    };
    std::thread first(run, true);
    std::thread second(run, false);
    // Both threads use this function's locals by reference, so they have to end before it returns.
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(SkinReaderThreadsTest, APassReadsNumbersInTheClassicLocaleOnItsOwnThreadOnly)
{
    CCommaLocale comma;
    if (!comma.IsInstalled())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CNumberReader reader;
    Register(parser, reader);
    // While the pass runs, another thread still sees the process's locale.
    std::string otherThreadPoint;
    // Joined at once, so the other thread looks while the handler is still running and its string
    // is complete before the test reads it.
    reader.m_probe = [&otherThreadPoint] {
        std::thread other([&otherThreadPoint] { otherThreadPoint = std::localeconv()->decimal_point; });
        other.join();
    };
    EXPECT_TRUE(parser.ParseText("<SKIN><N v=\"0.5\"/></SKIN>"));
    EXPECT_DOUBLE_EQ(reader.m_value, 0.5);
    EXPECT_EQ(otherThreadPoint, ",");
    // And after it this thread is back in its locale.
    EXPECT_DOUBLE_EQ(std::strtod("0,25", nullptr), 0.25);
}
