// The whole program on the simulated sky with the simulated mount (which halts only
// the direction a stop names, as real mounts do) and the SV203 board switching the
// long-exposure camera, for the tests of what the devices are left doing.
#pragma once

#include <string>

#include "tests/support/ObservingFixture.h"
#include "tests/support/TempFolder.h"

constexpr int16_t kAppleMenu = 128;
constexpr int16_t kFileMenu = 129;
constexpr int16_t kMiscMenu = 132;
constexpr int16_t kAboutItem = 1;
constexpr int16_t kMovieFolderItem = 3;
constexpr int16_t kRecordMovieItem = 5;
constexpr int16_t kPictureFolderItem = 7;
constexpr int16_t kSavePictureItem = 9;
constexpr int16_t kBatchItem = 10;
constexpr int16_t kCancelBatchItem = 11;
constexpr int16_t kRestoreLongExposureRectItem = 3;
constexpr int16_t kClearLongExposureRectItem = 4;
constexpr int16_t kClearAutoGuideRectItem = 7;

class SafetyTest : public ObservingTest {
protected:
    // The sky at width x height with its black level turned down for guiding, the
    // mount and the board given their functions in the port dialog.
    void StartSession(const MountSettings& mount, int width = 320, int height = 240, uint32_t seed = 28);

    SimulatedMount& Mount() { return observatory().Mount(); }
    // The mount's state brought up to the present first, so that bytes written since
    // its last step count.
    bool MountStill();
    std::string MountMotion();
    bool ExposureLineOn();

    // Shift-click on the brightest star well inside the frame.
    void GuideOnBrightestStar();

    TempFolder folder_{"scopecam-safety"};
};
