// The desktop host's event wait sleeps in poll() on the display and the wake-up
// sources' descriptors together: a descriptor that becomes readable (a camera's
// device, here a pipe) ends the sleep long before it would have ended, whether it was
// readable already or becomes so while the wait sleeps.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <thread>

#include "tests/gui/DesktopFixture.h"

namespace {

using namespace std::chrono_literals;

using WakeUpDesktopTest = DesktopTest;

// A pipe standing for a camera: its read end is readable once a byte ("a frame") is in.
class FramePipe {
public:
    FramePipe() { ok_ = pipe(fds_) == 0; }
    ~FramePipe() {
        if (!ok_) return;
        close(fds_[0]);
        close(fds_[1]);
    }
    FramePipe(const FramePipe&) = delete;
    FramePipe& operator=(const FramePipe&) = delete;

    bool Ok() const { return ok_; }
    int ReadEnd() const { return fds_[0]; }
    void Deliver() { ASSERT_EQ(write(fds_[1], "f", 1), 1); }
    bool Readable() const {
        pollfd p{fds_[0], POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }

private:
    int fds_[2] = {-1, -1};
    bool ok_ = false;
};

TEST_F(WakeUpDesktopTest, AReadableDescriptorEndsTheSleepBeforeItsEnd) {
    // A window, so that the wait watches the display's connection as in the program.
    OpenWindow(MakeRect(100, 100, 300, 250), "Wake-up");
    Settle();
    // Two minutes: a wait that slept through would fail plainly (never reached when
    // the descriptor wakes it).
    constexpr uint32_t kSleepTicks = 60 * 120;
    struct Case {
        const char* name;
        bool whileSleeping;
    } cases[] = {{"readable before the wait", false}, {"readable while the wait sleeps", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePipe frames;
        ASSERT_TRUE(frames.Ok());
        ScopedWakeUpSource camera([&] { return WakeUp{WakeUp::kNever, frames.ReadEnd()}; });
        std::thread cameraThread;
        if (c.whileSleeping)
            cameraThread = std::thread([&] {
                std::this_thread::sleep_for(200ms);
                frames.Deliver();
            });
        else
            frames.Deliver();
        const uint32_t start = TickCount();
        EventRecord e;
        // Whatever the desktop still says is answered; the frame ends the wait with a
        // null event.
        int events = 0;
        while (WaitNextEvent(everyEvent, &e, kSleepTicks, nullptr) && events++ < 100) {
            if (e.what != updateEvt) continue;
            if (WindowPtr w = WindowFromReference(e.message)) {
                BeginUpdate(w);
                EndUpdate(w);
            }
        }
        if (cameraThread.joinable()) cameraThread.join();
        EXPECT_EQ(e.what, nullEvent);
        EXPECT_LT(TickCount() - start, kSleepTicks) << "the wait slept through the frame";
        EXPECT_TRUE(frames.Readable()) << "the wait watches the descriptor, never reads it";
    }
}

}  // namespace
