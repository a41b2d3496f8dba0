// The camera settings the observer made, kept in the preferences for each camera by
// its card name and given back to the same camera when it is opened in a later run.
// Another camera's settings are never given to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CameraControl.h"

class CaptureSource;

// Keeps the values of these controls (as the settings dialog returns them) for the
// source's camera.
void KeepCameraSettings(const CaptureSource& source, const std::vector<CameraControl>& changed);

// What the camera was given back: the names of the controls it took, and of those it
// refused (each with the value refused, "Exposure 300").
struct KeptSettingsOutcome {
    std::vector<std::string> applied;
    std::vector<std::string> refused;
};

// Gives the source's camera the values kept for it. A kept value is brought within the
// control's present range and onto its steps; a choice the control no longer offers,
// and a control the camera no longer has or does not let change, are left alone. A
// value refused is tried once more after the others (a mode set meanwhile may allow
// it) and then reported in the outcome.
KeptSettingsOutcome ApplyKeptCameraSettings(CaptureSource& source);

// The value a control can take for a kept value, or nothing when it cannot take it.
std::optional<int32_t> UsableKeptValue(const CameraControl& control, int32_t kept);
