// Keeps a guide star where the observer put it by sending short correction pulses to
// the mount. Normal mode (centroid guiding): each new frame's brightness centroid in
// the autoguide rectangle is compared with the goal, and an axis more than 3 pixels
// off gets one pulse for that frame (sent as soon as the axis is free). A frame that
// shows no star in the rectangle gives no pulse at all. Timed mode (drift
// guiding): each axis gets one pulse in a fixed direction whenever its interval has
// passed, without looking at the image.
//
// The image orientation (north up, east right) and whether declination guiding is
// disabled are the observer's settings, kept in the preferences.
//
// Precise guiding (chosen in the Misc menu, kept in the preferences) replaces the
// normal mode's centroid and fixed pulses: the star's centre to a fraction of a pixel
// (MeasureStarCentroid), a calibration of the mount's axes on the sensor before the
// first frame is guided, and pulses in proportion to the error (PreciseGuider). Each
// frame is written to the guide log and the guide graph's history. Timed mode, the
// flips and declination guiding keep their meaning in both.
#pragma once

#include <cstdint>
#include <string>

#include "control/GuideCalibration.h"
#include "control/GuideHistory.h"
#include "control/GuideLog.h"
#include "control/PreciseGuider.h"
#include "platform/MacTypes.h"

class DataWindow;
class SerialInterface;
struct StarCentroid;

class AutoGuider {
public:
    // Pixels the centroid may stray on an axis before a pulse is needed.
    static constexpr int kThresholdPixels = 3;
    // The step of a timed interval: one second.
    static constexpr int kDelayStepTicks = 60;

    // Starts in normal mode; reads the orientation and declination preferences.
    explicit AutoGuider(SerialInterface* serialInterface);
    ~AutoGuider();
    AutoGuider(const AutoGuider&) = delete;
    AutoGuider& operator=(const AutoGuider&) = delete;

    // The goal cross's place: with precise guiding, the star's goal rounded.
    Point GetGoalCentroid() const;
    bool GetDecDisabled() const { return decDisabled; }
    bool GetNorthIsUp() const { return northIsUp; }
    bool GetEastIsRight() const { return eastIsRight; }

    // Chooses the mode and drops both delays; nothing is drawn.
    void SetNormalMode(bool normal);
    void InitializeAutoGuideGoalCentroid(Point centroid);
    // Normal mode: decides from the new frame's centroid which axes need a pulse and
    // which way. The data window is not used.
    void UpdateFromNewFrame(Point centroid, DataWindow* window);
    // Normal mode: the new frame shows no star in the rectangle (or is dark by design):
    // nothing is corrected until a frame shows it again, and the data window says so.
    void LoseStar(DataWindow* window);
    bool GetStarLost() const { return starLost; }
    // Every idle pass: sends the pulses that are due and shows the axis states.
    void ProcessAutoGuide(DataWindow* window);

    // Timed mode: the interval of an axis by one second; the sign is the direction
    // (north and east positive). Refused with a beep in normal mode, and the
    // north-south ones while declination guiding is disabled.
    void IncreaseDelayNS(DataWindow* window);
    void DecreaseDelayNS(DataWindow* window);
    void IncreaseDelayEW(DataWindow* window);
    void DecreaseDelayEW(DataWindow* window);

    void ToggleDecGuiding();
    void FlipAutoGuideNS();
    void FlipAutoGuideEW();

    // --- Precise guiding -----------------------------------------------------------

    bool GetPreciseGuiding() const { return preciseGuiding; }
    // Chooses precise (true) or classic guiding and keeps the choice.
    void SetPreciseGuiding(bool precise);
    // The goal for precise guiding: the star's centre when the square was defined.
    // Starts the session's guide log (in logFolder, "" the state folder), and the
    // calibration when the axes are not calibrated yet.
    void InitializeStarGoal(const StarCentroid& star, DataWindow* window);
    // Normal mode, precise guiding: the new frame's star; calibrates or corrects.
    void UpdateFromStar(const StarCentroid& star, DataWindow* window);
    // Calibrate Guiding: the axes are measured afresh on the next frames that show
    // the star.
    void RequestCalibration(DataWindow* window);
    bool GetCalibrated() const { return calibrated; }
    bool GetCalibrating() const { return calibration.Running(); }
    const GuideCalibration& GetCalibration() const { return calibration; }
    const GuideAxes& GetGuideAxes() const { return preciseGuider.Axes(); }
    // The guiding square is gone: the session's log ends.
    void EndGuidingSession();
    void SetLogFolder(const std::string& folder) { logFolder = folder; }
    const GuideLog& GetGuideLog() const { return guideLog; }
    const GuideHistory& GetGuideHistory() const { return guideHistory; }
    // The last precise frame's correction.
    const PreciseCorrection& GetLastCorrection() const { return lastCorrection; }
    double GetStarGoalX() const { return starGoalX; }
    double GetStarGoalY() const { return starGoalY; }
    // Arc-seconds a pixel for the guide graph; 0 when not given. Kept.
    double GetPixelScale() const { return pixelScale; }
    void SetPixelScale(double arcSecondsPerPixel);

    // Observation.
    bool GetNormalMode() const { return normalMode; }
    int32_t GetDelayNS() const { return delayNS; }
    int32_t GetDelayEW() const { return delayEW; }
    bool GetGuideNorth() const { return guideNorth; }
    bool GetGuideEast() const { return guideEast; }

private:
    void ProcessNormalMode(DataWindow* window);
    void ProcessTimedMode(DataWindow* window);
    // True when the pulse went out.
    bool SendNSPulse(DataWindow* window);
    bool SendEWPulse(DataWindow* window);
    void ChangeDelayNS(DataWindow* window, int32_t step);
    void ChangeDelayEW(DataWindow* window, int32_t step);
    void BeginCalibration(DataWindow* window);
    void CalibrateOnStar(const StarCentroid& star, DataWindow* window);
    void CorrectOnStar(const StarCentroid& star, DataWindow* window);
    bool SendPulse(const AxisPulse& pulse, DataWindow* window);
    void LogFrame(const StarCentroid* star, DataWindow* window);
    void BeginLog(DataWindow* window);
    void ReportCalibration(DataWindow* window);

    bool normalMode = true;
    Point goalCentroid;
    bool decDisabled = false;
    bool northIsUp = true;
    bool eastIsRight = true;
    bool guideNorth = true;
    bool guideEast = true;
    int32_t delayNS = 0;
    int32_t delayEW = 0;
    int32_t lastNSTick = 0;
    int32_t lastEWTick = 0;
    bool starLost = false;
    SerialInterface* serialInterface;

    bool preciseGuiding = false;
    bool calibrated = false;
    // The last calibration failed: it is not begun again by itself for every frame.
    bool calibrationFailed = false;
    bool starGoalSet = false;
    double starGoalX = 0.0;
    double starGoalY = 0.0;
    double pixelScale = 0.0;
    GuideCalibration calibration;
    PreciseGuider preciseGuider;
    PreciseCorrection lastCorrection;
    GuideLog guideLog;
    GuideHistory guideHistory;
    std::string logFolder;
    long sessionFrames = 0;
    uint64_t sessionStartMicros = 0;
};
