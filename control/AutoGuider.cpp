#include "control/AutoGuider.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/DataWindow.h"
#include "app/PrefFile.h"
#include "control/SerialInterface.h"
#include "platform/Events.h"
#include "processing/StarCentroid.h"

namespace {

// Ticks since an earlier tick, as a signed 32-bit difference (the counter may wrap).
int32_t TicksSince(uint32_t now, int32_t earlier) {
    return static_cast<int32_t>(now - static_cast<uint32_t>(earlier));
}

}  // namespace

// The preferences hold the flips: "flipNS" is not north-up, "flipEW" not east-right.
// A preference that is missing leaves the default.
AutoGuider::AutoGuider(SerialInterface* serial) : serialInterface(serial) {
    PrefFile prefs;
    bool flag = false;
    if (prefs.ReadFlipNS(flag)) northIsUp = !flag;
    if (prefs.ReadFlipEW(flag)) eastIsRight = !flag;
    if (prefs.ReadDisableDecGuiding(flag)) decDisabled = flag;
    if (prefs.ReadPreciseGuiding(flag)) preciseGuiding = flag;
    double scale = 0.0;
    if (prefs.ReadPixelScale(scale)) pixelScale = scale;
}

AutoGuider::~AutoGuider() {}

void AutoGuider::SetNormalMode(bool normal) {
    normalMode = normal;
    delayEW = 0;
    delayNS = 0;
}

void AutoGuider::InitializeAutoGuideGoalCentroid(Point centroid) { goalCentroid = centroid; }

// A star below the goal (larger v) needs a move toward the top of the image, which is
// north when north is up; a star right of the goal needs a move toward the right,
// which is east when east is right. An error of exactly the threshold needs nothing.
void AutoGuider::UpdateFromNewFrame(Point centroid, DataWindow* window) {
    if (!normalMode) return;
    if (starLost) {
        starLost = false;
        if (window) {
            window->DrawAutoGuideNSState(serialInterface->GetGuidingNS(), guideNorth);
            window->DrawAutoGuideEWState(serialInterface->GetGuidingEW(), guideEast);
        }
    }
    int16_t dv = static_cast<int16_t>(centroid.v - goalCentroid.v);
    int16_t dh = static_cast<int16_t>(centroid.h - goalCentroid.h);
    if (dv > 0) guideNorth = !northIsUp;
    if (dv < 0) guideNorth = northIsUp;
    if (dh > 0) guideEast = eastIsRight;
    if (dh < 0) guideEast = !eastIsRight;
    delayNS = std::abs(dv) > kThresholdPixels ? 1 : 0;
    delayEW = std::abs(dh) > kThresholdPixels ? 1 : 0;
}

void AutoGuider::LoseStar(DataWindow* window) {
    if (!normalMode) return;
    starLost = true;
    delayNS = 0;
    delayEW = 0;
    if (window) window->DrawAutoGuideStarLost();
    if (!preciseGuiding) return;
    if (calibration.Running()) {
        calibration.LoseStar();
        ReportCalibration(window);
    }
    LogFrame(nullptr, window);
}

void AutoGuider::ProcessAutoGuide(DataWindow* window) {
    if (normalMode)
        ProcessNormalMode(window);
    else
        ProcessTimedMode(window);
}

// A measured frame asks for at most one pulse an axis: the need stands until the
// pulse has gone out (the axis may still be busy with the last one) or the next frame
// is measured. Without new frames (a recording, a frozen camera) nothing more is sent.
void AutoGuider::ProcessNormalMode(DataWindow* window) {
    if (!decDisabled && delayNS == 1 && SendNSPulse(window)) delayNS = 0;
    if (delayEW == 1 && SendEWPulse(window)) delayEW = 0;
}

// The interval must have been passed strictly: with 60 ticks a pulse goes out at
// most once every 61.
void AutoGuider::ProcessTimedMode(DataWindow* window) {
    uint32_t now = TickCount();
    if (!decDisabled && delayNS != 0 && TicksSince(now, lastNSTick) > std::abs(delayNS)) {
        lastNSTick = static_cast<int32_t>(now);
        SendNSPulse(window);
    }
    if (delayEW != 0 && TicksSince(now, lastEWTick) > std::abs(delayEW)) {
        lastEWTick = static_cast<int32_t>(now);
        SendEWPulse(window);
    }
}

bool AutoGuider::SendNSPulse(DataWindow* window) {
    if (!serialInterface->SendAutoGuideCorrection(guideNorth ? SerialInterface::kNorth : SerialInterface::kSouth))
        return false;
    if (window) window->DrawAutoGuideNSState(true, guideNorth);
    return true;
}

bool AutoGuider::SendEWPulse(DataWindow* window) {
    if (!serialInterface->SendAutoGuideCorrection(guideEast ? SerialInterface::kEast : SerialInterface::kWest))
        return false;
    if (window) window->DrawAutoGuideEWState(true, guideEast);
    return true;
}

void AutoGuider::IncreaseDelayNS(DataWindow* window) { ChangeDelayNS(window, kDelayStepTicks); }
void AutoGuider::DecreaseDelayNS(DataWindow* window) { ChangeDelayNS(window, -kDelayStepTicks); }
void AutoGuider::IncreaseDelayEW(DataWindow* window) { ChangeDelayEW(window, kDelayStepTicks); }
void AutoGuider::DecreaseDelayEW(DataWindow* window) { ChangeDelayEW(window, -kDelayStepTicks); }

void AutoGuider::ChangeDelayNS(DataWindow* window, int32_t step) {
    if (normalMode || decDisabled) {
        SysBeep(1);
        return;
    }
    delayNS += step;
    guideNorth = delayNS > 0;
    if (window) window->DrawAutoGuideNSDelay(delayNS);
}

void AutoGuider::ChangeDelayEW(DataWindow* window, int32_t step) {
    if (normalMode) {
        SysBeep(1);
        return;
    }
    delayEW += step;
    guideEast = delayEW > 0;
    if (window) window->DrawAutoGuideEWDelay(delayEW);
}

void AutoGuider::ToggleDecGuiding() {
    decDisabled = !decDisabled;
    if (decDisabled) delayNS = 0;
    PrefFile().WriteDisableDecGuiding(decDisabled);
}

void AutoGuider::FlipAutoGuideNS() {
    northIsUp = !northIsUp;
    if (calibrated) preciseGuider.FlipNorthSouth();
    PrefFile().WriteFlipNS(!northIsUp);
}

void AutoGuider::FlipAutoGuideEW() {
    eastIsRight = !eastIsRight;
    if (calibrated) preciseGuider.FlipEastWest();
    PrefFile().WriteFlipEW(!eastIsRight);
}
