#pragma once

// The GoogleTest fixture of tests that use the platform frameworks: virtual
// time from 0, an autorelease pool around the test, and every error the
// frameworks report fails the test, unless the test announced it with
// ExpectError (a part of its text) beforehand; an announced error that never
// came fails the test too. Header only: the frameworks library does not
// depend on the test library.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/Clock.h"
#include "platform/testing/Driver.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

class CPlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetVirtualClock(true, 0.0);
        m_recorder = std::make_unique<CMessageRecorder>([this](const CMessageRecorder::CMessage& message) {
            if (message.level != EMessageLevel::kError)
                return;
            // The first announcement of that text not yet met, else the last.
            SExpected* match = nullptr;
            for (SExpected& expected : m_expected)
            {
                if (message.text.find(expected.part) == std::string::npos)
                    continue;
                match = &expected;
                if (expected.seen == 0)
                    break;
            }
            if (match != nullptr)
            {
                ++match->seen;
                return;
            }
            ADD_FAILURE() << "The frameworks reported: " << message.text;
        });
        m_pool = AutoreleasePoolPush();
    }

    void TearDown() override
    {
        AutoreleasePoolPop(m_pool);
        for (const SExpected& expected : m_expected)
            EXPECT_GT(expected.seen, 0) << "No error reported with \"" << expected.part << "\"";
        m_expected.clear();
        m_recorder.reset();
        SetVirtualClock(false);
    }

    // The next errors holding `part` are expected, not faults.
    void ExpectError(const std::string& part) { m_expected.push_back(SExpected{part, 0}); }
    int CountErrors(const char* part = "") const { return m_recorder->Count(EMessageLevel::kError, part); }
    int CountWarnings(const char* part = "") const { return m_recorder->Count(EMessageLevel::kWarning, part); }

private:
    struct SExpected
    {
        std::string part;
        int seen;
    };

    std::unique_ptr<CMessageRecorder> m_recorder;
    std::vector<SExpected> m_expected;
    void* m_pool = nullptr;
};

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
