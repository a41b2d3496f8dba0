// The simulated sky as a camera: a new frame at the sky's frame rate (30 a second of
// the clock unless set), the field placed by the simulated mount's pointing, or by a
// telescope outside the program (SkyPointing) with the sky's own drift added, or
// drifting at the sky's own rate alone without either; and long exposures driven by the simulated SV203 board. Its
// settings (focus, focus sweep, colour layout) are offered as camera controls, as a
// webcam offers its own.
//
// Like a webcam's driver it keeps the frames that came in since it was last asked, up
// to a second's worth (at least kFewestQueuedFrames): a recording takes each of them
// with its own time; older ones count as dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/capture/CaptureSource.h"
#include "sim/LongExposureCamera.h"
#include "sim/SimulatedMount.h"
#include "sim/SimulatedSV203.h"
#include "sim/SimulatedSky.h"
#include "sim/SkyPointing.h"

class SimulatedCamera : public CaptureSource {
public:
    enum ControlId : uint32_t { kFocusControl = 1, kFocusSweepControl, kSamplesControl, kBlackLevelControl };
    // The black level slider's range.
    static constexpr int32_t kLowestBlackLevel = -20;
    static constexpr int32_t kHighestBlackLevel = 40;
    // The period a focus sweep switched on from the settings dialog takes.
    static constexpr double kDialogSweepSeconds = 40.0;
    static constexpr uint64_t kFewestQueuedFrames = 4;

    // mount and board are not owned and may be null: a still field, no long exposures.
    // pointing (owned, may be null) places the field when there is no mount.
    SimulatedCamera(const SkySettings& settings, const SimulatedMount* mount, const SimulatedSV203* board,
                    std::unique_ptr<SkyPointing> pointing = nullptr);

    bool Open(std::string& error) override;
    Rect FrameBounds() const override;
    // The newest frame when its number has moved on since the last delivery.
    CaptureResult Deliver(const FrameTarget& target) override;
    // Every frame number after the last one delivered up to the present one, each
    // rendered as it was at its own time (its pointing, focus and noise) and taken at
    // the first microsecond of its frame period; frames beyond the queue are dropped.
    CaptureBatch DeliverEach(const FrameTarget& target, const TakeFrame& take) override;
    std::string Name() const override { return "simulated sky"; }
    // The start of the frame after the last one delivered.
    uint64_t NextFrameMicros() const override;
    SampleLayout Samples() const override { return sky_.Settings().samples; }
    // Each frame holds one video frame's light, whatever the frame rate.
    CameraFacts Facts() override { return CameraFacts{Name(), FrameExposure::kVideoFrameSeconds, {}, {}, {}}; }
    std::vector<CameraControl> Controls() override;
    bool SetControl(uint32_t id, int32_t value) override;

    // The number of the frame the camera makes at that time of the clock, at a rate.
    static uint64_t FrameNumberAt(uint64_t micros, int framesPerSecond = SimulatedSky::kFramesPerSecond) {
        return micros * static_cast<uint64_t>(framesPerSecond) / 1000000;
    }
    // The first microsecond of the clock that belongs to frame frameNumber.
    static uint64_t FrameStartMicros(uint64_t frameNumber, int framesPerSecond = SimulatedSky::kFramesPerSecond) {
        const uint64_t rate = static_cast<uint64_t>(framesPerSecond);
        return (frameNumber * 1000000 + rate - 1) / rate;
    }
    int FramesPerSecond() const { return sky_.FramesPerSecond(); }
    // The most frames the camera holds between two deliveries.
    uint64_t QueuedFramesHeld() const;
    // Where the telescope points for frame frameNumber: the mount's pointing when there
    // is a mount, otherwise the sky's drift since the first frame the camera delivered
    // (no drift before it), added to the outside telescope's latest pointing when there
    // is one.
    MountPosition PointingAt(uint64_t frameNumber) const;

    SimulatedSky& Sky() { return sky_; }
    const LongExposureCamera& Camera() const { return camera_; }
    SkyPointing* Pointing() const { return pointing_.get(); }

private:
    void RenderFrame(const FrameTarget& target, uint64_t frameNumber);

    SimulatedSky sky_;
    LongExposureCamera camera_;
    const SimulatedMount* mount_;
    std::unique_ptr<SkyPointing> pointing_;
    uint64_t lastFrame_ = UINT64_MAX;
    uint64_t firstFrame_ = UINT64_MAX;
};
