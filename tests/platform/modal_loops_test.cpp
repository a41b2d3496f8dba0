// The loops that hold the program's events for a while (a modal dialog, a press on a
// dialog's button, a menu held down or left open, the folder chooser): key releases
// reach the program's handler while they run or wait in the queue for it, and a quit
// asked for ends them as cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/FolderChooser.h"
#include "platform/Menus.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolboxFixture.h"

namespace {

constexpr int16_t kMenu = 1;
constexpr int16_t kMenuItem = 2;
constexpr int16_t kWithCancel = 910;
constexpr int16_t kWithoutCancel = 911;
constexpr int16_t kOK = 1;
constexpr int16_t kCancel = 2;

enum class Loop { kDialog, kDialogWithoutCancel, kButtonPress, kHeldMenu, kOpenMenu, kFolderChooser };

const char* NameOf(Loop loop) {
    switch (loop) {
        case Loop::kDialog: return "dialog";
        case Loop::kDialogWithoutCancel: return "dialog without cancel";
        case Loop::kButtonPress: return "press on a button";
        case Loop::kHeldMenu: return "held menu";
        case Loop::kOpenMenu: return "menu left open";
        case Loop::kFolderChooser: return "folder chooser";
    }
    return "?";
}

void PrintTo(Loop loop, std::ostream* os) { *os << NameOf(loop); }

const Loop kEveryLoop[] = {Loop::kDialog,   Loop::kDialogWithoutCancel, Loop::kButtonPress,
                           Loop::kHeldMenu, Loop::kOpenMenu,            Loop::kFolderChooser};

Point CenterOf(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

class ModalLoopsTest : public ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        // As the program's loop has it: key-ups are delivered.
        SetEventMask(everyEvent);
        RegisterMenuTemplate({kMenu, "Menu", {{"One"}, {"Two"}}});
        RegisterMenuBarTemplate(1, {kMenu});
        SetMenuBar(GetNewMBar(1));
        for (int16_t id : {kWithCancel, kWithoutCancel}) {
            DialogTemplate t;
            t.id = id;
            t.title = "Question";
            t.bounds = MakeRect(0, 0, 300, 120);
            t.cancelItem = id == kWithCancel ? kCancel : 0;
            t.items = {{DialogItemKind::kButton, MakeRect(210, 80, 280, 102), "OK"},
                       {DialogItemKind::kButton, MakeRect(120, 80, 190, 102), "Other"}};
            RegisterDialogTemplate(t);
        }
        tasks_ = AddBackgroundTask([this] {
            ++turn_;
            auto due = steps_.find(turn_);
            if (due != steps_.end()) due->second();
        });
    }

    void TearDown() override {
        SetModalKeyUpHandler(nullptr);
        SetQuitRequestFlag(nullptr);
        RemoveBackgroundTask(tasks_);
        ToolboxTest::TearDown();
    }

    // Runs step at the given turn of the background tasks (every event wait and every
    // poll of the mouse is one turn), counted from the start of the test.
    void AtTurn(int turn, std::function<void()> step) { steps_[turn] = std::move(step); }
    int turn() const { return turn_; }

    // Releases handed to the handler, with the turn each came at.
    void InstallHandler() {
        SetModalKeyUpHandler([this](const EventRecord& e) { handed_.push_back({e, turn_}); });
    }
    struct Handed {
        EventRecord event;
        int turn;
    };
    std::vector<Handed> handed_;

    // Runs the loop, arranged to end by itself about endAfter turns from now (Return,
    // a release of the mouse, or a click on a menu item). Its outcome: the item hit,
    // the menu choice, or 1 when the folder chooser chose.
    long RunLoop(Loop loop, int endAfter) {
        const int endTurn = turn() + endAfter;
        switch (loop) {
            case Loop::kDialog:
            case Loop::kDialogWithoutCancel:
            case Loop::kButtonPress: return RunDialog(loop, endAfter);
            case Loop::kHeldMenu: {
                const Point title = CenterOf(GetMenuTitleRect(kMenu));
                const Point item = CenterOf(GetMenuItemRectWhenOpen(kMenu, kMenuItem));
                host().SetMouse(title, true);
                std::vector<MouseState> script(static_cast<size_t>(endAfter), MouseState{item, true});
                script.push_back(MouseState{item, false});
                host().ScriptMouse(script);
                return MenuSelect(title);
            }
            case Loop::kOpenMenu: {
                const Point title = CenterOf(GetMenuTitleRect(kMenu));
                const Point item = CenterOf(GetMenuItemRectWhenOpen(kMenu, kMenuItem));
                host().SetMouse(title, true);
                host().ScriptMouse({{title, false}});  // a click: the menu stays open
                AtTurn(endTurn, [this, item] {
                    host().PushMouseDown(item);
                    host().ScriptMouse({{item, true}, {item, false}});
                });
                return MenuSelect(title);
            }
            case Loop::kFolderChooser: {
                std::string chosen = folder_.path();
                AtTurn(endTurn, [this] { host().PushKeyDown(kReturnCharCode); });
                const bool chose = RunFolderChooser(chosen);
                EXPECT_EQ(chosen, folder_.path());
                return chose ? 1 : 0;
            }
        }
        return -1;
    }

    long RunDialog(Loop loop, int endAfter) {
        DialogPtr dialog = GetNewDialog(loop == Loop::kDialogWithoutCancel ? kWithoutCancel : kWithCancel, nullptr,
                                        kInFront);
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) return -1;
        ShowWindow(GetDialogWindow(dialog));
        if (loop == Loop::kButtonPress) {
            // Pressed on OK and held there for endAfter polls of the mouse.
            Rect box;
            GetDialogItem(dialog, kOK, nullptr, nullptr, &box);
            const Point ok = CenterOf(OffsetRectCopy(box, GetDialogWindow(dialog)->origin.h,
                                                      GetDialogWindow(dialog)->origin.v));
            host().PushMouseDown(ok);
            std::vector<MouseState> script(static_cast<size_t>(endAfter), MouseState{ok, true});
            script.push_back(MouseState{ok, false});
            host().ScriptMouse(script);
        } else {
            AtTurn(turn() + endAfter, [this] { host().PushKeyDown(kReturnCharCode); });
        }
        int16_t hit = -1;
        ModalDialog(nullptr, &hit);
        DisposeDialog(dialog);
        return hit;
    }

    // The key events the program's loop takes after the modal loop, in order.
    std::vector<EventRecord> KeyEventsLeft() {
        std::vector<EventRecord> keys;
        EventRecord e;
        for (int i = 0; i < 20; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            if (e.what == keyDown || e.what == keyUp || e.what == autoKey) keys.push_back(e);
        }
        return keys;
    }

    static long NormalOutcome(Loop loop) {
        switch (loop) {
            case Loop::kHeldMenu:
            case Loop::kOpenMenu: return (long(kMenu) << 16) | kMenuItem;
            case Loop::kFolderChooser: return 1;
            default: return kOK;
        }
    }

    TempFolder folder_{"scopecam-modal"};

private:
    BackgroundTaskId tasks_ = 0;
    int turn_ = 0;
    std::map<int, std::function<void()>> steps_;
};

constexpr int kReleaseAfter = 4;
constexpr int kEndAfter = 12;

// Whether a modal loop left anything on the screen: a dialog or a menu.
bool LoopLeftAWindow() {
    for (WindowPtr w = FirstWindow(); w != nullptr; w = NextWindow(w))
        if (w->role == WindowRole::kPopup || GetDialogFromWindow(w) != nullptr) return true;
    return false;
}

class EveryModalLoop : public ModalLoopsTest, public ::testing::WithParamInterface<Loop> {};

TEST_P(EveryModalLoop, AKeyReleasedDuringTheLoopReachesTheHandlerAtOnce) {
    InstallHandler();
    const int start = turn();
    AtTurn(start + kReleaseAfter, [this] { host().PushKeyUp(kUpArrowCharCode); });
    EXPECT_EQ(RunLoop(GetParam(), kEndAfter), NormalOutcome(GetParam()));
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].event.what, keyUp);
    EXPECT_EQ(handed_[0].event.message & charCodeMask, kUpArrowCharCode);
    // While the loop ran, at the first look after the release came.
    EXPECT_GE(handed_[0].turn, start + kReleaseAfter);
    EXPECT_LE(handed_[0].turn, start + kReleaseAfter + 1);
    EXPECT_TRUE(KeyEventsLeft().empty()) << "handed over, not left queued as well";
}

TEST_P(EveryModalLoop, WithoutAHandlerTheReleasesWaitInOrderForTheProgram) {
    AtTurn(turn() + kReleaseAfter, [this] {
        host().PushKeyUp(kUpArrowCharCode);
        host().PushKeyUp(kLeftArrowCharCode);
    });
    EXPECT_EQ(RunLoop(GetParam(), kEndAfter), NormalOutcome(GetParam()));
    const std::vector<EventRecord> left = KeyEventsLeft();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].what, keyUp);
    EXPECT_EQ(left[0].message & charCodeMask, kUpArrowCharCode);
    EXPECT_EQ(left[1].what, keyUp);
    EXPECT_EQ(left[1].message & charCodeMask, kLeftArrowCharCode);
}

TEST_P(EveryModalLoop, AQuitAskedForEndsTheLoopAsCancelled) {
    std::atomic<bool> quit{false};
    SetQuitRequestFlag(&quit);
    EXPECT_FALSE(QuitRequested());
    const int start = turn();
    AtTurn(start + kReleaseAfter, [&quit] { quit = true; });
    long cancelled = 0;  // no choice, not chosen, or a dialog without a cancel item
    if (GetParam() == Loop::kDialog || GetParam() == Loop::kButtonPress) cancelled = kCancel;
    // A press on OK ends as Cancel even though it is released over OK later.
    EXPECT_EQ(RunLoop(GetParam(), 10 * kEndAfter), cancelled);
    EXPECT_TRUE(QuitRequested());
    // Soon after the flag, long before the input that would have ended it.
    EXPECT_LT(turn(), start + kEndAfter);
    EXPECT_FALSE(LoopLeftAWindow());
    EXPECT_EQ(GetHilitedMenu(), 0);
    SetQuitRequestFlag(nullptr);
    EXPECT_FALSE(QuitRequested()) << "a removed flag asks nothing";
}

INSTANTIATE_TEST_SUITE_P(Loops, EveryModalLoop, ::testing::ValuesIn(kEveryLoop),
                         [](const ::testing::TestParamInfo<Loop>& info) {
                             std::string name = NameOf(info.param);
                             std::erase(name, ' ');
                             return name;
                         });

// A release behind a key-down that nobody has taken yet waits with it: the program
// must not see a key's release before its press.
TEST_F(ModalLoopsTest, AReleaseBehindAWaitingKeyDownWaitsWithIt) {
    for (Loop loop : {Loop::kHeldMenu, Loop::kButtonPress}) {
        SCOPED_TRACE(NameOf(loop));
        handed_.clear();
        InstallHandler();
        AtTurn(turn() + kReleaseAfter, [this] {
            host().PushKeyDown(kRightArrowCharCode);
            host().PushKeyUp(kRightArrowCharCode);
        });
        EXPECT_EQ(RunLoop(loop, kEndAfter), NormalOutcome(loop));
        EXPECT_TRUE(handed_.empty());
        const std::vector<EventRecord> left = KeyEventsLeft();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0].what, keyDown);
        EXPECT_EQ(left[1].what, keyUp);
    }
}

// The repeats of a held key come before its release but do not hold it back: the key
// was down before the loop began. They stay queued for the program.
TEST_F(ModalLoopsTest, RepeatsOfAHeldKeyDoNotHoldItsReleaseBack) {
    InstallHandler();
    AtTurn(turn() + kReleaseAfter, [this] {
        host().PushAutoKey(kUpArrowCharCode);
        host().PushAutoKey(kUpArrowCharCode);
        host().PushKeyUp(kUpArrowCharCode);
    });
    EXPECT_EQ(RunLoop(Loop::kHeldMenu, kEndAfter), NormalOutcome(Loop::kHeldMenu));
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].event.what, keyUp);
    const std::vector<EventRecord> left = KeyEventsLeft();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].what, autoKey);
    EXPECT_EQ(left[1].what, autoKey);
}

// A turn for the platform: the tasks run and drawn windows go to the host, and the
// program's input stays where it is.
TEST_F(ModalLoopsTest, PresentingWindowsTakesNoEvent) {
    WindowTemplate t{0, MakeRect(100, 100, 200, 200), "Drawn", true, false, false, false};
    WindowPtr w = NewWindowFromTemplate(t, WindowRole::kDocument, kInFront);
    w->dirty = true;
    host().PushKeyUp(kUpArrowCharCode);
    EventRecord typed;
    typed.what = keyDown;
    typed.message = 'x';
    PostEvent(typed);
    const int before = turn();
    PresentWindowsNow();
    EXPECT_EQ(turn(), before + 1);
    EXPECT_FALSE(w->dirty);
    EXPECT_EQ(host().PendingInput(), 1u);
    const std::vector<EventRecord> left = KeyEventsLeft();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].what, keyDown);
    EXPECT_EQ(left[1].what, keyUp);
    DisposeWindow(w);
}

}  // namespace
