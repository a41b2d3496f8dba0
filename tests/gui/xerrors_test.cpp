// The desktop host on a real (virtual) X display survives the errors the X server
// reports about requests on a window that has just gone: each kind is told once on
// standard error, and the session goes on taking input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/SdlX11Connection.h"
#include "tests/gui/DesktopFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XRequests.h"

namespace {

// What the process writes to standard error while it lives.
class CapturedErrors {
public:
    CapturedErrors() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~CapturedErrors() { Restore(); }

    std::string Text() {
        Restore();
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    TempFolder folder_{"scopecam-xerrors"};
    std::string path_ = folder_ / "stderr";
    int saved_ = -1;
};

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

using XErrorsTest = DesktopTest;

TEST_F(XErrorsTest, RequestsAboutAWindowThatHasGoneAreSurvivedAndToldOnce) {
    WindowPtr keep = OpenWindow(MakeRect(100, 100, 300, 250), "Keep");
    WindowPtr menu = OpenWindow(MakeRect(400, 100, 520, 260), "Menu", false, false, false, WindowRole::kPopup);
    Settle();
    SDL_Window* connection = host().DesktopWindow(keep);
    const unsigned long gone = X11WindowIdOf(host().DesktopWindow(menu));
    ASSERT_NE(gone, 0u);
    // The pull-down closes, as when a menu is chosen, and its window is destroyed.
    DisposeWindow(menu);
    Settle();

    const unsigned long before = SurvivedDisplayErrors();
    CapturedErrors errors;
    ASSERT_TRUE(SendEventToXWindow(connection, gone));
    ASSERT_TRUE(SendEventToXWindow(connection, gone));
    ASSERT_TRUE(MapXWindow(connection, gone));
    ASSERT_TRUE(FillXDrawable(connection, gone));
    Settle();
    const std::string told = errors.Text();
    EXPECT_EQ(SurvivedDisplayErrors() - before, 4u) << told;
    // One line for the bad window (the first request that met it), one for the bad
    // drawable.
    EXPECT_EQ(CountOf(told, "\n"), 2) << told;
    EXPECT_EQ(CountOf(told, "X_SendEvent"), 1) << told;
    EXPECT_EQ(CountOf(told, "X_MapWindow"), 0) << told;
    EXPECT_EQ(CountOf(told, "X_PolyFillRectangle"), 1) << told;
    EXPECT_EQ(CountOf(told, "scopecam: the display refused"), 2) << told;

    // The session goes on: a click in the window left comes through as before.
    ASSERT_TRUE(Xdotool({"mousemove", "150", "200", "click", "1"}));
    auto down = WaitFor(mouseDown);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->where, GlobalPt(150, 200));
    DisposeWindow(keep);
}

}  // namespace
