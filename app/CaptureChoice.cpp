/*
 * Turns the run's options into one capture source, trying the camera choices in a fixed order:
 * "sim", then a name ParseIndiCamera accepts, then "test", and otherwise a V4L2 device. The
 * simulated sky follows the simulated observatory's mount and board when an observatory exists,
 * and an INDI telescope when one is named.
 */
#include "app/CaptureChoice.h"

#include "platform/capture/IndiCamera.h"
#include "platform/capture/TestPatternSource.h"
#include "platform/capture/V4L2Source.h"
#include "sim/IndiPointing.h"
#include "sim/SimulatedCamera.h"
#include "sim/SimulatedObservatory.h"

std::unique_ptr<CaptureSource> MakeSimulatedSkySource(const ProgramOptions& options) {
    SkySettings sky = options.sky;
    // Both sides must be positive; with only one given, the sky keeps its own size.
    if (options.frameWidth > 0 && options.frameHeight > 0) {
        sky.width = options.frameWidth;
        sky.height = options.frameHeight;
    }
    // Both pointers stay null without a simulated observatory.
    const SimulatedMount* mount = options.observatory ? &options.observatory->Mount() : nullptr;
    const SimulatedSV203* board = options.observatory ? &options.observatory->Board() : nullptr;
    std::unique_ptr<SkyPointing> pointing;
    // Pointing stays null unless both the follow device and the INDI host are given.
    if (!options.skyFollowIndiDevice.empty() && !options.indiHost.empty())
        pointing = std::make_unique<IndiPointing>(options.indiHost, options.indiPort, options.skyFollowIndiDevice,
                                                  options.skyArcsecPerPixel);
    return std::make_unique<SimulatedCamera>(sky, mount, board, std::move(pointing));
}

std::unique_ptr<CaptureSource> MakeCaptureSource(const ProgramOptions& options, IndiClient* indi) {
    if (options.camera == "sim") return MakeSimulatedSkySource(options);
    // ParseIndiCamera fills device when the name matches; indi may be null here.
    if (std::string device; ParseIndiCamera(options.camera, device)) return std::make_unique<IndiCamera>(indi, device);
    if (options.camera == "test") {
        // Only the width decides whether the option size is passed.
        if (options.frameWidth > 0) return std::make_unique<TestPatternSource>(options.frameWidth, options.frameHeight);
        return std::make_unique<TestPatternSource>();
    }
    // A device path, or empty for the first webcam found.
    return std::make_unique<V4L2Source>(options.camera, MakeLibv4l2Device(), options.frameWidth, options.frameHeight);
}
