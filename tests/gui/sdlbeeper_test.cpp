// The system beep's tone, the beep on a sound output that writes to a file or on none
// at all (no display needed), and on the desktop without a sound device: no word from
// the audio library on standard error, and the menu bar flashes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/NightPalette.h"
#include "platform/host/SdlBeeper.h"
#include "tests/gui/DesktopFixture.h"

namespace {

TEST(SdlBeeper, ToneIsShortAndStartsAndEndsWithoutAClick) {
    const int rate = 44100;
    std::vector<int16_t> tone = SdlBeeper::MakeTone(rate, 660, 150);
    ASSERT_EQ(tone.size(), size_t(rate * 150 / 1000));
    EXPECT_LE(std::abs(tone.front()), 1);
    EXPECT_LE(std::abs(tone.back()), 50);
    int peak = 0;
    for (int16_t s : tone) peak = std::max(peak, std::abs(int(s)));
    // Loud enough to hear, far from clipping.
    EXPECT_GT(peak, 6000);
    EXPECT_LT(peak, 12000);
    // 660 Hz: the sign changes about 2 x 660 times a second.
    int crossings = 0;
    for (size_t i = 1; i < tone.size(); ++i) crossings += (tone[i - 1] < 0) != (tone[i] < 0);
    EXPECT_NEAR(crossings, 2 * 660 * 150 / 1000, 4);
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(SdlBeeper, BeepPlaysTheToneOnTheSoundOutput) {
    // SDL's "disk" output writes what it plays to a file, in real time.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("scopecam-beep-" + std::to_string(getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    {
        SdlBeeper beeper;
        beeper.Beep();
        ASSERT_TRUE(beeper.HasSound());
        // 0.3 s of 16-bit mono at 44100 Hz covers the whole tone.
        const auto wanted = std::uintmax_t(44100 * 2 * 3 / 10);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::error_code ec;
        while (std::filesystem::file_size(file, ec) < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> played(44100);
    in.read(reinterpret_cast<char*>(played.data()), std::streamsize(played.size() * 2));
    played.resize(size_t(in.gcount() / 2));
    std::filesystem::remove(file);
    int peak = 0;
    for (int16_t s : played) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 6000) << played.size() << " samples played";
}

TEST(SdlBeeper, WithoutSoundBeepsAreSilentAndHarmless) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-output");
    SdlBeeper beeper;
    EXPECT_EQ(beeper.Beep(), BeepSound::kNoSoundDevice);
    EXPECT_EQ(beeper.Beep(), BeepSound::kNoSoundDevice);
    EXPECT_FALSE(beeper.HasSound());
}

// A machine whose ALSA knows no sound card, whatever this one has: SDL's ALSA output
// with a configuration whose default device names a card that does not exist. ALSA
// says so on standard error unless told otherwise.
class NoSoundCard {
public:
    NoSoundCard()
        : folder_(std::filesystem::temp_directory_path() / ("scopecam-nocard-" + std::to_string(getpid()))),
          driver_("SDL_AUDIODRIVER", "alsa"),
          config_("ALSA_CONFIG_PATH", (folder_ / "asound.conf").string()) {
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "asound.conf") << "pcm.!default { type hw card \"scopecam-no-such-card\" }\n";
    }
    ~NoSoundCard() { std::filesystem::remove_all(folder_); }

private:
    std::filesystem::path folder_;
    ScopedEnv driver_;
    ScopedEnv config_;
};

TEST(SdlBeeper, WithoutASoundCardTheAudioLibrarySaysNothing) {
    NoSoundCard noCard;
    SdlBeeper beeper;
    ::testing::internal::CaptureStderr();
    const BeepSound first = beeper.Beep();
    const BeepSound second = beeper.Beep();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(first, BeepSound::kNoSoundDevice);
    EXPECT_EQ(second, BeepSound::kNoSoundDevice);
    EXPECT_FALSE(beeper.HasSound());
}

using SdlBeepDesktopTest = DesktopTest;

// The program's beep on the desktop of a machine without sound: nothing on standard
// error, and the menu bar flashes in its place.
TEST_F(SdlBeepDesktopTest, WithoutASoundCardTheBeepFlashesTheMenuBarQuietly) {
    NoSoundCard noCard;
    RegisterMenuTemplate({1, "File", {{"Quit", 'Q'}}});
    RegisterMenuBarTemplate(1, {1});
    SetMenuBar(GetNewMBar(1));
    WindowPtr bar = nullptr;
    for (WindowPtr w = FirstWindow(); w != nullptr; w = NextWindow(w))
        if (w->role == WindowRole::kMenuBar) bar = w;
    ASSERT_NE(bar, nullptr);
    const auto redAt = [bar](int h, int v) { return bar->pixMap.baseAddr[v * bar->pixMap.RowBytes() + 4 * h + 1]; };
    EXPECT_EQ(redAt(1000, 5), 0);

    ::testing::internal::CaptureStderr();
    SysBeep(1);
    SysBeep(1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(MenuBarFlashing());
    EXPECT_EQ(redAt(1000, 5), night::kHighlight.red >> 8);
}

}  // namespace
