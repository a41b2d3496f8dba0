// A webcam through the video driver (V4L2): the device given, or the first capture
// device of the machine; the camera's raw samples when it offers them, otherwise its
// own colour format or the capture library's RGB; memory-mapped streaming with a few
// buffers; each frame converted into the 32-bit frame buffer at the camera's size.
//
// A camera that goes away (unplugged) makes Deliver report an error from then on; the
// device is closed and nothing else is tried.
#pragma once

#include <linux/videodev2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/capture/CaptureSource.h"
#include "platform/capture/PixelFormats.h"
#include "platform/capture/VideoDevice.h"

class V4L2Source : public CaptureSource {
public:
    static constexpr int kBufferCount = 4;

    // path: a device node, or empty for the first capture device. width and height:
    // the frame size to ask for, or 0 for the size the camera is set to.
    explicit V4L2Source(std::string path = "", std::unique_ptr<VideoDevice> device = MakeLibv4l2Device(),
                        int width = 0, int height = 0);
    ~V4L2Source() override;
    V4L2Source(const V4L2Source&) = delete;
    V4L2Source& operator=(const V4L2Source&) = delete;

    bool Open(std::string& error) override;
    Rect FrameBounds() const override { return MakeRect(0, 0, width_, height_); }
    // The newest frame that has come in; the older ones go back to the driver.
    CaptureResult Deliver(const FrameTarget& target) override;
    // Every frame the driver holds, in the order it captured them, each with the time
    // the driver stamped on it (now, when it gave none). Gaps in the driver's frame
    // sequence numbers are frames it dropped; a frame it marks as damaged counts as
    // dropped too.
    CaptureBatch DeliverEach(const FrameTarget& target, const TakeFrame& take) override;
    std::string Name() const override;
    // The driver's card name once the camera is open, else Name().
    std::string CardName() const override { return card_.empty() ? Name() : card_; }
    SampleLayout Samples() const override { return SamplesOf(format_); }
    // The card's name, the driver's time per frame and the gain control's value, as the
    // camera tells them.
    CameraFacts Facts() override;
    std::vector<CameraControl> Controls() override;
    bool SetControl(uint32_t id, int32_t value) override;

    const std::string& DevicePath() const { return path_; }
    uint32_t PixelFormat() const { return fourcc_; }
    bool Streaming() const { return streaming_; }
    // The camera went away while running; LastError says why.
    bool Gone() const override { return gone_; }
    // The device while it streams: readable when the driver has filled a buffer.
    int FrameReadyDescriptor() const override { return streaming_ ? fd_ : -1; }
    int LastError() const { return lastError_; }

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };

    bool OpenCaptureDevice(const std::string& path, std::string& error);
    bool FindFirstCamera(std::string& error);
    bool NegotiateFormat(std::string& error);
    bool StartStreaming(std::string& error);
    bool Requeue(uint32_t index);
    // The next buffer the driver has filled: 1 with it in buffer, 0 when none is
    // ready, -1 on an error (the camera may then be gone).
    int Dequeue(v4l2_buffer& buffer);
    // Frames the driver skipped before this buffer, by its sequence number.
    int SequenceGap(const v4l2_buffer& buffer);
    bool Convert(const v4l2_buffer& buffer, const FrameTarget& target);
    // The buffer's capture time on the program's clock.
    uint64_t CaptureMicros(const v4l2_buffer& buffer) const;
    void Lose(int error);
    void CloseDevice();

    std::string requestedPath_;
    std::unique_ptr<VideoDevice> device_;
    int requestedWidth_;
    int requestedHeight_;

    std::string path_;
    std::string card_;
    int fd_ = -1;
    uint32_t fourcc_ = 0;
    CameraFormat format_ = CameraFormat::kUnknown;
    int width_ = 0;
    int height_ = 0;
    int bytesPerLine_ = 0;
    std::vector<Buffer> buffers_;
    bool streaming_ = false;
    bool sequenceKnown_ = false;
    uint32_t lastSequence_ = 0;
    uint64_t lastCaptureMicros_ = 0;
    bool gone_ = false;
    int lastError_ = 0;
    FrameConverter converter_;
};
