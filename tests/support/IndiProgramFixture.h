// The whole program on a real INDI server: the application object built from a command
// line on the headless host and the real clock, its preferences in a folder of their
// own, the serial ports out of reach, and the server (started by each test with the
// drivers it needs) stopped when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainObject.h"
#include "app/ProgramOptions.h"
#include "platform/Events.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "tests/support/IndiServer.h"
#include "tests/support/IsolatedSerialPorts.h"
#include "tests/support/PreferencesFixture.h"

// A command line read as main reads it.
inline ProgramOptions ParsedCommandLine(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"scopecam"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    ProgramOptions options;
    std::string error;
    EXPECT_TRUE(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    return options;
}

class IndiProgramFixture : public PreferencesTest {
protected:
    void SetUp() override {
        if (!IndiServer::Installed()) GTEST_SKIP() << "indiserver is not installed (Debian package indi-bin)";
        PreferencesTest::SetUp();
        MainObject::quit = false;
        auto host = std::make_unique<HeadlessHost>();
        host_ = host.get();
        InitToolbox(std::move(host), std::make_unique<MonotonicClock>());
        ports.emplace();
    }

    void TearDown() override {
        if (!IndiServer::Installed()) return;
        Quit();
        ShutdownToolbox();
        ports.reset();
        server.reset();
        PreferencesTest::TearDown();
    }

    void StartProgram(const std::vector<std::string>& args) {
        app = std::make_unique<MainObject>(ParsedCommandLine(args));
        gMainObject = app.get();
    }

    // The end of the run, as main ends it.
    void Quit() {
        app.reset();
        gMainObject = nullptr;
        MainObject::quit = false;
    }

    // One pass of the program's own loop (its wait sleeps on the real clock).
    void Pass() {
        SetEventMask(everyEvent);
        EventRecord event;
        app->WaitForNextEvent(&event);
        app->DoEvent(event);
    }

    // Passes until done says so (true) or the time is up (false).
    template <typename Condition>
    bool PassUntil(Condition done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Pass();
            if (done()) return true;
        }
        return false;
    }
    void PassFor(std::chrono::milliseconds time) {
        PassUntil([] { return false; }, time);
    }

    HeadlessHost* host_ = nullptr;
    std::optional<IsolatedSerialPorts> ports;
    std::optional<IndiServer> server;
    std::unique_ptr<MainObject> app;
};
