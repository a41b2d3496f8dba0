/*
 * Drives an INDI camera driver through a shared server connection. Open waits for the device and
 * its frame size; after that, HandleEvent, fed by the program's loop, records each property,
 * follows connection changes and faults, and turns each main-chip BLOB into a pending DeepFrame,
 * either a FITS exposure or a raw stream frame. KeepCapturing runs after every event and every
 * Deliver, chooses between the video stream and single exposures, and keeps one of them going.
 * Deliver moves the pending frame to delivered and stretches it into the 8-bit target. Close
 * aborts what runs, waits briefly for the driver to confirm, and drops the client pointer so that
 * later calls send nothing.
 */
#include "platform/capture/IndiCamera.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Events.h"
#include "platform/capture/IndiStreamFrame.h"
#include "platform/services/FitsReader.h"

namespace {

constexpr const char* kConnection = "CONNECTION";
constexpr const char* kExposure = "CCD_EXPOSURE";
constexpr const char* kExposureValue = "CCD_EXPOSURE_VALUE";
constexpr const char* kFrame = "CCD_FRAME";
constexpr const char* kInfo = "CCD_INFO";
constexpr const char* kColourFilter = "CCD_CFA";
constexpr const char* kMainChipBlob = "CCD1";
constexpr const char* kGain = "CCD_GAIN";
constexpr const char* kAbort = "CCD_ABORT_EXPOSURE";
constexpr const char* kVideoStream = "CCD_VIDEO_STREAM";
constexpr const char* kStreamFrame = "CCD_STREAM_FRAME";
constexpr const char* kStreamEncoder = "CCD_STREAM_ENCODER";
constexpr const char* kStreamExposure = "STREAMING_EXPOSURE";
constexpr const char* kStreamExposureValue = "STREAMING_EXPOSURE_VALUE";

// The layouts by the top-left cell, as the program numbers them.
struct NamedLayout {
    const char* pattern;
    SampleLayout layout;
};
// The order matches the SampleLayout enumerators, and the strings are compared exactly, so only
// these four upper-case names are known.
constexpr NamedLayout kLayouts[] = {{"GRBG", SampleLayout::kBayerGRBG},
                                    {"RGGB", SampleLayout::kBayerRGGB},
                                    {"BGGR", SampleLayout::kBayerBGGR},
                                    {"GBRG", SampleLayout::kBayerGBRG}};

// Either kind means the connection itself failed, so every wait below ends on it and HandleEvent
// treats it as the camera being gone.
bool ServerFault(const IndiEvent& event) {
    return event.kind == IndiEvent::Kind::kServerUnreachable || event.kind == IndiEvent::Kind::kServerLost;
}

// For non-negative times this rounds half up: 0.0015 s gives 1.5 + 0.5 = 2 ms, and 0.0004 s gives
// 0.9, which truncates to 0 ms.
int32_t Millis(double seconds) { return static_cast<int32_t>(seconds * 1000.0 + 0.5); }

}  // namespace

bool IsIndiCameraDriver(const IndiEvent& event) {
    // The driver's interface bits; 2 is a camera's.
    constexpr int kCameraInterface = 2;
    // Only a DRIVER_INFO event can answer yes. The first DRIVER_INTERFACE element is read as a
    // decimal number, and atoi gives 0 for text that is not a number: 6 has bit 2 set and counts,
    // 4 does not.
    if (event.property != "DRIVER_INFO") return false;
    for (const IndiElement& e : event.elements)
        if (e.name == "DRIVER_INTERFACE") return (std::atoi(e.text.c_str()) & kCameraInterface) != 0;
    return false;
}

bool ParseIndiCamera(const std::string& camera, std::string& device) {
    const size_t prefix = std::strlen(IndiCamera::kCameraPrefix);
    // compare clamps the count to the string's length, so a name shorter than the prefix fails
    // without throwing. "indi:" alone gives an empty device and true.
    if (camera.compare(0, prefix, IndiCamera::kCameraPrefix) != 0) return false;
    device = camera.substr(prefix);
    return true;
}

SampleLayout LayoutOfBayerPattern(const std::string& pattern, int offsetX, int offsetY) {
    if (pattern.size() != 4) return SampleLayout::kMono;
    // The cell that starts offsetX columns and offsetY rows into the named one.
    std::string moved(4, ' ');
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) moved[2 * y + x] = pattern[2 * ((y + offsetY) & 1) + ((x + offsetX) & 1)];
    for (const NamedLayout& named : kLayouts)
        if (moved == named.pattern) return named.layout;
    return SampleLayout::kMono;
}

IndiCamera::IndiCamera(IndiClient* indiClient, std::string name) : client(indiClient), device(std::move(name)) {}

// Destruction goes through Close, so a camera dropped without Close still aborts and stops, with
// each of its two waits taking up to kCloseTimeout.
IndiCamera::~IndiCamera() { Close(); }

void IndiCamera::Close() {
    if (client == nullptr) return;
    // Both decisions are taken before anything is sent, because AbortExposure and StopStream clear
    // exposing and streaming.
    const bool abort = deviceConnected && exposing;
    // The stream also counts as running when the driver's recorded STREAM_ON switch is on, even if
    // streaming is false.
    const bool stopStream = deviceConnected && (streaming || properties.SwitchOn(kVideoStream, "STREAM_ON"));
    if (abort) AbortExposure();
    if (stopStream) StopStream();
    // Both requests go out before either wait. The results of the waits are dropped, so a timeout
    // just lets closing go on.
    if (abort) AwaitDriverShows([](const IndiEvent& e) { return e.property == kExposure && e.state != IndiState::kBusy; });
    if (stopStream) {
        AwaitDriverShows([](const IndiEvent& e) {
            return e.property == kVideoStream &&
                   std::any_of(e.elements.begin(), e.elements.end(),
                               [](const IndiElement& element) { return element.name == "STREAM_OFF" && element.on; });
        });
    }
    // Once client is cleared, Close becomes a no-op, HandleEvent ignores events, and KeepCapturing
    // and SetControl send nothing more.
    client = nullptr;
}

// The connection usually closes right after the camera: were it closed while the
// driver still sends frames, the reset could make the server drop the abort or the
// stop it had not read yet, and the camera would go on working. So closing waits (at
// most kCloseTimeout) until the driver shows it took them.
void IndiCamera::AwaitDriverShows(const std::function<bool(const IndiEvent&)>& shown) {
    client->WaitForEvent(
        [&](const IndiEvent& e) {
            // A server fault ends the wait at once; otherwise only property updates of this device
            // are tested.
            return ServerFault(e) || (e.kind == IndiEvent::Kind::kPropertyUpdated && e.device == device && shown(e));
        },
        kCloseTimeout);
}

bool IndiCamera::Open(std::string& error) {
    if (client == nullptr) {
        error = "no INDI server (--indi HOST[:PORT])";
        return false;
    }
    // First wait: any CONNECTION event of this device shows that the server knows it.
    auto offered = client->WaitForEvent(
        [&](const IndiEvent& e) { return ServerFault(e) || (e.device == device && e.property == kConnection); },
        kOpenTimeout);
    // No event means the timeout ran out; a fault event carries the server's own text.
    if (!offered || ServerFault(*offered)) {
        error = offered ? "INDI server unreachable: " + offered->text : "the INDI server does not show " + device;
        return false;
    }
    client->EnableBlobs(device);
    client->ConnectDevice(device);
    // Second wait: a CCD_FRAME with a positive WIDTH shows the device connected and able to give
    // its size. A zero WIDTH keeps waiting.
    auto framed = client->WaitForEvent(
        [&](const IndiEvent& e) {
            if (ServerFault(e)) return true;
            if (e.device != device || e.property != kFrame) return false;
            return std::any_of(e.elements.begin(), e.elements.end(),
                               [](const IndiElement& el) { return el.name == "WIDTH" && el.number > 0; });
        },
        kOpenTimeout);
    if (!framed || ServerFault(*framed)) {
        error = framed ? "INDI server gone: " + framed->text : device + " did not connect or gives no frame size";
        return false;
    }
    // The frame size is read only here, so FrameBounds keeps it even when later frames differ;
    // LastFrameWidth and LastFrameHeight report those.
    NoteFrameSize(*framed);
    return true;
}

void IndiCamera::NoteFrameSize(const IndiEvent& event) {
    for (const IndiElement& e : event.elements) {
        // Numbers are truncated toward zero, and an element missing from the event leaves the old
        // value in place.
        if (e.name == "WIDTH") width = static_cast<int>(e.number);
        if (e.name == "HEIGHT") height = static_cast<int>(e.number);
    }
}

void IndiCamera::HandleEvent(const IndiEvent& event) {
    using Kind = IndiEvent::Kind;
    // A closed camera has let go of the server.
    if (client == nullptr) return;
    // A server fault forgets every property and all capture state and marks the camera gone.
    // Deliver then reports errors until WatchConnection sees CONNECT on again.
    if (ServerFault(event)) {
        properties.Clear();
        deviceConnected = false;
        exposing = false;
        streaming = false;
        NoteFault("INDI server gone: " + event.text, true);
        return;
    }
    if (event.device != device) return;
    if (event.kind == Kind::kDeviceRemoved) {
        properties.Clear();
        deviceConnected = false;
        exposing = false;
        streaming = false;
        NoteFault("INDI camera gone: " + device, true);
        return;
    }
    // Each remaining event is recorded first, so the handlers below read the updated properties.
    properties.Note(event);
    if (event.property == kConnection) WatchConnection(event);
    // Only a property update can carry a frame.
    if (event.property == kMainChipBlob && event.kind == Kind::kPropertyUpdated) TakeFrame(event);
    if (event.property == kColourFilter) NoteColourLayout();
    // An alert on the exposure counts as a refusal only while this camera is waiting for a frame.
    if (event.property == kExposure && event.state == IndiState::kAlert && exposing) NoteRefusedExposure();
    if (event.property == kVideoStream && event.state == IndiState::kAlert && streaming)
        NoteStreamFailed("the driver refused it");
    // This runs after every event, so a frame that just arrived or a connection that just came up
    // starts the next capture at once.
    KeepCapturing();
}

// A device that comes (again) is asked to connect and send its frames; one that
// disconnects is gone until it is back.
void IndiCamera::WatchConnection(const IndiEvent& event) {
    // This reads the driver's recorded CONNECT switch. deviceConnected still holds the previous
    // state until the last line, which is what lets the two transitions below be told apart.
    const bool connected = properties.SwitchOn(kConnection, "CONNECT");
    // A fresh definition of CONNECTION with the device off means the device appeared. It is asked
    // again to enable BLOBs and connect.
    if (event.kind == IndiEvent::Kind::kPropertyDefined && !connected) {
        client->EnableBlobs(device);
        client->ConnectDevice(device);
    }
    // On reconnection, gone and the fault text are cleared, so a later identical fault is printed
    // again.
    if (connected && !deviceConnected) {
        gone = false;
        fault.clear();
    }
    if (!connected && deviceConnected) {
        exposing = false;
        streaming = false;
        NoteFault("INDI camera disconnected: " + device, true);
    }
    deviceConnected = connected;
}

void IndiCamera::NoteFault(const std::string& what, bool deviceGone) {
    // gone is set even when the text repeats; only the printing is skipped for a repeated fault.
    if (deviceGone) gone = true;
    if (fault == what) return;
    fault = what;
    std::fprintf(stderr, "scopecam: %s\n", what.c_str());
}

void IndiCamera::TakeFrame(const IndiEvent& event) {
    // A BLOB that is not ok, or is absent or empty, leaves exposing set. KeepExposing's lost-frame
    // timer then restarts the exposure later.
    if (event.state != IndiState::kOk || !event.blob || event.blob->empty()) return;
    // Stream frames are handled before exposing is cleared, so they never end a running exposure.
    if (event.blobFormat == kIndiStreamFormat) {
        TakeStreamFrame(event);
        return;
    }
    // Any other BLOB ends the exposure and the refusals, even one rejected below, so the next
    // KeepCapturing asks for another exposure.
    exposing = false;
    refusals = 0;
    // Only formats beginning with ".fits" pass.
    if (event.blobFormat.find(".fits") != 0) {
        NoteFault(device + " sends frames as " + event.blobFormat + ", not FITS", false);
        return;
    }
    FitsPictureData picture;
    const FitsReadResult read = ReadFitsPicture(event.blob->data(), event.blob->size(), picture);
    if (!read.Ok()) {
        NoteFault(device + ": unreadable frame: " + read.reason, false);
        return;
    }
    auto frame = std::make_unique<DeepFrame>();
    frame->width = picture.width;
    frame->height = picture.height;
    frame->bitsPerSample = picture.bitsPerSample;
    frame->samples = std::move(picture.samples);
    // bitsPerSample only grows, so SampleBits reports the deepest exposure seen so far.
    bitsPerSample = std::max(bitsPerSample, picture.bitsPerSample);
    // A header pattern wins over the driver's property. An empty one clears framePattern, so
    // NoteColourLayout falls back to the property.
    framePattern = picture.bayerPattern;
    if (!framePattern.empty()) layout = LayoutOfBayerPattern(framePattern, picture.bayerOffsetX, picture.bayerOffsetY);
    else NoteColourLayout();
    KeepFrame(std::move(frame));
}

// A stream frame has the stream frame's size and carries no header: the driver's
// colour filter property gives its Bayer layout. Drivers give the stream frame binned
// (the simulator does); one that gives it unbinned sends frames of that size divided
// by the binning.
void IndiCamera::TakeStreamFrame(const IndiEvent& event) {
    // Binning defaults to 1 and is kept at least 1, so the division below never divides by zero.
    // Missing stream sizes fall back to the size from Open, and a missing depth falls back to 16.
    const int binX = std::max(1, static_cast<int>(properties.Number("CCD_BINNING", "HOR_BIN").value_or(1)));
    const int binY = std::max(1, static_cast<int>(properties.Number("CCD_BINNING", "VER_BIN").value_or(1)));
    const int streamWidth = static_cast<int>(properties.Number(kStreamFrame, "WIDTH").value_or(width));
    const int streamHeight = static_cast<int>(properties.Number(kStreamFrame, "HEIGHT").value_or(height));
    const int deepBits = static_cast<int>(properties.Number(kInfo, "CCD_BITSPERPIXEL").value_or(16));
    auto frame = std::make_unique<DeepFrame>();
    std::string why;
    // The frame is first read at the stream size. Only when binning is on is it read again at that
    // size divided by the binning: a 1280 x 960 stream frame at 2 x 2 binning is retried as 640 x
    // 480.
    if (!DecodeIndiStreamFrame(*event.blob, streamWidth, streamHeight, deepBits, *frame, why) &&
        ((binX == 1 && binY == 1) ||
         !DecodeIndiStreamFrame(*event.blob, streamWidth / binX, streamHeight / binY, deepBits, *frame, why))) {
        // A bad frame fails the stream only while streaming; a late frame after StopStream is
        // simply dropped.
        if (streaming) NoteStreamFailed("unreadable frame: " + why);
        return;
    }
    streamBits = frame->bitsPerSample;
    // Each good frame resets the clock that KeepStreaming uses to declare the stream lost.
    streamNewsAt = MicrosecondsNow();
    ++framesStreamed;
    // A stream frame has no header, so the layout comes from the driver's property, unless a
    // header pattern from an earlier FITS frame is still kept.
    NoteColourLayout();
    KeepFrame(std::move(frame));
}

void IndiCamera::KeepFrame(std::unique_ptr<DeepFrame> frame) {
    lastFrameWidth = frame->width;
    lastFrameHeight = frame->height;
    // A frame not yet delivered is replaced, so Deliver hands on only the newest; framesReceived
    // still counts the replaced one.
    pending = std::move(frame);
    // This is the exposure setting at the time the frame came in, which is what Facts reports.
    deliveredExposure = exposureSeconds;
    ++framesReceived;
}

// The driver's colour filter property counts where the frames say nothing.
void IndiCamera::NoteColourLayout() {
    if (!framePattern.empty()) return;
    // A missing CFA_TYPE gives "", which LayoutOfBayerPattern turns into kMono. Missing or
    // non-numeric offsets count as 0.
    const std::string pattern = properties.Text(kColourFilter, "CFA_TYPE").value_or("");
    const int offsetX = std::atoi(properties.Text(kColourFilter, "CFA_OFFSET_X").value_or("0").c_str());
    const int offsetY = std::atoi(properties.Text(kColourFilter, "CFA_OFFSET_Y").value_or("0").c_str());
    layout = LayoutOfBayerPattern(pattern, offsetX, offsetY);
}

// A driver may refuse an exposure asked for while it still finishes the last one: it
// is asked again at once. Refused again, the observer is told, and it is asked once a
// second until a frame comes.
void IndiCamera::NoteRefusedExposure() {
    // Because the exposure no longer counts as running, the KeepCapturing that follows in
    // HandleEvent asks again at once. From the second refusal on, KeepExposing waits
    // kRefusedRetryMicros between asks.
    exposing = false;
    ++refusals;
    refusedAt = MicrosecondsNow();
    if (refusals >= 2) NoteFault(device + " refused the exposure", false);
}

void IndiCamera::KeepCapturing() {
    if (!deviceConnected || client == nullptr) return;
    if (WantsStream()) {
        KeepStreaming();
        return;
    }
    // On leaving the stream range, for instance when the exposure is set above 0.1 s, the stream
    // is stopped before exposing.
    if (streaming) StopStream();
    KeepExposing();
}

bool IndiCamera::WantsStream() const {
    // With CCD_VIDEO_STREAM defined and no failure, 50 ms streams and 200 ms exposes.
    return !streamFailed && exposureSeconds <= kLongestVideoFrameSeconds && properties.Find(kVideoStream) != nullptr;
}

// An exposure still running from before is aborted: the stream takes its place.
void IndiCamera::KeepStreaming() {
    if (exposing) AbortExposure();
    if (!streaming) {
        StartStream();
        // The lost-stream clock runs from this request until the first frame.
        return;
    }
    // Once the stream is silent for over kLostStreamSeconds, it fails. streamFailed is never
    // cleared here, so exposures continue even after a reconnection.
    if (static_cast<double>(MicrosecondsNow() - streamNewsAt) / 1e6 > kLostStreamSeconds)
        NoteStreamFailed("no frames for " + std::to_string(static_cast<int>(kLostStreamSeconds)) + " s");
}

// The program reads raw stream frames only: a driver set to another encoder is set
// back to raw first. The stream's exposure is the one the observer set.
void IndiCamera::StartStream() {
    // The encoder is switched to RAW only when the driver has that property and RAW is not already
    // on.
    if (properties.Find(kStreamEncoder) != nullptr && !properties.SwitchOn(kStreamEncoder, "RAW"))
        client->SendSwitches(device, kStreamEncoder, {{"RAW", 0.0, true}}, true);
    if (properties.Find(kStreamExposure) != nullptr)
        client->SendNumbers(device, kStreamExposure, {{kStreamExposureValue, exposureSeconds, false}});
    client->SendSwitches(device, kVideoStream, {{"STREAM_ON", 0.0, true}}, true);
    // streaming is set as soon as the request is sent, without waiting for the driver to answer.
    streaming = true;
    streamNewsAt = MicrosecondsNow();
}

void IndiCamera::StopStream() {
    client->SendSwitches(device, kVideoStream, {{"STREAM_OFF", 0.0, true}}, true);
    streaming = false;
}

// Said once; exposures from then on.
void IndiCamera::NoteStreamFailed(const std::string& why) {
    // streamFailed is set before StopStream, so no later KeepCapturing starts the stream again.
    // The fault does not mark the device gone.
    streamFailed = true;
    StopStream();
    NoteFault(device + " video stream failed (" + why + "); taking exposures", false);
}

void IndiCamera::AbortExposure() {
    client->SendSwitches(device, kAbort, {{"ABORT", 0.0, true}}, true);
    exposing = false;
}

void IndiCamera::KeepExposing() {
    // Nothing is asked until the driver has defined CCD_EXPOSURE.
    if (properties.Find(kExposure) == nullptr) return;
    if (!exposing && refusals >= 2 && MicrosecondsNow() - refusedAt < kRefusedRetryMicros) return;
    if (exposing) {
        const double running = static_cast<double>(MicrosecondsNow() - exposureStart) / 1e6;
        // An exposure is left running until its time plus kLostFrameSeconds has passed: a 5 s
        // exposure without a frame is asked again only after 35 s.
        if (running < exposureSeconds + kLostFrameSeconds) return;
    }
    StartExposure();
}

void IndiCamera::StartExposure() {
    exposing = true;
    // The lost-frame timer counts from this request, not from when the driver begins.
    exposureStart = MicrosecondsNow();
    client->SendNumbers(device, kExposure, {{kExposureValue, exposureSeconds, false}});
}

CaptureResult IndiCamera::Deliver(const FrameTarget& target) {
    // Running KeepCapturing first means a stalled capture is restarted even when no event came in.
    KeepCapturing();
    // A missing frame counts as an error only once the camera is gone; otherwise it is just no new
    // frame.
    if (!pending) return gone ? CaptureResult::kError : CaptureResult::kNoFrame;
    // delivered, which DeepSamples exposes, changes only when a frame is pending.
    delivered = std::move(pending);
    DrawDelivered(target);
    return CaptureResult::kFreshFrame;
}

// The frame at the top left of the target; what it does not cover is black.
void IndiCamera::DrawDelivered(const FrameTarget& target) const {
    const DeepFrame& frame = *delivered;
    // The range is measured from this frame's samples with the chosen stretch mode and then turned
    // into a lookup table, so a stretch change shows at the next Deliver.
    const StretchRange range =
        StretchRangeOf(frame.samples.data(), frame.samples.size(), frame.bitsPerSample, stretch);
    auto table = std::make_unique<StretchTable>();
    MakeStretchTable(range, *table);
    // Columns are clipped to the target, and frame rows below the target are not drawn.
    const int columns = std::min(frame.width, target.width);
    for (int y = 0; y < target.height; ++y) {
        uint8_t* row = target.base + static_cast<size_t>(y) * target.rowBytes;
        int done = 0;
        if (y < frame.height) {
            StretchRowToPixels(frame.samples.data() + static_cast<size_t>(y) * frame.width, columns, *table, row);
            done = columns;
        }
        // The rest of each row, and every row below the frame, is zeroed at four bytes a pixel: a
        // 640-wide frame in an 800-wide target clears 160 pixels of each row.
        std::memset(row + 4 * done, 0, static_cast<size_t>(target.width - done) * 4);
    }
}

CameraFacts IndiCamera::Facts() {
    CameraFacts facts;
    facts.model = device;
    // This is the exposure of the last frame that came in, or the one set while none has come.
    facts.framePeriodSeconds = deliveredExposure > 0.0 ? deliveredExposure : exposureSeconds;
    // Pixel sizes count only when positive. Gain is passed on as recorded, or absent.
    if (auto x = properties.Number(kInfo, "CCD_PIXEL_SIZE_X"); x && *x > 0) facts.pixelWidthMicrons = *x;
    if (auto y = properties.Number(kInfo, "CCD_PIXEL_SIZE_Y"); y && *y > 0) facts.pixelHeightMicrons = *y;
    facts.gain = properties.Number(kGain, "GAIN");
    return facts;
}

// The exposure and the screen stretch first, then the driver's settings.
std::vector<CameraControl> IndiCamera::Controls() {
    CameraControl exposure;
    exposure.id = kExposureControl;
    exposure.name = kExposureName;
    exposure.minimum = 1;
    exposure.maximum = kLongestExposureMillis;
    if (const IndiProperty* p = properties.Find(kExposure); p && !p->elements.empty()) {
        // The driver's minimum is rounded to milliseconds and kept at least 1. A non-positive
        // maximum keeps 60 s; any other is clamped, so a 3600 s driver maximum still gives 60000.
        exposure.minimum = std::max(1, Millis(p->elements.front().minimum));
        if (p->elements.front().maximum > 0)
            exposure.maximum = std::clamp(Millis(p->elements.front().maximum), exposure.minimum, kLongestExposureMillis);
    }
    // A 1 s default with a driver minimum of 2 s shows as 2000.
    exposure.value = std::clamp(Millis(exposureSeconds), exposure.minimum, exposure.maximum);
    exposure.defaultValue = std::clamp(Millis(kDefaultExposureSeconds), exposure.minimum, exposure.maximum);
    CameraControl screen;
    screen.id = kStretchControl;
    screen.kind = CameraControlKind::kPopup;
    screen.name = kStretchName;
    screen.maximum = 1;
    // The values 0 and 1 match what SetControl accepts for the stretch.
    screen.choices = {{0, "Linear"}, {1, "Auto"}};
    screen.value = stretch == ScreenStretchMode::kAuto ? 1 : 0;
    screen.defaultValue = 1;
    std::vector<CameraControl> rows = {exposure, screen};
    for (CameraControl& c : properties.Controls()) rows.push_back(std::move(c));
    return rows;
}

// A new exposure time starts a new exposure at once (the driver ends the one
// running), or goes to the stream while the camera streams; the driver's settings go
// to it as they are changed.
bool IndiCamera::SetControl(uint32_t id, int32_t value) {
    if (id == kExposureControl) {
        // Values are in milliseconds, so 250 gives 0.25 s; zero or a negative value is refused.
        if (value <= 0) return false;
        exposureSeconds = value / 1000.0;
        // While disconnected, the time is only kept for the next capture.
        if (!deviceConnected || client == nullptr) return true;
        if (WantsStream()) {
            if (streaming && properties.Find(kStreamExposure) != nullptr)
                client->SendNumbers(device, kStreamExposure, {{kStreamExposureValue, exposureSeconds, false}});
            // If an exposure was running, KeepCapturing aborts it first and then starts the
            // stream.
            KeepCapturing();
        } else {
            if (streaming) StopStream();
            // A new exposure is asked at once, even while one is still running.
            if (properties.Find(kExposure) != nullptr) StartExposure();
        }
        return true;
    }
    if (id == kStretchControl) {
        if (value != 0 && value != 1) return false;
        stretch = value == 1 ? ScreenStretchMode::kAuto : ScreenStretchMode::kLinear;
        return true;
    }
    // Any other id must map to a known, writable driver property, with the camera present and not
    // closed.
    const IndiControlTarget* target = properties.TargetOf(id);
    const IndiProperty* property = target ? properties.Find(target->property) : nullptr;
    if (property == nullptr || !property->writable || gone || client == nullptr) return false;
    switch (target->kind) {
        case CameraControlKind::kSlider:
            // The slider value is divided by the target's scale before sending: a scale of 1000
            // turns 1500 into 1.5.
            client->SendNumbers(device, target->property, {{target->element, value / target->scale, false}});
            break;
        case CameraControlKind::kPopup:
            // A pop-up value is the index of the switch element to turn on.
            if (value < 0 || static_cast<size_t>(value) >= property->elements.size()) return false;
            client->SendSwitches(device, target->property, {{property->elements[value].name, 0.0, true}}, true);
            break;
        case CameraControlKind::kCheckBox:
            client->SendSwitches(device, target->property, {{target->element, 0.0, value != 0}}, false);
            break;
    }
    // Only requests actually sent reach NoteSent, because every refusal above returns before it.
    properties.NoteSent(*target, value);
    return true;
}
