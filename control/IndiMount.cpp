#include "control/IndiMount.h"

#include <cstdio>

#include "app/DataWindow.h"
#include "platform/Events.h"
#include "platform/services/IndiClient.h"

namespace {

using Direction = SerialInterface::CompassDirection;

constexpr const char* kConnection = "CONNECTION";
constexpr const char* kTimedGuideNS = "TELESCOPE_TIMED_GUIDE_NS";
constexpr const char* kTimedGuideWE = "TELESCOPE_TIMED_GUIDE_WE";
constexpr const char* kMotionNS = "TELESCOPE_MOTION_NS";
constexpr const char* kMotionWE = "TELESCOPE_MOTION_WE";
constexpr const char* kSlewRate = "TELESCOPE_SLEW_RATE";
// The slew rate drivers name for guiding speed; without it the first (slowest) one.
constexpr const char* kGuideSlewRate = "SLEW_GUIDE";

struct DirectionElements {
    const char* timedGuide;
    const char* motion;
};

// Indexed by CompassDirection.
constexpr DirectionElements kElements[] = {
    {"TIMED_GUIDE_N", "MOTION_NORTH"},
    {"TIMED_GUIDE_E", "MOTION_EAST"},
    {"TIMED_GUIDE_S", "MOTION_SOUTH"},
    {"TIMED_GUIDE_W", "MOTION_WEST"},
};

bool IsDirection(Direction d) { return d >= SerialInterface::kNorth && d <= SerialInterface::kWest; }
bool IsNorthSouth(Direction d) { return d == SerialInterface::kNorth || d == SerialInterface::kSouth; }
Direction Opposite(Direction d) { return static_cast<Direction>((d + 2) % 4); }

bool IsGuideProperty(const std::string& property) {
    return property == kTimedGuideNS || property == kTimedGuideWE || property == kMotionNS || property == kMotionWE;
}

bool SwitchOn(const IndiEvent& event, const char* element) {
    for (const IndiElement& e : event.elements)
        if (e.name == element) return e.on;
    return false;
}

// Signed 32-bit difference: a tick just past the counter's wrap is still later.
bool TickReached(uint32_t now, uint32_t tick) { return static_cast<int32_t>(tick - now) <= 0; }

}  // namespace

IndiMount::IndiMount(IndiClient* indiClient, DataWindow* window) : client(indiClient), dataWindow(window) {}

void IndiMount::Assign(const std::string& device) {
    deviceName = device;
    lost = false;
    axisNS = AxisState{};
    axisEW = AxisState{};
    deviceConnected = false;
    if (dataWindow) {
        dataWindow->SetPortLost(DataWindow::DeviceRows::kGuiding, false);
        DrawAxisState(SerialInterface::kNorth);
        DrawAxisState(SerialInterface::kEast);
    }
    // A device the server has not shown yet is asked when its connection switch comes.
    auto found = deviceProperties.find(device);
    if (found != deviceProperties.end() && found->second.contains(kConnection)) client->ConnectDevice(device);
}

void IndiMount::Release() {
    StopAllMotion();
    deviceName.clear();
    lost = false;
    deviceConnected = false;
    if (dataWindow) dataWindow->SetPortLost(DataWindow::DeviceRows::kGuiding, false);
}

bool IndiMount::HoldsMount() const {
    if (deviceName.empty() || lost || !deviceConnected) return false;
    auto found = deviceProperties.find(deviceName);
    return found != deviceProperties.end() && found->second.contains(kTimedGuideNS) &&
           found->second.contains(kTimedGuideWE);
}

std::vector<std::string> IndiMount::GuidingDevices() const {
    std::vector<std::string> devices;
    for (const auto& [device, properties] : deviceProperties)
        if (properties.contains(kTimedGuideNS) && properties.contains(kTimedGuideWE)) devices.push_back(device);
    return devices;
}

void IndiMount::HandleEvents() {
    for (const IndiEvent& event : client->TakeEvents()) HandleEvent(event);
}

void IndiMount::HandleEvent(const IndiEvent& event) {
    using Kind = IndiEvent::Kind;
    switch (event.kind) {
        case Kind::kServerConnected:
            // A fresh connection shows every device again; a mount lost with the old
            // one is taken up again as it reappears.
            deviceProperties.clear();
            deviceConnected = false;
            if (!deviceName.empty() && lost) Assign(deviceName);
            break;
        case Kind::kServerUnreachable:
            ReportServerFault("could not reach INDI server:", event.text);
            break;
        case Kind::kServerLost:
            deviceProperties.clear();
            deviceConnected = false;
            ReportServerFault("INDI server gone:", event.text);
            break;
        case Kind::kDeviceRemoved:
            deviceProperties.erase(event.device);
            if (event.device == deviceName) MarkLost("INDI device gone:", deviceName);
            break;
        default:
            NoteDeviceProperty(event);
            if (event.device == deviceName) WatchAssignedDevice(event);
            break;
    }
}

void IndiMount::NoteDeviceProperty(const IndiEvent& event) {
    if (event.kind == IndiEvent::Kind::kPropertyDefined) deviceProperties[event.device].insert(event.property);
    if (event.kind == IndiEvent::Kind::kPropertyRemoved) {
        auto found = deviceProperties.find(event.device);
        if (found != deviceProperties.end()) found->second.erase(event.property);
    }
    if (event.property == kSlewRate && event.device == deviceName && !event.elements.empty()) {
        guideSlewRate = event.elements.front().name;
        for (const IndiElement& e : event.elements)
            if (e.name == kGuideSlewRate) guideSlewRate = e.name;
    }
}

// The device's connection switch says whether it is connected: a device still
// disconnected when it shows itself is asked to connect; one that disconnects later
// takes the mount function with it. A guide request that ends in alert was refused.
void IndiMount::WatchAssignedDevice(const IndiEvent& event) {
    using Kind = IndiEvent::Kind;
    if (event.kind == Kind::kRequestFailed) {
        if (!lost) MarkLost("INDI mount refused a command:", event.text);
        return;
    }
    if (event.property == kConnection && event.kind != Kind::kPropertyRemoved) {
        const bool connected = SwitchOn(event, "CONNECT");
        if (event.kind == Kind::kPropertyDefined && !connected && !lost) client->ConnectDevice(deviceName);
        if (deviceConnected && !connected && !lost) MarkLost("INDI device disconnected:", deviceName);
        deviceConnected = connected;
        return;
    }
    if (event.kind == Kind::kPropertyRemoved && IsGuideProperty(event.property) && deviceConnected && !lost) {
        MarkLost("INDI device disconnected:", deviceName);
        return;
    }
    if (event.kind == Kind::kPropertyUpdated && IsGuideProperty(event.property) && event.state == IndiState::kAlert &&
        !lost)
        MarkLost("INDI mount refused a guide pulse:", deviceName);
}

void IndiMount::ServerClosed(const std::string& server) {
    StopAllMotion();
    deviceProperties.clear();
    deviceConnected = false;
    if (!deviceName.empty()) MarkLost("INDI server disconnected:", server);
}

// A server fault takes the mount function from an assigned device; without one the
// observer is told all the same (a connection at start that failed, for example).
void IndiMount::ReportServerFault(const std::string& what, const std::string& which) {
    if (!deviceName.empty()) return MarkLost(what, which);
    ReportFault(what, which);
}

// A lost mount is not moving for the program: its axes become idle, so that it can
// guide again once assigned afresh.
void IndiMount::MarkLost(const std::string& what, const std::string& which) {
    lost = true;
    axisNS = AxisState{};
    axisEW = AxisState{};
    if (dataWindow) dataWindow->SetPortLost(DataWindow::DeviceRows::kGuiding, true);
    ReportFault(what, which);
}

void IndiMount::ReportFault(const std::string& what, const std::string& which) {
    std::fprintf(stderr, "scopecam: %s %s\n", what.c_str(), which.c_str());
    SysBeep(1);
    if (dataWindow) dataWindow->DrawPortMessage(what, which);
}

IndiMount::AxisState& IndiMount::AxisOf(Direction d) { return IsNorthSouth(d) ? axisNS : axisEW; }

bool IndiMount::SendAutoGuideCorrection(Direction d) { return SendTimedCorrection(d, SerialInterface::kCorrectionTicks); }

bool IndiMount::SendTimedCorrection(Direction d, int ticks) {
    if (!IsDirection(d) || !HoldsMount() || ticks < 1) return false;
    AxisState& axis = AxisOf(d);
    if (axis.motion != AxisMotion::kStill) return false;
    const uint32_t now = TickCount();
    axis = AxisState{AxisMotion::kPulse, d, now + static_cast<uint32_t>(ticks)};
    const double millis = ticks * 1000.0 / 60.0;
    client->SendNumbers(deviceName, IsNorthSouth(d) ? kTimedGuideNS : kTimedGuideWE,
                        {{kElements[d].timedGuide, millis, false}, {kElements[Opposite(d)].timedGuide, 0.0, false}});
    return true;
}

// The key takes the axis over: a pulse under way ends by itself at the mount, and the
// motion starts at once; a motion of the same direction simply goes on, and one the
// other way is turned round by the same request (the motion switch has one element on).
void IndiMount::SendIndefiniteGuide(Direction d) {
    if (!IsDirection(d) || !HoldsMount()) return;
    AxisState& axis = AxisOf(d);
    if (axis.motion == AxisMotion::kMoving && axis.direction == d) {
        DrawAxisState(d);
        return;
    }
    axis = AxisState{AxisMotion::kMoving, d, 0};
    SelectGuideSlewRate();
    SendMotion(d, true, d);
    DrawAxisState(d);
}

void IndiMount::KillIndefiniteGuide(Direction d) {
    if (!IsDirection(d) || !HoldsMount() || AxisOf(d).motion == AxisMotion::kStill) return;
    StopAxis(d);
    DrawAxisState(d);
}

void IndiMount::StopAxis(Direction axisOf) {
    AxisState& axis = AxisOf(axisOf);
    if (axis.motion == AxisMotion::kMoving) SendMotion(axisOf, false, axis.direction);
    axis = AxisState{};
}

void IndiMount::StopAllMotion() {
    ProcessDuePulses(true);
    if (!HoldsMount()) return;
    for (Direction d : {SerialInterface::kNorth, SerialInterface::kEast}) {
        if (AxisOf(d).motion == AxisMotion::kStill) continue;
        StopAxis(d);
        DrawAxisState(d);
    }
}

void IndiMount::ProcessDuePulses(bool flush) {
    const uint32_t now = TickCount();
    for (Direction d : {SerialInterface::kNorth, SerialInterface::kEast}) {
        AxisState& axis = AxisOf(d);
        if (axis.motion != AxisMotion::kPulse || (!flush && !TickReached(now, axis.pulseEndTick))) continue;
        axis = AxisState{};
        DrawAxisState(d);
    }
}

bool IndiMount::NextPulseEnd(uint32_t& tick) const {
    bool any = false;
    for (const AxisState* axis : {&axisNS, &axisEW}) {
        if (axis->motion != AxisMotion::kPulse) continue;
        if (!any || static_cast<int32_t>(axis->pulseEndTick - tick) < 0) tick = axis->pulseEndTick;
        any = true;
    }
    return any;
}

void IndiMount::SendMotion(Direction axisOf, bool on, Direction direction) {
    client->SendSwitches(deviceName, IsNorthSouth(axisOf) ? kMotionNS : kMotionWE,
                         {{kElements[direction].motion, 0.0, on}}, true);
}

void IndiMount::SelectGuideSlewRate() {
    if (!guideSlewRate.empty()) client->SendSwitches(deviceName, kSlewRate, {{guideSlewRate, 0.0, true}}, true);
}

void IndiMount::DrawAxisState(Direction axisOf) {
    if (!dataWindow) return;
    const AxisState& axis = AxisOf(axisOf);
    const bool moving = axis.motion != AxisMotion::kStill;
    if (IsNorthSouth(axisOf))
        dataWindow->DrawAutoGuideNSState(moving, !moving || axis.direction == SerialInterface::kNorth);
    else
        dataWindow->DrawAutoGuideEWState(moving, !moving || axis.direction == SerialInterface::kEast);
}
