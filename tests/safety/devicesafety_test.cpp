// What the mount and the long-exposure camera are left doing in the situations where
// an observer most easily loses a target or an exposure: guiding cleared while a
// correction pulse runs, a refused long-exposure click, timed guiding, a long
// exposure with a guiding square, a recording while guiding, exposures without an
// alarm or started twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/PrefFile.h"
#include "tests/support/SafetyFixture.h"

namespace {

MountSettings DriftingMount(double east, double north) {
    MountSettings settings;
    settings.driftEast = east;
    settings.driftNorth = north;
    settings.periodicErrorAmplitude = 0.0;
    return settings;
}

class DeviceSafety : public SafetyTest {
protected:
    // Runs until a correction pulse is under way (its stop queued); false when none
    // came within the time given.
    bool PulseUnderWay(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
            RunFor(1.0 / 30, 1);
            if (!app().GetSerialInterface()->GetFutureMessages().empty()) return true;
        }
        return false;
    }
    int Count(const std::string& command) {
        return static_cast<int>(std::count(Mount().Commands().begin(), Mount().Commands().end(), command));
    }
};

class ClearingGuiding : public DeviceSafety, public ::testing::WithParamInterface<int> {};

// However guiding is cleared while a correction pulse runs, the pulse's stop goes out
// on time and the mount ends still.
TEST_P(ClearingGuiding, MidPulseLeavesTheMountStill) {
    StartSession(DriftingMount(1.5, 1.5));
    Point centre{120, 160};
    // A rectangle kept from an earlier night, to restore.
    if (GetParam() == 2) PrefFile().WriteAutoDetectLongExposureRect(centre.h, centre.v);
    GuideOnBrightestStar();
    ASSERT_NE(app().GetFrameWindowsGroup()->GetAutoGuideBoundsRect().left, -1);
    ASSERT_TRUE(PulseUnderWay(30.0)) << "the drift called for a correction";
    switch (GetParam()) {
        case 0: ChooseMenuItem(kMiscMenu, kClearAutoGuideRectItem); break;
        case 1: ClickFrame(centre, cmdKey); break;
        default: ChooseMenuItem(kMiscMenu, kRestoreLongExposureRectItem); break;
    }
    EXPECT_EQ(app().GetFrameWindowsGroup()->GetAutoGuideBoundsRect().left, -1) << "guiding was cleared";
    RunFor(10.0 / 60, 1);
    EXPECT_TRUE(MountStill()) << MountMotion();
    const MountPosition before = Mount().MovedBy();
    RunFor(5.0, 2);
    EXPECT_TRUE(MountStill()) << MountMotion();
    EXPECT_DOUBLE_EQ(Mount().MovedBy().north, before.north);
    EXPECT_DOUBLE_EQ(Mount().MovedBy().east, before.east);
}

std::string ClearingName(const ::testing::TestParamInfo<int>& info) {
    static const char* const kNames[] = {"ClearAutoguideRectangle", "CommandClick", "RestoreLongExposureRectangle"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Ways, ClearingGuiding, ::testing::Values(0, 1, 2), ClearingName);

// A command-click too near the frame's edge is refused with one beep and changes
// nothing: guiding goes on in its own mode.
TEST_F(DeviceSafety, ARefusedCommandClickIsOneBeepAndGuidingGoesOn) {
    StartSession(DriftingMount(0.0, 0.0));
    GuideOnBrightestStar();
    const Rect square = app().GetFrameWindowsGroup()->GetAutoGuideBoundsRect();
    ASSERT_NE(square.left, -1);
    const int beeps = Beeps();
    ClickFrame(Point{2, 2}, cmdKey);
    EXPECT_EQ(Beeps() - beeps, 1);
    EXPECT_EQ(app().GetFrameWindowsGroup()->GetAutoGuideBoundsRect(), square);
    EXPECT_TRUE(app().GetAutoGuider()->GetNormalMode());
    EXPECT_EQ(app().GetRawFrameProcessor()->GetAutoDetectLongExposureRect().left, -1);
}

// Timed guiding sends its pulses while the long-exposure rectangle is set: one east
// pulse every two seconds (the interval passed strictly).
TEST_F(DeviceSafety, TimedGuidingPulsesWhileTheLongExposureRectangleIsSet) {
    StartSession(DriftingMount(0.0, 0.0));
    ClickFrame(Point{120, 160}, cmdKey);
    ASSERT_NE(app().GetRawFrameProcessor()->GetAutoDetectLongExposureRect().left, -1);
    ASSERT_FALSE(app().GetAutoGuider()->GetNormalMode());
    PressKey(kRightArrowCharCode, shiftKey);
    ReleaseKey(kRightArrowCharCode, shiftKey);
    PressKey(kRightArrowCharCode, shiftKey);
    ReleaseKey(kRightArrowCharCode, shiftKey);
    ASSERT_EQ(app().GetAutoGuider()->GetDelayEW(), 120);
    RunFor(10.0, 1);
    EXPECT_GE(Count("Me"), 4);
    EXPECT_LE(Count("Me"), 5);
    EXPECT_EQ(Count("Me"), Count("Qe")) << "every pulse ended";
    EXPECT_EQ(Count("Mn") + Count("Ms") + Count("Mw"), 0);
    // Clearing the rectangle ends timed guiding.
    ChooseMenuItem(kMiscMenu, kClearLongExposureRectItem);
    const int pulses = Count("Me");
    RunFor(5.0, 2);
    EXPECT_EQ(Count("Me"), pulses);
    EXPECT_TRUE(MountStill());
}

// During a long exposure on the guiding camera the frames are dark by design: the
// autoguider pauses and the data window says the star is lost, and the field stays
// where it was.
TEST_F(DeviceSafety, ALongExposureWithAGuidingSquareLeavesTheFieldWhereItWas) {
    StartSession(DriftingMount(0.0, 0.0));
    GuideOnBrightestStar();
    RunFor(1.0);
    const MountPosition before = Mount().Position();
    for (int i = 0; i < 3; ++i) PressKey('>');
    ASSERT_DOUBLE_EQ(app().GetStopWatch()->GetAlarmTrigger(), 30.0);
    PressKey(' ');
    ASSERT_TRUE(ExposureLineOn());
    RunFor(2.0, 2);
    EXPECT_TRUE(app().GetAutoGuider()->GetStarLost());
    RunFor(33.0, 2);
    EXPECT_FALSE(ExposureLineOn()) << "the alarm ended the exposure";
    const MountPosition after = Mount().Position();
    EXPECT_LE(std::hypot(after.east - before.east, after.north - before.north), 4.0);
    EXPECT_NE(app().GetFrameWindowsGroup()->GetAutoGuideBoundsRect().left, -1) << "guiding goes on afterwards";
}

// A recording measures no frame: the autoguider sends nothing on the strength of the
// last frame it measured, so the mount drifts with the sky but never runs at guide
// rate; an exposure's alarm and the amplifier go by the clock meanwhile.
TEST_F(DeviceSafety, ARecordingWhileGuidingSendsNoRunawayPulses) {
    StartSession(DriftingMount(0.0, 0.5));
    ChooseMenuItem(kFileMenu, kMovieFolderItem, folder_.path());
    GuideOnBrightestStar();
    // Nudged north: the star is off and the autoguider wants corrections.
    PressKey(kUpArrowCharCode);
    RunFor(2.0, 2);
    ReleaseKey(kUpArrowCharCode);
    ChooseMenuItem(kFileMenu, kRecordMovieItem);
    ASSERT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    const MountPosition before = Mount().MovedBy();
    RunFor(20.0, 2);
    ASSERT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    const MountPosition after = Mount().MovedBy();
    // At most the pulse in flight as the recording began and the one the last
    // measured frame asked for: 5 ticks each at 7.5 pixels a second, as long as 8 as
    // the mount, stepped between passes two ticks apart, sees them.
    EXPECT_LE(std::abs(after.north - before.north), 2.0) << "moved " << after.north - before.north;
    EXPECT_LE(std::abs(after.east - before.east), 2.0);
    EXPECT_TRUE(MountStill());
}

TEST_F(DeviceSafety, AnExposureEndsAtItsAlarmDuringARecordingAndTheAmplifierComesBack) {
    StartSession(DriftingMount(0.0, 0.0));
    ChooseMenuItem(kFileMenu, kMovieFolderItem, folder_.path());
    for (int i = 0; i < 5; ++i) PressKey('.');
    ASSERT_NEAR(app().GetStopWatch()->GetAlarmTrigger(), 1.0, 1e-9);
    PressKey(' ');
    ASSERT_TRUE(ExposureLineOn());
    ChooseMenuItem(kFileMenu, kRecordMovieItem);
    ASSERT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    RunFor(1.2, 2);
    EXPECT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    EXPECT_FALSE(ExposureLineOn()) << "the alarm ended the exposure during the recording";
    EXPECT_FALSE(observatory().Board().AmplifierOff()) << "the amplifier is back on";
}

// An exposure needs an alarm to end it: without one it is refused with one beep and
// the line is never switched on.
TEST_F(DeviceSafety, AnExposureWithoutAnAlarmIsRefused) {
    StartSession(DriftingMount(0.0, 0.0));
    ASSERT_EQ(app().GetStopWatch()->GetAlarmTrigger(), 0.0);
    const int beeps = Beeps();
    PressKey(' ');
    EXPECT_EQ(Beeps() - beeps, 1);
    RunFor(0.5);
    EXPECT_FALSE(ExposureLineOn());
    EXPECT_FALSE(app().GetStopWatch()->GetStopWatchRunning());
    // With an alarm the same key starts it.
    PressKey('.');
    PressKey(' ');
    EXPECT_TRUE(ExposureLineOn());
}

// A second start while an exposure runs is refused: the stopwatch keeps counting the
// exposure that is on.
TEST_F(DeviceSafety, SpaceOrABatchStartDuringAnExposureIsRefused) {
    StartSession(DriftingMount(0.0, 0.0));
    ChooseMenuItem(kFileMenu, kPictureFolderItem, folder_.path());
    PressKey('>');
    PressKey(' ');
    RunFor(2.0, 2);
    int beeps = Beeps();
    PressKey(' ');
    EXPECT_EQ(Beeps() - beeps, 1);
    beeps = Beeps();
    ChooseMenuItem(kFileMenu, kBatchItem, "2");
    EXPECT_EQ(Beeps() - beeps, 1);
    EXPECT_EQ(app().GetRawFrameProcessor()->GetBatchSize(), 0);
    bool fired = false;
    EXPECT_GE(app().GetStopWatch()->UpdateAndGetStopWatchSeconds(fired), 2.0);
    EXPECT_TRUE(ExposureLineOn());
}

// Clearing the long-exposure rectangle or cancelling the batch resets the stopwatch,
// and an exposure it was timing ends with it.
class ResettingTheStopwatch : public DeviceSafety, public ::testing::WithParamInterface<int16_t> {};

TEST_P(ResettingTheStopwatch, EndsTheExposure) {
    const int16_t item = GetParam();
    StartSession(DriftingMount(0.0, 0.0));
    ClickFrame(Point{120, 160}, cmdKey);
    PressKey('>');
    PressKey(' ');
    ASSERT_TRUE(ExposureLineOn());
    ChooseMenuItem(item == kCancelBatchItem ? kFileMenu : kMiscMenu, item);
    RunFor(0.2);
    EXPECT_FALSE(ExposureLineOn());
    EXPECT_FALSE(observatory().Board().AmplifierOff());
    EXPECT_FALSE(app().GetStopWatch()->GetStopWatchRunning());
}

INSTANTIATE_TEST_SUITE_P(Items, ResettingTheStopwatch, ::testing::Values(kClearLongExposureRectItem, kCancelBatchItem));

}  // namespace
