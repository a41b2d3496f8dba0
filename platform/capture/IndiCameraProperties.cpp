/*
 * Keeps every property an INDI driver reports, fed by Note from define, update and remove events,
 * and turns its writable number and switch properties into settings dialog rows. Controls asks
 * RowProperties for the names in display order, builds a slider, pop-up or check-box row for each,
 * and records in targets what each row id changes, which TargetOf looks up when a row is changed.
 * Ids come from IdOf; the ids map is never cleared, so a key keeps its id across calls to Controls
 * and Clear. NoteSent writes a sent value back into the kept elements, so the next Controls shows
 * it.
 */
#include "platform/capture/IndiCameraProperties.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The main settings of a camera, shown first when it has them.
const char* const kMainSettings[] = {"CCD_GAIN",        "CCD_OFFSET",      "CCD_CONTROLS",   "CCD_BINNING",
                                     "CCD_TEMPERATURE", "CCD_COOLER",      "CCD_FRAME_TYPE", "CCD_CAPTURE_FORMAT"};
// The groups whose other writable properties are camera settings.
const char* const kSettingGroups[] = {"Main Control", "Image Settings", "Controls"};
// Never rows: the exposure (a row of the camera's own), and what would break the
// capture or is no camera setting.
const std::set<std::string> kLeftOut = {
    "CONNECTION",        "CCD_EXPOSURE",       "CCD_ABORT_EXPOSURE", "CCD_FRAME",       "CCD_FRAME_RESET",
    "CCD_TRANSFER_FORMAT", "CCD_COMPRESSION",  "CCD_VIDEO_STREAM",   "UPLOAD_MODE",     "UPLOAD_SETTINGS",
    "CCD_FAST_TOGGLE",   "CCD_FAST_COUNT",     "CONFIG_PROCESS",     "DEBUG",           "SIMULATION",
    "POLLING_PERIOD",    "ACTIVE_DEVICES",     "CCD_DIRECTORY_TOGGLE", "CCD_DIRECTORY_LOCATION", "WCS_CONTROL",
    "CCD_STREAM_FRAME",  "RECORD_STREAM",      "DRIVER_INFO",        "CCD_TEMP_RAMP",   "GUIDER_EXPOSURE",
    "GUIDER_ABORT_EXPOSURE"};

bool InSettingGroup(const IndiProperty& p) {
    return std::any_of(std::begin(kSettingGroups), std::end(kSettingGroups),
                       [&](const char* group) { return p.group == group; });
}

// A row needs a writable property outside kLeftOut with at least one element. Numbers always
// qualify; switches qualify only when one-of-many (a pop-up) or of a single element (a check box),
// so a many-of-many switch with several elements makes no row.
bool MakesRows(const std::string& name, const IndiProperty& p) {
    if (!p.writable || kLeftOut.contains(name) || p.elements.empty()) return false;
    if (p.type == IndiEvent::Type::kNumber) return true;
    return p.type == IndiEvent::Type::kSwitch && (p.oneOfMany || p.elements.size() == 1);
}

// Rounds to the nearest whole number, clamped to ±2e9 so that the cast stays inside int32_t; e.g.
// 0.25 at scale 100 gives 25.
int32_t ScaledWhole(double value, double scale) {
    const double scaled = std::round(value * scale);
    return static_cast<int32_t>(std::clamp(scaled, -2.0e9, 2.0e9));
}

std::string LabelOf(const std::string& label, const std::string& name) { return label.empty() ? name : label; }

}  // namespace

// A hundredth of the range stands in for a step of 0 or less. The loop multiplies by 10 until one
// unit reaches 1, stopping at 1000; the 1e-9 lets a product a rounding error below 1 count as 1.
// E.g. step 0.05 gives 0.5 at 10 and 5 at 100, so 100; step 0.0001 stops at 1000.
double IndiNumberScale(double step, double minimum, double maximum) {
    if (step >= 1.0 || maximum - minimum >= 1000.0) return 1.0;
    double scale = 1.0;
    const double unit = step > 0.0 ? step : (maximum - minimum) / 100.0;
    while (scale < 1000.0 && unit * scale < 1.0 - 1e-9) scale *= 10.0;
    return scale;
}

void IndiCameraProperties::Note(const IndiEvent& event) {
    using Kind = IndiEvent::Kind;
    // Removal forgets only the property: its name stays in defined, and its ids and targets stay;
    // RowProperties skips names no longer kept.
    if (event.kind == Kind::kPropertyRemoved) {
        properties.erase(event.property);
        return;
    }
    if (event.kind != Kind::kPropertyDefined && event.kind != Kind::kPropertyUpdated) return;
    // An update of a property not yet known creates it with the update's metadata. A redefinition
    // refreshes type, label, group, writable and oneOfMany, while a plain update changes only
    // state and elements. A property removed and defined again is appended to defined a second
    // time, which RowProperties deduplicates.
    auto [at, fresh] = properties.try_emplace(event.property);
    IndiProperty& p = at->second;
    if (fresh || event.kind == Kind::kPropertyDefined) {
        if (fresh) defined.push_back(event.property);
        p.type = event.type;
        p.label = event.label;
        p.group = event.group;
        p.writable = event.writable;
        p.oneOfMany = event.oneOfMany;
    }
    p.state = event.state;
    // A BLOB's bytes are the camera's to take; its elements are not kept.
    if (event.type != IndiEvent::Type::kBlob) p.elements = event.elements;
}

const IndiProperty* IndiCameraProperties::Find(const std::string& property) const {
    auto at = properties.find(property);
    return at == properties.end() ? nullptr : &at->second;
}

// The first element of that name is used, whatever the property's type; nullopt when the property
// or element is absent.
std::optional<double> IndiCameraProperties::Number(const std::string& property, const std::string& element) const {
    if (const IndiProperty* p = Find(property))
        for (const IndiElement& e : p->elements)
            if (e.name == element) return e.number;
    return std::nullopt;
}

std::optional<std::string> IndiCameraProperties::Text(const std::string& property, const std::string& element) const {
    if (const IndiProperty* p = Find(property))
        for (const IndiElement& e : p->elements)
            if (e.name == element) return e.text;
    return std::nullopt;
}

bool IndiCameraProperties::SwitchOn(const std::string& property, const std::string& element) const {
    if (const IndiProperty* p = Find(property))
        for (const IndiElement& e : p->elements)
            if (e.name == element) return e.on;
    return false;
}

uint32_t IndiCameraProperties::IdOf(const std::string& key) {
    // The id is computed before the insertion, so a new key gets kFirstId plus the count of
    // earlier keys (100, 101, … in first-seen order); a known key keeps its id.
    auto [at, fresh] = ids.try_emplace(key, kFirstId + static_cast<uint32_t>(ids.size()));
    return at->second;
}

std::vector<std::string> IndiCameraProperties::RowProperties() const {
    std::vector<std::string> names;
    // Main settings come first, in kMainSettings order and whatever their group; then the other
    // qualifying properties of the setting groups, in definition order, skipping names already
    // taken.
    for (const char* name : kMainSettings) {
        auto at = properties.find(name);
        if (at != properties.end() && MakesRows(name, at->second)) names.push_back(name);
    }
    for (const std::string& name : defined) {
        auto at = properties.find(name);
        if (at == properties.end() || !MakesRows(name, at->second) || !InSettingGroup(at->second)) continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::vector<CameraControl> IndiCameraProperties::Controls() {
    std::vector<CameraControl> rows;
    for (const std::string& name : RowProperties()) {
        // Cannot throw: RowProperties returns only names that are kept.
        const IndiProperty& p = properties.at(name);
        if (p.type == IndiEvent::Type::kNumber)
            AddNumberRows(name, p, rows);
        else
            AddSwitchRow(name, p, rows);
        // A number property can add several rows, so the loop stops after the property that
        // reaches the limit and the resize cuts the excess; e.g. 13 rows and then a three-element
        // number give 16, cut to 14.
        if (rows.size() >= kMostRows) break;
    }
    if (rows.size() > kMostRows) rows.resize(kMostRows);
    return rows;
}

// A number without a range to slide over is left out.
void IndiCameraProperties::AddNumberRows(const std::string& name, const IndiProperty& p,
                                         std::vector<CameraControl>& rows) {
    for (const IndiElement& e : p.elements) {
        // The negated test also skips a zero range and NaN bounds.
        if (!(e.maximum > e.minimum)) continue;
        const double scale = IndiNumberScale(e.step, e.minimum, e.maximum);
        CameraControl c;
        c.id = IdOf(name + "." + e.name);
        c.kind = CameraControlKind::kSlider;
        c.name = LabelOf(p.label, name);
        if (p.elements.size() > 1) c.name += " " + LabelOf(e.label, e.name);
        // The label shows the factor, e.g. " (1/100)", because the slider's values are the
        // element's values times scale.
        if (scale > 1.0) c.name += " (1/" + std::to_string(static_cast<int>(scale)) + ")";
        c.minimum = ScaledWhole(e.minimum, scale);
        c.maximum = ScaledWhole(e.maximum, scale);
        // At least 1, since a step of 0, or one below half a unit after scaling, would round to 0.
        c.step = std::max<int32_t>(1, ScaledWhole(e.step, scale));
        c.value = c.defaultValue = std::clamp(ScaledWhole(e.number, scale), c.minimum, c.maximum);
        rows.push_back(c);
        targets[c.id] = {name, e.name, scale, CameraControlKind::kSlider};
    }
}

void IndiCameraProperties::AddSwitchRow(const std::string& name, const IndiProperty& p,
                                        std::vector<CameraControl>& rows) {
    CameraControl c;
    c.id = IdOf(name);
    c.name = LabelOf(p.label, name);
    if (p.oneOfMany) {
        c.kind = CameraControlKind::kPopup;
        // Row values are element indices; when several elements are on, the last of them gives the
        // value.
        c.maximum = static_cast<int32_t>(p.elements.size()) - 1;
        for (size_t i = 0; i < p.elements.size(); ++i) {
            c.choices.push_back({static_cast<int32_t>(i), LabelOf(p.elements[i].label, p.elements[i].name)});
            if (p.elements[i].on) c.value = static_cast<int32_t>(i);
        }
        targets[c.id] = {name, "", 1.0, CameraControlKind::kPopup};
    } else {
        c.kind = CameraControlKind::kCheckBox;
        c.maximum = 1;
        c.value = p.elements.front().on ? 1 : 0;
        targets[c.id] = {name, p.elements.front().name, 1.0, CameraControlKind::kCheckBox};
    }
    c.defaultValue = c.value;
    rows.push_back(c);
}

const IndiControlTarget* IndiCameraProperties::TargetOf(uint32_t id) const {
    auto at = targets.find(id);
    return at == targets.end() ? nullptr : &at->second;
}

void IndiCameraProperties::NoteSent(const IndiControlTarget& target, int32_t value) {
    auto at = properties.find(target.property);
    if (at == properties.end()) return;
    std::vector<IndiElement>& elements = at->second.elements;
    for (size_t i = 0; i < elements.size(); ++i) {
        switch (target.kind) {
            case CameraControlKind::kSlider:
                // A slider's value is divided by scale to give back the element's number, e.g. 25
                // at scale 100 gives 0.25.
                if (elements[i].name == target.element) elements[i].number = value / target.scale;
                break;
            case CameraControlKind::kPopup:
                // A pop-up turns on only the element at the index and turns every other one off.
                elements[i].on = static_cast<int32_t>(i) == value;
                break;
            case CameraControlKind::kCheckBox:
                if (elements[i].name == target.element) elements[i].on = value != 0;
                break;
        }
    }
}
