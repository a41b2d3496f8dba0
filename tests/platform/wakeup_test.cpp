// Wake-up sources: the event wait sleeps until the earliest work they name, an event,
// or the end of its sleep; with a sleep of 0 it never sleeps. On the headless host the
// sleep asked for is noted (LastWait) and passes on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ToolboxFixture.h"

namespace {

constexpr uint64_t kStart = 10'000'000;
constexpr uint64_t kTickMicros = 1000000 / 60;

class WakeUpTest : public ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        // Readings do not move the clock, so that the sleeps come out exact.
        clock().SetStepPerRead(0);
        clock().SetMicros(kStart);
    }

    // A wait with nothing queued; the sleep the host was asked for, -1 for none.
    int64_t SleepAsked(uint32_t sleepTicks) {
        host().ForgetLastWait();
        EventRecord e;
        EXPECT_FALSE(WaitNextEvent(everyEvent, &e, sleepTicks, nullptr));
        EXPECT_EQ(e.what, nullEvent);
        return host().LastWait() ? static_cast<int64_t>(host().LastWait()->micros) : -1;
    }
};

// A source's next work relative to the start; kNone for no time.
constexpr int64_t kNone = INT64_MIN;

struct SleepCase {
    const char* name;
    uint32_t sleepTicks;
    std::vector<int64_t> sourcesAhead;
    int64_t expectedSleep;  // -1: the wait does not sleep
};

const SleepCase kSleepCases[] = {
    {"no source: the whole sleep", 12, {}, 12 * 1000000 / 60},
    {"a source with nothing to do", 12, {kNone}, 12 * 1000000 / 60},
    {"work ahead ends the sleep", 12, {5000}, 5000},
    {"the earliest of several", 12, {9000, kNone, 4000, 7000}, 4000},
    {"work beyond the sleep: the sleep", 3, {90000}, 3 * 1000000 / 60},
    {"work due now: no sleep", 12, {0}, -1},
    {"work overdue: no sleep", 12, {7000, -1}, -1},
    {"a sleep of 0 never sleeps", 0, {5000}, -1},
    {"a sleep of 0 never sleeps, without sources", 0, {}, -1},
};

TEST_F(WakeUpTest, TheWaitSleepsUntilTheEarliestWorkOrTheEndOfItsSleep) {
    for (const SleepCase& c : kSleepCases) {
        SCOPED_TRACE(c.name);
        std::vector<WakeUpSourceId> ids;
        for (int64_t ahead : c.sourcesAhead) {
            ids.push_back(AddWakeUpSource([ahead] {
                WakeUp w;
                if (ahead != kNone) w.atMicros = static_cast<uint64_t>(static_cast<int64_t>(kStart) + ahead);
                return w;
            }));
        }
        EXPECT_EQ(SleepAsked(c.sleepTicks), c.expectedSleep);
        for (WakeUpSourceId id : ids) RemoveWakeUpSource(id);
        clock().SetMicros(kStart);
    }
}

TEST_F(WakeUpTest, TheWaitReturnsAtTheTimeOfTheNextWork) {
    const uint64_t frame = kStart + 33334;
    ScopedWakeUpSource camera([&] { return WakeUp{frame, -1}; });
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 6, nullptr));
    EXPECT_EQ(clock().PeekMicros(), frame);
    // The work is due now: the next wait does not sleep, and the clock stays.
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 6, nullptr));
    EXPECT_EQ(clock().PeekMicros(), frame);
}

TEST_F(WakeUpTest, DescriptorsOfTheSourcesAreWatchedDuringTheSleep) {
    ScopedWakeUpSource camera([] { return WakeUp{WakeUp::kNever, 7}; });
    ScopedWakeUpSource quiet([] { return WakeUp{}; });
    ScopedWakeUpSource timer([] { return WakeUp{kStart + 2000, 9}; });
    EXPECT_EQ(SleepAsked(12), 2000);
    ASSERT_TRUE(host().LastWait());
    EXPECT_EQ(host().LastWait()->descriptors, (std::vector<int>{7, 9}));
}

TEST_F(WakeUpTest, ARemovedSourceNoLongerShortensTheSleep) {
    std::string asked;
    const WakeUpSourceId near = AddWakeUpSource([&] {
        asked += 'n';
        return WakeUp{kStart + 1000, -1};
    });
    ScopedWakeUpSource far([&] {
        asked += 'f';
        return WakeUp{kStart + 8000, -1};
    });
    EXPECT_EQ(SleepAsked(12), 1000);
    clock().SetMicros(kStart);
    RemoveWakeUpSource(near);
    EXPECT_EQ(SleepAsked(12), 8000);
    EXPECT_EQ(asked, "nff");
}

TEST_F(WakeUpTest, SourcesAreAskedOnlyWhenTheWaitWouldSleep) {
    int asked = 0;
    ScopedWakeUpSource source([&] {
        ++asked;
        return WakeUp{kStart + 1000, -1};
    });
    host().PushKeyDown('a');
    EventRecord e;
    EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 12, nullptr));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(host().LastWait());
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 12, nullptr));
    EXPECT_EQ(asked, 1);
}

// A due message is served by a background task at the start of the wait: its source
// then names the next one, and the wait sleeps until that.
TEST_F(WakeUpTest, WorkDoneByABackgroundTaskIsNotWaitedFor) {
    std::vector<uint64_t> due = {kStart, kStart + 3000};
    ScopedBackgroundTask serve([&] {
        while (!due.empty() && due.front() <= MicrosecondsNow()) due.erase(due.begin());
    });
    ScopedWakeUpSource next([&] { return due.empty() ? WakeUp{} : WakeUp{due.front(), -1}; });
    EXPECT_EQ(SleepAsked(12), 3000);
}

struct TickCase {
    const char* name;
    uint64_t nowMicros;
    uint32_t tick;
    uint64_t expected;
};

TEST_F(WakeUpTest, TickDueMicrosIsTheFirstMicrosecondOfTheTick) {
    const uint64_t wrap = uint64_t(1) << 32;  // ticks
    const TickCase cases[] = {
        {"the next tick", 0, 1, 16667},
        {"three ticks ahead", 100 * kTickMicros, 103, (103 * 1000000 + 59) / 60},
        {"the present tick: now", 1000500, 60, 1000500},
        {"a tick past: now", 2000000, 100, 2000000},
        {"ahead across the counter's wrap", ((wrap - 1) * 1000000 + 59) / 60, 2, ((wrap + 2) * 1000000 + 59) / 60},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        clock().SetMicros(c.nowMicros);
        const uint64_t at = TickDueMicros(c.tick);
        EXPECT_EQ(at, c.expected);
        clock().SetMicros(at);
        if (at > c.nowMicros) {
            EXPECT_EQ(TickCount(), c.tick);
            clock().SetMicros(at - 1);
            EXPECT_NE(TickCount(), c.tick);
        }
    }
}

}  // namespace
