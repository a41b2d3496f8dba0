/*
 * Builds the level remap tables only when a dark cutoff, light cutoff or gamma differs from the
 * last build's, and otherwise returns the stored tables.
 */
#include "processing/LevelTablesCache.h"

#include <algorithm>

bool LevelTablesCache::SameSettings(const int* darkCutoffs, const int* lightCutoffs, const double* gammas) const {
    // False before the first build, so the first call always builds; four entries are read through
    // each pointer.
    return filled_ && std::equal(darkCutoffs_.begin(), darkCutoffs_.end(), darkCutoffs) &&
           std::equal(lightCutoffs_.begin(), lightCutoffs_.end(), lightCutoffs) &&
           std::equal(gammas_.begin(), gammas_.end(), gammas);
}

const std::optional<levels::RemapTables>& LevelTablesCache::TablesFor(const int* darkCutoffs, const int* lightCutoffs,
                                                                      const double* gammas) {
    if (!SameSettings(darkCutoffs, lightCutoffs, gammas)) {
        tables_ = LevelRemapTables(levels::kLevels, darkCutoffs, lightCutoffs, gammas);
        // These copies are what the next call compares against.
        std::copy(darkCutoffs, darkCutoffs + 4, darkCutoffs_.begin());
        std::copy(lightCutoffs, lightCutoffs + 4, lightCutoffs_.begin());
        std::copy(gammas, gammas + 4, gammas_.begin());
        filled_ = true;
    }
    return tables_;
}
