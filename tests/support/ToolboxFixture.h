// A test fixture that starts the toolbox on the headless host and a virtual clock, with
// the preferences in a configuration folder of the test's own: nothing one test saves
// reaches the next (tests of one program share the preferences kept in memory) or the
// user's own preferences.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/Toolbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "tests/support/PreferencesFixture.h"

class ToolboxTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        auto host = std::make_unique<HeadlessHost>();
        auto clock = std::make_unique<VirtualClock>();
        host_ = host.get();
        clock_ = clock.get();
        InitToolbox(std::move(host), std::move(clock));
    }
    void TearDown() override {
        ShutdownToolbox();
        PreferencesTest::TearDown();
    }

    HeadlessHost& host() { return *host_; }
    VirtualClock& clock() { return *clock_; }

private:
    HeadlessHost* host_ = nullptr;
    VirtualClock* clock_ = nullptr;
};
