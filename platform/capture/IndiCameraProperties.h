// What an INDI camera offers, as its driver reported it: every property with its
// latest values, and the rows of the camera settings dialog made from its number and
// switch properties (each element of a number a slider, a one-of-many switch a
// pop-up, a lone switch a check box). Rows are kept to what fits a dialog: the
// camera's main settings first (gain, offset, binning, cooling, frame type), then the
// other writable numbers and switches of its main and image groups. Properties that
// would break the capture (frame size, transfer format, compression, streaming,
// uploads, the connection) are left out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CameraControl.h"
#include "platform/services/IndiClient.h"

struct IndiProperty {
    IndiEvent::Type type = IndiEvent::Type::kOther;
    std::string label;
    std::string group;
    bool writable = false;
    bool oneOfMany = false;
    IndiState state = IndiState::kIdle;
    std::vector<IndiElement> elements;
};

// What a dialog row changes: a number element (the row's value divided by scale), a
// one-of-many switch (the row's value is the index of the element switched on), or
// a lone switch.
struct IndiControlTarget {
    std::string property;
    std::string element;
    double scale = 1.0;
    CameraControlKind kind = CameraControlKind::kSlider;
};

class IndiCameraProperties {
public:
    // The most rows the dialog gets from the driver's properties.
    static constexpr size_t kMostRows = 14;
    // Ids of the driver's rows start here; smaller ones are the caller's.
    static constexpr uint32_t kFirstId = 100;

    // Keeps a property's definition or new values, or forgets it.
    void Note(const IndiEvent& event);
    void Clear() { properties.clear(); }
    const IndiProperty* Find(const std::string& property) const;
    std::optional<double> Number(const std::string& property, const std::string& element) const;
    std::optional<std::string> Text(const std::string& property, const std::string& element) const;
    // Whether the switch element is on; false when there is none.
    bool SwitchOn(const std::string& property, const std::string& element) const;

    // The dialog's rows for the driver's properties, and what each changes.
    std::vector<CameraControl> Controls();
    const IndiControlTarget* TargetOf(uint32_t id) const;
    // Keeps a value sent to the driver, so that the dialog shows it at once.
    void NoteSent(const IndiControlTarget& target, int32_t value);

private:
    uint32_t IdOf(const std::string& key);
    void AddNumberRows(const std::string& name, const IndiProperty& property, std::vector<CameraControl>& rows);
    void AddSwitchRow(const std::string& name, const IndiProperty& property, std::vector<CameraControl>& rows);
    // The properties that make rows, in the order they are shown.
    std::vector<std::string> RowProperties() const;

    std::map<std::string, IndiProperty> properties;
    // The order the driver defined them in.
    std::vector<std::string> defined;
    std::map<std::string, uint32_t> ids;
    std::map<uint32_t, IndiControlTarget> targets;
};

// The factor that makes a number of the given step and range whole: 1, 10, 100 or
// 1000.
double IndiNumberScale(double step, double minimum, double maximum);
