// An observing session: long exposures with the camera's switches on the simulated
// SV203 board. The observer gives the board its port, command-clicks a faint star for
// the detection, waits for the calibration, sets the alarm to 5.0 s with the keys and
// asks for a batch of three. Three picture files appear, named with their seconds,
// each the accepted long exposure as ImageMagick reads it; a fourth exposure runs and
// is not saved, and the board's pins end at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/NightPalette.h"
#include "tests/support/BatchDialog.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/ObservingFixture.h"
#include "tests/support/PictParser.h"
#include "tests/support/PpmImage.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int16_t kFileMenu = 129;
constexpr int16_t kPictureFolderItem = 7;
constexpr int16_t kBatchItem = 10;
constexpr double kAlarmSeconds = 5.0;

// The frame as the picture file should hold it.
PpmImage CopyOf(GWorldWrapper& frame) {
    PpmImage image;
    const Rect d = frame.GetDim();
    image.width = d.right;
    image.height = d.bottom;
    for (int y = 0; y < d.bottom; ++y) {
        for (int x = 0; x < d.right; ++x) {
            const Rgb c = GetPixel(frame, x, y);
            image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
        }
    }
    return image;
}

class BatchSession : public ObservingTest {
protected:
    // A star whose video image is well above the sky but far from saturated, so that
    // only the light of a long exposure reaches the cutoffs calibrated on it.
    SkyStar FaintStar() {
        const SkySettings& sky = SkyCamera().Sky().Settings();
        SkyStar chosen;
        double nearest = 1e30;
        for (const SkyStar& s : SkyCamera().Sky().StarsInView(observatory().Mount().Position())) {
            if (s.flux < 500 || s.flux > 1200) continue;
            if (s.x < 60 || s.y < 60 || s.x > sky.width - 60 || s.y > sky.height - 60) continue;
            const double d = std::hypot(s.x - sky.width / 2, s.y - sky.height / 2);
            if (d < nearest) {
                nearest = d;
                chosen = s;
            }
        }
        return chosen;
    }
};

TEST_F(BatchSession, ThreePicturesOfLongExposuresAndAFourthExposureNotSaved) {
    TempFolder folder("scopecam-batch");
    StartObservatory();
    Start(SkyOptions());
    RunFor(0.5);
    AssignPortsInDialog({{PortIndex(SimulatedObservatory::kMountLabel), SerialInterface::kAutoGuideFtn},
                         {PortIndex(SimulatedObservatory::kBoardLabel), SerialInterface::kSV203Ftn}});
    SimulatedSV203& board = observatory().Board();
    observatory().Step();
    ASSERT_TRUE(board.PinSet(SimulatedSV203::kExposurePin) && board.PinSet(SimulatedSV203::kAmplifierPin))
        << "the dialog's OK brought the board to rest";

    const SkyStar star = FaintStar();
    ASSERT_GT(star.flux, 0.0) << "a faint star in the field";
    ClickFrame(Point{static_cast<int16_t>(std::lround(star.y)), static_cast<int16_t>(std::lround(star.x))}, cmdKey);
    RawFrameProcessor& processor = *app().GetRawFrameProcessor();
    ASSERT_NE(processor.GetAutoDetectLongExposureRect().left, -1);
    RunFor(1.0);
    ASSERT_EQ(processor.GetCalibrationFrames(), -1) << "the calibration is over";
    const int32_t* cutoffs = processor.GetEndCutoffs();
    EXPECT_GT(cutoffs[1], 30) << "calibrated above the star's video image";
    EXPECT_LE(cutoffs[1], 255);

    // The alarm: '.' held down until it shows 5.0 s.
    host().PushKeyDown('.');
    for (int i = 1; i < 25; ++i) host().PushAutoKey('.');
    TakeInput();
    EXPECT_NEAR(app().GetStopWatch()->GetAlarmTrigger(), kAlarmSeconds, 1e-9);

    ChooseMenuItem(kFileMenu, kPictureFolderItem, folder.path());
    ChooseMenuItem(kFileMenu, kBatchItem, "3");
    ASSERT_EQ(processor.GetBatchSize(), 3);
    ASSERT_TRUE(app().GetSerialInterface()->GetExposureOn());

    // Each picture is saved in the pass that accepts its exposure: the frame accepted
    // is the long-exposure frame right after that pass.
    // An accepted frame replaces the long-exposure frame: its detection square changes.
    const Rect square = processor.GetAutoDetectLongExposureRect();
    GWorldWrapper& longExposure = *app().GetLongExposureFrame();
    auto squareSum = [&] {
        uint64_t sum = 0;
        for (int y = square.top; y < square.bottom; ++y)
            for (int x = square.left; x < square.right; ++x) sum = sum * 31 + GetPixel(longExposure, x, y).g;
        return sum;
    };
    std::vector<PpmImage> accepted;
    int acceptedFrames = 0;
    int exposuresStarted = 1;
    uint64_t lastSum = squareSum();
    bool exposing = true;
    // A pass a camera frame.
    RunFor(4 * (kAlarmSeconds + 0.5), 2, [&] {
        if (folder.PictNames().size() > accepted.size()) accepted.push_back(CopyOf(longExposure));
        const uint64_t sum = squareSum();
        if (sum != lastSum) ++acceptedFrames;
        lastSum = sum;
        const bool on = app().GetSerialInterface()->GetExposureOn();
        if (on && !exposing) ++exposuresStarted;
        exposing = on;
    });
    EXPECT_EQ(exposuresStarted, 4);
    EXPECT_EQ(acceptedFrames, 4) << "each exposure's frame was accepted and shown";
    EXPECT_EQ(processor.GetBatchSize(), 0);
    const std::vector<std::string> names = folder.PictNames();
    ASSERT_EQ(names.size(), 3u) << "the fourth exposure is not saved";
    EXPECT_EQ(folder.Names().size(), 6u) << "each picture's FITS file beside its PICT";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(names[i], "Untitled-00" + std::to_string(i) + "-5secs.pict");
    EXPECT_NEAR(processor.GetLastFrameDuration(), kAlarmSeconds, 2.0 / 60);

    // At rest: the fourth exposure ended by its alarm, the amplifier back on.
    RunFor(0.5);
    observatory().Step();
    EXPECT_FALSE(app().GetSerialInterface()->GetExposureOn());
    EXPECT_FALSE(app().GetSerialInterface()->GetAmpOff());
    EXPECT_TRUE(board.PinSet(SimulatedSV203::kExposurePin));
    EXPECT_TRUE(board.PinSet(SimulatedSV203::kAmplifierPin));
    EXPECT_EQ(board.MalformedCount(), 0);

    if (!ProgramOnPath("convert")) GTEST_SKIP() << "ImageMagick is not installed (scripts/setup installs it)";
    ASSERT_EQ(accepted.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string ppm = folder / ("picture-" + std::to_string(i) + ".ppm");
        ChildResult convert = RunChild({"convert", folder / names[i], ppm});
        ASSERT_EQ(convert.status, 0) << convert.output;
        const PpmImage read = ReadPpm(ppm);
        ASSERT_EQ(read.width, 640) << names[i];
        ASSERT_EQ(read.height, 480) << names[i];
        EXPECT_TRUE(read == accepted[static_cast<size_t>(i)]) << names[i] << " is the accepted frame";
    }
    // Each is a long exposure: its detection square reaches the cutoffs.
    for (const PpmImage& image : accepted) {
        int peak = 0;
        for (int y = square.top; y < square.bottom; ++y)
            for (int x = square.left; x < square.right; ++x)
                peak = std::max<int>(peak, image.At(x, y).g);
        EXPECT_GE(peak, cutoffs[1]);
    }
}

}  // namespace

namespace {

// Whether the data window shows text (in the palette's text red on black, left end h,
// baseline v, at size and face) and nothing else inside box: compared pixel by pixel
// with the same text drawn by hand.
bool DataWindowShows(MainObject& app, const Rect& box, const std::string& text, int h, int v, int size,
                     int16_t face) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = GetWindowPort(app.GetDataWindow()->GetDataWindow());
    const Rect bounds = port->portRect;
    GWorldPtr reference = nullptr;
    if (NewGWorld(&reference, 32, &bounds, nullptr, nullptr, 0) != noErr) return false;
    SetGWorld(reference, nullptr);
    BackColor(blackColor);
    RGBForeColor(&night::kText);
    EraseRect(&bounds);
    TextSize(size);
    TextFace(face);
    MoveTo(h, v);
    DrawText(text);
    SetPort(saved);
    auto pixel = [](GrafPtr p, int x, int y) {
        const PixMap& pm = p->pixMap;
        const uint8_t* q = pm.baseAddr + (y - pm.bounds.top) * pm.RowBytes() + (x - pm.bounds.left) * 4;
        return uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3];
    };
    bool same = true;
    for (int y = box.top; y < box.bottom && same; ++y)
        for (int x = box.left; x < box.right && same; ++x) same = pixel(port, x, y) == pixel(reference, x, y);
    DisposeGWorld(reference);
    return same;
}

// The remaining batch the data window shows (one digit, 0 to 9), if it shows one.
std::optional<int> RemainingBatchShown(MainObject& app) {
    for (int n = 0; n <= 9; ++n)
        if (DataWindowShows(app, MakeRect(150, 90, 300, 140), std::to_string(n), 150, 135, 50, bold)) return n;
    return std::nullopt;
}

bool NotCalibratedShown(MainObject& app) {
    return DataWindowShows(app, MakeRect(60, 175, 148, 185), "not calibrated", 60, 185, 9, bold);
}

// A batch of three with detection on the simulated sky, the camera switched by the
// SV203 board: once after the calibration, once before it with Calibrate First.
class CalibratedBatch : public BatchSession, public ::testing::WithParamInterface<bool> {
protected:
    bool CalibrateFirst() const { return GetParam(); }
};

// After the calibration: exactly three files, each a detected exposure named with its
// seconds, and the remaining batch counting 3, 2, 1, 0. Before it, the end-cutoff row
// and the dialog say that the cutoffs are not calibrated, and Calibrate First gives
// the same three files after the ten-frame calibration.
TEST_P(CalibratedBatch, ThreeDetectedExposuresCountedDown) {
    TempFolder folder("scopecam-calibrated-batch");
    StartObservatory();
    Start(SkyOptions());
    RunFor(0.5);
    AssignPortsInDialog({{PortIndex(SimulatedObservatory::kBoardLabel), SerialInterface::kSV203Ftn}});
    ChooseMenuItem(kFileMenu, kPictureFolderItem, folder.path());
    host().PushKeyDown('.');
    for (int i = 1; i < 25; ++i) host().PushAutoKey('.');
    TakeInput();
    ASSERT_NEAR(app().GetStopWatch()->GetAlarmTrigger(), kAlarmSeconds, 1e-9);

    const SkyStar star = FaintStar();
    ASSERT_GT(star.flux, 0.0) << "a faint star in the field";
    ClickFrame(Point{static_cast<int16_t>(std::lround(star.y)), static_cast<int16_t>(std::lround(star.x))}, cmdKey);
    RawFrameProcessor& processor = *app().GetRawFrameProcessor();
    ASSERT_NE(processor.GetAutoDetectLongExposureRect().left, -1);
    EXPECT_TRUE(NotCalibratedShown(app())) << "a new rectangle: the cutoffs are not calibrated";

    if (CalibrateFirst()) {
        // The dialog at once, before the calibration: it says so, and Calibrate First
        // takes the count.
        BatchDialogNoteReader reader;
        ChooseMenuItemAnswering(kFileMenu, kBatchItem, [&] {
            host().PushKeyDown('a', cmdKey);
            host().PushKeyDown('3');
            host().PushMouseDown(BatchDialogItemPoint(kBatchCalibrateFirstItem));
            host().PushMouseUp(BatchDialogItemPoint(kBatchCalibrateFirstItem));
        });
        EXPECT_NE(reader.Note().find("not calibrated"), std::string::npos) << reader.Note();
        ASSERT_TRUE(processor.GetBatchAwaitsCalibration());
        EXPECT_FALSE(app().GetSerialInterface()->GetExposureOn()) << "no exposure during the calibration";
    } else {
        RunFor(1.0);
        ASSERT_EQ(processor.GetCalibrationFrames(), -1) << "the calibration is over";
        EXPECT_TRUE(processor.GetEndCutoffsCalibrated());
        EXPECT_FALSE(NotCalibratedShown(app()));
        ChooseMenuItem(kFileMenu, kBatchItem, "3");
        ASSERT_TRUE(app().GetSerialInterface()->GetExposureOn());
    }
    ASSERT_EQ(processor.GetBatchSize(), 3);

    // A pass a camera frame; the remaining batch as the data window shows it, each
    // change noted.
    std::vector<int> remaining;
    RunFor(4 * (kAlarmSeconds + 0.5) + (CalibrateFirst() ? 0.5 : 0.0), 2, [&] {
        const std::optional<int> shown = RemainingBatchShown(app());
        if (shown && (remaining.empty() || remaining.back() != *shown)) remaining.push_back(*shown);
    });
    EXPECT_EQ(remaining, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(processor.GetEndCutoffsCalibrated());
    EXPECT_FALSE(NotCalibratedShown(app()));
    EXPECT_EQ(processor.GetBatchSize(), 0);

    const std::vector<std::string> names = folder.PictNames();
    ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    const int32_t* cutoffs = processor.GetEndCutoffs();
    const Rect square = processor.GetAutoDetectLongExposureRect();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i], "Untitled-00" + std::to_string(i) + "-5secs.pict");
        const std::vector<uint8_t> bytes = ReadFileBytes(folder / names[i]);
        ASSERT_GT(bytes.size(), 512u);
        const ParsedPicture picture = ParsePicture(std::vector<uint8_t>(bytes.begin() + 512, bytes.end()));
        ASSERT_EQ(picture.error, "") << names[i];
        ASSERT_EQ(picture.copies.size(), 1u);
        const ParsedDirectBits& copy = picture.copies[0];
        const int width = copy.bounds.right - copy.bounds.left;
        // A detected exposure: inside the detection square some channel reaches its
        // end cutoff.
        bool reached = false;
        for (int y = square.top; y < square.bottom; ++y)
            for (int x = square.left; x < square.right; ++x)
                for (int c = 0; c < 3; ++c)
                    reached = reached || copy.rgb[3 * (static_cast<size_t>(y) * width + x) + c] >= cutoffs[c];
        EXPECT_TRUE(reached) << names[i] << " is a detected exposure";
    }
}

INSTANTIATE_TEST_SUITE_P(Calibration, CalibratedBatch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CalibrateFirst" : "AfterCalibration");
                         });

}  // namespace
