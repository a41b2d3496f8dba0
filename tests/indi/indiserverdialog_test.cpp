// Misc > INDI Server... in the whole program on the headless host and the real clock:
// the dialog is answered by clicks queued while it waits, and what its state line
// shows is read at each wait. A program started without --indi connects from the
// dialog to a real indiserver with the telescope simulator on a free port.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/IndiServerDialog.h"
#include "app/MainObject.h"
#include "app/PrefFile.h"
#include "app/ProgramOptions.h"
#include "app/Templates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "tests/support/IndiServer.h"
#include "tests/support/IsolatedSerialPorts.h"
#include "tests/support/PreferencesFixture.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDevice = "Telescope Simulator";
constexpr int16_t kDone = 1;
constexpr int16_t kConnect = 2;
constexpr int16_t kDisconnect = 3;
constexpr int16_t kServerField = 4;
constexpr int16_t kStateLine = 5;

// A headless host that lets the test act each time the program waits for input.
class ScriptedHost : public HeadlessHost {
public:
    void PumpEvents(std::deque<EventRecord>& queue, uint64_t waitMicros) override {
        if (onWait) onWait();
        HeadlessHost::PumpEvents(queue, waitMicros);
    }
    std::function<void()> onWait;
};

Point Center(const Rect& r) {
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

std::string ItemText(DialogPtr dialog, int16_t number) {
    ControlHandle item = nullptr;
    GetDialogItem(dialog, number, nullptr, &item, nullptr);
    Str255 s = {0};
    GetDialogItemText(item, s);
    return PascalToString(s);
}

void SetItemText(DialogPtr dialog, int16_t number, const std::string& text) {
    ControlHandle item = nullptr;
    GetDialogItem(dialog, number, nullptr, &item, nullptr);
    Str255 s;
    CopyCStringToPascal(text, s);
    SetDialogItemText(item, s);
}

// One step of the observer: done once the dialog shows what it waits for (or at
// once without a condition), then the step acts on the dialog.
struct Step {
    std::function<bool(DialogPtr)> ready;
    std::function<void(DialogPtr)> act;
};

class IndiServerDialogTest : public PreferencesTest {
protected:
    void SetUp() override {
        if (!IndiServer::Installed()) GTEST_SKIP() << "indiserver is not installed (Debian package indi-bin)";
        PreferencesTest::SetUp();
        MainObject::quit = false;
        auto host = std::make_unique<ScriptedHost>();
        host_ = host.get();
        InitToolbox(std::move(host), std::make_unique<MonotonicClock>());
        ports.emplace();
        server.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice);
        ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
        std::vector<const char*> argv{"scopecam", "--headless", "--camera", "test"};
        ProgramOptions options;
        std::string error;
        ASSERT_TRUE(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
        app = std::make_unique<MainObject>(options);
        gMainObject = app.get();
        DialogPtr d = GetNewDialog(kIndiServerDialogId, nullptr, kInFront);
        ASSERT_NE(d, nullptr);
        const Point origin = GetDialogWindow(d)->origin;
        for (int16_t item = 1; item <= kStateLine; ++item) {
            Rect box;
            GetDialogItem(d, item, nullptr, nullptr, &box);
            boxes_.push_back(OffsetRectCopy(box, origin.h, origin.v));
        }
        DisposeDialog(d);
    }

    void TearDown() override {
        if (!IndiServer::Installed()) return;
        host_->onWait = nullptr;
        app.reset();
        gMainObject = nullptr;
        MainObject::quit = false;
        ShutdownToolbox();
        ports.reset();
        server.reset();
        PreferencesTest::TearDown();
    }

    void Click(int16_t item) { host_->PushMouseDown(Center(boxes_[static_cast<size_t>(item - 1)])); }

    // Passes of the program's loop until done, at most limit.
    template <typename Condition>
    bool RunUntil(Condition done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            SetEventMask(everyEvent);
            EventRecord event;
            app->WaitForNextEvent(&event);
            app->DoEvent(event);
        }
        return done();
    }

    // Runs the dialog through the steps; a step whose condition does not come within
    // 10 s ends the dialog with Done, so that the test fails instead of hanging.
    // Returns how many steps were taken.
    size_t RunDialog(std::vector<Step> steps, short miscItem = MainObject::kIndiServerItem) {
        size_t next = 0;
        auto since = std::chrono::steady_clock::now();
        host_->onWait = [&] {
            DialogPtr d = GetDialogFromWindow(FrontWindow());
            if (d == nullptr || host_->PendingInput() != 0 || next > steps.size()) return;
            if (next == steps.size() || std::chrono::steady_clock::now() - since > 10s) {
                Click(kDone);
                next = steps.size() + 1;
                return;
            }
            if (steps[next].ready && !steps[next].ready(d)) return;
            steps[next].act(d);
            ++next;
            since = std::chrono::steady_clock::now();
        };
        app->HandleMiscChoice(miscItem);
        host_->onWait = nullptr;
        EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr) << "the dialog is gone";
        return std::min(next, steps.size());
    }

    static std::function<bool(DialogPtr)> Shows(const std::string& state) {
        return [state](DialogPtr d) { return ItemText(d, kStateLine) == state; };
    }

    ScriptedHost* host_ = nullptr;
    std::optional<IsolatedSerialPorts> ports;
    std::optional<IndiServer> server;
    std::unique_ptr<MainObject> app;
    std::vector<Rect> boxes_;
};

TEST_F(IndiServerDialogTest, ConnectsWithoutAClientMadeAtStartShowsTheStateAndDisconnects) {
    ASSERT_EQ(app->GetIndiClient(), nullptr);
    const std::string where = "localhost:" + std::to_string(server->Port());
    std::string firstState, firstField, badState;
    const size_t taken = RunDialog({
        {nullptr,
         [&](DialogPtr d) {
             firstState = ItemText(d, kStateLine);
             firstField = ItemText(d, kServerField);
             SetItemText(d, kServerField, "localhost:99999");
             Click(kConnect);
         }},
        {nullptr,
         [&](DialogPtr d) {
             badState = ItemText(d, kStateLine);
             SetItemText(d, kServerField, where);
             Click(kConnect);
         }},
        {Shows("Connected to " + where), [&](DialogPtr) { Click(kDisconnect); }},
        {Shows("Not connected"), [&](DialogPtr) {}},
    });
    EXPECT_EQ(taken, 4u) << "the dialog never showed the state the step waited for";
    EXPECT_EQ(firstState, "Not connected");
    EXPECT_EQ(firstField, "localhost:7624");
    EXPECT_EQ(badState, "Give HOST or HOST:PORT (port 1 to 65535)");
    ASSERT_NE(app->GetIndiClient(), nullptr) << "Connect made the client";
    EXPECT_EQ(app->GetIndiServerLink()->GetState(), IndiServerLink::State::kNotConnected);
    std::string kept;
    EXPECT_TRUE(PrefFile().ReadIndiServer(kept));
    EXPECT_EQ(kept, where);
}

// The next dialog offers the server kept; Connect there reaches it and the devices of
// the server become known to the program.
TEST_F(IndiServerDialogTest, TheKeptServerIsOfferedAndItsDevicesBecomeKnown) {
    const std::string where = "localhost:" + std::to_string(server->Port());
    PrefFile().WriteIndiServer(where);
    std::string field;
    const size_t taken = RunDialog({
        {nullptr,
         [&](DialogPtr d) {
             field = ItemText(d, kServerField);
             Click(kConnect);
         }},
        {Shows("Connected to " + where), [&](DialogPtr) {}},
    });
    EXPECT_EQ(taken, 2u);
    EXPECT_EQ(field, where);
    ASSERT_NE(app->GetIndiDevices(), nullptr);
    RunUntil([&] { return !app->GetIndiDevices()->GuidingDevices().empty(); }, 10s);
    EXPECT_EQ(app->GetIndiDevices()->GuidingDevices(), std::vector<std::string>{kDevice});
}

// The port dialog lists the server's guiding device after the serial ports (none
// here): given the mount function there, it takes it and an arrow moves it; given
// nothing in the next dialog, it gives the function up.
TEST_F(IndiServerDialogTest, ThePortDialogListsTheGuidingDeviceAndGivesItTheMountFunction) {
    app->ConnectIndi("localhost", server->Port());
    ASSERT_TRUE(RunUntil([&] { return !app->GetIndiDevices()->GuidingDevices().empty(); }, 10s));
    DialogPtr layout = GetNewDialog(SerialInterface::kPortDialogId, nullptr, kInFront);
    ASSERT_NE(layout, nullptr);
    const Point origin = GetDialogWindow(layout)->origin;
    Rect popup, ok;
    GetDialogItem(layout, 3, nullptr, nullptr, &popup);
    GetDialogItem(layout, 1, nullptr, nullptr, &ok);
    DisposeDialog(layout);
    popup = OffsetRectCopy(popup, origin.h, origin.v);
    ok = OffsetRectCopy(ok, origin.h, origin.v);
    MenuHandle uses = GetMenu(kPortUseMenuId);
    ASSERT_NE(uses, nullptr);
    SerialInterface* serial = app->GetSerialInterface();

    // Row 0 is the device: its pop-up is dragged from "Not used" to the mount.
    std::vector<std::string> listed;
    int16_t shownValue = 0;
    bool asked = false;
    host_->onWait = [&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        if (d == nullptr || asked) return;
        asked = true;
        listed = serial->GetIndiPortRows();
        ControlHandle control = nullptr;
        GetDialogItem(d, 3, nullptr, &control, nullptr);
        shownValue = GetControlValue(control);
        host_->ScriptDrag(Center(popup), Center(GetPopUpItemRect(uses, popup.top, popup.left, SerialInterface::kNoFtn,
                                                                 SerialInterface::kAutoGuideFtn)));
        host_->PushMouseDown(Center(ok));
    };
    app->HandleMiscChoice(1);
    host_->onWait = nullptr;
    EXPECT_EQ(listed, std::vector<std::string>{kDevice});
    EXPECT_EQ(shownValue, SerialInterface::kNoFtn);
    EXPECT_EQ(app->GetIndiMount()->GetDeviceName(), kDevice);
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->HoldsMount(); }, 10s)) << "the device never took the mount";
    host_->PushKeyDown(kRightArrowCharCode);
    RunUntil([&] { return host_->PendingInput() == 0; }, 1s);
    EXPECT_TRUE(serial->GetGuidingEW());
    RunUntil([] { return false; }, 500ms);
    EXPECT_EQ(server->Get(std::string(kDevice) + ".TELESCOPE_MOTION_WE.MOTION_EAST"), "On");
    host_->PushKeyUp(kRightArrowCharCode);
    RunUntil([&] { return host_->PendingInput() == 0; }, 1s);

    // The next dialog shows the device holding the mount; "Not used" releases it.
    asked = false;
    host_->onWait = [&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        if (d == nullptr || asked) return;
        asked = true;
        ControlHandle control = nullptr;
        GetDialogItem(d, 3, nullptr, &control, nullptr);
        shownValue = GetControlValue(control);
        host_->ScriptDrag(Center(popup), Center(GetPopUpItemRect(uses, popup.top, popup.left,
                                                                 SerialInterface::kAutoGuideFtn, SerialInterface::kNoFtn)));
        host_->PushMouseDown(Center(ok));
    };
    app->HandleMiscChoice(1);
    host_->onWait = nullptr;
    EXPECT_EQ(shownValue, SerialInterface::kAutoGuideFtn);
    EXPECT_EQ(app->GetIndiMount()->GetDeviceName(), "");
    EXPECT_FALSE(app->GetIndiMount()->HoldsMount());
    RunUntil([] { return false; }, 500ms);
    EXPECT_EQ(server->Get(std::string(kDevice) + ".TELESCOPE_MOTION_WE.MOTION_EAST"), "Off");
}

}  // namespace
