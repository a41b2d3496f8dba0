// AutoGuider's precise guiding: the star goal, the calibration, the per-frame
// corrections, and the session's log and history.
#include <cmath>
#include <cstdio>

#include "app/DataWindow.h"
#include "app/PrefFile.h"
#include "control/AutoGuider.h"
#include "control/SerialInterface.h"
#include "platform/Events.h"
#include "processing/StarCentroid.h"

namespace {

// Indexes the four-letter string by the enum value, so kNorth 0 gives 'N', kEast 1 'E', kSouth 2
// 'S' and kWest 3 'W'; any other value would read past the letters.
char DirectionLetter(SerialInterface::CompassDirection d) { return "NESW"[d]; }

// Ticks run at 60 a second and are rounded to the nearest millisecond: the longest pulse of 90
// ticks gives 1500 ms, and 5 ticks gives 83.33, which rounds to 83.
int TicksToMillis(int ticks) { return static_cast<int>(std::lround(ticks * 1000.0 / 60.0)); }

// Always takes four doubles, so bools and ints passed in become 1.0, 0.0 or their value; a format
// with fewer conversions ignores the extra arguments, and the text is cut to 159 characters.
std::string Format(const char* format, double a, double b, double c, double d) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

}  // namespace

// Without precise guiding or a set goal, the classic centroid stands; otherwise the fractional
// goal is rounded to whole pixels (x 120.6 gives 121) and placed y first, then x.
Point AutoGuider::GetGoalCentroid() const {
    if (!preciseGuiding || !starGoalSet) return goalCentroid;
    return Point{static_cast<int16_t>(std::lround(starGoalY)), static_cast<int16_t>(std::lround(starGoalX))};
}

// Chosen while a star is guided, precise guiding takes over at the next frame (with
// its calibration first when needed) and starts the session's log.
void AutoGuider::SetPreciseGuiding(bool precise) {
    // Stored in the preferences on every change, whether or not a star is guided.
    preciseGuiding = precise;
    PrefFile().WritePreciseGuiding(precise);
    // An open log is left running, so switching precise guiding off and on in one session keeps a
    // single log; the null window means a log problem is not shown.
    if (precise && starGoalSet && !guideLog.IsOpen()) BeginLog(nullptr);
}

void AutoGuider::SetPixelScale(double arcSecondsPerPixel) {
    // A zero or negative scale becomes 0, which the log header reads as not given; only a positive
    // scale is saved, so 0 leaves the saved value as it was.
    pixelScale = arcSecondsPerPixel > 0.0 ? arcSecondsPerPixel : 0.0;
    if (pixelScale > 0.0) PrefFile().WritePixelScale(pixelScale);
}

// A star that was not found leaves the goal at the classic centroid (already set).
void AutoGuider::InitializeStarGoal(const StarCentroid& star, DataWindow* window) {
    // Set before the branch so that a later SetPreciseGuiding(true) can start the log even when
    // precise guiding is off now.
    starGoalSet = true;
    if (star.found) {
        starGoalX = star.x;
        starGoalY = star.y;
    } else {
        starGoalX = goalCentroid.h;
        starGoalY = goalCentroid.v;
    }
    preciseGuider.ResetHistory();
    guideHistory.Clear();
    // Cleared so that UpdateFromStar may try calibrating again for the new goal.
    calibrationFailed = false;
    if (!preciseGuiding) return;
    BeginLog(window);
    if (!calibrated) BeginCalibration(window);
}

void AutoGuider::RequestCalibration(DataWindow* window) {
    // Drops any result and any earlier failure, so a calibration starts even after one failed.
    calibrated = false;
    calibrationFailed = false;
    BeginCalibration(window);
}

void AutoGuider::BeginCalibration(DataWindow* window) {
    calibration.Begin(!decDisabled, northIsUp, eastIsRight);
    if (window) window->DrawPortMessage("Calibrating guiding:", "keep the star in the square");
}

void AutoGuider::EndGuidingSession() {
    guideLog.End();
    // From here GetGoalCentroid returns the classic centroid, and SetPreciseGuiding opens no log.
    starGoalSet = false;
}

void AutoGuider::UpdateFromStar(const StarCentroid& star, DataWindow* window) {
    if (!normalMode) return;
    // On the first frame after a lost star, the guiding rows are drawn again from what the serial
    // interface reports.
    if (starLost) {
        starLost = false;
        if (window) {
            window->DrawAutoGuideNSState(serialInterface->GetGuidingNS(), guideNorth);
            window->DrawAutoGuideEWState(serialInterface->GetGuidingEW(), guideEast);
        }
    }
    // After a failure no calibration restarts by itself; only a new goal or RequestCalibration
    // clears calibrationFailed.
    if (!calibrated && !calibration.Running() && !calibrationFailed) BeginCalibration(window);
    if (calibration.Running()) {
        CalibrateOnStar(star, window);
    } else if (calibrated) {
        CorrectOnStar(star, window);
    } else {
        // Failed and not running: only the error is recorded, with no pulses and zero east and
        // north errors.
        lastCorrection = PreciseCorrection{};
        lastCorrection.errorX = star.x - starGoalX;
        lastCorrection.errorY = star.y - starGoalY;
    }
    // Every found star is logged, whatever branch ran.
    LogFrame(&star, window);
}

void AutoGuider::CalibrateOnStar(const StarCentroid& star, DataWindow* window) {
    // Reset each frame, so the log shows only the pulses sent during this frame.
    lastCorrection = PreciseCorrection{};
    lastCorrection.errorX = star.x - starGoalX;
    lastCorrection.errorY = star.y - starGoalY;
    const bool still = !serialInterface->GetGuidingNS() && !serialInterface->GetGuidingEW();
    // The callback returns false when the pulse did not go out, and records a sent pulse in the
    // slot of its axis.
    calibration.OnStar(star.x, star.y, still, [&](SerialInterface::CompassDirection d, int ticks) {
        const AxisPulse pulse{d, ticks};
        if (!SendPulse(pulse, window)) return false;
        const bool northSouth = d == SerialInterface::kNorth || d == SerialInterface::kSouth;
        (northSouth ? lastCorrection.northSouth : lastCorrection.eastWest) = pulse;
        return true;
    });
    // Runs on the frame where calibration ends, whether it succeeded or failed.
    if (!calibration.Running()) ReportCalibration(window);
}

void AutoGuider::ReportCalibration(DataWindow* window) {
    if (calibration.Succeeded()) {
        calibrated = true;
        // SetAxes also forgets both axes' last moves.
        preciseGuider.SetAxes(calibration.Result());
    } else {
        calibrationFailed = true;
    }
    if (window == nullptr) return;
    if (!calibration.Succeeded()) {
        window->DrawPortMessage("Guiding calibration failed:", calibration.Failure());
        return;
    }
    const GuideAxes& a = calibration.Result();
    window->DrawPortMessage(Format("Calibrated: RA %.2f px/s at %.0f deg,", a.east.Length(), a.east.AngleDegrees(), 0, 0),
                            Format("Dec %.2f px/s at %.0f deg, backlash %.2f s", a.north.Length(),
                                   a.north.AngleDegrees(), a.decBacklashSeconds, 0));
}

// An axis busy with the last pulse takes none now: this frame may have been made
// while it moved.
void AutoGuider::CorrectOnStar(const StarCentroid& star, DataWindow* window) {
    const bool eastWestFree = !serialInterface->GetGuidingEW();
    // With declination guiding disabled, north-south never counts as free.
    const bool northSouthFree = !decDisabled && !serialInterface->GetGuidingNS();
    lastCorrection = preciseGuider.Correct(star.x - starGoalX, star.y - starGoalY, eastWestFree, northSouthFree);
    // A pulse that could not be sent is kept as 0 ticks, so the log shows no pulse for that axis.
    if (lastCorrection.eastWest.ticks > 0 && !SendPulse(lastCorrection.eastWest, window))
        lastCorrection.eastWest.ticks = 0;
    if (lastCorrection.northSouth.ticks > 0 && !SendPulse(lastCorrection.northSouth, window))
        lastCorrection.northSouth.ticks = 0;
}

bool AutoGuider::SendPulse(const AxisPulse& pulse, DataWindow* window) {
    // A pulse that did not go out leaves the window unchanged.
    if (!serialInterface->SendTimedCorrection(pulse.direction, pulse.ticks)) return false;
    if (window == nullptr) return true;
    if (pulse.direction == SerialInterface::kNorth || pulse.direction == SerialInterface::kSouth)
        window->DrawAutoGuideNSState(true, pulse.direction == SerialInterface::kNorth);
    else
        window->DrawAutoGuideEWState(true, pulse.direction == SerialInterface::kEast);
    return true;
}

void AutoGuider::BeginLog(DataWindow* window) {
    // The frame count and clock restart, so the log rows count from this point.
    sessionFrames = 0;
    sessionStartMicros = MicrosecondsNow();
    std::vector<std::string> header{
        "scopecam guide log",
        Format("precise guiding: aggressiveness %.0f %%, hysteresis %.0f %%, minimum move %.2f px, maximum pulse %.0f ms",
               PreciseGuider::kAggressiveness * 100, PreciseGuider::kHysteresis * 100,
               PreciseGuider::kMinimumMovePixels, TicksToMillis(PreciseGuider::kMaxPulseTicks)),
        Format("goal x %.3f y %.3f, north up %.0f, east right %.0f", starGoalX, starGoalY, northIsUp, eastIsRight),
        std::string("declination guiding ") + (decDisabled ? "disabled" : "on"),
        Format("pixel scale %.3f arcsec/px (0: not given)", pixelScale, 0, 0, 0),
    };
    if (calibrated) {
        const GuideAxes& a = preciseGuider.Axes();
        header.push_back(Format("calibration: RA %.3f px/s at %.1f deg, Dec %.3f px/s at %.1f deg", a.east.Length(),
                                a.east.AngleDegrees(), a.north.Length(), a.north.AngleDegrees()));
    } else {
        header.push_back("calibration: made at the start of the session");
    }
    const std::string problem = guideLog.Begin(logFolder, header);
    // An empty result means the log opened; any other text is shown only when a window is given.
    if (!problem.empty() && window != nullptr) window->DrawPortMessage(problem, "");
}

void AutoGuider::LogFrame(const StarCentroid* star, DataWindow*) {
    // Frames are counted even when the star is lost, so frame numbers stay continuous.
    ++sessionFrames;
    GuideLogRow row;
    row.seconds = static_cast<double>(MicrosecondsNow() - sessionStartMicros) / 1e6;
    row.frame = sessionFrames;
    row.starLost = star == nullptr;
    if (star != nullptr) {
        row.starX = star->x;
        row.starY = star->y;
        row.brightness = star->brightness;
        row.errorX = lastCorrection.errorX;
        row.errorY = lastCorrection.errorY;
        row.errorEast = lastCorrection.errorEast;
        row.errorNorth = lastCorrection.errorNorth;
        // Only axes that took a pulse get a direction letter and a length; the others keep the
        // row's defaults.
        if (lastCorrection.eastWest.ticks > 0) {
            row.eastWest = DirectionLetter(lastCorrection.eastWest.direction);
            row.eastWestMillis = TicksToMillis(lastCorrection.eastWest.ticks);
        }
        if (lastCorrection.northSouth.ticks > 0) {
            row.northSouth = DirectionLetter(lastCorrection.northSouth.direction);
            row.northSouthMillis = TicksToMillis(lastCorrection.northSouth.ticks);
        }
    }
    guideLog.Write(row);
    // The history uses absolute clock seconds, unlike the row's seconds since the session began.
    guideHistory.Add(GuideSample{static_cast<double>(MicrosecondsNow()) / 1e6, row.errorEast, row.errorNorth,
                                 row.starLost});
}
