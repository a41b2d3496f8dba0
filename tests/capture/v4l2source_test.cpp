// The V4L2 webcam source on a scripted driver: which device and format it takes,
// streaming and the newest frame, failures at every step of the set-up, a camera
// unplugged while running, and the controls as the settings dialog sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "platform/Events.h"
#include "platform/capture/V4L2Source.h"
#include "tests/capture/FakeVideoDevice.h"

namespace {

// Every target byte is set to this before a delivery, so a byte still equal to it was never
// written.
constexpr uint8_t kPadding = 0xCC;

struct Target {
    // Rows are 8 bytes longer than four bytes per pixel, and the whole buffer starts as kPadding.
    Target(int w, int h) : width(w), height(h), rowBytes(4 * w + 8), pixels(static_cast<size_t>(rowBytes) * h, kPadding) {}
    FrameTarget Frame() { return FrameTarget{pixels.data(), rowBytes, width, height}; }
    // Returns the address of the four bytes of pixel (x, y). The tests read byte 2 of a pixel,
    // where the grey level lands.
    const uint8_t* At(int x, int y) const { return pixels.data() + y * rowBytes + 4 * x; }
    int width, height, rowBytes;
    std::vector<uint8_t> pixels;
};

// A node with only its path and offered formats set; all other fields keep FakeNode's defaults.
FakeNode Webcam(const std::string& path, std::vector<OfferedFormat> formats) {
    FakeNode n;
    n.path = path;
    n.formats = std::move(formats);
    return n;
}

// A grey frame of the node's present size and stride, every sample `level` plus x.
std::vector<uint8_t> GreyFrame(int w, int h, int bytesPerLine, int level) {
    // Bytes past w in each row stay 0. Levels wrap at 256 as uint8_t: level 100 at x = 5 gives
    // 105.
    std::vector<uint8_t> f(static_cast<size_t>(bytesPerLine) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[y * bytesPerLine + x] = static_cast<uint8_t>(level + x);
    return f;
}

class V4L2SourceTest : public ::testing::Test {
protected:
    // A source over a fake device the test keeps a view of.
    std::unique_ptr<V4L2Source> MakeSource(std::string path = "", int width = 0, int height = 0) {
        // nodes_ is copied into the device here, so a later change to nodes_ affects only sources
        // made afterwards.
        auto device = std::make_unique<FakeVideoDevice>();
        device->nodes = nodes_;
        // fake_ is only a view, because the source owns the device. It is valid while that source
        // lives, and each call replaces it with the newest device.
        fake_ = device.get();
        // An empty path lets the source choose a node. A width and height of 0 ask for no size.
        return std::make_unique<V4L2Source>(std::move(path), std::move(device), width, height);
    }

    std::vector<FakeNode> nodes_;
    FakeVideoDevice* fake_ = nullptr;
};

TEST_F(V4L2SourceTest, TakesTheFirstNodeThatStreamsVideo) {
    // This node offers YUYV but reports only metadata capture, so it is not a video node.
    FakeNode metadata = Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}});
    metadata.capabilities = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    FakeNode busy = Webcam("/dev/video1", {{V4L2_PIX_FMT_YUYV}});
    // Opening this one fails with EBUSY, so the search must carry on to the next node.
    busy.openError = EBUSY;
    // video3 offers no format at all; the search is expected to stop at video2 before reaching it.
    nodes_ = {metadata, busy, Webcam("/dev/video2", {{V4L2_PIX_FMT_YUYV}}), Webcam("/dev/video3", {})};
    nodes_[2].card = "Astro Cam";
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    EXPECT_EQ(source->DevicePath(), "/dev/video2");
    // The name joins the driver's card name with the node's path.
    EXPECT_EQ(source->Name(), "Astro Cam (/dev/video2)");
    EXPECT_TRUE(source->Streaming());
    EXPECT_TRUE(fake_->streaming);
    EXPECT_EQ(fake_->openDescriptors, 1);  // the nodes it passed over are closed again
}

// What the pictures' headers say of the camera: its card's name, the driver's time per
// frame and the gain control's value, where the driver answers them.
TEST_F(V4L2SourceTest, FactsAreTheCardTheTimePerFrameAndTheGainTheDriverTells) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}}), Webcam("/dev/video1", {{V4L2_PIX_FMT_YUYV}})};
    nodes_[0].card = "Astro Cam";
    // One fifteenth of a second per frame, from the driver's frame interval.
    nodes_[0].timePerFrameNumerator = 1;
    nodes_[0].timePerFrameDenominator = 15;
    nodes_[0].controls = {MakeControl(V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 255, 1, 64)};
    auto source = MakeSource("/dev/video0");
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    // The gain is changed before the facts are read, so they must carry the control's present
    // value, 100, not its default of 64.
    ASSERT_TRUE(source->SetControl(V4L2_CID_GAIN, 100));
    const CameraFacts facts = source->Facts();
    EXPECT_EQ(facts.model, "Astro Cam");
    EXPECT_DOUBLE_EQ(facts.framePeriodSeconds, 1.0 / 15);
    ASSERT_TRUE(facts.gain.has_value());
    EXPECT_EQ(*facts.gain, 100.0);
    // Nothing from the driver gives a pixel size, so it stays unset.
    EXPECT_FALSE(facts.pixelWidthMicrons.has_value());

    auto quiet = MakeSource("/dev/video1");
    ASSERT_TRUE(quiet->Open(error)) << error;
    const CameraFacts none = quiet->Facts();
    // With no card name set, the fake's own name is reported. A missing frame interval reads as 0,
    // and no gain control leaves the gain unset.
    EXPECT_EQ(none.model, "Fake Camera");
    EXPECT_EQ(none.framePeriodSeconds, 0.0);
    EXPECT_FALSE(none.gain.has_value());
}

TEST_F(V4L2SourceTest, AsksForTheRawSamplesAndTakesTheSizeTheDriverGives) {
    // The raw Bayer format is picked even though YUYV is listed first.
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}, {V4L2_PIX_FMT_SRGGB8}, {V4L2_PIX_FMT_RGB24, true}})};
    nodes_[0].width = 320;
    nodes_[0].height = 240;
    // The request carries 1601 × 1201 unchanged. The bounds then come from what the fake driver
    // answered.
    auto source = MakeSource("", 1601, 1201);  // the fake keeps sizes within 1280 x 960, even
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    EXPECT_EQ(fake_->lastSetFormat.fmt.pix.pixelformat, V4L2_PIX_FMT_SRGGB8);
    EXPECT_EQ(fake_->lastSetFormat.fmt.pix.width, 1601u);
    EXPECT_EQ(source->PixelFormat(), V4L2_PIX_FMT_SRGGB8);
    EXPECT_EQ(source->Samples(), SampleLayout::kBayerRGGB);
    // 1280 × 960 is the fake's reply, not the request: the source takes the driver's size.
    EXPECT_EQ(source->FrameBounds(), MakeRect(0, 0, 1280, 960));

    // Without a size asked for, the camera's present size stays.
    nodes_[0].width = 320;
    auto plain = MakeSource("/dev/video0");
    ASSERT_TRUE(plain->Open(error)) << error;
    EXPECT_EQ(plain->FrameBounds(), MakeRect(0, 0, 320, 240));
}

TEST_F(V4L2SourceTest, DeliversTheNewestFrameConvertedAndGivesTheBuffersBack) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_GREY}})};
    nodes_[0].width = 16;
    nodes_[0].height = 6;
    // 16 × 6 grey with 4 bytes of padding per row gives a stride of 20, which the frames below are
    // built with.
    nodes_[0].rowPadding = 4;
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    // The number of buffers the source queued. Every dequeued buffer must be handed back, so this
    // count stays the same after each delivery.
    const size_t buffers = fake_->queuedBuffers();
    EXPECT_GE(buffers, 2u);
    Target t(16, 6);
    // Nothing has been captured yet: no frame, and the target is left as it was.
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kNoFrame);
    EXPECT_EQ(t.At(0, 0)[1], kPadding);

    // With two frames waiting, only the newer one, level 100, may reach the target, each grey
    // sample landing in byte 2 as 100 + x.
    fake_->frames.push_back(GreyFrame(16, 6, 20, 10));
    fake_->frames.push_back(GreyFrame(16, 6, 20, 100));
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kFreshFrame);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(t.At(x, y)[2], 100 + x) << x << "," << y;
    // The older frame's buffer was requeued too, not just the delivered one.
    EXPECT_EQ(fake_->queuedBuffers(), buffers);
    // Both waiting frames were taken by the last call, so nothing is fresh now.
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kNoFrame);

    // More frames than buffers waiting: still the newest the driver holds.
    for (int level : {1, 2, 3, 4, 5}) fake_->frames.push_back(GreyFrame(16, 6, 20, level));
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kFreshFrame);
    EXPECT_EQ(fake_->queuedBuffers(), buffers);
    EXPECT_GT(t.At(0, 0)[2], 1);
}

TEST_F(V4L2SourceTest, AFrameTheDriverMarksDamagedIsPassedOver) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_GREY}})};
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    Target t(64, 48);
    fake_->frames.push_back(GreyFrame(64, 48, 64, 77));
    // The next dequeued frame carries V4L2's error flag.
    fake_->nextFrameFlags = V4L2_BUF_FLAG_ERROR;
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kNoFrame);
    // The damaged frame is skipped entirely: the target still holds padding.
    EXPECT_EQ(t.At(0, 0)[2], kPadding);
    fake_->frames.push_back(GreyFrame(64, 48, 64, 77));
    // A later good frame is delivered as usual.
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kFreshFrame);
    EXPECT_EQ(t.At(0, 0)[2], 77);
}

// While recording, every frame the driver holds is taken, oldest first, each with the
// time the driver stamped on it; gaps in the driver's sequence numbers are its drops.
TEST_F(V4L2SourceTest, DeliverEachTakesEveryFrameInOrderAndCountsTheDriversDrops) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_GREY}})};
    nodes_[0].width = 16;
    nodes_[0].height = 6;
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    const size_t buffers = fake_->queuedBuffers();
    // All three stamped frames must fit in the driver's buffers at once.
    ASSERT_GE(buffers, 3u);
    Target t(16, 6);
    std::vector<int> levels;
    std::vector<uint64_t> times;
    // Records each frame's level and time as it is handed over; returning true asks for the next
    // frame.
    auto take = [&](uint64_t captureMicros) {
        levels.push_back(t.At(0, 0)[2]);
        times.push_back(captureMicros);
        return true;
    };
    // With nothing waiting, the batch reports no frame and take is not called.
    EXPECT_EQ(source->DeliverEach(t.Frame(), take).result, CaptureResult::kNoFrame);

    // Three frames with stamps a millisecond apart, the last two after a gap of two.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The monotonic clock's present time in microseconds, moved 10 ms back, so the stamps lie in
    // the past as a driver's would.
    const int64_t stamp = int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000 - 10000;
    for (int level : {10, 20, 30}) fake_->frames.push_back(GreyFrame(16, 6, 16, level));
    // 7 is the first sequence seen, so no drops are counted before it. 8 and 9 are missing between
    // 7 and 10, which makes two drops.
    fake_->frameSequences = {7, 10, 11};
    fake_->frameStamps = {stamp, stamp + 1000, stamp + 2000};
    CaptureBatch first = source->DeliverEach(t.Frame(), take);
    EXPECT_EQ(first.result, CaptureResult::kFreshFrame);
    EXPECT_EQ(first.taken, 3);
    EXPECT_EQ(first.dropped, 2);
    EXPECT_EQ(levels, (std::vector<int>{10, 20, 30}));
    ASSERT_EQ(times.size(), 3u);
    // Each time comes from the frame's own stamp, so the three keep the stamps' order.
    EXPECT_LT(times[0], times[1]);
    EXPECT_LT(times[1], times[2]);
    EXPECT_GT(times[2] - times[0], 1000u) << "the stamps' spacing, not the moment of taking";
    EXPECT_EQ(fake_->queuedBuffers(), buffers) << "every buffer went back to the driver";

    // Frames without stamps count as captured now, after the stamped ones; a damaged
    // frame counts as dropped and is not taken.
    fake_->frames.push_back(GreyFrame(16, 6, 16, 40));
    fake_->frames.push_back(GreyFrame(16, 6, 16, 50));
    // The flag applies to the first of the two frames, level 40.
    fake_->nextFrameFlags = V4L2_BUF_FLAG_ERROR;
    // Taken before the batch starts: an unstamped frame's time must not be earlier than this.
    const uint64_t before = MicrosecondsNow();
    CaptureBatch second = source->DeliverEach(t.Frame(), take);
    EXPECT_EQ(second.taken, 1);
    EXPECT_EQ(second.dropped, 1);
    EXPECT_EQ(levels.back(), 50);
    EXPECT_GE(times.back(), before);
    // The unstamped frame's time also comes after the stamped ones, which lay 10 ms in the past.
    EXPECT_GT(times.back(), times[2]);

    // A take that says stop lets the rest of the batch go, and the buffers go back.
    for (int level : {60, 70, 80}) fake_->frames.push_back(GreyFrame(16, 6, 16, level));
    levels.clear();
    // This take stops after the first frame. Levels 70 and 80 are released unused, and their
    // buffers go back to the driver.
    CaptureBatch stopped = source->DeliverEach(t.Frame(), [&](uint64_t) {
        levels.push_back(t.At(0, 0)[2]);
        return false;
    });
    EXPECT_EQ(stopped.taken, 1);
    EXPECT_EQ(levels, (std::vector<int>{60}));
    EXPECT_EQ(fake_->queuedBuffers(), buffers);
}

// The preview's newest-frame delivery keeps the sequence, so frames it passed over
// are not counted as drops by the next recording.
TEST_F(V4L2SourceTest, FramesThePreviewPassedOverAreNotDrops) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_GREY}})};
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    Target t(64, 48);
    for (int level : {1, 2, 3}) fake_->frames.push_back(GreyFrame(64, 48, 64, level));
    // Deliver takes level 3 and passes over 1 and 2, remembering the sequence of the newest.
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kFreshFrame);
    EXPECT_EQ(t.At(0, 0)[2], 3);
    fake_->frames.push_back(GreyFrame(64, 48, 64, 4));
    CaptureBatch batch = source->DeliverEach(t.Frame(), [](uint64_t) { return true; });
    EXPECT_EQ(batch.taken, 1);
    // The frames the preview passed over lie before the remembered sequence, so the next batch
    // counts none of them as dropped.
    EXPECT_EQ(batch.dropped, 0);

    // The driver's sequence going back (a restarted stream) is no drop either.
    fake_->frames.push_back(GreyFrame(64, 48, 64, 5));
    // A sequence of 0 after higher numbers is a restart and is not counted as drops.
    fake_->frameSequences = {0};
    EXPECT_EQ(source->DeliverEach(t.Frame(), [](uint64_t) { return true; }).dropped, 0);
}

// One step of the set-up: a label for messages, the ioctl request to fail, the errno it fails
// with, and text the error must contain.
struct SetUpFailure {
    const char* step;
    unsigned long request;
    int error;
    const char* said;
};

// A failure at any step of the set-up ends it with a reason, leaving nothing open or
// mapped.
TEST_F(V4L2SourceTest, EachFailingSetUpStepIsReportedAndUndone) {
    const SetUpFailure failures[] = {
        {"capabilities", VIDIOC_QUERYCAP, EIO, "not a video device"},
        {"format read", VIDIOC_G_FMT, EIO, "reading the format"},
        {"format set", VIDIOC_S_FMT, EBUSY, "setting the format"},
        {"buffers", VIDIOC_REQBUFS, ENOMEM, "frame buffers"},
        {"buffer query", VIDIOC_QUERYBUF, EINVAL, "reading a frame buffer"},
        {"queue", VIDIOC_QBUF, EINVAL, "queueing"},
        {"stream", VIDIOC_STREAMON, ENOSPC, "starting the stream"},
    };
    // Each case builds a new node list and source, so the single failure planted on the new fake
    // hits only that run.
    for (const SetUpFailure& f : failures) {
        nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}})};
        auto source = MakeSource("/dev/video0");
        // failOnce makes this request fail one time with the given errno.
        fake_->failOnce[f.request] = f.error;
        std::string error;
        EXPECT_FALSE(source->Open(error)) << f.step;
        EXPECT_NE(error.find(f.said), std::string::npos) << f.step << ": " << error;
        // Whatever step failed, the descriptors opened and the buffers mapped before it have been
        // released.
        EXPECT_EQ(fake_->openDescriptors, 0) << f.step;
        EXPECT_EQ(fake_->mappedBuffers, 0) << f.step;
        Target t(64, 48);
        // A source whose Open failed reports an error on delivery, not just no frame.
        EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kError) << f.step;
    }
}

TEST_F(V4L2SourceTest, NoCameraOrNoReadableFormatIsSaid) {
    std::string error;
    // No nodes at all gives exactly this message.
    EXPECT_FALSE(MakeSource()->Open(error));
    EXPECT_EQ(error, "no video device on this machine");

    // H264 is the only format offered, and the source does not take it.
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_H264}})};
    auto unreadable = MakeSource();
    EXPECT_FALSE(unreadable->Open(error));
    EXPECT_NE(error.find("no pixel format"), std::string::npos) << error;
    // The node opened to read its formats has been closed again.
    EXPECT_EQ(fake_->openDescriptors, 0);

    FakeNode denied = Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}});
    denied.openError = EACCES;
    nodes_ = {denied};
    // Opening is denied with EACCES; the message names the path and the system's reason.
    EXPECT_FALSE(MakeSource("/dev/video0")->Open(error));
    EXPECT_NE(error.find("/dev/video0"), std::string::npos) << error;
    // Searching for "ermission" matches the word whether or not it is capitalised.
    EXPECT_NE(error.find("ermission"), std::string::npos) << error;
    // No node has this path, so opening fails with the system's message for a missing file.
    EXPECT_FALSE(MakeSource("/dev/video7")->Open(error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(V4L2SourceTest, ACameraUnpluggedWhileRunningIsAnErrorFromThenOn) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}})};
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    Target t(64, 48);
    // One YUYV frame at two bytes per pixel, for the 64 × 48 target.
    fake_->frames.push_back(std::vector<uint8_t>(64 * 48 * 2, 128));
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kFreshFrame);

    // From now on the fake answers as if the camera had been removed.
    fake_->unplugged = true;
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kError);
    EXPECT_TRUE(source->Gone());
    // ENODEV is kept as the reason.
    EXPECT_EQ(source->LastError(), ENODEV);
    // On losing the camera the source closes the device and unmaps its buffers at once, not at
    // destruction.
    EXPECT_EQ(fake_->openDescriptors, 0);
    EXPECT_EQ(fake_->mappedBuffers, 0);
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kError);
    // With the device gone there are no controls to show, and setting one fails.
    EXPECT_TRUE(source->Controls().empty());
    EXPECT_FALSE(source->SetControl(1, 1));
}

TEST_F(V4L2SourceTest, ATransientDriverErrorIsReportedButTheCameraStays) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_GREY}})};
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    Target t(64, 48);
    // Dequeuing fails once with EIO, which is not a removal.
    fake_->failOnce[VIDIOC_DQBUF] = EIO;
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kError);
    // An error other than removal keeps the camera in use, so the next frame is delivered.
    EXPECT_FALSE(source->Gone());
    fake_->frames.push_back(GreyFrame(64, 48, 64, 5));
    EXPECT_EQ(source->Deliver(t.Frame()), CaptureResult::kFreshFrame);
}

std::vector<FakeControl> SomeControls() {
    // The arguments after the name read as minimum, maximum, step, default and flags, going by the
    // checks in ExpectTheDialogItems.
    FakeControl brightness = MakeControl(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0);
    brightness.value = 12;
    FakeControl autoWhite =
        MakeControl(V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1);
    FakeControl power =
        MakeControl(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 3, 1, 1);
    power.menu = {{0, "Disabled"}, {1, "50 Hz"}, {3, "Auto"}};  // index 2 left out by the driver
    // An integer menu: each choice's label is the number the driver gives for that index.
    FakeControl gains = MakeControl(V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER_MENU, "Gain", 0, 1, 1, 0);
    gains.menu = {{0, "100"}, {1, "400"}};
    // Inactive, but not read-only.
    FakeControl temperature = MakeControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER,
                                          "White Balance Temperature", 2800, 6500, 10, 4600, V4L2_CTRL_FLAG_INACTIVE);
    // A read-only control, shown but not settable.
    FakeControl status = MakeControl(V4L2_CID_EXPOSURE, V4L2_CTRL_TYPE_INTEGER, "Exposure", 1, 5000, 1, 156,
                                     V4L2_CTRL_FLAG_READ_ONLY);
    // The list is in an order other than the dialog's. It also holds a class heading, a button, a
    // disabled control and a 64-bit one, none of which may become a dialog item.
    return {
        MakeControl(V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0),
        brightness,
        autoWhite,
        power,
        gains,
        temperature,
        status,
        MakeControl(V4L2_CID_DO_WHITE_BALANCE, V4L2_CTRL_TYPE_BUTTON, "Do White Balance", 0, 0, 0, 0),
        MakeControl(V4L2_CID_HUE, V4L2_CTRL_TYPE_INTEGER, "Hue", -40, 40, 1, 0, V4L2_CTRL_FLAG_DISABLED),
        MakeControl(V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER64, "Contrast", 0, 10, 1, 5),
    };
}

// Finds a control by name. When none matches it returns a default-constructed control, so the
// checks that follow fail on its fields instead of reading past the list.
const CameraControl& Named(const std::vector<CameraControl>& controls, const std::string& name) {
    static const CameraControl none;
    auto c = std::find_if(controls.begin(), controls.end(), [&](const CameraControl& c) { return c.name == name; });
    return c == controls.end() ? none : *c;
}

// Headings, buttons, 64-bit and disabled controls have no dialog item.
void ExpectTheDialogItems(const std::vector<CameraControl>& controls) {
    std::vector<std::string> names;
    // Names alone, to compare which items exist and in what order.
    for (const CameraControl& c : controls) names.push_back(c.name);
    // In the driver's (id) order.
    EXPECT_EQ(names, (std::vector<std::string>{"Brightness", "White Balance, Automatic", "Exposure", "Gain",
                                               "Power Line Frequency", "White Balance Temperature"}));
    const CameraControl& brightness = Named(controls, "Brightness");
    EXPECT_EQ(brightness.kind, CameraControlKind::kSlider);
    EXPECT_EQ(brightness.id, V4L2_CID_BRIGHTNESS);
    EXPECT_EQ(brightness.minimum, -64);
    EXPECT_EQ(brightness.maximum, 64);
    EXPECT_EQ(brightness.defaultValue, 0);
    EXPECT_EQ(brightness.value, 12);
    EXPECT_EQ(Named(controls, "White Balance, Automatic").kind, CameraControlKind::kCheckBox);
    EXPECT_EQ(Named(controls, "White Balance, Automatic").value, 1);
    const CameraControl& power = Named(controls, "Power Line Frequency");
    EXPECT_EQ(power.kind, CameraControlKind::kPopup);
    // The choices hold only the indexes the driver named, so 2 is absent and 3 keeps its own
    // index.
    EXPECT_EQ(power.choices, (std::vector<CameraControlChoice>{{0, "Disabled"}, {1, "50 Hz"}, {3, "Auto"}}));
    const CameraControl& gain = Named(controls, "Gain");
    EXPECT_EQ(gain.kind, CameraControlKind::kPopup);
    EXPECT_EQ(gain.choices, (std::vector<CameraControlChoice>{{0, "100"}, {1, "400"}}));
    const CameraControl& temperature = Named(controls, "White Balance Temperature");
    // The temperature is inactive but not read-only, and it keeps its step of 10.
    EXPECT_TRUE(temperature.inactive);
    EXPECT_FALSE(temperature.readOnly);
    EXPECT_EQ(temperature.step, 10);
    EXPECT_TRUE(Named(controls, "Exposure").readOnly);
}

TEST_F(V4L2SourceTest, ControlsBecomeSlidersCheckBoxesAndPopups) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}})};
    nodes_[0].controls = SomeControls();
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    ExpectTheDialogItems(source->Controls());

    // A value in range is written to the driver.
    EXPECT_TRUE(source->SetControl(V4L2_CID_BRIGHTNESS, -20));
    EXPECT_FALSE(source->SetControl(V4L2_CID_BRIGHTNESS, 99));  // out of range: refused
    EXPECT_FALSE(source->SetControl(V4L2_CID_EXPOSURE, 10));    // read only
    // Only the accepted value reached the driver; the refused ones were stopped before any write.
    EXPECT_EQ(fake_->controlWrites, (std::vector<std::pair<uint32_t, int32_t>>{{V4L2_CID_BRIGHTNESS, -20}}));
    // The list is read again after the write and shows the new value.
    EXPECT_EQ(Named(source->Controls(), "Brightness").value, -20);
}

TEST_F(V4L2SourceTest, ADriverThatCannotListInTurnIsAskedControlByControl) {
    nodes_ = {Webcam("/dev/video0", {{V4L2_PIX_FMT_YUYV}})};
    nodes_[0].controls = SomeControls();
    // The fake refuses to list its controls one after another, so the source must ask for each
    // control on its own. The dialog items must come out the same either way.
    nodes_[0].listsControlsInTurn = false;
    auto source = MakeSource();
    std::string error;
    ASSERT_TRUE(source->Open(error)) << error;
    ExpectTheDialogItems(source->Controls());
}

}  // namespace
