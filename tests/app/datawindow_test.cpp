// The data window, read by its pixels: every value is compared, inside the rectangle
// it erases, with the same text drawn by hand at its place, size and face on black;
// every pixel outside that rectangle must stay as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/DataWindow.h"
#include "app/StopWatch.h"
#include "app/Templates.h"
#include "platform/NightPalette.h"
#include "platform/services/SerialDevice.h"
#include "platform/host/HeadlessHost.h"
#include "tests/support/ToolboxFixture.h"

namespace {

// Colours are written as PixelAt returns them, 0xRRGGBB, with the pixel's first byte left out.
constexpr uint32_t kBlack = 0x000000;
// The night palette's text red, in which the window draws.
constexpr uint32_t kRed = uint32_t(night::kText.red >> 8) << 16;
// White is the fill painted before drawing, so an erased pixel (black) or stray ink (red) differs
// from it.
constexpr uint32_t kWhite = 0xFFFFFF;

// The arguments are in the order left, top, right, bottom, as MakeRect is called with them here.
Rect Box(int left, int top, int right, int bottom) { return MakeRect(left, top, right, bottom); }

// Text as the window should show it: left end h, baseline v.
struct Ink {
    // h and v are the pen position before DrawText: the left end of the text and its baseline, not
    // the top of its box.
    int h;
    int v;
    std::string text;
    // Size 9 in the normal face is how every plain value and label is expected to look.
    int size = 9;
    int16_t face = normal;
};

uint8_t* PixelAddress(const GrafPort* port, int h, int v) {
    const PixMap& pm = port->pixMap;
    // Rows are RowBytes apart and pixels are 4 bytes wide, counted from the pixmap's bounds so
    // that h and v are port coordinates. With bounds at (0, 0) and 1280 row bytes, pixel (3, 2)
    // lies 2 * 1280 + 12 = 2572 bytes in.
    return pm.baseAddr + (v - pm.bounds.top) * pm.RowBytes() + (h - pm.bounds.left) * 4;
}

uint32_t PixelAt(const GrafPort* port, int h, int v) {
    const uint8_t* p = PixelAddress(port, h, v);
    // Bytes 1, 2 and 3 are red, green and blue. Byte 0 is left out, so no comparison depends on
    // it.
    return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void FillPort(GrafPort* port, uint32_t rgb) {
    // Only portRect is painted, the same area ExpectShows walks, and byte 0 is set to 0.
    for (int v = port->portRect.top; v < port->portRect.bottom; ++v) {
        for (int h = port->portRect.left; h < port->portRect.right; ++h) {
            uint8_t* p = PixelAddress(port, h, v);
            p[0] = 0;
            p[1] = uint8_t(rgb >> 16);
            p[2] = uint8_t(rgb >> 8);
            p[3] = uint8_t(rgb);
        }
    }
}

bool InAny(const std::vector<Rect>& boxes, int h, int v) {
    // Point takes v before h, and both are narrowed to int16_t as its fields are.
    Point pt{int16_t(v), int16_t(h)};
    for (const Rect& r : boxes)
        if (PtInRect(pt, &r)) return true;
    // With no boxes, every pixel counts as outside.
    return false;
}

// A port of the window's size drawn by hand: black, with the inks in the palette's
// text red.
class Reference {
public:
    // The reference is drawn into its own 32-bit GWorld with the port's bounds, so its text goes
    // through the same toolbox drawing calls. Each ink gets its own size and face before it is
    // drawn.
    Reference(const Rect& bounds, const std::vector<Ink>& inks) {
        GrafPtr oldPort;
        GetPort(&oldPort);
        EXPECT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        BackColor(blackColor);
        RGBForeColor(&night::kText);
        // Erasing with black as the back colour gives the black ground that the window's erased
        // rectangles must match.
        EraseRect(&bounds);
        for (const Ink& ink : inks) {
            TextSize(ink.size);
            TextFace(ink.face);
            MoveTo(ink.h, ink.v);
            DrawText(ink.text);
        }
        // Restores the port that was current on entry, so building the reference leaves the
        // toolbox's current port as the test had it.
        SetPort(oldPort);
    }
    ~Reference() { DisposeGWorld(world_); }
    const GrafPort* Port() const { return world_; }

private:
    GWorldPtr world_ = nullptr;
};

class DataWindowTest : public ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        RegisterWindowTemplates();
        // The fixture's clock is set to a fixed tick count, so the stopwatch figures below depend
        // only on the ticks each test advances.
        clock().SetTicks(100000);
    }

    static GrafPort* PortOf(DataWindow& dw) { return GetWindowPort(dw.GetDataWindow()); }

    // Every pixel inside boxes matches the reference of inks on black; every pixel
    // outside is still `outside`.
    static void ExpectShows(const GrafPort* port, const std::vector<Rect>& boxes, const std::vector<Ink>& inks,
                            uint32_t outside) {
        // The reference covers the whole port but is consulted only inside boxes. Outside them
        // every pixel must still equal `outside`, which catches a draw that erases or inks beyond
        // its rectangles.
        Reference ref(port->portRect, inks);
        // Mismatches are counted instead of failing one by one, so a single failure line carries
        // the counts and the first mismatch in row order.
        int wrongInside = 0, wrongOutside = 0, inked = 0;
        std::string first;
        for (int v = port->portRect.top; v < port->portRect.bottom; ++v) {
            for (int h = port->portRect.left; h < port->portRect.right; ++h) {
                const uint32_t got = PixelAt(port, h, v);
                const bool inside = InAny(boxes, h, v);
                const uint32_t want = inside ? PixelAt(ref.Port(), h, v) : outside;
                // inked counts the reference's text pixels that fall inside boxes. Without it, an
                // Ink placed outside its rectangles would leave the inside all black, and a draw
                // that only erases would pass.
                if (inside && want != kBlack) ++inked;
                if (got == want) continue;
                (inside ? wrongInside : wrongOutside)++;
                if (first.empty()) {
                    char text[96];
                    std::snprintf(text, sizeof text, "first at (%d, %d): %06x, expected %06x", h, v, got, want);
                    first = text;
                }
            }
        }
        EXPECT_EQ(wrongInside, 0) << first;
        EXPECT_EQ(wrongOutside, 0) << first;
        // Cases that only erase have no inks, so this check is skipped for them.
        if (!inks.empty()) {
            EXPECT_GT(inked, 0) << "the expected text lies outside its rectangle";
        }
    }
};

TEST_F(DataWindowTest, OpensShownFromItsTemplate) {
    DataWindow dw;
    WindowPtr w = dw.GetDataWindow();
    ASSERT_NE(w, nullptr);
    // The window is expected to come from template 131 and to be at least 300 pixels each way,
    // room for the rows laid out below.
    EXPECT_EQ(w->templateId, 131);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_GE(RectWidth(w->portRect), 300);
    EXPECT_GE(RectHeight(w->portRect), 300);
}

// These are the labels an update draws. The left-hand labels start at h 3, and the colour headings
// sit at 150, 200 and 250, the columns where the maxima and cutoff figures are drawn.
const std::vector<Ink> kLabelInks = {
    {3, 30, "StopWatch (seconds): "},
    {3, 60, "Alarm (seconds): "},
    {3, 80, "FPS (camera frames): "},
    {3, 90, "Event Pause (ticks): "},
    {3, 120, "Remaining Batch: "},
    {150, 165, "Red"},
    {200, 165, "Green"},
    {250, 165, "Blue"},
    {3, 175, "max red/green/blue: "},
    {3, 185, "end cutoff: "},
    {3, 195, "last max above end cutoff: "},
    {3, 210, "Movie Duration (seconds): "},
    {3, 230, "Autoguide NS delay: "},
    {3, 240, "Autoguide NS state: "},
    {3, 250, "Autoguide EW delay: "},
    {3, 260, "Autoguide EW state: "},
    {3, 280, "Long Exposure: "},
    {3, 290, "Amplifier: "},
};

TEST_F(DataWindowTest, UpdateDrawsOnlyTheLabelsRedOnBlack) {
    DataWindow dw;
    dw.DrawFPS(2);
    dw.DrawBatchSize(12);
    dw.DrawAutoGuideNSState(true, true);
    dw.DrawDataWindow();  // as after the window is uncovered: the values are gone
    GrafPort* port = PortOf(dw);
    // The box is the whole port, so kWhite never applies here. The values drawn before the update,
    // such as the FPS warning for 2, must be gone.
    ExpectShows(port, {port->portRect}, kLabelInks, kWhite);
}

TEST_F(DataWindowTest, LabelsEndBeforeTheValues) {
    DataWindow dw;
    SetPort(PortOf(dw));
    TextSize(9);
    for (const Ink& label : kLabelInks) {
        // Only labels at h 3 are checked, since the colour headings sit in the value columns
        // themselves.
        if (label.h != 3) continue;
        // 150 is where every value column begins.
        EXPECT_LE(label.h + TextWidthOf(label.text), 150) << label.text;
    }
}

// One value operation: what it is given, the rectangles it erases and what they show.
struct ValueCase {
    const char* name;
    std::function<void(DataWindow&)> draw;
    std::vector<Rect> boxes;
    std::vector<Ink> inks;
};

// Lets gtest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class DataWindowValueTest : public DataWindowTest, public ::testing::WithParamInterface<ValueCase> {};

// The window is filled white first, so that both the erasing and any pixel drawn
// outside the value's rectangles show.
TEST_P(DataWindowValueTest, DrawsInsideItsRectangleOnly) {
    const ValueCase& c = GetParam();
    DataWindow dw;
    // The window is drawn once so its port holds the labels, and the white fill then covers them.
    // Each case's draw must therefore erase its boxes to black itself.
    dw.DrawDataWindow();
    FillPort(PortOf(dw), kWhite);
    c.draw(dw);
    ExpectShows(PortOf(dw), c.boxes, c.inks, kWhite);
}

// DrawFPS is expected to erase both the figure and the warning area every time. From 5 up no
// warning shows; 4 shows a plain "FPS < 5"; below 4, 0 included, a bold size-18 "FPS < 4!!!"
// shows.
const Rect kFpsBox = Box(150, 70, 180, 80), kWarningBox = Box(200, 60, 300, 80);
// The cutoff and maxima rows are stacked at 175..185 and 185..195. The maxima row is redrawn only
// when some maximum reaches its cutoff, each figure bold when at or above its own cutoff: 250
// against 200 is bold, 100 against 200 plain.
const Rect kCutoffBox = Box(150, 175, 300, 185), kMaxAtCutoffBox = Box(150, 185, 300, 195);
// The note's box lies between the end-cutoff label and the value column at 150.
const Rect kCutoffNoteBox = Box(60, 175, 148, 185);
// The delay rows are expected to show 0 and 1 ticks as "disabled". Other counts show whole seconds
// of the tick count's magnitude at 60 ticks a second, rounded down: 2 gives 0, 90 gives 1 and -120
// gives 2.
const Rect kNSDelayBox = Box(150, 220, 250, 230), kEWDelayBox = Box(150, 242, 250, 250);
// The guiding rows touch: NS delay 220..230, NS state 230..242, EW delay 242..250 and EW state
// 250..262. Each erase must therefore stop at its neighbour's edge.
const Rect kNSStateBox = Box(150, 230, 250, 242), kEWStateBox = Box(150, 250, 250, 262);
// Two message lines, at baselines 306 and 318, run across the window's bottom from h 0 to 320.
const Rect kPortMessageBox = Box(0, 296, 320, 324);

// Almost every ink's baseline is its box's bottom. The lost-port notes of the exposure and
// amplifier rows sit two pixels higher, at 278 and 288. The cases expect DrawAmpStateState(true)
// to show "off" and false to show "on". An empty message or failure leaves its box black with no
// ink, and calibrated cutoffs draw nothing at all.
const ValueCase kValueCases[] = {
    {"Fps7", [](DataWindow& d) { d.DrawFPS(7); }, {kFpsBox, kWarningBox}, {{150, 80, "7"}}},
    {"Fps5NoWarning", [](DataWindow& d) { d.DrawFPS(5); }, {kFpsBox, kWarningBox}, {{150, 80, "5"}}},
    {"Fps4Warning",
     [](DataWindow& d) { d.DrawFPS(4); },
     {kFpsBox, kWarningBox},
     {{150, 80, "4"}, {200, 80, "FPS < 5"}}},
    {"Fps3LargeWarning",
     [](DataWindow& d) { d.DrawFPS(3); },
     {kFpsBox, kWarningBox},
     {{150, 80, "3"}, {200, 80, "FPS < 4!!!", 18, bold}}},
    {"Fps0LargeWarning",
     [](DataWindow& d) { d.DrawFPS(0); },
     {kFpsBox, kWarningBox},
     {{150, 80, "0"}, {200, 80, "FPS < 4!!!", 18, bold}}},
    {"Fps120", [](DataWindow& d) { d.DrawFPS(120); }, {kFpsBox, kWarningBox}, {{150, 80, "120"}}},
    {"EventPause", [](DataWindow& d) { d.DrawEventPause(12); }, {Box(150, 80, 180, 90)}, {{150, 90, "12"}}},
    {"Batch", [](DataWindow& d) { d.DrawBatchSize(25); }, {Box(150, 90, 300, 140)}, {{150, 135, "25", 50, bold}}},
    {"BatchZero", [](DataWindow& d) { d.DrawBatchSize(0); }, {Box(150, 90, 300, 140)}, {{150, 135, "0", 50, bold}}},
    {"Maxes",
     [](DataWindow& d) { d.DrawMaxes(255, 128, 7); },
     {Box(150, 165, 300, 175)},
     {{150, 175, "255"}, {200, 175, "128"}, {250, 175, "7"}}},
    {"CutoffsReachedBoldAtOrAbove",
     [](DataWindow& d) { d.DrawEndCutoffs(200, 200, 200, 250, 100, 200); },
     {kCutoffBox, kMaxAtCutoffBox},
     {{150, 185, "200"},
      {200, 185, "200"},
      {250, 185, "200"},
      {150, 195, "250", 9, bold},
      {200, 195, "100"},
      {250, 195, "200", 9, bold}}},
    {"CutoffsReachedByGreenOnly",
     [](DataWindow& d) { d.DrawEndCutoffs(240, 180, 250, 239, 181, 3); },
     {kCutoffBox, kMaxAtCutoffBox},
     {{150, 185, "240"},
      {200, 185, "180"},
      {250, 185, "250"},
      {150, 195, "239"},
      {200, 195, "181", 9, bold},
      {250, 195, "3"}}},
    {"CutoffsNotReachedKeepLastMaxima",
     [](DataWindow& d) { d.DrawEndCutoffs(200, 210, 220, 199, 209, 219); },
     {kCutoffBox},
     {{150, 185, "200"}, {200, 185, "210"}, {250, 185, "220"}}},
    {"MovieDuration", [](DataWindow& d) { d.DrawMovieDuration(754); }, {Box(150, 200, 180, 210)}, {{150, 210, "754"}}},
    {"VideoPhaseLargest",
     [](DataWindow& d) { d.DrawMovieDuration(33366); },
     {Box(150, 200, 180, 210)},
     {{150, 210, "33366"}}},
    {"NSDelay0Disabled", [](DataWindow& d) { d.DrawAutoGuideNSDelay(0); }, {kNSDelayBox}, {{150, 230, "disabled"}}},
    {"NSDelay1Disabled", [](DataWindow& d) { d.DrawAutoGuideNSDelay(1); }, {kNSDelayBox}, {{150, 230, "disabled"}}},
    {"NSDelay2Ticks", [](DataWindow& d) { d.DrawAutoGuideNSDelay(2); }, {kNSDelayBox}, {{150, 230, "0"}}},
    {"NSDelay90Ticks", [](DataWindow& d) { d.DrawAutoGuideNSDelay(90); }, {kNSDelayBox}, {{150, 230, "1"}}},
    {"NSDelayMinus120Ticks", [](DataWindow& d) { d.DrawAutoGuideNSDelay(-120); }, {kNSDelayBox}, {{150, 230, "2"}}},
    {"EWDelay1Disabled", [](DataWindow& d) { d.DrawAutoGuideEWDelay(1); }, {kEWDelayBox}, {{150, 250, "disabled"}}},
    {"EWDelay90Ticks", [](DataWindow& d) { d.DrawAutoGuideEWDelay(90); }, {kEWDelayBox}, {{150, 250, "1"}}},
    {"EWDelayMinus120Ticks", [](DataWindow& d) { d.DrawAutoGuideEWDelay(-120); }, {kEWDelayBox}, {{150, 250, "2"}}},
    {"GuidingNorth", [](DataWindow& d) { d.DrawAutoGuideNSState(true, true); }, {kNSStateBox}, {{150, 240, "guiding north"}}},
    {"GuidingSouth", [](DataWindow& d) { d.DrawAutoGuideNSState(true, false); }, {kNSStateBox}, {{150, 240, "guiding south"}}},
    {"NSWaiting", [](DataWindow& d) { d.DrawAutoGuideNSState(false, true); }, {kNSStateBox}, {{150, 240, "waiting"}}},
    {"GuidingEast", [](DataWindow& d) { d.DrawAutoGuideEWState(true, true); }, {kEWStateBox}, {{150, 260, "guiding east"}}},
    {"GuidingWest", [](DataWindow& d) { d.DrawAutoGuideEWState(true, false); }, {kEWStateBox}, {{150, 260, "guiding west"}}},
    {"EWWaiting", [](DataWindow& d) { d.DrawAutoGuideEWState(false, false); }, {kEWStateBox}, {{150, 260, "waiting"}}},
    {"ExposureOn", [](DataWindow& d) { d.DrawLongExposureState(true); }, {Box(150, 270, 250, 280)}, {{150, 280, "on"}}},
    {"ExposureOff", [](DataWindow& d) { d.DrawLongExposureState(false); }, {Box(150, 270, 250, 280)}, {{150, 280, "off"}}},
    {"AmplifierOff", [](DataWindow& d) { d.DrawAmpStateState(true); }, {Box(150, 280, 250, 290)}, {{150, 290, "off"}}},
    {"AmplifierOn", [](DataWindow& d) { d.DrawAmpStateState(false); }, {Box(150, 280, 250, 290)}, {{150, 290, "on"}}},
    {"GuidingPortLost",
     [](DataWindow& d) { d.SetPortLost(DataWindow::DeviceRows::kGuiding, true); },
     {kNSStateBox, kEWStateBox},
     {{150, 240, "port lost", 9, bold}, {150, 260, "port lost", 9, bold}}},
    {"ExposurePortLost",
     [](DataWindow& d) { d.SetPortLost(DataWindow::DeviceRows::kLongExposure, true); },
     {Box(150, 270, 250, 280)},
     {{150, 278, "port lost", 9, bold}}},
    {"AmplifierPortLost",
     [](DataWindow& d) { d.SetPortLost(DataWindow::DeviceRows::kAmplifier, true); },
     {Box(150, 280, 250, 290)},
     {{150, 288, "port lost", 9, bold}}},
    {"PortMessage",
     [](DataWindow& d) { d.DrawPortMessage("could not open /dev/ttyUSB0:", "permission denied"); },
     {kPortMessageBox},
     {{3, 306, "could not open /dev/ttyUSB0:"}, {3, 318, "permission denied"}}},
    {"PortMessageErased", [](DataWindow& d) { d.DrawPortMessage("", ""); }, {kPortMessageBox}, {}},
    {"SaveFailure",
     [](DataWindow& d) { d.DrawSaveFailure("NOT saved: the disk is full"); },
     {Box(60, 141, 320, 155)},
     {{60, 151, "NOT saved: the disk is full", 9, bold}}},
    {"SaveFailureErased", [](DataWindow& d) { d.DrawSaveFailure(""); }, {Box(60, 141, 320, 155)}, {}},
    {"SaveReportPlain",
     [](DataWindow& d) { d.DrawSaveReport("Saved Untitled-003-10secs: exposure of 21:04:13"); },
     {Box(60, 141, 320, 155)},
     {{60, 151, "Saved Untitled-003-10secs: exposure of 21:04:13"}}},
    {"CutoffsNotCalibrated",
     [](DataWindow& d) { d.SetEndCutoffsNotCalibrated(true); },
     {kCutoffNoteBox},
     {{60, 185, "not calibrated", 9, bold}}},
    {"CutoffsCalibratedFromTheStartDrawsNothing", [](DataWindow& d) { d.SetEndCutoffsNotCalibrated(false); }, {}, {}},
};

// The generator names each instance after its case, so the names must stay unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, DataWindowValueTest, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// The stopwatch after some ticks with an alarm time: what both rows show.
struct StopWatchCase {
    const char* name;
    uint32_t ticks;
    double alarm;
    const char* shown;
    const char* alarmShown;
    bool fired;
};

void PrintTo(const StopWatchCase& c, std::ostream* out) { *out << c.name; }

class DataWindowStopWatchTest : public DataWindowTest, public ::testing::WithParamInterface<StopWatchCase> {};

TEST_P(DataWindowStopWatchTest, ShowsTwoTenthStepsAndTheAlarm) {
    const StopWatchCase& c = GetParam();
    DataWindow dw;
    dw.DrawDataWindow();
    FillPort(PortOf(dw), kWhite);
    StopWatch watch;
    // The alarm is set before the watch starts. The fixture's clock then advances by the case's
    // ticks, and the draw reports whether the alarm went off.
    watch.SetAlarmTrigger(c.alarm);
    watch.StartStopWatch();
    clock().AdvanceTicks(c.ticks);
    EXPECT_EQ(dw.DrawStopWatchAndAlarm(&watch), c.fired);
    // The elapsed time is expected large and bold at baseline 45 in the top box, and the alarm
    // plain at baseline 60 in the strip below it.
    ExpectShows(PortOf(dw), {Box(150, 0, 300, 50), Box(150, 50, 300, 60)},
                {{150, 45, c.shown, 50, bold}, {150, 60, c.alarmShown}}, kWhite);
}

// At 60 ticks a second, the time shows in whole 0.2 s steps, rounded down: 755 ticks are 12.583 s,
// 62 steps, shown as 12.4. Likewise 18 ticks (0.3 s) show 0.2. The alarm fires with the time past
// it (7.6 at 12.58, 59.94 at 59.98), an alarm of 0.0 never fires, and the alarm shows to the
// nearest tenth, 0.25 as 0.3.
INSTANTIATE_TEST_SUITE_P(
    Times, DataWindowStopWatchTest,
    ::testing::Values(StopWatchCase{"At12_58", 755, 7.6, "12.4", "7.6", true},  // 12.583 s
                      StopWatchCase{"At12_98", 779, 0.0, "12.8", "0.0", false},  // 12.983 s
                      StopWatchCase{"AtZero", 0, 0.25, "0.0", "0.3", false},
                      // The alarm is rounded to tenths: a sum of steps just short of a
                      // tenth shows that tenth, and it never shows below 0.0.
                      StopWatchCase{"AlarmJustBelowTen", 0, 9.999999999999998, "0.0", "10.0", false},
                      StopWatchCase{"AlarmJustBelowZero", 0, -0.1, "0.0", "0.0", false},
                      StopWatchCase{"At0_3", 18, 30.0, "0.2", "30.0", false},
                      StopWatchCase{"At0_98", 59, 1.0, "0.8", "1.0", false},
                      StopWatchCase{"At59_98", 3599, 59.94, "59.8", "59.9", true}),
    [](const ::testing::TestParamInfo<StopWatchCase>& info) { return std::string(info.param.name); });

// Red pixels of the port within box, and the rightmost column holding one.
int CountRed(const GrafPort* port, const Rect& box, int* rightmost) {
    // A pixel counts when its red byte is nonzero. rightmost stays -1 when the box has none.
    int count = 0;
    *rightmost = -1;
    for (int v = box.top; v < box.bottom; ++v) {
        for (int h = box.left; h < box.right; ++h) {
            if ((PixelAt(port, h, v) & 0xFF0000) != 0) {
                ++count;
                *rightmost = std::max(*rightmost, h);
            }
        }
    }
    return count;
}

TEST_F(DataWindowTest, LongTimesAndBatchesStayInsideTheirRectangles) {
    DataWindow dw;
    dw.DrawDataWindow();
    FillPort(PortOf(dw), kWhite);
    StopWatch watch;
    watch.StartStopWatch();
    clock().AdvanceTicks(60 * 1234 + 30);  // 1234.5 s
    dw.DrawStopWatchAndAlarm(&watch);
    // Both figures are long, and the test expects them drawn smaller, though only as far as their
    // boxes need.
    dw.DrawBatchSize(123456);

    const Rect stopWatchBox = Box(150, 0, 300, 50), batchBox = Box(150, 90, 300, 140);
    GrafPort* port = PortOf(dw);
    // The loops start at 0, the port's top-left here. Every pixel outside the three value boxes
    // must still be white.
    for (int v = 0; v < port->portRect.bottom; ++v)
        for (int h = 0; h < port->portRect.right; ++h)
            if (!InAny({stopWatchBox, Box(150, 50, 300, 60), batchBox}, h, v)) {
                // ASSERT stops at the first stray pixel instead of reporting every one.
                ASSERT_EQ(PixelAt(port, h, v), kWhite) << h << ", " << v;
            }
    // Still large text: smaller than size 50 only as far as needed.
    int rightmost = 0;
    // More than 1000 red pixels, and ink past column 260 in a box ending at 300, show the text
    // stayed large.
    EXPECT_GT(CountRed(port, stopWatchBox, &rightmost), 1000);
    EXPECT_GT(rightmost, 260);
    EXPECT_GT(CountRed(port, batchBox, &rightmost), 1000);
    EXPECT_GT(rightmost, 260);
}

// The bar's pixels: the frame's outline and 5 columns a step from its left, red; the
// rest of the inside as it was (black).
void ExpectCalibrationBar(const GrafPort* port, int steps) {
    int wrong = 0;
    // The bar's frame spans columns 5..54 and rows 140..159. With 4 steps columns 5..24 are
    // filled; with 10 the whole inside is.
    for (int v = 140; v < 160; ++v) {
        for (int h = 5; h < 55; ++h) {
            const bool outline = v == 140 || v == 159 || h == 5 || h == 54;
            // The fill starts at column 5, the frame's left edge, and ends before 5 + 5 * steps.
            const uint32_t want = outline || h < 5 + 5 * steps ? kRed : kBlack;
            if (PixelAt(port, h, v) != want) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << steps << " steps";
}

TEST_F(DataWindowTest, CalibrationBarGrowsFivePixelsAStep) {
    DataWindow dw;
    dw.DrawDataWindow();
    GrafPort* port = PortOf(dw);
    for (int steps : {0, 1, 4, 9, 10}) {
        dw.DrawCalibrationProgressBar(steps);
        ExpectCalibrationBar(port, steps);
    }
    dw.EraseCalibrationProgressBar();
    // After the erase only the labels remain, so the bar's area is black again.
    ExpectShows(port, {port->portRect}, kLabelInks, kWhite);
}

TEST_F(DataWindowTest, CalibrationBarStaysInItsFrame) {
    DataWindow dw;
    dw.DrawDataWindow();
    // 25 steps are held to the frame: the bar looks as it does at 10, and column 55, just right of
    // the frame, stays black.
    dw.DrawCalibrationProgressBar(25);
    ExpectCalibrationBar(PortOf(dw), 10);
    EXPECT_EQ(PixelAt(PortOf(dw), 55, 150), kBlack);
}

TEST_F(DataWindowTest, MaximaRowKeepsLastFrameThatReachedACutoff) {
    DataWindow dw;
    dw.DrawDataWindow();
    dw.DrawEndCutoffs(100, 100, 100, 150, 20, 30);
    dw.DrawEndCutoffs(120, 130, 140, 10, 20, 30);  // nothing reached: the row stays
    std::vector<Ink> inks = kLabelInks;
    // The first call reached a cutoff (150 against 100) and set the maxima row. The second call
    // changed only the cutoff row.
    inks.insert(inks.end(), {{150, 185, "120"},
                             {200, 185, "130"},
                             {250, 185, "140"},
                             {150, 195, "150", 9, bold},
                             {200, 195, "20"},
                             {250, 195, "30"}});
    GrafPort* port = PortOf(dw);
    ExpectShows(port, {port->portRect}, inks, kWhite);
}

// The rows of the guiding figures touch: each value leaves its neighbours whole.
TEST_F(DataWindowTest, GuidingRowsLeaveEachOtherWhole) {
    DataWindow dw;
    dw.DrawDataWindow();
    // The rows are drawn so that each erase follows a neighbour's text: NS state, then EW state,
    // then the delay rows above each of them.
    dw.DrawAutoGuideNSState(true, true);
    dw.DrawAutoGuideEWState(true, false);
    dw.DrawAutoGuideNSDelay(1);
    dw.DrawAutoGuideEWDelay(90);
    std::vector<Ink> inks = kLabelInks;
    inks.insert(inks.end(),
                {{150, 240, "guiding north"}, {150, 260, "guiding west"}, {150, 230, "disabled"}, {150, 250, "1"}});
    GrafPort* port = PortOf(dw);
    ExpectShows(port, {port->portRect}, inks, kWhite);
}

TEST_F(DataWindowTest, WarningDisappearsAtFiveFrames) {
    DataWindow dw;
    dw.DrawDataWindow();
    dw.DrawFPS(2);
    // Going from 2 frames to 5, the size-18 warning must be erased completely, leaving only the
    // figure.
    dw.DrawFPS(5);
    std::vector<Ink> inks = kLabelInks;
    inks.push_back({150, 80, "5"});
    GrafPort* port = PortOf(dw);
    ExpectShows(port, {port->portRect}, inks, kWhite);
}

TEST_F(DataWindowTest, HiddenWindowIsNotErasedButTakesItsValues) {
    DataWindow dw;
    dw.DrawDataWindow();
    HideWindow(dw.GetDataWindow());
    GrafPort* port = PortOf(dw);
    // White over the hidden window shows whether anything is drawn into its port.
    FillPort(port, kWhite);

    dw.DrawDataWindow();
    dw.EraseWindow();
    // A hidden window is neither redrawn nor erased, so every pixel stays white.
    ExpectShows(port, {}, {}, kWhite);

    dw.DrawFPS(9);
    dw.DrawAutoGuideEWState(true, false);
    // Values drawn while the window is hidden still reach its port, with their boxes erased and
    // inked as in a shown window.
    ExpectShows(port, {kFpsBox, kWarningBox, kEWStateBox}, {{150, 80, "9"}, {150, 260, "guiding west"}}, kWhite);
}

TEST_F(DataWindowTest, ValuesBeforeTheFirstUpdateAreRedOnBlack) {
    DataWindow dw;
    // No update has drawn the window yet, but the value's box is still expected black with red
    // text.
    dw.DrawAutoGuideNSDelay(0);
    ExpectShows(PortOf(dw), {kNSDelayBox}, {{150, 230, "disabled"}}, kWhite);
}

TEST_F(DataWindowTest, DrawingLeavesItsPortCurrent) {
    DataWindow dw;
    GWorldPtr other = nullptr;
    Rect r = Box(0, 0, 8, 8);
    ASSERT_EQ(NewGWorld(&other, 32, &r, nullptr, nullptr, 0), noErr);
    // Another GWorld is made current, so the draw has to switch to the window's port, and that
    // port is expected to stay current afterwards.
    SetGWorld(other, nullptr);
    dw.DrawMaxes(1, 2, 3);
    EXPECT_EQ(CurrentPort(), PortOf(dw));
    DisposeGWorld(other);
}

// Writes a PNG of a window full of figures: to SCOPECAM_SNAPSHOT_DIR when that is
// set (to look at), else to a temporary folder that is removed again.
TEST_F(DataWindowTest, WritesAReadablePicture) {
    DataWindow dw;
    dw.DrawDataWindow();
    StopWatch watch;
    watch.SetAlarmTrigger(30.0);
    watch.StartStopWatch();
    clock().AdvanceTicks(755);
    dw.DrawStopWatchAndAlarm(&watch);
    dw.DrawFPS(3);
    dw.DrawEventPause(2);
    dw.DrawBatchSize(12);
    dw.DrawCalibrationProgressBar(6);
    dw.DrawMaxes(212, 187, 143);
    dw.DrawEndCutoffs(200, 200, 200, 212, 187, 143);
    dw.DrawMovieDuration(16683);
    dw.DrawAutoGuideNSDelay(1);
    dw.DrawAutoGuideNSState(true, true);
    dw.DrawAutoGuideEWDelay(-120);
    dw.DrawAutoGuideEWState(false, false);
    dw.DrawLongExposureState(true);
    dw.DrawAmpStateState(true);

    const char* keep = std::getenv("SCOPECAM_SNAPSHOT_DIR");
    std::string folder;
    if (keep != nullptr) {
        folder = keep;
    } else {
        // mkdtemp replaces the trailing XXXXXX in place with a unique name, so the pattern's own
        // writable buffer is passed and then used as the folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "scopecam-datawindow-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    const std::string path = folder + "/data-window.png";
    EXPECT_TRUE(WritePortPNG(PortOf(dw), path));
    // Checks that more than a near-empty file was written.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // Only a temporary folder is removed. A folder named by the environment keeps the picture.
    if (keep == nullptr) std::filesystem::remove_all(folder);
}

// A lost port's rows keep saying so whatever their owner draws, come back with the
// labels after an update, and are free again once the port is back.
TEST_F(DataWindowTest, LostPortRowsStayUntilThePortIsBack) {
    DataWindow dw;
    dw.DrawDataWindow();
    dw.DrawPortMessage("could not open /dev/ttyS0:", "Device or resource busy");
    dw.DrawSaveFailure("NOT saved: writing failed");
    // With the guiding port lost, the two guiding state draws that follow must still show "port
    // lost". The exposure row shows its value as usual.
    dw.SetPortLost(DataWindow::DeviceRows::kGuiding, true);
    dw.DrawAutoGuideNSState(true, true);
    dw.DrawAutoGuideEWState(false, false);
    dw.DrawLongExposureState(true);
    std::vector<Ink> inks = kLabelInks;
    inks.insert(inks.end(), {{150, 240, "port lost", 9, bold},
                             {150, 260, "port lost", 9, bold},
                             {150, 280, "on"},
                             {3, 306, "could not open /dev/ttyS0:"},
                             {3, 318, "Device or resource busy"},
                             {60, 151, "NOT saved: writing failed", 9, bold}});
    GrafPort* port = PortOf(dw);
    ExpectShows(port, {port->portRect}, inks, kWhite);
    EXPECT_TRUE(dw.GetPortLost(DataWindow::DeviceRows::kGuiding));
    // Only the row group that was named is lost; the amplifier's flag stays clear.
    EXPECT_FALSE(dw.GetPortLost(DataWindow::DeviceRows::kAmplifier));

    // Uncovered: the labels, the lost rows and the message; not the value.
    dw.DrawDataWindow();
    // The update brings back everything except the exposure value.
    inks.erase(std::find_if(inks.begin(), inks.end(), [](const Ink& i) { return i.text == "on"; }));
    ExpectShows(port, {port->portRect}, inks, kWhite);

    // Clearing the loss is expected to erase both "port lost" notes. Only the NS state drawn
    // afterwards shows, while the message lines and the save failure stay.
    dw.SetPortLost(DataWindow::DeviceRows::kGuiding, false);
    dw.DrawAutoGuideNSState(true, false);
    std::vector<Ink> back = kLabelInks;
    back.insert(back.end(),
                {{150, 240, "guiding south"},
                 {3, 306, "could not open /dev/ttyS0:"},
                 {3, 318, "Device or resource busy"},
                 {60, 151, "NOT saved: writing failed", 9, bold}});
    ExpectShows(port, {port->portRect}, back, kWhite);
}

// "not calibrated" sits between the end-cutoff row's label and its values.
TEST_F(DataWindowTest, TheCalibrationNoteFitsBetweenLabelAndValues) {
    DataWindow dw;
    SetPort(PortOf(dw));
    TextSize(9);
    // The label, in the normal face, must end left of the note's box.
    EXPECT_LT(3 + TextWidthOf("end cutoff: "), kCutoffNoteBox.left);
    TextFace(bold);
    // The bold note must fit within 60..148, before the values at 150.
    EXPECT_LE(kCutoffNoteBox.left + TextWidthOf("not calibrated"), kCutoffNoteBox.right);
    TextFace(normal);
}

// The note on uncalibrated cutoffs stays whatever the row's values do, comes back with
// the labels after an update and is erased once the cutoffs are calibrated; a saved
// picture's report takes the place of a failure and is plain.
TEST_F(DataWindowTest, TheCalibrationNoteStaysUntilCalibratedAndAReportReplacesAFailure) {
    DataWindow dw;
    dw.DrawDataWindow();
    dw.DrawSaveFailure("NOT saved: writing failed");
    dw.SetEndCutoffsNotCalibrated(true);
    // Cutoffs of zero put every maximum at or above its cutoff, so all three maxima are bold.
    dw.DrawEndCutoffs(0, 0, 0, 12, 13, 14);
    // The report takes the failure's place: the failure text is cleared and the report is drawn
    // plain in the same spot.
    dw.DrawSaveReport("Saved Untitled-001: present frame");
    EXPECT_EQ(dw.GetSaveFailure(), "");
    EXPECT_EQ(dw.GetSaveReport(), "Saved Untitled-001: present frame");
    EXPECT_TRUE(dw.GetEndCutoffsNotCalibrated());
    std::vector<Ink> inks = kLabelInks;
    inks.insert(inks.end(), {{60, 185, "not calibrated", 9, bold},
                             {150, 185, "0"},
                             {200, 185, "0"},
                             {250, 185, "0"},
                             {150, 195, "12", 9, bold},
                             {200, 195, "13", 9, bold},
                             {250, 195, "14", 9, bold},
                             {60, 151, "Saved Untitled-001: present frame"}});
    GrafPort* port = PortOf(dw);
    ExpectShows(port, {port->portRect}, inks, kWhite);

    // Uncovered: the labels, the note and the report; not the figures.
    dw.DrawDataWindow();
    std::vector<Ink> states = kLabelInks;
    states.insert(states.end(),
                  {{60, 185, "not calibrated", 9, bold}, {60, 151, "Saved Untitled-001: present frame"}});
    ExpectShows(port, {port->portRect}, states, kWhite);

    // Calibrating erases the note at once, and a later update does not bring it back.
    dw.SetEndCutoffsNotCalibrated(false);
    std::vector<Ink> calibrated = kLabelInks;
    calibrated.push_back({60, 151, "Saved Untitled-001: present frame"});
    ExpectShows(port, {port->portRect}, calibrated, kWhite);
    dw.DrawDataWindow();
    ExpectShows(port, {port->portRect}, calibrated, kWhite);
}

TEST_F(DataWindowTest, ThePermissionHintFitsTheWindow) {
    DataWindow dw;
    SetPort(PortOf(dw));
    TextSize(9);
    // The permission-denied text, drawn from h 3 in size 9, must fit the window's width. The
    // window must also reach 324, the message box's bottom.
    EXPECT_LE(3 + TextWidthOf(PortErrorText(EACCES)), RectWidth(PortOf(dw)->portRect));
    EXPECT_GE(RectHeight(PortOf(dw)->portRect), 324);
}

}  // namespace
