// The level tables kept between frames: a change of any one setting (any cutoff or
// gamma of any channel) gives the tables of the new settings, and going back gives
// the old ones again, never the tables of settings seen before.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "processing/LevelTablesCache.h"

namespace {

struct Settings {
    std::array<int, 4> dark{10, 20, 5, 0};
    std::array<int, 4> light{240, 200, 255, 230};
    std::array<double, 4> gammas{0.8, 1.0, 1.3, 0.6};
};

// The tables as LevelRemapTables builds them, compared entry by entry.
void ExpectTablesOf(const std::optional<levels::RemapTables>& got, const Settings& s, const char* what) {
    const std::optional<levels::RemapTables> want =
        LevelRemapTables(levels::kLevels, s.dark.data(), s.light.data(), s.gammas.data());
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (!want) return;
    EXPECT_EQ(got->colour.red, want->colour.red) << what;
    EXPECT_EQ(got->colour.green, want->colour.green) << what;
    EXPECT_EQ(got->colour.blue, want->colour.blue) << what;
    EXPECT_EQ(got->remapValues, want->remapValues) << what;
    EXPECT_EQ(got->value, want->value) << what;
    EXPECT_EQ(got->scales.multiplier, want->scales.multiplier) << what;
    EXPECT_EQ(got->scales.newValue, want->scales.newValue) << what;
}

TEST(LevelTablesCache, EverySettingChangeGivesTheNewSettingsTablesAndBackAgain) {
    LevelTablesCache cache;
    const Settings base;
    ExpectTablesOf(cache.TablesFor(base.dark.data(), base.light.data(), base.gammas.data()), base, "first");
    for (int channel = 0; channel < 4; ++channel) {
        for (int which = 0; which < 3; ++which) {
            Settings changed = base;
            if (which == 0) changed.dark[channel] += 7;
            if (which == 1) changed.light[channel] -= 9;
            if (which == 2) changed.gammas[channel] *= 1.25;
            SCOPED_TRACE(testing::Message() << "channel " << channel << ", setting " << which);
            ExpectTablesOf(cache.TablesFor(changed.dark.data(), changed.light.data(), changed.gammas.data()), changed,
                           "changed");
            ExpectTablesOf(cache.TablesFor(base.dark.data(), base.light.data(), base.gammas.data()), base, "back");
        }
    }
}

// Neutral settings have no tables at all (the frame keeps its bytes), also after
// settings that had them.
TEST(LevelTablesCache, NeutralSettingsAfterOthersGiveNoTables) {
    LevelTablesCache cache;
    const Settings adjusted;
    Settings neutral;
    neutral.dark = {0, 0, 0, 0};
    neutral.light = {255, 255, 255, 255};
    neutral.gammas = {1.0, 1.0, 1.0, 1.0};
    EXPECT_TRUE(cache.TablesFor(adjusted.dark.data(), adjusted.light.data(), adjusted.gammas.data()).has_value());
    EXPECT_FALSE(cache.TablesFor(neutral.dark.data(), neutral.light.data(), neutral.gammas.data()).has_value());
    EXPECT_TRUE(cache.TablesFor(adjusted.dark.data(), adjusted.light.data(), adjusted.gammas.data()).has_value());
}

}  // namespace
