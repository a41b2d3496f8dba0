#include "processing/RawFrameProcessor.h"

#include <algorithm>
#include <optional>

#include "app/DataWindow.h"
#include "app/PrefFile.h"
#include "app/StopWatch.h"
#include "display/FrameWindowsGroup.h"
#include "display/HistogramsDialog.h"
#include "image/GWorldWrapper.h"
#include "processing/FramePixels.h"
#include "processing/GreyChannels.h"
#include "processing/ImageProcs.h"
#include "processing/LevelPass.h"

RawFrameProcessor::RawFrameProcessor(GWorldWrapper* rawFrame, GWorldWrapper* longExposureFrame,
                                     GWorldWrapper* levelAdjustedFrame, GWorldWrapper* redChannelFrame,
                                     GWorldWrapper* greenChannelFrame, GWorldWrapper* blueChannelFrame,
                                     SerialInterface* serialInterface)
    : rawFrame(rawFrame),
      longExposureFrame(longExposureFrame),
      levelAdjustedFrame(levelAdjustedFrame),
      redChannelFrame(redChannelFrame),
      greenChannelFrame(greenChannelFrame),
      blueChannelFrame(blueChannelFrame),
      serialInterface(serialInterface) {
    // Each read changes its setting only when the preference is there.
    PrefFile prefs;
    prefs.ReadDeBayerize(debayerize);
    prefs.ReadBayerPattern(bayerPattern);
    prefs.ReadDebayerAlg(debayerAlg);
}

RawFrameProcessor::~RawFrameProcessor() = default;

void RawFrameProcessor::SetChannel(int newChannel) {
    if (newChannel >= 0 && newChannel <= 3) channel = newChannel;
}

void RawFrameProcessor::ToggleDebayerize() {
    debayerize = !debayerize;
    PrefFile prefs;
    prefs.WriteDeBayerize(debayerize);
}

void RawFrameProcessor::SetBayerPattern(BayerColor pattern) {
    bayerPattern = pattern;
    PrefFile prefs;
    prefs.WriteBayerPattern(bayerPattern);
}

void RawFrameProcessor::SetDebayerAlgorithm(DebayerAlg algorithm) {
    debayerAlg = algorithm;
    PrefFile prefs;
    prefs.WriteDebayerAlg(debayerAlg);
}

// ---- The frame pipeline ----

void RawFrameProcessor::ProcessNewRawFrame(StopWatch* stopWatch, DataWindow* dataWindow,
                                           HistogramsDialog* histogramsDialog) {
    dataWindow->DrawBatchSize(batchSize);
    // The raw frame first, so that the observer sees the live image also when the
    // frame is then dropped.
    frameWindowsGroup->DrawRawFrameWindow();

    unsigned char maxRed = 0;
    unsigned char maxGreen = 0;
    unsigned char maxBlue = 0;
    if (DetectionOn()) {
        GetMaxValuesInsideAutoDetectLongExposureRect(maxRed, maxGreen, maxBlue);
        dataWindow->DrawMaxes(maxRed, maxGreen, maxBlue);
        // The keys may have set the cutoffs since the last frame.
        ShowCalibrationState(dataWindow);
        dataWindow->DrawEndCutoffs(endCutoffs[0], endCutoffs[1], endCutoffs[2], maxRed, maxGreen, maxBlue);
        // A frame used for calibrating the end cutoffs goes no further. A batch that
        // waited for the calibration begins with its last frame.
        if (calibrationFrames != -1) {
            CalibrateCutoffs(maxRed, maxGreen, maxBlue, dataWindow);
            if (calibrationFrames == -1 && batchAwaitsCalibration) StartAwaitedBatch(stopWatch, dataWindow);
            return;
        }
    }
    const bool reachesCutoff = maxRed >= endCutoffs[0] || maxGreen >= endCutoffs[1] || maxBlue >= endCutoffs[2];
    if (!DetectionOn() || reachesCutoff) ProcessNewLongExposure(stopWatch, dataWindow, histogramsDialog);
}

void RawFrameProcessor::GenerateLevelAdjustedFrame(const int* darkCutoffs, const int* lightCutoffs,
                                                   const double* gammas, HistogramsDialog* histogramsDialog) {
    // The raw frame is never changed by the pipeline: everything works on the copy.
    // With detection on, the frame to level is the long exposure kept last, not
    // whatever dark frame the camera delivered after it: a change of the levels
    // re-levels the exposure the observer waited for.
    GWorldWrapper& source = DetectionOn() && longExposureKept ? *longExposureFrame : *rawFrame;
    // De-Bayering reads the source and writes the copy in one go where it can; without
    // de-Bayering the copy is made row by row in the walk below where it can.
    GWorldWrapper* copyInWalk = nullptr;
    if (!debayerize || !DebayerizeImageInto(source, *levelAdjustedFrame, bayerPattern, debayerAlg)) {
        if (!debayerize && CopiesWholeFrameExactly(source, *levelAdjustedFrame)) {
            copyInWalk = &source;
        } else {
            CopyWholeFrame(source, *levelAdjustedFrame);
            if (debayerize) DebayerizeImageFromGreenChannel(*levelAdjustedFrame, bayerPattern, debayerAlg);
        }
    }
    // The histograms (the frame as the levels find it), the level remap and the
    // channel images, in one walk of the rows where it can.
    const bool channelsSeparated =
        LevelFrameInOneWalk(darkCutoffs, lightCutoffs, gammas, histogramsDialog, copyInWalk);
    // A long exposure's frame carries one good field of the interlaced pair.
    if (DetectionOn()) DebinFast(*levelAdjustedFrame);
    if (!channelsSeparated) SeparateChannels();
    // Focus is measured on the colour frame, before a channel is stripped.
    UpdateFocusAid();
    StripChannels();
    frameWindowsGroup->DrawLevelAdjustedFrameWindow();
    frameWindowsGroup->DrawChannelsWindow();
    frameWindowsGroup->DrawFocusAidWindow();
}

bool RawFrameProcessor::LevelFrameInOneWalk(const int* darkCutoffs, const int* lightCutoffs, const double* gammas,
                                            HistogramsDialog* histogramsDialog, GWorldWrapper* copyFrom) {
    const std::optional<levels::RemapTables>& tables = levelTables.TablesFor(darkCutoffs, lightCutoffs, gammas);
    const Rect frame = levelAdjustedFrame->GetDim();
    const Rect rect = frameWindowsGroup->GetHistogramBoundsRect();
    const bool rectInside =
        rect.left >= 0 && rect.top >= 0 && rect.right <= RectWidth(frame) && rect.bottom <= RectHeight(frame);
    const bool countLevels = histogramsDialog->ShowsHistograms() && rectInside;
    // With detection on, the fields are merged between the remap and the channels.
    const ChannelImages channels{redChannelFrame, greenChannelFrame, blueChannelFrame};
    const bool sampleChannels = !DetectionOn() && IsWindowVisible(frameWindowsGroup->GetChannelsWindow()) &&
                                ChannelsSampleExactly(*levelAdjustedFrame, channels);
    LaneCounts counts{};
    LevelPassSteps steps;
    steps.copyFrom = copyFrom;
    if (countLevels) {
        steps.histogramRect = &rect;
        steps.counts = &counts;
    }
    if (tables) steps.tables = &*tables;
    if (sampleChannels) steps.channels = &channels;
    if (copyFrom != nullptr || countLevels || tables || sampleChannels) RunLevelPass(*levelAdjustedFrame, steps);
    histogramsDialog->ShowLevelCounts(countLevels ? &counts : nullptr);
    return sampleChannels;
}

void RawFrameProcessor::SeparateChannels() {
    if (!IsWindowVisible(frameWindowsGroup->GetChannelsWindow())) return;
    CopyWholeFrame(*levelAdjustedFrame, *redChannelFrame);
    CopyWholeFrame(*levelAdjustedFrame, *greenChannelFrame);
    CopyWholeFrame(*levelAdjustedFrame, *blueChannelFrame);
    MakeGreyFromChannel(*redChannelFrame, kRedByte);
    MakeGreyFromChannel(*greenChannelFrame, kGreenByte);
    MakeGreyFromChannel(*blueChannelFrame, kBlueByte);
}

void RawFrameProcessor::StripChannels() {
    // Channel 1, 2, 3 is the byte of red, green, blue in a pixel.
    if (channel != 0) MakeGreyFromChannel(*levelAdjustedFrame, channel);
}

void RawFrameProcessor::CopyWholeFrame(GWorldWrapper& from, GWorldWrapper& to) {
    from.CopyWorldBits(from.GetDim(), to.GetDim(), to.GetGWorldPtr());
}
