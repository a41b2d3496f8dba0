// The level remap's tables for the last level settings seen. Building them takes a
// power for every entry of four tables, and the settings change only when the
// observer moves a slider, so every frame after that reuses the same tables.
#pragma once

#include <array>
#include <optional>

#include "processing/ImageProcs.h"

class LevelTablesCache {
public:
    // The tables LevelRemapTables gives for these settings (256 levels; four entries
    // each: value, red, green, blue), built anew only when a setting differs from the
    // last call's.
    const std::optional<levels::RemapTables>& TablesFor(const int* darkCutoffs, const int* lightCutoffs,
                                                        const double* gammas);

private:
    bool SameSettings(const int* darkCutoffs, const int* lightCutoffs, const double* gammas) const;

    bool filled_ = false;
    std::array<int, 4> darkCutoffs_{};
    std::array<int, 4> lightCutoffs_{};
    std::array<double, 4> gammas_{};
    std::optional<levels::RemapTables> tables_;
};
