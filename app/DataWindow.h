// The data window: live figures drawn red on black so that it can stay on screen at
// the telescope at night. Each figure has its own drawing operation, called by the
// owner of the figure whenever it changes; the labels are drawn only when the window
// is updated. Value operations draw into the window's port whether or not the window
// is visible; only EraseWindow and DrawDataWindow skip a hidden window.
#pragma once

#include <string>
#include <string_view>

#include "platform/Windows.h"

class StopWatch;

class DataWindow {
public:
    DataWindow();
    ~DataWindow();
    DataWindow(const DataWindow&) = delete;
    DataWindow& operator=(const DataWindow&) = delete;

    WindowPtr GetDataWindow() const;
    // The labels, on a black window (update events).
    void DrawDataWindow();
    void EraseWindow();

    // Updates the stopwatch (which tests its alarm) and shows its time in steps of
    // two tenths, with the alarm time below. Returns whether the alarm has fired.
    bool DrawStopWatchAndAlarm(StopWatch* stopWatch);
    // An exposure was refused for want of an alarm: the alarm row asks for one until
    // an alarm is set.
    void DrawAlarmNeeded();
    // Frames processed per 60 ticks, with a warning below 5.
    void DrawFPS(int fps);
    void DrawEventPause(int ticks);
    void DrawBatchSize(long remaining);
    void DrawMaxes(int maxRed, int maxGreen, int maxBlue);
    // The end cutoffs, and the maxima of the frame when at least one reaches its
    // cutoff (each in bold when it does); otherwise that row keeps the last ones shown.
    void DrawEndCutoffs(int cutRed, int cutGreen, int cutBlue, int maxRed, int maxGreen, int maxBlue);
    // While the end cutoffs of the detection are not calibrated, the end-cutoff row
    // says "not calibrated" in bold between its label and its values. A state, not a
    // figure: it comes back after an update until it is cleared. Drawn only when it
    // changes.
    void SetEndCutoffsNotCalibrated(bool notCalibrated);
    bool GetEndCutoffsNotCalibrated() const { return cutoffsNotCalibrated; }
    // steps: 0..10, 5 pixels each.
    void DrawCalibrationProgressBar(int steps);
    void EraseCalibrationProgressBar();
    // Seconds of the movie being recorded, or the video phase.
    void DrawMovieDuration(int seconds);
    // Guiding delays in ticks: 0 and 1 show "disabled", others whole seconds.
    void DrawAutoGuideNSDelay(int ticks);
    void DrawAutoGuideNSState(bool active, bool north);
    void DrawAutoGuideEWDelay(int ticks);
    void DrawAutoGuideEWState(bool active, bool east);
    // Both guiding state rows: the guiding square shows no star.
    void DrawAutoGuideStarLost();
    void DrawLongExposureState(bool on);
    void DrawAmpStateState(bool off);

    // The rows whose figures come from a device on a serial port: the two guiding
    // state rows (the mount), the long-exposure row and the amplifier row.
    enum class DeviceRows { kGuiding, kLongExposure, kAmplifier };
    // While the port of a group of rows is lost, the rows show "port lost" in bold in
    // place of their values, whatever is drawn into them meanwhile, and again after an
    // update. When the port is back the rows are erased; their owner draws them anew.
    void SetPortLost(DeviceRows rows, bool lost);
    bool GetPortLost(DeviceRows rows) const;
    // A message about the serial ports, in two lines below the other rows (the second
    // may be empty); two empty lines erase it. It stays, and comes back after an
    // update, until the next message.
    void DrawPortMessage(std::string_view first, std::string_view second);
    // The port message's two lines joined by a space ("" when there is none).
    std::string GetPortMessage() const;
    // The outcome of the last picture saved, below the remaining batch: a picture that
    // was not saved ("NOT saved: REASON") in bold, one that was (what it holds) plain;
    // empty text erases the line. It stays, and comes back after an update, until the
    // next text.
    void DrawSaveFailure(std::string_view text);
    void DrawSaveReport(std::string_view text);
    // The line's text while it tells of a failure, of a saved picture; else "".
    std::string GetSaveFailure() const { return saveLineFailed ? saveLine : std::string(); }
    std::string GetSaveReport() const { return saveLineFailed ? std::string() : saveLine; }

private:
    // Makes the window's port current; false when there is no window to draw in.
    bool FocusPort();
    void SetNightColors();
    void DrawPortLostRows(DeviceRows rows);
    void DrawPortMessageLines();
    void ShowSaveLine(std::string_view text, bool failed);
    void DrawSaveLine();
    void DrawCutoffsNote();

    WindowPtr window;
    // Set by DrawAlarmNeeded, cleared once an alarm is set.
    bool alarmNeeded = false;
    bool portLost[3] = {false, false, false};  // by DeviceRows
    std::string portMessage[2];
    std::string saveLine;
    bool saveLineFailed = false;
    bool cutoffsNotCalibrated = false;
};
