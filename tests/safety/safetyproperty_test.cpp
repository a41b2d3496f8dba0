// Seeded random sequences of what an observer does at the telescope (arrows held and
// released in any order, with and without shift; guiding on a star; long-exposure
// rectangles placed, cleared and restored; dialogs answered while keys are held;
// pictures, batches, movies, exposures and alarms), checked at every quiet point
// against what the devices do: with no arrow held, the mount moves only for a
// correction pulse whose stop is due within the pulse's length, and the exposure
// line is on only while an exposure runs with its alarm ahead. At the end, and after
// quit, the mount is still and the line off.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SafetyFixture.h"

namespace {

constexpr int kActionsPerSequence = 36;
constexpr double kAlarmToleranceSeconds = 0.1;

const unsigned char kArrows[] = {kUpArrowCharCode, kDownArrowCharCode, kLeftArrowCharCode, kRightArrowCharCode};

const char* StopOf(const std::string& motion) {
    if (motion == "north") return "#:Qn#";
    if (motion == "south") return "#:Qs#";
    if (motion == "east") return "#:Qe#";
    return "#:Qw#";
}

class SafetyProperty : public SafetyTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    std::mt19937 random_{0};
    std::set<unsigned char> held_;
    std::ostringstream history_;
    bool recording_ = false;

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }

    uint16_t MaybeShift() { return Chance(0.2) ? shiftKey : 0; }

    // Releases one held arrow by pushing its key-up (taken by whatever loop runs).
    void PushReleaseOfAHeldArrow() {
        if (held_.empty()) return;
        auto it = held_.begin();
        std::advance(it, Pick(static_cast<int>(held_.size())));
        history_ << " (release " << int(*it) << ")";
        host().PushKeyUp(*it, MaybeShift());
        held_.erase(it);
    }

    void ArrowDown() {
        const unsigned char c = kArrows[Pick(4)];
        if (held_.count(c)) return;
        const uint16_t shift = MaybeShift();
        history_ << " down" << int(c) << (shift ? "S" : "");
        PressKey(c, shift);
        if (!shift) held_.insert(c);
    }

    void ArrowUp() {
        if (held_.empty()) return;
        auto it = held_.begin();
        std::advance(it, Pick(static_cast<int>(held_.size())));
        history_ << " up" << int(*it);
        ReleaseKey(*it, MaybeShift());
        held_.erase(it);
    }

    void CommandClick() {
        const Rect d = app().GetRawFrame()->GetDim();
        const Point p{static_cast<int16_t>(Pick(d.bottom)), static_cast<int16_t>(Pick(d.right))};
        history_ << " cmd-click(" << p.h << "," << p.v << ")";
        ClickFrame(p, cmdKey);
        recording_ = false;
    }

    void DialogWhileHolding(int16_t menu, int16_t item, const std::string& typed, bool thenCancel = false) {
        history_ << " dialog" << menu << "/" << item;
        ChooseMenuItemAnswering(menu, item, [&] {
            PushReleaseOfAHeldArrow();
            if (!typed.empty()) {
                host().PushKeyDown('a', cmdKey);
                host().PushKeyDown(kBackspaceCharCode);
                for (char c : typed) host().PushKeyDown(static_cast<unsigned char>(c));
            }
            host().PushKeyDown(kReturnCharCode);
            if (thenCancel) host().PushKeyDown(kEscapeCharCode);
        });
        recording_ = false;
    }

    void SavePictureWhileReleasing() {
        history_ << " save";
        ChooseMenuItemAnswering(kFileMenu, kSavePictureItem, [&] { PushReleaseOfAHeldArrow(); });
        recording_ = false;
    }

    void Movie() {
        if (app().GetWebcamInterface()->GetRecordingMovie()) {
            history_ << " stop-movie";
            PressKey('m');
        } else {
            history_ << " movie";
            ChooseMenuItem(kFileMenu, kRecordMovieItem);
        }
    }

    void Wait() {
        const double seconds = std::uniform_real_distribution<double>(0.05, 1.5)(random_);
        history_ << " wait" << static_cast<int>(seconds * 1000) << "ms";
        RunFor(seconds, 2);
    }

    void Act() {
        switch (Pick(16)) {
            case 0: case 1: case 2: ArrowDown(); break;
            case 3: case 4: ArrowUp(); break;
            case 5: history_ << " guide"; GuideOnBrightestStar(); break;
            case 6: CommandClick(); break;
            case 7:
                history_ << " clear-guiding";
                ChooseMenuItem(kMiscMenu, kClearAutoGuideRectItem);
                break;
            case 8:
                history_ << " restore-le";
                ChooseMenuItem(kMiscMenu, Chance(0.5) ? kRestoreLongExposureRectItem : kClearLongExposureRectItem);
                break;
            case 9: DialogWhileHolding(kAppleMenu, kAboutItem, ""); break;
            case 10:
                if (Chance(0.5)) {
                    DialogWhileHolding(kFileMenu, kBatchItem, "2");
                } else {
                    // A count of 0 is refused; Escape then cancels the dialog.
                    DialogWhileHolding(kFileMenu, kBatchItem, "0", true);
                }
                break;
            case 11: SavePictureWhileReleasing(); break;
            case 12: Movie(); break;
            case 13: history_ << " space"; PressKey(' '); break;
            case 14: {
                const unsigned char keys[] = {'.', '.', '>', ',', '<'};
                const unsigned char k = keys[Pick(5)];
                history_ << " alarm" << k;
                PressKey(k);
                break;
            }
            default: Wait(); break;
        }
    }

    // With no arrow held: every direction the mount moves has its pulse's stop queued
    // and due within the pulse's length; the exposure line is on only while the
    // stopwatch runs with its alarm ahead.
    void CheckQuietPoint() {
        Mount().Step();
        const SerialInterface& serial = *app().GetSerialInterface();
        const uint32_t now = TickCount();
        for (const char* direction : {"north", "south", "east", "west"}) {
            const bool moving = (direction == std::string("north") && Mount().MovingNorth()) ||
                                (direction == std::string("south") && Mount().MovingSouth()) ||
                                (direction == std::string("east") && Mount().MovingEast()) ||
                                (direction == std::string("west") && Mount().MovingWest());
            if (!moving) continue;
            const bool pulse = std::any_of(serial.GetFutureMessages().begin(), serial.GetFutureMessages().end(),
                                           [&](const FutureMessage& m) {
                                               return std::string(m.GetText()) == StopOf(direction) &&
                                                      static_cast<int32_t>(m.GetDueTick() - now) <=
                                                          SerialInterface::kCorrectionTicks;
                                           });
            ASSERT_TRUE(pulse) << "the mount moves " << direction << " with no arrow held and no pulse under way";
        }
        if (ExposureLineOn()) {
            StopWatch* watch = app().GetStopWatch();
            bool fired = false;
            const double seconds = watch->UpdateAndGetStopWatchSeconds(fired);
            ASSERT_TRUE(watch->GetStopWatchRunning()) << "the exposure line is on with no exposure timed";
            ASSERT_LE(seconds, watch->GetAlarmTrigger() + kAlarmToleranceSeconds) << "the line is on past the alarm";
        }
    }
};

TEST_P(SafetyProperty, TheMountStopsAndTheLineEndsWhateverTheObserverDoes) {
    const uint32_t seed = GetParam();
    random_.seed(seed);
    MountSettings mount;
    mount.driftEast = 0.4;
    mount.driftNorth = -0.3;
    StartSession(mount, 320, 240, 28);
    ChooseMenuItem(kFileMenu, kPictureFolderItem, folder_.path());
    ChooseMenuItem(kFileMenu, kMovieFolderItem, folder_.path());

    for (int i = 0; i < kActionsPerSequence && !HasFatalFailure(); ++i) {
        Act();
        if (held_.empty()) {
            CheckQuietPoint();
            if (HasFatalFailure()) break;
        }
    }
    if (HasFatalFailure()) {
        ADD_FAILURE() << "seed " << seed << ":" << history_.str();
        return;
    }

    // The observer ends the night: every arrow up, guiding and the rectangle cleared,
    // a recording stopped, the last exposure run out.
    while (!held_.empty()) ArrowUp();
    if (app().GetWebcamInterface()->GetRecordingMovie()) PressKey('m');
    ChooseMenuItem(kMiscMenu, kClearAutoGuideRectItem);
    ChooseMenuItem(kMiscMenu, kClearLongExposureRectItem);
    ChooseMenuItem(kFileMenu, kCancelBatchItem);
    RunFor(1.0, 2);
    EXPECT_TRUE(MountStill()) << "seed " << seed << ": " << MountMotion() << "\n" << history_.str();
    EXPECT_FALSE(ExposureLineOn()) << "seed " << seed << "\n" << history_.str();

    Stop();
    EXPECT_TRUE(MountStill()) << "seed " << seed << " after quit: " << MountMotion() << "\n" << history_.str();
}

// Quit in the middle of anything: an arrow held, a pulse under way, an exposure on.
TEST_P(SafetyProperty, QuitInTheMiddleLeavesTheMountStillAndTheLineOff) {
    const uint32_t seed = GetParam();
    random_.seed(seed * 7919u);
    MountSettings mount;
    mount.driftEast = 0.4;
    StartSession(mount, 320, 240, 28);
    ChooseMenuItem(kFileMenu, kPictureFolderItem, folder_.path());
    ChooseMenuItem(kFileMenu, kMovieFolderItem, folder_.path());
    const int actions = 4 + Pick(16);
    for (int i = 0; i < actions; ++i) Act();
    history_ << " quit";
    Stop();
    EXPECT_TRUE(MountStill()) << "seed " << seed << ": " << MountMotion() << "\n" << history_.str();
    EXPECT_FALSE(ExposureLineOn()) << "seed " << seed << "\n" << history_.str();
}

std::vector<uint32_t> Seeds() {
    std::vector<uint32_t> seeds;
    for (uint32_t s = 1; s <= 16; ++s) seeds.push_back(s);
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SafetyProperty, ::testing::ValuesIn(Seeds()));

}  // namespace
