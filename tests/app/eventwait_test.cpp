// The loop's wait on the simulated sky: it sleeps until the camera's next frame, the
// next queued guiding message or the event pause (a pause of 0 still sleeps until the
// next work), and a modal loop's wait is not cut short by frames it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/SimulatedCamera.h"
#include "tests/support/ObservingFixture.h"

namespace {

constexpr uint64_t kTickMicros = 1000000 / 60;

class EventWaitTest : public ObservingTest {
protected:
    // The program on the simulated sky, the clock reading exactly (no step per reading)
    // at intoFrame microseconds after the start of a frame that the program has taken,
    // its windows drawn. Returns the start of the next frame.
    uint64_t StartBetweenFrames(uint64_t intoFrame) {
        Start(SkyOptions());
        clock().SetStepPerRead(0);
        const uint64_t frame = SimulatedCamera::FrameNumberAt(clock().PeekMicros()) + 10;
        clock().SetMicros(SimulatedCamera::FrameStartMicros(frame) + intoFrame);
        // Update events first; the first null event's pass takes the frame.
        for (int i = 0; i < 50 && Pass(); ++i) {
        }
        Pass();
        EXPECT_EQ(SkyCamera().NextFrameMicros(), SimulatedCamera::FrameStartMicros(frame + 1));
        return SimulatedCamera::FrameStartMicros(frame + 1);
    }

    // The sleep of the loop's next wait, with nothing queued; -1 for none.
    int64_t SleepOfNextPass() {
        host().ForgetLastWait();
        EXPECT_FALSE(Pass());
        return host().LastWait() ? static_cast<int64_t>(host().LastWait()->micros) : -1;
    }
};

struct PauseCase {
    int eventPause;
    uint64_t intoFrame;
};

TEST_F(EventWaitTest, TheLoopSleepsUntilTheNextFrameAtMostTheEventPause) {
    const PauseCase cases[] = {{0, 7000}, {0, 30000}, {1, 7000}, {1, 30000}, {3, 7000}, {12, 100}};
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pause " << c.eventPause << ", " << c.intoFrame << " us into the frame");
        const uint64_t nextFrame = StartBetweenFrames(c.intoFrame);
        app().SetEventPause(c.eventPause);
        const uint64_t now = clock().PeekMicros();
        const uint64_t longest = (c.eventPause > 0 ? c.eventPause : 6) * 1000000 / 60;
        EXPECT_EQ(app().LongestSleepTicks(), c.eventPause > 0 ? uint32_t(c.eventPause) : 6u);
        EXPECT_EQ(SleepOfNextPass(), static_cast<int64_t>(std::min(nextFrame - now, longest)));
        ASSERT_TRUE(host().LastWait());
        EXPECT_TRUE(host().LastWait()->descriptors.empty()) << "the simulated sky has no descriptor";
        NextRun();
    }
}

TEST_F(EventWaitTest, AFrameDueButNotTakenMeansNoSleep) {
    const uint64_t nextFrame = StartBetweenFrames(5000);
    clock().SetMicros(nextFrame);
    EXPECT_EQ(SleepOfNextPass(), -1);
    // That pass took the frame: the next one sleeps until the frame after.
    EXPECT_EQ(SleepOfNextPass(), static_cast<int64_t>(SimulatedCamera::FrameStartMicros(
                                     SimulatedCamera::FrameNumberAt(nextFrame) + 1) - nextFrame));
}

TEST_F(EventWaitTest, AQueuedGuidingMessageEndsTheSleepAtItsDueTick) {
    StartBetweenFrames(1000);
    const uint32_t now = TickCount();
    const uint64_t nowMicros = clock().PeekMicros();
    app().GetSerialInterface()->CreateFutureMessage(-1, static_cast<long>(now + 1), "#:Qn#");
    app().GetSerialInterface()->CreateFutureMessage(-1, static_cast<long>(now + 4), "#:Qe#");
    const uint64_t due = (uint64_t(now + 1) * 1000000 + 59) / 60;
    ASSERT_LT(due - nowMicros, kTickMicros + 1);
    EXPECT_EQ(SleepOfNextPass(), static_cast<int64_t>(due - nowMicros));
    // Once it has gone out the next one counts (the frame comes first now).
    clock().SetMicros(due);
    Pass();
    ASSERT_EQ(app().GetSerialInterface()->GetFutureMessages().size(), 1u);
    const uint64_t nextDue = (uint64_t(now + 4) * 1000000 + 59) / 60;
    const uint64_t nextFrame = SkyCamera().NextFrameMicros();
    EXPECT_EQ(SleepOfNextPass(), static_cast<int64_t>(std::min(nextDue, nextFrame) - due));
}

// A modal loop (a dialog) waits with its own sleep and takes no frames: the camera must
// not cut that sleep short, or the loop would never sleep while a frame waits. The
// guiding stops still do, since every wait serves them.
TEST_F(EventWaitTest, AModalLoopsWaitIsNotCutShortByTheCamera) {
    const uint64_t nextFrame = StartBetweenFrames(2000);
    clock().SetMicros(nextFrame + 500);
    host().ForgetLastWait();
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 2, nullptr));
    ASSERT_TRUE(host().LastWait());
    EXPECT_EQ(host().LastWait()->micros, 2 * 1000000 / 60);

    const uint32_t now = TickCount();
    app().GetSerialInterface()->CreateFutureMessage(-1, static_cast<long>(now + 1), "#:Qs#");
    host().ForgetLastWait();
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 2, nullptr));
    ASSERT_TRUE(host().LastWait());
    EXPECT_EQ(host().LastWait()->micros, (uint64_t(now + 1) * 1000000 + 59) / 60 - clock().PeekMicros());
}

}  // namespace
