// An exception that reaches main ends the run as a quit would: the application object
// is destroyed all the same (the mount stops), one line says what went wrong, and the
// exit status is 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "app/UncaughtException.h"
#include "tests/support/ObservingFixture.h"

namespace {

// What was written to a temporary file standing in for standard error.
std::string Written(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

class UncaughtExceptionTest : public ObservingTest {
protected:
    void SetUp() override {
        ObservingTest::SetUp();
        errors_ = std::tmpfile();
        ASSERT_NE(errors_, nullptr);
    }
    void TearDown() override {
        if (errors_ != nullptr) std::fclose(errors_);
        delete gMainObject;  // only when a case failed to end it
        gMainObject = nullptr;
        ObservingTest::TearDown();
    }

    // The program as main makes it, its mount on a pseudo terminal moving north as
    // the up arrow is held.
    PseudoTerminal& StartWithMountMoving() {
        PseudoTerminal& mount = AddTerminalPort("mount");
        gMainObject = new MainObject(TestPatternOptions());
        SerialInterface& serial = *gMainObject->GetSerialInterface();
        EXPECT_EQ(serial.BeginPortConfiguration(), 1);
        const std::vector<int32_t> functions{SerialInterface::kAutoGuideFtn};
        serial.FinishPortConfiguration(&functions);
        mount.ReadAvailable();
        EventRecord up;
        up.what = keyDown;
        up.message = kUpArrowCharCode;
        gMainObject->DoEvent(up);
        EXPECT_EQ(mount.ReadAvailable(), "#:RG##:Mn#");
        return mount;
    }

    std::FILE* errors_ = nullptr;
};

TEST_F(UncaughtExceptionTest, TheProgramIsDestroyedTheMountStopsAndOneLineSaysWhy) {
    PseudoTerminal& mount = StartWithMountMoving();
    MainObject* app = gMainObject;
    const int status =
        EndRunAfterException(std::make_exception_ptr(std::runtime_error("the frame buffer went away")), app, errors_);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(app, nullptr);
    gMainObject = nullptr;  // destroyed through app
    EXPECT_EQ(mount.ReadAvailable(), "#:Qn#");
    EXPECT_EQ(Written(errors_), "scopecam: the frame buffer went away\n");
}

TEST_F(UncaughtExceptionTest, TheLineNamesWhatWasThrown) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        const char* line;
    };
    const Case cases[] = {
        {"allocation failure", std::make_exception_ptr(std::bad_alloc()), "scopecam: std::bad_alloc\n"},
        {"not a std::exception", std::make_exception_ptr(42), "scopecam: unknown error\n"},
        {"nothing at all", nullptr, "scopecam: unknown error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* errors = std::tmpfile();
        ASSERT_NE(errors, nullptr);
        // Thrown before the application object was made: there is nothing to destroy.
        MainObject* none = nullptr;
        EXPECT_EQ(EndRunAfterException(c.error, none, errors), 1);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(Written(errors), c.line);
        std::fclose(errors);
    }
}

}  // namespace
