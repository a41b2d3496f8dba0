// The program while one of its modal dialogs waits for an answer: an arrow released
// meanwhile stops the mount at once, and a quit signal ends the dialog as Cancel and
// the loop after it, the mount stopped as the program ends.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "tests/commands/CommandsFixture.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int16_t kPictureFolderItem = 7;
constexpr int16_t kBatchCaptureItem = 10;

class ModalDialogsTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // Batch capture needs a folder for its pictures first.
        ChooseMenuItem(kFileMenu, kPictureFolderItem, pictures_.path());
        ASSERT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kBatchCaptureItem));
    }

    // The batch dialog, when it is the front window.
    static bool BatchDialogWaits() {
        DialogPtr dialog = GetDialogFromWindow(FrontWindow());
        return dialog != nullptr && GetDialogWindow(dialog)->title == "Batch Capture";
    }

    // Runs step at every turn of the background tasks while the batch dialog waits.
    ScopedBackgroundTask WhileBatchDialogWaits(std::function<void(int turn)> step) {
        return ScopedBackgroundTask([this, step = std::move(step)] {
            if (BatchDialogWaits()) step(++dialogTurns_);
        });
    }

    // The batch item chosen in the File menu with the mouse, straight down from its
    // title, for the loop to take.
    void PushBatchMenuChoice() {
        const Point title = CenterOf(GetMenuTitleRect(kFileMenu));
        const Rect row = GetMenuItemRectWhenOpen(kFileMenu, kBatchCaptureItem);
        host().ScriptDrag(title, Point{CenterOf(row).v, title.h});
    }

    TempFolder pictures_{"scopecam-modal-pictures"};
    int dialogTurns_ = 0;
};

TEST_F(ModalDialogsTest, AnArrowReleasedWhileTheBatchDialogWaitsStopsTheMountAtOnce) {
    Key(kUpArrowCharCode);
    ASSERT_EQ(MountBytes(), "#:RG##:Mn#");
    std::string duringDialog;
    auto task = WhileBatchDialogWaits([&](int turn) {
        if (turn == 3) host().PushKeyUp(kUpArrowCharCode);
        if (turn > 3) duringDialog += MountBytes();
        if (turn == 8) host().PushKeyDown(kEscapeCharCode);
    });
    PushBatchMenuChoice();
    TakeInput();
    EXPECT_GE(dialogTurns_, 8) << "the dialog waited";
    EXPECT_EQ(duringDialog, "#:Qn#") << "stopped while the dialog still waited";
    EXPECT_FALSE(BatchDialogWaits());
    EXPECT_EQ(State().batch, 0);
    // Nothing more for the mount: the release was not also left for the loop.
    TakeInput();
    Stop();
    EXPECT_EQ(MountBytes(), "");
}

TEST_F(ModalDialogsTest, ASigtermWhileTheBatchDialogWaitsEndsTheLoopInOrder) {
    Key(kUpArrowCharCode);
    ASSERT_EQ(MountBytes(), "#:RG##:Mn#");
    auto task = WhileBatchDialogWaits([](int turn) {
        if (turn == 3) std::raise(SIGTERM);
    });
    PushBatchMenuChoice();
    // The dialog has "1" in its field: Start would begin a batch at once.
    app().Run();
    EXPECT_TRUE(MainObject::quit);
    EXPECT_GE(dialogTurns_, 3);
    EXPECT_FALSE(BatchDialogWaits());
    // Cancel: no batch, no exposure.
    EXPECT_EQ(State().batch, 0);
    EXPECT_FALSE(State().exposureOn);
    EXPECT_FALSE(State().stopWatchRunning);
    EXPECT_EQ(MountBytes(), "") << "the mount moves until the program ends";
    Stop();
    EXPECT_EQ(MountBytes(), "#:Qn#");
}

}  // namespace
