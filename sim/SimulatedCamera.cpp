/*
 * Numbers frames by the clock at the sky's rate and keeps in lastFrame_ the newest number handed
 * out (UINT64_MAX before any), so each number is rendered at most once by Deliver or DeliverEach.
 * Each render gives the sky the board's exposure state at that moment and the pointing for that
 * frame. Controls shows the sky's settings in the dialog's units, and SetControl checks values
 * against the same ranges before changing the sky.
 */
#include "sim/SimulatedCamera.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Events.h"

namespace {

// The colour layouts in the settings dialog's popup, by value.
const CameraControlChoice kSampleChoices[] = {
    {0, "Colour"}, {1, "Mono"}, {2, "Bayer GRBG"}, {3, "Bayer RGGB"}, {4, "Bayer BGGR"}, {5, "Bayer GBRG"},
};
// The focus slider's top, in tenths of a pixel: 15 pixels of focus error.
constexpr int32_t kLargestFocusTenths = 150;

}  // namespace

SimulatedCamera::SimulatedCamera(const SkySettings& settings, const SimulatedMount* mount,
                                 const SimulatedSV203* board, std::unique_ptr<SkyPointing> pointing)
    : sky_(settings), camera_(board), mount_(mount), pointing_(std::move(pointing)) {}

// The sky is ready from construction, so error is left untouched.
bool SimulatedCamera::Open(std::string&) { return true; }

Rect SimulatedCamera::FrameBounds() const {
    return MakeRect(0, 0, sky_.Settings().width, sky_.Settings().height);
}

CaptureResult SimulatedCamera::Deliver(const FrameTarget& target) {
    uint64_t now = MicrosecondsNow();
    // The board is observed before the frame check, so the exposure state moves on even when no
    // frame is delivered.
    camera_.Observe(now);
    uint64_t frame = FrameNumberAt(now, FramesPerSecond());
    // At 30 frames a second, 1,000,000 µs is frame 30; a second call within the same 33,334 µs
    // returns kNoFrame.
    if (frame == lastFrame_) return CaptureResult::kNoFrame;
    lastFrame_ = frame;
    RenderFrame(target, frame);
    return CaptureResult::kFreshFrame;
}

// Before the first delivery a frame is waiting already: a time long past.
uint64_t SimulatedCamera::NextFrameMicros() const {
    if (lastFrame_ == UINT64_MAX) return 1;
    // Starts round up: at 30 a second, frame 1 starts at 33,334 µs, which FrameNumberAt maps back
    // to frame 1.
    return FrameStartMicros(lastFrame_ + 1, FramesPerSecond());
}

uint64_t SimulatedCamera::QueuedFramesHeld() const {
    // 30 frames at 30 a second, but still 4 at 2 a second.
    return std::max<uint64_t>(kFewestQueuedFrames, static_cast<uint64_t>(FramesPerSecond()));
}

CaptureBatch SimulatedCamera::DeliverEach(const FrameTarget& target, const TakeFrame& take) {
    CaptureBatch batch;
    const uint64_t now = MicrosecondsNow();
    camera_.Observe(now);
    const int rate = FramesPerSecond();
    const uint64_t newest = FrameNumberAt(now, rate);
    if (lastFrame_ != UINT64_MAX && newest <= lastFrame_) return batch;
    // The first delivery starts at the present frame, not at frame zero.
    uint64_t first = lastFrame_ == UINT64_MAX ? newest : lastFrame_ + 1;
    const uint64_t waiting = newest - first + 1;
    // At 30 a second, with lastFrame_ 100 and newest 140, 40 are waiting. 10 are dropped, and
    // frames 111..140 are rendered.
    if (waiting > QueuedFramesHeld()) {
        batch.dropped = static_cast<int>(waiting - QueuedFramesHeld());
        first = newest + 1 - QueuedFramesHeld();
    }
    // Whatever take says, the frames up to the present one are gone from the queue.
    lastFrame_ = newest;
    for (uint64_t frame = first; frame <= newest; ++frame) {
        RenderFrame(target, frame);
        ++batch.taken;
        batch.result = CaptureResult::kFreshFrame;
        // When take refuses, the remaining frames are neither rendered nor counted as dropped.
        if (!take(FrameStartMicros(frame, rate))) break;
    }
    return batch;
}

void SimulatedCamera::RenderFrame(const FrameTarget& target, uint64_t frameNumber) {
    // The first rendered frame is where the sky's drift starts from.
    if (firstFrame_ == UINT64_MAX) firstFrame_ = frameNumber;
    sky_.Render(target, frameNumber, sky_.ApparentPointing(frameNumber, PointingAt(frameNumber)), camera_.ReadOut());
}

MountPosition SimulatedCamera::PointingAt(uint64_t frameNumber) const {
    // A mount's position is used as it stands, with neither drift nor the outside pointing added.
    if (mount_ != nullptr) return mount_->Position();
    MountPosition drift;
    if (firstFrame_ != UINT64_MAX && frameNumber > firstFrame_)
        drift = sky_.DriftAfter(static_cast<double>(frameNumber - firstFrame_) / FramesPerSecond());
    if (pointing_ == nullptr) return drift;
    // This is asked on every rendered frame, so a pointing that drains a connection takes its
    // reports frame by frame.
    const MountPosition telescope = pointing_->Offset();
    return MountPosition{telescope.east + drift.east, telescope.north + drift.north};
}

std::vector<CameraControl> SimulatedCamera::Controls() {
    const SkySettings& s = sky_.Settings();
    CameraControl focus;
    focus.id = kFocusControl;
    focus.kind = CameraControlKind::kSlider;
    focus.name = "Focus error (0.1 px)";
    focus.maximum = kLargestFocusTenths;
    // A focus error of 2.34 pixels shows as 23.
    focus.value = static_cast<int32_t>(std::lround(s.focusError * 10.0));

    CameraControl sweep;
    sweep.id = kFocusSweepControl;
    sweep.kind = CameraControlKind::kCheckBox;
    sweep.name = "Sweep focus";
    sweep.maximum = 1;
    // The box shows on for any positive sweep period, not only kDialogSweepSeconds.
    sweep.value = s.focusSweepSeconds > 0.0 ? 1 : 0;

    CameraControl samples;
    samples.id = kSamplesControl;
    samples.kind = CameraControlKind::kPopup;
    samples.name = "Sensor";
    // Values 0..5 are the six entries of kSampleChoices, and SetControl casts them straight to
    // SampleLayout.
    samples.maximum = 5;
    samples.value = static_cast<int32_t>(s.samples);
    samples.choices.assign(std::begin(kSampleChoices), std::end(kSampleChoices));
    CameraControl black;
    black.id = kBlackLevelControl;
    black.kind = CameraControlKind::kSlider;
    black.name = "Black level";
    black.minimum = kLowestBlackLevel;
    black.maximum = kHighestBlackLevel;
    black.defaultValue = static_cast<int32_t>(SimulatedSky::kBias);
    black.value = static_cast<int32_t>(std::lround(s.blackLevel));
    return {focus, sweep, samples, black};
}

bool SimulatedCamera::SetControl(uint32_t id, int32_t value) {
    switch (id) {
        case kFocusControl:
            if (value < 0 || value > kLargestFocusTenths) return false;
            // A slider value of 25 sets a focus error of 2.5 pixels.
            sky_.SetFocusError(value / 10.0);
            return true;
        case kFocusSweepControl:
            if (value != 0 && value != 1) return false;
            // Turning the sweep on always sets kDialogSweepSeconds, replacing any other period.
            sky_.SetFocusSweepSeconds(value ? kDialogSweepSeconds : 0.0);
            return true;
        case kSamplesControl:
            if (value < 0 || value > 5) return false;
            sky_.SetSamples(static_cast<SampleLayout>(value));
            return true;
        case kBlackLevelControl:
            if (value < kLowestBlackLevel || value > kHighestBlackLevel) return false;
            sky_.SetBlackLevel(static_cast<float>(value));
            return true;
        default:
            return false;
    }
}
