// The whole program on the desktop host, on an Xvfb display of the test's own, with
// the loop's passes run by the test as Run makes them.
#pragma once

#include <chrono>
#include <memory>

#include "app/MainObject.h"
#include "tests/gui/DesktopFixture.h"

class ProgramDesktopTest : public DesktopTest {
protected:
    // Builds the application object as main does (gMainObject set).
    void StartProgram(const ProgramOptions& options) {
        MainObject::quit = false;
        app_ = std::make_unique<MainObject>(options);
        gMainObject = app_.get();
    }

    // The program on the simulated sky, its first passes run (after the fixture's
    // own SetUp, when that went well).
    void StartOnTheSimulatedSky() {
        if (IsSkipped() || HasFatalFailure()) return;
        ProgramOptions options;
        options.camera = "sim";
        StartProgram(options);
        RunPasses(std::chrono::milliseconds(300));
    }

    void TearDown() override {
        app_.reset();
        gMainObject = nullptr;
        MainObject::quit = false;
        DesktopTest::TearDown();
    }

    // One pass of the program's loop, as Run makes it.
    void Pass() {
        SetEventMask(everyEvent);
        EventRecord event;
        WaitNextEvent(everyEvent, &event, static_cast<uint32_t>(app_->GetEventPause()), nullptr);
        app_->DoEvent(event);
    }
    void RunPasses(std::chrono::milliseconds howLong) {
        const auto end = std::chrono::steady_clock::now() + howLong;
        while (std::chrono::steady_clock::now() < end) Pass();
    }

    std::unique_ptr<MainObject> app_;
};
