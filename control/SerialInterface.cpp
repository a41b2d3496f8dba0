#include "control/SerialInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/DataWindow.h"
#include "platform/Events.h"

namespace {

constexpr int kBaud = 9600;
// A read returns after one byte or a second; the program never reads, but the
// settings are those of a port ready for a device that answers.
constexpr int kReadMinBytes = 1;
constexpr int kReadTimeoutTenths = 10;

}  // namespace

SerialInterface::SerialInterface(DataWindow* window) : dataWindow(window) {}

SerialInterface::~SerialInterface() {
    StopAllMotion();
    Close(-1);
}

// The discovery stands in for a registry of RS-232 services: a listing can always be
// requested, and it may be empty.
int SerialInterface::FindRS232Ports(std::vector<SerialPortEntry>* services, bool& matched) {
    *services = SerialPorts().ListPorts(kMaxPorts);
    matched = true;
    return 0;
}

int SerialInterface::GetPortPaths(const std::vector<SerialPortEntry>& services, long bufferSize) {
    for (const SerialPortEntry& service : services) {
        if (portPaths.size() >= static_cast<size_t>(kMaxPorts)) break;
        size_t longest = bufferSize > 0 ? static_cast<size_t>(bufferSize - 1) : 0;
        portPaths.push_back(service.path.substr(0, longest));
        portLabels.push_back(service.label);
    }
    return portPaths.empty() ? 5 : 0;
}

DeviceResult SerialInterface::OpenPort(const char* path, int which) {
    SerialDevice& device = CurrentSerialDevice();
    int fd = device.Open(path);
    if (fd < 0) return DeviceResult{-fd};
    DeviceResult result = device.SetExclusive(fd);
    if (!result) {
        device.Close(fd);
        return result;
    }
    TerminalSettings saved;
    TerminalSettings raw;
    result = device.GetSettings(fd, saved);
    if (result) {
        raw = saved;
        if (!MakeRawSettings(raw, kBaud, kReadMinBytes, kReadTimeoutTenths)) result = DeviceResult{EINVAL};
    }
    if (result) result = device.SetSettings(fd, raw);
    if (!result) {
        device.ClearExclusive(fd);
        device.Close(fd);
        return result;
    }
    // DTR and RTS asserted; the input bits of the word have no effect.
    device.SetModemLines(fd, kModemLineDTR | kModemLineRTS | kModemLineCTS | kModemLineDSR);
    size_t i = static_cast<size_t>(which);
    if (heldPorts.size() <= i) heldPorts.resize(i + 1);
    heldPorts[i] = HeldPort{path, fd, saved, false};
    return {};
}

void SerialInterface::Close(int) {
    // No port closes on a mount left moving: queued stops go out first.
    StopAllMotion();
    for (size_t i = 0; i < heldPorts.size(); ++i) ReleasePort(i);
    heldPorts.clear();
    futureMessages.clear();
}

// The output is drained before the settings are put back, and those are applied only
// after the output (TCSADRAIN), so that the last command (a guiding stop) leaves at
// the speed it was written for. Exclusive use is given up explicitly: a pseudo
// terminal keeps the flag while its other end stays open, which would lock the port
// against the next dialog. A lost port has nothing to drain.
void SerialInterface::ReleasePort(size_t i) {
    if (i >= heldPorts.size()) return;
    HeldPort& port = heldPorts[i];
    if (port.fd < 0) return;
    SerialDevice& device = CurrentSerialDevice();
    if (!port.lost) device.DrainOutput(port.fd);
    device.SetSettingsAfterOutput(port.fd, port.savedSettings);
    device.ClearExclusive(port.fd);
    device.Close(port.fd);
    port = HeldPort{};
}

bool SerialInterface::WriteString(int fd, const char* text) {
    int port = PortHolding(fd);
    if (port >= 0 && heldPorts[static_cast<size_t>(port)].lost) return false;
    const long length = static_cast<long>(std::strlen(text));
    long written = CurrentSerialDevice().Write(fd, text, static_cast<size_t>(length));
    if (written < 0) NoteDeviceError(port, static_cast<int>(-written));
    return written == length;
}

bool SerialInterface::NoAutoGuideSerialPort() {
    if (IndiMountHolds()) return false;
    for (SerialPortFtn f : portFunctions)
        if (f == kAutoGuideFtn) return false;
    return true;
}

int SerialInterface::GetPortDescriptor(int port) const {
    if (port < 0 || static_cast<size_t>(port) >= heldPorts.size()) return -1;
    const HeldPort& held = heldPorts[static_cast<size_t>(port)];
    return held.lost ? -1 : held.fd;
}

bool SerialInterface::GetPortLost(int port) const {
    if (port < 0 || static_cast<size_t>(port) >= heldPorts.size()) return false;
    return heldPorts[static_cast<size_t>(port)].lost;
}

int SerialInterface::UsablePortDescriptor(size_t i) const {
    if (!addressedPorts.empty() && (i >= addressedPorts.size() || !addressedPorts[i])) return -1;
    return GetPortDescriptor(static_cast<int>(i));
}

int SerialInterface::OpenPortWith(size_t i, SerialPortFtn function) const {
    if (i >= portFunctions.size() || portFunctions[i] != function) return -1;
    return UsablePortDescriptor(i);
}

int SerialInterface::PortHolding(int fd) const {
    if (fd < 0) return -1;
    for (size_t i = 0; i < heldPorts.size(); ++i)
        if (heldPorts[i].fd == fd) return static_cast<int>(i);
    return -1;
}

void SerialInterface::NoteDeviceError(int port, int error) {
    if (port >= 0 && ErrorMeansPortGone(error)) MarkPortLost(static_cast<size_t>(port));
}

// The descriptor stays held (and its number taken) until the port dialog or the quit
// releases it, so that a queued message for it can never reach another file. A mount
// that is gone is not moving for the program: its axes become idle, so that the mount
// can guide again once the port is assigned afresh.
void SerialInterface::MarkPortLost(size_t i) {
    HeldPort& port = heldPorts[i];
    if (port.lost) return;
    port.lost = true;
    if (i < portFunctions.size() && portFunctions[i] == kAutoGuideFtn) {
        axisNS.motion = AxisMotion::kStill;
        axisEW.motion = AxisMotion::kStill;
    }
    SysBeep(1);
    ShowLostRows();
}

// Every function but nothing and the mount's switches a camera line.
bool SerialInterface::IsPortFunction(int32_t value) {
    const auto function = static_cast<SerialPortFtn>(value);
    return function == kNoFtn || function == kAutoGuideFtn || CarriesExposure(function) || CarriesAmplifier(function);
}

bool SerialInterface::CarriesExposure(SerialPortFtn function) {
    switch (function) {
        case kExposureDTRFtn:
        case kExposureDTRInvertedFtn:
        case kExposureDTRAmpRTSFtn:
        case kExposureDTRAmpRTSInvertedFtn:
        case kSV203Ftn: return true;
        default: return false;
    }
}

bool SerialInterface::CarriesAmplifier(SerialPortFtn function) {
    switch (function) {
        case kAmpDTRFtn:
        case kAmpDTRInvertedFtn:
        case kExposureDTRAmpRTSFtn:
        case kExposureDTRAmpRTSInvertedFtn:
        case kSV203Ftn: return true;
        default: return false;
    }
}

// A group of rows shows "port lost" while some lost port carries its function. When
// that ends, the rows get their present state back.
void SerialInterface::ShowLostRows() {
    if (!dataWindow) return;
    bool lost[3] = {false, false, false};
    for (size_t i = 0; i < heldPorts.size() && i < portFunctions.size(); ++i) {
        if (heldPorts[i].fd < 0 || !heldPorts[i].lost) continue;
        lost[0] |= portFunctions[i] == kAutoGuideFtn;
        lost[1] |= CarriesExposure(portFunctions[i]);
        lost[2] |= CarriesAmplifier(portFunctions[i]);
    }
    using Rows = DataWindow::DeviceRows;
    const Rows rows[3] = {Rows::kGuiding, Rows::kLongExposure, Rows::kAmplifier};
    for (int r = 0; r < 3; ++r) {
        if (dataWindow->GetPortLost(rows[r]) == lost[r]) continue;
        dataWindow->SetPortLost(rows[r], lost[r]);
        if (lost[r]) continue;
        switch (rows[r]) {
            case Rows::kGuiding:
                // The direction of a move under way is not known here; it shows again
                // with the next change.
                if (!GetGuidingNS()) DrawNSState(false, true);
                if (!GetGuidingEW()) DrawEWState(false, true);
                break;
            case Rows::kLongExposure: dataWindow->DrawLongExposureState(exposureOn); break;
            case Rows::kAmplifier: dataWindow->DrawAmpStateState(ampOff); break;
        }
    }
}

void SerialInterface::ReportOpenFailure(const std::string& path, int error) {
    const std::string reason = PortErrorText(error);
    std::fprintf(stderr, "scopecam: could not open %s: %s\n", path.c_str(), reason.c_str());
    if (dataWindow) dataWindow->DrawPortMessage("could not open " + path + ":", reason);
}

void SerialInterface::DrawNSState(bool active, bool north) {
    if (dataWindow) dataWindow->DrawAutoGuideNSState(active, north);
}

void SerialInterface::DrawEWState(bool active, bool east) {
    if (dataWindow) dataWindow->DrawAutoGuideEWState(active, east);
}
