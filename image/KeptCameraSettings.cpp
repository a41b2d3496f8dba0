/*
 * Keeps camera control values in the preferences under the camera's card name and gives them back
 * later. UsableKeptValues reads a kept value for each writable control the source lists, fits it
 * with UsableKeptValue, and drops those that cannot fit. ApplyKeptCameraSettings then sets them
 * through SetValues, which adds the names taken to the outcome and returns the refused values for
 * one more pass.
 */
#include "image/KeptCameraSettings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/PrefFile.h"
#include "platform/capture/CaptureSource.h"

namespace {

struct PendingValue {
    CameraControl control;
    int32_t value = 0;
};

// The kept values the camera's present controls can take, in the camera's order (a
// mode control comes before the controls it frees).
std::vector<PendingValue> UsableKeptValues(CaptureSource& source) {
    PrefFile prefs;
    const std::string card = source.CardName();
    std::vector<PendingValue> pending;
    for (const CameraControl& c : source.Controls()) {
        if (c.readOnly) continue;
        int32_t kept = 0;
        // A control with nothing kept for this card is skipped.
        if (!prefs.ReadCameraControl(card, c.name, kept)) continue;
        std::optional<int32_t> value = UsableKeptValue(c, kept);
        if (value) pending.push_back({c, *value});
    }
    return pending;
}

// Sets each value, and returns those the camera refused.
std::vector<PendingValue> SetValues(CaptureSource& source, const std::vector<PendingValue>& values,
                                    KeptSettingsOutcome& outcome) {
    std::vector<PendingValue> refused;
    for (const PendingValue& p : values) {
        if (source.SetControl(p.control.id, p.value))
            outcome.applied.push_back(p.control.name);
        else
            refused.push_back(p);
    }
    return refused;
}

}  // namespace

void KeepCameraSettings(const CaptureSource& source, const std::vector<CameraControl>& changed) {
    std::vector<std::pair<std::string, int32_t>> values;
    for (const CameraControl& c : changed) values.emplace_back(c.name, c.value);
    PrefFile().WriteCameraControls(source.CardName(), values);
}

std::optional<int32_t> UsableKeptValue(const CameraControl& control, int32_t kept) {
    switch (control.kind) {
        case CameraControlKind::kPopup: {
            const bool offered = std::any_of(control.choices.begin(), control.choices.end(),
                                             [kept](const CameraControlChoice& c) { return c.value == kept; });
            // A popup takes a kept value only while it is still among its choices; it is never
            // rounded.
            if (!offered) return std::nullopt;
            return kept;
        }
        case CameraControlKind::kSlider:
        case CameraControlKind::kCheckBox:
            break;
    }
    // An empty range cannot take any value.
    if (control.maximum < control.minimum) return std::nullopt;
    const int64_t within = std::clamp<int64_t>(kept, control.minimum, control.maximum);
    // A step of zero or less counts as 1.
    const int64_t step = std::max<int32_t>(control.step, 1);
    // Rounds to the nearest step counted from minimum, halves going up, in 64 bits so the sum
    // cannot overflow: with minimum 0 and step 10, 14 gives 10 and 15 gives 20.
    const int64_t stepped = control.minimum + (within - control.minimum + step / 2) / step * step;
    // Rounding up can pass the maximum (maximum 255, step 10, kept 300: 260), so the value is
    // brought back to 255, even off the steps.
    return static_cast<int32_t>(std::min<int64_t>(stepped, control.maximum));
}

KeptSettingsOutcome ApplyKeptCameraSettings(CaptureSource& source) {
    KeptSettingsOutcome outcome;
    std::vector<PendingValue> pending = UsableKeptValues(source);
    if (pending.empty()) return outcome;
    pending = SetValues(source, pending, outcome);
    // The second pass runs only when the first set something, since otherwise no mode could have
    // changed.
    if (!pending.empty() && !outcome.applied.empty()) pending = SetValues(source, pending, outcome);
    for (const PendingValue& p : pending) outcome.refused.push_back(p.control.name + " " + std::to_string(p.value));
    return outcome;
}
