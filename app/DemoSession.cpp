/*
 * Plays the demo by pushing key and mouse events into the headless host, one scene at a time. Step
 * is called repeatedly. It plays the next scene only when the host holds no pending input and no
 * unfinished script, and the clock has reached that scene's time, so scenes never overlap and
 * always run in order. MarkFocusSquare stores the star that GuideOnStar later shift-clicks. Quit
 * presses Ctrl+Q and sets finished, after which Step does nothing.
 */
#include "app/DemoSession.h"

#include <algorithm>
#include <iterator>

#include "app/FramePointOnScreen.h"
#include "app/MainObject.h"
#include "display/HistogramsDialog.h"
#include "display/LevelsSlider.h"
#include "platform/Dialogs.h"
#include "processing/FramePixels.h"

namespace {

// The focus square (128 pixels) and the guiding square (100) must fit round the star.
constexpr int kStarMargin = 70;
// The focus square: 128 pixels when the frame has room, else the largest power of two
// that fits, but not below 32 (the Misc menu's sizes, from 16 at its item 13).
constexpr int kLargestFocusSquare = 128;
constexpr int kSmallestFocusSquare = 32;
constexpr int16_t kMiscMenuId = 132;
// The item for 16 pixels; the items for 32, 64 and 128 follow it in order.
constexpr int16_t kFocusSquare16Item = 13;

// Shortcuts of the View menu's window items.
constexpr unsigned char kRawWindowKey = '1';
constexpr unsigned char kLevelAdjustedWindowKey = '2';
constexpr unsigned char kHistogramsWindowKey = '4';
constexpr unsigned char kQuitKey = 'Q';

// The levels: the value channel's light-cutoff thumb is dragged this many pixels to
// the left; the scale button of 125X.
constexpr int kValueChannel = 0;
constexpr int kLightCutoffDrag = 140;
// The fourth scale button, three items after the first.
constexpr int16_t kScaleItem125X = HistogramsDialog::kFirstScaleItem + 3;

// Point lists v before h, so the vertical midpoint comes first.
Point CenterOf(const Rect& r) {
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

}  // namespace

DemoSession::DemoSession(MainObject& application, HeadlessHost& headless, Narrator narrator)
    : app(application), host(headless), narrate(std::move(narrator)), startMicros(MicrosecondsNow()) {}

void DemoSession::Step() {
    static constexpr double kSceneTimes[] = {kShowWindowsAt, kFocusSquareAt, kGuideAt, kLevelsAt,
                                             kAlarmAt,       kLastLookAt,    kQuitAt};
    // This check also covers a session finished early through Finish.
    if (finished || nextScene >= std::size(kSceneTimes)) return;
    // A gesture still waiting (or a drag still being polled) is the loop's first.
    if (host.PendingInput() > 0 || !host.ScriptEmpty()) return;
    if (SecondsSinceStart() < kSceneTimes[nextScene]) return;
    PlayScene(nextScene);
    ++nextScene;
}

void DemoSession::PlayScene(size_t scene) {
    switch (scene) {
        case 0:
            ShowEveryWindow();
            break;
        case 1:
            MarkFocusSquare();
            break;
        case 2:
            GuideOnStar();
            break;
        case 3:
            AdjustLevels();
            break;
        case 4:
            SetAlarm();
            break;
        case 5:
            TakeLastLook();
            break;
        default:
            Quit();
            break;
    }
}

double DemoSession::SecondsSinceStart() const { return static_cast<double>(MicrosecondsNow() - startMicros) / 1e6; }

void DemoSession::ShowEveryWindow() {
    Narrate("showing every window (Ctrl+1 ... Ctrl+6)");
    // Cmd+1 to Cmd+6 opens each window, and a second Cmd+2 brings the level-adjusted window back
    // to the front.
    for (unsigned char key = kRawWindowKey; key <= '6'; ++key) PressCommandKey(key);
    PressCommandKey(kLevelAdjustedWindowKey);
}

// Halves 128 until it fits the shorter side. For example, an 80-pixel side gives 64, and a
// 20-pixel side gives 16, which MarkFocusSquare then rejects.
int DemoSession::FocusSquareSide() const {
    const Rect frame = app.GetRawFrame()->GetDim();
    const int room = std::min(RectWidth(frame), RectHeight(frame));
    int side = kLargestFocusSquare;
    while (side > room) side /= 2;
    return side;
}

int DemoSession::StarMargin() const {
    const Rect frame = app.GetRawFrame()->GetDim();
    const int room = std::min(RectWidth(frame), RectHeight(frame));
    // A 640 x 480 frame gives min(70, 240 / 2 + 1) = 70, and a 100 x 80 frame gives 64 / 2 + 1 =
    // 33. The result is never below 1, so the 3 x 3 sums stay inside the frame.
    return std::min(kStarMargin, std::max(FocusSquareSide(), room / 2) / 2 + 1);
}

void DemoSession::MarkFocusSquare() {
    // The star is chosen even when the square is then skipped.
    star = FindBrightestStar();
    const int side = FocusSquareSide();
    if (side < kSmallestFocusSquare) {
        const Rect frame = app.GetRawFrame()->GetDim();
        Narrate("no focus square: the frame (" + std::to_string(RectWidth(frame)) + " x " +
                std::to_string(RectHeight(frame)) + ") is smaller than " + std::to_string(kSmallestFocusSquare) +
                " pixels");
        return;
    }
    // A smaller frame takes a smaller square, chosen in the Misc menu.
    if (side != app.GetFrameWindowsGroup()->GetPow2Dim()) {
        int item = kFocusSquare16Item;
        // Counts doublings from 16. For example, 64 gives 13 + 2 = 15.
        for (int s = 16; s < side; s *= 2) ++item;
        Narrate("focus square of " + std::to_string(side) + " pixels (Misc menu) for the small frame");
        // A menu choice carries the menu id in the high 16 bits and the item in the low 16.
        app.HandleMenuChoice((static_cast<long>(kMiscMenuId) << 16) | item);
    }
    Narrate("focus square on the brightest star at (" + std::to_string(star.h) + ", " + std::to_string(star.v) +
            ") (right-button drag): histograms and focus aid measure it");
    const Point at = FramePointOnScreen(app, star);
    host.ScriptDrag(at, at, 2, controlKey);
}

void DemoSession::GuideOnStar() {
    Narrate("guiding on the star (shift-click)");
    const Point at = FramePointOnScreen(app, star);
    host.PushMouseDown(at, shiftKey);
    host.PushMouseUp(at, shiftKey);
}

void DemoSession::AdjustLevels() {
    Narrate("levels: the value channel's light cutoff dragged down to brighten faint stars; 125X histograms");
    PressCommandKey(kHistogramsWindowKey);
    HistogramsDialog* histograms = app.GetHistogramsDialog();
    DialogPtr dialog = histograms->GetHistogramsDialog();
    Rect content;
    // Slider and item rectangles are in dialog coordinates. Offsetting them by the content origin
    // gives screen points.
    GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
    const Rect thumb = histograms->GetLevelsSlider(kValueChannel).GetLightThumbRect();
    const Point from = CenterOf(OffsetRectCopy(thumb, content.left, content.top));
    // A horizontal drag to the left; v stays the same.
    host.ScriptDrag(from, Point{from.v, static_cast<int16_t>(from.h - kLightCutoffDrag)});
    Rect box;
    GetDialogItem(dialog, kScaleItem125X, nullptr, nullptr, &box);
    const Point scale = CenterOf(OffsetRectCopy(box, content.left, content.top));
    host.PushMouseDown(scale);
    host.PushMouseUp(scale);
}

void DemoSession::SetAlarm() {
    Narrate("alarm at 10 s ('>'), then one tick of event pause (']') and back ('[')");
    for (unsigned char key : {'>', ']', '['}) PressKey(key);
}

void DemoSession::TakeLastLook() {
    Narrate("the level-adjusted window in front");
    PressCommandKey(kLevelAdjustedWindowKey);
}

void DemoSession::Quit() {
    // The frame rate is read before the quit key is queued.
    Narrate("the program processed " + std::to_string(app.GetFPS()) + " frames in the last second; quitting (Ctrl+Q)");
    PressCommandKey(kQuitKey);
    finished = true;
}

void DemoSession::PressCommandKey(unsigned char c) {
    host.PushKeyDown(c, cmdKey);
    host.PushKeyUp(c, cmdKey);
}

void DemoSession::PressKey(unsigned char c) {
    host.PushKeyDown(c);
    host.PushKeyUp(c);
}

Point DemoSession::FindBrightestStar() const {
    LockedFramePixels locked(*app.GetRawFrame());
    const FramePixels& f = locked.Pixels();
    // The centre is returned when the margin leaves no pixel to search.
    Point best{static_cast<int16_t>(f.height / 2), static_cast<int16_t>(f.width / 2)};
    // Starting at -1 lets the first pixel win even in a black frame. The strict > keeps the first
    // maximum in row order.
    int bestSum = -1;
    const int margin = StarMargin();
    for (int y = margin; y < f.height - margin; ++y) {
        for (int x = margin; x < f.width - margin; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const uint8_t* row = f.Row(y + dy);
                // Four bytes per pixel; only the green byte is summed.
                for (int dx = -1; dx <= 1; ++dx) sum += row[4 * (x + dx) + kGreenByte];
            }
            if (sum > bestSum) {
                bestSum = sum;
                best = Point{static_cast<int16_t>(y), static_cast<int16_t>(x)};
            }
        }
    }
    return best;
}

void DemoSession::Narrate(const std::string& line) const {
    if (narrate) narrate(line);
}
