// A camera reached through an INDI server: repeated exposures of the camera's main
// chip, each frame sent back as a FITS BLOB, read with CFITSIO and kept at its own
// depth (DeepSamples, for pictures and movies) beside the 8-bit frame the screen shows,
// which a screen stretch the observer chooses makes from it.
//
// The server's news reaches the camera from the program's loop (HandleEvent): the
// camera never waits on the network after Open. A frame counts once: Deliver hands on
// each frame that came in since the last Deliver, and says when none did. The next
// exposure starts as soon as a frame is in.
//
// Live video: where the driver has a video stream and the exposure set is no longer
// than a video frame (kLongestVideoFrameSeconds), the camera streams instead (the
// stream's exposure set to it), and each streamed frame counts once, at the stream
// frame's size and at 8 or 16 bits as the stream delivers it, shown with the same
// stretch and Bayer layout. Longer exposures, a camera without a stream, and one whose
// stream fails (refused, unreadable frames, or none for kLostStreamSeconds) take
// exposures. Closing the camera (the end of the run, another camera taken) aborts the
// exposure in progress and stops the stream, so that the camera is not left working.
//
// The device disconnecting, the server going away or an exposure the driver refuses
// are faults: said once on stderr, kept in Fault(), and, for the first two, the camera
// is Gone until the device is connected again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/capture/CaptureSource.h"
#include "platform/capture/IndiCameraProperties.h"
#include "platform/capture/ScreenStretch.h"
#include "platform/services/IndiClient.h"

class IndiCamera : public CaptureSource {
public:
    // The prefix of --camera for an INDI camera: "indi:CCD Simulator".
    static constexpr const char* kCameraPrefix = "indi:";
    // How long Open waits for the server to show the device and its frame size.
    static constexpr std::chrono::milliseconds kOpenTimeout{10000};
    // How long closing waits for the driver to show the exposure aborted and the stream stopped.
    static constexpr std::chrono::milliseconds kCloseTimeout{2000};
    // The exposure until the observer sets one, and the longest the dialog offers.
    static constexpr double kDefaultExposureSeconds = 1.0;
    static constexpr int32_t kLongestExposureMillis = 60000;
    // An exposure whose frame has not come this long after its end is started again.
    static constexpr double kLostFrameSeconds = 30.0;
    // How often an exposure the driver keeps refusing is asked for again.
    static constexpr uint64_t kRefusedRetryMicros = 1000000;
    // The rows of the settings dialog that are the camera's own.
    static constexpr uint32_t kExposureControl = 1;
    static constexpr uint32_t kStretchControl = 2;
    static constexpr const char* kExposureName = "Exposure (ms)";
    static constexpr const char* kStretchName = "Screen stretch";

    // The longest exposure that is a video frame, taken from the stream where the
    // driver has one.
    static constexpr double kLongestVideoFrameSeconds = 0.1;
    // A stream that sends no frame this long after it was asked for has failed.
    static constexpr double kLostStreamSeconds = 10.0;

    // client: the server connection (not owned; outlives the camera).
    IndiCamera(IndiClient* client, std::string device);
    // Closes the camera (Close).
    ~IndiCamera() override;
    IndiCamera(const IndiCamera&) = delete;
    IndiCamera& operator=(const IndiCamera&) = delete;

    // Waits (at most kOpenTimeout, before the loop runs) until the server shows the
    // device, asks it to connect and to send its frames, and waits for its frame
    // size. False with the reason when the server cannot be reached or the device does
    // not come.
    bool Open(std::string& error) override;
    Rect FrameBounds() const override { return MakeRect(0, 0, width, height); }
    CaptureResult Deliver(const FrameTarget& target) override;
    std::string Name() const override { return kCameraPrefix + device; }
    std::string CardName() const override { return "INDI " + device; }
    SampleLayout Samples() const override { return layout; }
    CameraFacts Facts() override;
    bool Gone() const override { return gone; }
    // Null for an 8-bit frame (a stream's): the frame buffer holds it all.
    const DeepFrame* DeepSamples() const override {
        return delivered && delivered->bitsPerSample > 8 ? delivered.get() : nullptr;
    }
    int SampleBits() const override { return WantsStream() ? streamBits : bitsPerSample; }
    std::vector<CameraControl> Controls() override;
    bool SetControl(uint32_t id, int32_t value) override;

    // What the server reported, taken from the client by the program's loop.
    void HandleEvent(const IndiEvent& event);

    const std::string& DeviceName() const { return device; }
    ScreenStretchMode GetStretch() const { return stretch; }
    void SetStretch(ScreenStretchMode mode) { stretch = mode; }
    double GetExposureSeconds() const { return exposureSeconds; }
    // The last fault, or "" (for the raw frame window's title).
    const std::string& Fault() const { return fault; }
    // Frames that came from the server so far (counted as they come, delivered or not),
    // and those of them that came through the video stream.
    int64_t FramesReceived() const { return framesReceived; }
    int64_t FramesStreamed() const { return framesStreamed; }
    // Whether the camera streams now, and whether its stream failed (exposures from then on).
    bool Streaming() const { return streaming; }
    bool StreamFailed() const { return streamFailed; }
    // The size of the last frame that came in (0 x 0 before the first).
    int LastFrameWidth() const { return lastFrameWidth; }
    int LastFrameHeight() const { return lastFrameHeight; }
    // Aborts the exposure in progress and stops the stream, waits (at most
    // kCloseTimeout) for the driver to show it, then lets go of the server connection
    // (before it closes): nothing more is sent.
    void Close();

private:
    void WatchConnection(const IndiEvent& event);
    void AwaitDriverShows(const std::function<bool(const IndiEvent&)>& shown);
    void TakeFrame(const IndiEvent& event);
    void TakeStreamFrame(const IndiEvent& event);
    void KeepFrame(std::unique_ptr<DeepFrame> frame);
    void NoteFrameSize(const IndiEvent& event);
    void NoteColourLayout();
    // Streams when the stream serves, else starts the next exposure when the device is
    // ready and none runs (or the last one never sent its frame).
    void KeepCapturing();
    void KeepExposing();
    void KeepStreaming();
    bool WantsStream() const;
    void StartStream();
    void StopStream();
    void NoteStreamFailed(const std::string& why);
    void AbortExposure();
    void NoteRefusedExposure();
    void StartExposure();
    void NoteFault(const std::string& what, bool deviceGone);
    void DrawDelivered(const FrameTarget& target) const;

    IndiClient* client;
    std::string device;
    int width = 0;
    int height = 0;
    int bitsPerSample = 16;
    SampleLayout layout = SampleLayout::kMono;
    // The Bayer layout the frames' headers gave, which wins over the driver's property.
    std::string framePattern;
    ScreenStretchMode stretch = ScreenStretchMode::kAuto;
    double exposureSeconds = kDefaultExposureSeconds;
    double deliveredExposure = 0.0;
    bool deviceConnected = false;
    bool exposing = false;
    uint64_t exposureStart = 0;
    // Exposures refused since the last frame, and when the last was.
    int refusals = 0;
    uint64_t refusedAt = 0;
    bool gone = false;
    std::string fault;
    int64_t framesReceived = 0;
    int64_t framesStreamed = 0;
    int lastFrameWidth = 0;
    int lastFrameHeight = 0;
    // The stream: asked for (and when, or when its last frame came), failed, and the
    // depth of its frames (8 until a deeper one comes).
    bool streaming = false;
    uint64_t streamNewsAt = 0;
    bool streamFailed = false;
    int streamBits = 8;
    IndiCameraProperties properties;
    // The frame come in since the last Deliver, and the one it delivered.
    std::unique_ptr<DeepFrame> pending;
    std::unique_ptr<DeepFrame> delivered;
};

// Whether the event shows a camera driver: its DRIVER_INFO with the camera interface.
bool IsIndiCameraDriver(const IndiEvent& event);
// "indi:DEVICE" as the device's name; false for other camera names.
bool ParseIndiCamera(const std::string& camera, std::string& device);
// The colour layout a Bayer pattern name ("RGGB", ...) gives with the cell moved by
// the offsets; kMono for no pattern or one the program does not know.
SampleLayout LayoutOfBayerPattern(const std::string& pattern, int offsetX, int offsetY);
