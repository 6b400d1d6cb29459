// Skins made to hurt the reader: each fails quickly with a message naming
// the cause, fetches nothing, and leaves the reader usable.

#include "support/ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// A TCP listener on a free local port that accepts and closes every
// connection made to it (so a reader that connects fails at once instead of
// waiting for an answer) and counts them.
class CListener
{
public:
    // The socket is listening and its port known before the thread starts, so GetPort is valid as
    // soon as the object exists.
    CListener()
    {
        // Non-blocking, so that accept returns at once if a connection vanished after poll
        // reported it; a blocking accept could hold the thread and with it the destructor.
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free one, which keeps parallel test runs from colliding.
        // The choice is read back with getsockname below.
        address.sin_port = 0;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 16);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop)
            {
                pollfd waiting{m_socket, POLLIN, 0};
                // Waits at most 10 ms, so the loop looks at the stop flag often enough for the
                // destructor to return promptly.
                if (poll(&waiting, 1, 10) <= 0)
                    continue;
                const int connection = accept(m_socket, nullptr, nullptr);
                if (connection < 0)
                    continue;
                close(connection);
                ++m_connections;
            }
        });
    }
    ~CListener()
    {
        // The order is fixed: the flag ends the loop, join waits for it, and only then is the
        // socket closed, since the thread polls it until its last round. Destroying a thread that
        // was not joined would end the program.
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }

    int GetPort() const { return m_port; }
    int CountConnections() const { return m_connections; }

private:
    int m_socket = -1;
    int m_port = 0;
    // Both are shared between the thread and the test, hence atomic; the socket and the port are
    // set before the thread starts and not changed after.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// Replaces each marker: with port 4242, "@PORT@ and @PORT@" becomes "4242 and 4242". The search
// restarts from the beginning after each replacement and ends because digits never form a new
// marker.
std::string WithPort(const std::string& text, int port)
{
    std::string result = text;
    const std::string marker = "@PORT@";
    for (std::size_t at = result.find(marker); at != std::string::npos; at = result.find(marker))
        result.replace(at, marker.size(), std::to_string(port));
    return result;
}

class HostileSkinTest : public CReaderTest
{
protected:
    // Only A is watched, so the expected events stay short: "A /A" means that the start and the
    // end of one A were reported, whatever else the skin holds.
    HostileSkinTest() { Watch({"A"}); }

    // Parses the file, expecting a false pass and an error holding `cause`.
    // A pass that never stops is caught by the test's time-out; the cause
    // shows which limit ended it.
    void ExpectRefused(const std::string& path, const std::string& cause, const std::string& events = "A /A")
    {
        // The parser is reused between skins, so messages and events of the one before must not
        // count for this one.
        m_log.Clear();
        m_recorder.Clear();
        const bool result = m_parser.ParseFile(path.c_str());
        EXPECT_FALSE(result) << path;
        bool named = false;
        // One error holding the cause is enough, but none may be an internal error: the refusal
        // has to come from a limit, not from something that broke on the way.
        for (const std::string& error : Messages(0))
        {
            named = named || error.find(cause) != std::string::npos;
            EXPECT_EQ(error.find("Internal error"), std::string::npos) << path;
        }
        EXPECT_TRUE(named) << path << " should report \"" << cause << "\": " << ::testing::PrintToString(Messages());
        // By default a skin ends with an A after the offending part, so "A /A" proves that reading
        // went on past it. An empty string means the pass ended before any A.
        EXPECT_EQ(Events(), events) << path;
    }

    // The reader is still sound after a refused skin.
    void ExpectUsable()
    {
        // Uses the same parser that just refused a skin, so state left over from that pass, such
        // as open elements or a spent budget, would show here.
        m_recorder.Clear();
        EXPECT_TRUE(m_parser.ParseText("<SKIN><A/></SKIN>")) << ::testing::PrintToString(Messages());
        EXPECT_EQ(Events(), "A /A");
    }

    CScratchFolder m_folder;
};

} // namespace

TEST_F(HostileSkinTest, IncludesOfItselfDevicesPipesAndFoldersAreRefused)
{
    // Opening a pipe that nobody writes to normally blocks, and a device like /dev/zero never
    // ends, so both must be refused by their file type instead of by reading them.
    const std::string pipe = m_folder.GetPath() + "/pipe.xml";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The pipe is named relative to the skin, so the skin has to lie in the same folder.
    const std::string pipeSkin = m_folder.Write("pipe_skin.xml", "<SKIN><INCLUDE file=\"pipe.xml\"/><A/></SKIN>");
    const struct
    {
        std::string path;
        std::string cause;
    } cases[] = {
        {Fixture("self_include.xml"), "self_include.xml' is already being read (the includes form a cycle)"},
        {Fixture("cycle_a.xml"), "cycle_a.xml' is already being read"},
        {Fixture("include_device.xml"), "/dev/zero: not a regular file"},
        {Fixture("include_directory.xml"), "sub: not a regular file"},
        {pipeSkin, "pipe.xml: not a regular file"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.path, c.cause);
    ExpectUsable();
}

TEST_F(HostileSkinTest, IncludesNestedBeyondTheirDepthAreRefused)
{
    // level0 includes level1 ... each a different document.
    const int levels = 40;
    for (int i = 0; i < levels; ++i)
        m_folder.Write("level" + std::to_string(i) + ".xml",
                       i == 0 ? "<SKIN><INCLUDE file=\"level1.xml\"/><A/></SKIN>"
                              : "<PART><INCLUDE file=\"level" + std::to_string(i + 1) + ".xml\"/></PART>");
    // level1 to level32 are the 32 nested includes allowed; level33 is the first one too many. The
    // 40 files leave room beyond the limit, and the A in level0 is still read because only the
    // include is refused.
    ExpectRefused(m_folder.GetPath() + "/level0.xml", "level33.xml' would nest includes more than 32 deep");
    ExpectUsable();
}

// The fixtures get the listener's real port written into them, so an attempt to fetch over the
// network would reach it and be counted.
TEST_F(HostileSkinTest, EntitiesAndDocumentTypesNeverReachTheNetworkOrOtherFiles)
{
    CListener listener;
    // The events show where each pass ended: the first and third before any A, the second after
    // the start of A but before its end.
    const struct
    {
        const char* fixture;
        const char* cause;
        const char* events;
    } cases[] = {
        {"billion_laughs.xml", "entity expansions", ""},
        {"external_entities.xml", "external entity '/etc/hostname'", "A"},
        {"external_parameter_entity.xml", "external entity 'http://127.0.0.1:", ""},
    };
    for (const auto& c : cases)
    {
        const std::string path =
            m_folder.Write(c.fixture, WithPort(ReadText(Fixture(c.fixture)), listener.GetPort()));
        ExpectRefused(path, c.cause, c.events);
    }
    // A document type naming a DTD is sound: the DTD is simply not read.
    m_recorder.Clear();
    const std::string dtd =
        m_folder.Write("external_dtd.xml", WithPort(ReadText(Fixture("external_dtd.xml")), listener.GetPort()));
    EXPECT_TRUE(m_parser.ParseFile(dtd.c_str())) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Events(), "A /A");

    // Checked once after all the skins, the accepted one included, so it covers every pass above.
    EXPECT_EQ(listener.CountConnections(), 0);
    ExpectUsable();
}

TEST_F(HostileSkinTest, DefinitionLoopsAndOverlongChainsAreRefusedAtTheElement)
{
    ExpectRefused(Fixture("define_loop.xml"), "X: element definitions form a loop (X -> Y -> X)");

    // D1 -> D2 -> ... -> D17 -> A: one link too many; D2's chain is short
    // enough.
    std::string skin = "<SKIN><DEFINE>";
    // D1 needs 17 links to reach A and is refused, whereas D2 needs 16 and just fits. The one A
    // reported is therefore D2's, and it carries base_type=D3, the attribute from D2's own
    // definition.
    for (int i = 1; i <= 17; ++i)
        skin += "<D" + std::to_string(i) + " base_type=\"" + (i < 17 ? "D" + std::to_string(i + 1) : "A") + "\"/>";
    skin += "</DEFINE><D1/><D2/></SKIN>";
    ExpectRefused(m_folder.Write("chain.xml", skin), "D1: element definitions nested more than 16 deep",
                  "A(base_type=D3) /A");
    ExpectUsable();
}

TEST_F(HostileSkinTest, ElementsBeyondTheOpenLimitAreSkippedWithTheirEnds)
{
    ExpectRefused(Fixture("deep_nesting.xml"), "more than 256 open elements");

    // Templates that each use the next one nest their output as deep.
    std::string chain = "<SKIN><TEMPLATE id=\"T300\"><A/></TEMPLATE>";
    // T0 uses T1 and so on up to T300, so a single use opens some 300 elements although the
    // document itself is nearly flat. The A in T300 lies beyond the limit; the one reported is the
    // A after T0.
    for (int i = 299; i >= 0; --i)
        chain += "<TEMPLATE id=\"T" + std::to_string(i) + "\"><T" + std::to_string(i + 1) + "/></TEMPLATE>";
    chain += "<T0/><A/></SKIN>";
    ExpectRefused(m_folder.Write("chain.xml", chain), "more than 256 open elements");
    ExpectUsable();
}

TEST_F(HostileSkinTest, APartSkippedForItsDepthThatNestsAsDeepAgainEndsThePass)
{
    // The limit counts SKIN as well: 511 G elements make 512 levels, twice the open limit of 256,
    // and are still skipped, while 512 make 513 and stop the pass.
    struct SCase
    {
        int depth;
        bool stopped;
    };
    // While SKIN and the G elements nest at most twice the open limit deep,
    // the deep part is skipped and reading goes on after it; past it, up to
    // what a document of 8 MiB can nest, reading stops at once.
    const SCase cases[] = {{300, false}, {511, false}, {512, true}, {600, true}, {1100000, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.depth);
        std::string skin = "<SKIN>";
        // Each level takes 7 characters, 3 to open and 4 to close, so the largest case comes to
        // 7.7 million and stays under 8 MiB.
        skin.reserve(static_cast<std::size_t>(c.depth) * 7 + 32);
        for (int i = 0; i < c.depth; ++i)
            skin += "<G>";
        for (int i = 0; i < c.depth; ++i)
            skin += "</G>";
        skin += "<A/></SKIN>";
        const std::string path = m_folder.Write("deep.xml", skin);
        if (c.stopped)
        {
            ExpectRefused(path, "More than 512 nested elements: the skin is not read further", "");
            // The number of errors does not grow with the depth: 1100000 levels log no more than
            // 512 do.
            EXPECT_EQ(2u, Messages(0).size()) << ::testing::PrintToString(Messages(0));
        }
        else
            ExpectRefused(path, "G: more than 256 open elements; deeper elements are skipped");
    }
    ExpectUsable();
}

// The first skin repeats an unknown tag; the second branches in two at each level down to 128, a
// tree far too large to finish. Both passes have to be ended by a limit, while their log stays
// short.
TEST_F(HostileSkinTest, AMessageRepeatedWithoutEndIsLoggedAFewTimesAndCounted)
{
    struct SCase
    {
        const char* skin;
        int type;
        std::string message;
    };
    const SCase cases[] = {
        {"<SKIN><REPEAT count=\"2000000000\"><Q/></REPEAT></SKIN>", 2, "Skipping 'Q': unknown tag"},
        // Every use instantiates itself twice, until 128 are live.
        {"<SKIN><TEMPLATE id=\"T\"><T/><T/></TEMPLATE><T/></SKIN>", 1,
         "Recursion detected: 'T has been recursively instantiated more than 128 times."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin);
        m_log.Clear();
        EXPECT_FALSE(m_parser.ParseText(c.skin));
        int shown = 0;
        long leftOut = 0;
        // Start of the closing line, for example "Skipping 'Q': unknown tag (150000 more of this
        // message left out)". The number is read right after the bracket and the rest is compared
        // from the next space on.
        const std::string summary = c.message + " (";
        for (const std::string& line : Messages(c.type))
        {
            if (line == c.message)
                ++shown;
            else if (line.compare(0, summary.size(), summary) == 0)
            {
                EXPECT_EQ(0, leftOut) << "one line tells what was left out";
                leftOut = std::stol(line.substr(summary.size()));
                EXPECT_EQ(" more of this message left out)", line.substr(line.find(' ', summary.size())));
            }
        }
        EXPECT_EQ(CRepeatLimitedLog::kShownRepeats, shown);
        // Shows that the repeats were counted and not merely dropped.
        EXPECT_GT(leftOut, 100000);
        EXPECT_LT(m_log.GetCount(), 10) << ::testing::PrintToString(Messages());
    }
    ExpectUsable();
}

TEST_F(HostileSkinTest, GrowingValuesStopAtTheAttributeLimit)
{
    // Eight characters doubled 17 times make exactly 1 MiB, so the 18th doubling is the first to
    // exceed it. Without the limit, 40 doublings would ask for 8 TiB.
    std::string doubling = "<SKIN><VARIABLE id=\"a\" value=\"xxxxxxxx\"/>";
    for (int i = 0; i < 40; ++i)
        doubling += "<VARIABLE id=\"a\" value=\"$a$$a$\" override=\"true\"/>";
    doubling += "<A/></SKIN>";

    // Each template passes its parameter on doubled to the next one.
    std::string templates = "<SKIN><TEMPLATE id=\"T40\"><B p=\"$p$\"/></TEMPLATE>";
    for (int i = 39; i >= 0; --i)
        templates += "<TEMPLATE id=\"T" + std::to_string(i) + "\"><T" + std::to_string(i + 1) +
                     " p=\"$p$$p$\"/></TEMPLATE>";
    templates += "<T0 p=\"xxxxxxxx\"/><A/></SKIN>";

    // Both skins still report the A at their end: the oversized value is refused, but the pass
    // goes on.
    ExpectRefused(m_folder.Write("doubling.xml", doubling), "is longer than 1 MiB after expansion");
    ExpectRefused(m_folder.Write("templates.xml", templates), "is longer than 1 MiB");
    ExpectUsable();
}

TEST_F(HostileSkinTest, APassStopsAfterItsElementBudget)
{
    // Q is set to be ignored, so the expected events stay empty as long as the final A is not
    // reached.
    m_recorder.Ignore(m_parser, {"Q"});
    // Two billion plays in one loop, and a billion spread over three nested loops of 1000. Each
    // count is moderate in the second skin, so the budget has to be kept for the whole pass and
    // not per REPEAT.
    const char* const skins[] = {
        "<SKIN><REPEAT count=\"2000000000\"><Q/></REPEAT><A/></SKIN>",
        "<SKIN><REPEAT count=\"1000\"><REPEAT count=\"1000\"><REPEAT count=\"1000\"><Q/></REPEAT></REPEAT></REPEAT>"
        "<A/></SKIN>",
    };
    int index = 0;
    for (const char* skin : skins)
        ExpectRefused(m_folder.Write("budget" + std::to_string(index++) + ".xml", skin),
                      "More than 1000000 element starts and REPEAT plays in one pass", "");

    // Templates that fan out tenfold per level.
    std::string fan = "<SKIN><TEMPLATE id=\"F0\"><Q/></TEMPLATE>";
    // Each template uses the one below it ten times, so F9 stands for 10^9 Q elements from a short
    // text. It nests only ten templates deep and none uses itself, so neither the depth nor the
    // recursion limit can end it, only the budget.
    for (int i = 1; i <= 9; ++i)
    {
        fan += "<TEMPLATE id=\"F" + std::to_string(i) + "\">";
        for (int j = 0; j < 10; ++j)
            fan += "<F" + std::to_string(i - 1) + "/>";
        fan += "</TEMPLATE>";
    }
    fan += "<F9/><A/></SKIN>";
    ExpectRefused(m_folder.Write("fan.xml", fan), "More than 1000000 element starts", "");
    ExpectUsable();
}
