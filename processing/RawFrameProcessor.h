// The per-frame pipeline. Every fresh camera frame is shown in the raw window, tested
// by the long-exposure detection, and when kept turned into the level-adjusted frame:
// a copy of the raw frame, de-Bayered when that is on, measured into the histograms,
// remapped by the observer's levels, reduced to one field while detection is on, split
// into the three channel images, measured for focus, reduced to the chosen channel,
// and drawn.
//
// The object also holds the de-Bayer settings (kept in the preferences), the channel
// shown in the level-adjusted window, the state of the long-exposure detection and
// the focus measurement with its arrays.
// The six buffers, the serial interface and the windows group belong to the
// application object; this object only uses them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/MacTypes.h"
#include "processing/Debayerize.h"
#include "processing/LevelTablesCache.h"

class DataWindow;
class FrameWindowsGroup;
class GWorldWrapper;
class HistogramsDialog;
class SerialInterface;
class StopWatch;

class RawFrameProcessor {
public:
    // Reads the de-Bayer preferences; a missing one leaves its initial setting (off,
    // pattern 0, bilinear).
    RawFrameProcessor(GWorldWrapper* rawFrame, GWorldWrapper* longExposureFrame, GWorldWrapper* levelAdjustedFrame,
                      GWorldWrapper* redChannelFrame, GWorldWrapper* greenChannelFrame,
                      GWorldWrapper* blueChannelFrame, SerialInterface* serialInterface);
    ~RawFrameProcessor();
    RawFrameProcessor(const RawFrameProcessor&) = delete;
    RawFrameProcessor& operator=(const RawFrameProcessor&) = delete;

    // Must be set before the first frame is processed and before the detection
    // rectangle is set.
    void SetFrameWindowsGroup(FrameWindowsGroup* group) { frameWindowsGroup = group; }

    // 0 all three channels, 1 red, 2 green, 3 blue; any other value is ignored.
    void SetChannel(int newChannel);
    int GetChannel() const { return channel; }

    // De-Bayer settings: each setter writes its preference at once.
    bool GetDebayerize() const { return debayerize; }
    void ToggleDebayerize();
    BayerColor GetBayerPattern() const { return bayerPattern; }
    void SetBayerPattern(BayerColor pattern);
    DebayerAlg GetDebayerAlg() const { return debayerAlg; }
    void SetDebayerAlgorithm(DebayerAlg algorithm);

    // --- The frame pipeline ------------------------------------------------------------

    // One fresh camera frame (idle cycle).
    void ProcessNewRawFrame(StopWatch* stopWatch, DataWindow* dataWindow, HistogramsDialog* histogramsDialog);
    // Rebuilds the level-adjusted frame and the channel images from the present raw
    // frame with the levels given (four each: value, red, green, blue) and redraws
    // the windows. Called for every kept frame and whenever the levels change.
    void GenerateLevelAdjustedFrame(const int* darkCutoffs, const int* lightCutoffs, const double* gammas,
                                    HistogramsDialog* histogramsDialog);
    // Fills the three quarter-size grey channel images; nothing while the channels
    // window is hidden.
    void SeparateChannels();
    // Reduces the level-adjusted frame to a grey image of the chosen channel.
    void StripChannels();

    // --- Focus aid (FocusAid.cpp) --------------------------------------------------------

    // Measures the histogram rectangle of the level-adjusted frame while the focus-aid
    // window is visible and the rectangle is a square of 32, 64, 128 or 256 pixels: the
    // spectrum's magnitudes summed by distance, the share of the band between the
    // cutoffs and the brightest value. Otherwise releases the measurement's arrays.
    void UpdateFocusAid();
    // The sums by distance (CountFocusBins of the square's side entries); null while the
    // measurement is off.
    const float* GetPowerSpectrumDist() const { return powerSpectrumDist.get(); }
    // The band's first and last ring. Stored as given; used from the next frame on.
    float GetCutoffLow() const { return cutoffLow; }
    float GetCutoffHigh() const { return cutoffHigh; }
    void SetCutoffLow(float cutoff) { cutoffLow = cutoff; }
    void SetCutoffHigh(float cutoff) { cutoffHigh = cutoff; }
    // Band sum / total sum of the last measurement, 0 to 1.
    float GetPowerRatio() const { return powerRatio; }
    // The largest value (max of red, green, blue) in the last square measured.
    int32_t GetMaxPixelValue() const { return maxPixelValue; }

    // --- Long exposures (LongExposure.cpp) ----------------------------------------------

    // Raises each argument to the largest byte of its channel inside the detection
    // rectangle (right column and bottom row excluded) of the raw frame.
    void GetMaxValuesInsideAutoDetectLongExposureRect(unsigned char& maxRed, unsigned char& maxGreen,
                                                      unsigned char& maxBlue);
    // The kept frame: saved as the long exposure while detection is on, processed, and
    // its stopwatch time noted; in a batch it is then saved as a picture and the next
    // exposure begins.
    void ProcessNewLongExposure(StopWatch* stopWatch, DataWindow* dataWindow, HistogramsDialog* histogramsDialog);
    // Exposure line on, 2 ticks later the amplifier off, 5 ticks later the stopwatch
    // starts; the loop waits meanwhile. An exposure needs an alarm to end it: without
    // one (alarm 0.0) it is refused with one beep, the data window's alarm row asks
    // for one, and false is returned (a batch then ends).
    bool BeginLongExposure(StopWatch* stopWatch, DataWindow* dataWindow = nullptr);
    // Amplifier on, 5 ticks later exposure off: the end of an exposure the alarm did
    // not end. Nothing when the exposure is off.
    void EndLongExposure();
    // Dialog 133: the number of exposures of a batch, started at once when above 0.
    // Text that is not a whole number is refused with a beep and the dialog stays.
    // Cancel ends a batch in progress without switching the lines. Starting while an
    // exposure runs, or without an alarm, is refused with a beep.
    // While detection is on and the end cutoffs are not calibrated, the dialog says
    // so and offers Calibrate First: the ten-frame calibration, and the batch begins
    // with its last frame. A batch asked for while a calibration runs waits for it in
    // the same way, so that no frame of an exposure is taken for calibration.
    void DoBatchCaptureDialog(StopWatch* stopWatch, DataWindow* dataWindow);
    // Ends a batch in progress, or one waiting for its calibration: amplifier on, 5
    // ticks later exposure off. Nothing without a batch.
    void CancelBatch();
    // Left -1: detection off.
    Rect GetAutoDetectLongExposureRect() const { return autoDetectLongExposureRect; }
    // A new rectangle starts a cutoff calibration; clearing it forgets the last frame's
    // duration and drops a batch waiting for its calibration. Either way the end
    // cutoffs count as not calibrated, and no long exposure as kept.
    void SetAutoDetectLongExposureRect(Rect rect, DataWindow* dataWindow);
    // Exposures still to save; a batch waiting for its calibration counts them too.
    int32_t GetBatchSize() const { return batchSize; }
    // Whether the batch waits for the end of a calibration before its first exposure.
    bool GetBatchAwaitsCalibration() const { return batchAwaitsCalibration; }
    double GetLastFrameDuration() const { return lastFrameDuration; }
    // The end cutoffs, red, green, blue: a channel whose largest value inside the
    // detection rectangle reaches its cutoff marks the long-exposure frame. They run
    // from -1 (every frame passes) to 256 (none does).
    const int32_t* GetEndCutoffs() const { return endCutoffs; }
    // Set by the observer: from then on they count as calibrated.
    void SetEndCutoffs(int32_t red, int32_t green, int32_t blue);
    // All three by +5 up to 256, or by -5 down to -1; they then count as calibrated.
    void IncreaseEndCutoffs();
    void DecreaseEndCutoffs();
    // Whether the end cutoffs were calibrated (a calibration ran to its end) or set by
    // the observer since the detection rectangle was placed or a calibration began.
    // Until then detection may take every frame for a long exposure (the cutoffs
    // start at 0): the data window's end-cutoff row says "not calibrated".
    bool GetEndCutoffsCalibrated() const { return endCutoffsCalibrated; }
    // Starts a calibration of the end cutoffs over the next ten frames; refused with a
    // beep while detection is off, a batch runs or the exposure is on.
    void BeginCutoffCalibration(DataWindow* dataWindow);
    // One calibration frame: each cutoff rises to 30 above a larger maximum (at most
    // 255); after the tenth frame detection resumes.
    void CalibrateCutoffs(unsigned char& maxRed, unsigned char& maxGreen, unsigned char& maxBlue,
                          DataWindow* dataWindow);
    // -1 while no calibration runs, else the frames calibrated so far.
    int32_t GetCalibrationFrames() const { return calibrationFrames; }
    // Whether a long exposure has been kept since the detection rectangle was set, and
    // when the last one was (UTC microseconds since 1970).
    bool GetLongExposureKept() const { return longExposureKept; }
    int64_t GetLongExposureKeptAt() const { return longExposureKeptAt; }

private:
    bool DetectionOn() const { return autoDetectLongExposureRect.left != -1; }
    // An exposure on its line or on the stopwatch: no batch may start then.
    bool ExposureUnderway(StopWatch* stopWatch) const;
    // The first exposure of the batch that waited for the calibration just ended.
    void StartAwaitedBatch(StopWatch* stopWatch, DataWindow* dataWindow);
    // The data window's note on uncalibrated cutoffs, shown while detection is on.
    void ShowCalibrationState(DataWindow* dataWindow) const;
    // Copies the level-adjusted frame's rows from copyFrom (when not null), counts the
    // histograms' levels, remaps the frame and (without detection, the channels window
    // shown) fills the channel images in one walk of its rows, then shows the
    // histograms. True when the channel images were filled.
    bool LevelFrameInOneWalk(const int* darkCutoffs, const int* lightCutoffs, const double* gammas,
                             HistogramsDialog* histogramsDialog, GWorldWrapper* copyFrom);
    // Copies the whole of one buffer, scaled, into the whole of another.
    static void CopyWholeFrame(GWorldWrapper& from, GWorldWrapper& to);
    void ReleaseFocusAidArrays();

    GWorldWrapper* rawFrame;
    GWorldWrapper* longExposureFrame;
    GWorldWrapper* levelAdjustedFrame;
    GWorldWrapper* redChannelFrame;
    GWorldWrapper* greenChannelFrame;
    GWorldWrapper* blueChannelFrame;
    FrameWindowsGroup* frameWindowsGroup = nullptr;
    SerialInterface* serialInterface;
    int32_t channel = 0;
    bool debayerize = false;
    BayerColor bayerPattern = kGRBG;
    DebayerAlg debayerAlg = kBilinear;
    // The focus measurement's state; its arrays belong to this object.
    int32_t fftSize = -1;
    std::unique_ptr<float[]> fftData;
    std::unique_ptr<float[]> spectrumMagnitudes;
    std::unique_ptr<float[]> powerSpectrumDist;
    float cutoffLow = 0.0f;
    float cutoffHigh = 0.0f;
    float powerRatio = 0.0f;
    int32_t maxPixelValue = 0;
    // The level remap's tables, kept while the level settings stay.
    LevelTablesCache levelTables;
    // Long-exposure detection.
    int32_t endCutoffs[3] = {0, 0, 0};
    Rect autoDetectLongExposureRect{-1, -1, -1, -1};
    bool longExposureKept = false;
    int64_t longExposureKeptAt = 0;
    bool endCutoffsCalibrated = false;
    int32_t calibrationFrames = -1;
    int32_t batchSize = 0;
    // Pictures the present batch has taken so far (saved or not): the number of the
    // next one in its batch, less one.
    int32_t batchPicturesTaken = 0;
    bool batchAwaitsCalibration = false;
    double lastFrameDuration = 0.0;
};
