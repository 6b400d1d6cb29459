// The transport view a filter gets for one block, over the host's transport
// queries: positions, tempo and meter as the host answers them, and what a
// host that cannot answer gives.

#include "formats/rtas/RTASTransportInfo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace TavrelExt {
namespace RTASPlugin {
namespace {

// The library's part of an instance, enough to reach its host.
class CBareProcess : public CEffectProcess
{
public:
    // Left empty because the tests send no audio through the process and use it only as the way
    // from the transport access to the host.
    void Render(float**, float**, int32_t) override {}
};

// Ticks in one quarter note. The host counts musical positions in ticks and the view answers in
// quarter notes, so 2880000 ticks come back as 3.0.
const int64_t kQuarter = 960000;

// A default state with only the playing flag raised. Tempo 120 and 4/4 come from the defaults, so
// a row that expects anything else has to set it below.
STransportState Playing()
{
    STransportState state;
    state.playing = true;
    return state;
}

TEST(RTASTransportInfoTest, AnswersFollowTheHostsTransport)
{
    struct CCase
    {
        const char* name;
        // The host state and the sample rate are the input of a row. The fields from the tempo on
        // are the answers expected for them.
        STransportState host;
        double sampleRate;
        double tempo;
        int numerator;
        int denominator;
        bool playing;
        bool looping;
        int64_t samplePosition;
        // Seconds, the sample position divided by the sample rate: 72000 at 48000 gives 1.5. With
        // a rate of 0 the answer is 0 while the sample position is still reported. The bar and
        // loop fields below count quarter notes instead.
        double timePosition;
        double quarterNotes;
        double barStart;
        double loopStart;
        double loopEnd;
    };
    // The lines after the table fill in host values by row number, so a row put in anywhere but at
    // the end shifts those numbers and pairs states with the wrong expectations.
    CCase cases[] = {
        {"stopped at the start", STransportState(), 48000, 120, 4, 4, false, false, 0, 0, 0, 0, 0, 0},
        {"three quarter notes in", Playing(), 48000, 120, 4, 4, true, false, 72000, 1.5, 3.0, 0, 0, 0},
        {"beat 3 of bar 1", Playing(), 48000, 120, 4, 4, true, false, 51000, 1.0625, 2.125, 0, 0, 0},
        {"beat 2 of bar 2", Playing(), 48000, 120, 4, 4, true, false, 120000, 2.5, 5.2083333333333333, 4.0, 0, 0},
        {"a loop from 2 to 6", Playing(), 44100, 90, 3, 4, true, true, 0, 0, 0, 0, 2.0, 6.0},
        {"a loop that is off", STransportState(), 44100, 90, 3, 4, false, false, 0, 0, 0, 0, 1.5, 2.5},
        {"a host without loop support", Playing(), 44100, 120, 4, 4, true, false, 0, 0, 0, 0, 0, 0},
        {"sample rate 0", Playing(), 0, 120, 4, 4, true, false, 96000, 0, 0, 0, 0, 0},
        {"stopped elsewhere", STransportState(), 48000, 120, 6, 8, false, false, 24000, 0.5, 0, 0, 0, 0},
        {"a host that answers nothing", Playing(), 48000, 0, 0, 0, false, false, 0, 0, 0, 0, 0, 0},
        {"no bar and beat", Playing(), 48000, 120, 4, 4, true, false, 72000, 1.5, 3.0, 0, 0, 0},
    };
    // Positions as the host has them.
    cases[1].host.playingSamplePosition = 72000;
    cases[1].host.tickPosition = 2880000;
    cases[1].host.beat = 4;
    cases[2].host.playingSamplePosition = 51000;
    cases[2].host.tickPosition = 2040000;
    // Beats count from 1, so beat 3 lies two quarter notes into the bar, and 120000 ticks add
    // 0.125. Taken from the position 2.125, that leaves the bar start at 0.
    cases[2].host.beat = 3;
    cases[2].host.ticksIntoBeat = 120000;
    cases[3].host.playingSamplePosition = 120000;
    cases[3].host.tickPosition = 5000000;
    cases[3].host.bar = 2;
    cases[3].host.beat = 2;
    // 5000000 ticks are 5.2083 quarter notes. One whole beat and 200000 ticks, 0.2083, have passed
    // in this bar, so it starts at 4.0.
    cases[3].host.ticksIntoBeat = 200000;
    for (int i : {4, 5})
    {
        cases[i].host.tempo = 90;
        cases[i].host.numerator = 3;
    }
    cases[4].host.looping = true;
    cases[4].host.loopStartTicks = 2 * kQuarter;
    cases[4].host.loopEndTicks = 6 * kQuarter;
    // Loop points at 1.5 and 2.5 are reported even though looping is off: the flag and the points
    // are separate answers.
    cases[5].host.loopStartTicks = 3 * kQuarter / 2;
    cases[5].host.loopEndTicks = 5 * kQuarter / 2;
    cases[6].host.looping = true;
    cases[6].host.loopStartTicks = kQuarter;
    cases[6].host.loopEndTicks = 2 * kQuarter;
    // The state says it loops, but the loop query is masked out, so the view must answer no loop
    // and 0 for both ends.
    cases[6].host.queries = kAllTransportQueries & ~kTransportLoopQuery;
    cases[7].host.playingSamplePosition = 96000;
    cases[8].host.numerator = 6;
    cases[8].host.denominator = 8;
    cases[8].host.stoppedSamplePosition = 24000;
    // While stopped, the position comes from the stopped one: 24000 samples, 0.5 seconds. This odd
    // value would show up if the playing one were read.
    cases[8].host.playingSamplePosition = 99999;
    // With no query answered, the positions, tempo and flags set in the state must not leak
    // through, and even the tempo and meter become 0.
    cases[9].host.queries = 0;
    cases[9].host.playingSamplePosition = 4800;
    cases[9].host.tickPosition = kQuarter;
    cases[9].host.looping = true;
    cases[10].host.playingSamplePosition = 72000;
    cases[10].host.tickPosition = 2880000;
    cases[10].host.beat = 4;
    cases[10].host.queries = kAllTransportQueries & ~kTransportBarBeatQuery;

    for (const CCase& c : cases)
    {
        CHostConnection host;
        CBareProcess process;
        process.SetHostConnection(&host);
        host.SetTransport(c.host);
        CTransportAccess access(process);
        CRTASTransportInfo info(&access, c.sampleRate);
        // Values passed on as they are get compared exactly. Those that come out of a division use
        // the comparison that allows for rounding.
        EXPECT_EQ(info.GetTempo(), c.tempo) << c.name;
        EXPECT_EQ(info.GetTimeSigNumerator(), c.numerator) << c.name;
        EXPECT_EQ(info.GetTimeSigDenominator(), c.denominator) << c.name;
        EXPECT_EQ(info.IsPlaying(), c.playing) << c.name;
        EXPECT_EQ(info.IsLooping(), c.looping) << c.name;
        EXPECT_FALSE(info.IsRecording()) << c.name;
        EXPECT_EQ(info.GetSamplePosition(), c.samplePosition) << c.name;
        EXPECT_DOUBLE_EQ(info.GetTimePosition(), c.timePosition) << c.name;
        EXPECT_DOUBLE_EQ(info.GetQuarterNotePosition(), c.quarterNotes) << c.name;
        EXPECT_DOUBLE_EQ(info.GetBarStartPosition(), c.barStart) << c.name;
        EXPECT_DOUBLE_EQ(info.GetLoopStartPosition(), c.loopStart) << c.name;
        EXPECT_DOUBLE_EQ(info.GetLoopEndPosition(), c.loopEnd) << c.name;
        EXPECT_EQ(info.GetSMPTEFrameRate(), 0) << c.name;
        EXPECT_EQ(info.GetSMPTEOffset(), 0.0) << c.name;
    }
}

TEST(RTASTransportInfoTest, TheLoopAndTheBarStartAreReadOncePerBlock)
{
    CHostConnection host;
    CBareProcess process;
    process.SetHostConnection(&host);
    STransportState state = Playing();
    state.looping = true;
    state.loopStartTicks = kQuarter;
    state.loopEndTicks = 4 * kQuarter;
    state.playingSamplePosition = 48000;
    state.tickPosition = 2 * kQuarter;
    // Beat 3 at 2 quarter notes puts the bar start at 0. The later state keeps the beat but moves
    // to 6, which puts it at 4.
    state.beat = 3;
    host.SetTransport(state);
    CTransportAccess access(process);

    CRTASTransportInfo block(&access, 48000);
    EXPECT_TRUE(block.IsLooping());
    EXPECT_DOUBLE_EQ(block.GetBarStartPosition(), 0.0);
    // The host moves on while the block runs: this block keeps what it
    // read, the tempo is asked for anew, the next block reads again.
    STransportState later = state;
    later.looping = false;
    later.loopStartTicks = 8 * kQuarter;
    later.tickPosition = 6 * kQuarter;
    later.beat = 3;
    later.tempo = 100;
    host.SetTransport(later);
    EXPECT_TRUE(block.IsLooping());
    // Still the first state's 1.0, not 8.0. The loop flag and its points must stay from one
    // reading, or a block could mix two loops.
    EXPECT_DOUBLE_EQ(block.GetLoopStartPosition(), 1.0);
    EXPECT_DOUBLE_EQ(block.GetBarStartPosition(), 0.0);
    EXPECT_EQ(block.GetTempo(), 100);

    CRTASTransportInfo next(&access, 48000);
    EXPECT_FALSE(next.IsLooping());
    EXPECT_DOUBLE_EQ(next.GetLoopStartPosition(), 8.0);
    EXPECT_DOUBLE_EQ(next.GetBarStartPosition(), 4.0);
}

TEST(RTASTransportInfoTest, WithoutATransportEverythingIsZero)
{
    // The sample rate is valid here, so the zeros come from the null access alone, which the view
    // has to check before it asks anything.
    CRTASTransportInfo info(nullptr, 48000);
    EXPECT_EQ(info.GetTempo(), 0.0);
    EXPECT_EQ(info.GetTimeSigNumerator(), 0);
    EXPECT_FALSE(info.IsPlaying());
    EXPECT_FALSE(info.IsLooping());
    EXPECT_EQ(info.GetSamplePosition(), 0);
    EXPECT_EQ(info.GetQuarterNotePosition(), 0.0);
    EXPECT_EQ(info.GetBarStartPosition(), 0.0);
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
