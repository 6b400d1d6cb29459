/*
 * Checks the peak envelope follower in double precision, first by its rule and then form against
 * form. The early tests compare single samples with closed formulas or small hand-made sequences
 * for attack, release, hold, the flush of tiny envelopes, linked frames, and the copying and
 * resizing of the channel records. The later ones drive two followers with the same signal, one
 * frame by frame and one in whole runs, and require the same bits in peaks and envelopes. Envelope
 * and hold counter live in a record per channel and carry over between calls, so the order of
 * samples matters throughout. The last test covers the free functions that turn ramps of times
 * into coefficients.
 */
#include "foundation/tests/allocation/AllocationCounter.h"
#include "audio/filters/EnvelopeFollower.h"
#include "audio/filters/FollowerRuns.h"
#include "audio/dsp/LaneWidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::Algorithm::PeakEnvelopeProc;

namespace {

typedef PeakEnvelopeProc<double> CFollower;

} // namespace

TEST(EnvelopeFollowerTest, TimeToCoefficientRule)
{
    // K is the double nearest to -ln 10.
    EXPECT_EQ(CFollower::kLogTenth, -2.302585092994046);
    // The library's logarithm has to round to the same double as the literal, hence an exact
    // comparison.
    EXPECT_EQ(CFollower::kLogTenth, -std::log(10.0));

    struct Case
    {
        double samples;
    };
    // For 10 samples the coefficient is exp(-0.2302585), about 0.794, and 0.794 to the tenth power
    // is 0.1 again. The fractional 2.5 shows that times need not be whole samples.
    const Case cases[] = {{1.0}, {2.5}, {10.0}, {441.0}, {44100.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.samples << " samples");
        const double coefficient = CFollower::TimeToCoefficient(c.samples);
        EXPECT_EQ(coefficient, std::exp(-2.302585092994046 / c.samples));
        EXPECT_GT(coefficient, 0.0);
        EXPECT_LT(coefficient, 1.0);
        // c^N = 0.1: N samples cover 90 % of the distance.
        EXPECT_NEAR(std::pow(coefficient, c.samples), 0.1, 1e-12);
    }
    // A zero time gives 0 instead of a division by zero; a negative one, which
    // would give a coefficient above 1, is taken as 0 too.
    EXPECT_EQ(CFollower::TimeToCoefficient(0.0), 0.0);
    EXPECT_EQ(CFollower::TimeToCoefficient(-5.0), 0.0);
}

TEST(EnvelopeFollowerTest, StepReachesNinetyPercentInTheAttackAndReleaseTimes)
{
    struct Case
    {
        int attack;
        int release;
        double level;
    };
    // The negative level checks that the follower works on magnitudes. An attack of 1 has the
    // coefficient 0.1, so the first sample of -0.8 already gives 0.9 * 0.8 = 0.72.
    const Case cases[] = {{10, 100, 1.0}, {441, 2205, 0.5}, {1, 3, -0.8}, {2, 1, 2.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "attack " << c.attack << ", release " << c.release);
        CFollower follower(1);
        follower.SetAttackCoefficient(CFollower::TimeToCoefficient(c.attack));
        follower.SetReleaseCoefficient(CFollower::TimeToCoefficient(c.release));
        const double magnitude = std::fabs(c.level);

        // A step from 0 to the level: a + c (e - a) each sample, so the
        // envelope after n samples is |level| (1 - c^n).
        double envelope = 0.0;
        for (int n = 1; n <= c.attack; ++n)
        {
            envelope = follower.ProcessSample(0, c.level);
            // At n equal to the attack time the power is 0.1, which leaves 0.9 of the magnitude.
            const double expected = magnitude * (1.0 - std::pow(follower.GetAttackCoefficient(), n));
            EXPECT_NEAR(envelope, expected, 1e-12 * magnitude) << "sample " << n;
            if (n < c.attack)
            {
                // The 90 % mark must not be reached early either, which pins the attack time to
                // the exact sample.
                EXPECT_LT(envelope, 0.9 * magnitude) << "sample " << n;
            }
        }
        EXPECT_NEAR(envelope, 0.9 * magnitude, 1e-12 * magnitude);

        // Let it settle on the level, then step back to 0: it falls to 10 %
        // of the level in the release time.
        for (int n = 0; n < 20 * c.attack + 2000; ++n)
            follower.ProcessSample(0, c.level);
        // The settled envelope is read back instead of assuming the magnitude, so that the release
        // is measured from where it really starts.
        const double top = follower.GetChannels()[0].envelope;
        for (int n = 1; n <= c.release; ++n)
        {
            // The hold length is still 0 here, so the first zero sample already multiplies the
            // envelope by the release coefficient.
            envelope = follower.ProcessSample(0, 0.0);
            EXPECT_NEAR(envelope, top * std::pow(follower.GetReleaseCoefficient(), n), 1e-12 * magnitude)
                << "sample " << n;
        }
        // After the release time the coefficient's power is 0.1, the mirror image of the attack.
        EXPECT_NEAR(envelope, 0.1 * top, 1e-12 * magnitude);
    }
}

TEST(EnvelopeFollowerTest, HoldDelaysTheRelease)
{
    CFollower follower(1);
    follower.SetReleaseCoefficient(0.5);
    follower.SetHoldLength(3);

    EXPECT_EQ(follower.ProcessSample(0, 1.0), 1.0); // attack 0: taken over at once
    // Three samples held at 1, counting up.
    for (int n = 1; n <= 3; ++n)
    {
        // The held samples return the envelope unchanged while the counter runs up to the hold
        // length; only the fourth zero sample starts the release, giving 0.5 and then 0.25.
        EXPECT_EQ(follower.ProcessSample(0, 0.0), 1.0);
        EXPECT_EQ(follower.GetChannels()[0].holdCounter, n);
    }
    EXPECT_EQ(follower.ProcessSample(0, 0.0), 0.5);
    EXPECT_EQ(follower.ProcessSample(0, 0.0), 0.25);
    // An input equal to the envelope does not count as rising.
    EXPECT_EQ(follower.ProcessSample(0, -0.25), 0.25);
    // The counter stops at the hold length during the release instead of counting on, and the
    // equal input did not set it back to 0.
    EXPECT_EQ(follower.GetChannels()[0].holdCounter, 3);
    // A rise restarts the hold.
    EXPECT_EQ(follower.ProcessSample(0, -2.0), 2.0);
    EXPECT_EQ(follower.GetChannels()[0].holdCounter, 0);
    // The hold applies to an input that is merely lower, not just to silence: 1.0 is below the
    // envelope of 2.0, so 2.0 is kept and the first held sample is counted.
    EXPECT_EQ(follower.ProcessSample(0, 1.0), 2.0);
    EXPECT_EQ(follower.GetChannels()[0].holdCounter, 1);

    // Hold 0: a falling input releases on the very next sample.
    CFollower noHold(1);
    noHold.SetReleaseCoefficient(0.5);
    noHold.ProcessSample(0, 1.0);
    EXPECT_EQ(noHold.ProcessSample(0, 0.0), 0.5);
}

TEST(EnvelopeFollowerTest, TinyEnvelopesBecomeExactlyZero)
{
    // The attack coefficient stays at 0 and the envelope is written straight into the record, so
    // that one halving by the release lands exactly on the power of two under test.
    CFollower follower(1);
    follower.SetReleaseCoefficient(0.5);
    // 2^-1021 (biased exponent 2) stays; 2^-1022 (exponent 1) is flushed.
    follower.GetChannels()[0].envelope = std::ldexp(1.0, -1020);
    EXPECT_EQ(follower.ProcessSample(0, 0.0), std::ldexp(1.0, -1021));
    // Halving again gives 2^-1022, which is still a normal double, the smallest one. The flush
    // therefore sets in just above the subnormal range, not at its edge.
    EXPECT_EQ(follower.ProcessSample(0, 0.0), 0.0);
    // Minus zero compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(follower.GetChannels()[0].envelope));

    // A subnormal input taken over by the attack is flushed as well.
    CFollower attack(1);
    // The flushed results leave the envelope at 0, so the next of these inputs is again a rise and
    // goes through the attack.
    EXPECT_EQ(attack.ProcessSample(0, std::numeric_limits<double>::denorm_min()), 0.0);
    EXPECT_EQ(attack.ProcessSample(0, -std::ldexp(1.0, -1022)), 0.0);
    EXPECT_EQ(attack.ProcessSample(0, std::ldexp(1.0, -1021)), std::ldexp(1.0, -1021));
}

TEST(EnvelopeFollowerTest, LinkedDetectionGivesTheLargestEnvelope)
{
    CFollower follower(3);
    const double frame[] = {0.25, -0.75, 0.5};
    // The records keep their own magnitudes, 0.25, 0.75 and 0.5; linking only affects the returned
    // value, which is the largest of them.
    EXPECT_EQ(follower.ProcessFrame(frame), 0.75);
    EXPECT_EQ(follower.GetChannels()[0].envelope, 0.25);
    EXPECT_EQ(follower.GetChannels()[1].envelope, 0.75);
    EXPECT_EQ(follower.GetChannels()[2].envelope, 0.5);

    // Only as many frame entries as records are read.
    follower.SetChannelsCount(1);
    // If the second entry were read, the result would be 100 and not 0.125.
    const double wide[] = {0.125, 100.0};
    // With a release of 0 the kept envelope of 0.25 drops to 0.125 within one sample, so the old
    // value cannot hide what was read.
    follower.SetReleaseCoefficient(0.0);
    EXPECT_EQ(follower.ProcessFrame(wide), 0.125);

    CFollower none(0);
    // Without records there is nothing to compare, and the peak is 0 whatever the frame holds.
    EXPECT_EQ(none.ProcessFrame(wide), 0.0);
}

TEST(EnvelopeFollowerTest, ConstructionResetAndCopy)
{
    CFollower follower(2);
    EXPECT_EQ(follower.GetAttackCoefficient(), 0.0);
    EXPECT_EQ(follower.GetReleaseCoefficient(), 0.0);
    EXPECT_EQ(follower.GetHoldLength(), 0);
    EXPECT_EQ(follower.GetReleaseLength(), 0);
    ASSERT_EQ(follower.GetChannelsCount(), 2);
    // The storage is sized to exactly the channel count, without slack.
    EXPECT_EQ(follower.GetChannels().GetCapacity(), 2);
    EXPECT_FALSE(follower.GetChannels().GetClearOnGrow());
    EXPECT_EQ(follower.GetChannels()[1].holdCounter, 0);
    EXPECT_EQ(follower.GetChannels()[1].envelope, 0.0);
    // A negative count is taken as 0.
    EXPECT_EQ(CFollower(-2).GetChannelsCount(), 0);

    follower.SetAttackCoefficient(0.25);
    follower.SetReleaseCoefficient(0.75);
    follower.SetHoldLength(4);
    // The release length is a value of its own: setting it after the release coefficient leaves
    // the coefficient at 0.75, as the copy shows below.
    follower.SetReleaseLength(1000);
    follower.ProcessSample(0, 1.0);
    follower.ProcessSample(1, 0.5);
    // An attack of 0.25 took channel 1 to 0.5 - 0.25 * 0.5 = 0.375. This zero sample is held,
    // which moves the counter to 1, a value the copy could not have by default.
    follower.ProcessSample(1, 0.0);

    const CFollower copy(follower);
    EXPECT_EQ(copy.GetAttackCoefficient(), 0.25);
    EXPECT_EQ(copy.GetReleaseCoefficient(), 0.75);
    EXPECT_EQ(copy.GetHoldLength(), 4);
    EXPECT_EQ(copy.GetReleaseLength(), 1000);
    ASSERT_EQ(copy.GetChannelsCount(), 2);
    EXPECT_EQ(copy.GetChannels().GetCapacity(), 2);
    EXPECT_EQ(copy.GetChannels()[0].envelope, follower.GetChannels()[0].envelope);
    EXPECT_EQ(copy.GetChannels()[1].envelope, follower.GetChannels()[1].envelope);
    EXPECT_EQ(copy.GetChannels()[1].holdCounter, 1);

    // Reset clears the records only; coefficients and hold length remain as set.
    follower.Reset();
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(follower.GetChannels()[c].holdCounter, 0);
        EXPECT_EQ(follower.GetChannels()[c].envelope, 0.0);
    }
    EXPECT_EQ(follower.GetAttackCoefficient(), 0.25);
    EXPECT_EQ(follower.GetHoldLength(), 4);
    // The copy keeps its own records.
    EXPECT_EQ(copy.GetChannels()[1].holdCounter, 1);
}

TEST(EnvelopeFollowerTest, SetChannelsCountKeepsRemainingRecordsAndTrimsStorage)
{
    CFollower follower(4);
    for (int c = 0; c < 4; ++c)
    {
        // Distinct values per record show which ones survive. Doubling 0.1 is exact in binary, so
        // the later comparison with the literal 0.2 can be exact too.
        follower.GetChannels()[c].envelope = 0.1 * (c + 1);
        follower.GetChannels()[c].holdCounter = c + 1;
    }

    // Shrinking keeps the first records in place and also gives up the storage beyond them.
    follower.SetChannelsCount(2);
    ASSERT_EQ(follower.GetChannelsCount(), 2);
    EXPECT_EQ(follower.GetChannels().GetCapacity(), 2);
    EXPECT_EQ(follower.GetChannels()[0].envelope, 0.1);
    EXPECT_EQ(follower.GetChannels()[1].envelope, 0.2);
    EXPECT_EQ(follower.GetChannels()[1].holdCounter, 2);
    EXPECT_FALSE(follower.GetChannels().GetClearOnGrow());

    // The dropped records do not come back.
    follower.SetChannelsCount(4);
    ASSERT_EQ(follower.GetChannelsCount(), 4);
    EXPECT_EQ(follower.GetChannels().GetCapacity(), 4);
    EXPECT_EQ(follower.GetChannels()[1].envelope, 0.2);
    for (int c = 2; c < 4; ++c)
    {
        // The list does not clear on growth, as its flag above says, yet records added by a larger
        // count must start from zero envelope and counter rather than from stale memory.
        EXPECT_EQ(follower.GetChannels()[c].envelope, 0.0);
        EXPECT_EQ(follower.GetChannels()[c].holdCounter, 0);
    }

    follower.SetChannelsCount(0);
    EXPECT_EQ(follower.GetChannelsCount(), 0);
    EXPECT_EQ(follower.GetChannels().GetCapacity(), 0);
    follower.SetChannelsCount(-1);
    EXPECT_EQ(follower.GetChannelsCount(), 0);
}

TEST(EnvelopeFollowerTest, DetectionAllocatesNothing)
{
    CFollower follower(2);
    follower.SetAttackCoefficient(CFollower::TimeToCoefficient(44.1));
    follower.SetReleaseCoefficient(CFollower::TimeToCoefficient(4410.0));
    follower.SetHoldLength(10);
    double frame[2] = {0.0, 0.0};
    double level = 0.0;

    // Counting starts after the follower and its coefficients are set up, so only the per-frame
    // work is measured.
    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int s = 0; s < 4096; ++s)
    {
        frame[0] = (s % 64) < 32 ? 0.5 : -0.25;
        // Channel 1 stays silent for the first half and then jumps to 0.9, far longer than the
        // attack of 44.1 samples, so the envelope has time to settle.
        frame[1] = s < 2048 ? 0.0 : 0.9;
        level = follower.ProcessFrame(frame);
    }
    // The count is taken before the assertions, so whatever they allocate is not included.
    const long long allocations = counter.GetCount();

    EXPECT_EQ(allocations, 0);
    // Channel 0 never exceeds 0.5, so a level above 0.85 can only come from channel 1; the loop
    // has really done its work.
    EXPECT_GT(level, 0.85);
}

// Two records stepped together, and a linked frame of three channels, give
// bit for bit what stepping each record alone gives: attacks, holds,
// releases, tiny values, negative inputs and a value that is not a number.
TEST(EnvelopeFollowerTest, PairedRecordsStepExactlyAsSingleOnes)
{
    CFollower paired(3);
    CFollower single(3);
    for (CFollower* f : {&paired, &single})
    {
        f->SetAttackCoefficient(CFollower::TimeToCoefficient(3.0));
        f->SetReleaseCoefficient(CFollower::TimeToCoefficient(40.0));
        f->SetHoldLength(5);
    }
    const double specials[] = {0.0, -0.0, 1e-310, -0.75, 2.0, std::numeric_limits<double>::quiet_NaN()};
    for (int n = 0; n < 600; ++n)
    {
        double frame[3];
        // Once in 41 frames a channel gets a special value, on frame remainders 0, 1 and 2 for the
        // three channels; NaN first reaches channel 2, at frame 125. Otherwise it gets a sine
        // whose loudness switches between 0.9 and 0.1 every 20, 27 or 34 frames, so the channels
        // attack and release at different times.
        for (int c = 0; c < 3; ++c)
            frame[c] = n % 41 == c ? specials[(n / 41 + c) % 6]
                                   : ((n / (20 + 7 * c)) % 2 ? 0.9 : 0.1) * std::sin(0.2 * n);
        const double level = paired.ProcessFrame(frame);
        // The maximum starts from 0, and a comparison with NaN is false, so an envelope that is
        // not a number would be passed over here.
        double expected = 0.0;
        for (int c = 0; c < 3; ++c)
        {
            single.ProcessSample(single.GetChannels()[c], frame[c]);
            if (single.GetChannels()[c].envelope > expected)
                expected = single.GetChannels()[c].envelope;
        }
        // The bytes are compared because == takes 0.0 and -0.0 as equal and a NaN as different
        // from itself.
        ASSERT_EQ(0, std::memcmp(&expected, &level, sizeof(double))) << n;
        for (int c = 0; c < 3; ++c)
        {
            ASSERT_EQ(0, std::memcmp(&single.GetChannels()[c].envelope, &paired.GetChannels()[c].envelope,
                                     sizeof(double)))
                << n << " " << c;
            ASSERT_EQ(single.GetChannels()[c].holdCounter, paired.GetChannels()[c].holdCounter) << n << " " << c;
        }
    }
}

// ProcessFrames gives ProcessFrame's peaks and leaves the same envelopes and
// counters, bit for bit, for every form it picks: an instant attack without
// hold (releases from instant to the slowest below 1), no hold, a hold
// (counters running across runs), odd channel counts and runs of odd
// lengths, with tiny values the envelopes flush.
TEST(EnvelopeFollowerTest, RunsOfFramesMatchFrameAfterFrameBitForBit)
{
    struct CCase
    {
        double attack;
        int hold;
        double release;
    };
    const CCase cases[] = {{0.0, 0, 0.95}, {0.0, 0, 0.0},   {0.0, 0, 0.9999999999999999},
                           {0.9, 0, 0.95}, {0.9, 0, 0.0},   {0.99, 7, 0.95},
                           {0.0, 3, 0.95}};
    // The 18 runs go through this list three times, 696 frames in all, with odd and even lengths
    // following one another. The longest, 127, sets the size of the buffers.
    const int runs[] = {1, 5, 64, 33, 2, 127};
    for (const CCase& k : cases)
        for (int channels = 1; channels <= 5; ++channels)
        {
            SCOPED_TRACE("attack " + std::to_string(k.attack) + " hold " + std::to_string(k.hold) + " release " +
                         std::to_string(k.release) + " channels " + std::to_string(channels));
            PeakEnvelopeProc<double> framewise(channels);
            for (PeakEnvelopeProc<double>* f : {&framewise})
            {
                f->SetAttackCoefficient(k.attack);
                f->SetReleaseCoefficient(k.release);
                f->SetHoldLength(k.hold);
            }
            // The copy is made before any sample is processed, so both followers start with the
            // same settings and empty records.
            PeakEnvelopeProc<double> runwise(framewise);
            unsigned seed = 7;
            std::vector<std::vector<double>> x(channels, std::vector<double>(127));
            std::vector<double> peaks(127);
            // The position counts on across runs, so the signal's pattern does not restart at a
            // run's first frame.
            int position = 0;
            for (int r = 0; r < 18; ++r)
            {
                const int n = runs[r % 6];
                for (int s = 0; s < n; ++s, ++position)
                    for (int c = 0; c < channels; ++c)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        // The upper 24 bits of the seed, less 2^23 and divided by 2^23, give a
                        // value from -1 up to just below 1. The seed is fixed, so a failure
                        // repeats.
                        const double noise = (static_cast<int>(seed >> 8) - (1 << 23)) / double(1 << 23);
                        // Of 150 frames the last 50 are scaled down to about 1e-300; in the others
                        // the loudness changes tenfold every 17 frames, which makes envelopes rise
                        // and fall within a run.
                        x[c][s] = (position / 50) % 3 == 2 ? 1e-300 * noise : noise * ((position / 17) % 2 ? 1.0 : 0.1);
                    }
                const double* rows[8];
                for (int c = 0; c < channels; ++c)
                    rows[c] = x[c].data();
                // The run form takes one pointer per channel, while ProcessFrame takes one value
                // per channel, hence the gathering of frames below.
                runwise.ProcessFrames(rows, n, peaks.data());
                double frame[8];
                for (int s = 0; s < n; ++s)
                {
                    for (int c = 0; c < channels; ++c)
                        frame[c] = x[c][s];
                    const double level = framewise.ProcessFrame(frame);
                    ASSERT_EQ(0, std::memcmp(&level, &peaks[s], sizeof(level))) << "run " << r << " frame " << s;
                }
                for (int c = 0; c < channels; ++c)
                {
                    // The records can only be compared at the end of a run, since runwise then
                    // holds the state after its last frame.
                    ASSERT_EQ(0, std::memcmp(&framewise.GetChannels()[c].envelope, &runwise.GetChannels()[c].envelope,
                                             sizeof(double)))
                        << "run " << r << " channel " << c;
                    ASSERT_EQ(framewise.GetChannels()[c].holdCounter, runwise.GetChannels()[c].holdCounter);
                }
            }
        }
}

// Coefficients that change from frame to frame give the records and peaks
// of ProcessFrame with each frame's coefficients set before it, bit for bit,
// in both lane widths: levels above and below the envelopes, tiny inputs
// that flush, coefficients of 0 and just below 1.
TEST(EnvelopeFollowerTest, VaryingCoefficientsMatchFrameAfterFrameBitForBit)
{
    const int runs[] = {1, 5, 64, 33, 2, 17};
    // Read before the switch is first changed; without wide lanes only the narrow form is tested.
    const bool wideLanes = Tavrel::Audio::DSP::Lanes::WideLanes();
    for (int wide = 0; wide < (wideLanes ? 2 : 1); ++wide)
        for (int channels = 1; channels <= 3; ++channels)
        {
            SCOPED_TRACE("wide " + std::to_string(wide) + " channels " + std::to_string(channels));
            Tavrel::Audio::DSP::Lanes::AllowWideLanes(wide == 1);
            CFollower framewise(channels);
            // This follower's own coefficients stay at their initial 0, so agreement is only
            // possible if the arrays passed in are used.
            CFollower runwise(channels);
            unsigned seed = 11;
            std::vector<std::vector<double>> x(channels, std::vector<double>(64));
            std::vector<double> attack(64);
            std::vector<double> release(64);
            std::vector<double> peaks(64);
            int position = 0;
            for (int r = 0; r < 24; ++r)
            {
                const int n = runs[r % 6];
                for (int s = 0; s < n; ++s, ++position)
                {
                    for (int c = 0; c < channels; ++c)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        const double noise = (static_cast<int>(seed >> 8) - (1 << 23)) / double(1 << 23);
                        // Adding the channel number puts neighbouring channels in opposite loud
                        // and quiet stretches of 13 frames, so one may attack while the next
                        // releases.
                        x[c][s] = (position / 40) % 3 == 2 ? 1e-300 * noise
                                                            : noise * ((position / 13 + c) % 2 ? 1.0 : 0.05);
                    }
                    // The attack is 0 on one frame in 29 and otherwise swings between 0.1 and 0.9.
                    // The release stays within 0.989 to 0.99 except on one frame in 31.
                    attack[s] = position % 29 == 0 ? 0.0 : 0.5 + 0.4 * std::sin(0.01 * position);
                    release[s] = position % 31 == 0 ? 0.9999999999999999 : 0.99 - 1e-5 * (position % 97);
                }
                const double* rows[3];
                for (int c = 0; c < channels; ++c)
                    rows[c] = x[c].data();
                runwise.ProcessFramesVarying(rows, n, peaks.data(), attack.data(), release.data());
                double frame[3];
                for (int s = 0; s < n; ++s)
                {
                    for (int c = 0; c < channels; ++c)
                        frame[c] = x[c][s];
                    framewise.SetAttackCoefficient(attack[s]);
                    framewise.SetReleaseCoefficient(release[s]);
                    const double level = framewise.ProcessFrame(frame);
                    ASSERT_EQ(0, std::memcmp(&level, &peaks[s], sizeof(level))) << "run " << r << " frame " << s;
                }
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(0, std::memcmp(&framewise.GetChannels()[c].envelope, &runwise.GetChannels()[c].envelope,
                                             sizeof(double)))
                        << "run " << r << " channel " << c;
            }
        }
    // The switch outlives this test, so wide lanes are allowed again for those that follow.
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}

// The ramps' time-to-coefficient rule over runs of frames follows
// exp (ln 0.1 / N) within 1e-12 (relative), and 0 for times not above 0,
// along ramps that stay long (the step by series), cross 0, start from 0,
// move fast at short times (the exponentials), bend (a second-order ramp)
// and leave the exponential's range.
TEST(EnvelopeFollowerTest, RampedTimesFollowTheCoefficientRule)
{
    struct CCase
    {
        const char* name;
        double from;
        // Per-frame step and its per-frame change.
        double step;
        double bend;
        int n;
    };
    const CCase cases[] = {
        {"long and slow", 44100.0, -3.0, 0.0, 64},
        {"short and rising", 22.05, 5.2, 0.0, 64},
        {"from 0", 0.0, 6.9, 0.0, 64},
        {"through 0", 40.0, -1.3, 0.0, 63},
        {"fast at short times", 1.0, 0.4, 0.0, 64},
        {"bending", 2000.0, -40.0, 0.9, 64},
        {"below the exponential's range", 1e-3, 1e-4, 0.0, 64},
        {"odd and short", 300.0, 1.0, 0.0, 5},
        {"one frame", 300.0, 1.0, 0.0, 1},
    };
    const int casesCount = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    // Writes a ramp by repeated addition. The bend changes the step after it was used, so 2000,
    // -40 and 0.9 give 2000, 1960, 1920.9.
    const auto fill = [](const CCase& c, int n, double* times) {
        double time = c.from;
        double step = c.step;
        for (int s = 0; s < n; ++s)
        {
            times[s] = time;
            time += step;
            step += c.bend;
        }
    };
    for (int i = 0; i < casesCount; ++i)
    {
        const CCase& c = cases[i];
        SCOPED_TRACE(c.name);
        alignas(16) double times[64];
        std::vector<double> expected(c.n);
        // The conversions overwrite their input, so the expected values and the copies for the
        // wide form have to be taken before the first call.
        fill(c, c.n, times);
        for (int s = 0; s < c.n; ++s)
            expected[s] = times[s] > 0.0 ? std::exp(CFollower::kLogTenth / times[s]) : 0.0;
        // The wide form takes two ramps at once (this one beside the next
        // case's) and gives each the two-double form's values bit for bit.
        alignas(16) double wideFirst[64];
        alignas(16) double wideSecond[64];
        alignas(16) double partner[64];
        std::memcpy(wideFirst, times, sizeof(double) * c.n);
        // The partner ramp uses this case's length, not its own, because both ramps of a wide call
        // share one count; the last case is paired with the first.
        fill(cases[(i + 1) % casesCount], c.n, partner);
        std::memcpy(wideSecond, partner, sizeof(double) * c.n);
        Tavrel::Audio::DSP::TimesToCoefficients(partner, c.n);
        if (Tavrel::Audio::DSP::Lanes::WideLanes())
        {
            Tavrel::Audio::DSP::TimesToCoefficientsWide(wideFirst, wideSecond, c.n);
            Tavrel::Audio::DSP::TimesToCoefficients(times, c.n);
            for (int s = 0; s < c.n; ++s)
            {
                ASSERT_EQ(0, std::memcmp(&times[s], &wideFirst[s], sizeof(double))) << "frame " << s;
                ASSERT_EQ(0, std::memcmp(&partner[s], &wideSecond[s], sizeof(double))) << "partner frame " << s;
            }
        }
        else
            Tavrel::Audio::DSP::TimesToCoefficients(times, c.n);
        for (int s = 0; s < c.n; ++s)
        {
            // An expected 0 has to be met exactly, as a relative tolerance would be 0 as well. It
            // arises from times not above 0 and from underflow: a time of 1e-3 asks for
            // exp(-2302.6), which no double can hold.
            if (expected[s] == 0.0)
                EXPECT_EQ(0.0, times[s]) << "frame " << s;
            else
                EXPECT_NEAR(expected[s], times[s], 1e-12 * expected[s]) << "frame " << s;
        }
    }
}
